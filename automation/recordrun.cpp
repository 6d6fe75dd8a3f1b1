#include "recordrun.h"

#include "exitcodes.h"
#include "instrumentname.h"
#include "recordstate.h"

#include <algorithm>

namespace {

MeasureOptions measureOptionsOf(const RecordOptions& options)
{
    MeasureOptions measure;
    measure.link = options.link;
    measure.count = 0;      // until the recording ends
    measure.intervalMs = 0; // continuous sampling, as the window records it
    measure.timeoutMs = options.timeoutMs;
    measure.waitOnceMeasuring = true;
    return measure;
}

} // namespace

int RecordOutcome::exitCode() const
{
    switch (kind) {
    case Kind::Done:
    case Kind::Stopped:
        return csvFailed ? exitcode::kSamplesMissing : exitcode::kDone;
    case Kind::SeriesEnded:
        return csvFailed ? exitcode::kSamplesMissing : exitcode::kSeriesEnded;
    case Kind::LinkFailed:
        return std::max(link.exitCode(), exitcode::kBadInput);
    case Kind::CreateFailed:
        return exitcode::kBadInput;
    case Kind::Unsaved:
    case Kind::Replaced:
        break;
    }
    return exitcode::kSamplesMissing;
}

RecordRun::RecordRun(const RecordOptions& options, IniFile sysSet, PortEnvironment& ports,
                     QObject* parent)
    : QObject(parent), record_(std::make_unique<RecordState>()), core_(*record_),
      StepTimer(core_.StepTimer), SaveTimer(core_.SaveTimer), options_(options),
      measure_(
          measureOptionsOf(options), std::move(sysSet), ports,
          MeasureRun::Sink{[this](const MeasurementRecord& measurement, const QDateTime& when) {
                               emit measured(measurement, when);
                               measurementArrived(measurement, measure_.arrivals().lastMs);
                               return true;
                           },
                           [] { return false; }})
{
    // Steps add up over days: each tick is due a whole step after the last.
    StepTimer.setTimerType(Qt::PreciseTimer);
    StepTimer.setInterval(options_.stepMs);
    SaveTimer.setInterval(options_.saveMs);
    core_.setArrivalClock([this] { return measure_.arrivals().clock(); });
    core_.setDuration(options_.durationMs);
    core_.writer().setReplaceNextFiles(options_.overwrite);
    if (!options_.csv.isEmpty())
        core_.setCsv(options_.csv,
                     [this] { return InstrumentName(measure_.comNumber(), &measure_.sysSet()); });
    std::array<std::uint8_t, 6> codes{};
    for (std::size_t k = 0; k < codes.size(); ++k)
        codes[k] = std::uint8_t(options_.channels.value()[k]);
    core_.beginAtFirstMeasurement(options_.out, codes, options_.stepMs);
    connect(&core_, &RecordingCore::recordingStarted, this, &RecordRun::recordingStarted);
    connect(&core_, &RecordingCore::waitingChanged, this, &RecordRun::waitingChanged);
    connect(&core_, &RecordingCore::saveFailed, this, &RecordRun::saveFailed);
    connect(&core_, &RecordingCore::saveRecovered, this, &RecordRun::saveRecovered);
    connect(&core_, &RecordingCore::nextFileStarted, this, &RecordRun::nextFileStarted);
    connect(&core_, &RecordingCore::finished, this, &RecordRun::recordingFinished);
    connect(&measure_, &MeasureRun::finished, this, [this](const MeasureOutcome& outcome) {
        linkFailed_ = true;
        link_ = outcome;
        core_.finish();
    });
}

RecordRun::~RecordRun() = default;

void RecordRun::start()
{
    measure_.start();
}

void RecordRun::stop()
{
    core_.finish();
}

void RecordRun::measurementArrived(const MeasurementRecord& measurement, qint64 arrivalMs)
{
    core_.arrive(measurement, arrivalMs, measure_.arrivals().lastAskedAgain);
}

void RecordRun::recordingFinished(const RecordingCore::Outcome& ended)
{
    using Kind = RecordingCore::Outcome::Kind;
    RecordOutcome outcome;
    switch (ended.kind) {
    case Kind::Done:
        outcome.kind = RecordOutcome::Kind::Done;
        break;
    case Kind::Stopped:
        outcome.kind = linkFailed_ ? RecordOutcome::Kind::LinkFailed : RecordOutcome::Kind::Stopped;
        break;
    case Kind::SeriesEnded:
        outcome.kind = RecordOutcome::Kind::SeriesEnded;
        break;
    case Kind::CreateFailed:
        outcome.kind = RecordOutcome::Kind::CreateFailed;
        break;
    case Kind::Unsaved:
        outcome.kind = RecordOutcome::Kind::Unsaved;
        break;
    case Kind::Replaced:
        outcome.kind = RecordOutcome::Kind::Replaced;
        break;
    }
    if (outcome.kind == RecordOutcome::Kind::LinkFailed)
        outcome.link = link_;
    outcome.file = ended.file;
    outcome.path = ended.path;
    outcome.next = ended.next;
    outcome.samples = ended.samples;
    outcome.csvFailed = ended.csvFailed;
    outcome.csvReason = ended.csvReason;
    measure_.stop(); // releases the port
    emit finished(outcome);
}

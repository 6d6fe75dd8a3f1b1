#include "recordrun.h"

#include "exitcodes.h"
#include "instrumentname.h"
#include "recordcsv.h"
#include "recordstate.h"
#include "savefile.h"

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
    : QObject(parent), options_(options), record_(std::make_unique<RecordState>()), core_(*record_),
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
    core_.writer().setReplaceNextFiles(options_.overwrite);
    if (options_.durationMs > 0)
        durationTicks_ = (options_.durationMs + options_.stepMs - 1) / options_.stepMs;
    // Each full file of the series gets its CSV before the capture starts over.
    core_.writer().setFileComplete([this](const QString&, int number) {
        if (!options_.csv.isEmpty())
            writeCsv(number);
    });
    connect(&StepTimer, &QTimer::timeout, this, &RecordRun::StepTimerTimer);
    connect(&SaveTimer, &QTimer::timeout, this, &RecordRun::SaveTimerTimer);
    connect(&core_, &RecordingCore::waitingChanged, this, &RecordRun::waitingChanged);
    connect(&core_, &RecordingCore::saveFailed, this, &RecordRun::saveFailed);
    connect(&core_, &RecordingCore::saveRecovered, this, &RecordRun::saveRecovered);
    connect(&core_, &RecordingCore::nextFileStarted, this, &RecordRun::nextFileStarted);
    connect(&measure_, &MeasureRun::finished, this, [this](const MeasureOutcome& outcome) {
        RecordOutcome ended;
        ended.kind = RecordOutcome::Kind::LinkFailed;
        ended.link = outcome;
        finish(ended);
    });
}

RecordRun::~RecordRun() = default;

void RecordRun::start()
{
    measure_.start();
}

void RecordRun::stop()
{
    RecordOutcome outcome;
    outcome.kind = RecordOutcome::Kind::Stopped;
    finish(outcome);
}

void RecordRun::measurementArrived(const MeasurementRecord& measurement, qint64 arrivalMs)
{
    core_.arrive(measurement, arrivalMs);
    if (!recording_ && !finished_)
        begin();
}

void RecordRun::begin()
{
    std::array<std::uint8_t, 6> codes{};
    for (int k = 0; k < 6; ++k)
        codes[std::size_t(k)] = std::uint8_t(options_.channels.value()[std::size_t(k)]);
    const RecordFileResult created = core_.writer().create(options_.out, codes);
    if (!created.ok()) {
        RecordOutcome outcome;
        outcome.kind = RecordOutcome::Kind::CreateFailed;
        outcome.file = created;
        finish(outcome);
        return;
    }
    recording_ = true;
    core_.begin(options_.stepMs);
    StepTimer.start();
    SaveTimer.start();
    emit recordingStarted(options_.out);
}

void RecordRun::StepTimerTimer()
{
    if (!recording_ || finished_)
        return;
    ++ticks_;
    const RecordingCore::StepResult result = core_.tick(measure_.arrivals().clock());
    if (result.step == RecordingCore::Step::Sampled)
        tookSample(result.taken);
    if (!finished_ && durationTicks_ > 0 && ticks_ >= durationTicks_)
        finish({});
}

// A full file goes on in the next file of its series; where that cannot
// be, the recording ends with every sample in the files written.
void RecordRun::tookSample(const RecordWriter::TakeResult& taken)
{
    if (taken.taken != RecordWriter::Taken::NextExists
        && taken.taken != RecordWriter::Taken::NextFailed)
        return;
    RecordOutcome outcome;
    outcome.kind = RecordOutcome::Kind::SeriesEnded;
    outcome.file = taken.file;
    outcome.next = taken.path;
    finish(outcome);
}

void RecordRun::SaveTimerTimer()
{
    const RecordFileResult result = save();
    if (result.failure == RecordFileFailure::Replaced) {
        RecordOutcome outcome;
        outcome.kind = RecordOutcome::Kind::Replaced;
        outcome.file = result;
        finish(outcome);
    }
}

RecordFileResult RecordRun::save()
{
    return core_.save();
}

void RecordRun::finish(RecordOutcome outcome)
{
    if (finished_)
        return;
    finished_ = true;
    core_.end();
    StepTimer.stop();
    SaveTimer.stop();
    if (recording_ && outcome.kind != RecordOutcome::Kind::Replaced) {
        const RecordFileResult saved = save();
        if (!saved.ok()) {
            outcome.kind = saved.failure == RecordFileFailure::Replaced
                               ? RecordOutcome::Kind::Replaced
                               : RecordOutcome::Kind::Unsaved;
            outcome.file = saved;
        }
    }
    if (recording_ && !options_.csv.isEmpty())
        writeCsv(core_.writer().fileNumber());
    outcome.csvFailed = csvFailed_;
    outcome.csvReason = csvReason_;
    outcome.path = recording_ ? record_->RecordFileName : options_.out;
    outcome.samples = record_->CaptureCount;
    measure_.stop(); // releases the port
    emit finished(outcome);
}

// The CSV of file `number` of the series (the capture's samples) as the
// same number of the CSV's own series. False when it could not be written.
bool RecordRun::writeCsv(int number)
{
    std::array<std::int32_t, 6> codes{};
    for (int k = 0; k < 6; ++k)
        codes[std::size_t(k)] = record_->SaveBlock.Codes[std::size_t(k)];
    const SaveResult saved =
        SaveFile(RecordWriter::SeriesFileName(options_.csv, number), [&](QIODevice& file) {
            return WriteRecordCsv(file, record_->CaptureBuffers, record_->CaptureCount - 1, codes,
                                  InstrumentName(measure_.comNumber(), &measure_.sysSet()));
        });
    if (saved.ok())
        return true;
    csvFailed_ = true;
    csvReason_ = SaveFailureReason(saved);
    return false;
}

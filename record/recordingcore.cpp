#include "recordingcore.h"

#include "measurementrecord.h"
#include "recordcsv.h"
#include "recordstate.h"
#include "savefile.h"

#include <algorithm>
#include <chrono>

namespace {

RecordingCore::Outcome Ended(RecordingCore::Outcome::Kind kind, const RecordFileResult& file,
                             const QString& path, const QString& next = {})
{
    RecordingCore::Outcome outcome;
    outcome.kind = kind;
    outcome.file = file;
    outcome.path = path;
    outcome.next = next;
    return outcome;
}

} // namespace

RecordingCore::RecordingCore(RecordState& record, QObject* parent)
    : QObject(parent), record_(record), writer_(record), arrivalClock_([] {
          return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
      })
{
    connect(&StepTimer, &QTimer::timeout, this, &RecordingCore::StepTimerTimer);
    connect(&SaveTimer, &QTimer::timeout, this, &RecordingCore::SaveTimerTimer);
    // Each full file of the series gets its CSV before the capture starts over.
    writer_.setFileComplete([this](const QString&, int number) { writeCsv(number); });
}

void RecordingCore::setCsv(const QString& path, std::function<QString()> instrument)
{
    csvPath_ = path;
    csvInstrument_ = std::move(instrument);
}

void RecordingCore::arrive(const MeasurementRecord& measurement, qint64 arrivalMs, bool askedAgain)
{
    latest_ = SampleVectorOf(measurement);
    ++count_;
    if (lastMs_ >= 0)
        cycleMs_ = arrivalMs - lastMs_;
    lastMs_ = arrivalMs;
    cycleHoldsALoss_ = askedAgain;
    if (state_ != State::AwaitingFirst)
        return;
    const RecordFileResult created = writer_.create(firstPath_, firstCodes_);
    if (!created.ok()) {
        conclude(Ended(Outcome::Kind::CreateFailed, created, firstPath_), false);
        return;
    }
    startSampling();
    emit recordingStarted(firstPath_);
}

void RecordingCore::begin(std::int32_t stepMs)
{
    stepMs_ = stepMs;
    startSampling();
}

void RecordingCore::beginAtFirstMeasurement(const QString& path,
                                            const std::array<std::uint8_t, 6>& codes,
                                            std::int32_t stepMs)
{
    stepMs_ = stepMs;
    firstPath_ = path;
    firstCodes_ = codes;
    wroteFile_ = false;
    csvFailed_ = false;
    csvReason_.clear();
    state_ = State::AwaitingFirst;
}

void RecordingCore::startSampling()
{
    state_ = State::Recording;
    waiting_ = false;
    shortestCycleMs_ = 0;
    recordingFromMs_ = lastMs_;
    sampledArrival_ = 0;
    ticks_ = 0;
    wroteFile_ = true;
    StepTimer.start();
    SaveTimer.start();
}

void RecordingCore::finish(Outcome::Kind kind)
{
    if (state_ == State::Idle || state_ == State::Finished)
        return;
    Outcome ended;
    ended.kind = kind;
    conclude(ended, recording());
}

// Sampling stops first, so that a failing save does not run over new
// samples; the samples since the last save go to the file before saving
// ends. A file let go is written no more.
void RecordingCore::conclude(Outcome outcome, bool finalSave)
{
    StepTimer.stop();
    state_ = State::Finished;
    setWaiting(false, -1);
    if (finalSave) {
        const RecordFileResult saved = noteSaved(writer_.save());
        if (saved.failure == RecordFileFailure::Replaced) {
            outcome.kind = Outcome::Kind::Replaced;
            outcome.file = saved;
            outcome.path = letGo();
        } else if (!saved.ok()) {
            outcome.kind = Outcome::Kind::Unsaved;
            outcome.file = saved;
        }
    }
    SaveTimer.stop();
    if (wroteFile_)
        writeCsv(writer_.fileNumber());
    if (outcome.path.isEmpty())
        outcome.path = wroteFile_ ? record_.RecordFileName : firstPath_;
    outcome.samples = record_.CaptureCount;
    outcome.csvFailed = csvFailed_;
    outcome.csvReason = csvReason_;
    wroteFile_ = false;
    outcome_ = outcome;
    emit finished(outcome_);
}

// The file's name leads elsewhere (a link or another file took it): every
// later save would write into whatever stands there, so the file is let go.
// Its samples stay in the capture, to be shown and exported.
QString RecordingCore::letGo()
{
    QString abandoned = record_.RecordFileName;
    record_.RecordFileName.clear();
    record_.RecordFileIdentity = {};
    return abandoned;
}

void RecordingCore::clearCapture(const std::array<std::uint8_t, 6>& codes)
{
    record_.CaptureCount = 0;
    record_.SaveBlock = RecordBlock{};
    record_.SaveBlock.Codes = codes;
    record_.SaveBlock.Count = 0;
}

RecordFileResult RecordingCore::writeCodes(const std::array<std::uint8_t, 6>& codes)
{
    record_.SaveBlock.Codes = codes;
    return writer_.save();
}

void RecordingCore::fileOpenedForBrowsing()
{
    record_.FileReady = true;
}

void RecordingCore::StepTimerTimer()
{
    StepResult result;
    if (state_ == State::Recording) {
        if (live_ && !live_()) {
            StepTimer.stop();
            state_ = State::Finishing;
            setWaiting(false, -1);
            emit samplingEnded();
        } else {
            ++ticks_;
            result = tick(arrivalClock_());
            const qint64 durationTicks =
                durationMs_ > 0 ? (durationMs_ + stepMs_ - 1) / stepMs_ : 0;
            if (state_ == State::Recording && durationTicks > 0 && ticks_ >= durationTicks)
                finish(Outcome::Kind::Done);
        }
    }
    emit stepped(result);
}

RecordingCore::StepResult RecordingCore::tick(qint64 nowMs)
{
    // A tick without a fresh measurement would record the last one again
    // under a new time, as if the instrument had measured it.
    if (!fresh(nowMs)) {
        if (!waiting_)
            lastBeforeWaitMs_ = lastMs_;
        setWaiting(true, lastMs_ < 0 ? 0 : nowMs - lastMs_);
        return {Step::Waiting, {}};
    }
    setWaiting(false, lastBeforeWaitMs_ < 0 ? 0 : lastMs_ - lastBeforeWaitMs_);
    weighCycle();
    // At a step shorter than the cycle every tick takes a sample, repeating
    // measurements, so that the samples keep their equal steps. Otherwise a
    // tick that finds no measurement since the last sample (one was lost on
    // the line) takes none rather than record one measurement twice.
    // A gap where an answer was lost is no cycle: taken for one, it would
    // make every tick of the next loss repeat a measurement.
    qint64 cycle = shortestCycleMs_;
    if (cycle == 0 && !cycleHoldsALoss_)
        cycle = cycleMs_;
    if (count_ == sampledArrival_ && cycle <= stepMs_)
        return {Step::NoNewMeasurement, {}};
    sampledArrival_ = count_;
    record_.SampleVector = latest_;
    StepResult result{Step::Sampled, writer_.take(latest_, OleDateFromLocal(clock_()))};
    switch (result.taken.taken) {
    case RecordWriter::Taken::Taken:
        break;
    case RecordWriter::Taken::NextFile:
        emit nextFileStarted(result.taken.path, writer_.fileNumber());
        break;
    case RecordWriter::Taken::FullUnsaved:
        // The next tick tries again; a file let go ends the recording.
        if (noteSaved(result.taken.file).failure == RecordFileFailure::Replaced)
            conclude(Ended(Outcome::Kind::Replaced, result.taken.file, letGo()), false);
        break;
    case RecordWriter::Taken::NextExists:
    case RecordWriter::Taken::NextFailed:
        // The full file was saved before the next one was looked for: it
        // holds every sample.
        conclude(Ended(Outcome::Kind::SeriesEnded, result.taken.file, {}, result.taken.path),
                 false);
        break;
    }
    return result;
}

// Fresh while the newest measurement is younger than two steps or two
// measurement cycles, whichever is longer: a slow line still delivers within
// two of its cycles, and a step longer than the cycle still finds one.
bool RecordingCore::fresh(qint64 nowMs) const
{
    if (lastMs_ < 0)
        return false;
    const qint64 age = nowMs - lastMs_;
    return age >= 0 && age < 2 * std::max<qint64>(stepMs_, cycleMs_);
}

// Takes in the cycle of the newest two measurements when both came during
// this recording (a cycle across a pause before the start says nothing) and
// no answer was lost between them, and says once per recording, at the first
// such cycle, whether samples will repeat measurements.
void RecordingCore::weighCycle()
{
    if (cycleMs_ <= 0 || cycleHoldsALoss_ || lastMs_ - cycleMs_ < recordingFromMs_)
        return;
    const bool first = shortestCycleMs_ == 0;
    if (first || cycleMs_ < shortestCycleMs_)
        shortestCycleMs_ = cycleMs_;
    if (first && shortestCycleMs_ > stepMs_)
        emit samplesRepeatMeasurements(stepMs_, shortestCycleMs_);
}

void RecordingCore::setWaiting(bool waiting, qint64 gapMs)
{
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    emit waitingChanged(waiting, gapMs);
}

// Whenever a file is there, recording or not; a file let go ends the
// recording.
void RecordingCore::SaveTimerTimer()
{
    if (!record_.FileReady || record_.RecordFileName.isEmpty())
        return;
    const RecordFileResult result = save();
    if (result.failure == RecordFileFailure::Replaced)
        conclude(Ended(Outcome::Kind::Replaced, result, letGo()), false);
}

RecordFileResult RecordingCore::save()
{
    return noteSaved(writer_.save());
}

// Announced once per spell and never waited on: every tick tries again and
// the samples stay in memory meanwhile. A Replaced result starts no spell.
RecordFileResult RecordingCore::noteSaved(const RecordFileResult& result)
{
    if (result.ok()) {
        if (record_.SaveFailureReported) {
            record_.SaveFailureReported = false;
            emit saveRecovered(record_.RecordFileName);
        }
    } else if (result.failure != RecordFileFailure::Replaced && !record_.SaveFailureReported) {
        record_.SaveFailureReported = true;
        emit saveFailed(result, record_.RecordFileName);
    }
    return result;
}

// The CSV of file `number` of the series (the capture's samples) as the
// same number of the CSV's own series.
void RecordingCore::writeCsv(int number)
{
    if (csvPath_.isEmpty())
        return;
    std::array<std::int32_t, 6> codes{};
    for (std::size_t k = 0; k < codes.size(); ++k)
        codes[k] = record_.SaveBlock.Codes[k];
    const QString instrument = csvInstrument_ ? csvInstrument_() : QString();
    const SaveResult saved =
        SaveFile(RecordWriter::SeriesFileName(csvPath_, number), [&](QIODevice& file) {
            return WriteRecordCsv(file, record_.CaptureBuffers, record_.CaptureCount - 1, codes,
                                  instrument);
        });
    if (saved.ok())
        return;
    csvFailed_ = true;
    csvReason_ = SaveFailureReason(saved);
}

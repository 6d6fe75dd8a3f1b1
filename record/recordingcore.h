#pragma once

#include "recordfile.h"
#include "recordsettings.h"
#include "recordwriter.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

struct MeasurementRecord;
struct RecordState;

// What a recording is, whoever starts it: the measurements the dispatcher
// delivered (each with its arrival on a monotonic clock) sampled once per
// step by one rule into the record writer, the save timer and the spells of
// failing saves, the move to the next file of a series, the final save and
// the CSV of each file. It uses no widgets; the record window and the
// `record` command are its adapters (dialogs and buttons there, exit codes
// and standard error here).
//
// The one input is arrive(): nothing else, an opened snapshot least of all,
// is ever sampled. The record state's count and file fields (see
// RecordState) are written here and in the writer alone.
class RecordingCore : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,          // no recording: arrivals are kept, nothing is sampled
        AwaitingFirst, // the series is made when the first measurement comes
        Recording,     // ticks sample (fresh) or wait for the instrument (waiting())
        Finishing,     // sampling ended; saves go on until finish()
        Finished,      // the recording ended; see outcome()
    };

    // What a tick did.
    enum class Step {
        Sampled,          // a sample was offered to the writer (see `taken`)
        NoNewMeasurement, // none came since the last sample (one was lost): none taken
        Waiting,          // the newest measurement is too old: the instrument is silent
        NotRecording,
    };
    struct StepResult {
        Step step = Step::NotRecording;
        RecordWriter::TakeResult taken; // Sampled
    };

    // How a recording ended.
    struct Outcome {
        enum class Kind {
            Done,         // its duration ended; the file holds every sample
            Stopped,      // ended from outside; the file holds every sample
            SeriesEnded,  // a full file could not go on in the next of its series
            CreateFailed, // the series' first file could not be made
            Unsaved,      // the final save failed: samples are missing from the file
            Replaced,     // the file's name leads elsewhere now: it was let go
        };
        Kind kind = Kind::Done;
        RecordFileResult file;    // CreateFailed, Unsaved, Replaced, SeriesEnded (none: name taken)
        QString path;             // the record file written last (Replaced: the one let go)
        QString next;             // SeriesEnded: the next file of the series
        std::int32_t samples = 0; // in the capture, the last file's
        bool csvFailed = false;   // a CSV file could not be written
        QString csvReason;        // why, where known
    };

    explicit RecordingCore(RecordState& record, QObject* parent = nullptr);

    RecordWriter& writer() { return writer_; }
    State state() const { return state_; }
    // A file is being recorded into: the save timer runs.
    bool recording() const { return state_ == State::Recording || state_ == State::Finishing; }
    bool waiting() const { return waiting_; }
    const Outcome& outcome() const { return outcome_; }

    // Where samples take their local time from; tests set a clock of their own.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // The monotonic clock the arrivals are on; the ticks read it.
    void setArrivalClock(std::function<qint64()> clock) { arrivalClock_ = std::move(clock); }
    // Whether measurements still come continuously: a tick that finds they
    // do not ends sampling (Finishing). Unset: they always do.
    void setSamplingLive(std::function<bool()> live) { live_ = std::move(live); }
    // Each file of the series also as a CSV file, numbered as the series;
    // `instrument` names the instrument in its first line.
    void setCsv(const QString& path, std::function<QString()> instrument);
    // A recording ends Done after `durationMs` of steps (0: until finished).
    void setDuration(qint64 durationMs) { durationMs_ = durationMs; }

    // A measurement the dispatcher delivered, `arrivalMs` on the link's
    // monotonic clock; `askedAgain` when it answered a request sent again
    // (an answer was lost before it).
    void arrive(const MeasurementRecord& measurement, qint64 arrivalMs, bool askedAgain = false);
    // Arrivals so far.
    std::uint64_t arrivals() const { return count_; }

    // A recording into the file ready now starts at `stepMs`: cycles count
    // from the newest arrival on.
    void begin(std::int32_t stepMs);
    // A recording of the quantities `codes` at `stepMs` into a new series
    // whose first file is `path`, made when the first measurement comes.
    void beginAtFirstMeasurement(const QString& path, const std::array<std::uint8_t, 6>& codes,
                                 std::int32_t stepMs);
    // Ends a recording (Done or Stopped): sampling stops, the file gets a
    // final save and its CSV, and finished() tells how it went. Nothing
    // when no recording runs.
    void finish(Outcome::Kind kind = Outcome::Kind::Stopped);

    // The capture emptied for a file of `codes` not yet made; nothing is written.
    void clearCapture(const std::array<std::uint8_t, 6>& codes);
    // The file ready now takes `codes` before its first sample.
    RecordFileResult writeCodes(const std::array<std::uint8_t, 6>& codes);
    // A file opened for browsing gives the chart something to show; it is
    // no file to record into.
    void fileOpenedForBrowsing();

    // One step's tick: one sample at most.
    void StepTimerTimer();
    // Brings the file up to date; failures are announced once per spell.
    void SaveTimerTimer();
    QTimer StepTimer; // the sampling step
    QTimer SaveTimer; // the save interval

signals:
    // A recording that waited for its first measurement records into `path`.
    void recordingStarted(const QString& path);
    // After every tick, sampled or not.
    void stepped(const RecordingCore::StepResult& result);
    // A tick found measurements no longer come: no more samples.
    void samplingEnded();
    // The ticks find the newest measurement too old (true), or measurements
    // come again (false); `gapMs` is then the time between the measurements
    // on either side of the wait (the newest one's age while waiting; -1
    // when the recording ended during the wait).
    void waitingChanged(bool waiting, qint64 gapMs);
    // The step is shorter than the instrument's cycle: samples will repeat
    // measurements. Once per recording.
    void samplesRepeatMeasurements(std::int32_t stepMs, qint64 cycleMs);
    void saveFailed(const RecordFileResult& result, const QString& path);
    void saveRecovered(const QString& path);
    // A full file went on in `path`, file `number` of its series.
    void nextFileStarted(const QString& path, int number);
    void finished(const RecordingCore::Outcome& outcome);

private:
    StepResult tick(qint64 nowMs);
    void startSampling();
    RecordFileResult save();
    RecordFileResult noteSaved(const RecordFileResult& result);
    QString letGo();
    void conclude(Outcome outcome, bool finalSave);
    void writeCsv(int number);
    bool fresh(qint64 nowMs) const;
    void weighCycle();
    void setWaiting(bool waiting, qint64 gapMs);

    RecordState& record_;
    RecordWriter writer_;
    State state_ = State::Idle;
    Outcome outcome_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    std::function<qint64()> arrivalClock_;
    std::function<bool()> live_;
    QString csvPath_;
    std::function<QString()> csvInstrument_;
    bool csvFailed_ = false;
    QString csvReason_;
    qint64 durationMs_ = 0;
    qint64 ticks_ = 0;
    QString firstPath_; // AwaitingFirst: the series' first file
    std::array<std::uint8_t, 6> firstCodes_{};
    bool wroteFile_ = false; // this recording sampled into a file

    std::array<float, kQuantityCount> latest_{};
    std::uint64_t count_ = 0;
    qint64 lastMs_ = -1;           // the newest arrival; -1 before the first
    qint64 cycleMs_ = 0;           // between the newest two arrivals
    bool cycleHoldsALoss_ = false; // the newest arrival answered a request sent again
    std::int32_t stepMs_ = 1000;
    // The measurement cycle as this recording sees it: the shortest between
    // two of its measurements with no answer lost between them (0 until one
    // was seen). Faults on the line only ever lengthen a cycle.
    qint64 shortestCycleMs_ = 0;
    qint64 recordingFromMs_ = -1;      // the newest arrival when the recording began
    std::uint64_t sampledArrival_ = 0; // the arrival the last sample took
    bool waiting_ = false;
    qint64 lastBeforeWaitMs_ = -1; // the newest arrival when the wait began
};

Q_DECLARE_METATYPE(RecordingCore::Outcome)

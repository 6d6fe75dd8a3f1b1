#pragma once

#include "measurerun.h"
#include "recordfile.h"
#include "recordingcore.h"
#include "recordoptions.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

struct RecordState;

// How a record run ended.
struct RecordOutcome {
    enum class Kind {
        Done,         // the duration ended; the file holds every sample
        Stopped,      // a stop signal ended it; the file holds every sample
        SeriesEnded,  // a full file could not go on in the next of its series
        LinkFailed,   // the port or the instrument failed before the recording started
        CreateFailed, // the record file could not be made
        Unsaved,      // the last save failed: samples are missing from the file
        Replaced,     // the file's name leads elsewhere now: the recording stopped
    };
    Kind kind = Kind::Done;
    MeasureOutcome link;      // LinkFailed
    RecordFileResult file;    // CreateFailed, Unsaved, Replaced, SeriesEnded (none: name taken)
    QString path;             // the record file written last
    QString next;             // SeriesEnded: the next file of the series
    std::int32_t samples = 0; // samples taken
    bool csvFailed = false;   // the CSV file could not be written
    QString csvReason;        // why, where known

    // The code of the exit code table (exitcodes.h) that says how the
    // recording ended.
    int exitCode() const;
};

Q_DECLARE_METATYPE(RecordOutcome)

// `qpa3600 record` without its words: the measure run's link (port, the
// read-back, continuous sampling) feeding the recording core the window uses.
// The core makes the file when the first measurement comes; from then on it
// takes one sample per step and brings the file up to date per save
// interval, and once more at the end. This adds the link's failures to the
// core's outcome and releases the port when the recording finishes.
class RecordRun : public QObject {
    Q_OBJECT
public:
    // `options` with its step, save interval and channels resolved.
    RecordRun(const RecordOptions& options, IniFile sysSet, PortEnvironment& ports,
              QObject* parent = nullptr);
    ~RecordRun() override;

    void start();
    // Saves and ends: a stop signal.
    void stop();

    MeasureRun& measure() { return measure_; }
    // The record writer, for tests that lower a file's capacity.
    RecordWriter& writer() { return core_.writer(); }
    const RecordState& record() const { return *record_; }

    // Where samples take their local time from; tests set a clock of their own.
    void setClock(std::function<QDateTime()> clock) { core_.setClock(std::move(clock)); }

    // A measurement the dispatcher delivered, `arrivalMs` on the link's
    // monotonic clock (measure().arrivals().clock, which the ticks read too):
    // the first makes the file, then the ticks sample them.
    void measurementArrived(const MeasurementRecord& measurement, qint64 arrivalMs);

    void StepTimerTimer() { core_.StepTimerTimer(); } // one sample
    void SaveTimerTimer() { core_.SaveTimerTimer(); } // bring the file up to date

private:
    std::unique_ptr<RecordState> record_;
    RecordingCore core_; // before the timers of its own named here

public:
    QTimer& StepTimer;
    QTimer& SaveTimer;

signals:
    // Each measurement the instrument sent, as it came (for the broker).
    void measured(const MeasurementRecord& measurement, const QDateTime& when);
    void recordingStarted(const QString& path);
    // A full file went on in `path`, file `number` of the series.
    void nextFileStarted(const QString& path, int number);
    // No fresh measurement at a step (true), or samples come again (false)
    // after a gap of `gapMs` between two measurements (while waiting: the
    // newest one's age; -1 when the recording ended during the wait).
    void waitingChanged(bool waiting, qint64 gapMs);
    // The first failed save of a spell; every save tries again.
    void saveFailed(const RecordFileResult& result, const QString& path);
    void saveRecovered(const QString& path);
    void finished(const RecordOutcome& outcome);

private:
    void recordingFinished(const RecordingCore::Outcome& ended);

    RecordOptions options_;
    MeasureRun measure_;
    bool linkFailed_ = false; // the link's failure ended the recording
    MeasureOutcome link_;
};

// The recording core on its own: its states from the start to the typed
// outcome, its two timers driven through their handlers, and what each end
// leaves in the file.
#include "measurementrecord.h"
#include "recordfile.h"
#include "recordfixture.h"
#include "recordingcore.h"
#include "recordstate.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

namespace {

using State = RecordingCore::State;
using Kind = RecordingCore::Outcome::Kind;

// A core recording into its own folder, on a clock the test moves.
struct Rig {
    Rig()
    {
        core.setArrivalClock([this] { return nowMs; });
        core.setClock(
            [this] { return QDateTime(QDate(2026, 12, 10), QTime(12, 0)).addMSecs(nowMs); });
        core.StepTimer.setInterval(1000);
        core.SaveTimer.setInterval(5000);
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A measurement with `volts` arrives, then a tick a second later.
    void step(float volts)
    {
        MeasurementRecord measurement{};
        measurement.URMS = volts;
        core.arrive(measurement, nowMs);
        nowMs += 500;
        core.StepTimerTimer();
        nowMs += 500;
    }

    void beginIntoRun() { core.beginAtFirstMeasurement(path("run.zqr"), {0, 0, 0, 0, 0, 0}, 1000); }

    bool timersStopped() const { return !core.StepTimer.isActive() && !core.SaveTimer.isActive(); }

    QTemporaryDir dir;
    std::unique_ptr<RecordState> record = std::make_unique<RecordState>();
    RecordingCore core{*record};
    qint64 nowMs = 0;
};

// Idle, waiting for the first measurement (no file yet), recording, sampling
// ended while saves go on, finished: the file holds every sample.
TEST(RecordingCoreTest, ItsStatesRunFromTheFirstMeasurementToTheFinalSave)
{
    Rig rig;
    RecordingCore& core = rig.core;
    QSignalSpy started(&core, &RecordingCore::recordingStarted);
    QSignalSpy finished(&core, &RecordingCore::finished);
    EXPECT_EQ(core.state(), State::Idle);
    rig.beginIntoRun();
    EXPECT_EQ(core.state(), State::AwaitingFirst);
    EXPECT_FALSE(QFile::exists(rig.path("run.zqr")));
    EXPECT_FALSE(core.StepTimer.isActive());

    rig.step(1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toString(), rig.path("run.zqr"));
    EXPECT_EQ(core.state(), State::Recording);
    EXPECT_TRUE(core.StepTimer.isActive() && core.SaveTimer.isActive());
    rig.step(2);

    core.setSamplingLive([] { return false; });
    QSignalSpy ended(&core, &RecordingCore::samplingEnded);
    rig.step(3); // the tick finds sampling stopped: no sample
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(core.state(), State::Finishing);
    EXPECT_FALSE(core.StepTimer.isActive());
    EXPECT_TRUE(core.SaveTimer.isActive()) << "the samples taken still reach the file";
    EXPECT_EQ(rig.record->CaptureCount, 2);
    EXPECT_EQ(finished.size(), 0);

    core.finish();
    EXPECT_EQ(core.state(), State::Finished);
    EXPECT_TRUE(rig.timersStopped());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(core.outcome().kind, Kind::Stopped);
    EXPECT_EQ(core.outcome().path, rig.path("run.zqr"));
    EXPECT_EQ(core.outcome().samples, 2);
    auto browse = std::make_unique<SampleBuffers>();
    OpenedRecordFile opened;
    ASSERT_TRUE(OpenRecordFile(rig.path("run.zqr"), *browse, opened).ok());
    EXPECT_EQ(opened.last, 1) << "the final save";
    core.finish();
    EXPECT_EQ(finished.size(), 1) << "one outcome per recording";
}

// How each end is told, with the timers stopped whatever the end.
TEST(RecordingCoreTest, EachEndHasItsOutcome)
{
    const auto failingSaves = [](RecordFileFailure failure) {
        return [failure](const QString&, const SampleBuffers&, std::int32_t, std::int32_t,
                         RecordBlock&) {
            return RecordFileResult{failure, EIO};
        };
    };
    struct Case {
        const char* name;
        std::function<void(Rig&)> run;
        Kind kind;
        const char* path; // the outcome's file
        std::int32_t samples;
    };
    const std::vector<Case> cases = {
        {"the duration ended",
         [](Rig& t) {
             t.core.setDuration(2500); // three steps
             t.beginIntoRun();
             for (int i = 0; i < 5; ++i)
                 t.step(float(i));
         },
         Kind::Done, "run.zqr", 3},
        {"stopped before the first measurement",
         [](Rig& t) {
             t.beginIntoRun();
             t.core.finish();
         },
         Kind::Stopped, "run.zqr", 0},
        {"the file cannot be made",
         [](Rig& t) {
             t.core.beginAtFirstMeasurement(t.path("gone/run.zqr"), {}, 1000);
             t.step(1);
         },
         Kind::CreateFailed, "gone/run.zqr", 0},
        {"the next file of the series is taken",
         [](Rig& t) {
             WriteTestFile(t.path("run-0002.zqr"), 1, 10);
             t.core.writer().setFileCapacity(2);
             t.beginIntoRun();
             for (int i = 0; i < 4; ++i)
                 t.step(float(i));
         },
         Kind::SeriesEnded, "run.zqr", 2},
        {"the final save fails",
         [&](Rig& t) {
             t.beginIntoRun();
             t.step(1);
             t.core.writer().setFileSaver(failingSaves(RecordFileFailure::WriteFailed));
             t.core.finish();
         },
         Kind::Unsaved, "run.zqr", 1},
        {"the file's name leads elsewhere at a save",
         [&](Rig& t) {
             t.beginIntoRun();
             t.step(1);
             t.core.writer().setFileSaver(failingSaves(RecordFileFailure::Replaced));
             t.core.SaveTimerTimer();
         },
         Kind::Replaced, "run.zqr", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        c.run(t);
        EXPECT_EQ(t.core.state(), State::Finished);
        EXPECT_EQ(t.core.outcome().kind, c.kind);
        EXPECT_EQ(t.core.outcome().path, t.path(c.path));
        EXPECT_EQ(t.core.outcome().samples, c.samples);
        EXPECT_TRUE(t.timersStopped());
    }
}

} // namespace

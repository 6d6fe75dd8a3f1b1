// One table of measurement arrivals and sampling ticks, run through both
// adapters of the recording core: the record window's control and the
// record command's run. Both must take the same samples from the same
// arrivals, and nothing but the arrivals.
#include "inifile.h"
#include "portenvironment.h"
#include "recordcontrol.h"
#include "recordingdialogs.h"
#include "recordrun.h"
#include "recordstate.h"
#include "sharedstate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace {

// At `ms`: a measurement with `volts` arrives, a sampling tick runs, a
// snapshot with `volts` is opened (it lands in the shown measurement), or the
// measurement request goes out again (its answer was lost).
struct Event {
    enum Kind { Arrive, Tick, Snapshot, AskAgain } kind;
    qint64 ms;
    float volts = 0;
};

struct Schedule {
    const char* name;
    std::vector<Event> events;
    std::vector<float> samples; // the RMS voltages recorded, in order
};

std::vector<Event> Every(Event::Kind kind, qint64 from, qint64 to, qint64 period,
                         float firstVolts = 0)
{
    std::vector<Event> events;
    float volts = firstVolts;
    for (qint64 t = from; t < to; t += period)
        events.push_back({kind, t, volts++});
    return events;
}

std::vector<Event> Merged(std::vector<std::vector<Event>> parts)
{
    std::vector<Event> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    // Ties: the arrival or snapshot first, then the tick.
    std::stable_sort(all.begin(), all.end(), [](const Event& a, const Event& b) {
        return a.ms != b.ms ? a.ms < b.ms : (a.kind != Event::Tick && b.kind == Event::Tick);
    });
    return all;
}

// The step is 1 s throughout.
std::vector<Schedule> Schedules()
{
    std::vector<Schedule> table;
    // Measurements every 300 ms: each tick takes the newest.
    table.push_back(
        {"regular",
         Merged({Every(Event::Arrive, 0, 4000, 300), Every(Event::Tick, 50, 4000, 1000)}),
         {0, 3, 6, 10}});
    // A measurement a second, the one due at 2 s lost on the line: the
    // tick after it takes nothing rather than repeat the one before.
    {
        std::vector<Event> arrivals = Every(Event::Arrive, 0, 6000, 1000);
        arrivals.erase(arrivals.begin() + 2);
        table.push_back({"a lost answer",
                         Merged({arrivals, Every(Event::Tick, 500, 6000, 1000)}),
                         {0, 1, 3, 4, 5}});
    }
    // The instrument falls silent after 1.5 s: its last measurement is
    // recorded once, never again under new times.
    table.push_back(
        {"silence",
         Merged({Every(Event::Arrive, 0, 1500, 300), Every(Event::Tick, 100, 8000, 1000)}),
         {0, 3, 4}});
    // A slow line: measurements 2.5 s apart at a 1 s step. Until a second
    // measurement shows the cycle the first is taken once and then waited
    // on; from then on every tick takes a sample, repeating measurements at
    // equal steps.
    table.push_back(
        {"a slow line, the step below the cycle",
         Merged({Every(Event::Arrive, 0, 7000, 2500), Every(Event::Tick, 100, 7000, 1000)}),
         {0, 1, 1, 2, 2}});
    // A snapshot opened between an arrival and the next tick is no
    // measurement of the instrument.
    // Answers lost at the start: the first two gaps hold a request asked
    // again. They are no cycle of a slow line, so the tick in the second
    // gap takes nothing rather than repeat the measurement before it.
    table.push_back({"answers lost at the start",
                     Merged({{{Event::Arrive, 0, 0},
                              {Event::AskAgain, 2000},
                              {Event::Arrive, 2300, 1},
                              {Event::AskAgain, 4300},
                              {Event::Arrive, 4600, 2}},
                             Every(Event::Arrive, 4900, 6500, 300, 3),
                             Every(Event::Tick, 100, 6500, 1000)}),
                     {0, 1, 3, 7}});
    table.push_back({"a snapshot opened mid-recording",
                     Merged({Every(Event::Arrive, 0, 3000, 1000),
                             {{Event::Snapshot, 1200, 999}, {Event::Snapshot, 2600, 888}},
                             Every(Event::Tick, 500, 3000, 1000)}),
                     {0, 1, 2}});
    return table;
}

const QDateTime kStart(QDate(2026, 12, 10), QTime(12, 0));

class RecordingSchedulesTest : public ::testing::TestWithParam<Schedule> {
protected:
    static std::vector<float> voltsOf(const RecordState& record)
    {
        const float* volts = record.CaptureBuffers.channel(0);
        return {volts, volts + record.CaptureCount};
    }

    QTemporaryDir dir;
};

TEST_P(RecordingSchedulesTest, TheWindowRecordsTheArrivalsOnly)
{
    const Schedule& schedule = GetParam();
    SharedState shared;
    InitLinkAndMeasurement(shared);
    shared.link.SessionMode = SessionModeT::ContinuousSampling;
    qint64 nowMs = 0;
    shared.link.Arrivals.clock = [&] { return nowMs; };
    auto record = std::make_unique<RecordState>();
    RecordingDialogs dialogs;
    RecordControl control(*record, shared, dialogs);
    control.setClock([&] { return kStart.addMSecs(nowMs); });
    control.ApplySettings({{0, 0, 0, 0, 0, 0}, 0, 1}); // 1 s
    dialogs.saveAnswer = dir.filePath("window.zqr");
    control.CreateFile();
    control.Start();
    for (const Event& event : schedule.events) {
        nowMs = event.ms;
        switch (event.kind) {
        case Event::Arrive: // as the dispatcher stores and delivers it
            shared.MeasurementRecord.URMS = event.volts;
            shared.link.Arrivals.noteArrival();
            control.measurementArrived(shared.MeasurementRecord, shared.link.Arrivals.lastMs);
            break;
        case Event::Snapshot: // as opening a snapshot file leaves it
            shared.MeasurementRecord.URMS = event.volts;
            break;
        case Event::AskAgain:
            shared.link.Arrivals.noteAskedAgain();
            break;
        case Event::Tick:
            control.Timer1Timer();
            break;
        }
    }
    EXPECT_EQ(voltsOf(*record), schedule.samples) << schedule.name;
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_P(RecordingSchedulesTest, TheCommandRecordsTheSameSamples)
{
    const Schedule& schedule = GetParam();
    IniFile sysSet(dir.filePath("SysSet.ini"));
    SystemPorts ports(sysSet);
    RecordOptions options;
    options.out = dir.filePath("command.zqr");
    options.channels = std::array<std::int32_t, 6>{0, 0, 0, 0, 0, 0};
    options.stepMs = 1000;
    options.saveMs = 20000;
    RecordRun run(options, sysSet, ports);
    qint64 nowMs = 0;
    run.measure().arrivals().clock = [&] { return nowMs; };
    run.setClock([&] { return kStart.addMSecs(nowMs); });
    MeasurementRecord measurement{};
    for (const Event& event : schedule.events) {
        nowMs = event.ms;
        switch (event.kind) {
        case Event::Arrive: // as the dispatcher stores and delivers it
            measurement.URMS = event.volts;
            run.measure().arrivals().noteArrival();
            run.measurementArrived(measurement, run.measure().arrivals().lastMs);
            break;
        case Event::Snapshot: // the command opens none: nothing happens
            break;
        case Event::AskAgain:
            run.measure().arrivals().noteAskedAgain();
            break;
        case Event::Tick:
            run.StepTimerTimer();
            break;
        }
    }
    EXPECT_EQ(voltsOf(run.record()), schedule.samples) << schedule.name;
    run.stop();
}

INSTANTIATE_TEST_SUITE_P(Arrivals, RecordingSchedulesTest, ::testing::ValuesIn(Schedules()),
                         [](const ::testing::TestParamInfo<Schedule>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace

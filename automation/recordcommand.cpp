#include "recordcommand.h"

#include "commandio.h"
#include "exitcodes.h"
#include "inifile.h"
#include "instrumentname.h"
#include "measurecommand.h"
#include "measurementtelemetry.h"
#include "mqttoptions.h"
#include "portenvironment.h"
#include "portmap.h"
#include "recordrun.h"
#include "recordsettings.h"
#include "recordstate.h"
#include "regularfile.h"
#include "settingsfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <csignal>
#include <functional>
#include <memory>

namespace {

QString fileReason(const RecordFileResult& result)
{
    return result.created.failure != SaveFailure::None ? SaveFailureReason(result.created)
                                                       : SystemReason(result.errorNumber);
}

QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0);
}

// The step, save interval and channels not given on the command line, from
// the record settings the window saved (its fresh installation's where they
// hold no entry of its tables).
void resolveFromSettings(RecordOptions& options, const IniFile& sysSet)
{
    const RecordSettings saved = ReadRecordSettings(sysSet);
    if (options.stepMs == 0)
        options.stepMs = SampleStepMsOf(IsSampleStepIndex(saved.sampleStep) ? saved.sampleStep
                                                                            : kFallbackStepIndex);
    if (options.saveMs == 0)
        options.saveMs = SaveIntervalMsOf(IsSaveIntervalIndex(saved.saveInterval)
                                              ? saved.saveInterval
                                              : RecordSettings{}.saveInterval);
    if (!options.channels) {
        std::array<std::int32_t, 6> codes{};
        for (int k = 0; k < 6; ++k) {
            const int code = saved.channels[std::size_t(k)];
            codes[std::size_t(k)] = code >= 0 && code < kQuantityCount ? code : 2;
        }
        options.channels = codes;
    }
}

// The device the link will open: --device, else the port's device in the map.
QString inputDevice(const IniFile& sysSet)
{
    bool ok = false;
    const int port =
        sysSet.ReadString(QStringLiteral("CommPort"), QStringLiteral("Port"), {}).toInt(&ok);
    return ok ? PortMapDevicePath(port, &sysSet) : QString();
}

using Say = std::function<void(const QString&)>;

// One line on standard error for each thing that happens during a
// recording: `say` for what --quiet leaves out, `complain` for errors.
void sayWhatHappens(RecordRun& run, const RecordOptions& options, const Say& say,
                    const Say& complain)
{
    // Where the instrument was found, for the line that says the recording started.
    struct Found {
        QString device;
        int address = 0;
    };
    const auto found = std::make_shared<Found>();
    MeasureRun& link = run.measure();
    QObject::connect(&link, &MeasureRun::portOpened, &run,
                     [say, found](const QString& opened, int baud, int at) {
                         found->device = opened;
                         found->address = at;
                         say(QStringLiteral("%1 open at %2 bit/s, instrument address %3; "
                                            "reading its settings")
                                 .arg(opened)
                                 .arg(baud)
                                 .arg(at));
                     });
    QObject::connect(&link, &MeasureRun::linkLost, &run,
                     [say] { say(QStringLiteral("the port's device is gone; waiting for it")); });
    QObject::connect(&link, &MeasureRun::linkRestored, &run,
                     [say] { say(QStringLiteral("the port's device is back")); });
    QObject::connect(
        &run, &RecordRun::recordingStarted, &run, [say, found, &options](const QString& path) {
            say(QStringLiteral("recording the QPA3600 on %1 (address %2) into %3: one sample every "
                               "%4 s, saved every %5 s%6")
                    .arg(found->device)
                    .arg(found->address)
                    .arg(path, seconds(options.stepMs), seconds(options.saveMs),
                         options.durationMs > 0
                             ? QStringLiteral(", for %1 s").arg(seconds(options.durationMs))
                             : QStringLiteral(" until stopped")));
        });
    QObject::connect(&run, &RecordRun::nextFileStarted, &run,
                     [say](const QString& path, int number) {
                         say(QStringLiteral("the record file is full; the recording goes "
                                            "on in %1 (file %2 of the series)")
                                 .arg(path)
                                 .arg(number));
                     });
    QObject::connect(&run, &RecordRun::waitingChanged, &run, [say](bool waiting, qint64 gapMs) {
        if (gapMs < 0)
            return; // the recording ended during the wait: the summary follows
        say(waiting ? QStringLiteral("no fresh measurement for %1 s: no samples until the "
                                     "instrument answers again")
                          .arg(SecondsText(gapMs))
                    : QStringLiteral("measurements come again after a gap of %1 s; sampling "
                                     "goes on")
                          .arg(SecondsText(gapMs)));
    });
    QObject::connect(&run, &RecordRun::saveFailed, &run,
                     [complain](const RecordFileResult& result, const QString& path) {
                         complain(QStringLiteral("saving '%1' failed (%2); the samples stay in "
                                                 "memory and every save tries again")
                                      .arg(path, fileReason(result)));
                     });
    QObject::connect(&run, &RecordRun::saveRecovered, &run, [say](const QString& path) {
        say(QStringLiteral("'%1' saved again, every sample in it").arg(path));
    });
}

} // namespace

QString RecordOutcomeText(const RecordOutcome& outcome, int savedSamples)
{
    using Kind = RecordOutcome::Kind;
    QString text;
    switch (outcome.kind) {
    case Kind::Done:
    case Kind::Stopped:
        break;
    case Kind::SeriesEnded:
        text = outcome.file.ok()
                   ? QStringLiteral("'%1' is full and the next file of its series, '%2', is "
                                    "there already; it was not overwritten and the recording "
                                    "ended, every sample saved.")
                         .arg(outcome.path, outcome.next)
                   : QStringLiteral("'%1' is full and the next file of its series, '%2', could "
                                    "not be made (%3); the recording ended, every sample saved.")
                         .arg(outcome.path, outcome.next, fileReason(outcome.file));
        break;
    case Kind::LinkFailed:
        text = MeasureOutcomeText(outcome.link);
        break;
    case Kind::CreateFailed:
        text = QStringLiteral("the record file '%1' could not be made: %2")
                   .arg(outcome.path, fileReason(outcome.file));
        break;
    case Kind::Unsaved:
        text = QStringLiteral("the last save of '%1' failed (%2): it holds %3 of the %4 samples "
                              "taken.")
                   .arg(outcome.path, fileReason(outcome.file))
                   .arg(savedSamples)
                   .arg(outcome.samples);
        break;
    case Kind::Replaced:
        text = QStringLiteral("'%1' was moved away or replaced by another file, which was left "
                              "alone; the recording stopped with %2 of the %3 samples saved.")
                   .arg(outcome.path)
                   .arg(savedSamples)
                   .arg(outcome.samples);
        break;
    }
    if (outcome.csvFailed) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("the CSV file could not be written: %1").arg(outcome.csvReason);
    }
    return text;
}

int RunRecordCommand(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const CommandStart start = StartCommand(argc, argv);
    CommandVoice voice(start.program, QStringLiteral("record"));
    const Say complain = voice.errorFunction();

    const RecordCommandLine commandLine = ParseRecordCommandLine(start.words);
    if (commandLine.help) {
        PrintText(stdout, RecordHelp(start.program));
        return exitcode::kDone;
    }
    if (!commandLine.error.isEmpty())
        return voice.usageError(commandLine.error);
    RecordOptions options = commandLine.options;

    IniFile sysSet(QDir(SettingsFolder()).filePath(QStringLiteral("SysSet.ini")));
    ApplyLinkOptions(options.link, sysSet);
    resolveFromSettings(options, sysSet);
    // Before the port is touched: a file that cannot be the record leaves
    // everything as it was.
    if (const QString problem = CheckRecordFiles(options, inputDevice(sysSet));
        !problem.isEmpty()) {
        complain(problem);
        return exitcode::kBadInput;
    }

    std::signal(SIGPIPE, SIG_IGN);
    // What happens is said on standard error, a terminal's or a journal's,
    // unless --quiet leaves errors alone.
    voice.setQuiet(options.quiet);
    const Say note = voice.noteFunction();
    QElapsedTimer sinceStart;
    sinceStart.start();

    bool telemetryFailed = false;
    const std::unique_ptr<MeasurementTelemetry> telemetry =
        StartCommandTelemetry(options.broker, false, voice.chatty(), complain, telemetryFailed);
    if (telemetryFailed)
        return exitcode::kBadInput;

    SystemPorts ports(sysSet);
    RecordRun run(options, sysSet, ports);
    InstrumentNamer namer;
    if (telemetry)
        QObject::connect(&run, &RecordRun::measured, &run,
                         [&](const MeasurementRecord& measurement, const QDateTime& when) {
                             telemetry->publish(
                                 namer.of(run.measure().comNumber(), run.measure().sysSet()),
                                 measurement, when);
                         });
    sayWhatHappens(run, options, note, complain);
    QObject::connect(&run, &RecordRun::finished, &run, [&](const RecordOutcome& outcome) {
        const QString text = RecordOutcomeText(outcome, run.record().SavedCount);
        if (!text.isEmpty())
            complain(text);
        if (outcome.kind != RecordOutcome::Kind::LinkFailed
            && outcome.kind != RecordOutcome::Kind::CreateFailed) {
            const int files = run.writer().fileNumber();
            note(QStringLiteral("%1 samples in %2 s, %3")
                     .arg(run.writer().seriesSamples())
                     .arg(SecondsText(sinceStart.elapsed()))
                     .arg(files > 1 ? QStringLiteral("%1 files: %2 to %3")
                                          .arg(files)
                                          .arg(options.out, outcome.path)
                                    : QStringLiteral("in %1").arg(outcome.path)));
        }
        ExitWhenDelivered(telemetry.get(), outcome.exitCode(), options.timeoutMs, complain);
    });
    return RunCommandLoop(
        &run, [&run] { run.start(); }, [&run] { run.stop(); });
}

#include "measurecommand.h"

#include "commandio.h"
#include "exitcodes.h"
#include "instrumentname.h"
#include "measurementline.h"
#include "measurementtelemetry.h"
#include "measurerun.h"
#include "mqttoptions.h"
#include "networkaddress.h"
#include "portenvironment.h"
#include "settingsfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

QString holdersText(const std::vector<serial::DeviceHolder>& holders)
{
    QStringList names;
    for (const serial::DeviceHolder& holder : holders)
        names << QStringLiteral("%1, process %2")
                     .arg(QString::fromLocal8Bit(holder.program.c_str()))
                     .arg(holder.pid);
    return names.isEmpty() ? QString()
                           : QStringLiteral(" (%1)").arg(names.join(QStringLiteral("; ")));
}

// A port is said to be held only by a holder that was found. The system's
// refusal alone (EBUSY: another opener made the terminal exclusive) may come
// from a process out of this user's sight, and is said as it is.
QString busyPortText(const QString& port, const std::vector<serial::DeviceHolder>& holders)
{
    if (holders.empty())
        return port
               + QStringLiteral(" is busy: the system refuses to open it (another opener made it "
                                "exclusive), and no program that has it open could be found.");
    return port + QStringLiteral(" is held by another program") + holdersText(holders)
           + QLatin1Char('.');
}

QString accessHint(const QString& device)
{
    return QStringLiteral("you may not open %1: the package's udev rule opens the instrument's "
                          "USB port to the user at the computer; for other devices join the "
                          "dialout group (sudo adduser $USER dialout, then log in again).")
        .arg(device);
}

// What a line of standard output is written with: whole, then flushed, so
// that a reader sees each line as it comes (`| head -3`).
struct LineWriter {
    int lastErrno = 0;

    bool write(const QByteArray& line)
    {
        if (std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout)
                != std::size_t(line.size())
            || std::fflush(stdout) != 0) {
            lastErrno = errno;
            return false;
        }
        return true;
    }
};

} // namespace

QString MeasureOutcomeText(const MeasureOutcome& outcome)
{
    using Kind = MeasureOutcome::Kind;
    // A network port is known by its address; the COM number that carries it
    // for --url means nothing to the user.
    const QString port =
        IsNetworkAddress(outcome.device) ? outcome.device
        : outcome.comNumber != 0
            ? QStringLiteral("COM%1 (%2)").arg(outcome.comNumber).arg(outcome.device)
            : QString();
    switch (outcome.kind) {
    case Kind::Done:
    case Kind::Stopped:
    case Kind::OutputClosed:
        return {};
    case Kind::OutputFailed:
        return QStringLiteral("the measurements could not be written to standard output.");
    case Kind::NoPort:
        if (outcome.comNumber == 0)
            return QStringLiteral("no port is saved in the link settings; name one with --port, "
                                  "--device or --url.");
        if (outcome.deniedDevices.contains(outcome.device))
            return port + QStringLiteral(": ") + accessHint(outcome.device);
        return port + QStringLiteral(": no such serial device.");
    case Kind::PortBusy:
        return busyPortText(port, outcome.holders);
    case Kind::OpenFailed:
        switch (outcome.openError.value_or(ECommError::Reason::OpenFailed)) {
        case ECommError::Reason::NotSerial:
            return port + QStringLiteral(" is not a serial device.");
        case ECommError::Reason::HeldByOther:
            return busyPortText(port, outcome.holders);
        case ECommError::Reason::NoPermission:
            return port + QStringLiteral(": ") + accessHint(outcome.device);
        case ECommError::Reason::OpenFailed:
        case ECommError::Reason::BadAddress:
            return port + QLatin1Char(' ') + NetworkAddressProblem(outcome.device);
        case ECommError::Reason::HostNotFound: {
            const NetworkAddressParse parsed = ParseNetworkAddress(outcome.device);
            return QStringLiteral("%1: the host '%2' is not known (its name does not resolve).")
                .arg(port, parsed.address ? parsed.address->host : outcome.device);
        }
        case ECommError::Reason::Refused:
            return port
                   + QStringLiteral(": the connection was refused; is the serial device "
                                    "server (ser2net) running, and is this its port?");
        case ECommError::Reason::Unreachable:
            return port + QStringLiteral(": the host did not answer or cannot be reached.");
        case ECommError::Reason::NotOpen:
        case ECommError::Reason::AlreadyOpen:
            break;
        }
        return port + QStringLiteral(" could not be opened.");
    case Kind::NoAnswer:
        return QStringLiteral("no answer from the instrument on %1 within %2 s%3.")
            .arg(port)
            .arg(outcome.timeoutMs / 1000.0)
            .arg(outcome.answeredBefore
                     ? QStringLiteral(" (it had answered before)")
                     : QStringLiteral(": is it switched on, connected, at this rate and address?"));
    }
    return {};
}

int RunMeasureCommand(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const CommandStart start = StartCommand(argc, argv);
    CommandVoice voice(start.program, QStringLiteral("measure"));

    const MeasureCommandLine commandLine = ParseMeasureCommandLine(start.words);
    if (commandLine.help) {
        PrintText(stdout, MeasureHelp(start.program));
        return exitcode::kDone;
    }
    if (!commandLine.error.isEmpty())
        return voice.usageError(commandLine.error);
    const MeasureOptions& options = commandLine.options;

    // A reader that went away (`| head -3`) is noticed as a failed write,
    // not as a signal that would end the program before the port is released.
    std::signal(SIGPIPE, SIG_IGN);
    // What happens is said on standard error, a terminal's or a journal's,
    // unless --quiet leaves errors alone.
    voice.setQuiet(options.quiet);
    const auto note = voice.noteFunction();
    QElapsedTimer sinceStart;
    sinceStart.start();

    bool telemetryFailed = false;
    const std::unique_ptr<MeasurementTelemetry> telemetry = StartCommandTelemetry(
        options.broker, options.harmonics, voice.chatty(), voice.errorFunction(), telemetryFailed);
    if (telemetryFailed)
        return exitcode::kBadInput;

    IniFile sysSet(QDir(SettingsFolder()).filePath(QStringLiteral("SysSet.ini")));
    ApplyLinkOptions(options.link, sysSet);
    SystemPorts ports(sysSet);

    LineWriter writer;
    bool headerDone = false;
    MeasureRun* runOfSink = nullptr;
    InstrumentNamer namer;
    const auto writeLine = [&](const MeasurementRecord& record, const QDateTime& when,
                               const QString& name) {
        if (options.format == MeasureOptions::Format::Json)
            return writer.write(MeasurementJsonLine(record, when, options.harmonics, name));
        if (!headerDone) {
            headerDone = true;
            if (!writer.write(MeasurementCsvHeader(options.harmonics, name, when)))
                return false;
        }
        return writer.write(MeasurementCsvLine(record, when, options.harmonics));
    };
    MeasureRun::Sink sink;
    sink.write = [&](const MeasurementRecord& record, const QDateTime& when) {
        const QString& name = namer.of(runOfSink->comNumber(), runOfSink->sysSet());
        if (!writeLine(record, when, name))
            return false;
        if (telemetry)
            telemetry->publish(name, record, when);
        return true;
    };
    sink.outputClosed = [&] { return writer.lastErrno == EPIPE; };

    MeasureRun run(options, sysSet, ports, sink);
    runOfSink = &run;
    QObject::connect(&run, &MeasureRun::portOpened, &run,
                     [&](const QString& device, int baud, int address) {
                         note(QStringLiteral("%1 open at %2 bit/s, instrument address %3; "
                                             "reading its settings")
                                  .arg(device)
                                  .arg(baud)
                                  .arg(address));
                     });
    QObject::connect(&run, &MeasureRun::settingsReadBack, &run, [&](bool wide, bool csa) {
        note(QStringLiteral("the QPA3600 answers (%1 current band, %2 harmonics); measuring")
                 .arg(wide ? QStringLiteral("wide") : QStringLiteral("narrow"),
                      csa ? QStringLiteral("CSA") : QStringLiteral("IEC")));
    });
    QObject::connect(&run, &MeasureRun::linkLost, &run,
                     [&] { note(QStringLiteral("the port's device is gone; waiting for it")); });
    QObject::connect(&run, &MeasureRun::linkRestored, &run,
                     [&] { note(QStringLiteral("the port's device is back")); });
    QObject::connect(&run, &MeasureRun::waitingChanged, &run, [&](bool waiting, qint64 gapMs) {
        note(waiting ? QStringLiteral("no measurement for %1 s; waiting for the instrument")
                           .arg(SecondsText(gapMs))
                     : QStringLiteral("measurements come again after a gap of %1 s")
                           .arg(SecondsText(gapMs)));
    });
    QObject::connect(&run, &MeasureRun::finished, &run, [&](const MeasureOutcome& outcome) {
        const QString text = MeasureOutcomeText(outcome);
        if (!text.isEmpty())
            voice.error(text);
        if (outcome.exitCode() == exitcode::kDone)
            note(QStringLiteral("%1 %2 in %3 s")
                     .arg(run.measured())
                     .arg(run.measured() == 1 ? QStringLiteral("measurement")
                                              : QStringLiteral("measurements"))
                     .arg(SecondsText(sinceStart.elapsed())));
        ExitWhenDelivered(telemetry.get(), outcome.exitCode(), options.timeoutMs,
                          voice.errorFunction());
    });
    return RunCommandLoop(
        &run, [&run] { run.start(); }, [&run] { run.stop(); });
}

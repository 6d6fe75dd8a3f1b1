#include "commandline.h"
#include "eventwait.h"
#include "exitcodes.h"
#include "headlessenvironment.h"
#include "measureoptions.h"
#include "programrig.h"
#include "recordoptions.h"
#include "simulatedinstrument.h"

#include "losslessutf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, ParsesTheOptionsAndKeepsTheFileWordsAsGiven)
{
    const struct Case {
        QStringList arguments;
        Action action;
        bool demo;
        QStringList file;
        QString reportPdf, paper, orientation;
    } cases[] = {
        {{}, Action::Run, false, {}, {}, {}, {}},
        {{"a.zqm"}, Action::Run, false, {"a.zqm"}, {}, {}, {}},
        // An unquoted path with blanks arrives as several words; they stay
        // apart and in order, to be joined as before.
        {{"/tmp/my", "file.ZQM"}, Action::Run, false, {"/tmp/my", "file.ZQM"}, {}, {}, {}},
        {{"--demo", "rec.Zqr"}, Action::Run, true, {"rec.Zqr"}, {}, {}, {}},
        {{"rec.zqr", "--demo"}, Action::Run, true, {"rec.zqr"}, {}, {}, {}},
        {{"--", "-odd.zqm"}, Action::Run, false, {"-odd.zqm"}, {}, {}, {}},
        {{"\"/x y.zqm\""}, Action::Run, false, {"\"/x y.zqm\""}, {}, {}, {}},
        {{"--help", "a.zqm"}, Action::Help, false, {}, {}, {}, {}},
        {{"-h"}, Action::Help, false, {}, {}, {}, {}},
        {{"-v"}, Action::Version, false, {}, {}, {}, {}},
        {{"--version", "--demo"}, Action::Version, false, {}, {}, {}, {}},
        {{"--check-install"}, Action::CheckInstall, false, {}, {}, {}, {}},
        {{"--report-pdf", "out.pdf", "a.zqm"}, Action::Run, false, {"a.zqm"}, "out.pdf", {}, {}},
        {{"--report-pdf=o.pdf", "--paper", "letter", "--orientation", "LANDSCAPE", "a.zqm"},
         Action::Run,
         false,
         {"a.zqm"},
         "o.pdf",
         "Letter",
         "landscape"},
        {{"--report-pdf", "o.pdf", "--paper=A3", "a.zqm"},
         Action::Run,
         false,
         {"a.zqm"},
         "o.pdf",
         "A3",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << parsed.error.toStdString();
        if (c.action != Action::Run)
            continue;
        EXPECT_EQ(parsed.demo, c.demo);
        EXPECT_EQ(parsed.arguments, c.file);
        EXPECT_EQ(parsed.reportPdf, c.reportPdf);
        EXPECT_EQ(parsed.paper, c.paper);
        EXPECT_EQ(parsed.orientation, c.orientation);
    }
}

TEST(CommandLineTest, WrongOptionsAreErrorsThatSayWhatIsWrong)
{
    const struct Case {
        QStringList arguments;
        const char* named; // a word the error must contain
    } cases[] = {
        {{"--bogus"}, "bogus"},
        {{"--report-pdf"}, "report-pdf"},
        {{"--report-pdf", "out.pdf"}, "zqm"},
        {{"--paper", "A4", "a.zqm"}, "--report-pdf"},
        {{"--report-pdf", "o.pdf", "--paper", "B5", "a.zqm"}, "B5"},
        {{"--report-pdf", "o.pdf", "--orientation", "sideways", "a.zqm"}, "sideways"},
        {{"--demo=yes"}, "demo"},
        // the PDF's name forgotten: the output would replace a recording
        {{"--report-pdf", "r2.zqr", "r1.zqr"}, "r2.zqr"},
        {{"--report-pdf=x.ZqM", "a.zqm"}, "x.ZqM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, Action::Error);
        EXPECT_TRUE(parsed.error.contains(QLatin1String(c.named))) << parsed.error.toStdString();
    }
}

TEST(CommandLineTest, TerminalAnswersAreRecognisedBeforeQtRemovesItsOptions)
{
    EXPECT_TRUE(NeedsNoWindow({"--version"}));
    EXPECT_TRUE(NeedsNoWindow({"-platform", "xcb", "--help"}));
    EXPECT_TRUE(NeedsNoWindow({"--bogus"}));
    // Qt's own options are not this program's mistakes: QApplication takes them.
    EXPECT_FALSE(NeedsNoWindow({"-platform", "offscreen"}));
    EXPECT_FALSE(NeedsNoWindow({"-style=fusion", "a.zqm"}));
    EXPECT_FALSE(NeedsNoWindow({"a.zqm"}));
    EXPECT_FALSE(NeedsNoWindow({"--demo"}));
    // After "--" every word is a file name.
    EXPECT_FALSE(NeedsNoWindow({"--", "--help"}));
}

// The real program, started where no window system is reachable.
QProcess* runWithoutDisplay(const QStringList& arguments)
{
    auto* process = new QProcess;
    QProcessEnvironment env = HeadlessEnvironment();
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(QPA3600_BINARY), arguments);
    process->waitForFinished(30000);
    return process;
}

TEST(CommandLineTest, HelpVersionAndMistakesAnswerWithoutADisplay)
{
    const struct Case {
        QStringList arguments;
        int exitCode;
        QStringList out; // lines that must be on stdout
        const char* err; // text that must be on stderr
    } cases[] = {
        {{"--version"}, 0, {"qpa3600 " QPA_PROJECT_VERSION}, ""},
        {{"-v"}, 0, {"qpa3600 " QPA_PROJECT_VERSION}, ""},
        {{"--help"},
         0,
         {"Usage: qpa3600 [options] [FILE]", "Exit codes of --harmonic-limits:"},
         ""},
        {{"--bogus"}, 2, {}, "Unknown option 'bogus'"},
        // The commands' own help, with their exit codes.
        {{"measure", "--help"},
         0,
         {"Exit codes:", "  2  no answer from the instrument within --timeout"},
         ""},
        {{"record", "-h"},
         0,
         {"Exit codes:",
          "  4  a full file could not go on in the next file of its series (NAME-0002.zqr ...); every sample saved"},
         ""},
        {{"measure", "--bogus"},
         1,
         {},
         "qpa3600 measure: Unknown option 'bogus'.\nTry 'qpa3600 measure --help'"},
        {{"record"}, 1, {}, "qpa3600 record: record needs the record file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        std::unique_ptr<QProcess> process(runWithoutDisplay(c.arguments));
        ASSERT_EQ(process->exitStatus(), QProcess::NormalExit)
            << process->errorString().toStdString();
        EXPECT_EQ(process->exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(process->readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process->readAllStandardError());
        for (const QString& line : c.out)
            EXPECT_TRUE(out.split('\n').contains(line)) << out.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.err))) << err.toStdString();
    }
}

// The real program with a settings file of its own: a copy of the binary in a
// folder beside its data, whose saved port is a simulated instrument.
class OwnFolderProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(simulator.start());
        const QDir built = QFileInfo(QStringLiteral(QPA3600_BINARY)).dir();
        binary = dir.filePath(QStringLiteral("qpa3600"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QPA3600_BINARY), binary));
        // The window is the full program's, which the front looks for beside it.
        ASSERT_TRUE(QFile::copy(built.filePath(QStringLiteral("qpa3600-window")),
                                dir.filePath(QStringLiteral("qpa3600-window"))));
        for (const char* data : {"SkinsFile", "PenData"})
            ASSERT_TRUE(QFile::link(built.filePath(QLatin1String(data)),
                                    dir.filePath(QLatin1String(data))));
        ASSERT_TRUE(
            WriteWholeFile(dir.filePath(QStringLiteral("SysSet.ini")),
                           PortSettings(QByteArray::fromStdString(simulator.devicePath()), 7, 1)));
    }

    QTemporaryDir dir;
    QString binary;
    SimulatedInstrument simulator;
};

TEST_F(OwnFolderProgramTest, WithoutADisplayTheWindowIsRefusedAndThePortLeftAlone)
{
    const struct Case {
        QStringList arguments;
        bool emptyVariables; // DISPLAY and WAYLAND_DISPLAY set but empty
    } cases[] = {
        {{}, false},
        {{}, true},
        {{"--demo"}, false},
        {{"a.zqm"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.emptyVariables ? " (empty)" : ""));
        QProcess process;
        QProcessEnvironment env = HeadlessEnvironment();
        if (c.emptyVariables) {
            env.insert(QStringLiteral("DISPLAY"), QString());
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
        }
        process.setProcessEnvironment(env);
        process.start(binary, c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith(QLatin1String("qpa3600: no display: neither DISPLAY nor "
                                                 "WAYLAND_DISPLAY is set;")))
            << err.toStdString();
        for (const QString& option : OptionsWithoutDisplay())
            EXPECT_TRUE(err.contains(option)) << option.toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
    EXPECT_EQ(simulator.requestCount(), 0u) << "the saved port was never opened";
}

// A platform chosen explicitly is the user's choice: offscreen runs as asked
// and connects to the saved port, as the tests' own windows do.
TEST_F(OwnFolderProgramTest, AnExplicitPlatformStartsWithoutADisplay)
{
    const struct Case {
        const char* platformVariable; // QT_QPA_PLATFORM, or null
        QStringList arguments;
    } cases[] = {
        {"offscreen", {}},
        {nullptr, {"-platform", "offscreen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        simulator.clearReceivedRequests();
        QProcess process;
        QProcessEnvironment env = HeadlessEnvironment();
        if (c.platformVariable)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(c.platformVariable));
        process.setProcessEnvironment(env);
        process.start(binary, c.arguments);
        ASSERT_TRUE(process.waitForStarted(30000));
        // The second request follows the first answer, in the event loop:
        // by then SIGTERM closes the main window.
        EXPECT_TRUE(simulator.waitForRequests(2, 30000)) << "the saved port is opened and read";
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_FALSE(process.readAllStandardError().contains("no display"));
    }
}

// Each command's help lists the codes the one table gives it, and only the
// codes agreed for it: a code dropped from the table or given to the wrong
// command shows here.
TEST(CommandLineTest, EveryCommandsHelpShowsItsExitCodesFromTheTable)
{
    const QString program = QStringLiteral("qpa3600");
    const QString mainHelp = CommandLineHelp(program);
    const struct Case {
        HeadlessCommand command;
        QString help;
        QString heading;
        QList<int> codes;
    } cases[] = {
        {HeadlessCommand::Measure, MeasureHelp(program), "Exit codes:", {0, 1, 2, 5}},
        {HeadlessCommand::Record, RecordHelp(program), "Exit codes:", {0, 1, 2, 3, 4, 5}},
        {HeadlessCommand::Stats, mainHelp, "Exit codes of --stats:", {0, 1}},
        {HeadlessCommand::HarmonicLimits,
         mainHelp,
         "Exit codes of --harmonic-limits:",
         {0, 1, 3, 4, 5}},
        {HeadlessCommand::ReportPdf, mainHelp, "Exit codes of --report-pdf:", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading.toStdString() + " " + std::to_string(int(c.command)));
        QList<int> codes;
        QString lines = c.heading + QLatin1Char('\n');
        for (const ExitCodeRow& row : ExitCodesOf(c.command)) {
            codes << row.code;
            EXPECT_FALSE(row.meaning.isEmpty());
            lines += QStringLiteral("  %1  %2\n").arg(row.code).arg(row.meaning);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_TRUE(c.help.contains(lines)) << c.help.toStdString();
    }
    // The same number means one thing per command, and the commands do not
    // all mean the same by it.
    EXPECT_NE(ExitCodesOf(HeadlessCommand::Record)[3].meaning,
              ExitCodesOf(HeadlessCommand::HarmonicLimits)[2].meaning);
}

// The words the commands took before they shared their parsing still read
// the same, and measure now takes the times record takes.
TEST(CommandLineTest, EveryCommandKeepsItsSpellings)
{
    enum class Of { Measure, Record, Program };
    const struct Case {
        Of of;
        QStringList words;
    } cases[] = {
        {Of::Measure, {"-h"}},
        {Of::Measure, {"--port", "COM7", "--count", "0", "--interval", "0.25"}},
        {Of::Measure, {"--port=com255", "--format", "JSON", "--harmonics", "--timeout", "2.5"}},
        {Of::Measure, {"--device", "/dev/ttyUSB0", "--baud", "9600", "--address", "255"}},
        {Of::Measure, {"--url", "tcp://[::1]:4001", "--name", "bench_7", "--quiet"}},
        {Of::Measure, {"--mqtt", "mqtt://broker/lab", "--mqtt-discovery"}},
        {Of::Measure, {"--interval", "1m", "--timeout", "90s"}},
        {Of::Record, {"--help"}},
        {Of::Record, {"out.zqr", "--channels", "0, 1,2,6,7,9", "--step", "0.5", "--save", "1m"}},
        {Of::Record, {"out.zqr", "--duration", "3d", "--csv", "out.csv", "--timeout", "2.5"}},
        {Of::Record, {"--overwrite", "out.zqr", "--quiet", "--port", "12"}},
        {Of::Program, {"-v"}},
        {Of::Program,
         {"--stats", "a.zqr", "--from", "+5", "--to", "01:02:03.5", "--format", "CSV"}},
        {Of::Program, {"--stats=a.zqr", "--format=json"}},
        {Of::Program, {"--harmonic-limits", "s.zqm", "--class", "a", "--rated-power", "100"}},
        {Of::Program,
         {"--report-pdf", "r.pdf", "--paper", "letter", "--orientation", "LANDSCAPE", "--autoscale",
          "a.zqr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        switch (c.of) {
        case Of::Measure: {
            const MeasureCommandLine parsed = ParseMeasureCommandLine(c.words);
            EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
            break;
        }
        case Of::Record: {
            const RecordCommandLine parsed = ParseRecordCommandLine(c.words);
            EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
            break;
        }
        case Of::Program: {
            const CommandLine parsed = ParseCommandLine(c.words);
            EXPECT_NE(parsed.action, Action::Error) << parsed.error.toStdString();
            break;
        }
        }
    }
    const MeasureOptions measure =
        ParseMeasureCommandLine({"--interval", "1m", "--timeout", "90s"}).options;
    EXPECT_EQ(measure.intervalMs, 60000);
    EXPECT_EQ(measure.timeoutMs, 90000);
}

TEST(CommandLineTest, HelpListsEveryOption)
{
    const QString help = CommandLineHelp(QStringLiteral("qpa3600"));
    for (const char* option : {"--help", "--version", "--demo", "--report-pdf OUT", "--paper",
                               "--orientation", "--check-install"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

// A file name that is not UTF-8 survives the command line byte for byte;
// Qt's own encoding of file names would not reach it (which is why the
// program opens and writes names through these bytes), while for UTF-8
// names both agree.
TEST(CommandLineTest, ArgumentsKeepTheBytesOfTheirFileNames)
{
    const char* argv[] = {"qpa3600", "--report-pdf", "out\xe9.pdf", "/data/caf\xe9 \xff.zQm",
                          "\xe6\xb8\xac.zqm"};
    const QStringList arguments = ArgumentsFromBytes(5, argv);
    ASSERT_EQ(arguments.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ToUtf8Lossless(arguments[i]), QByteArray(argv[i + 1]));
    const CommandLine parsed = ParseCommandLine(arguments.mid(0, 3));
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error.toStdString();
    EXPECT_EQ(ToUtf8Lossless(parsed.reportPdf), QByteArray("out\xe9.pdf"));
    EXPECT_EQ(ToUtf8Lossless(parsed.arguments.join(' ')), QByteArray("/data/caf\xe9 \xff.zQm"));

    EXPECT_NE(QFile::encodeName(arguments[1]), QByteArray("out\xe9.pdf"));
    EXPECT_EQ(QFile::encodeName(arguments[3]), ToUtf8Lossless(arguments[3]));
    EXPECT_EQ(QFile::decodeName("\xe6\xb8\xac.zqm"), arguments[3]);
}

} // namespace

namespace {

TEST(CommandLineTest, AutoscaleGoesWithTheReportPdfOnly)
{
    const CommandLine parsed = ParseCommandLine({"--report-pdf", "o.pdf", "--autoscale", "r.zqr"});
    ASSERT_EQ(parsed.action, CommandLine::Action::Run) << parsed.error.toStdString();
    EXPECT_TRUE(parsed.autoscale);
    EXPECT_FALSE(ParseCommandLine({"--report-pdf", "o.pdf", "r.zqr"}).autoscale);
    const CommandLine alone = ParseCommandLine({"--autoscale", "r.zqr"});
    EXPECT_EQ(alone.action, CommandLine::Action::Error);
    EXPECT_TRUE(alone.error.contains("--report-pdf")) << alone.error.toStdString();
    EXPECT_TRUE(CommandLineHelp(QStringLiteral("qpa3600")).contains("--autoscale"));
}

} // namespace

#include "fullprogram.h"
#include "headlessenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Candidates = std::vector<std::string>;

// Beside the front first (the build folder, a copy of both programs), then
// the install's folder of programs no user starts by name.
TEST(FullProgramCandidatesTest, BesideTheFrontThenInTheInstallsProgramFolder)
{
    const struct Case {
        const char* front;
        const char* libexecFromBin;
        Candidates expected;
    } cases[] = {
        {"/usr/bin/qpa3600",
         "../libexec",
         {"/usr/bin/qpa3600-window", "/usr/libexec/qpa3600-window"}},
        {"/home/u/.local/bin/qpa3600",
         "../libexec",
         {"/home/u/.local/bin/qpa3600-window", "/home/u/.local/libexec/qpa3600-window"}},
        // An install whose programs all sit in one folder: looked at once.
        {"/opt/qpa/bin/qpa3600", ".", {"/opt/qpa/bin/qpa3600-window"}},
        // Without its own absolute path the front would look in the
        // current folder: nothing is looked for then.
        {"qpa3600", "../libexec", {}},
        {"", "../libexec", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front);
        EXPECT_EQ(FullProgramCandidates(c.front, c.libexecFromBin), c.expected);
    }
}

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = HeadlessEnvironment();
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProgramRun run;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
    }
    return run;
}

// Copies of the built programs in a folder of their own.
class FrontProgramTest : public ::testing::Test {
protected:
    QString copy(const char* name, const QString& as = QString())
    {
        const QString built =
            QFileInfo(QStringLiteral(QPA3600_BINARY)).dir().filePath(QLatin1String(name));
        QString copied = dir.filePath(as.isEmpty() ? QLatin1String(name) : as);
        EXPECT_TRUE(QFile::copy(built, copied)) << built.toStdString();
        return copied;
    }

    QTemporaryDir dir;
};

// What the front hands over answers exactly as the full program started
// directly under the name the user typed: the same standard output,
// standard error and exit code.
TEST_F(FrontProgramTest, EveryOtherStartIsTheFullProgramsOwnAnswer)
{
    const QString front = copy("qpa3600");
    copy(kFullProgramName);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("direct")));
    const QString full = copy(kFullProgramName, QStringLiteral("direct/qpa3600"));
    const QString missing = dir.filePath(QStringLiteral("missing.zqr"));
    const QStringList cases[] = {
        {"--version"},
        {"--help"},
        {"--bogus"},
        {"--stats", missing},
        {"--stats", missing, "--format", "json"},
        {"--harmonic-limits", dir.filePath(QStringLiteral("missing.zqm"))},
        {"a.zqm"}, // the window, without a display
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun direct = runProgram(full, arguments);
        const ProgramRun handed = runProgram(front, arguments);
        ASSERT_NE(direct.exitCode, -1);
        EXPECT_EQ(handed.exitCode, direct.exitCode);
        EXPECT_EQ(handed.out, direct.out);
        EXPECT_EQ(handed.err, direct.err);
    }
}

// A front copied without the full program says what it looked for and
// fails; it never runs a program of that name from the current folder.
TEST_F(FrontProgramTest, WithoutTheFullProgramItSaysWhereItLookedAndFails)
{
    const QString front = copy("qpa3600");
    const ProgramRun run = runProgram(front, {"--version"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("qpa3600: cannot find qpa3600-window (looked for: "
                                   + QFile::encodeName(dir.filePath(kFullProgramName))))
        << run.err.toStdString();
}

} // namespace

#include "commandprocess.h"
#include "eventwait.h"

#include <QRegularExpression>
#include <QSet>

#include <csignal>

namespace {

// The Qt libraries mapped into the process `pid`, by module name ("Core",
// "Widgets" ...).
QSet<QString> QtLibrariesOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression library(QStringLiteral("/libQt6(\\w+)\\.so"));
    QSet<QString> modules;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = library.match(QString::fromUtf8(line));
        if (match.hasMatch())
            modules.insert(match.captured(1));
    }
    return modules;
}

// `qpa3600 record` runs where no display is, often under a service manager:
// its process carries neither Qt Gui nor Qt Widgets (nor anything they pull
// in), only the libraries that talk to the instrument.
class CommandLibrariesTest : public CommandProcessTest {
protected:
    CommandLibrariesTest() : CommandProcessTest(QStringLiteral("record")) {}
};

TEST_F(CommandLibrariesTest, ARecordingLoadsNoWidgetOrGuiLibrary)
{
    saveSettings();
    const QString path = dir->filePath(QStringLiteral("libraries.zqr"));
    std::unique_ptr<QProcess> process = start({path, "--step", "0.2", "--save", "1h"});
    // Looked at while it records: the instrument has been asked for
    // measurements.
    constexpr int kMeasurementRegister = 148;
    const auto measurementsAsked = [&] {
        int count = 0;
        for (const auto& request : sim->receivedRequests())
            count +=
                request.size() >= 4 && ((request[2] << 8) | request[3]) == kMeasurementRegister;
        return count;
    };
    ASSERT_TRUE(WaitUntil([&] { return measurementsAsked() >= 3; }, kWaitMs))
        << process->readAllStandardError().toStdString();
    ASSERT_EQ(process->state(), QProcess::Running);

    const QSet<QString> loaded = QtLibrariesOf(process->processId());
    const QStringList names(loaded.begin(), loaded.end());
    EXPECT_TRUE(loaded.contains(QStringLiteral("Core"))) << names.join(' ').toStdString();
    const QSet<QString> allowed{QStringLiteral("Core"), QStringLiteral("Network"),
                                QStringLiteral("SerialPort")};
    EXPECT_TRUE(allowed.contains(loaded)) << "loaded: " << names.join(' ').toStdString();
    EXPECT_FALSE(loaded.contains(QStringLiteral("Widgets")));
    EXPECT_FALSE(loaded.contains(QStringLiteral("Gui")));

    ::kill(pid_t(process->processId()), SIGTERM);
    EXPECT_EQ(finish(*process).exitCode, 0);
}

} // namespace

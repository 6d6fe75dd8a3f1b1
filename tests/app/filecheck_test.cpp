// The commands that read a snapshot or a record file refuse bytes that are
// none, with exit code 1 and the reason on standard error, and take the
// files this program writes from the simulated instrument's measurements.
#include "headlessenvironment.h"
#include "load.h"
#include "measurementbuilder.h"
#include "recordsettings.h"
#include "recordstate.h"
#include "recordwriter.h"
#include "snapshotfile.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Scrambled(QByteArray bytes, int from, int to, std::uint32_t seed)
{
    for (int i = from; i < to && i < bytes.size(); ++i)
        bytes[i] = char((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

// A recording of the simulated instrument's measurements, saved as the
// record window and the record command save it: 2500 samples of six
// quantities, temperatures included.
void WriteSimulatedRecording(const QString& path)
{
    auto record = std::make_unique<RecordState>();
    RecordWriter writer(*record);
    ASSERT_TRUE(writer.create(path, {0, 1, 2, 7, 6, 10}).ok());
    DriftingLoad load(3, LoadShape{12.0, 2.0});
    const QDateTime start = QDateTime::currentDateTime();
    for (int k = 0; k < 2500; ++k) {
        load.step();
        const MeasurementRecord m = BuildMeasurement(load.snapshot(), {});
        writer.take(SampleVectorOf(m), OleDateFromLocal(start.addSecs(k)));
        if (k % 700 == 699) {
            ASSERT_TRUE(writer.save().ok());
        }
    }
    ASSERT_TRUE(writer.save().ok());
}

TEST(FileCheckProgramTest, CommandsRefuseWhatIsNoSnapshotOrRecording)
{
    QTemporaryDir dir;
    const auto at = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    DriftingLoad load(7);
    ASSERT_TRUE(SaveSnapshotFile(at("good.zqm"), BuildMeasurement(load.snapshot(), {})).ok());
    WriteSimulatedRecording(at("good.zqr"));
    const QByteArray snapshot = ReadAll(at("good.zqm"));
    const QByteArray recording = ReadAll(at("good.zqr"));
    ASSERT_EQ(snapshot.size(), 8052);
    ASSERT_EQ(recording.size(), 3 * 32016);
    WriteAll(at("random.zqm"), Scrambled(QByteArray(8192, '\0'), 0, 8192, 1));
    WriteAll(at("recording.zqm"), recording);
    WriteAll(at("snapshot.zqr"), snapshot);
    WriteAll(at("garbage.zqm"), Scrambled(snapshot, 0, 40, 2));
    WriteAll(at("truncated.zqm"), snapshot.left(6000));
    WriteAll(at("truncated.zqr"), recording.left(2 * 32016 + 9000));

    const struct {
        QStringList arguments;
        int exitCode;
        QStringList said; // on standard error
    } cases[] = {
        // What the program writes from the instrument's measurements passes.
        {{"--report-pdf", at("report.pdf"), at("good.zqm")}, 0, {}},
        {{"--report-pdf", at("record.pdf"), at("good.zqr")}, 0, {}},
        {{"--harmonic-limits", at("good.zqm"), "--class", "A"}, 0, {}},
        {{"--stats", at("good.zqr")}, 0, {}},
        // And nothing else.
        {{"--harmonic-limits", at("report.pdf"), "--class", "A"},
         1,
         {"不是測量檔案", "這是 PDF 文件。"}},
        {{"--stats", at("report.pdf")}, 1, {"不是記錄檔案", "這是 PDF 文件。"}},
        {{"--report-pdf", at("o1.pdf"), at("random.zqm")}, 1, {"不是測量檔案", "8192 位元組"}},
        {{"--report-pdf", at("o2.pdf"), at("recording.zqm")}, 1, {"看來是記錄檔案（.zqr）。"}},
        {{"--harmonic-limits", at("recording.zqm"), "--class", "A"},
         1,
         {"看來是記錄檔案（.zqr）。"}},
        {{"--stats", at("snapshot.zqr")}, 1, {"檔案不完整", "看來是測量檔案（.zqm）。"}},
        {{"--report-pdf", at("o3.pdf"), at("snapshot.zqr")}, 1, {"看來是測量檔案（.zqm）。"}},
        {{"--harmonic-limits", at("garbage.zqm"), "--class", "A"},
         1,
         {"不是測量檔案", "儀器量不出"}},
        {{"--report-pdf", at("o4.pdf"), at("garbage.zqm")}, 1, {"儀器量不出"}},
        {{"--harmonic-limits", at("truncated.zqm"), "--class", "A"}, 1, {"檔案不完整"}},
        {{"--stats", at("truncated.zqr")}, 1, {"不是記錄檔案", "第 2 個記錄區塊的樣本數是 2100"}},
        {{"--report-pdf", at("o5.pdf"), at("truncated.zqr")}, 1, {"不是記錄檔案"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        QProcessEnvironment env = HeadlessEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QPA3600_BINARY), c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        for (const QString& piece : c.said)
            EXPECT_TRUE(err.contains(piece)) << err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_FALSE(err.contains(QStringLiteral("不是"))) << err.toStdString();
        }
        if (c.arguments.first() == QLatin1String("--report-pdf") && c.exitCode != 0) {
            EXPECT_FALSE(QFile::exists(c.arguments[1])); // nothing written
        }
    }
}

} // namespace

#include "brokerrig.h"
#include "eventwait.h"
#include "headlessenvironment.h"
#include "ser2net.h"
#include "simulatedinstrument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;

// The program's outputs read as other programs read them: the JSON Schemas
// of docs/schemas by python3-jsonschema, the CSV by Python's csv and
// datetime, the broker's topics by mosquitto_sub and a dashboard's
// templates (tests/support/checkoutputs.py).
class OutputsTest : public ::testing::Test {
protected:
    struct Result {
        int exitCode = -1;
        QByteArray out;
        QString err;
    };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(rig.start()) << rig.error().toStdString();
        sim = startSimulator();
        ASSERT_TRUE(sim);
    }

    static std::unique_ptr<SimulatedInstrument> startSimulator()
    {
        SimulatedInstrument::Options options;
        options.address = 1;
        auto instrument = std::make_unique<SimulatedInstrument>(options);
        return instrument->start() ? std::move(instrument) : nullptr;
    }

    QString device() const { return QString::fromStdString(sim->devicePath()); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QString url() const { return QStringLiteral("mqtt://bench@127.0.0.1:%1/lab").arg(rig.port()); }

    static QStringList link(const QString& device)
    {
        return {QStringLiteral("--device"),  device,
                QStringLiteral("--baud"),    QStringLiteral("115200"),
                QStringLiteral("--address"), QStringLiteral("1")};
    }

    // The program without a display, its settings file only read.
    static std::unique_ptr<QProcess> start(const QStringList& words)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = HeadlessEnvironment();
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(QPA3600_BINARY), words);
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }

    static Result finish(QProcess& process)
    {
        EXPECT_TRUE(process.waitForFinished(3 * kWaitMs));
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static Result run(const QStringList& words) { return finish(*start(words)); }

    bool write(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // The checker's verdict: empty when everything holds, else its reason.
    static QString check(const QStringList& arguments, QString* said = nullptr)
    {
        QProcess python;
        python.start(QStringLiteral("python3"),
                     QStringList{QStringLiteral(QPA_SOURCE_DIR "/tests/support/checkoutputs.py")}
                         + arguments);
        if (!python.waitForFinished(kWaitMs))
            return QStringLiteral("python3 did not end");
        if (said != nullptr)
            *said = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(python.readAllStandardError()).trimmed();
        return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0
                   ? QString()
                   : QStringLiteral("exit %1: %2").arg(python.exitCode()).arg(err);
    }

    static QString schema(const char* name)
    {
        return QStringLiteral(QPA_SOURCE_DIR "/docs/schemas/%1.schema.json")
            .arg(QLatin1String(name));
    }

    QStringList subscriberLogin() const
    {
        return {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"), QString::number(rig.port()),
                QStringLiteral("-u"), BrokerRig::kUser,
                QStringLiteral("-P"), QString::fromUtf8(BrokerRig::kPassword)};
    }

    QTemporaryDir dir;
    BrokerRig rig;
    std::unique_ptr<SimulatedInstrument> sim;
};

TEST_F(OutputsTest, MeasureRecordAndStatsReadAsTheirSchemasAndASpreadsheetReadThem)
{
    Result json = run(QStringList{QStringLiteral("measure")} + link(device())
                      + QStringList{QStringLiteral("--count"), QStringLiteral("2"),
                                    QStringLiteral("--format"), QStringLiteral("json"),
                                    QStringLiteral("--harmonics"), QStringLiteral("--name"),
                                    QStringLiteral("bench_A")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    ASSERT_TRUE(write("measure.jsonl", json.out));
    QString said;
    EXPECT_EQ(check({QStringLiteral("json"), schema("measurement"), path("measure.jsonl")}, &said),
              QString());
    EXPECT_EQ(said, "2 valid");
    EXPECT_EQ(QJsonDocument::fromJson(json.out.split('\n').front())
                  .object()
                  .value(QLatin1String("instrument"))
                  .toString(),
              "bench_A");

    Result csv = run(QStringList{QStringLiteral("measure")} + link(device())
                     + QStringList{QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    ASSERT_TRUE(write("measure.csv", csv.out));
    EXPECT_EQ(check({QStringLiteral("csv"), path("measure.csv"), QStringLiteral("urms"),
                     QStringLiteral("vthd"), QStringLiteral("kwh")},
                    &said),
              QString());
    // Named after the device's file name when no --name is given.
    EXPECT_TRUE(said.startsWith(QDir(device()).dirName() + QLatin1Char(' '))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QLatin1String(" 3 rows"))) << said.toStdString();

    Result record = run(QStringList{QStringLiteral("record"), path("bench.zqr")} + link(device())
                        + QStringList{QStringLiteral("--channels"), QStringLiteral("0,1,2,7,8,9"),
                                      QStringLiteral("--step"), QStringLiteral("0.5"),
                                      QStringLiteral("--duration"), QStringLiteral("2"),
                                      QStringLiteral("--csv"), path("bench.csv"),
                                      QStringLiteral("--name"), QStringLiteral("bench_A")});
    ASSERT_EQ(record.exitCode, 0) << record.err.toStdString();
    EXPECT_EQ(check({QStringLiteral("csv"), path("bench.csv"), QStringLiteral("elapsed"),
                     QStringLiteral("CH1 urms"), QStringLiteral("CH5 vthd")},
                    &said),
              QString());
    EXPECT_TRUE(said.startsWith(QLatin1String("bench_A "))) << said.toStdString();

    Result stats = run({QStringLiteral("--stats"), path("bench.zqr"), QStringLiteral("--format"),
                        QStringLiteral("json")});
    ASSERT_EQ(stats.exitCode, 0) << stats.err.toStdString();
    ASSERT_TRUE(write("stats.json", stats.out));
    EXPECT_EQ(check({QStringLiteral("json"), schema("stats"), path("stats.json")}), QString());
}

// After one `measure --mqtt-discovery` run every config topic holds
// JSON naming a state topic that holds a measurement, whose value the
// config's template finds; removing them leaves nothing retained.
TEST_F(OutputsTest, DiscoveryConfigsLeadADashboardToTheNumbers)
{
    QProcess dump;
    dump.setStandardOutputFile(path("dump.txt"));
    dump.start(QStringLiteral("mosquitto_sub"),
               subscriberLogin()
                   + QStringList{QStringLiteral("-t"), QStringLiteral("lab/#"),
                                 QStringLiteral("-t"), QStringLiteral("homeassistant/#"),
                                 QStringLiteral("-t"), QStringLiteral("probe"),
                                 QStringLiteral("-F"), QStringLiteral("%t\t%p")});
    ASSERT_TRUE(dump.waitForStarted(kWaitMs));
    const auto dumped = [&] {
        QFile file(path("dump.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Subscribed once a message of its own came through.
    ASSERT_TRUE(WaitUntil(
        [&] {
            QProcess::execute(QStringLiteral("mosquitto_pub"),
                              subscriberLogin()
                                  + QStringList{QStringLiteral("-t"), QStringLiteral("probe"),
                                                QStringLiteral("-m"), QStringLiteral("{}")});
            return dumped().contains("probe\t");
        },
        kWaitMs));

    const QStringList broker{QStringLiteral("--mqtt"),
                             url(),
                             QStringLiteral("--mqtt-password-file"),
                             rig.passwordFile(),
                             QStringLiteral("--name"),
                             QStringLiteral("bench_A")};
    // A few measurements: the connection is made at the first one.
    const QStringList few{QStringLiteral("--count"), QStringLiteral("3"),
                          QStringLiteral("--interval"), QStringLiteral("0.5")};
    const Result published = run(QStringList{QStringLiteral("measure")} + link(device()) + broker
                                 + few + QStringList{QStringLiteral("--mqtt-discovery")});
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QByteArray text = dumped();
            return text.count("homeassistant/sensor/bench_A/") == 15
                   && text.contains("lab/bench_A/measurement\t")
                   && text.contains("\"state\":\"offline\"");
        },
        kWaitMs))
        << dumped().toStdString();
    dump.terminate();
    ASSERT_TRUE(dump.waitForFinished(kWaitMs));
    QString said;
    EXPECT_EQ(check({QStringLiteral("mqtt"), path("dump.txt"),
                     QStringLiteral(QPA_SOURCE_DIR "/docs/schemas"), QStringLiteral("lab"),
                     QStringLiteral("homeassistant")},
                    &said),
              QString());
    EXPECT_EQ(said, "15 configs");

    const Result removed = run(QStringList{QStringLiteral("measure")} + link(device()) + broker
                               + few + QStringList{QStringLiteral("--mqtt-discovery-remove")});
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    QProcess retained;
    retained.start(QStringLiteral("mosquitto_sub"),
                   subscriberLogin()
                       + QStringList{QStringLiteral("-t"), QStringLiteral("homeassistant/#"),
                                     QStringLiteral("-t"), QStringLiteral("lab/#"),
                                     QStringLiteral("--retained-only"), QStringLiteral("-W"),
                                     QStringLiteral("2"), QStringLiteral("-v")});
    ASSERT_TRUE(retained.waitForFinished(kWaitMs));
    const QByteArray left = retained.readAllStandardOutput();
    EXPECT_FALSE(left.contains("homeassistant/")) << left.toStdString();
    EXPECT_TRUE(left.contains("lab/bench_A/status")) << "the status stays: " << left.toStdString();
}

// Two benches behind two ser2net ports of one computer publish under two
// names; a second publisher under a name already online says so.
TEST_F(OutputsTest, BenchesBehindTwoSer2netPortsHaveTwoNamesAndASharedNameIsSaid)
{
    if (!Ser2net::installed())
        GTEST_SKIP() << Ser2net::kProgram << " is missing (scripts/install-deps installs it)";
    std::unique_ptr<SimulatedInstrument> other = startSimulator();
    ASSERT_TRUE(other);
    Ser2net first(device(), Ser2net::Mode::Raw);
    Ser2net second(QString::fromStdString(other->devicePath()), Ser2net::Mode::Raw);
    QString error;
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    TestSubscriber watcher(rig.port(), QStringLiteral("lab/#"), QStringLiteral("watcher"));
    ASSERT_TRUE(WaitUntil([&] { return watcher.subscribed(); }, kWaitMs));

    const auto measure = [&](const Ser2net& server, const QStringList& more) {
        return start(QStringList{QStringLiteral("measure"), QStringLiteral("--url"), server.url(),
                                 QStringLiteral("--baud"), QStringLiteral("115200"),
                                 QStringLiteral("--address"), QStringLiteral("1"),
                                 QStringLiteral("--mqtt"), url(),
                                 QStringLiteral("--mqtt-password-file"), rig.passwordFile()}
                     + more);
    };
    const QStringList twice{QStringLiteral("--count"), QStringLiteral("3"),
                            QStringLiteral("--interval"), QStringLiteral("0.5")};
    std::unique_ptr<QProcess> a = measure(first, twice);
    std::unique_ptr<QProcess> b = measure(second, twice);
    EXPECT_EQ(finish(*a).exitCode, 0);
    EXPECT_EQ(finish(*b).exitCode, 0);
    for (const Ser2net* server : {&first, &second}) {
        const QString name = QStringLiteral("127_0_0_1_%1").arg(server->port());
        const QByteArray topic = QStringLiteral("lab/%1/measurement").arg(name).toUtf8();
        ASSERT_TRUE(WaitUntil([&] { return watcher.payloads(topic).size() >= 2; }, kWaitMs))
            << topic.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(watcher.payloads(topic).front())
                      .object()
                      .value(QLatin1String("instrument"))
                      .toString(),
                  name);
    }

    // The same name on both: the second finds the first's "online".
    const QStringList shared{QStringLiteral("--name"), QStringLiteral("bench_7")};
    std::unique_ptr<QProcess> running =
        measure(first, shared + QStringList{QStringLiteral("--count"), QStringLiteral("0")});
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto status = watcher.payloads("lab/bench_7/status");
            return !status.empty() && status.back().contains("\"online\"");
        },
        kWaitMs));
    const Result late = finish(*measure(second, shared + twice));
    EXPECT_EQ(late.exitCode, 0) << late.err.toStdString();
    EXPECT_TRUE(late.err.contains(QLatin1String("another publisher holds this instrument's name")))
        << late.err.toStdString();
    running->terminate();
    EXPECT_EQ(finish(*running).exitCode, 0);

    // Alone again, after the other stopped: nothing to say.
    const Result alone = finish(*measure(second, shared + twice));
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_FALSE(alone.err.contains(QLatin1String("another publisher"))) << alone.err.toStdString();
}

} // namespace

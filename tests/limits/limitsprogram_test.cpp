// The limits window inside the running program.
#include "limitscommand.h"
#include "limitstexts.h"
#include "program.h"
#include "programrig.h"
#include "recordingdialogs.h"
#include "reportstate.h"
#include "snapshotfile.h"
#include "tharmonicform.h"
#include "tlimitsform.h"
#include "tmainform.h"

#include "measurements.h"
#include "testframes.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace {

TEST(LimitsProgram, OpensFromTheMenuAndTheHarmonicTableAndFollowsASnapshot)
{
    QTemporaryDir dir;
    MeasurementRecord over = ZeroMeasurement();
    over.IHarmonic[1] = float(4.0 * std::numbers::sqrt2);
    over.IHarmonic[3] = float(2.5 * std::numbers::sqrt2);
    over.PF = 0.9f;
    over.WRMS = 800.0f;
    const QString snapshot = dir.filePath(QStringLiteral("over.zqm"));
    ASSERT_TRUE(SaveSnapshotFile(snapshot, over).ok());

    RecordingDialogs dialogs;
    const auto started = StartProgram(dir.path(), dialogs, {snapshot});
    Program& program = *started;
    TLimitsForm& limits = program.LimitsForm();
    // The snapshot named on the command line was opened before the window.
    EXPECT_EQ(limits.assessment().verdict, OverallVerdict::Exceeded);
    EXPECT_EQ(limits.pageContent().taken, program.MeasurementTime());
    EXPECT_FALSE(limits.isVisible());

    emit program.MainForm().harmonicLimitsRequested();
    EXPECT_TRUE(limits.isVisible());
    limits.hide();

    // The modal harmonic table gives way to the limits window.
    THarmonicForm& table = program.HarmonicForm();
    QTimer::singleShot(0, &table, [&table] { table.limitsButton->click(); });
    emit program.MainForm().harmonicListRequested();
    EXPECT_FALSE(table.isVisible());
    EXPECT_TRUE(limits.isVisible());

    // "儲存PDF": the limits page through the report's PDF saving.
    dialogs.saveAnswer = dir.filePath(QStringLiteral("limits.pdf"));
    limits.pdfButton->click();
    EXPECT_EQ(program.Report().ReportKind, ReportKind::HarmonicLimits);
    QFile pdf(dialogs.saveAnswer);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The texts of the view that can name what is missing: the verdict line and
// every cell of the table.
QString ShownTexts(const TLimitsForm& limits)
{
    QStringList texts{limits.verdictText()};
    for (int row = 0; row <= kLimitOrderCount; ++row)
        for (int column = 0; column < kLimitsHoldColumns; ++column)
            texts << limits.cellText(row, column);
    return texts.join(QLatin1Char('\n'));
}

TEST(LimitsProgram, AQuantityThatArrivedAsNaNGivesNoVerdictNamedLikeTheCommand)
{
    // A 4 A load well within every class at 450 W, λ 0.9.
    MeasurementRecord load = ZeroMeasurement();
    load.IHarmonic[1] = float(4.0 * std::numbers::sqrt2);
    load.IHarmonic[3] = float(0.2 * std::numbers::sqrt2);
    load.IHarmonic[5] = float(0.1 * std::numbers::sqrt2);
    load.PF = 0.9f;
    load.WRMS = 450.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float MeasurementRecord::*field; // null: the fundamental
        EmissionClass emissionClass;
        OverallVerdict verdict;
        const char* named;   // in the view's verdict line or table
        const char* command; // in what the command says for the same file
    };
    const Case cases[] = {
        {"fundamental, class C", nullptr, EmissionClass::C, OverallVerdict::NoFundamental,
         "基波電流為零或無效", "the fundamental current is zero or not a number"},
        {"fundamental, class A", nullptr, EmissionClass::A, OverallVerdict::NoFundamental,
         "基波電流為零或無效", "the fundamental current is zero or not a number"},
        // Read as 0, λ would give a 0 A limit of the 3rd and "exceeded".
        {"power factor, class C", &MeasurementRecord::PF, EmissionClass::C,
         OverallVerdict::Incomplete, "功率因數無效", "the power factor (nan) is not a number"},
        // Read as 0 W, the load would be out of the classes' scope.
        {"active power, class A", &MeasurementRecord::WRMS, EmissionClass::A,
         OverallVerdict::NoPower, "有功功率", "active power is not a number"},
        {"active power, class D", &MeasurementRecord::WRMS, EmissionClass::D,
         OverallVerdict::NoPower, "有功功率", "active power is not a number"},
    };

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    const auto started = StartProgram(dir.path(), dialogs);
    Program& program = *started;
    TLimitsForm& limits = program.LimitsForm();
    emit program.MainForm().harmonicLimitsRequested(); // shown, it redraws at once
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementRecord record = load;
        if (c.field)
            record.*c.field = nan;
        else
            record.IHarmonic[1] = nan;
        limits.setEmissionClass(c.emissionClass);
        const QString snapshot = dir.filePath(QStringLiteral("nan%1.zqm").arg(n++));
        ASSERT_TRUE(SaveSnapshotFile(snapshot, record).ok());
        const LimitsCommandOutcome command = RunHarmonicLimits(
            {snapshot, QString(QLatin1Char(ClassLetter(c.emissionClass))), {}, {}});
        EXPECT_EQ(command.exitCode, exitcode::kNoVerdict);
        EXPECT_TRUE(command.error.contains(QString::fromUtf8(c.command)))
            << command.error.toStdString();

        const auto expectNoVerdict = [&](const char* path) {
            SCOPED_TRACE(path);
            const LimitsAssessment& a = limits.assessment();
            EXPECT_EQ(a.verdict, c.verdict);
            EXPECT_EQ(limits.pageContent().assessment.verdict, c.verdict);
            EXPECT_TRUE(ShownTexts(limits).contains(QString::fromUtf8(c.named)))
                << ShownTexts(limits).toStdString();
            // The values shown stay as they were: a missing quantity reads 0.
            if (c.field) {
                EXPECT_TRUE(program.State().MeasurementMissing.has(c.field));
            }
            EXPECT_EQ(program.State().MeasurementRecord.PF,
                      c.field == &MeasurementRecord::PF ? 0.0f : load.PF);
        };

        // A snapshot opened in the window.
        dialogs.messages.clear(); // the start's word on a missing instrument port
        dialogs.openAnswer = snapshot;
        emit program.MainForm().openFileRequested();
        ASSERT_TRUE(dialogs.messages.empty());
        expectNoVerdict("snapshot");

        // A clean measurement in between, so that nothing is left over.
        program.Dispatcher().HandleAnswerBytes(FrameWithCrc(
            QByteArray(reinterpret_cast<const char*>(&load), int(kMeasurementDataSize))));
        EXPECT_FALSE(program.State().MeasurementMissing.any());
        EXPECT_EQ(limits.assessment().verdict, OverallVerdict::Kept);

        // The same measurement as the instrument's answer.
        program.Dispatcher().HandleAnswerBytes(FrameWithCrc(
            QByteArray(reinterpret_cast<const char*>(&record), int(kMeasurementDataSize))));
        expectNoVerdict("instrument");
    }
}

} // namespace

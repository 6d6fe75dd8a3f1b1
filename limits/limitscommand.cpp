#include "limitscommand.h"

#include "commandoptions.h"
#include "harmoniclimits.h"
#include "limitstexts.h"
#include "measurementrecord.h"
#include "snapshotfile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

const QString kNote =
    QStringLiteral(
        "Pre-compliance aid: the harmonic currents of one measurement compared with the limit tables "
        "of %1; not the standard's full method. Left out: IEC 61000-4-7 windowing (10-cycle DFT "
        "windows), 1.5 s smoothing and the average over a 2.5-minute observation period, the check "
        "of smoothed values against 150 % of the limits, limits from the highest power over the test, "
        "the test supply's voltage, frequency and harmonics; the exemptions only the user can decide "
        "(professional equipment above 1 kW, symmetrically controlled heating of 200 W or less, "
        "independent dimmers of 1 kW or less).")
        .arg(QLatin1String(kLimitsEdition));

LimitsCommandOutcome Failure(const QString& error)
{
    return {exitcode::kBadInput, QString(), error};
}

QString StateWord(OrderState state)
{
    switch (state) {
    case OrderState::Kept:
        return QStringLiteral("kept");
    case OrderState::KeptRelaxed:
        return QStringLiteral("kept_by_pohc");
    case OrderState::Exceeded:
        return QStringLiteral("exceeded");
    case OrderState::NoLimit:
        return QStringLiteral("no_limit");
    case OrderState::NoMeasurement:
        return QStringLiteral("invalid_measurement");
    case OrderState::NoFundamental:
        return QStringLiteral("no_fundamental");
    case OrderState::NoPowerFactor:
        return QStringLiteral("invalid_power_factor");
    case OrderState::NoPower:
        return QStringLiteral("no_active_power");
    case OrderState::NotApplicable:
        return QStringLiteral("not_applicable");
    }
    return {};
}

QString VerdictWord(OverallVerdict verdict)
{
    switch (verdict) {
    case OverallVerdict::Kept:
        return QStringLiteral("kept");
    case OverallVerdict::Exceeded:
        return QStringLiteral("exceeded");
    case OverallVerdict::Incomplete:
        return QStringLiteral("incomplete");
    case OverallVerdict::NotApplicable:
        return QStringLiteral("not_applicable");
    case OverallVerdict::NoFundamental:
        return QStringLiteral("no_fundamental");
    case OverallVerdict::NoPower:
        return QStringLiteral("no_power");
    }
    return {};
}

QString OutcomeWord(AlternativeOutcome outcome)
{
    switch (outcome) {
    case AlternativeOutcome::Held:
        return QStringLiteral("held");
    case AlternativeOutcome::Failed:
        return QStringLiteral("failed");
    case AlternativeOutcome::Undecided:
        return QStringLiteral("undecided");
    }
    return {};
}

QString PowerWords(const LimitBasis& basis)
{
    return basis.powerIsRated()
               ? QStringLiteral("the rated power %1 W").arg(*basis.ratedPower, 0, 'f', 2)
               : QStringLiteral("the measured active power %1 W").arg(basis.activePower, 0, 'f', 1);
}

// What an order without a verdict lacks, in words.
QString MissingWords(const LimitsAssessment& a)
{
    QStringList words;
    for (const OrderAssessment& o : a.orders) {
        QString what;
        switch (o.state) {
        case OrderState::NoPowerFactor:
            what = QStringLiteral("the power factor (%1) is not a number between 0 and 1")
                       .arg(a.basis.powerFactor);
            break;
        case OrderState::NoPower:
            what = QStringLiteral("the power is not a number");
            break;
        case OrderState::NoMeasurement:
            what = QStringLiteral("the measured current of order %1 is not a number").arg(o.order);
            break;
        default:
            break;
        }
        if (!what.isEmpty() && !words.contains(what))
            words << what;
    }
    if (a.lowPower && !a.lowPower->wave.usable())
        words << QStringLiteral("the current waveform shows no whole half cycle of the voltage");
    return words.join(QStringLiteral("; "));
}

// Why there is no verdict, in one line; empty when there is one.
QString NoVerdictReason(const LimitsAssessment& a)
{
    switch (a.verdict) {
    case OverallVerdict::Kept:
    case OverallVerdict::Exceeded:
        return {};
    case OverallVerdict::Incomplete: {
        QStringList orders;
        for (const OrderAssessment& o : a.orders)
            if (!o.percent && o.state != OrderState::NoLimit)
                orders << QStringLiteral("%1 (%2)").arg(o.order).arg(StateWord(o.state));
        QString text = QStringLiteral("no verdict: %1").arg(MissingWords(a));
        if (!orders.isEmpty())
            text += QStringLiteral("; order %1 cannot be compared with its limit")
                        .arg(orders.join(QStringLiteral(", ")));
        if (a.lowPower)
            text += QStringLiteral("; neither alternative of lighting at or below 25 W held");
        return text + QStringLiteral(", and no limit is exceeded.");
    }
    case OverallVerdict::NotApplicable:
        if (a.scope == ScopeBound::AboveClassD)
            return QStringLiteral("Class D does not apply: it covers equipment up to 600 W, and "
                                  "%1 is above that.")
                .arg(PowerWords(a.basis));
        return QStringLiteral("Class %1 does not apply: no limits are set for equipment of 75 W "
                              "or less other than lighting, and %2 is not above 75 W.")
            .arg(QLatin1Char(ClassLetter(a.emissionClass)))
            .arg(PowerWords(a.basis));
    case OverallVerdict::NoFundamental:
        return QStringLiteral("no verdict: the fundamental current is zero or not a number; "
                              "there is no load to compare.");
    case OverallVerdict::NoPower:
        return QStringLiteral("no verdict: the active power is not a number (or negative), so "
                              "whether the class applies cannot be told; give --rated-power.");
    }
    return {};
}

// The shortest text that reads back to the same double; "" for none.
QString Number(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, *value);
    return QString::fromLatin1(text, int(result.ptr - text));
}

QJsonValue JsonNumber(std::optional<double> value)
{
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Enough decimals that a value just over its limit does not read as equal.
QString Shown(double value, std::optional<double> reference, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("Inf");
    if (reference)
        decimals = DecimalsApart(value, *reference, decimals);
    return QString::number(value, 'f', decimals);
}

// The lines after the table: lighting's alternatives and the POHC.
QStringList DetailLines(const LimitsAssessment& a)
{
    QStringList lines;
    if (a.lowPower) {
        const LowPowerLighting& l = *a.lowPower;
        lines << QStringLiteral("Lighting at or below 25 W (%1): the table shows the %2 "
                                "alternative")
                     .arg(PowerWords(a.basis), l.shown == LightingAlternative::PerWatt
                                                   ? QStringLiteral("per-watt")
                                                   : QStringLiteral("share-of-fundamental"));
        lines
            << QStringLiteral("  per-watt limits (Class D table): %1").arg(OutcomeWord(l.perWatt));
        QString wave = QStringLiteral("waveform: no whole half cycle");
        if (l.wave.usable())
            wave = QStringLiteral("current starts %1 deg (<= 60), last peak %2 deg (<= 65), stops "
                                  "%3 deg (>= 90)")
                       .arg(Shown(l.wave.startDegrees, {}, 1), Shown(l.wave.lastPeakDegrees, {}, 1),
                            Shown(l.wave.stopDegrees, {}, 1));
        const auto percent = [](std::optional<double> p) {
            return p ? Shown(*p, {}, 2) + QLatin1Char('%') : QStringLiteral("-");
        };
        lines << QStringLiteral("  3rd %1 (<= 86%) and 5th %2 (<= 61%) of the fundamental, %3: %4")
                     .arg(percent(l.thirdPercent), percent(l.fifthPercent), wave,
                          OutcomeWord(l.share));
    }
    if (a.partialOdd)
        lines << QStringLiteral("POHC (odd orders 21-39): %1 A, limit %2 A%3")
                     .arg(Shown(a.partialOdd->measured, a.partialOdd->limit, 4),
                          Shown(a.partialOdd->limit, a.partialOdd->measured, 4),
                          a.partialOdd->relaxed
                              ? QStringLiteral("; orders over their limits by up to 50 % are kept")
                              : QString());
    return lines;
}

QString TextTable(const QString& file, const LimitsAssessment& a)
{
    QString text = QStringLiteral("File: %1\nClass: %2\nEdition: %3\n")
                       .arg(QDir::toNativeSeparators(file))
                       .arg(QLatin1Char(ClassLetter(a.emissionClass)))
                       .arg(QLatin1String(kLimitsEdition));
    text += QStringLiteral("Fundamental: %1 A  Power factor: %2  Active power: %3 W\n")
                .arg(Shown(a.basis.fundamentalRms, {}, 4), Shown(a.basis.powerFactor, {}, 3),
                     Shown(a.basis.activePower, {}, 1));
    text += QStringLiteral("Power used for the scope and per-watt limits: %1\n")
                .arg(PowerWords(a.basis));
    text += QStringLiteral("%1  %2  %3  %4  %5\n")
                .arg(QStringLiteral("Order"), -5)
                .arg(QStringLiteral("Measured A"), -12)
                .arg(QStringLiteral("Limit A"), -12)
                .arg(QStringLiteral("Percent"), -10)
                .arg(QStringLiteral("Verdict"));
    for (const OrderAssessment& o : a.orders) {
        QString measured = Shown(o.measured, o.limit, 4);
        QString limit = o.limit ? Shown(*o.limit, o.measured, 4) : QString();
        QString percent = o.percent ? Shown(*o.percent, 100.0, 2) + QLatin1Char('%') : QString();
        const QString verdict = o.state == OrderState::NoLimit ? QString() : StateWord(o.state);
        text += QStringLiteral("%1  %2  %3  %4  %5")
                    .arg(o.order, -5)
                    .arg(measured, -12)
                    .arg(limit, -12)
                    .arg(percent, -10)
                    .arg(verdict)
                    .trimmed()
                + QLatin1Char('\n');
    }
    for (const QString& line : DetailLines(a))
        text += line + QLatin1Char('\n');
    text += QStringLiteral("Verdict: %1\n").arg(VerdictWord(a.verdict));
    if (a.worstOrder)
        text += QStringLiteral("Worst order: %1 at %2% of its limit, margin %3 A\n")
                    .arg(*a.worstOrder)
                    .arg(Shown(*a.order(*a.worstOrder).percent, 100.0, 2))
                    .arg(MarginText(*a.worstMarginAmperes(), 4));
    return text + kNote + QLatin1Char('\n');
}

QString CsvTable(const LimitsAssessment& a)
{
    QString text = QStringLiteral("order,measured_a,limit_a,percent,verdict\r\n");
    for (const OrderAssessment& o : a.orders)
        text += QStringList{QString::number(o.order), Number(o.measured), Number(o.limit),
                            Number(o.percent), StateWord(o.state)}
                    .join(QLatin1Char(','))
                + QStringLiteral("\r\n");
    return text;
}

QString JsonTable(const QString& file, const LimitsAssessment& a)
{
    QJsonArray orders;
    for (const OrderAssessment& o : a.orders)
        orders.append(QJsonObject{{QStringLiteral("order"), o.order},
                                  {QStringLiteral("measured_a"), JsonNumber(o.measured)},
                                  {QStringLiteral("limit_a"), JsonNumber(o.limit)},
                                  {QStringLiteral("percent"), JsonNumber(o.percent)},
                                  {QStringLiteral("verdict"), StateWord(o.state)}});
    QJsonObject root{{QStringLiteral("file"), QDir::toNativeSeparators(file)},
                     {QStringLiteral("class"), QString(QLatin1Char(ClassLetter(a.emissionClass)))},
                     {QStringLiteral("fundamental_a"), JsonNumber(a.basis.fundamentalRms)},
                     {QStringLiteral("power_factor"), JsonNumber(a.basis.powerFactor)},
                     {QStringLiteral("active_power_w"), JsonNumber(a.basis.activePower)},
                     {QStringLiteral("rated_power_w"), JsonNumber(a.basis.ratedPower)},
                     {QStringLiteral("power_used_w"), JsonNumber(a.basis.power())},
                     {QStringLiteral("power_used"), a.basis.powerIsRated()
                                                        ? QStringLiteral("rated")
                                                        : QStringLiteral("measured")},
                     {QStringLiteral("edition"), QLatin1String(kLimitsEdition)},
                     {QStringLiteral("verdict"), VerdictWord(a.verdict)},
                     {QStringLiteral("worst_order"),
                      a.worstOrder ? QJsonValue(*a.worstOrder) : QJsonValue(QJsonValue::Null)},
                     {QStringLiteral("worst_margin_a"), JsonNumber(a.worstMarginAmperes())},
                     {QStringLiteral("worst_margin_percent"), JsonNumber(a.worstMarginPercent())},
                     {QStringLiteral("orders"), orders},
                     {QStringLiteral("note"), kNote}};
    if (const QString reason = NoVerdictReason(a); !reason.isEmpty())
        root.insert(QStringLiteral("reason"), reason);
    if (a.partialOdd)
        root.insert(QStringLiteral("pohc"),
                    QJsonObject{{QStringLiteral("measured_a"), JsonNumber(a.partialOdd->measured)},
                                {QStringLiteral("limit_a"), JsonNumber(a.partialOdd->limit)},
                                {QStringLiteral("relaxed"), a.partialOdd->relaxed}});
    if (a.lowPower) {
        const LowPowerLighting& l = *a.lowPower;
        QJsonObject wave{{QStringLiteral("half_cycles"), l.wave.halfCycles}};
        if (l.wave.usable()) {
            wave.insert(QStringLiteral("start_deg"), l.wave.startDegrees);
            wave.insert(QStringLiteral("last_peak_deg"), l.wave.lastPeakDegrees);
            wave.insert(QStringLiteral("stop_deg"), l.wave.stopDegrees);
        }
        root.insert(
            QStringLiteral("low_power_lighting"),
            QJsonObject{{QStringLiteral("per_watt"), OutcomeWord(l.perWatt)},
                        {QStringLiteral("share_of_fundamental"), OutcomeWord(l.share)},
                        {QStringLiteral("third_percent"), JsonNumber(l.thirdPercent)},
                        {QStringLiteral("fifth_percent"), JsonNumber(l.fifthPercent)},
                        {QStringLiteral("waveform"), wave},
                        {QStringLiteral("shown"), l.shown == LightingAlternative::PerWatt
                                                      ? QStringLiteral("per_watt")
                                                      : QStringLiteral("share_of_fundamental")}});
    }
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace

LimitsCommandOutcome RunHarmonicLimits(const LimitsCommandRequest& request)
{
    const std::optional<TableFormat> format = TableFormatNamed(request.format);
    if (!format)
        return Failure(TableFormatProblem(request.format));
    if (request.emissionClass.isEmpty())
        return Failure(QStringLiteral("--harmonic-limits needs --class A, B, C or D."));
    const std::optional<EmissionClass> emissionClass = ClassFromLetter(request.emissionClass);
    if (!emissionClass)
        return Failure(QStringLiteral("--class %1: use A, B, C or D.").arg(request.emissionClass));
    if (request.inputFile.isEmpty())
        return Failure(QStringLiteral("--harmonic-limits needs a snapshot file (*.zqm)."));
    std::optional<double> ratedPower;
    if (!request.ratedPower.isEmpty()) {
        bool ok = false;
        const double watts = QLocale::c().toDouble(request.ratedPower.trimmed(), &ok);
        if (!ok || !std::isfinite(watts) || watts < 0)
            return Failure(QStringLiteral("--rated-power %1: give the rated power in watts, a "
                                          "number of 0 or more.")
                               .arg(request.ratedPower));
        ratedPower = watts;
    }

    MeasurementRecord record;
    ResetMeasurementRecord(record);
    // The values as stored: a power factor or power the file holds as NaN is
    // missing, not the zero the display shows.
    MeasurementRecord stored;
    ResetMeasurementRecord(stored);
    const SnapshotFileResult read = OpenSnapshotFile(request.inputFile, record, &stored);
    if (!read.ok())
        return Failure(read.error.simplified());

    const LimitsAssessment a = AssessLimits(*emissionClass, CurrentsOf(stored, ratedPower));
    LimitsCommandOutcome outcome;
    switch (*format) {
    case TableFormat::Csv:
        outcome.output = CsvTable(a);
        break;
    case TableFormat::Json:
        outcome.output = JsonTable(request.inputFile, a);
        break;
    case TableFormat::Text:
        outcome.output = TextTable(request.inputFile, a);
        break;
    }
    switch (a.verdict) {
    case OverallVerdict::Kept:
        outcome.exitCode = exitcode::kDone;
        break;
    case OverallVerdict::Exceeded:
        outcome.exitCode = exitcode::kLimitExceeded;
        break;
    case OverallVerdict::NotApplicable:
        outcome.exitCode = exitcode::kClassNotApplicable;
        outcome.error =
            QDir::toNativeSeparators(request.inputFile) + QStringLiteral(": ") + NoVerdictReason(a);
        break;
    default:
        outcome.exitCode = exitcode::kNoVerdict;
        outcome.error =
            QDir::toNativeSeparators(request.inputFile) + QStringLiteral(": ") + NoVerdictReason(a);
        break;
    }
    return outcome;
}

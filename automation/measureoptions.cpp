#include "measureoptions.h"

#include "commandoptions.h"
#include "exitcodes.h"
#include "mqttoptions.h"
#include "quantitydictionary.h"

#include <QCommandLineParser>

#include <optional>

namespace {

const QString kCount = QStringLiteral("count");
const QString kInterval = QStringLiteral("interval");
const QString kFormat = QStringLiteral("format");
const QString kHarmonics = QStringLiteral("harmonics");
const QString kTimeout = QStringLiteral("timeout");
const QString kQuiet = QStringLiteral("quiet");

MeasureCommandLine failure(const QString& error)
{
    MeasureCommandLine result;
    result.error = error;
    return result;
}

} // namespace

MeasureCommandLine ParseMeasureCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddLinkOptions(parser);
    parser.addOptions({{kCount, {}, QStringLiteral("N")},
                       {kInterval, {}, QStringLiteral("SECONDS")},
                       {kFormat, {}, QStringLiteral("FORMAT")},
                       {kHarmonics, {}},
                       {kTimeout, {}, QStringLiteral("SECONDS")},
                       {kQuiet, {}}});
    AddMqttOptions(parser);
    const CommandWords words =
        ReadCommandWords(parser, QStringLiteral("measure"), WithMqttDefaults(arguments));
    MeasureCommandLine result;
    result.help = words.help;
    result.error = words.error;
    if (result.help || !result.error.isEmpty())
        return result;
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("measure takes no file or other word: '%1'.")
                           .arg(parser.positionalArguments().constFirst()));
    MeasureOptions& options = result.options;
    const QString linkError = ReadLinkOptions(parser, options.link);
    if (!linkError.isEmpty())
        return failure(linkError);
    if (parser.isSet(kCount)) {
        bool ok = false;
        options.count = parser.value(kCount).toInt(&ok, 10);
        if (!ok || options.count < 0)
            return failure(QStringLiteral("--count '%1' is not a number of measurements "
                                          "(0 measures until stopped).")
                               .arg(parser.value(kCount)));
    }
    if (parser.isSet(kInterval)) {
        const std::optional<qint64> ms = TimeWithin(parser.value(kInterval), 0, kDayMs);
        if (!ms)
            return failure(QStringLiteral("--interval '%1' is not a number of seconds.")
                               .arg(parser.value(kInterval)));
        options.intervalMs = int(*ms);
    }
    if (parser.isSet(kFormat)) {
        const QString format = parser.value(kFormat).toLower();
        if (format == QLatin1String("csv"))
            options.format = MeasureOptions::Format::Csv;
        else if (format == QLatin1String("json"))
            options.format = MeasureOptions::Format::Json;
        else
            return failure(QStringLiteral("--format '%1' is unknown: use csv or json.")
                               .arg(parser.value(kFormat)));
    }
    options.harmonics = parser.isSet(kHarmonics);
    options.quiet = parser.isSet(kQuiet);
    if (parser.isSet(kTimeout)) {
        const std::optional<qint64> ms = TimeWithin(parser.value(kTimeout), 1, kDayMs);
        if (!ms)
            return failure(QStringLiteral("--timeout '%1' is not a number of seconds above 0.")
                               .arg(parser.value(kTimeout)));
        options.timeoutMs = int(*ms);
    }
    const QString mqttError = ReadMqttOptions(parser, options.broker);
    if (!mqttError.isEmpty())
        return failure(mqttError);
    return result;
}

QString MeasureHelp(const QString& program)
{
    std::vector<OptionHelp> options = {HelpOptionHelp()};
    for (const OptionHelp& option : LinkOptionHelp())
        options.push_back(option);
    options.insert(
        options.end(),
        {{QStringLiteral("--count N"),
          QStringLiteral("measurements to print (default 1; 0: until stopped)")},
         {QStringLiteral("--interval SECONDS"),
          QStringLiteral("at most one measurement per interval (default: as fast as the "
                         "instrument answers)")},
         {QStringLiteral("--format csv|json"),
          QStringLiteral("CSV with a header line (default) or JSON Lines")},
         {QStringLiteral("--harmonics"),
          QStringLiteral("add the voltage and current harmonics as RMS values, orders 0-50")},
         {QStringLiteral("--timeout SECONDS"),
          QStringLiteral("give up when no measurement came this long after the start, or "
                         "after the one before (default 10)")},
         {QStringLiteral("--quiet"), QStringLiteral("say nothing on standard error but errors")}});
    for (const OptionHelp& option : MqttOptionHelp())
        options.push_back(option);
    QString text =
        QStringLiteral("Usage: %1 measure [options]\n"
                       "Reads measurements from the instrument without a window and prints one "
                       "line each on standard output.\n"
                       "Without --port, --device or --url the saved link settings are used "
                       "(read only).\n"
                       "SIGINT, SIGTERM and SIGHUP end it after the line being written.\n\n"
                       "Options:\n")
            .arg(program)
        + OptionsHelpText(options) + QLatin1Char('\n') + ExitCodesHelp(HeadlessCommand::Measure);
    text += QStringLiteral(
        "\nOutput: CSV starts with a line \"instrument,NAME,utc_offset,+HH:MM\" (the local "
        "times' offset), then the headings \"time\" and \"KEY (UNIT)\"; JSON Lines objects hold "
        "\"time\" (RFC 3339 with the offset), \"instrument\" and the keys. The same objects go "
        "to the MQTT broker.\n"
        "Keys and units:\n");
    for (const Quantity& q : MeasurementQuantities())
        text += QStringLiteral("  %1 %2 %3\n")
                    .arg(QLatin1String(q.key), -6)
                    .arg(q.unit[0] == u'\0' ? QStringLiteral("-") : q.unitText(), -4)
                    .arg(QLatin1String(q.english));
    for (const Spectrum& s : MeasurementSpectra())
        text += QStringLiteral("  %1 %2 %3, orders 0-50 (CSV: %4 ... %5; --harmonics)\n")
                    .arg(QLatin1String(s.key), -6)
                    .arg(QString::fromUtf16(s.unit), -4)
                    .arg(QLatin1String(s.english), s.columnHeading(0), s.columnHeading(50));
    text += QStringLiteral("More, with the JSON Schemas of the output: man qpa3600\n");
    return text;
}

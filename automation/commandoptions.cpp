#include "commandoptions.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

constexpr qint64 kMaxTimeMs = 3660 * kDayMs;

} // namespace

QCommandLineOption HelpOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

OptionHelp HelpOptionHelp()
{
    return {QStringLiteral("-h, --help"), QStringLiteral("show this text and exit")};
}

QString OptionsHelpText(const std::vector<OptionHelp>& options)
{
    QString text;
    for (const OptionHelp& option : options)
        text += QStringLiteral("  %1  %2\n").arg(option.names, -20).arg(option.description);
    return text;
}

QString ParseCommandWords(QCommandLineParser& parser, const QString& command,
                          const QStringList& words)
{
    // QCommandLineParser expects the program name first.
    return parser.parse(QStringList{command} + words) ? QString() : parser.errorText();
}

CommandWords ReadCommandWords(QCommandLineParser& parser, const QString& command,
                              const QStringList& words)
{
    const QCommandLineOption help = HelpOption();
    parser.addOption(help);
    CommandWords read;
    read.error = ParseCommandWords(parser, command, words);
    read.help = read.error.isEmpty() && parser.isSet(help);
    return read;
}

int WholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value >= 0 ? value : -1;
}

QString MatchChoice(const QString& value, const QStringList& allowed)
{
    for (const QString& choice : allowed)
        if (value.compare(choice, Qt::CaseInsensitive) == 0)
            return choice;
    return {};
}

std::optional<TableFormat> TableFormatNamed(const QString& name)
{
    if (name.isEmpty())
        return TableFormat::Text;
    const QStringList names{QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")};
    const qsizetype index = names.indexOf(MatchChoice(name, names));
    if (index < 0)
        return std::nullopt;
    return TableFormat(index);
}

QString TableFormatProblem(const QString& name)
{
    return QStringLiteral("--format %1: use text, csv or json.").arg(name);
}

std::optional<qint64> ParseTimeMs(const QString& text)
{
    static constexpr struct {
        char suffix;
        double ms;
    } kUnits[] = {{'s', 1e3}, {'m', 60e3}, {'h', 3600e3}, {'d', 86400e3}};
    QString number = text.trimmed();
    double unitMs = 1e3;
    for (const auto& unit : kUnits)
        if (number.endsWith(QLatin1Char(unit.suffix))) {
            number.chop(1);
            unitMs = unit.ms;
            break;
        }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value * unitMs > double(kMaxTimeMs))
        return std::nullopt;
    return qint64(std::llround(value * unitMs));
}

std::optional<qint64> TimeWithin(const QString& text, qint64 least, qint64 most)
{
    const std::optional<qint64> ms = ParseTimeMs(text);
    if (!ms || *ms < least || *ms > most)
        return std::nullopt;
    return ms;
}

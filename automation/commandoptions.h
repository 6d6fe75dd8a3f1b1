#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

class QCommandLineParser;

// The words of the commands for scripts: the parts every command's parser
// and help share.

// An option as a command's help lists it.
struct OptionHelp {
    QString names; // "--port COMn"
    QString description;
};

// "-h, --help": every command's first option.
QCommandLineOption HelpOption();
OptionHelp HelpOptionHelp();

// The options as a help lists them, a line each: the names, then the
// description from the 23rd column on.
QString OptionsHelpText(const std::vector<OptionHelp>& options);

// Lets `parser` read the words after the command `command` (which it takes
// for the program's name). Returns what is wrong, or an empty text.
QString ParseCommandWords(QCommandLineParser& parser, const QString& command,
                          const QStringList& words);

// What a command's parser made of the words after the command.
struct CommandWords {
    bool help = false; // -h or --help, and the words were understood
    QString error;     // what is wrong; empty when understood
};
// Adds -h, --help to `parser`, which holds the command's own options, and
// reads `words`.
CommandWords ReadCommandWords(QCommandLineParser& parser, const QString& command,
                              const QStringList& words);

// A whole decimal number of 0 or more, or -1 for any other text.
int WholeNumber(const QString& text);

// The choice of `allowed` that `value` names, ignoring case, as `allowed`
// spells it; empty when none.
QString MatchChoice(const QString& value, const QStringList& allowed);

// The outputs of the commands that print a table (--stats,
// --harmonic-limits): --format text|csv|json.
enum class TableFormat { Text, Csv, Json };
// The format `name` names, in any letter case; none ("") is text. Nothing
// for another word.
std::optional<TableFormat> TableFormatNamed(const QString& name);
// What a command says of a --format it cannot print.
QString TableFormatProblem(const QString& name);

constexpr qint64 kDayMs = 86400000;

// A length of time as the options take it: seconds ("90", "0.5", "90s") or a
// number of minutes, hours or days ("15m", "2h", "3d"), in whole
// milliseconds, up to ten years; none for anything else and for negative
// times.
std::optional<qint64> ParseTimeMs(const QString& text);

// `text` as a time from `least` up to `most` milliseconds, or none.
std::optional<qint64> TimeWithin(const QString& text, qint64 least, qint64 most);

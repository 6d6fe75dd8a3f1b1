#include "exitcodes.h"

#include <QList>

#include <initializer_list>

namespace {

using C = HeadlessCommand;

struct Row {
    int code;
    std::initializer_list<HeadlessCommand> commands;
    const char* meaning;
};

// Every exit code of every command, once.
const Row kExitCodes[] = {
    {exitcode::kDone, {C::Measure}, "done (also after SIGINT, SIGTERM or SIGHUP)"},
    {exitcode::kDone,
     {C::Record},
     "done, every sample saved (also after SIGINT, SIGTERM, SIGHUP or the end of --duration)"},
    {exitcode::kDone, {C::Stats, C::ReportPdf}, "done"},
    {exitcode::kDone, {C::HarmonicLimits}, "every limit kept"},
    {exitcode::kBadInput,
     {C::Measure, C::Record, C::Stats, C::HarmonicLimits, C::ReportPdf},
     "bad arguments, settings, file or port"},
    {exitcode::kNoAnswer,
     {C::Measure, C::Record},
     "no answer from the instrument within --timeout"},
    {exitcode::kSamplesMissing,
     {C::Record},
     "samples are missing from a file at the end (its last save failed, it was replaced, or "
     "the CSV could not be written; each failure was reported)"},
    {exitcode::kSeriesEnded,
     {C::Record},
     "a full file could not go on in the next file of its series (NAME-0002.zqr ...); every "
     "sample saved"},
    {exitcode::kUndelivered,
     {C::Measure, C::Record},
     "measurements left undelivered to the --mqtt broker at the end"},
    {exitcode::kLimitExceeded, {C::HarmonicLimits}, "a limit exceeded"},
    {exitcode::kClassNotApplicable,
     {C::HarmonicLimits},
     "the class does not apply (75 W or less other than lighting, Class D above 600 W)"},
    {exitcode::kNoVerdict,
     {C::HarmonicLimits},
     "no verdict (a quantity it needs is missing); the table is printed all the same"},
};

} // namespace

QList<ExitCodeRow> ExitCodesOf(HeadlessCommand command)
{
    QList<ExitCodeRow> rows;
    for (const Row& row : kExitCodes)
        for (const HeadlessCommand c : row.commands)
            if (c == command)
                rows.append({row.code, QLatin1String(row.meaning)});
    return rows;
}

QString ExitCodesHelp(HeadlessCommand command, const QString& heading)
{
    QString text = heading + QLatin1Char('\n');
    for (const ExitCodeRow& row : ExitCodesOf(command))
        text += QStringLiteral("  %1  %2\n").arg(row.code).arg(row.meaning);
    return text;
}

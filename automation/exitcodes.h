#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The program's commands for scripts, as the exit code table names them.
enum class HeadlessCommand : std::uint8_t { Measure, Record, Stats, HarmonicLimits, ReportPdf };

// The exit codes of the commands for scripts. A number means one thing per
// command; which command gives which, and what each means in words, is the
// table of exitcodes.cpp, which every command's help shows.
namespace exitcode {
inline constexpr int kDone = 0;
inline constexpr int kBadInput = 1; // arguments, settings, a file or the port
// measure, record: no measurement within --timeout.
inline constexpr int kNoAnswer = 2;
// record: samples are missing from a file at the end.
inline constexpr int kSamplesMissing = 3;
// record: a full file could not go on in the next file of its series.
inline constexpr int kSeriesEnded = 4;
// measure, record with --mqtt: measurements left undelivered at the end.
inline constexpr int kUndelivered = 5;
// --harmonic-limits: the verdicts.
inline constexpr int kLimitExceeded = 3;
inline constexpr int kClassNotApplicable = 4;
inline constexpr int kNoVerdict = 5;
} // namespace exitcode

struct ExitCodeRow {
    int code;
    QString meaning;
};

// The rows of `command`, by code.
QList<ExitCodeRow> ExitCodesOf(HeadlessCommand command);

// Those rows as a help text shows them: the heading and a line each,
// "  CODE  MEANING".
QString ExitCodesHelp(HeadlessCommand command,
                      const QString& heading = QStringLiteral("Exit codes:"));

#pragma once

#include "exitcodes.h"

#include <QString>

// "qpa3600 --harmonic-limits FILE.zqm --class A|B|C|D [--rated-power W]
// [--format text|csv|json]": the harmonic limits table and verdict of a
// snapshot, without a window, a display or the instrument's port.
struct LimitsCommandRequest {
    QString inputFile;
    QString emissionClass; // "A" to "D", any letter case
    QString format;        // "text" (the default), "csv" or "json"
    QString ratedPower;    // W; empty: the measured active power bounds the scope
};

// The exit code follows the verdict (exitcodes.h): every limit kept, bad
// input, a limit exceeded, the class does not apply (outside its power
// bounds), no verdict (a quantity the verdict needs is not a number, no
// fundamental, an order that cannot be compared and none exceeded). Without
// a verdict the table is printed all the same and the reason, naming what is
// missing, goes to standard error.
struct LimitsCommandOutcome {
    int exitCode = exitcode::kDone;
    QString output; // standard output
    QString error;  // one line for standard error, empty when there is nothing to say
};

LimitsCommandOutcome RunHarmonicLimits(const LimitsCommandRequest& request);

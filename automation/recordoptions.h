#pragma once

#include "brokersettings.h"
#include "commandoptions.h"
#include "linkoptions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// What `qpa3600 record` was asked for.
struct RecordOptions {
    LinkOptions link;
    QString out; // the record file
    QString csv; // the CSV file written alongside; empty for none
    // The quantity codes of the six channels; none: the saved record settings.
    std::optional<std::array<std::int32_t, 6>> channels;
    std::int32_t stepMs = 0;              // the sampling step; 0: the saved record settings
    std::int32_t saveMs = 0;              // the save interval; 0: the saved record settings
    qint64 durationMs = 0;                // 0: until stopped
    int timeoutMs = 10000;                // no answer for this long at the start ends the command
    std::optional<BrokerSettings> broker; // --mqtt: each measurement also goes there
    // --overwrite: an existing record file, CSV file or next file of their
    // series is replaced; without it, one refuses the recording.
    bool overwrite = false;
    bool quiet = false; // --quiet: errors alone on standard error
};

struct RecordCommandLine {
    RecordOptions options;
    bool help = false;
    QString error; // what is wrong, in one line; empty when understood
};

// Reads the words after "record".
RecordCommandLine ParseRecordCommandLine(const QStringList& arguments);

// What is wrong with the files of `options` when the instrument is on
// `device`, in one line, or an empty text: a record or CSV file that exists
// and is no regular file, that is the instrument's device, that are one and
// the same, or whose folder does not exist; without --overwrite also a record
// or CSV file that exists, or a file of either's series (NAME-0002.zqr ...).
QString CheckRecordFiles(const RecordOptions& options, const QString& device);

// The text of `record --help`; `program` is the name the program was started by.
QString RecordHelp(const QString& program);

#pragma once

#include "recordfile.h"

#include <QString>

// The message for a failed record file operation on `path`: what failed, and
// the system's reason on a second line where one is known. In the record
// window's words, which the commands that read record files use as well; no
// widgets.
QString RecordFileFailureText(const RecordFileResult& result, const QString& path);

#include "commandio.h"

#include "exitcodes.h"
#include "losslessutf8.h"
#include "stopsignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstring>
#include <utility>

void PrintText(FILE* stream, const QString& text)
{
    std::fputs(ToUtf8Lossless(text).constData(), stream);
    std::fflush(stream);
}

CommandStart StartCommand(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane QPA3600"));
    CommandStart start;
    start.program = QFileInfo(FromUtf8Lossless(argv[0])).fileName();
    for (int i = 2; i < argc; ++i)
        start.words << FromUtf8Lossless(argv[i]);
    return start;
}

bool IsCommand(int argc, const char* const* argv, const char* name)
{
    return argc > 1 && std::strcmp(argv[1], name) == 0;
}

QString SecondsText(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

CommandVoice::CommandVoice(QString program, QString command)
    : program_(std::move(program)), command_(std::move(command))
{
}

void CommandVoice::note(const QString& text) const
{
    if (!quiet_)
        error(text);
}

void CommandVoice::error(const QString& text) const
{
    PrintText(stderr, QStringLiteral("%1 %2: %3\n").arg(program_, command_, text));
}

int CommandVoice::usageError(const QString& text) const
{
    error(QStringLiteral("%1\nTry '%2 %3 --help' for the options.").arg(text, program_, command_));
    return exitcode::kBadInput;
}

std::function<void(const QString&)> CommandVoice::noteFunction() const
{
    return [this](const QString& text) { note(text); };
}

std::function<void(const QString&)> CommandVoice::errorFunction() const
{
    return [this](const QString& text) { error(text); };
}

int RunCommandLoop(QObject* context, const std::function<void()>& start, std::function<void()> stop)
{
    CallOnStopSignals(context, std::move(stop));
    QTimer::singleShot(0, context, start);
    return QCoreApplication::exec();
}

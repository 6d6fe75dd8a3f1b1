#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <functional>

class QObject;

// What every command for scripts shares around its own work: its words,
// standard output and error, and its event loop with the stop signals.

// Writes `text` whole and flushes it: file names in it go out as the bytes
// they were given in (losslessutf8.h), and a reader sees each line as it
// comes.
void PrintText(FILE* stream, const QString& text);

// What a command needs before its own words: the application's name (the
// settings folder of an installed program is named after it), the name the
// program was started by and the words after the command (argv[2] on).
struct CommandStart {
    QString program;
    QStringList words;
};
CommandStart StartCommand(int argc, char** argv);

// Whether argv[1] is the command `name` ("measure", "record").
bool IsCommand(int argc, const char* const* argv, const char* name);

// A length of time as the commands' notices give it: seconds, one decimal.
QString SecondsText(qint64 ms);

// A command's lines on standard error, each "PROGRAM COMMAND: TEXT": what
// happens (left out with --quiet) and errors (always).
class CommandVoice {
public:
    CommandVoice(QString program, QString command);

    void setQuiet(bool quiet) { quiet_ = quiet; }
    bool chatty() const { return !quiet_; }

    void note(const QString& text) const;
    void error(const QString& text) const;
    // A mistake in the command's words, with the hint to its help; returns
    // the exit code for it.
    int usageError(const QString& text) const;

    // The two as callables, for the parts that take a sayer.
    std::function<void(const QString&)> noteFunction() const;
    std::function<void(const QString&)> errorFunction() const;

private:
    QString program_;
    QString command_;
    bool quiet_ = false;
};

// Runs a command's event loop: `start` once it runs, `stop` on SIGINT,
// SIGTERM and SIGHUP for as long as `context` lives. Returns the code the
// command ended the loop with (QCoreApplication::exit).
int RunCommandLoop(QObject* context, const std::function<void()>& start,
                   std::function<void()> stop);

#pragma once

#include <string>
#include <vector>

// The program is two executables. `qpa3600` is the front a script or the
// systemd unit starts: it runs `measure` and `record` itself, linked with Qt
// Core, Network and SerialPort only, and hands every other start (the window,
// --stats, --report-pdf, --harmonic-limits, --help ...) to the full program
// `qpa3600-window` by exec, which keeps the process, its arguments, standard
// streams and signals.

// The file name of the full program.
inline constexpr const char* kFullProgramName = "qpa3600-window";

// Where the full program is looked for, in this order: beside the front
// (`frontPath` is the front's own executable, as /proc/self/exe names it: the
// build folder, a copy of both in one folder), then in the install's folder
// of programs that no user starts (`libexecFromBin`, relative to the folder of
// the front). None when `frontPath` is not absolute.
std::vector<std::string> FullProgramCandidates(const std::string& frontPath,
                                               const std::string& libexecFromBin);

// Replaces this process by the first candidate that can be executed, with
// `argv` unchanged. Returns only when none could be: the exit code, after
// saying on standard error what was looked for (`program` is the name the
// user started, for the message).
int ExecFullProgram(const std::vector<std::string>& candidates, const std::string& program,
                    char** argv);

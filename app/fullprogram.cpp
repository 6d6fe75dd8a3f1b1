#include "fullprogram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

std::vector<std::string> FullProgramCandidates(const std::string& frontPath,
                                               const std::string& libexecFromBin)
{
    const std::filesystem::path front(frontPath);
    // A relative path would look in whatever folder the program was started from.
    if (!front.is_absolute())
        return {};
    const std::filesystem::path folder = front.parent_path();
    std::vector<std::string> candidates{(folder / kFullProgramName).string()};
    const std::string installed =
        (folder / libexecFromBin / kFullProgramName).lexically_normal().string();
    if (installed != candidates.front())
        candidates.push_back(installed);
    return candidates;
}

int ExecFullProgram(const std::vector<std::string>& candidates, const std::string& program,
                    char** argv)
{
    // The first reason that is not "no such file" is the one worth telling:
    // a program that is there but cannot run.
    int reason = ENOENT;
    std::string failed;
    for (const std::string& path : candidates) {
        ::execv(path.c_str(), argv);
        if (errno != ENOENT && reason == ENOENT) {
            reason = errno;
            failed = path;
        }
    }
    if (reason == ENOENT) {
        std::string looked;
        for (const std::string& path : candidates)
            looked += (looked.empty() ? "" : ", ") + path;
        if (looked.empty())
            looked = "its own folder is unknown";
        std::fprintf(stderr, "%s: cannot find %s (looked for: %s)\n", program.c_str(),
                     kFullProgramName, looked.c_str());
    } else {
        std::fprintf(stderr, "%s: cannot start %s: %s\n", program.c_str(), failed.c_str(),
                     std::strerror(reason));
    }
    return 1;
}

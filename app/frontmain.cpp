#include "commandio.h"
#include "fullprogram.h"
#include "measurecommand.h"
#include "recordcommand.h"

#include <filesystem>
#include <system_error>

// qpa3600: the commands for scripts run here, without Qt Gui or Widgets in the
// process; everything else is the full program's (see fullprogram.h).
int main(int argc, char** argv)
{
    if (IsCommand(argc, argv, "measure"))
        return RunMeasureCommand(argc, argv);
    if (IsCommand(argc, argv, "record"))
        return RunRecordCommand(argc, argv);

    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "qpa3600";
    return ExecFullProgram(FullProgramCandidates(self.string(), QPA_LIBEXEC_FROM_BIN), program,
                           argv);
}

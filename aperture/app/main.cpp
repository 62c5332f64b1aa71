// kv2-edit: applies a Kestrovane 2 preset to image files through the edit plug-in.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "EditProgram.h"
#include "FilesInProgress.h"
#include "shared/LumakErrors.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(true);
    LumakErrors::CreateLogFolder();
    // Comes after the log folder is made, because the ending by signal writes to the log, and
    // before the run creates temporaries.
    FilesInProgress::EndCleanlyOnSignals(std::cerr);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code unknown;
    // The link gives the executable's path even when argv[0] is a bare name.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unknown);
    return RunEditProgram(arguments, unknown ? std::string(argv[0]) : program.string(), std::cout, std::cerr);
}

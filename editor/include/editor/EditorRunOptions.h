#pragma once
// The command line of `kveditor run`:
//   kveditor run IMAGE -o OUT [--layer FILE]... [--silent] [--preset FILE] [--keys shift|command]
//                [--host-name TEXT] [--host-version MAJOR.MINOR.FIX] [--app-class NAME]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kveditor {

struct EditorRunOptions {
    std::string image;
    std::string output;
    std::vector<std::string> layers; // above the image, bottom first
    bool silent = false;
    std::string preset;              // empty: none
    uint32_t keys = 0;               // platform modifier keys held at the start
    std::optional<std::string> hostName;
    // What the version property answers: major << 16 | minor << 8 | fix.
    intptr_t hostVersion = (12 << 16) | (0 << 8) | 1;
    // The class name of the application object the plug-ins see.
    std::string applicationClass = "kveditor";
};

inline constexpr const char* kEditorUsage =
    "usage: kveditor run IMAGE -o OUT [--layer FILE]... [--silent] [--preset FILE] [--keys shift|command] "
    "[--host-name TEXT] [--host-version MAJOR.MINOR.FIX] [--app-class NAME]\n"
    "       kveditor serve\n"
    "       kveditor install [--flavor 0|1|2|4]";

// The options of the words after the program's name; nullopt with the reason in `error`.
std::optional<EditorRunOptions> ParseEditorRun(const std::vector<std::string>& words, std::string& error);

} // namespace kveditor

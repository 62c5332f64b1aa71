// kveditor: the image editor's stand-in on the command line.

#include <QCoreApplication>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorInstall.h"
#include "editor/EditorRun.h"
#include "editor/EditorRunOptions.h"
#include "editor/EditorServe.h"
#include "shared/LumakErrors.h"
#include "ui/QtApplication.h"

namespace {

constexpr const char* kProgramName = "kveditor";

// The program's real path, whatever link started it.
std::string ProgramPath()
{
    std::error_code ignored;
    return std::filesystem::canonical("/proc/self/exe", ignored).string();
}

// $KVEDITOR_PLUGINS, else the plugins folder beside the program's folder.
std::string PluginFolder()
{
    if (const char* folder = std::getenv("KVEDITOR_PLUGINS"); folder && *folder)
        return folder;
    return (std::filesystem::path(ProgramPath()).parent_path().parent_path() / "plugins").string();
}

int Failed(const std::string& error, int status)
{
    std::fprintf(stderr, "kveditor: %s\n", error.c_str());
    LumakErrors::LogEntry("kveditor> %s\n", error.c_str());
    return status;
}

// `install [--flavor N]`.
int Install(const std::vector<std::string>& words)
{
    int flavour = kveditor::EditorInstall::kDefaultFlavor;
    if (words.size() == 2 && words[0] == "--flavor" && words[1].size() == 1 && std::isdigit(words[1][0]))
        flavour = words[1][0] - '0';
    else if (!words.empty())
        return Failed("install takes only --flavor N (0, 1, 2 or 4)\n" + std::string(kveditor::kEditorUsage), 2);
    std::string error;
    const std::optional<std::string> link = kveditor::EditorInstall::Install(ProgramPath(), flavour, error);
    if (!link)
        return Failed("install failed: " + error, 1);
    std::printf("kveditor: installed as \"%s\"\n", link->c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    LumakErrors::CreateLogFolder();
    // Started through an applications-folder link named after an application, it serves under
    // that name.
    const std::string startedAs = std::filesystem::path(argc > 0 ? argv[0] : kProgramName).filename().string();
    if ((argc == 2 && std::string(argv[1]) == "serve") || (argc == 1 && startedAs != kProgramName))
        return kveditor::EditorServe::Run(argc, argv, startedAs, PluginFolder());
    if (argc >= 2 && std::string(argv[1]) == "install")
        return Install(std::vector<std::string>(argv + 2, argv + argc));
    std::string error;
    const std::optional<kveditor::EditorRunOptions> options =
        kveditor::ParseEditorRun(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
        return Failed(error + "\n" + kveditor::kEditorUsage, 2);
    // Windows where a display answers; without one only a core application, and a plug-in that
    // needs a window fails cleanly.
    std::unique_ptr<QCoreApplication> core;
    if (!ui::EnsureApplication())
        core = std::make_unique<QCoreApplication>(argc, argv);
    if (kveditor::RunEditor(*options, PluginFolder(), error) != 0)
        return Failed(error, 1);
    return 0;
}

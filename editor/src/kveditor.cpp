// kveditor: the image editor's stand-in on the command line.

#include <QCoreApplication>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorRun.h"
#include "editor/EditorRunOptions.h"
#include "shared/LumakErrors.h"
#include "ui/QtApplication.h"

namespace {

// $KVEDITOR_PLUGINS, else the plugins folder beside the program's folder.
std::string PluginFolder()
{
    if (const char* folder = std::getenv("KVEDITOR_PLUGINS"); folder && *folder)
        return folder;
    std::error_code ignored;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", ignored);
    return (program.parent_path().parent_path() / "plugins").string();
}

int Failed(const std::string& error, int status)
{
    std::fprintf(stderr, "kveditor: %s\n", error.c_str());
    LumakErrors::LogEntry("kveditor> %s\n", error.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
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

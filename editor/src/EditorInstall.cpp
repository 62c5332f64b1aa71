/*
 * Installs a program as the application for one flavour: it links the program into the
 * applications folder under the flavour's application name, then writes the link's path to the
 * flavour's Paths file. The flavour and both locations are checked before anything on disk
 * changes.
 */
#include "editor/EditorInstall.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "conduit/KVPhotoshopFlavors.h"
#include "platform/AtomicFile.h"
#include "platform/Workspace.h"

namespace kveditor {

namespace {

bool MakeFolder(const std::filesystem::path& folder, std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // create_directories returns false for a folder that already exists, so the error code decides
    // and not the return value.
    if (!failure)
        return true;
    error = "cannot make the folder \"" + folder.string() + "\": " + failure.message();
    return false;
}

// A link made under a temporary name and renamed over `link`.
bool ReplaceLink(const std::string& target, const std::string& link, std::string& error)
{
    const std::string temporary = link + ".installing." + std::to_string(getpid());
    // A leftover with the same name would make symlink fail with EEXIST; having nothing to remove
    // is no error.
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        error = "cannot make the link \"" + link + "\": " + std::strerror(errno);
        return false;
    }
    // rename replaces an existing link in one step, so the name `link` is not missing in between.
    if (rename(temporary.c_str(), link.c_str()) != 0) {
        error = "cannot put the link in place as \"" + link + "\": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string EditorInstall::PathsFileText(int flavour, const std::string& path)
{
    std::string header;
    if (flavour != kDefaultFlavor) {
        header = "kveditor: the application's path follows this header";
        // Pads with dashes to exactly kOlderFlavorHeaderBytes, so the path starts at a fixed
        // offset. The default flavour has no header and its path starts at byte 0.
        header.resize(kOlderFlavorHeaderBytes, '-');
    }
    return header + path + "\n";
}

std::optional<std::string> EditorInstall::Install(const std::string& program, int flavour, std::string& error)
{
    const char* application = KVPhotoshopFlavors::ApplicationName(flavour);
    if (!application) {
        error = "flavour " + std::to_string(flavour) + " cannot be driven: use 0, 1, 2 or 4";
        return std::nullopt;
    }
    const std::string folder = plat::ApplicationsFolder();
    if (folder.empty()) {
        error = "no applications folder is known: set KESTROVANE_APPLICATIONS_DIR or HOME";
        return std::nullopt;
    }
    const std::string pathsFile = KVPhotoshopFlavors::PathsFile(flavour);
    if (pathsFile.empty()) {
        error = "no preferences folder is known for the Paths file: set XDG_CONFIG_HOME or HOME";
        return std::nullopt;
    }
    const std::string link = folder + "/" + application;
    if (!MakeFolder(folder, error) || !ReplaceLink(program, link, error))
        return std::nullopt;
    // The link is already in place here, so the Paths file does not come to name one that could
    // not be made.
    if (!MakeFolder(std::filesystem::path(pathsFile).parent_path(), error))
        return std::nullopt;
    const std::string text = PathsFileText(flavour, link);
    std::string reason;
    if (!plat::WriteFileAtomically(pathsFile, text.data(), text.size(), &reason)) {
        error = "cannot write \"" + pathsFile + "\": " + reason;
        return std::nullopt;
    }
    return link;
}

} // namespace kveditor

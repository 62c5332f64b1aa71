/*
 * Finds the standard folders of a user and the share folder that belongs to the installed program.
 * User folders come from an XDG variable or a default below the home folder, and are created when
 * asked for through FindFolder. The local folder is never created: it comes from an environment
 * variable or is searched for near the running executable. Functions with a path argument set it
 * only on success.
 */
#include "platform/SpecialFolders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// The variable wins when it holds an absolute path; the default starts with a slash because it is
// appended directly to the home folder.
struct UserFolder {
    uint32_t type;
    const char* variable;
    const char* defaultBelowHome;
};

constexpr UserFolder kUserFolders[] = {
    {kApplicationSupportFolder, "XDG_DATA_HOME", "/.local/share"},
    {kPreferencesFolder, "XDG_CONFIG_HOME", "/.config"},
    {kCachesFolder, "XDG_CACHE_HOME", "/.cache"},
    {kLogsFolder, "XDG_STATE_HOME", "/.local/state"},
};

const UserFolder* FindUserFolder(uint32_t type)
{
    for (const UserFolder& folder : kUserFolders)
        if (folder.type == type)
            return &folder;
    return nullptr;
}

// Treats a variable set to nothing like one that is not set.
const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// "/a/b/" gives "/a/b", so that callers can append "/<name>"; "/" stays.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// HOME comes first; the user database is asked only when it is unset or empty.
bool HomeFolder(std::string& home)
{
    if (const char* env = NonEmptyEnv("HOME")) {
        home = env;
        return true;
    }
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 when it knows no limit, hence the fixed size instead.
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with a null result, so both are tested. The
    // strings found lie in buffer and must be copied before it goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || !*found->pw_dir)
        return false;
    home = found->pw_dir;
    return true;
}

// The XDG rules ignore a relative value, as if the variable were unset.
bool ResolveUserFolder(const UserFolder& folder, std::string& path)
{
    const char* env = NonEmptyEnv(folder.variable);
    if (env && env[0] == '/') {
        path = WithoutTrailingSlashes(env);
        return true;
    }
    std::string home;
    if (!HomeFolder(home))
        return false;
    // HOME "/home/a/" and the caches folder give "/home/a/.cache".
    path = WithoutTrailingSlashes(home) + folder.defaultBelowHome;
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing component with mode 0700, as the XDG rules ask of a missing folder.
bool MakeFolderWithParents(const std::string& path)
{
    // Starting at 1 skips the root: "/a/b" makes "/a", then "/a/b" on the pass where no further
    // slash is found.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string prefix = path.substr(0, end);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    // EEXIST was accepted above even for a plain file, so the end result is checked to be a
    // folder.
    return IsDirectory(path);
}

// Adds creation to UserFolderPath, which only works out the name.
bool FindUserFolderPath(uint32_t folderType, std::string& path)
{
    std::string found;
    if (!UserFolderPath(folderType, found))
        return false;
    if (!IsDirectory(found) && !MakeFolderWithParents(found))
        return false;
    path = found;
    return true;
}

// The folder a program is installed in: its own, or for the program of a bundle
// ("<folder>/<Name>.app/Contents/Linux/<Name>") the folder holding the bundle.
std::filesystem::path InstalledFolderOf(const std::filesystem::path& executable)
{
    const std::filesystem::path folder = executable.parent_path();
    const std::filesystem::path contents = folder.parent_path();
    const std::filesystem::path bundle = contents.parent_path();
    // All three parts must match, so "/opt/Foo.app/Contents/Linux/Foo" gives "/opt", while
    // "/opt/bin/foo" gives "/opt/bin".
    if (folder.filename() == "Linux" && contents.filename() == "Contents" && bundle.extension() == ".app")
        return bundle.parent_path();
    return folder;
}

std::string RunningExecutable()
{
    std::error_code unknown;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", unknown);
    return unknown ? std::string() : executable.string();
}

// Knows only the application support folder. A variable that is set but names no folder fails
// outright, without falling back to the search near the program.
bool FindLocalFolderPath(uint32_t folderType, std::string& path)
{
    if (folderType != kApplicationSupportFolder)
        return false;
    std::string found;
    if (const char* env = NonEmptyEnv("KESTROVANE_SHARE_DIR")) {
        found = WithoutTrailingSlashes(env);
        if (!IsDirectory(found))
            return false;
    } else if (!ShareFolderOfProgram(RunningExecutable(), found)) {
        return false;
    }
    path = found;
    return true;
}

} // namespace

bool ShareFolderOfProgram(const std::string& executable, std::string& path)
{
    if (executable.empty())
        return false;
    // The search starts one level above the installed folder: for "/x/bin/tool" it tries
    // "/x/stage/share" and then "/x/share", and the first that exists is taken.
    const std::filesystem::path above = InstalledFolderOf(executable).parent_path();
    for (const std::filesystem::path& candidate : {above / "stage" / "share", above / "share"})
        if (IsDirectory(candidate.string())) {
            path = candidate.lexically_normal().string();
            return true;
        }
    return false;
}

// Touches no folder, so the path it gives may not exist yet.
bool UserFolderPath(uint32_t folderType, std::string& path)
{
    const UserFolder* folder = FindUserFolder(folderType);
    return folder && ResolveUserFolder(*folder, path);
}

bool FindFolder(FolderDomain domain, uint32_t folderType, std::string& path)
{
    switch (domain) {
    case FolderDomain::User:
        return FindUserFolderPath(folderType, path);
    case FolderDomain::Local:
        return FindLocalFolderPath(folderType, path);
    }
    // Reached only by a value that is none of the cases above.
    return false;
}

} // namespace plat

/*
 * Lists the applications this user has running by means of one small property-list file per
 * application in a private folder. The registering process keeps an exclusive lock on its file for
 * as long as the registration lives, and that lock, not the file, is the sign of life.
 * Registration prepares a hidden file, locks and fills it, and only then gives it its listed name.
 * Listing tries each file's lock: one it can get belongs to an ended process and is removed, one
 * it cannot is parsed and returned.
 */
#include "platform/RunningApplications.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PropertyList.h"
#include "platform/SpecialFolders.h"

namespace plat {

namespace {

constexpr const char* kFolderName = "lumakworks-running";
constexpr const char* kEntrySuffix = ".app";
constexpr size_t kMaxEntryBytes = 64 * 1024;

// The empty string doubles as the failure result of RunningApplicationsFolder.
std::string Failure(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return {};
}

// A relative XDG_RUNTIME_DIR is passed over as if unset. The fallback is the user's logs folder,
// which FindFolder creates when missing; an empty result means neither is available.
std::string BaseFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    std::string state;
    return FindFolder(FolderDomain::User, kLogsFolder, state) ? state : std::string();
}

// Ours alone: a folder owned by this user that nobody else may write.
bool IsPrivateFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string OwnExecutable()
{
    // readlink adds no terminating zero, so the string is built from the returned length.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// The keys must stay the same as those ParseEntry reads, since other processes parse this text.
std::string EntryText(const RunningApplication& application)
{
    Plist entry = Plist::dictionary();
    entry.set("CFBundleIdentifier", Plist::string(application.bundleIdentifier));
    entry.set("CFBundleName", Plist::string(application.name));
    entry.set("Executable", Plist::string(application.executablePath));
    entry.set("ProcessID", Plist::integer(application.processID));
    entry.set("RequestSocket", Plist::string(application.requestSocket));
    return WritePlistXml(entry);
}

// Stops once kMaxEntryBytes is reached, so that an oversized file cannot fill memory.
std::string ReadText(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0 && text.size() < kMaxEntryBytes)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

// Only the identifier and the process id are required; the other fields keep their defaults when
// absent.
bool ParseEntry(const std::string& text, RunningApplication& application)
{
    const Plist entry = ReadPlistXml(text);
    int64_t processID = 0;
    if (!entry.get("CFBundleIdentifier").getString(application.bundleIdentifier) ||
        !entry.get("ProcessID").getInteger(processID))
        return false;
    entry.get("CFBundleName").getString(application.name);
    entry.get("Executable").getString(application.executablePath);
    entry.get("RequestSocket").getString(application.requestSocket);
    application.processID = static_cast<pid_t>(processID);
    return true;
}

// The names sort in the order the entries were made: start time, then process id.
std::string EntryName(pid_t processID)
{
    // Zero padding makes text order equal number order: process 42 ends its name in
    // "-0000000042.app", which sorts before "-0000000100.app" for the same time.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char name[64];
    std::snprintf(name, sizeof name, "%020lld-%010d%s",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                  static_cast<int>(processID), kEntrySuffix);
    return name;
}

// A write may take only part of the text or be interrupted by a signal, so it goes on from what
// was written until all is out.
bool WriteAll(int descriptor, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

// Skips names starting with a dot, which hides registrations still being prepared, and names
// without the suffix, such as the ".lock" files SingleInstanceLock keeps in the same folder.
// readdir gives no useful order, hence the sort.
std::vector<std::string> EntryNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* item = readdir(directory)) {
            const std::string name = item->d_name;
            if (name[0] != '.' && name.size() > std::strlen(kEntrySuffix) &&
                name.compare(name.size() - std::strlen(kEntrySuffix), std::string::npos, kEntrySuffix) == 0)
                names.push_back(name);
        }
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

ApplicationRegistration::~ApplicationRegistration()
{
    // The name goes while the lock is still held, so the entry is not left listed without its
    // owner; closing then gives up the lock.
    unlink(path_.c_str());
    close(descriptor_);
}

std::string RunningApplicationsFolder(std::string* error)
{
    const std::string base = BaseFolder();
    if (base.empty())
        return Failure(error, "no runtime or state folder is known");
    const std::string folder = base + "/" + kFolderName;
    // An existing folder is fine here; the checks below apply to it just as to a new one.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Failure(error, "cannot create " + folder + ": " + std::strerror(errno));
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // test.
    if (lstat(folder.c_str(), &info) != 0)
        return Failure(error, "cannot read " + folder + ": " + std::strerror(errno));
    if (!IsPrivateFolder(info))
        return Failure(error, folder + " is not a private folder of this user");
    return folder;
}

std::unique_ptr<ApplicationRegistration> RegisterRunningApplication(const RunningApplication& application,
                                                                    std::string* error)
{
    const std::string folder = RunningApplicationsFolder(error);
    if (folder.empty())
        return nullptr;
    // A copy, so that a zero process id and an empty path can be filled in with those of this
    // process.
    RunningApplication entry = application;
    if (entry.processID == 0)
        entry.processID = getpid();
    if (entry.executablePath.empty())
        entry.executablePath = OwnExecutable();

    std::string temporary = folder + "/.new-XXXXXX";
    // mkostemp replaces the X's in place, which is why the string is not const. Close-on-exec
    // keeps a program started later from inheriting the lock and making this application seem to
    // run after it has ended.
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        Failure(error, "cannot create an entry in " + folder + ": " + std::strerror(errno));
        return nullptr;
    }
    const std::string path = folder + "/" + EntryName(entry.processID);
    // Lock, write, rename, in this order: once the entry is visible it is complete and locked, so
    // a listing can neither read half of it nor take it for a leftover. The lock belongs to the
    // open file and survives the rename.
    if (flock(descriptor, LOCK_EX) != 0 || !WriteAll(descriptor, EntryText(entry)) ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is made before the clean-up calls, which may change errno.
        Failure(error, "cannot write the entry " + path + ": " + std::strerror(errno));
        unlink(temporary.c_str());
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<ApplicationRegistration>(new ApplicationRegistration(descriptor, path));
}

// Has a side effect: entries of ended processes are deleted on the way. The caller's own
// registration is listed too, since the lock conflicts even between two opens in one process.
std::vector<RunningApplication> RunningApplications()
{
    std::vector<RunningApplication> running;
    const std::string folder = RunningApplicationsFolder();
    if (folder.empty())
        return running;
    for (const std::string& name : EntryNames(folder)) {
        const std::string path = folder + "/" + name;
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        // A shared lock lets two processes list at once without taking each other for an owner,
        // and LOCK_NB makes a held lock fail at once instead of waiting.
        if (flock(descriptor, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: its process ended without removing it.
            unlink(path.c_str());
        } else {
            RunningApplication application;
            // An entry that is held but cannot be parsed is left out and stays on disk.
            if (ParseEntry(ReadText(descriptor), application))
                running.push_back(std::move(application));
        }
        close(descriptor);
    }
    return running;
}

} // namespace plat

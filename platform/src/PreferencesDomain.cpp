/*
 * Keeps preference values per domain in property list files, with a process-wide cache in front of
 * them. A set goes only into the domain's pending changes; a read looks there first and then in
 * the dictionary last taken from the file. Synchronize reads the file again under a file lock,
 * lays the pending changes over it and replaces it, so changes that are never synchronized end
 * with the process. One mutex guards the cache, and values are deep-copied on the way in and out,
 * so callers share none with it.
 */
#include "platform/PreferencesDomain.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "PlistScalarText.h"
#include "platform/AtomicFile.h"
#include "platform/ReadWholeFile.h"
#include "platform/SpecialFolders.h"

namespace plat::prefs {
namespace {

// One domain as this process sees it. A null pending value is a removal.
struct DomainState {
    // Also set after a failed read, so reads do not try the file again; Synchronize does.
    bool loaded = false;
    Plist stored; // the dictionary last read from or written to the file
    // The transparent comparison lets a string_view key be looked up without building a string.
    std::map<std::string, Plist, std::less<>> pending;
};

// Keyed by file path: the same domain name under another XDG_CONFIG_HOME is another file.
struct DomainCache {
    std::mutex mutex;
    std::map<std::string, DomainState> domains;
};

// Built on first use. Whoever touches `domains` must hold `mutex`, which the public functions take
// before calling the helpers here.
DomainCache& Cache()
{
    static DomainCache cache;
    return cache;
}

std::string ErrnoText(int code)
{
    return std::system_category().message(code);
}

std::string PreferencesFolderPath()
{
    std::string folder;
    return UserFolderPath(kPreferencesFolder, folder) ? folder : std::string();
}

bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

// The difference between the last two decides what a write may do: a corrupt file is moved aside
// and replaced, while an unreadable one may hold good values and stops the write.
enum class FileState { Missing, Read, Corrupt, Unreadable };

struct DomainFile {
    FileState state;
    Plist values; // a dictionary, empty unless the file was read
    std::string problem;
};

DomainFile ReadDomainFile(const std::string& path)
{
    std::string bytes;
    std::string problem;
    switch (ReadWholeFile(path, PlistReadLimits{}.maxBytes, bytes, &problem)) {
    case ReadFileStatus::Read:
        break;
    case ReadFileStatus::Missing:
        return {FileState::Missing, Plist::dictionary(), {}};
    // Counts as corrupt, so an oversized file is moved aside at the next write and does not block
    // the domain for good.
    case ReadFileStatus::TooLarge:
        return {FileState::Corrupt, Plist::dictionary(), problem};
    default:
        return {FileState::Unreadable, Plist::dictionary(), problem};
    }
    Plist root = ReadPlistXml(bytes, &problem);
    if (root.type() == PlistType::Dictionary)
        return {FileState::Read, root, {}};
    // A null root means parsing failed, and the parser's own message is kept.
    if (root)
        problem = "the root value is not a dictionary";
    return {FileState::Corrupt, Plist::dictionary(), problem};
}

// A file that cannot be read leaves the domain empty for reading; synchronize says why.
DomainState& LoadedDomain(const std::string& path)
{
    // Creates the entry on first use. References into a std::map survive later insertions, so the
    // result stays valid while the cache is locked.
    DomainState& state = Cache().domains[path];
    if (!state.loaded) {
        state.stored = ReadDomainFile(path).values;
        state.loaded = true;
    }
    return state;
}

// Holds an exclusive flock on a file that is never renamed, so that it stays the same file while
// the domain file itself is replaced.
class DomainLock {
public:
    // Waits until the lock is free. Failure shows only in errorCode(), which must be checked
    // before relying on the lock.
    explicit DomainLock(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ < 0) {
            code_ = errno;
            return;
        }
        int status;
        // A signal can interrupt the wait, which is no failure, so the call is repeated.
        do {
            status = flock(fd_, LOCK_EX);
        } while (status != 0 && errno == EINTR);
        code_ = status == 0 ? 0 : errno;
    }
    // Closing the descriptor releases the lock; O_CLOEXEC keeps programs started meanwhile from
    // holding it open.
    ~DomainLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    DomainLock(const DomainLock&) = delete;
    DomainLock& operator=(const DomainLock&) = delete;

    int errorCode() const { return code_; }

private:
    int fd_;
    int code_ = 0;
};

bool EnsureFolder(const std::string& folder, std::string& problem)
{
    std::string found;
    if (FindFolder(FolderDomain::User, kPreferencesFolder, found))
        return true;
    problem = "cannot create the preferences folder \"" + folder + "\"";
    return false;
}

bool MoveAside(const std::string& path, std::string& problem)
{
    // rename replaces an earlier file of that name, so only the latest corrupt one is kept.
    std::string aside = path + ".corrupt";
    if (rename(path.c_str(), aside.c_str()) == 0)
        return true;
    problem = "cannot move the unreadable \"" + path + "\" aside: " + ErrnoText(errno);
    return false;
}

bool WriteDomainFile(const std::string& path, const Plist& values, std::string& problem)
{
    std::string text = WritePlistXml(values, &problem);
    // Empty text means the values could not be written as XML; the existing file is then left
    // untouched.
    return !text.empty() && WriteFileAtomically(path, text.data(), text.size(), &problem);
}

// Called with the cache locked; the flock keeps other processes out between reading the file and
// replacing it, so that their keys survive.
bool SynchronizeLocked(const std::string& path, DomainState& state, std::string& problem)
{
    std::string folder = path.substr(0, path.rfind('/'));
    if (!EnsureFolder(folder, problem))
        return false;
    DomainLock lock(path + ".lock");
    if (lock.errorCode() != 0) {
        problem = "cannot lock \"" + path + ".lock\": " + ErrnoText(lock.errorCode());
        return false;
    }
    // Must follow the lock: with an earlier read, another process could write in between and its
    // keys would be lost.
    DomainFile file = ReadDomainFile(path);
    if (file.state == FileState::Unreadable) {
        problem = file.problem;
        return false;
    }
    // With nothing pending the file is not written; the call then just brings in what other
    // processes have stored.
    if (!state.pending.empty()) {
        // Comes before the write, which would otherwise replace the only copy of the damaged file.
        if (file.state == FileState::Corrupt && !MoveAside(path, problem))
            return false;
        // Only the changed keys are touched. A file with a=1 and b=2, under pending changes that
        // remove b and set c=3, becomes a=1 and c=3.
        for (const auto& [key, value] : state.pending)
            file.values.set(key, value);
        // On failure the pending changes stay, so reads still see them and a later call tries
        // again.
        if (!WriteDomainFile(path, file.values, problem))
            return false;
        state.pending.clear();
    }
    state.stored = file.values;
    state.loaded = true;
    return true;
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lowercase)
{
    if (text.size() != lowercase.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Folds only A to Z, independent of the locale. The second argument must already be in
        // lower case: "YES" matches "yes", but nothing matches "Yes".
        char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowercase[i])
            return false;
    }
    return true;
}

bool ReadBoolean(const Plist& value, bool& result)
{
    static constexpr std::pair<std::string_view, bool> kWords[] = {
        {"true", true}, {"yes", true}, {"false", false}, {"no", false}};
    double number = 0;
    // Tries a real boolean first, then a number, where all but zero is true, and last the four
    // words.
    if (value.getBool(result))
        return true;
    if (value.getReal(number)) {
        result = number != 0;
        // NaN differs from zero and would pass as true, so it is reported as unreadable.
        return !std::isnan(number);
    }
    if (value.type() != PlistType::String)
        return false;
    for (const auto& [word, meaning] : kWords) {
        if (EqualsIgnoringAsciiCase(value.stringValue(), word)) {
            result = meaning;
            return true;
        }
    }
    return false;
}

bool ReadInteger(const Plist& value, int64_t& result)
{
    if (value.isNumber())
        return value.getInteger(result);
    return value.type() == PlistType::String &&
           plisttext::ParseInteger(value.stringValue(), result);
}

// A value the file could not carry would make every later synchronize fail, so it is refused now.
bool CanBeStored(std::string_view key, const Plist& value)
{
    // Runs the real writer on a dictionary holding just this entry, so the test accepts exactly
    // what the writer does.
    Plist probe = Plist::dictionary();
    probe.set(key, value);
    return !WritePlistXml(probe).empty();
}

} // namespace

bool IsValidDomainName(std::string_view domain)
{
    // A slash would lead out of the preferences folder, and a leading dot would make a hidden
    // file.
    return !domain.empty() && domain.front() != '.' && domain.find('/') == std::string_view::npos;
}

std::string DomainFilePath(std::string_view domain)
{
    std::string folder = IsValidDomainName(domain) ? PreferencesFolderPath() : std::string();
    if (folder.empty())
        return {};
    return folder + "/" + std::string(domain) + ".plist";
}

Plist CopyAppValue(std::string_view key, std::string_view domain)
{
    std::string path = DomainFilePath(domain);
    if (path.empty())
        return {};
    std::lock_guard guard(Cache().mutex);
    DomainState& state = LoadedDomain(path);
    // A pending removal is found here as a null value and hides the one still stored in the file.
    auto pending = state.pending.find(key);
    const Plist& value = pending != state.pending.end() ? pending->second : state.stored.get(key);
    return value.deepCopy();
}

bool SetAppValue(std::string_view key, const Plist& value, std::string_view domain)
{
    std::string path = DomainFilePath(domain);
    if (path.empty() || key.empty())
        return false;
    // The copy and the trial write happen before the mutex is taken, so they keep no other thread
    // waiting. A null value skips the trial, as it asks for a removal.
    Plist copy = value.deepCopy();
    if (copy && !CanBeStored(key, copy))
        return false;
    std::lock_guard guard(Cache().mutex);
    // Does not load the file; a later set of the same key replaces this one.
    Cache().domains[path].pending.insert_or_assign(std::string(key), std::move(copy));
    return true;
}

bool GetAppBooleanValue(std::string_view key, std::string_view domain, bool* valid)
{
    bool result = false;
    bool readable = ReadBoolean(CopyAppValue(key, domain), result);
    if (valid)
        *valid = readable;
    return readable && result;
}

int64_t GetAppIntegerValue(std::string_view key, std::string_view domain, bool* valid)
{
    int64_t result = 0;
    bool readable = ReadInteger(CopyAppValue(key, domain), result);
    if (valid)
        *valid = readable;
    // Gives 0 on failure, whatever the attempt left in `result`.
    return readable ? result : 0;
}

bool Synchronize(std::string_view domain, std::string* error)
{
    // Checked here as well, because DomainFilePath returns an empty path both for a bad name and
    // for a missing folder, and the messages differ.
    if (!IsValidDomainName(domain))
        return Fail(error, "invalid preferences domain name \"" + std::string(domain) + "\"");
    std::string path = DomainFilePath(domain);
    if (path.empty())
        return Fail(error, "no home folder to keep preferences in");
    // Held through the file work and the wait for the file lock, so reads and sets in other
    // threads wait too, whatever their domain.
    std::lock_guard guard(Cache().mutex);
    std::string problem;
    if (!SynchronizeLocked(path, Cache().domains[path], problem))
        return Fail(error, problem);
    return true;
}

// Drops pending changes without writing them; the next read of a domain loads its file again.
void ResetCacheForTesting()
{
    std::lock_guard guard(Cache().mutex);
    Cache().domains.clear();
}

} // namespace plat::prefs

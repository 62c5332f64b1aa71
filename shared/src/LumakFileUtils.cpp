/*
 * Builds the product's folder paths, lists, reads, writes and removes files, and converts between
 * UTF-8 and UTF-16. Listing goes through ListFolder, which filters entries with MakeFolderItem and
 * sorts them, so the public listings and GetContentsModTime apply the same rules. The folder
 * getters build on each other, from the maker's folder to the product's and then the presets.
 * Their int results follow mkdir: 0 means newly made, and a folder that already exists gives -1
 * with the path filled in.
 */
#include "shared/LumakFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/unistr.h>

#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/FileRef.h"
#include "platform/ReadWholeFile.h"
#include "platform/SpecialFolders.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakStringUtils.h"

namespace {

constexpr const char* kMakerFolder = "Lumak Works";
constexpr const char* kProductFolder = "Kestrovane 2";
// Added to the three permission bits, 0 to 7, in the result of FileExists, so kind and rights
// share one number: a folder with full rights is 23, a file that can be read and written 14.
constexpr int kFolderFlag = 16;
constexpr int kFileFlag = 8;

// The path is extended even when mkdir fails, which lets callers use a folder that was already
// there.
int CreateSubfolder(std::string& path, const char* name)
{
    AppendPathComponent(path, name);
    return CreateFolder(path);
}

icu::UnicodeString FoldCase(const std::string& text)
{
    return icu::UnicodeString::fromUTF8(text).foldCase();
}

struct FolderItem {
    std::string name;       // the name in the folder
    std::string listedName; // without the extension when one was asked for
    bool isFolder = false;
    icu::UnicodeString sortKey;
};

// Case-insensitive name order, with byte order deciding between names that differ only in case.
bool ListsBefore(const FolderItem& a, const FolderItem& b)
{
    // Names equal after folding, such as "a.txt" and "A.txt", need the second test; without it
    // their order would depend on how the folder is read.
    const int8_t order = a.sortKey.compareCodePointOrder(b.sortKey);
    return order != 0 ? order < 0 : a.name < b.name;
}

bool IsPackage(const std::string& folder)
{
    return FileExists(folder + "/Contents/Info.plist") != 0;
}

// The name without "." and extension when the text behind its last "." (not the first character)
// is the extension, ignoring case; empty otherwise.
std::string NameWithoutExtension(const std::string& name, const std::string& extension)
{
    // With "kvp", "Soft.KVP" gives "Soft"; ".kvp", "Soft" and "Soft.txt" give nothing. Only the
    // last dot counts, so "a.b.kvp" gives "a.b".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 ||
        FoldCase(name.substr(dot + 1)) != FoldCase(extension))
        return {};
    return name.substr(0, dot);
}

// Decides whether and how one entry of a folder is listed.
bool MakeFolderItem(const std::filesystem::directory_entry& entry, const char* extension,
                    bool wantFolders, FolderItem& item)
{
    item.name = entry.path().filename().string();
    if (item.name.empty() || item.name[0] == '.')
        return false;
    std::error_code error;
    // Links are not followed: a link to a folder lists as a file, so no walk can loop.
    item.isFolder = entry.symlink_status(error).type() == std::filesystem::file_type::directory;
    if (error) // gone since the folder was read
        return false;
    const std::string path = entry.path().string();
    if (item.isFolder) {
        // Folders that cannot be both read and entered are passed over, as are packages, so a walk
        // does not descend into either.
        if (!wantFolders || access(path.c_str(), R_OK | X_OK) != 0 || IsPackage(path))
            return false;
        item.listedName = item.name;
    } else {
        item.listedName = extension ? NameWithoutExtension(item.name, extension) : item.name;
        if (item.listedName.empty())
            return false;
    }
    item.sortKey = FoldCase(item.name);
    return true;
}

// The listable items of one folder in listing order; false when it cannot be listed.
bool ListFolder(const std::string& folder, const char* extension, bool wantFolders,
                std::vector<FolderItem>& items)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A failed increment ends the loop through `error`; items gathered until then stay in the
    // vector unsorted, and the callers below ignore them.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        FolderItem item;
        if (MakeFolderItem(*entries, extension, wantFolders, item))
            items.push_back(std::move(item));
    }
    if (error)
        return false;
    std::sort(items.begin(), items.end(), ListsBefore);
    return true;
}

bool ListFolderLogged(const std::string& folder, const char* extension, bool wantFolders,
                      std::vector<FolderItem>& items)
{
    if (ListFolder(folder, extension, wantFolders, items))
        return true;
    LUMAK_LOG_ERROR(kLumakErrFailed);
    return false;
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// One step of UTF-8 decoding at `bytes`.
struct UTF8Step {
    // Skipped drops one byte and decoding goes on; CutShort means the text ended inside a
    // character and nothing more can follow.
    enum Kind { Decoded, Skipped, CutShort } kind;
    uint32_t codePoint = 0;
    size_t length = 1;
};

UTF8Step DecodeUTF8(const unsigned char* bytes)
{
    const unsigned lead = bytes[0];
    if (lead < 0x80)
        return {UTF8Step::Decoded, lead, 1};
    size_t trailing = 0;
    uint32_t value = 0;
    if (lead >= 0xC0 && lead <= 0xDF) {
        trailing = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        value = lead & 0x07;
    } else {
        return {UTF8Step::Skipped}; // a stray continuation byte or no lead byte at all
    }
    // E2 82 AC runs 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, which is U+20AC. Testing
    // for zero first keeps the reads from passing the terminator.
    for (size_t k = 1; k <= trailing; ++k) {
        if (bytes[k] == 0)
            return {UTF8Step::CutShort};
        // A lead byte without its continuation is dropped; the byte behind it is kept.
        if ((bytes[k] & 0xC0) != 0x80)
            return {UTF8Step::Skipped};
        value = (value << 6) | (bytes[k] & 0x3F);
    }
    // F4 90 80 80 would give 0x110000, whose surrogate pair would begin with 0xDC00, a low half.
    if (trailing == 3 && (value < 0x10000 || value > 0x10FFFF))
        return {UTF8Step::Skipped};
    return {UTF8Step::Decoded, value, trailing + 1};
}

} // namespace

int GetBaseApplicationSupportFolderPath(std::string& path)
{
    path.clear();
    if (!GetSpecialFolderPath(path, kUserApplicationSupportFolder, false))
        return -1;
    return CreateSubfolder(path, kMakerFolder);
}

int GetApplicationSupportFolderPath(std::string& path)
{
    // The result cannot be used here: it is -1 for an existing folder too, so the empty path is
    // the test.
    GetBaseApplicationSupportFolderPath(path);
    return path.empty() ? -1 : CreateSubfolder(path, kProductFolder);
}

namespace {

// A folder of the product in the machine-wide application-data folder; false when that is missing.
bool MachineWideProductFolder(const char* name, std::string& path)
{
    if (!plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, path))
        return false;
    for (const char* component : {kMakerFolder, kProductFolder, name})
        AppendPathComponent(path, component);
    return true;
}

// A user's new preset folder starts with the presets installed with the product.
void CopyShippedPresets(const std::string& folder)
{
    std::string shipped;
    std::error_code error;
    // A missing source folder passes silently, while a failed copy is logged and leaves what was
    // copied so far.
    if (!MachineWideProductFolder("Presets", shipped) || !std::filesystem::is_directory(shipped, error))
        return;
    std::filesystem::copy(shipped, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                          error);
    if (error)
        LumakErrors::LogEntry("GetPresetFolderPath> the shipped presets could not be copied from %s: %s\n",
                              shipped.c_str(), error.message().c_str());
}

} // namespace

int GetPresetFolderPath(std::string& path)
{
    GetApplicationSupportFolderPath(path);
    if (path.empty())
        return -1;
    // 0 means the folder is new, so the presets are copied once; one the user deletes later does
    // not return while the folder exists.
    const int made = CreateSubfolder(path, "Presets");
    if (made == 0)
        CopyShippedPresets(path);
    return made;
}

bool GetLensPresetFolderPath(std::string& path)
{
    std::string folder;
    if (!MachineWideProductFolder("Lens Presets", folder))
        return false;
    // Filled in before the test, so a caller gets the expected location even when false says there
    // is no folder there.
    path = folder;
    return (FileExists(path) & kFolderFlag) != 0;
}

bool GetPhotoshopSettingsFolder(int hostVersion, std::string& path)
{
    std::string folder;
    if (!plat::FindFolder(plat::FolderDomain::User, plat::kPreferencesFolder, folder))
        return false;
    // The major version sits in the second byte: 0x0A00 gives 10, hence CS3. The folder is not
    // checked for existence.
    const int major = (hostVersion >> 8) & 0xFF;
    AppendPathComponent(folder, "Adobe Photoshop CS" + std::to_string(major - 7) + " Settings");
    path = folder;
    return true;
}

bool GetSpecialFolderPath(std::string& path, uint32_t folderType, bool addSlash)
{
    // The machine-wide application-data folder unless the user's is asked for by 'UASF'; every
    // other folder belongs to the user.
    plat::FolderDomain domain = plat::FolderDomain::User;
    if (folderType == kUserApplicationSupportFolder)
        folderType = plat::kApplicationSupportFolder;
    else if (folderType == plat::kApplicationSupportFolder)
        domain = plat::FolderDomain::Local;
    std::string found;
    if (!plat::FindFolder(domain, folderType, found))
        return false;
    if (addSlash && (found.empty() || found.back() != '/'))
        found += '/';
    path = found;
    return true;
}

int FSRefToFilePath(const plat::FileRef& ref, std::string& path)
{
    constexpr size_t kGrowth = 32;
    std::vector<char> buffer(kGrowth);
    int result = 0;
    // A path needing 70 bytes takes three tries, with 32, 64 and 96 bytes.
    while ((result = ref.copyPath(buffer.data(), buffer.size())) == plat::kFileRefBufferTooSmall)
        buffer.resize(buffer.size() + kGrowth);
    if (result != plat::kFileRefOK) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    path = buffer.data();
    return 0;
}

bool GetPluginFolderPath(std::string& path)
{
    const auto bundle = plat::Bundle::Main();
    if (!bundle || bundle->path().empty())
        return false;
    std::string folder = bundle->path();
    // The trailing slash stays: a bundle at "/a/b/X" gives "/a/b/".
    RemoveLastPathComponent(folder);
    if (folder.empty())
        return false;
    path = folder;
    return true;
}

void AppendPathComponent(std::string& path, std::string_view component)
{
    // An empty path gets no slash, so the component does not turn into an absolute path.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += component;
}

void RemoveLastPathComponent(std::string& path)
{
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    // Both "/a/b" and "/a/b/" become "/a/"; a bare name becomes empty.
    path.erase(slash == std::string::npos ? 0 : slash + 1);
}

void GetFileNameFromFullPath(const std::string& path, std::string& name, char separator)
{
    const size_t position = path.rfind(separator);
    // A path ending in the separator gives an empty name, which CopyFile refuses as a destination.
    name = position == std::string::npos ? path : path.substr(position + 1);
}

int FileExists(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    const int kind = S_ISDIR(info.st_mode) ? kFolderFlag : kFileFlag;
    // The first matching class decides alone: an owner without the read bit is not helped by the
    // group's.
    int shift = 0; // the others' bits
    if (info.st_uid == getuid())
        shift = 6;
    else if (info.st_gid == getgid())
        shift = 3;
    // Never 0 for something that exists, since the kind is added even when no right is granted.
    return kind + static_cast<int>((info.st_mode >> shift) & 7);
}

time_t GetFileModTime(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

time_t GetContentsModTime(const std::string& path)
{
    // The folder's own time is included because deleting an entry changes it and no remaining item
    // would show that.
    time_t latest = GetFileModTime(path);
    std::vector<FolderItem> items;
    if (!ListFolder(path, nullptr, true, items))
        return latest;
    for (const FolderItem& item : items) {
        const std::string itemPath = path + "/" + item.name;
        latest = std::max(latest,
                          item.isFolder ? GetContentsModTime(itemPath) : GetFileModTime(itemPath));
    }
    return latest;
}

// Makes one level, so the parent must exist; an existing folder is a failure here.
int CreateFolder(const std::string& path) { return mkdir(path.c_str(), 0755); }

bool DeleteFolder(const std::string& path)
{
    // "link/" would resolve through the link: without the slashes the link itself is removed.
    const std::string target = WithoutTrailingSlashes(path);
    std::error_code error;
    // symlink_status looks at the link itself, so a link with a missing target can still be
    // deleted.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return false;
    std::filesystem::remove_all(target, error);
    return !error;
}

int RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

int RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0 ? 0 : -1; }

int CopyFile(const std::string& source, const std::string& destination)
{
    std::string name;
    GetFileNameFromFullPath(destination, name);
    char* bytes = nullptr;
    size_t size = 0;
    if (name.empty() || !LoadFromFile(source, bytes, size))
        return -1;
    const std::unique_ptr<char[]> owner(bytes);
    return SaveToFile(destination, bytes, size) ? 0 : -1;
}

bool SaveToFile(const std::string& path, const void* buffer, size_t count)
{
    std::string reason = "no bytes to write";
    // An empty file may come with a null buffer; null with a count is refused and logged with the
    // reason set above.
    if ((buffer || count == 0) &&
        plat::WriteFileAtomically(path, buffer ? buffer : "", count, &reason))
        return true;
    LUMAK_LOG_ERROR(kLumakErrFailed);
    LumakErrors::LogEntry("Cannot save %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

bool LoadFromFile(const std::string& path, char*& buffer, size_t& size)
{
    buffer = nullptr;
    size = 0;
    std::string bytes;
    if (plat::ReadWholeFile(path, std::numeric_limits<size_t>::max(), bytes) !=
        plat::ReadFileStatus::Read)
        return false;
    // The caller frees the array with delete[]. No terminator is added, and an empty file gives a
    // non-null buffer with size 0.
    std::unique_ptr<char[]> copy(new (std::nothrow) char[bytes.size()]);
    if (!copy)
        return false;
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    buffer = copy.release();
    size = bytes.size();
    return true;
}

FILE* FOpen(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool GetFolderContents(const std::string& folder, std::list<std::string>& files,
                       const char* extension, std::list<std::string>* folders)
{
    std::vector<FolderItem> items;
    if (!ListFolderLogged(folder, extension, folders != nullptr, items))
        return false;
    // Folders are collected just when a list for them was given, so `folders` is not null where it
    // is used. Results are appended to what the lists hold.
    for (FolderItem& item : items)
        (item.isFolder ? *folders : files).push_back(std::move(item.listedName));
    return true;
}

bool GetFolderContentsFullPaths(const std::string& folder, std::list<std::string>& paths,
                                bool recursive, const char* extension)
{
    std::vector<FolderItem> items;
    if (!ListFolderLogged(folder, extension, recursive, items))
        return false;
    for (const FolderItem& item : items)
        if (!item.isFolder)
            paths.push_back(folder + "/" + item.name);
    // Subfolders follow the files of their parent. One that cannot be listed is logged and left
    // out, and the result stays true.
    for (const FolderItem& item : items)
        if (item.isFolder)
            GetFolderContentsFullPaths(folder + "/" + item.name, paths, recursive, extension);
    return true;
}

void UTF16to8(std::string& text, const uint16_t* units, size_t count)
{
    LumakStringUtils::AppendUTF16AsUTF8(units, count, text);
}

// `units` must have room for one unit per byte of text plus the terminator: sequences of up to
// three bytes give at most one unit, four bytes give two.
size_t UTF8to16(uint16_t* units, const char* text)
{
    size_t count = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*bytes != 0) {
        const UTF8Step step = DecodeUTF8(bytes);
        if (step.kind == UTF8Step::CutShort)
            break;
        if (step.kind == UTF8Step::Decoded && step.codePoint >= 0x10000) {
            // U+1F600 leaves the offset 0xF600, split into 0x3D and 0x200, which gives D83D DE00.
            const uint32_t offset = step.codePoint - 0x10000;
            units[count++] = static_cast<uint16_t>(0xD800 + (offset >> 10));
            units[count++] = static_cast<uint16_t>(0xDC00 + (offset & 0x3FF));
        } else if (step.kind == UTF8Step::Decoded) {
            units[count++] = static_cast<uint16_t>(step.codePoint);
        }
        bytes += step.length;
    }
    units[count] = 0;
    return count;
}

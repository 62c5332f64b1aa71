/*
 * Keeps a file's path in a memory handle as a small tagged record and turns such a record back
 * into a file reference. NewAliasMinimal checks folder and name, joins them and writes the record.
 * ResolveAlias and AliasRecordPath both read it through ReadRecordPath, which refuses a handle
 * whose tag or length does not fit.
 */
#include "platform/Alias.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/BigEndian.h"
#include "platform/UnicodeText.h"

namespace plat {
namespace {

// The record: 'KVal', the path's byte count, the path's UTF-8 bytes; big-endian numbers.
constexpr uint32_t kAliasMagic = 0x4B56616C;
constexpr size_t kHeaderSize = 8;

bool IsAcceptableName(std::u16string_view name)
{
    // The explicit length 2 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

PIHandleRecord* NewRecordHandle(const std::string& path)
{
    std::vector<uint8_t> record;
    AppendBigEndian32(record, kAliasMagic);
    AppendBigEndian32(record, static_cast<uint32_t>(path.size()));
    record.insert(record.end(), path.begin(), path.end());
    PIHandleRecord* handle = NewHandle(static_cast<int64_t>(record.size()));
    if (!handle)
        return nullptr;
    std::memcpy(LockHandle(handle), record.data(), record.size());
    UnlockHandle(handle);
    return handle;
}

// The path the record holds; false for anything that is not a whole record.
bool ReadRecordPath(PIHandleRecord* alias, std::string& path)
{
    if (!IsLiveHandle(alias))
        return false;
    const auto size = static_cast<size_t>(HandleSize(alias));
    if (size < kHeaderSize)
        return false;
    // The lock state is remembered so that a caller who already holds the handle locked still has
    // it locked afterwards.
    const bool wasLocked = IsHandleLocked(alias);
    const auto* bytes = static_cast<const uint8_t*>(LockHandle(alias));
    // The count must match the handle exactly: "/a/b" makes a 12-byte record with count 4, and 12
    // - 8 = 4.
    const bool whole = ReadBigEndian32(bytes) == kAliasMagic &&
                       ReadBigEndian32(bytes + 4) == size - kHeaderSize;
    if (whole)
        path.assign(reinterpret_cast<const char*>(bytes) + kHeaderSize, size - kHeaderSize);
    if (!wasLocked)
        UnlockHandle(alias);
    return whole && !path.empty();
}

} // namespace

int NewAliasMinimal(const FileRef& folder, std::u16string_view name, PIHandleRecord*& alias)
{
    std::string utf8Name;
    if (!folder.isValid() || !IsAcceptableName(name) || !UTF16ToUTF8Strict(name, utf8Name))
        return kFileRefBadArgument;
    std::error_code error;
    if (!std::filesystem::is_directory(folder.path(), error))
        return kAliasFolderNotFound;
    const std::string path = JoinPath(folder.path(), utf8Name);
    if (path.size() > static_cast<size_t>(kMaxHandleSize) - kHeaderSize)
        return kFileRefBadArgument;
    PIHandleRecord* handle = NewRecordHandle(path);
    if (!handle)
        return kAliasOutOfMemory;
    // The record is handed out before the file is looked up, so a missing file gives both a usable
    // alias and kFileRefNoSuchFile. Earlier failures leave `alias` untouched.
    alias = handle;
    FileRef existing;
    return FileRef::Make(path, existing);
}

// Looks the stored path up afresh on each call, so a moved file is not followed.
int ResolveAlias(PIHandleRecord* alias, FileRef& target)
{
    std::string path;
    if (!ReadRecordPath(alias, path))
        return kFileRefBadArgument;
    return FileRef::Make(path, target);
}

int AliasRecordPath(PIHandleRecord* alias, std::string& path)
{
    return ReadRecordPath(alias, path) ? kFileRefOK : kFileRefBadArgument;
}

} // namespace plat

/*
 * Hands out a block of memory on demand and parks its contents in a cache file while nobody uses
 * it. Map allocates the block, refills it from the file if one exists, and counts its users. The
 * Unmap that brings the count to zero writes the block out and frees it, and the destructor
 * removes the file. Each successful Map needs one Unmap, and the size must be set before the first
 * Map.
 */
#include "shared/MappedMemObject.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakResultCodes.h"

namespace {

// The subfolder name becomes part of a path that is created and deleted.
bool LeadsOutOfCachesFolder(std::string_view subfolder)
{
    // The leading dot covers "." and ".." as well as hidden names. An empty name passes, so
    // DeleteCacheSubfolder tests for that itself.
    return subfolder.starts_with('.') || subfolder.find('/') != std::string_view::npos;
}

// The caches folder and the subfolder's folder in it, each with a trailing "/"; false when the
// base folder cannot be found.
bool CacheFolderPaths(std::string_view subfolder, std::string& caches, std::string& objectFolder)
{
    std::string base;
    GetBaseApplicationSupportFolderPath(base);
    if (base.empty())
        return false;
    caches = base + "/Caches/";
    objectFolder = caches + std::string(subfolder) + "/";
    return true;
}

bool CanBeOpenedForReading(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// Other subfolders may hold live objects' contents: the caches folder goes only when empty.
bool DeleteCachesFolderWhenEmpty(const std::string& caches)
{
    // rmdir refuses a folder that still has entries, and POSIX allows either of these two codes
    // for that. Both count as success; a folder that does not exist does not.
    return rmdir(caches.c_str()) == 0 || errno == ENOTEMPTY || errno == EEXIST;
}

unsigned Low32(const void* address)
{
    // Cut addresses may coincide, which is acceptable because the number appended to the file name
    // settles clashes.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(address) & 0xFFFFFFFFu);
}

} // namespace

MappedMemObject::MappedMemObject(std::string_view cacheSubfolder) : cacheSubfolder_(cacheSubfolder)
{
}

MappedMemObject::~MappedMemObject()
{
    // The contents are dropped without being written, as their file goes too. This happens
    // whatever the count, so pointers from Map end with the object.
    freeData();
    if (!cachePath_.empty() && RemoveFile(cachePath_) != 0)
        LUMAK_LOG_ERROR(errno);
}

void* MappedMemObject::Map()
{
    if (!data_) {
        // A size of zero gives null without counting, so no Unmap is owed.
        if (size_ == 0)
            return nullptr;
        data_ = LumakMemoryAllocator::Alloc(size_, kLumakMemorySystemElseMap);
        if (!data_) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return nullptr;
        }
        // The block is released after a failed read, so that a non-null data_ always stands for
        // usable contents and a later Map tries the file again.
        if (!cachePath_.empty() && !readContents()) {
            freeData();
            return nullptr;
        }
    }
    // Counted only on success: a Map that returned null must not be paired with an Unmap.
    ++mapCount_;
    return data_;
}

void MappedMemObject::Unmap()
{
    if (!data_)
        return;
    // Reached when an earlier write failed: the block is then still there although its count is
    // zero.
    if (mapCount_ == 0) {
        LumakErrors::LogEntry("MappedMemObject::UnmapData> Bad ref count (already zero)!\n");
        return;
    }
    if (--mapCount_ > 0)
        return;
    // If the write fails, the block is the only copy and is kept. The next Map returns it without
    // reading, and the Unmap that follows tries to write again.
    if (writeContents())
        freeData();
}

uint64_t MappedMemObject::Size() const
{
    return size_;
}

void MappedMemObject::SetSize(uint64_t size)
{
    // While a block exists its length is fixed, since reading and writing use size_ as the block's
    // length. Setting the same size again is accepted.
    if (data_ && size != size_) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return;
    }
    size_ = size;
}

int MappedMemObject::DeleteCacheSubfolder(std::string_view cacheSubfolder)
{
    // An empty name would make the path point at the caches folder itself and delete every
    // subfolder.
    if (cacheSubfolder.empty() || LeadsOutOfCachesFolder(cacheSubfolder)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    std::string caches;
    std::string objectFolder;
    if (!CacheFolderPaths(cacheSubfolder, caches, objectFolder) || !DeleteFolder(objectFolder)
        || !DeleteCachesFolderWhenEmpty(caches)) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return kLumakErrUnavailable;
    }
    return kLumakNoErr;
}

bool MappedMemObject::readContents()
{
    FILE* file = std::fopen(cachePath_.c_str(), "rb");
    if (!file) {
        LumakErrors::LogEntry("MappedMemObject::MapData> failed to open file: %s\n", cachePath_.c_str());
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return false;
    }
    const size_t read = std::fread(data_, 1, size_, file);
    // The error code is taken before fclose, which may overwrite errno.
    const int streamError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (read == size_)
        return true;
    if (streamError != 0)
        LUMAK_LOG_ERROR(streamError);
    LumakErrors::LogEntry("MappedMemObject::MapData> bytesAsked:%d, bytesRead:%d\n", static_cast<int>(size_),
                          static_cast<int>(read));
    LUMAK_LOG_ERROR(kLumakErrUnavailable);
    return false;
}

bool MappedMemObject::writeContents()
{
    // A path is kept once its file exists, so that a first write that could not make its file
    // (the folder could not be made, say) is retried under a new name.
    const std::string path = cachePath_.empty() ? CreateUniqueDataStoreName(baseName()) : cachePath_;
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!file) {
        LumakErrors::LogEntry("MappedMemObject::UnmapData> failed to open file: %s\n", path.c_str());
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        return false;
    }
    cachePath_ = path;
    const size_t written = std::fwrite(data_, 1, size_, file);
    // Buffered bytes fail only when flushed: the write is complete once the flush succeeded.
    const bool complete = written == size_ && std::fflush(file) == 0;
    // Saved before fclose for the message below; a failing close reports its own code instead.
    const int fileError = complete ? 0 : errno;
    const bool closed = std::fclose(file) == 0;
    if (complete && closed)
        return true;
    LumakErrors::LogEntry("MappedMemObject::UnmapData> file error:%d, bytesAsked:%d, bytesWritten:%d\n",
                          closed ? fileError : errno, static_cast<int>(size_), static_cast<int>(written));
    return false;
}

void MappedMemObject::freeData()
{
    if (!data_)
        return;
    LumakMemoryAllocator::Free(data_);
    data_ = nullptr;
}

std::string MappedMemObject::baseName() const
{
    char name[64];
    std::snprintf(name, sizeof name, "Px%08X_Tx%08x_Dx%08X", Low32(Owner()), Low32(this), Low32(data_));
    return name;
}

std::string MappedMemObject::CreateUniqueDataStoreName(const std::string& baseName) const
{
    std::string caches;
    std::string objectFolder;
    // An empty path tells writeContents that no file can be made.
    if (LeadsOutOfCachesFolder(cacheSubfolder_) || !CacheFolderPaths(cacheSubfolder_, caches, objectFolder))
        return {};
    // The parent has to exist before its subfolder. A failure here shows up when the file is
    // opened.
    CreateFolder(caches);
    CreateFolder(objectFolder);
    // Takes the first number whose file cannot be opened: with _0 and _1 present, the result ends
    // in _2.
    for (unsigned n = 0;; ++n) {
        std::string candidate = objectFolder + baseName + "_" + std::to_string(n);
        if (!CanBeOpenedForReading(candidate))
            return candidate;
    }
}

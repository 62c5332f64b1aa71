#pragma once
// A memory object that keeps its contents in a cache file while nobody has it mapped. Not
// thread-safe: its users serialise every call.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/LumakMemoryObject.h"

class MappedMemObject : public LumakMemoryObject {
public:
    // The cache file goes to the maker's application-data folder, "Caches/<cacheSubfolder>/".
    explicit MappedMemObject(std::string_view cacheSubfolder);
    // Frees the contents and deletes the cache file.
    ~MappedMemObject() override;

    // The contents (read back from the cache file when they were written there); null with a
    // size of 0 or on failure (logged), which leaves the map count as it was.
    void* Map() override;
    // The last Unmap writes the contents to the cache file and frees them; when the file cannot
    // be written in full the contents stay in memory for the next Map.
    void Unmap() override;
    uint64_t Size() const override;
    // Refused (1005, logged) while the contents are in memory: their buffer has the old size.
    void SetSize(uint64_t size) override;

    int32_t MapCount() const { return mapCount_; }
    const std::string& CachePath() const { return cachePath_; }

    // Deletes the cache subfolder with its files, then the caches folder when nothing else is in
    // it. 0; 1005 for an empty name or one that would lead out of the caches folder; 1003 when a
    // deletion fails (both logged).
    static int DeleteCacheSubfolder(std::string_view cacheSubfolder);

private:
    bool readContents();
    bool writeContents();
    void freeData();
    std::string baseName() const;
    // A path in the object's cache folder that no file has yet; empty when there can be none.
    std::string CreateUniqueDataStoreName(const std::string& baseName) const;

    void* data_ = nullptr;
    uint64_t size_ = 0;
    int32_t mapCount_ = 0;
    std::string cachePath_;
    std::string cacheSubfolder_;
};

/*
 * Hands out resizable, zero-filled memory blocks behind opaque handles and keeps count of those
 * still alive. Creation enters a record in one process-wide set and disposal takes it out; the
 * other calls on a handle look it up there first and give a neutral answer, such as 0, false or
 * null, when it is absent. One mutex guards both the set and the records' fields.
 */
#include "platform/Handle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

struct PIHandleRecord {
    unsigned char* data = nullptr;
    int64_t size = 0;
    // A flag, not a count: after two locks a single unlock clears it.
    bool locked = false;
};

namespace plat {
namespace {

// Every live handle is on this set, so that a stale or forged value handed back by a plug-in is
// recognised instead of being dereferenced. Plug-in threads may own handles too, hence the lock.
struct HandleRegistry {
    std::mutex mutex;
    std::unordered_set<const PIHandleRecord*> live;
};

HandleRegistry& Registry()
{
    static HandleRegistry registry;
    return registry;
}

bool IsValidSize(int64_t size) { return size >= 0 && size <= kMaxHandleSize; }

// An empty handle still owns one byte, so that locking it gives an address like any other.
size_t StorageSize(int64_t size) { return static_cast<size_t>(std::max<int64_t>(size, 1)); }

// Runs `action` on the record under the registry lock when it is live; else answers `fallback`.
template <typename Result, typename Action>
Result WithLiveRecord(const PIHandleRecord* handle, Result fallback, Action action)
{
    if (!handle)
        return fallback;
    HandleRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (!registry.live.contains(handle))
        return fallback;
    // The registry mutex is still held here and is not recursive, so an action must not call
    // anything that locks the registry again.
    return action(const_cast<PIHandleRecord*>(handle));
}

} // namespace

PIHandleRecord* NewHandle(int64_t size)
{
    if (!IsValidSize(size))
        return nullptr;
    auto* record = new (std::nothrow) PIHandleRecord;
    if (!record)
        return nullptr;
    record->data = static_cast<unsigned char*>(std::calloc(StorageSize(size), 1));
    if (!record->data) {
        delete record;
        return nullptr;
    }
    record->size = size;
    HandleRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Growing the set can throw; the record is then freed here, because no caller has seen it yet.
    try {
        registry.live.insert(record);
    } catch (const std::bad_alloc&) {
        std::free(record->data);
        delete record;
        return nullptr;
    }
    return record;
}

void DisposeHandle(PIHandleRecord* handle)
{
    if (!handle)
        return;
    HandleRegistry& registry = Registry();
    {
        std::lock_guard lock(registry.mutex);
        // Erasing under the lock decides who frees: of two threads disposing of the same handle,
        // one gets 1 and goes on, the other gets 0 and returns.
        if (registry.live.erase(handle) == 0)
            return;
    }
    std::free(handle->data);
    delete handle;
}

int64_t HandleSize(const PIHandleRecord* handle)
{
    // An empty handle also answers 0; IsLiveHandle tells it from an unknown one.
    return WithLiveRecord(handle, int64_t{0}, [](PIHandleRecord* record) { return record->size; });
}

bool SetHandleSize(PIHandleRecord* handle, int64_t size)
{
    if (!IsValidSize(size))
        return false;
    return WithLiveRecord(handle, false, [size](PIHandleRecord* record) {
        // A failed realloc leaves the old block intact, so the record keeps its data and size. A
        // successful one may move the block, so an address from an earlier LockHandle must be
        // fetched again.
        auto* data = static_cast<unsigned char*>(std::realloc(record->data, StorageSize(size)));
        if (!data)
            return false;
        // Growing from 4 to 10 bytes clears bytes 4 to 9, which realloc leaves undefined.
        if (size > record->size)
            std::memset(data + record->size, 0, static_cast<size_t>(size - record->size));
        record->data = data;
        record->size = size;
        return true;
    });
}

void* LockHandle(PIHandleRecord* handle)
{
    return WithLiveRecord(handle, static_cast<void*>(nullptr), [](PIHandleRecord* record) {
        record->locked = true;
        return static_cast<void*>(record->data);
    });
}

void UnlockHandle(PIHandleRecord* handle)
{
    WithLiveRecord(handle, false, [](PIHandleRecord* record) {
        record->locked = false;
        return true;
    });
}

bool IsHandleLocked(const PIHandleRecord* handle)
{
    return WithLiveRecord(handle, false, [](PIHandleRecord* record) { return record->locked; });
}

bool IsLiveHandle(const PIHandleRecord* handle)
{
    return WithLiveRecord(handle, false, [](PIHandleRecord*) { return true; });
}

size_t LiveHandleCount()
{
    HandleRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return registry.live.size();
}

int64_t LiveHandleBytes()
{
    HandleRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    int64_t bytes = 0;
    // Adds up the requested sizes, so an empty handle counts as 0 although it owns a byte.
    for (const PIHandleRecord* record : registry.live)
        bytes += record->size;
    return bytes;
}

} // namespace plat

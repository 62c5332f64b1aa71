/*
 * Keeps one process-wide map from a kind and an address to an owner pointer, so a caller can ask
 * whether an address is registered without reading through it. Each function holds the mutex for
 * its whole map access. An answer describes only the moment of the lookup.
 */
#include "platform/LiveObjects.h"

#include <map>
#include <mutex>
#include <utility>

namespace plat {
namespace {

using Key = std::pair<uint32_t, const void*>;

struct LiveSet {
    std::mutex mutex;
    std::map<Key, const void*> owners;
};

// Made on first use and never destroyed, so that objects outliving static destruction can still
// unregister.
LiveSet& TheLiveSet()
{
    static auto* set = new LiveSet;
    return *set;
}

} // namespace

void RegisterLiveObject(uint32_t kind, const void* address, const void* owner)
{
    LiveSet& set = TheLiveSet();
    std::lock_guard lock(set.mutex);
    // Registering a pair again replaces its owner, so an address that is reused gets the new one.
    set.owners.insert_or_assign(Key{kind, address}, owner);
}

void UnregisterLiveObject(uint32_t kind, const void* address)
{
    LiveSet& set = TheLiveSet();
    std::lock_guard lock(set.mutex);
    set.owners.erase(Key{kind, address});
}

bool IsLiveObject(uint32_t kind, const void* address)
{
    LiveSet& set = TheLiveSet();
    std::lock_guard lock(set.mutex);
    return set.owners.contains(Key{kind, address});
}

bool IsLiveObject(uint32_t kind, const void* address, const void* owner)
{
    LiveSet& set = TheLiveSet();
    std::lock_guard lock(set.mutex);
    const auto found = set.owners.find(Key{kind, address});
    return found != set.owners.end() && found->second == owner;
}

} // namespace plat

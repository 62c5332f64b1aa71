/*
 * Keeps a process-wide table of open resource maps, each known by a number, and answers lookups
 * from whichever one is current. Opening reads and decodes a whole file into memory and then
 * registers it, without making it current; UseResourceMap does that as a separate step. One
 * non-recursive mutex guards the table, so a function that holds it must not call another that
 * takes it. ScopedResourceMap chains these calls for a bundle: it remembers the current map, opens
 * and selects its own, and puts the old one back at the end.
 */
#include "platform/ResourceMap.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/Bundle.h"
#include "platform/ReadWholeFile.h"

namespace plat {
namespace {

constexpr ResourceMapRef kLastRef = 32767;

struct OpenMaps {
    std::mutex mutex;
    // Nodes never move, so views into a map's data stay valid until it is erased.
    std::map<ResourceMapRef, std::vector<Resource>> byRef;
    ResourceMapRef current = kNoResourceMap;
    ResourceMapRef lastGiven = kNoResourceMap;
};

// Never destroyed: modules may still close their maps while the process exits.
OpenMaps& TheMaps()
{
    static OpenMaps* maps = new OpenMaps;
    return *maps;
}

// The first unused number after the one given last, so that a closed map's number is not
// reused at once; kResourceMapFailed when every number is in use.
ResourceMapRef FreeRef(const OpenMaps& maps)
{
    // Counting up and wrapping to 1 keeps the result within 1 to 32767: after 5, with 6 open, the
    // answer is 7; after 32767 the next number tried is 1.
    ResourceMapRef candidate = maps.lastGiven;
    for (ResourceMapRef tries = 0; tries < kLastRef; ++tries) {
        candidate = candidate == kLastRef ? 1 : static_cast<ResourceMapRef>(candidate + 1);
        if (!maps.byRef.contains(candidate))
            return candidate;
    }
    return kResourceMapFailed;
}

ResourceMapRef Register(std::vector<Resource> resources, const std::string& path,
                        std::string* error)
{
    OpenMaps& maps = TheMaps();
    // Held from the search to the insertion, so that two threads cannot be given the same number.
    std::lock_guard<std::mutex> lock(maps.mutex);
    const ResourceMapRef ref = FreeRef(maps);
    if (ref == kResourceMapFailed) {
        if (error)
            *error = path + ": too many resource maps are open";
        return kResourceMapFailed;
    }
    maps.byRef.emplace(ref, std::move(resources));
    maps.lastGiven = ref;
    return ref;
}

// Call with the mutex held.
const std::vector<Resource>* CurrentMap(const OpenMaps& maps)
{
    auto found = maps.byRef.find(maps.current);
    return found == maps.byRef.end() ? nullptr : &found->second;
}

} // namespace

std::string BundleResourceMapPath(const Bundle& bundle)
{
    return bundle.resourcePath() + "/" + std::string(kResourceMapFileName);
}

ResourceMapRef OpenResourceMap(const std::string& path, std::string* error)
{
    // Reading and decoding run before Register takes the lock, so a slow file does not hold up
    // lookups in other maps.
    std::string text;
    if (ReadWholeFile(path, kMaxResourceMapBytes, text, error) != ReadFileStatus::Read)
        return kResourceMapFailed;
    std::vector<Resource> resources;
    std::string reason;
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!DecodeResourceMap(bytes, resources, &reason)) {
        if (error)
            *error = path + ": " + reason;
        return kResourceMapFailed;
    }
    return Register(std::move(resources), path, error);
}

ResourceMapRef OpenBundleResourceMap(const Bundle& bundle, std::string* error)
{
    return OpenResourceMap(BundleResourceMapPath(bundle), error);
}

bool CloseResourceMap(ResourceMapRef ref)
{
    OpenMaps& maps = TheMaps();
    std::lock_guard<std::mutex> lock(maps.mutex);
    if (ref == kNoResourceMap || maps.byRef.erase(ref) == 0)
        return false;
    // The current number must not outlive its map, since FreeRef may later give it to another one.
    if (maps.current == ref)
        maps.current = kNoResourceMap;
    return true;
}

ResourceMapRef CurrentResourceMap()
{
    OpenMaps& maps = TheMaps();
    std::lock_guard<std::mutex> lock(maps.mutex);
    return maps.current;
}

bool UseResourceMap(ResourceMapRef ref)
{
    OpenMaps& maps = TheMaps();
    std::lock_guard<std::mutex> lock(maps.mutex);
    if (ref != kNoResourceMap && !maps.byRef.contains(ref))
        return false;
    maps.current = ref;
    return true;
}

int16_t Count1Resources(ResType type)
{
    OpenMaps& maps = TheMaps();
    std::lock_guard<std::mutex> lock(maps.mutex);
    const std::vector<Resource>* map = CurrentMap(maps);
    if (!map)
        return 0;
    // A map holds at most kMaxResourceCount resources, so the count fits.
    return static_cast<int16_t>(std::count_if(map->begin(), map->end(), [type](const Resource& r) {
        return r.type == type;
    }));
}

// The bytes are not copied, so the caller must be done with the view before the map is closed.
std::optional<std::span<const uint8_t>> Get1IndResource(ResType type, int16_t index)
{
    OpenMaps& maps = TheMaps();
    std::lock_guard<std::mutex> lock(maps.mutex);
    const std::vector<Resource>* map = CurrentMap(maps);
    if (!map || index < 1)
        return std::nullopt;
    // The index counts from 1 and only among resources of this type: in a map of types A, B, A,
    // index 2 for A is the third resource.
    int16_t seen = 0;
    for (const Resource& resource : *map)
        if (resource.type == type && ++seen == index)
            return std::span<const uint8_t>(resource.data);
    return std::nullopt;
}

ScopedResourceMap::ScopedResourceMap(const Bundle& bundle)
    : previous_(CurrentResourceMap()), ref_(OpenBundleResourceMap(bundle, &error_))
{
    if (isOpen())
        UseResourceMap(ref_);
}

ScopedResourceMap::~ScopedResourceMap()
{
    // Closing leaves no map current if ours still was. Should the previous map have been closed
    // meanwhile, UseResourceMap refuses it and the scope ends with none selected.
    if (isOpen())
        CloseResourceMap(ref_);
    if (!UseResourceMap(previous_))
        UseResourceMap(kNoResourceMap);
}

} // namespace plat

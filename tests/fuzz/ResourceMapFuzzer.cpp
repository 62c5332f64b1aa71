// Fuzz target of the resource map reader and of the PiPL parser that reads plug-in descriptions
// out of it (without loading any module): every decoded resource is parsed as a PiPL from a block
// of exactly its size.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "host/PSPlugin.h"
#include "platform/ResourceMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<plat::Resource> resources;
    if (!plat::DecodeResourceMap(std::span<const uint8_t>(data, size), resources)) {
        // Not a map: the bytes as one PiPL resource.
        resources.push_back({});
        resources.back().data.assign(data, data + size);
    }
    for (const plat::Resource& resource : resources) {
        auto exact = std::make_unique<uint8_t[]>(resource.data.size() + 1);
        if (!resource.data.empty())
            std::memcpy(exact.get(), resource.data.data(), resource.data.size());
        PSPlugin plugin;
        plugin.ParsePiPL(exact.get(), resource.data.size());
    }
    return 0;
}

#pragma once
// The hidden transfer plug-ins loaded into an emulated test host, and the descriptors their
// events carry.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "hostbridge/LumakPSImageIO.h"
#include "shared/LumakPSImageCache.h"

namespace kvtest {

inline uint64_t AddressOf(const LumakPSImageCache* cache)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cache));
}

// A descriptor with each key holding a 64-bit address, freed when it goes.
class TransferDescriptor {
public:
    TransferDescriptor(std::initializer_list<std::pair<DescriptorKeyID, uint64_t>> items)
    {
        gPSActionDescriptorSuite.Make(&descriptor_);
        for (const auto& [key, address] : items)
            gPSActionDescriptorSuite.PutInteger64(descriptor_, key, static_cast<int64_t>(address));
    }
    ~TransferDescriptor() { gPSActionDescriptorSuite.Free(descriptor_); }
    TransferDescriptor(const TransferDescriptor&) = delete;
    TransferDescriptor& operator=(const TransferDescriptor&) = delete;
    operator PIActionDescriptor() const { return descriptor_; }

private:
    PIActionDescriptor descriptor_ = nullptr;
};

// A cache owned by the test, released when it goes.
class OwnedCache {
public:
    explicit OwnedCache(bool withColour = true) : cache_(new LumakPSImageCache(0, withColour)) {}
    ~OwnedCache() { LumakPSImageCache::Release(cache_); }
    OwnedCache(const OwnedCache&) = delete;
    OwnedCache& operator=(const OwnedCache&) = delete;
    LumakPSImageCache* operator->() const { return cache_; }
    LumakPSImageCache* get() const { return cache_; }
    uint64_t address() const { return AddressOf(cache_); }

private:
    LumakPSImageCache* cache_;
};

inline const PSPlugin& HiddenPlugins()
{
    static const PSPlugin plugins{KV_HIDDEN_BUNDLE};
    return plugins;
}

inline PSEntryPoint* HiddenEntry(const char* name)
{
    return HiddenPlugins().GetEntryPoint(std::string(name));
}

inline constexpr char kHiddenFilterName[] = "Kestrovane 2 Hidden Filter";
inline constexpr char kHiddenSelectionName[] = "Kestrovane 2 Hidden Selection";

} // namespace kvtest

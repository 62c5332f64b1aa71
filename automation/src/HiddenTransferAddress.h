#pragma once
// The image cache whose address a hidden plug-in's event descriptor carries. Any script can play
// the public events, so an address is used only when it names a live cache of this process.

#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIActions.h"

class LumakPSImageCache;

// What a hidden plug-in answers for a failure that is not the host's.
inline constexpr OSErr kHiddenPluginFailed = -1;

// Runs a hidden plug-in's `work` against the host's basic suite. An exception answers
// kHiddenPluginFailed; the suites acquired meanwhile are released either way.
template <typename Work>
OSErr RunHiddenPlugin(const SPBasicSuite* basic, Work work)
{
    gSPBasicSuite = basic;
    OSErr answer = kHiddenPluginFailed;
    try {
        answer = work();
    } catch (...) {
        answer = kHiddenPluginFailed;
    }
    PIUSuitesRelease();
    return answer;
}

// Reads the 64-bit address under `key` of the descriptor. 0 with `cache` set (null when the key
// is missing); the descriptor suite's failure; or paramErr for a null address or one that is not
// a live cache (logged).
OSErr ReadTransferCache(PIActionDescriptor descriptor, DescriptorKeyID key, LumakPSImageCache*& cache);

// The descriptor of the event's handle, freed through the descriptor suite when it goes.
class HiddenEventDescriptor {
public:
    HiddenEventDescriptor() = default;
    ~HiddenEventDescriptor();
    HiddenEventDescriptor(const HiddenEventDescriptor&) = delete;
    HiddenEventDescriptor& operator=(const HiddenEventDescriptor&) = delete;

    // Turns the handle into the descriptor; the descriptor suite's answer.
    OSErr Read(PIDescriptorHandle handle);
    PIActionDescriptor get() const { return descriptor_; }

private:
    PIActionDescriptor descriptor_ = nullptr;
};

// Plug-in code without a filter record of its own, as the automation plug-in runs: it moves
// pixels through the hidden transfer plug-ins and keeps a document model, on the host whose basic
// suite the test hands it. Caches travel by address.

#include <cstdint>

#include "hostbridge/LumakModel.h"
#include "hostbridge/LumakPSImageIO.h"
#include "hostbridge/PIUSuites.h"
#include "pluginapi/PITypes.h"
#include "shared/LumakPSImageCache.h"

namespace {

uint64_t AddressOf(const LumakPSImageCache* cache)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cache));
}

// Runs player code on the host's suites, released again as a plug-in entry does before it returns.
template <typename Body>
int32_t AsPlayer(const SPBasicSuite* basic, Body&& body)
{
    gSPBasicSuite = basic;
    int32_t result = -1;
    try {
        result = body();
    } catch (...) {
    }
    PIUSuitesRelease();
    gSPBasicSuite = nullptr;
    return result;
}

} // namespace

extern "C" {

PI_EXPORT int32_t TransferProbeGetImage(const SPBasicSuite* basic, uint64_t cache)
{
    return AsPlayer(basic, [&] {
        return LumakPSImageIO::GetImageFromPS(reinterpret_cast<LumakPSImageCache*>(cache), nullptr);
    });
}

PI_EXPORT int32_t TransferProbePutImage(const SPBasicSuite* basic, uint64_t cache)
{
    return AsPlayer(basic, [&] {
        return LumakPSImageIO::PutImageToPS(reinterpret_cast<const LumakPSImageCache*>(cache), nullptr);
    });
}

PI_EXPORT int32_t TransferProbePutSelection(const SPBasicSuite* basic, uint64_t cache)
{
    return AsPlayer(basic, [&] {
        return LumakPSImageIO::PutSelectionToPS(reinterpret_cast<const LumakPSImageCache*>(cache), nullptr);
    });
}

// A document model without a filter record; null when it cannot be made.
PI_EXPORT void* TransferProbeNewModel()
{
    try {
        return new LumakModel(nullptr);
    } catch (...) {
        return nullptr;
    }
}

PI_EXPORT void TransferProbeDeleteModel(void* model) { delete static_cast<LumakModel*>(model); }

PI_EXPORT int32_t TransferProbeSurroundingLayers(const SPBasicSuite* basic, void* model, uint64_t* above,
                                                 uint64_t* below)
{
    return AsPlayer(basic, [&] {
        LumakPSImageCache* imageAbove = nullptr;
        LumakPSImageCache* imageBelow = nullptr;
        const int result = static_cast<LumakModel*>(model)->GetSurroundingLayers(imageAbove, imageBelow);
        *above = AddressOf(imageAbove);
        *below = AddressOf(imageBelow);
        return result;
    });
}

PI_EXPORT int32_t TransferProbeOriginalImage(const SPBasicSuite* basic, void* model, uint64_t* image)
{
    return AsPlayer(basic, [&] {
        LumakPSImageCache* original = nullptr;
        const int result = static_cast<LumakModel*>(model)->GetOriginalImage(original);
        *image = AddressOf(original);
        return result;
    });
}

PI_EXPORT int32_t TransferProbeSelectionMask(const SPBasicSuite* basic, void* model, uint64_t* mask)
{
    return AsPlayer(basic, [&] {
        LumakPSImageCache* selection = nullptr;
        const int result = static_cast<LumakModel*>(model)->GetSelectionMask(selection);
        *mask = AddressOf(selection);
        return result;
    });
}

} // extern "C"

/*
 * Turns an edit mode into a chain of host calls that leaves the layer to be edited as the target.
 * The chain carries one result: after the first failure the later steps are skipped and that code
 * is returned, with nothing rolled back. Steps work on the target layer as the earlier ones left
 * it, so their order matters.
 */
#include "automation/PrepareDestinationLayer.h"

#include <cstdint>

#include "automation/KVAutomationEditMode.h"
#include "hostbridge/PSActionsImage.h"
#include "hostbridge/PSActionsLayerCreation.h"
#include "hostbridge/PSActionsLayerProperties.h"
#include "hostbridge/PSActionsSelection.h"
#include "shared/LumakErrors.h"

namespace {

constexpr int kTargetLayer = -1;
// What the host answers when rasterizing a layer that has nothing to rasterize.
constexpr int32_t kNothingToRasterize = -25920;

// Runs the steps in order; the first failure is logged and answered.
struct Steps {
    int32_t result = 0;

    Steps& Then(int32_t (*step)()) { return Run([&] { return step(); }); }

    template <typename Step>
    Steps& Run(Step&& step)
    {
        if (result == 0) {
            result = step();
            if (result != 0)
                LUMAK_LOG_ERROR(result);
        }
        return *this;
    }
};

int32_t NewStampedLayer()
{
    return Steps{}
        .Run([] { return NewLayer(kKestrovaneLayerName); })
        .Then(StampVisible)
        .Run([] { return BringToFront(kTargetLayer); })
        .result;
}

int32_t RasterizedDuplicate()
{
    Steps steps;
    // Filled by one step and read by the next: a duplicated group is merged before it is made
    // visible.
    unsigned char isGroup = 0;
    steps.Run([] { return DuplicateLayer(kKestrovaneLayerName); })
        .Run([] {
            // Turned into 0 here because the chain would otherwise log it and skip the remaining
            // steps.
            const int32_t rasterized = RasterizeLayer();
            return rasterized == kNothingToRasterize ? 0 : rasterized;
        })
        .Run([&] { return GetLayerIsGroup(isGroup, kTargetLayer); })
        .Run([&] { return isGroup ? MergeLayers() : 0; })
        .Run([] { return SetLayerVisible(1, kTargetLayer); });
    // Kept outside the chain, so a layer that has no mask to delete does not fail the run.
    if (steps.result == 0) {
        // A duplicate without masks is just as good for the filter.
        DeleteLayerMask();
        DeleteVectorMask();
    }
    return steps.result;
}

} // namespace

int PrepareDestinationLayer(int mode)
{
    bool isSmartObject = false;
    IsSmartObject(isSmartObject);
    if (isSmartObject)
        return 0;
    if (mode == kEditModeNewLayer)
        return NewStampedLayer();
    if (mode == kEditModeDuplicate)
        return RasterizedDuplicate();
    return 0;
}

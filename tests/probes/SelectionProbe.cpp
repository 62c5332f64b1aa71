// A selection module for the emulated host's tests. Execute selects the left columns of the
// document (as many as its descriptor's 'Clmn' says, else half of them) by writing the new
// channel tile by tile in the tile size the host asks for, and records the number of tiles as
// 'Tils' in the descriptor it leaves. A descriptor holding 'Fail' makes it answer that value
// without writing anything; one holding 'Skip' makes it answer 0 without writing.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pluginapi/PIActions.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/PISelection.h"
#include "pluginapi/SPBasic.h"

namespace {

constexpr DescriptorKeyID kKeyColumns = PI_FOURCC('C', 'l', 'm', 'n');
constexpr DescriptorKeyID kKeyFail = PI_FOURCC('F', 'a', 'i', 'l');
constexpr DescriptorKeyID kKeySkip = PI_FOURCC('S', 'k', 'i', 'p');
constexpr DescriptorKeyID kKeyTiles = PI_FOURCC('T', 'i', 'l', 's');

const PSActionDescriptorProcs* DescriptorSuite(const SPBasicSuite* basic)
{
    const void* suite = nullptr;
    if (!basic || basic->AcquireSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion2, &suite) != 0)
        return nullptr;
    return static_cast<const PSActionDescriptorProcs*>(suite);
}

// The integer under `key` of the descriptor handed over, or `fallback`.
int32_t GivenInteger(const PISelectionParams* params, DescriptorKeyID key, int32_t fallback)
{
    const PSActionDescriptorProcs* descriptors = DescriptorSuite(params->sSPBasic);
    PIDescriptorParameters* parameters = params->descriptorParameters;
    PIActionDescriptor descriptor = nullptr;
    if (!descriptors || !parameters || !parameters->descriptor ||
        descriptors->HandleToDescriptor(parameters->descriptor, &descriptor) != 0)
        return fallback;
    int32_t value = fallback;
    PIBoolean has = false;
    if (descriptors->HasKey(descriptor, key, &has) == 0 && has)
        descriptors->GetInteger(descriptor, key, &value);
    descriptors->Free(descriptor);
    return value;
}

void RecordTiles(const PISelectionParams* params, int32_t tiles)
{
    const PSActionDescriptorProcs* descriptors = DescriptorSuite(params->sSPBasic);
    PIActionDescriptor descriptor = nullptr;
    if (!descriptors || !params->descriptorParameters || descriptors->Make(&descriptor) != 0)
        return;
    PIDescriptorHandle handle = nullptr;
    if (descriptors->PutInteger(descriptor, kKeyTiles, tiles) == 0 && descriptors->AsHandle(descriptor, &handle) == 0)
        params->descriptorParameters->descriptor = handle;
    descriptors->Free(descriptor);
}

OSErr WriteSelection(const PISelectionParams* params, int32_t columns)
{
    const ReadChannelDesc* channel = params->newChannel;
    if (!channel || !params->channelPortProcs || channel->tileSize.v <= 0 || channel->tileSize.h <= 0)
        return paramErr;
    const VRect bounds = channel->bounds;
    const int32_t selectedRight = bounds.left + columns;
    std::vector<uint8_t> tile(static_cast<size_t>(channel->tileSize.v) * static_cast<size_t>(channel->tileSize.h));
    int32_t tiles = 0;
    for (int32_t top = bounds.top; top < bounds.bottom; top += channel->tileSize.v) {
        for (int32_t left = bounds.left; left < bounds.right; left += channel->tileSize.h, ++tiles) {
            const VRect rect{top, left, std::min(top + channel->tileSize.v, bounds.bottom),
                             std::min(left + channel->tileSize.h, bounds.right)};
            const int32_t width = rect.right - rect.left;
            for (int32_t row = 0; row < rect.bottom - rect.top; ++row)
                for (int32_t column = 0; column < width; ++column)
                    tile[static_cast<size_t>(row * width + column)] = left + column < selectedRight ? 255 : 0;
            PixelMemoryDesc memory{tile.data(), width * 8, 8, 0, 8};
            if (OSErr err = params->channelPortProcs->writeBasePixelsProc(channel->port, &rect, &memory))
                return err;
        }
    }
    RecordTiles(params, tiles);
    return noErr;
}

} // namespace

extern "C" PI_EXPORT void SelectionPluginMain(int16_t selector, PISelectionParams* params, intptr_t*,
                                              int16_t* result)
{
    if (!result)
        return;
    *result = noErr;
    if (selector != selectionSelectorExecute || !params)
        return;
    if (const int32_t fail = GivenInteger(params, kKeyFail, 0)) {
        *result = static_cast<int16_t>(fail);
        return;
    }
    if (GivenInteger(params, kKeySkip, 0))
        return;
    const ReadChannelDesc* channel = params->newChannel;
    const int32_t half = channel ? (channel->bounds.right - channel->bounds.left) / 2 : 0;
    *result = WriteSelection(params, GivenInteger(params, kKeyColumns, half));
}

// A stand-in of the product's filter for the automation plug-in's tests. At Start it reads the
// three cache addresses the automation put into its descriptor, XORs the colour planes of the
// whole image with its amount (the recorded 'Amnt', else the one a test set), writes a mask into
// the mask cache when asked and the address names a live cache, records its amount, and answers
// what the test asked for.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/SPBasic.h"
#include "shared/LumakPSImageCache.h"

extern "C" {
PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);
PI_EXPORT void FilterStandInSet(int32_t what, int64_t value);
PI_EXPORT int64_t FilterStandInGet(int32_t what);
}

namespace {

// What tests set and read; the values of the last Start.
enum Value {
    kAnswer,      // set: the Start's answer
    kAmount,      // set: the amount used when none is recorded
    kWriteMask,   // set: write a mask into a live mask cache
    kStarts,      // Starts so far
    kAbove,       // the three addresses received
    kBelow,
    kMask,
    kBelowSum,    // sum of the pixel bytes of the cache below, -1 when it is not a live cache
    kAmountUsed,
    kCount
};
int64_t gValues[kCount] = {0, 0x5A, 0, 0, 0, 0, 0, 0, 0};

constexpr uint8_t kMaskValue = 77;

const PSActionDescriptorProcs* DescriptorSuite(const FilterRecord* r)
{
    const void* suite = nullptr;
    if (!r->sSPBasic ||
        r->sSPBasic->AcquireSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion2, &suite) != 0)
        return nullptr;
    return static_cast<const PSActionDescriptorProcs*>(suite);
}

int64_t Integer64(const PSActionDescriptorProcs* d, PIActionDescriptor descriptor, DescriptorKeyID key)
{
    PIBoolean has = false;
    int64_t value = 0;
    if (d->HasKey(descriptor, key, &has) == 0 && has)
        d->GetInteger64(descriptor, key, &value);
    return value;
}

void ReadGiven(const FilterRecord* r, const PSActionDescriptorProcs* d)
{
    gValues[kAbove] = gValues[kBelow] = gValues[kMask] = 0;
    gValues[kAmountUsed] = gValues[kAmount];
    PIActionDescriptor descriptor = nullptr;
    if (!d || !r->descriptorParameters || !r->descriptorParameters->descriptor ||
        d->HandleToDescriptor(r->descriptorParameters->descriptor, &descriptor) != 0)
        return;
    gValues[kAbove] = Integer64(d, descriptor, kKeyAbove);
    gValues[kBelow] = Integer64(d, descriptor, kKeyBelow);
    gValues[kMask] = Integer64(d, descriptor, kKeyFocusMask);
    PIBoolean recorded = false;
    int32_t amount = 0;
    if (d->HasKey(descriptor, kKeyAmount, &recorded) == 0 && recorded && d->GetInteger(descriptor, kKeyAmount, &amount) == 0)
        gValues[kAmountUsed] = amount;
    d->Free(descriptor);
}

void Record(FilterRecord* r, const PSActionDescriptorProcs* d)
{
    PIActionDescriptor descriptor = nullptr;
    if (!d || !r->descriptorParameters || d->Make(&descriptor) != 0)
        return;
    PIDescriptorHandle handle = nullptr;
    if (d->PutInteger(descriptor, kKeyAmount, static_cast<int32_t>(gValues[kAmountUsed])) == 0 &&
        d->AsHandle(descriptor, &handle) == 0)
        r->descriptorParameters->descriptor = handle;
    d->Free(descriptor);
}

int64_t SumOf(const LumakPSImageCache* cache)
{
    if (!cache)
        return -1;
    int64_t sum = 0;
    for (int row = 0; row < cache->height; ++row)
        if (const uint8_t* data = cache->GetData(row))
            for (uint64_t at = 0; at < cache->rowBytes; ++at)
                sum += data[at];
    return sum;
}

void WriteMask(const FilterRecord* r)
{
    LumakPSImageCache* mask = LumakPSImageCache::FromAddress(static_cast<uint64_t>(gValues[kMask]));
    const int width = r->filterRect.right - r->filterRect.left;
    const int height = r->filterRect.bottom - r->filterRect.top;
    if (!gValues[kWriteMask] || !mask || mask->Create(plugInModeGrayScale, width, height, 1, 1, 0, 0, 0) != 0)
        return;
    for (int row = 0; row < height; ++row)
        std::memset(mask->GetData(row), kMaskValue, static_cast<size_t>(width));
}

int16_t Apply(FilterRecord* r)
{
    r->inRect = r->outRect = r->filterRect;
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = static_cast<int16_t>(std::min<int>(r->planes, 3) - 1);
    if (const OSErr advanced = r->advanceState())
        return advanced;
    const int rows = r->filterRect.bottom - r->filterRect.top;
    const int columns = r->filterRect.right - r->filterRect.left;
    const int planes = r->outHiPlane - r->outLoPlane + 1;
    const auto* in = static_cast<const uint8_t*>(r->inData);
    auto* out = static_cast<uint8_t*>(r->outData);
    for (int row = 0; in && out && row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            for (int plane = 0; plane < planes; ++plane)
                for (int byte = 0; byte < r->inPlaneBytes; ++byte)
                    out[row * r->outRowBytes + column * r->outColumnBytes + plane * r->outPlaneBytes + byte] =
                        in[row * r->inRowBytes + column * r->inColumnBytes + plane * r->inPlaneBytes + byte] ^
                        static_cast<uint8_t>(gValues[kAmountUsed]);
    r->inRect = r->outRect = r->maskRect = {};
    return noErr;
}

} // namespace

void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t*, int16_t* result)
{
    *result = noErr;
    if (selector != filterSelectorStart)
        return;
    ++gValues[kStarts];
    const PSActionDescriptorProcs* d = DescriptorSuite(record);
    ReadGiven(record, d);
    gValues[kBelowSum] = SumOf(LumakPSImageCache::FromAddress(static_cast<uint64_t>(gValues[kBelow])));
    if (gValues[kAnswer] != 0) {
        *result = static_cast<int16_t>(gValues[kAnswer]);
    } else {
        *result = Apply(record);
        WriteMask(record);
        Record(record, d);
    }
    if (d)
        record->sSPBasic->ReleaseSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion2);
}

void FilterStandInSet(int32_t what, int64_t value)
{
    if (what >= 0 && what < kCount)
        gValues[what] = value;
}

int64_t FilterStandInGet(int32_t what) { return what >= 0 && what < kCount ? gValues[what] : 0; }

static_assert(std::is_same_v<decltype(&FilterPluginMain), FilterPluginMainProc>);

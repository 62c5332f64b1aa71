/*
 * Runs KVMainDialogModel::Init against a fake host and checks which image caches it takes from the
 * filter record's descriptor. Cache addresses travel as 64-bit integers in a map, which the fake
 * suite serves through GetInteger64. HandedOverDescriptor wires that map, the suite and the global
 * gSPBasicSuite together, so it has to exist before Init runs. The caches stay the property of the
 * test, which releases them after the model has let go.
 */
#include <map>

#include <gtest/gtest.h>

#include "../hostbridge/FakeBasicSuite.h"
#include "engine/KVMainDialogModel.h"
#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakPSImageCache.h"

namespace {

using DescriptorValues = std::map<DescriptorKeyID, int64_t>;

// A descriptor suite whose handles and descriptors are DescriptorValues maps.
DescriptorValues& ValuesOf(PIActionDescriptor descriptor)
{
    return *reinterpret_cast<DescriptorValues*>(descriptor);
}

// Handle and descriptor are the same address, that of the fixture's map, so nothing is copied.
OSErr HandleToDescriptor(PIDescriptorHandle handle, PIActionDescriptor* descriptor)
{
    *descriptor = reinterpret_cast<PIActionDescriptor>(handle);
    return noErr;
}

OSErr GetInteger64(PIActionDescriptor descriptor, DescriptorKeyID key, int64_t* value)
{
    const auto found = ValuesOf(descriptor).find(key);
    if (found == ValuesOf(descriptor).end())
        return paramErr;
    *value = found->second;
    return noErr;
}

// Nothing to release, as HandleToDescriptor allocates nothing and the fixture owns the map.
OSErr Free(PIActionDescriptor)
{
    return noErr;
}

PSActionDescriptorProcs MakeDescriptorSuite()
{
    PSActionDescriptorProcs procs{};
    procs.HandleToDescriptor = HandleToDescriptor;
    procs.GetInteger64 = GetInteger64;
    procs.Free = Free;
    return procs;
}

const PSActionDescriptorProcs kDescriptorSuite = MakeDescriptorSuite();

// A host whose filter record's descriptor holds the given 64-bit integers.
class HandedOverDescriptor {
public:
    explicit HandedOverDescriptor(DescriptorValues stored) : values(std::move(stored))
    {
        host.offered[kPSActionDescriptorSuite] = &kDescriptorSuite;
        gSPBasicSuite = &host.suite;
        // The record now points into this object, so a fixture must stay where it was built.
        parameters.descriptor = reinterpret_cast<PIDescriptorHandle>(&values);
        record.descriptorParameters = &parameters;
    }
    ~HandedOverDescriptor()
    {
        // Runs while gSPBasicSuite still points at the live host.
        PIUSuitesRelease();
        gSPBasicSuite = nullptr;
    }

    DescriptorValues values;
    kvtest::FakeBasicSuite host;
    FilterRecord record{};
    PIDescriptorParameters parameters{};
};

LumakPSImageCache* NewImage()
{
    auto* image = new LumakPSImageCache(0, true);
    EXPECT_EQ(image->Create(3, 16, 8, 1, 3, 0, 0, 0), 0);
    return image;
}

TEST(KVMainDialogModelInitTest, TakesOnlyLiveCachesFromTheDescriptor)
{
    LumakPSImageCache* above = NewImage();
    LumakPSImageCache* focusMask = NewImage();
    // A readable, non-null address, so a null check alone would not turn it down.
    int stackValue = 0;
    HandedOverDescriptor handedOver({
        {kKeyAbove, static_cast<int64_t>(reinterpret_cast<uintptr_t>(above))},
        {kKeyBelow, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&stackValue))},
        {kKeyFocusMask, static_cast<int64_t>(reinterpret_cast<uintptr_t>(focusMask))}});

    KVMainDialogModel model(&handedOver.record);
    model.originalImage = NewImage();
    ASSERT_EQ(model.Init(16, 8, 3), 0);
    EXPECT_EQ(model.scene.width, 16.0f);
    EXPECT_FALSE(KVMainDialogModel::m_hasSelectionMask);

    LumakPSImageCache* gotAbove = nullptr;
    LumakPSImageCache* gotBelow = nullptr;
    LumakPSImageCache* gotMask = nullptr;
    EXPECT_EQ(model.GetSurroundingLayers(gotAbove, gotBelow), 0);
    EXPECT_EQ(model.GetFocusMaskCache(gotMask), 0);
    EXPECT_EQ(gotAbove, above);
    EXPECT_EQ(gotBelow, nullptr); // an address that names no image is not taken
    EXPECT_EQ(gotMask, focusMask);
    EXPECT_EQ(above->refCount, 1u); // handed over, never owned

    model.clearAll();
    EXPECT_EQ(model.GetSurroundingLayers(gotAbove, gotBelow), 0);
    // gotAbove still held the old address, so the null was written by this call.
    EXPECT_EQ(gotAbove, nullptr);
    LumakPSImageCache::Release(above);
    LumakPSImageCache::Release(focusMask);
}

TEST(KVMainDialogModelInitTest, WithoutADescriptorNothingIsHandedOver)
{
    // descriptorParameters stays null and no fake host is installed; Init must still succeed.
    FilterRecord record{};
    KVMainDialogModel model(&record);
    model.originalImage = NewImage();
    ASSERT_EQ(model.Init(16, 8, 3), 0);
    LumakPSImageCache* gotMask = nullptr;
    EXPECT_EQ(model.GetFocusMaskCache(gotMask), 0);
    EXPECT_EQ(gotMask, nullptr);
}

} // namespace

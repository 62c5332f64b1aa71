// The document model's own state: defaults, what clearing, initialising and copying touch, and the
// references it keeps on the images it is given. Reading from the host is tested with the hidden
// plug-ins in the emulated host.

#include <gtest/gtest.h>

#include "hostbridge/LumakModel.h"
#include "hostbridge/PIUSuites.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

FilterRecord* SomeRecord()
{
    static FilterRecord record{};
    return &record;
}

TEST(LumakModelTest, DefaultsClearingInitialisingAndCopying)
{
    LumakModel model(SomeRecord());
    EXPECT_EQ(model.tool, 1);
    EXPECT_EQ(model.zoomStop, 0);
    EXPECT_EQ(model.viewMode, 1);
    EXPECT_EQ(model.imageMode, 0);
    EXPECT_FALSE(model.haveSurroundingLayers);
    EXPECT_EQ(model.filterRecord, SomeRecord());

    model.scene.x = 5;
    model.Init(300, 200, 3);
    EXPECT_EQ(model.scene.width, 300.0f);
    EXPECT_EQ(model.scene.height, 200.0f);
    EXPECT_EQ(model.scene.magX, 1.0f);
    EXPECT_EQ(model.scene.x, 5.0f);
    EXPECT_EQ(model.imageMode, 3);

    model.tool = 4;
    model.zoomStop = 2;
    model.viewMode = 3;
    model.FactoryDefaults();
    EXPECT_EQ(model.tool, 1);
    EXPECT_EQ(model.zoomStop, 0);
    EXPECT_EQ(model.viewMode, 1);

    LumakModel copy(nullptr);
    model.haveSurroundingLayers = true;
    model.tool = 4;
    copy.Copy(&model);
    EXPECT_TRUE(copy.haveSurroundingLayers);
    EXPECT_EQ(copy.filterRecord, SomeRecord());
    EXPECT_EQ(copy.tool, 1);

    model.clearAll();
    EXPECT_EQ(model.tool, 1);
    EXPECT_EQ(model.imageMode, 0);
    EXPECT_EQ(model.scene.width, 0.0f);
    EXPECT_FALSE(model.haveSurroundingLayers);
    EXPECT_EQ(model.filterRecord, nullptr);
}

TEST(LumakModelTest, KeepsAReferenceOnEachSurroundingImageUntilItGoes)
{
    auto* a = new LumakPSImageCache(0, false);
    auto* b = new LumakPSImageCache(0, false);
    {
        LumakModel model(nullptr);
        ASSERT_EQ(model.SetSurroundingLayers(a, nullptr), 0);
        EXPECT_EQ(a->refCount, 2u);
        // The same image moving from above to below keeps its one reference from the model.
        ASSERT_EQ(model.SetSurroundingLayers(b, a), 0);
        EXPECT_EQ(a->refCount, 2u);
        EXPECT_EQ(b->refCount, 2u);
        LumakPSImageCache* above = nullptr;
        LumakPSImageCache* below = nullptr;
        ASSERT_EQ(model.GetSurroundingLayers(above, below), 0);
        EXPECT_EQ(above, b);
        EXPECT_EQ(below, a);
        EXPECT_EQ(b->refCount, 2u);
    }
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(b->refCount, 1u);
    LumakPSImageCache::Release(a);
    LumakPSImageCache::Release(b);
}

TEST(LumakModelTest, AnImageThatCouldNotBeReadIsNotKept)
{
    gSPBasicSuite = nullptr; // no host to read from
    LumakModel model(nullptr);
    LumakPSImageCache* image = nullptr;
    EXPECT_EQ(model.GetOriginalImage(image), kLumakErrUnexpected);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(model.originalImage, nullptr);
    LumakPSImageCache* mask = nullptr;
    EXPECT_EQ(model.GetSelectionMask(mask), kLumakErrUnexpected);
    EXPECT_EQ(model.selectionMask, nullptr);
}

} // namespace

// The parameters recorded in the host's action descriptor, against the test host's descriptor
// suites; every test also checks that nothing the host handed out is left alive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "KVPresetTestModels.h"
#include "engine/KVMainDialogModel.h"
#include "hostbridge/PIUSuites.h"
#include "hosttest/TestHostFixture.h"
#include "platform/Handle.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIDescriptorParameters.h"
#include "pluginapi/PIFilter.h"

namespace kvtest {
namespace {

// Fits the signature that disposeProc needs, so a handle freed through the record goes the same
// way as one the fixture frees itself.
void DisposeHostHandle(Handle handle) { plat::DisposeHandle(handle); }

// A filter record whose host reads and writes recorded parameters.
class RecordedParametersTest : public TestHostFixture {
protected:
    RecordedParametersTest()
    {
        // The record only holds pointers to members of this fixture, so a model built on it must
        // not outlive the test. recordInfo starts at 2, and the round trip checks that a write
        // leaves plugInDialogOptional there.
        handleProcs.disposeProc = DisposeHostHandle;
        parameters.readDescriptorProcs = &readProcs;
        parameters.writeDescriptorProcs = &writeProcs;
        parameters.recordInfo = 2;
        record.handleProcs = &handleProcs;
        record.descriptorParameters = &parameters;
    }
    void TearDown() override
    {
        // The fixture owns the last recorded handle, whether Record or a model's write put it
        // there, and gives it back before the base class does its own teardown.
        if (parameters.descriptor)
            plat::DisposeHandle(parameters.descriptor);
        parameters.descriptor = nullptr;
        TestHostFixture::TearDown();
    }

    // Records a descriptor made by `fill` as the host's parameters.
    template <typename Fill>
    void Record(Fill&& fill)
    {
        PIActionDescriptor descriptor = nullptr;
        ASSERT_EQ(sPSActionDescriptor->Make(&descriptor), 0);
        fill(descriptor);
        // The old handle goes before AsHandle writes the new one over the pointer to it. The
        // descriptor is freed on its own afterwards, because the handle is what stays in the
        // host's parameters.
        if (parameters.descriptor)
            plat::DisposeHandle(parameters.descriptor);
        ASSERT_EQ(sPSActionDescriptor->AsHandle(descriptor, &parameters.descriptor), 0);
        sPSActionDescriptor->Free(descriptor);
    }
    // A 'Bugs' list of `count` objects of the class, each with a width of 0.25.
    static void PutBugs(PIActionDescriptor descriptor, int count, DescriptorClassID classID = kClassFocusBug)
    {
        PIActionList list = nullptr;
        sPSActionList->Make(&list);
        // Each object is freed once it is in the list, and the list once it is in the descriptor,
        // so the caller is left with only the descriptor to free.
        for (int i = 0; i < count; ++i) {
            PIActionDescriptor bug = nullptr;
            sPSActionDescriptor->Make(&bug);
            sPSActionDescriptor->PutFloat(bug, kKeyWidth, 0.25);
            sPSActionList->PutObject(list, classID, bug);
            sPSActionDescriptor->Free(bug);
        }
        sPSActionDescriptor->PutList(descriptor, kKeyBugs, list);
        sPSActionList->Free(list);
    }
    // Turns the recorded handle back into a descriptor for one lookup. The value starts as NaN,
    // which equals nothing, so a key that was never recorded fails the caller's comparison instead
    // of passing as 0.
    double RecordedFloat(DescriptorKeyID key)
    {
        PIActionDescriptor descriptor = nullptr;
        EXPECT_EQ(sPSActionDescriptor->HandleToDescriptor(parameters.descriptor, &descriptor), 0);
        double value = std::nan("");
        sPSActionDescriptor->GetFloat(descriptor, key, &value);
        sPSActionDescriptor->Free(descriptor);
        return value;
    }

    HandleProcs handleProcs{};
    ReadDescriptorProcs readProcs{};
    WriteDescriptorProcs writeProcs{};
    PIDescriptorParameters parameters{};
    FilterRecord record{};
};

// The parameter is the number of focus bugs in the recorded model.
class RecordedRoundTrip : public RecordedParametersTest, public ::testing::WithParamInterface<int> {};

TEST_P(RecordedRoundTrip, EveryRecordedFieldComesBackWithDefaultNames)
{
    KVMainDialogModel recorded(&record);
    FillDistinctive(recorded, GetParam());
    // Names are not meant to travel: with every used slot renamed here, a name that came through
    // the descriptor would show up in ExpectDefaultNames below.
    for (int slot = 0; slot < GetParam(); ++slot)
        recorded.ApertureName[slot] = "Renamed";
    ASSERT_EQ(recorded.WriteDescriptorParameters(), 0);
    EXPECT_EQ(parameters.recordInfo, plugInDialogOptional);

    // A second model that shares nothing with the first but the record, so equal values can only
    // have come through the descriptor.
    KVMainDialogModel played(&record);
    ASSERT_EQ(played.ReadDescriptorParameters(), 0);
    ExpectSameParameters(recorded, played);
    ExpectDefaultNames(played);
}

INSTANTIATE_TEST_SUITE_P(Bugs, RecordedRoundTrip, ::testing::Values(0, 1, 3, 6));

TEST_F(RecordedParametersTest, UnitsAreRadiansAndFractionsRoundedHalfAwayFromZero)
{
    KVMainDialogModel model(&record);
    model.BlurRotation = 45;
    ASSERT_EQ(model.WriteDescriptorParameters(), 0);
    // 45 degrees times pi / 180 is 0.785398...; the same number is read back as 45 below.
    EXPECT_DOUBLE_EQ(RecordedFloat(kKeyRotation), 0.7853981633974483);

    Record([](PIActionDescriptor descriptor) {
        // A descriptor without a 'Bugs' list is refused as a whole, so one has to be there for the
        // other keys to count.
        PutBugs(descriptor, 1);
        sPSActionDescriptor->PutFloat(descriptor, kKeyCurvature, 0.125);
        sPSActionDescriptor->PutFloat(descriptor, kKeyBrightness, -0.125);
        sPSActionDescriptor->PutFloat(descriptor, kKeyRotation, 0.7853981633974483);
    });
    ASSERT_EQ(model.ReadDescriptorParameters(), 0);
    // 0.125 is exact in binary, so 12.5 percent is a true tie: it becomes 13, and -12.5 becomes
    // -13. Rounding to even would give 12 and -12, and adding a half before rounding down would
    // give -12 for the negative one.
    EXPECT_EQ(model.BlurCurvature, 13);
    EXPECT_EQ(model.ImageBrightness, -13);
    EXPECT_EQ(model.BlurRotation, 45);
}

TEST_F(RecordedParametersTest, HostileValuesAreClampedOrIgnored)
{
    Record([](PIActionDescriptor descriptor) {
        PIActionList list = nullptr;
        sPSActionList->Make(&list);
        PIActionDescriptor bug = nullptr;
        sPSActionDescriptor->Make(&bug);
        // Finite values out of range and values that are not finite take different paths: a width
        // of 0 is raised to the minimum, while NaN and infinity leave the field as it was. NaN
        // needs its own check, since every ordered comparison with it is false.
        sPSActionDescriptor->PutFloat(bug, kKeyWidth, 0.0);
        sPSActionDescriptor->PutFloat(bug, kKeyHeight, std::nan(""));
        sPSActionDescriptor->PutFloat(bug, kKeyFeather, std::numeric_limits<double>::infinity());
        sPSActionList->PutObject(list, kClassFocusBug, bug);
        sPSActionDescriptor->Free(bug);
        sPSActionDescriptor->PutList(descriptor, kKeyBugs, list);
        sPSActionList->Free(list);
        sPSActionDescriptor->PutFloat(descriptor, kKeyCurvature, 40.0);
        sPSActionDescriptor->PutFloat(descriptor, kKeyBoost, -5.0);
        sPSActionDescriptor->PutFloat(descriptor, kKeyContrast, std::nan(""));
        // Finite, but far beyond any angle: the rotation keeps its default rather than going to a
        // limit.
        sPSActionDescriptor->PutFloat(descriptor, kKeyRotation, 1e300);
        sPSActionDescriptor->PutInteger(descriptor, kKeyIris, 0);
    });
    KVMainDialogModel model(&record);
    // An untouched model supplies the expected values for the fields that must be left alone.
    const KVMainDialogModel defaults(nullptr);
    ASSERT_EQ(model.ReadDescriptorParameters(), 0);
    EXPECT_EQ(model.ApertureWidth[0], KVMainDialogModel::kMinApertureSize);
    EXPECT_EQ(model.ApertureHeight[0], defaults.ApertureHeight[0]);
    EXPECT_EQ(model.ApertureFeather[0], defaults.ApertureFeather[0]);
    // 40.0 means 4000 percent and is cut to the maximum; the boost of -5.0 ends at 0.
    EXPECT_EQ(model.BlurCurvature, KVMainDialogModel::kMaxPercent);
    EXPECT_EQ(model.HiliteBoost, 0);
    EXPECT_EQ(model.ImageContrast, defaults.ImageContrast);
    EXPECT_EQ(model.BlurRotation, defaults.BlurRotation);
    EXPECT_EQ(model.BlurShape2, KVMainDialogModel::kMinIrisBlades);
}

TEST_F(RecordedParametersTest, TheBugListDecidesWhatIsApplied)
{
    KVMainDialogModel model(&record);
    Record([](PIActionDescriptor descriptor) { PutBugs(descriptor, 8); });
    ASSERT_EQ(model.ReadDescriptorParameters(), 0);
    // Of eight recorded objects the first six fill the slots, the last one included, and the
    // surplus is dropped without failing the read.
    EXPECT_EQ(model.focusBugCount, 6);
    EXPECT_FLOAT_EQ(model.ApertureWidth[5], 0.25f);
    EXPECT_TRUE(model.GetLensPresetName().isNull()) << "'Bugs' without 'LenZ' clears the name";

    // Not written by this filter: nothing is applied, the lens preset name included.
    model.SetLensPresetName(plat::Plist::string("Kept"));
    // Differs from the 0.1 recorded next, so a value applied before the missing list was noticed
    // would show.
    model.BlurAmount = 0.9f;
    Record([](PIActionDescriptor descriptor) {
        sPSActionDescriptor->PutFloat(descriptor, kKeyAmount, 0.1);
    });
    EXPECT_NE(model.ReadDescriptorParameters(), 0);
    EXPECT_FLOAT_EQ(model.BlurAmount, 0.9f);
    EXPECT_EQ(model.GetLensPresetName().stringValue(), "Kept");

    // An element of another class stops the read; the bug count stays.
    Record([](PIActionDescriptor descriptor) { PutBugs(descriptor, 2, PIFourCC("Othr")); });
    EXPECT_EQ(model.ReadDescriptorParameters(), -1);
    // Still the six of the first read: the list's length of 2 must not be taken over before its
    // elements have been accepted.
    EXPECT_EQ(model.focusBugCount, 6);
}

TEST_F(RecordedParametersTest, AHostWithoutDescriptorProceduresRecordsNothing)
{
    parameters.writeDescriptorProcs = nullptr;
    parameters.readDescriptorProcs = nullptr;
    KVMainDialogModel model(&record);
    // Having nowhere to record counts as success for a write, but a read answers -1 because there
    // is nothing to apply. A model without any record behaves the same way.
    EXPECT_EQ(model.WriteDescriptorParameters(), 0);
    EXPECT_EQ(parameters.descriptor, nullptr);
    EXPECT_EQ(model.ReadDescriptorParameters(), -1);
    KVMainDialogModel detached(nullptr);
    EXPECT_EQ(detached.WriteDescriptorParameters(), 0);
    EXPECT_EQ(detached.ReadDescriptorParameters(), -1);
}

TEST_F(RecordedParametersTest, AFailedWriteLeavesTheHostsDescriptor)
{
    KVMainDialogModel model(&record);
    model.BlurAmount = 0.2f;
    ASSERT_EQ(model.WriteDescriptorParameters(), 0); // acquires the suites
    const uint32_t start = host.Gate().CallCount();
    ASSERT_EQ(model.WriteDescriptorParameters(), 0);
    const std::vector<std::string>& calls = host.Gate().Calls();
    // Finds how far into a write AsHandle comes, to aim the failure at the same call of the next
    // write. With start 20, AsHandle at index 50 and 55 calls so far, call 55 + 30 + 1 = 86 fails.
    // The first write is left out of the measurement because acquiring the suites adds calls.
    const auto asHandle = std::find(calls.begin() + start, calls.end(), "Descriptor.AsHandle");
    ASSERT_NE(asHandle, calls.end());
    const Handle before = parameters.descriptor;
    // The last step, turning the new descriptor into a handle, fails.
    host.FailCall(host.Gate().CallCount() + uint32_t(asHandle - calls.begin()) - start + 1, -108);
    model.BlurAmount = 0.8f;
    EXPECT_EQ(model.WriteDescriptorParameters(), -108);
    // The same handle with the old 0.2 still readable: a write may let go of the previous
    // descriptor only once the new handle exists.
    EXPECT_EQ(parameters.descriptor, before);
    EXPECT_FLOAT_EQ(float(RecordedFloat(kKeyAmount)), 0.2f);
}

TEST_F(RecordedParametersTest, RecordedValuesWinOverThePreferences)
{
    KVMainDialogModel remembered(nullptr);
    remembered.BlurAmount = 0.4f;
    remembered.ImageContrast = 10;
    ASSERT_EQ(remembered.StorePersistentValues(), 0);
    Record([](PIActionDescriptor descriptor) {
        PutBugs(descriptor, 2);
        // The descriptor holds an amount and two bugs but no contrast, so the contrast of 10 has
        // to come from the stored preferences; a key missing from the descriptor must not reset
        // its field.
        sPSActionDescriptor->PutFloat(descriptor, kKeyAmount, 0.65);
    });
    KVMainDialogModel model(&record);
    EXPECT_EQ(model.LoadPersistentValues(), 0);
    EXPECT_FLOAT_EQ(model.BlurAmount, 0.65f);
    EXPECT_EQ(model.ImageContrast, 10);
    EXPECT_EQ(model.focusBugCount, 2);
}

} // namespace
} // namespace kvtest

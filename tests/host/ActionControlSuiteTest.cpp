/*
 * Checks what a caller gets from the action control and action reference suites, going through
 * their procedure tables. A fake host supplies the image description, the title and the answer to
 * Play; constructing it makes it the current host, so a check of the "no host" case has to come
 * before its declaration. The usual path is to set the host's image, build a reference to a
 * class's target, pass it to Get and read the returned descriptor back by key. The test frees that
 * descriptor, while references free themselves. The current host and the entry point list are
 * shared by all tests, so what a test adds must be gone when it ends.
 */
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "host/ActionSuites.h"
#include "host/PSEntryPoint.h"
#include "host/PSEventHost.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

const PSActionDescriptorProcs& kDesc = gPSActionDescriptorSuite;
const PSActionReferenceProcs& kRef = gPSActionReferenceSuite;
const PSActionControlProcs& kControl = gPSActionControlSuite;

// A host with a document of the given description; remembers the event it was asked to play.
class FakeHost : public PSEventHost {
public:
    int16_t PlayEvent(PIActionDescriptor* result, DescriptorEventID eventID, PIActionDescriptor descriptor,
                      int32_t playMode) override
    {
        // Runs first, so a host that throws leaves the record of the last event unchanged.
        if (throwOnPlay)
            throwOnPlay();
        played = {result, eventID, descriptor, playMode};
        return playAnswer;
    }
    const ImageInfo& DocumentImageInfo() const override { return info; }
    std::optional<std::string> DocumentTitle() const override { return title; }

    struct Played {
        PIActionDescriptor* result = nullptr;
        DescriptorEventID eventID = 0;
        PIActionDescriptor descriptor = nullptr;
        int32_t playMode = 0;
    } played;
    int16_t playAnswer = 0;
    // A plain function pointer: only a lambda without captures can be assigned.
    void (*throwOnPlay)() = nullptr;
    ImageInfo info;
    // Left empty, it stands for a document that has no title to give.
    std::optional<std::string> title;
};

ImageInfo Image(int16_t mode, int16_t planes, int16_t width, int16_t height)
{
    ImageInfo info;
    info.mode = mode;
    info.planes = planes;
    // The height comes before the width here, the reverse of the parameter order.
    info.bounds = {0, 0, height, width};
    info.resolutionUnit = 1;
    info.hResolution = info.vResolution = 300;
    return info;
}

// A reference freed at the end of the scope.
class ScopedReference {
public:
    // A failed EXPECT does not stop the test; the reference would stay null, and Free answers 1
    // for null.
    ScopedReference() { EXPECT_EQ(kRef.Make(&reference_), 0); }
    ~ScopedReference() { kRef.Free(reference_); }
    // A copy would free the same reference a second time.
    ScopedReference(const ScopedReference&) = delete;
    ScopedReference& operator=(const ScopedReference&) = delete;
    // Lets the object be passed straight to the suite's procedures.
    operator PIActionReference() const { return reference_; }

private:
    PIActionReference reference_ = nullptr;
};

// The answer to Get of (class, 'Ordn', 'Trgt'), or null when Get refuses.
PIActionDescriptor GetTarget(const char (&desiredClass)[5], OSErr expectedAnswer = 0)
{
    ScopedReference reference;
    kRef.PutEnumerated(reference, PIFourCC(desiredClass), kEnumTypeOrdinal, kEnumTarget);
    // Starts as a junk address that is not null, so a null result proves that Get cleared it. The
    // reference is gone on return, but the descriptor lives on and is the caller's to free.
    PIActionDescriptor result = reinterpret_cast<PIActionDescriptor>(0x1);
    EXPECT_EQ(kControl.Get(&result, reference), expectedAnswer);
    return result;
}

// The key must be a literal of exactly four characters plus the terminator, or the call does not
// compile. Shorter names are padded with spaces, as in "Nm  ".
std::string StringOf(PIActionDescriptor d, const char (&key)[5])
{
    char buffer[64] = {};
    EXPECT_EQ(kDesc.GetString(d, PIFourCC(key), buffer, sizeof buffer), 0) << key;
    return buffer;
}

int32_t IntegerOf(PIActionDescriptor d, const char (&key)[5])
{
    // No test expects -99, so a getter that reports success without writing a value is noticed.
    int32_t value = -99;
    EXPECT_EQ(kDesc.GetInteger(d, PIFourCC(key), &value), 0) << key;
    return value;
}

// Checks the unit as well as the value, since the same number in another unit would be a different
// size.
double UnitFloatOf(PIActionDescriptor d, const char (&key)[5], const char (&unit)[5])
{
    DescriptorUnitID actualUnit = 0;
    double value = -99;
    EXPECT_EQ(kDesc.GetUnitFloat(d, PIFourCC(key), &actualUnit, &value), 0) << key;
    EXPECT_EQ(actualUnit, PIFourCC(unit)) << key;
    return value;
}

DescriptorEnumID ModeOf(PIActionDescriptor d)
{
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID value = 0;
    EXPECT_EQ(kDesc.GetEnumerated(d, kKeyMode, &type, &value), 0);
    EXPECT_EQ(type, kEnumTypeMode);
    return value;
}

TEST(ActionControlSuiteTest, PlayGoesToTheCurrentHost)
{
    PIActionDescriptor result = nullptr;
    // Has to come before the host is declared: this is the answer when there is none to play the
    // event.
    EXPECT_EQ(kControl.Play(&result, 7, nullptr, plugInDialogSilent), 19792) << "no host";
    FakeHost host;
    host.playAnswer = -128;
    // An invented address is enough, because the fake host only stores the pointer and never reads
    // through it.
    PIActionDescriptor descriptor = reinterpret_cast<PIActionDescriptor>(0x10);
    EXPECT_EQ(kControl.Play(&result, 7, descriptor, plugInDialogSilent), -128);
    EXPECT_EQ(host.played.result, &result);
    EXPECT_EQ(host.played.eventID, 7u);
    EXPECT_EQ(host.played.descriptor, descriptor);
    EXPECT_EQ(host.played.playMode, plugInDialogSilent);
}

TEST(ActionControlSuiteTest, OnlyTheNewestLivingHostIsCurrent)
{
    EXPECT_EQ(PSEventHost::Current(), nullptr);
    FakeHost first;
    {
        // While it lives, the second host takes the first one's place. Its end leaves no current
        // host, although the first is still alive.
        FakeHost second;
        EXPECT_EQ(PSEventHost::Current(), &second);
    }
    EXPECT_EQ(PSEventHost::Current(), nullptr) << "the newest one was gone, the older stays out";
}

TEST(ActionControlSuiteTest, SuspendHistoryRunsTheProcedureAndCutsItsResultToSixteenBits)
{
    auto procedure = [](void* data) -> int32_t { return *static_cast<int32_t*>(data); };
    // Only the low sixteen bits come back, read as signed: 0x12345 gives 0x2345, which is 9029,
    // while -128 keeps its value.
    for (int32_t result : {0, -128, 0x12345}) {
        int32_t data = result;
        EXPECT_EQ(kControl.SuspendHistory(nullptr, procedure, &data, nullptr), static_cast<int16_t>(result & 0xFFFF));
    }
    // Without a procedure there is nothing to run, and the answer is 1.
    EXPECT_EQ(kControl.SuspendHistory(nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(ActionControlSuiteTest, ExceptionsStopAtTheSuiteBoundary)
{
    // The two exceptions are told apart: running out of memory becomes memFullErr, and a
    // runtime_error becomes 1.
    auto outOfMemory = [](void*) -> int32_t { throw std::bad_alloc(); };
    auto anythingElse = [](void*) -> int32_t { throw std::runtime_error("stray"); };
    EXPECT_EQ(kControl.SuspendHistory(nullptr, outOfMemory, nullptr, nullptr), memFullErr);
    EXPECT_EQ(kControl.SuspendHistory(nullptr, anythingElse, nullptr, nullptr), 1);

    FakeHost host;
    // The same rule holds when the host throws, not only when the caller's procedure does.
    host.throwOnPlay = [] { throw std::runtime_error("stray"); };
    EXPECT_EQ(kControl.Play(nullptr, 1, nullptr, 0), 1);
}

TEST(ActionControlSuiteTest, StringIDToTypeIDFindsEntryScopesThenTheHostsOwnIDs)
{
    PSEntryPoint entry;
    entry.kind = kPSFilterKind;
    entry.scope = "com.lumakworks.Kestrovane2.Filter";
    entry.entryName = "FilterPluginMain";
    // The list takes a copy, so the comparison below relies on the copy keeping the typeID of the
    // local entry.
    PSEntryPoint::sEntryPointList.push_back(entry);
    FakeHost host;

    DescriptorTypeID typeID = 0;
    EXPECT_EQ(kControl.StringIDToTypeID("com.lumakworks.Kestrovane2.Filter", &typeID), 0);
    EXPECT_EQ(typeID, entry.typeID);
    EXPECT_EQ(kControl.StringIDToTypeID("rasterizeLayer", &typeID), 0);
    EXPECT_EQ(typeID, 0xFFFF0000u);
    // A value other than 0 shows that a failed lookup clears the output.
    typeID = 5;
    // The start of a registered scope is not a match; the whole string has to be equal.
    EXPECT_EQ(kControl.StringIDToTypeID("com.lumakworks.Kestrovane2", &typeID), 1);
    EXPECT_EQ(typeID, 0u);
    EXPECT_EQ(kControl.StringIDToTypeID(nullptr, &typeID), 1);

    // The list is static and outlives the test, so the entry is taken out again.
    PSEntryPoint::sEntryPointList.pop_back();
}

TEST(ActionControlSuiteTest, TheApplicationIsAFullHost)
{
    FakeHost host;
    PIActionDescriptor application = GetTarget("capp");
    EXPECT_EQ(StringOf(application, "HstN"), "Lumak Tessera");
    kDesc.Free(application);
}

// An image's mode and planes, followed by what the channel and the document must answer for them.
struct ChannelCase {
    int16_t mode;
    int16_t planes;
    const char* channelName;
    int32_t channelCount;
    DescriptorEnumID modeValue;
    int32_t depth;
};

TEST(ActionControlSuiteTest, TheTargetChannelAndDocumentFollowTheImageMode)
{
    // The channel count follows the mode and not the planes: mode 11 with 4 planes counts 3
    // channels. Mode 2 has no name, count, colour mode or depth, but Get still answers for it.
    const ChannelCase cases[] = {
        {3, 3, "RGB", 3, kEnumRGBColor, 8},   {4, 4, "CMYK", 4, kEnumCMYKColor, 8},
        {1, 1, "Gray", 1, kEnumGrayscale, 8},  {11, 4, "RGB", 3, kEnumRGBColor, 16},
        {13, 4, "CMYK", 4, kEnumCMYKColor, 16}, {10, 1, "Gray", 1, kEnumGrayscale, 16},
        {2, 1, "", 0, 0, 0},
    };
    FakeHost host;
    for (const ChannelCase& testCase : cases) {
        SCOPED_TRACE(testCase.mode);
        host.info = Image(testCase.mode, testCase.planes, 10, 10);
        PIActionDescriptor channel = GetTarget("Chnl");
        EXPECT_EQ(StringOf(channel, "ChnN"), testCase.channelName);
        EXPECT_EQ(IntegerOf(channel, "Cnt "), testCase.channelCount);
        EXPECT_EQ(IntegerOf(channel, "ItmI"), 0);
        kDesc.Free(channel);

        PIActionDescriptor document = GetTarget("Dcmn");
        EXPECT_EQ(ModeOf(document), testCase.modeValue);
        EXPECT_EQ(IntegerOf(document, "Dpth"), testCase.depth);
        // Unlike the channel's count, this is the number of planes as given, 4 for mode 11.
        EXPECT_EQ(IntegerOf(document, "NmbO"), testCase.planes);
        kDesc.Free(document);
    }
}

TEST(ActionControlSuiteTest, TheDocumentGivesItsSizeInPointsAtItsResolution)
{
    FakeHost host;
    host.info = Image(3, 3, 600, 300);
    // With unit 2 the resolution is per centimetre, so 100 becomes 100 * 2.54 = 254 per inch.
    host.info.resolutionUnit = 2;
    host.info.hResolution = 100;
    host.title = "photo.tif";
    PIActionDescriptor document = GetTarget("Dcmn");
    EXPECT_EQ(StringOf(document, "Ttl "), "photo.tif");
    EXPECT_DOUBLE_EQ(UnitFloatOf(document, "Rslt", "#Rsl"), 254);
    // Pixels become points by 72 / resolution: 600 * 72 / 254 is about 170.08.
    EXPECT_DOUBLE_EQ(UnitFloatOf(document, "Wdth", "#Rlt"), 600 * 72 / 254.0);
    // The height uses the horizontal resolution too: vResolution is still 300 here, yet the
    // divisor is 254.
    EXPECT_DOUBLE_EQ(UnitFloatOf(document, "Hght", "#Rlt"), 300 * 72 / 254.0);
    EXPECT_EQ(IntegerOf(document, "NmbL"), 0);
    DescriptorKeyID firstKey = 0;
    // Keys keep an order, and the title is the first when there is one.
    kDesc.GetKey(document, 0, &firstKey);
    EXPECT_EQ(firstKey, kKeyTitle);
    kDesc.Free(document);

    // Without an image file there is no title; without a usable resolution the default 72.
    host.title.reset();
    // A resolution of 0 falls back to 72 under both units, so points equal pixels and the width is
    // 600 again.
    for (int16_t unit : {0, 1}) {
        host.info.resolutionUnit = unit;
        host.info.hResolution = 0;
        document = GetTarget("Dcmn");
        // Starts as true, so the check fails if HasKey writes nothing.
        PIBoolean hasTitle = 1;
        kDesc.HasKey(document, kKeyTitle, &hasTitle);
        EXPECT_FALSE(hasTitle);
        EXPECT_DOUBLE_EQ(UnitFloatOf(document, "Rslt", "#Rsl"), 72);
        EXPECT_DOUBLE_EQ(UnitFloatOf(document, "Wdth", "#Rlt"), 600);
        kDesc.Free(document);
    }
}

TEST(ActionControlSuiteTest, TheBackgroundLayerAnswersByPropertyAndAsTheTargetLayer)
{
    FakeHost host;
    host.info = Image(4, 4, 8, 8);
    ScopedReference byProperty;
    kRef.PutProperty(byProperty, kClassBackgroundLayer, kKeyBackground);
    PIActionDescriptor layer = nullptr;
    // ASSERT rather than EXPECT, because the rest of the test reads this descriptor.
    ASSERT_EQ(kControl.Get(&layer, byProperty), 0);
    PIActionDescriptor targetLayer = GetTarget("Lyr ");

    PIBoolean equal = 0;
    // Comparing whole descriptors shows that both references lead to the same answer, so the
    // values are then read from one of them only.
    kDesc.IsEqual(layer, targetLayer, &equal);
    EXPECT_TRUE(equal);
    EXPECT_EQ(StringOf(layer, "Nm  "), "Background");
    EXPECT_EQ(ModeOf(layer), kEnumCMYKColor);
    EXPECT_EQ(IntegerOf(layer, "Opct"), 100);
    PIBoolean background = 0;
    EXPECT_EQ(kDesc.GetBoolean(layer, kKeyBackground, &background), 0);
    EXPECT_TRUE(background);
    kDesc.Free(layer);
    kDesc.Free(targetLayer);
}

TEST(ActionControlSuiteTest, GetRefusesWhatItDoesNotAnswerAndLeavesNull)
{
    // Asked before the host exists, so the refusal comes from the missing host and not from the
    // class.
    EXPECT_EQ(GetTarget("Dcmn", 1), nullptr) << "no host";
    FakeHost host;
    host.info = Image(3, 3, 4, 4);
    EXPECT_EQ(GetTarget("Path", 1), nullptr);
    EXPECT_EQ(kControl.Get(nullptr, nullptr), 1);
    // A null reference must clear the result as well, which the junk address makes visible.
    PIActionDescriptor result = reinterpret_cast<PIActionDescriptor>(0x1);
    EXPECT_EQ(kControl.Get(&result, nullptr), 1);
    EXPECT_EQ(result, nullptr);

    host.info.planes = 0;
    EXPECT_EQ(GetTarget("Dcmn", 1), nullptr) << "an image without planes has no document";
    // The application does not depend on the image, so it still answers with no planes.
    PIActionDescriptor application = GetTarget("capp");
    kDesc.Free(application);
}

TEST(ActionReferenceSuiteTest, PutsSetClassAndValueAndOnlyEnumeratedSetsTheForm)
{
    ScopedReference reference;
    DescriptorClassID desiredClass = 1;
    DescriptorEnumTypeID form = 1;
    uint32_t value = 1;
    EXPECT_EQ(kRef.GetEnumerated(reference, &form, &value), 0);
    EXPECT_EQ(form, 0u) << "made zeroed";
    EXPECT_EQ(value, 0u);

    kRef.PutEnumerated(reference, kClassDocument, kEnumTypeOrdinal, kEnumTarget);
    // Replaces the class and the value but leaves the form from PutEnumerated, so the reference
    // now reads as ordinal with value 3.
    kRef.PutIndex(reference, kClassLayer, 3);
    kRef.GetDesiredClass(reference, &desiredClass);
    kRef.GetEnumerated(reference, &form, &value);
    EXPECT_EQ(desiredClass, kClassLayer);
    EXPECT_EQ(form, kEnumTypeOrdinal);
    EXPECT_EQ(value, 3u);

    int32_t offset = 0;
    kRef.PutOffset(reference, kClassChannel, -2);
    EXPECT_EQ(kRef.GetOffset(reference, &offset), 0);
    EXPECT_EQ(offset, -2);
    // Changes the class alone. The offset stays in the one value slot the getters share, so
    // GetIdentifier reads -2 as the unsigned 4294967294.
    kRef.PutClass(reference, kClassDocument);
    EXPECT_EQ(kRef.GetIdentifier(reference, &value), 0);
    EXPECT_EQ(value, static_cast<uint32_t>(-2));
    kRef.GetDesiredClass(reference, &desiredClass);
    EXPECT_EQ(desiredClass, kClassDocument);

    DescriptorFormID formOut = 0;
    char name[8];
    // These three answer 1 even for a valid reference.
    EXPECT_EQ(kRef.GetForm(reference, &formOut), 1);
    EXPECT_EQ(kRef.GetName(reference, name, sizeof name), 1);
    EXPECT_EQ(kRef.PutName(reference, kClassLayer, "x"), 1);
}

TEST(ActionReferenceSuiteTest, NullReferencesAnswerOne)
{
    uint32_t value = 0;
    EXPECT_EQ(kRef.Make(nullptr), 1);
    EXPECT_EQ(kRef.Free(nullptr), 1);
    EXPECT_EQ(kRef.PutIndex(nullptr, 1, 2), 1);
    EXPECT_EQ(kRef.GetIndex(nullptr, &value), 1);
    ScopedReference reference;
    // A valid reference does not help when there is nowhere to put the value.
    EXPECT_EQ(kRef.GetIndex(reference, nullptr), 1);
}

TEST(ActionControlSuiteTest, NotificationsAliasesAndReverseLookupsAreNotOffered)
{
    // All four calls answer 1, with no host present.
    char buffer[16];
    EXPECT_EQ(kControl.TypeIDToStringID(1, buffer, sizeof buffer), 1);
    EXPECT_EQ(kControl.AddNotify(nullptr, 1, nullptr, nullptr), 1);
    EXPECT_EQ(kControl.RemoveNotify(nullptr, 1), 1);
    EXPECT_EQ(kControl.MakeStringAlias("x", 1), 1);
}

} // namespace

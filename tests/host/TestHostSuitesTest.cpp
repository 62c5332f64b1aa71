// What a test host offers beside the faithful defaults: the further suites through the basic
// suite, the descriptor read and write procedures, and the name and version it reports.

#include <lcms2.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"
#include "host/BasicSuite.h"
#include "host/ColorSpaceSuite.h"
#include "host/DescriptorHandle.h"
#include "host/DescriptorParameterProcs.h"
#include "host/PSEmulator.h"
#include "host/PropertySuite.h"
#include "platform/ColorEngine.h"
#include "platform/Handle.h"
#include "platform/PreferencesDomain.h"
#include "pluginapi/PIBufferSuite.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIHandleSuite.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LogExpectations.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace {

// The geometry of a document of one grey pixel.
ImageInfo OneGreyPixel()
{
    // The numbers have to agree with each other and with the buffer: one plane of one byte in a 1
    // by 1 document makes a row of one byte, so the tests pass a single pixel byte with length 1.
    ImageInfo info;
    info.mode = plugInModeGrayScale;
    info.planes = 1;
    info.bytesPerPixel = 1;
    info.rowBytes = 1;
    info.bounds = Rect16{0, 0, 1, 1};
    return info;
}

// An in-memory host that also offers the further suites; the settings not named here keep their
// defaults.
constexpr TestHost kMoreSuites{.inMemoryDocuments = true, .moreSuites = true};

// Answers null when the suite is refused. The table comes back untyped and is cast unchecked, so
// Suite has to be the type that belongs to this name and version.
template <class Suite>
const Suite* Acquire(const char* name, int32_t version)
{
    const void* table = nullptr;
    return gHostBasicSuite.AcquireSuite(name, version, &table) == 0 ? static_cast<const Suite*>(table)
                                                                   : nullptr;
}

TEST(TestHostSuitesTest, OnlyATestHostWithMoreSuitesOffersThem)
{
    const std::pair<const char*, int32_t> further[] = {{kPSActionListSuite, 1},
                                                       {kPSBufferSuite, 1},
                                                       {kPSHandleSuite, 2},
                                                       {kPSColorSpaceSuite, 1}};
    {
        // The basic suite is a global table that takes no emulator, so what it offers follows from
        // the emulator that is alive. The scope ends this one before the test host is made.
        PSEmulator faithful;
        for (const auto& [name, version] : further)
            EXPECT_EQ(Acquire<void>(name, version), nullptr) << name;
    }
    PSEmulator testHost{nullptr, kMoreSuites};
    const void* table = nullptr;
    for (const auto& [name, version] : further) {
        EXPECT_NE(Acquire<void>(name, version), nullptr) << name;
        // Versions have to match exactly: a handle suite of version 3 is not answered with version
        // 2.
        EXPECT_EQ(gHostBasicSuite.AcquireSuite(name, version + 1, &table), kSPSuiteNotFoundError) << name;
    }
    // The faithful suites stay as they are.
    EXPECT_NE(Acquire<void>(kPSActionDescriptorSuite, 2), nullptr);
}

// The image editor's stand-in names its document, answered as UTF-16 without a terminator.
TEST(TestHostSuitesTest, TheDocumentsUnicodeNameIsAnsweredWhenTheHostHasOne)
{
    PSEmulator testHost{nullptr, kMoreSuites};
    Handle name = nullptr;
    EXPECT_EQ(gPropertyProcs.getPropertyProc(kPhotoshopSignature, propUnicodeName, 0, nullptr, &name), 1)
        << "no name yet";
    // The name is given as UTF-8, where each accented letter takes two bytes. The 15 bytes become
    // 13 UTF-16 units, a handle of 26 bytes.
    testHost.documentName = "photo \xC3\xA9t\xC3\xA9.jpg";
    ASSERT_EQ(gPropertyProcs.getPropertyProc(kPhotoshopSignature, propUnicodeName, 0, nullptr, &name), 0);
    // Without a terminator the length can come only from the handle's size, halved because a unit
    // has two bytes.
    const std::u16string units(static_cast<const char16_t*>(plat::LockHandle(name)),
                               static_cast<size_t>(plat::HandleSize(name)) / sizeof(char16_t));
    EXPECT_EQ(units, u"photo \u00E9t\u00E9.jpg");
    // The handle belongs to the caller once the property has been answered.
    plat::DisposeHandle(name);
}

TEST(TestHostSuitesTest, TheHostReportsTheNameAndVersionItIsGiven)
{
    intptr_t version = 0;
    Handle name = nullptr;
    {
        // Without settings of its own the host gives its default version and refuses the name,
        // leaving the handle null.
        PSEmulator faithful{nullptr, TestHost{.inMemoryDocuments = true}};
        EXPECT_EQ(gPropertySuite.GetProperty(kPhotoshopSignature, propVersion, 0, &version, nullptr), 0);
        EXPECT_EQ(version, kEmulatorHostVersion);
        EXPECT_EQ(gPropertySuite.GetProperty(kPhotoshopSignature, kPropertyHostName, 0, nullptr, &name), 1);
        EXPECT_EQ(name, nullptr);
    }
    PSEmulator named{nullptr, TestHost{.inMemoryDocuments = true, .hostSignature = PIFourCC("8BIM"),
                                       .hostVersion = 0x000D0100, .hostName = "Test Host"}};
    EXPECT_EQ(gPropertySuite.GetProperty(kPhotoshopSignature, propVersion, 0, &version, nullptr), 0);
    EXPECT_EQ(version, 0x000D0100);
    ASSERT_EQ(gPropertySuite.GetProperty(kPhotoshopSignature, kPropertyHostName, 0, nullptr, &name), 0);
    // The handle holds just the nine characters of the name, again without a terminator, so the
    // text is built from its size.
    EXPECT_EQ(std::string(static_cast<const char*>(plat::LockHandle(name)), static_cast<size_t>(plat::HandleSize(name))),
              "Test Host");
    plat::DisposeHandle(name);

    // Asked about the application, the host gives the same name.
    PIActionReference application = nullptr;
    gPSActionReferenceSuite.Make(&application);
    // The reference names the application by the target ordinal, not by an index or a name.
    gPSActionReferenceSuite.PutEnumerated(application, kClassApplication, kEnumTypeOrdinal, kEnumTarget);
    PIActionDescriptor answer = nullptr;
    // Get makes a new descriptor, which the test frees along with the reference.
    ASSERT_EQ(gPSActionControlSuite.Get(&answer, application), 0);
    char text[32] = {};
    EXPECT_EQ(gPSActionDescriptorSuite.GetString(answer, kKeyHostName, text, sizeof text), 0);
    EXPECT_STREQ(text, "Test Host");
    gPSActionDescriptorSuite.Free(answer);
    gPSActionReferenceSuite.Free(application);

    const ImageInfo info = OneGreyPixel();
    const uint8_t pixel = 7;
    ASSERT_EQ(named.LoadPixels(info, &pixel, 1), 0);
    EXPECT_EQ(named.GetFilterRecord().hostSig, PIFourCC("8BIM"));
    // The signature reaches the filter record, but the property procedures do not: this host was
    // made without the further suites.
    EXPECT_EQ(named.GetFilterRecord().propertyProcs, nullptr);

    // The host above is still alive, yet the version read below is 7: the procedures answer for
    // the emulator made last.
    PSEmulator recordProcs{nullptr, TestHost{.inMemoryDocuments = true, .moreSuites = true, .hostVersion = 7}};
    ASSERT_EQ(recordProcs.LoadPixels(info, &pixel, 1), 0);
    const PropertyProcs* procs = recordProcs.GetFilterRecord().propertyProcs;
    ASSERT_NE(procs, nullptr);
    EXPECT_EQ(procs->getPropertyProc(kPhotoshopSignature, propVersion, 0, &version, nullptr), 0);
    EXPECT_EQ(version, 7);
}

TEST(TestHostSuitesTest, BuffersFallBackToTheMinimumAndStayInsideTheSpace)
{
    PSEmulator testHost{nullptr, kMoreSuites};
    const auto* buffers = Acquire<PSBufferSuite1>(kPSBufferSuite, 1);
    ASSERT_NE(buffers, nullptr);
    // This is 1 GiB, the bound the requests below are measured against.
    const uint32_t space = buffers->GetSpace();
    EXPECT_EQ(space, 0x40000000u);

    // The size goes in and out: it carries the wish to the call and brings back what was served,
    // so it has to be set again before each request.
    uint32_t requested = space; // beyond the reserve: the minimum is served
    Ptr buffer = buffers->New(&requested, 100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(requested, 100u);
    EXPECT_EQ(buffers->GetSize(buffer), 100u);
    // Writes to every byte served, which a memory checker would catch if the block were shorter
    // than reported.
    std::memset(buffer, 0xAB, 100);
    buffers->Dispose(&buffer);
    EXPECT_EQ(buffer, nullptr);

    requested = 50; // less than the minimum: the minimum
    buffer = buffers->New(&requested, 64);
    EXPECT_EQ(requested, 64u);
    buffers->Dispose(&buffer);

    // A minimum as large as the whole space cannot be served either, so the answer is null and the
    // size is set to 0.
    requested = 1;
    EXPECT_EQ(buffers->New(&requested, space), nullptr);
    EXPECT_EQ(requested, 0u);
    // A pointer the suite did not hand out is neither measured nor freed.
    char foreign[8];
    // Dispose still clears the caller's pointer here, although the memory behind it is left alone.
    Ptr pointer = foreign;
    EXPECT_EQ(buffers->GetSize(pointer), 0u);
    buffers->Dispose(&pointer);
    EXPECT_EQ(pointer, nullptr);
}

TEST(TestHostSuitesTest, TheHandleSuiteLocksAndTellsTheOldState)
{
    PSEmulator testHost{nullptr, kMoreSuites};
    const auto* handles = Acquire<PSHandleSuite2>(kPSHandleSuite, 2);
    ASSERT_NE(handles, nullptr);
    Handle handle = handles->New(16);
    ASSERT_NE(handle, nullptr);
    Ptr address = nullptr;
    // Starts as the opposite of the expected answer, so the check fails if the call does not write
    // it.
    PIBoolean wasLocked = true;
    handles->SetLock(handle, true, &address, &wasLocked);
    EXPECT_NE(address, nullptr);
    EXPECT_FALSE(wasLocked);
    // Unlocking reports that the handle had been locked and clears the address, since the block
    // may move once it is unlocked.
    handles->SetLock(handle, false, &address, &wasLocked);
    EXPECT_TRUE(wasLocked);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(handles->SetSize(handle, 40), noErr);
    EXPECT_EQ(handles->GetSize(handle), 40);
    handles->Dispose(handle);
    // A request for 1 GiB is refused with null instead of being attempted.
    EXPECT_EQ(handles->New(0x40000000), nullptr);
}

TEST(TestHostSuitesTest, ListsHoldValuesByIndexAndTravelInDescriptors)
{
    PSEmulator testHost{nullptr, kMoreSuites};
    const auto* lists = Acquire<PSActionListProcs>(kPSActionListSuite, 1);
    ASSERT_NE(lists, nullptr);
    PIActionList list = nullptr;
    ASSERT_EQ(lists->Make(&list), 0);
    // Values take the next index in the order they are put: the integer 0, the string 1, the
    // boolean 2. The null string is refused and takes none, so the count stays at 3.
    EXPECT_EQ(lists->PutInteger(list, -4), 0);
    EXPECT_EQ(lists->PutString(list, "abc"), 0);
    EXPECT_EQ(lists->PutBoolean(list, true), 0);
    EXPECT_EQ(lists->PutString(list, nullptr), 1);

    uint32_t count = 0;
    EXPECT_EQ(lists->GetCount(list, &count), 0);
    EXPECT_EQ(count, 3u);
    int32_t integer = 0;
    EXPECT_EQ(lists->GetInteger(list, 0, &integer), 0);
    EXPECT_EQ(integer, -4);
    EXPECT_EQ(lists->GetInteger(list, 1, &integer), 1); // a string, not an integer
    EXPECT_EQ(lists->GetInteger(list, 3, &integer), 1); // past the end
    // Room for two characters and the terminator: "abc" is cut to "ab", and the call still reports
    // success.
    char text[3];
    EXPECT_EQ(lists->GetString(list, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "ab");
    DescriptorTypeID type = 0;
    EXPECT_EQ(lists->GetType(list, 2, &type), 0);
    EXPECT_EQ(type, static_cast<DescriptorTypeID>(typeBoolean));

    // Through a descriptor and its handle, as recorded parameters travel.
    PIActionDescriptor descriptor = nullptr;
    gPSActionDescriptorSuite.Make(&descriptor);
    ASSERT_EQ(gPSActionDescriptorSuite.PutList(descriptor, PIFourCC("Lst "), list), 0);
    // The list goes into a descriptor, the descriptor into a handle, and a second descriptor is
    // read from that handle. The list taken from it is a different object, so it is compared by
    // its items.
    PIDescriptorHandle handle = nullptr;
    ASSERT_EQ(gPSActionDescriptorSuite.AsHandle(descriptor, &handle), 0);
    PIActionDescriptor copy = nullptr;
    ASSERT_EQ(gPSActionDescriptorSuite.HandleToDescriptor(handle, &copy), 0);
    PIActionList read = nullptr;
    ASSERT_EQ(gPSActionDescriptorSuite.GetList(copy, PIFourCC("Lst "), &read), 0);
    EXPECT_TRUE(ItemListsEqual(read->items, list->items));
    {
        // While this second emulator lives, the same global table refuses lists both ways, though
        // the descriptor already holds one. The output stays null.
        PSEmulator faithful;
        PIActionList none = nullptr;
        EXPECT_EQ(gPSActionDescriptorSuite.PutList(descriptor, PIFourCC("Two "), list), 1);
        EXPECT_EQ(gPSActionDescriptorSuite.GetList(copy, PIFourCC("Lst "), &none), 1);
        EXPECT_EQ(none, nullptr);
    }
    // Both lists, both descriptors and the handle are separate objects, and each is released by
    // itself.
    lists->Free(read);
    lists->Free(list);
    gPSActionDescriptorSuite.Free(copy);
    gPSActionDescriptorSuite.Free(descriptor);
    plat::DisposeHandle(handle);
}

TEST(TestHostSuitesTest, TheDescriptorProceduresOpenAndCloseDescriptors)
{
    // A plain emulator leaves the procedures out of its record, so a filter has to check for them
    // before use.
    EXPECT_EQ(PSEmulator{}.descriptorParameters.readDescriptorProcs, nullptr);
    PSEmulator testHost{nullptr, kMoreSuites};
    const ImageInfo info = OneGreyPixel();
    const uint8_t pixel = 0;
    ASSERT_EQ(testHost.LoadPixels(info, &pixel, 1), 0);
    const ReadDescriptorProcs* read = testHost.GetFilterRecord().descriptorParameters->readDescriptorProcs;
    const WriteDescriptorProcs* write = testHost.GetFilterRecord().descriptorParameters->writeDescriptorProcs;
    ASSERT_TRUE(read && write);

    PIDescriptorHandle handle = MakeDescriptorHandle({MakeIntegerItem(kKeyAbove, 1)});
    // Key lists end with 0. The handle holds only kKeyAbove, so the second list asks for one key
    // too many.
    const DescriptorKeyID present[] = {kKeyAbove, 0};
    const DescriptorKeyID missing[] = {kKeyAbove, kKeyBelow, 0};
    EXPECT_EQ(read->closeReadDescriptorProc(read->openReadDescriptorProc(handle, present)), noErr);
    // Opening succeeds although a key is absent; the lack is reported only on closing. A failed
    // opening would have given null, which closes with paramErr. Passing no key list expects
    // nothing and so closes without error.
    EXPECT_EQ(read->closeReadDescriptorProc(read->openReadDescriptorProc(handle, missing)),
              kDescriptorParameterMissing);
    EXPECT_EQ(read->closeReadDescriptorProc(read->openReadDescriptorProc(handle, nullptr)), noErr);
    EXPECT_EQ(read->openReadDescriptorProc(nullptr, present), nullptr);
    EXPECT_EQ(read->closeReadDescriptorProc(nullptr), paramErr);
    // A token closed once, or one the host never made, is not closed again.
    PIReadDescriptor token = read->openReadDescriptorProc(handle, present);
    EXPECT_EQ(read->closeReadDescriptorProc(token), noErr);
    EXPECT_EQ(read->closeReadDescriptorProc(token), paramErr);
    // Closing a token does not release the handle, which is why it could be opened several times
    // and is disposed of here.
    plat::DisposeHandle(handle);

    PIDescriptorHandle written = nullptr;
    ASSERT_EQ(write->closeWriteDescriptorProc(write->openWriteDescriptorProc(), &written), noErr);
    // A descriptor closed without any writes still gives a readable handle, one with no items.
    // That differs from an unreadable handle, for which the optional would have no value.
    const auto items = ReadDescriptorHandle(written);
    ASSERT_TRUE(items.has_value());
    EXPECT_TRUE(items->empty());
    plat::DisposeHandle(written);
    EXPECT_EQ(write->closeWriteDescriptorProc(write->openWriteDescriptorProc(), nullptr), paramErr);
}

// ---- Monitor RGB ----

std::string LinearProfileBytes()
{
    // Built from iterators, the string keeps zero bytes inside the profile, which a C string would
    // end at.
    const std::vector<uint8_t> bytes = kvtest::LinearRgbProfile();
    return {bytes.begin(), bytes.end()};
}

class MonitorRGBTest : public ::testing::Test {
protected:
    // The display setting is a stored preference and outlives the emulator, so each test clears it
    // with an empty value to keep the next one independent of it.
    void TearDown() override { SetDisplaySetting(plat::Plist()); }

    static void SetDisplaySetting(const plat::Plist& value)
    {
        plat::prefs::SetAppValue(plat::kDisplayProfileKey, value, plat::kDisplayProfileDomain);
    }

    // The monitor colour of one colour of `space`.
    static std::vector<int> Convert(int16_t space, std::array<uint8_t, 4> components, SPErr expected = 0)
    {
        // PIColor8 is an array type and cannot be assigned, so the components are copied in.
        PIColor8 color;
        std::memcpy(color, components.data(), 4);
        // The result starts at 9, so the 0 expected in its first byte has to be written by the
        // conversion.
        PIColor8 rgb = {9, 9, 9, 9};
        EXPECT_EQ(colorSpace->ConvertToMonitorRGB(space, &color, &rgb, 1), expected);
        return {rgb[0], rgb[1], rgb[2], rgb[3]};
    }

    PSEmulator testHost{nullptr, kMoreSuites};
    // Static because Convert is static. SetUp fetches it anew for each test, once the test host
    // exists and offers the suite.
    static inline const PSColorSpaceSuite1* colorSpace = nullptr;
    void SetUp() override
    {
        colorSpace = Acquire<PSColorSpaceSuite1>(kPSColorSpaceSuite, 1);
        ASSERT_NE(colorSpace, nullptr);
    }
};

// Within one step of rounding of the expected colour.
void ExpectNear(const std::vector<int>& actual, std::vector<int> expected)
{
    // Stops here if the sizes differ, since the loop below indexes both vectors by the same count.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1) << "component " << i;
}

TEST_F(MonitorRGBTest, WithoutSettingOrProfileColoursStayInSRGB)
{
    // RGB and grey begin at the second component: the first is unused, and grey's single value
    // spreads to all three outputs. CMYK uses all four from the first on.
    ExpectNear(Convert(plugIncolorServicesRGBSpace, {0, 200, 100, 50}), {0, 200, 100, 50});
    ExpectNear(Convert(plugIncolorServicesGraySpace, {0, 77, 0, 0}), {0, 77, 77, 77});
    // CMYK samples as channel data: 255 is no ink.
    ExpectNear(Convert(plugIncolorServicesCMYKSpace, {255, 255, 255, 255}), {0, 255, 255, 255});
    ExpectNear(Convert(plugIncolorServicesCMYKSpace, {0, 0, 0, 0}), {0, 0, 0, 0});
    // Lab is refused; the answer is checked inside Convert, and the returned colour is of no
    // interest.
    Convert(plugIncolorServicesLabSpace, {0, 50, 0, 0}, errPlugInHostInsufficient);
    PIColor8 none{};
    EXPECT_EQ(colorSpace->ConvertToMonitorRGB(plugIncolorServicesRGBSpace, &none, nullptr, 1),
              kSPBadParameterError);
}

TEST_F(MonitorRGBTest, TheDocumentProfileAndTheDisplaySettingApply)
{
    const std::string linear = LinearProfileBytes();
    const std::string path = kvtest::MakeTempDir() + "/linear.icc";
    kvtest::WriteFileText(path, linear);

    // sRGB's mid grey is about 21.6 % light: a linear display shows it at about 55.
    SetDisplaySetting(plat::Plist::string(path));
    // 128 / 255 is 0.502, which sRGB decodes to 0.216 of full light; a linear display reaches that
    // at 0.216 * 255, about 55.
    ExpectNear(Convert(plugIncolorServicesRGBSpace, {0, 128, 128, 128}), {0, 55, 55, 55});

    // A linear document on the sRGB display: the other way round.
    SetDisplaySetting(plat::Plist());
    // The display setting is cleared first, so that the document's profile alone explains the
    // change. The handle is locked only while the profile bytes are copied in.
    testHost.iccProfile = plat::NewHandle(static_cast<int64_t>(linear.size()));
    std::memcpy(plat::LockHandle(testHost.iccProfile), linear.data(), linear.size());
    plat::UnlockHandle(testHost.iccProfile);
    ExpectNear(Convert(plugIncolorServicesRGBSpace, {0, 55, 55, 55}), {0, 128, 128, 128});

    // A setting naming no profile is reported, not replaced by sRGB.
    const std::string notAProfile = kvtest::MakeTempDir() + "/not.icc";
    kvtest::WriteFileText(notAProfile, "plain text");
    SetDisplaySetting(plat::Plist::string(notAProfile));
    // Clears what earlier conversions may have logged, because the lines are counted below.
    LumakErrors::ClearErrorLog();
    Convert(plugIncolorServicesRGBSpace, {0, 1, 2, 3}, kColorSpaceDisplayProfileUnusable);
    // Its log entry ends its line: the next entry starts one of its own.
    LUMAK_LOG_ERROR(kColorSpaceDisplayProfileUnusable);
    const std::vector<std::string> lines = kvtest::LogLines();
    // The conversion writes two lines, the explanation and its error event, and the macro above
    // writes the third. Had the conversion not ended its line, the two events would share one and
    // the count would be 2.
    ASSERT_EQ(lines.size(), 3u) << kvtest::LogText();
    EXPECT_EQ(lines[0].rfind("The display profile cannot be used: ", 0), 0u) << lines[0];
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(kvtest::ErrorEvent(kColorSpaceDisplayProfileUnusable), 0), 0u) << lines[i];
}

TEST_F(MonitorRGBTest, ManyColoursConvertInPlace)
{
    std::vector<PIColor8> colors(10000);
    // The cast wraps the index at 256, so entry 9999 holds 15 and entry 4097 holds 1.
    for (size_t i = 0; i < colors.size(); ++i) {
        colors[i][0] = 0;
        colors[i][1] = colors[i][2] = colors[i][3] = static_cast<uint8_t>(i);
    }
    // Source and destination are the same array, so the conversion must not write a colour before
    // it has read it. With no setting and no profile the values stay as they are, and the checks
    // at high indexes show that the conversion went on past the beginning.
    ASSERT_EQ(colorSpace->ConvertToMonitorRGB(plugIncolorServicesRGBSpace, colors.data(), colors.data(),
                                              static_cast<uint32_t>(colors.size())),
              0);
    EXPECT_NEAR(colors[9999][1], 9999 % 256, 1);
    EXPECT_NEAR(colors[4097][3], 4097 % 256, 1);
}

} // namespace

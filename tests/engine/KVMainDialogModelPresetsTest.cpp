/*
 * Checks how KVMainDialogModel writes itself to an XML property list and reads one back. Most
 * tests fill a model, turn it into bytes with Store, load those bytes or handwritten text into
 * another model with Load, and compare the two field by field. Slot 0 is stored under top-level
 * keys and later focus bugs as dictionaries in the FocusBugs array, so an array of n entries
 * normally means n + 1 bugs. Refused input must leave both the model and the output string as they
 * were.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KVPresetTestModels.h"
#include "engine/KVMainDialogModel.h"
#include "platform/PropertyList.h"
#include "shared/LogExpectations.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

using plat::Plist;

// The result expected for refused files, null models and values of the wrong type. Text or numbers
// that cannot be represented give 1002 instead in the tests below.
constexpr int kParam = 0x5041524D;

// A model with `bugs` focus bugs and every stored parameter away from its default; the current
// bug and a lens name beyond ASCII too.
void Populate(KVMainDialogModel& model, int bugs)
{
    kvtest::FillDistinctive(model, bugs);
    // The last slot is made current, so a populated model with several bugs shows whether a load
    // resets the selection to 0.
    model.currentFocusBug = bugs > 0 ? bugs - 1 : 0;
    model.SetLensPresetName(Plist::string("Tele 200 ƒ/2.8"));
}

// ApertureName is left out on purpose of the comparison: loading does not take names from the
// file, so equal bugs may carry different names.
void ExpectSameBug(const KVMainDialogModel& a, const KVMainDialogModel& b, int slot)
{
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(a.ApertureEnabled[slot], b.ApertureEnabled[slot]);
    EXPECT_EQ(a.ApertureShape[slot], b.ApertureShape[slot]);
    EXPECT_EQ(a.ApertureFeather[slot], b.ApertureFeather[slot]);
    EXPECT_EQ(a.ApertureOpacity[slot], b.ApertureOpacity[slot]);
    EXPECT_EQ(a.ApertureWidth[slot], b.ApertureWidth[slot]);
    EXPECT_EQ(a.ApertureHeight[slot], b.ApertureHeight[slot]);
    EXPECT_EQ(a.ApertureAngle[slot], b.ApertureAngle[slot]);
    EXPECT_EQ(a.ApertureTiltVector[slot], b.ApertureTiltVector[slot]);
    EXPECT_EQ(a.FocusBugCenter[slot], b.FocusBugCenter[slot]);
}

// These are the settings a lens-only load transfers. BlurAmount and BlurMotionBlend do not belong
// here; ExpectSameParameters compares them separately.
void ExpectSameLensSettings(const KVMainDialogModel& a, const KVMainDialogModel& b)
{
    EXPECT_EQ(a.BlurVersion, b.BlurVersion);
    EXPECT_EQ(a.BlurAmount2, b.BlurAmount2);
    EXPECT_EQ(a.BlurShape2, b.BlurShape2);
    EXPECT_EQ(a.BlurCurvature, b.BlurCurvature);
    EXPECT_EQ(a.BlurRotation, b.BlurRotation);
    EXPECT_EQ(a.BlurOpticQuality, b.BlurOpticQuality);
    EXPECT_EQ(a.VignetteLightness, b.VignetteLightness);
    EXPECT_EQ(a.VignetteMidpoint, b.VignetteMidpoint);
    EXPECT_EQ(a.VignetteBlendMode, b.VignetteBlendMode);
    EXPECT_EQ(a.VignetteFollowsFocusBug, b.VignetteFollowsFocusBug);
    EXPECT_EQ(a.HiliteEnabled, b.HiliteEnabled);
    EXPECT_EQ(a.HiliteBoost, b.HiliteBoost);
    EXPECT_EQ(a.ImageAdjustmentsEnabled, b.ImageAdjustmentsEnabled);
    EXPECT_EQ(a.ImageBrightness, b.ImageBrightness);
    EXPECT_EQ(a.ImageContrast, b.ImageContrast);
    EXPECT_EQ(a.GrainNoiseEnabled, b.GrainNoiseEnabled);
    EXPECT_EQ(a.GrainNoiseAmount, b.GrainNoiseAmount);
    EXPECT_EQ(a.SelectionMaskAsDofMask, b.SelectionMaskAsDofMask);
    EXPECT_EQ(a.InvertSelectionMask, b.InvertSelectionMask);
}

void ExpectSameParameters(const KVMainDialogModel& a, const KVMainDialogModel& b)
{
    // A failed ASSERT leaves this helper but not the calling test. It keeps the loop from
    // comparing slots that are in use in one model only.
    ASSERT_EQ(a.focusBugCount, b.focusBugCount);
    for (int slot = 0; slot < a.focusBugCount; ++slot)
        ExpectSameBug(a, b, slot);
    EXPECT_EQ(a.BlurAmount, b.BlurAmount);
    EXPECT_EQ(a.BlurMotionBlend, b.BlurMotionBlend);
    EXPECT_EQ(a.GetLensPresetName(), b.GetLensPresetName());
    ExpectSameLensSettings(a, b);
}

// Without a preview source the stored dictionary has no PreviewImage key. A failed store is
// reported here, and the caller still gets whatever is in bytes.
std::string Store(KVMainDialogModel& model, const char* author = nullptr, const char* description = nullptr)
{
    std::string bytes;
    EXPECT_EQ(model.StoreToXMLPreset(bytes, author, description, &model, nullptr), 0);
    return bytes;
}

// The model is both the object called and the target argument; a null target is refused with
// kParam.
int Load(KVMainDialogModel& model, const std::string& bytes, bool lensOnly = false)
{
    return model.LoadFromXMLPreset(bytes, &model, lensOnly);
}

// A preset file in the original's style around the given entries.
std::string PresetText(const std::string& entries)
{
    // The entries go in as raw XML without escaping, which lets a test supply malformed or
    // mistyped values.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Lumak Works//DTD PLIST 1.0//EN\" \"plist.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

// The prefix is added to the outer key alone. Keys inside a nested dictionary, as in FocusBugs,
// have to spell it out themselves.
std::string Entry(const std::string& name, const std::string& value)
{
    return "\t<key>KVMainDialogModel." + name + "</key>\n\t" + value + "\n";
}

// The dialog's preview view: renders a small grey image, or fails with `result`.
class PreviewDouble : public KVPreviewImageSource {
public:
    explicit PreviewDouble(int result) : result_(result) {}

    int ReadImage(LumakPSImageCache*& cache, int size) override
    {
        // Recorded before the result is looked at, so a failing double also shows that it was
        // asked.
        sizes.push_back(size);
        if (result_ != 0)
            return result_;
        // The new cache goes out through the reference and the double keeps no pointer to it. On
        // failure the caller's pointer is left untouched.
        cache = new LumakPSImageCache(0, false);
        EXPECT_EQ(cache->Create(3, 24, 16, 1, 3, 0, 0, 0), 0);
        // Each row gets one grey level, from 0 in the first row to 8 * 15 = 120 in the last of the
        // 16, which fits a byte.
        for (int y = 0; y < cache->height; ++y)
            std::fill_n(cache->GetData(y), cache->rowBytes, static_cast<uint8_t>(8 * y));
        return 0;
    }

    std::vector<int> sizes;

private:
    int result_;
};

class PresetRoundTripTest : public testing::TestWithParam<int> {};

// With 3 bugs, for instance, the array holds two dictionaries, which load into slots 1 and 2 and
// are named FocusBug 2 and FocusBug 3.
TEST_P(PresetRoundTripTest, EveryStoredFieldComesBack)
{
    const int bugs = GetParam();
    KVMainDialogModel source(nullptr);
    Populate(source, bugs);
    const std::string bytes = Store(source, "Ann", "Soft portrait");

    const Plist dict = plat::ReadPlistXml(bytes);
    // The lookups below only make sense on a dictionary, so the test stops here if parsing gave
    // anything else.
    ASSERT_EQ(dict.type(), plat::PlistType::Dictionary);
    EXPECT_EQ(dict.get("KVMainDialogModel.Author").stringValue(), "Ann");
    EXPECT_EQ(dict.get("KVMainDialogModel.Description").stringValue(), "Soft portrait");
    EXPECT_EQ(dict.get("KVMainDialogModel.FocusBugs").count(), static_cast<size_t>(bugs - 1));
    EXPECT_FALSE(dict.contains("KVMainDialogModel.PreviewImage"));

    KVMainDialogModel target(nullptr);
    // Set before loading to show that the name in slot 0 survives, whereas the names of later
    // slots are generated from their position.
    target.ApertureName[0] = "Kept name";
    ASSERT_EQ(Load(target, bytes), 0);
    ExpectSameParameters(source, target);
    EXPECT_EQ(target.currentFocusBug, 0);
    EXPECT_EQ(target.ApertureName[0], "Kept name");
    for (int slot = 1; slot < bugs; ++slot)
        EXPECT_EQ(target.ApertureName[slot], "FocusBug " + std::to_string(slot + 1));
}

// One bug gives an empty array, three an ordinary one, and six fills every slot.
INSTANTIATE_TEST_SUITE_P(Bugs, PresetRoundTripTest, testing::Values(1, 3, 6));

TEST(KVMainDialogModelPresetsTest, OneBugWritesAnEmptyListAndLoadsOneBug)
{
    KVMainDialogModel source(nullptr);
    const std::string bytes = Store(source);
    const Plist list = plat::ReadPlistXml(bytes).get("KVMainDialogModel.FocusBugs");
    EXPECT_EQ(list.type(), plat::PlistType::Array);
    EXPECT_EQ(list.count(), 0u);
    KVMainDialogModel target(nullptr);
    // Starting from four bugs with the last one current, the load has to shrink the count and move
    // the selection, not merely leave defaults in place.
    Populate(target, 4);
    ASSERT_EQ(Load(target, bytes), 0);
    EXPECT_EQ(target.focusBugCount, 1);
    EXPECT_EQ(target.currentFocusBug, 0);
}

// An empty array by itself loads as one bug, as the test above shows, so the stored state has to
// tell zero bugs apart in some further way. The target starts with one bug and must lose it.
TEST(KVMainDialogModelPresetsTest, StateWithoutFocusBugsComesBackWithoutASharpZone)
{
    KVMainDialogModel source(nullptr);
    source.DeleteFocusBug();
    ASSERT_EQ(source.focusBugCount, 0);
    const std::string bytes = Store(source);

    KVMainDialogModel target(nullptr);
    ASSERT_EQ(Load(target, bytes), 0);
    EXPECT_EQ(target.focusBugCount, 0);
    EXPECT_EQ(target.currentFocusBug, 0);

    // A reader that knows only the first bug's keys sees a bug that takes no part in the mask.
    const Plist dict = plat::ReadPlistXml(bytes);
    EXPECT_EQ(dict.get("KVMainDialogModel.ApertureEnabled"), Plist::boolean(false));
}

TEST(KVMainDialogModelPresetsTest, PreviewComesFromThePreviewViewWhenItRenders)
{
    KVMainDialogModel source(nullptr);
    PreviewDouble rendering(0);
    std::string bytes;
    ASSERT_EQ(source.StoreToXMLPreset(bytes, nullptr, nullptr, &source, &rendering), 0);
    // One request, for size 256.
    EXPECT_EQ(rendering.sizes, (std::vector<int>{256}));
    const std::vector<uint8_t> jpeg =
        plat::ReadPlistXml(bytes).get("KVMainDialogModel.PreviewImage").dataValue();
    // Guards the two index reads below. A JPEG stream starts with the marker bytes FF D8.
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    KVMainDialogModel target(nullptr);
    ASSERT_EQ(Load(target, bytes), 0);
    EXPECT_EQ(target.GetPreviewImageDataRef().dataValue(), jpeg);

    // A preview that cannot be rendered does not fail the store: the result is still 0 and the key
    // is simply left out.
    PreviewDouble failing(1003);
    ASSERT_EQ(source.StoreToXMLPreset(bytes, nullptr, nullptr, &source, &failing), 0);
    EXPECT_FALSE(plat::ReadPlistXml(bytes).contains("KVMainDialogModel.PreviewImage"));
    // Cleared so that the count below covers this load and no earlier event.
    LumakErrors::ClearErrorLog();
    ASSERT_EQ(Load(target, bytes), 0);
    EXPECT_EQ(target.GetPreviewImageDataRef().dataValue(), jpeg); // a missing preview keeps the held one
    EXPECT_EQ(kvtest::CountOf(kvtest::LogText(), kvtest::ErrorEvent(kLumakErrOutOfMemory)), 0u)
        << "a preset without a picture is no error";
}

TEST(KVMainDialogModelPresetsTest, FileInTheOriginalsStyleLoads)
{
    // Keys in no particular order, numbers as <real> or <integer>, base64 over several lines, a
    // key this reader does not know, and no focus-bug count.
    const std::string text = PresetText(
        Entry("InvertSelectionMask", "<integer>1</integer>") +
        Entry("FocusBugs", "<array>\n<dict>\n"
                           "<key>KVMainDialogModel.FocusBugCenterY</key><real>0.25</real>\n"
                           "<key>KVMainDialogModel.FocusBugCenterX</key><real>0.75</real>\n"
                           "<key>KVMainDialogModel.ApertureEnabled</key><false/>\n"
                           "<key>KVMainDialogModel.ApertureName</key><string>Background</string>\n"
                           "<key>KVMainDialogModel.ApertureWidth</key><integer>1</integer>\n"
                           "</dict>\n</array>") +
        Entry("BlurCurvature", "<real>0.375</real>") + Entry("BlurRotation", "<real>1.5708</real>") +
        Entry("BlurOpticQuality", "<real>-0.375</real>") + Entry("BlurShape2", "<integer>8</integer>") +
        Entry("HiliteBoost", "<real>2.5</real>") + Entry("BlurVersion", "<real>1</real>") +
        Entry("PreviewImage", "<data>\n\t/9j/4AAQSkZJ\n\tRgABAQ==\n\t</data>") +
        Entry("ImageContrast", "<integer>0</integer>") + Entry("BlurAmount", "<integer>1</integer>") +
        Entry("ApertureFeather", "<real>0.5</real>") + Entry("Author", "<string>Ann</string>") +
        Entry("SomethingNewer", "<string>ignored</string>"));

    KVMainDialogModel model(nullptr);
    ASSERT_EQ(Load(model, text), 0);
    // The first bug plus one array entry; the count follows from the array when the file states
    // none.
    EXPECT_EQ(model.focusBugCount, 2);
    EXPECT_EQ(model.ApertureFeather[0], 0.5f);
    EXPECT_EQ(model.FocusBugCenter[1], (Vec2{0.75f, 0.25f}));
    EXPECT_FALSE(model.ApertureEnabled[1]);
    EXPECT_EQ(model.ApertureWidth[1], 1.0f);
    // The file calls this bug Background, but the name is built from the slot.
    EXPECT_EQ(model.ApertureName[1], "FocusBug 2");
    // Fractions become whole percent with halves rounded away from zero: 0.375 is 37.5 and gives
    // 38, -0.375 gives -38, and 2.5 for HiliteBoost gives 250. BlurRotation is stored in radians,
    // so 1.5708 becomes 90 degrees.
    EXPECT_EQ(model.BlurCurvature, 38);
    EXPECT_EQ(model.BlurOpticQuality, -38);
    EXPECT_EQ(model.BlurRotation, 90);
    EXPECT_EQ(model.BlurShape2, 8);
    EXPECT_EQ(model.BlurVersion, 1);
    EXPECT_EQ(model.HiliteBoost, 250);
    EXPECT_EQ(model.BlurAmount, 1.0f);
    EXPECT_TRUE(model.InvertSelectionMask);
    // The two base64 lines hold 9 and 4 bytes; the line break and tabs between them are skipped,
    // leaving 13 bytes in one piece.
    EXPECT_EQ(model.GetPreviewImageDataRef().dataValue(),
              (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01}));
    EXPECT_FALSE(model.GetLensPresetName());
}

// Each bad entry is passed over by itself and the load still succeeds. BlurAmount is text, 7.5 is
// not a whole number, nan is not finite and 1e39 is above the float maximum of about 3.4e38.
// Centre and tilt are taken as pairs, so one good coordinate with a missing or mistyped partner
// changes neither.
TEST(KVMainDialogModelPresetsTest, MistypedKeysKeepTheirFields)
{
    const std::string text = PresetText(
        Entry("HiliteEnabled", "<true/>") + Entry("BlurAmount", "<string>0.9</string>") +
        Entry("BlurShape2", "<real>7.5</real>") + Entry("BlurAmount2", "<real>nan</real>") +
        Entry("VignetteMidpoint", "<real>1e39</real>") + Entry("ApertureTiltVectorX", "<real>20</real>") +
        Entry("FocusBugCenterX", "<real>0.2</real>") + Entry("FocusBugCenterY", "<string>0.3</string>") +
        Entry("ApertureEnabled", "<integer>0</integer>") + Entry("FocusBugs", "<dict/>"));
    KVMainDialogModel model(nullptr);
    Populate(model, 2);
    // A second model filled the same way serves as the reference for fields that must not move.
    KVMainDialogModel before(nullptr);
    Populate(before, 2);
    ASSERT_EQ(Load(model, text), 0);
    EXPECT_FALSE(model.HiliteEnabled);
    // FocusBugs is a dictionary here rather than an array, so it contributes no bugs and the two
    // populated ones shrink to the first.
    EXPECT_EQ(model.focusBugCount, 1);
    ExpectSameBug(model, before, 0);
    EXPECT_EQ(model.BlurAmount, before.BlurAmount);
    EXPECT_EQ(model.BlurShape2, before.BlurShape2);
    EXPECT_EQ(model.BlurAmount2, before.BlurAmount2);
    EXPECT_EQ(model.VignetteMidpoint, before.VignetteMidpoint);
}

// Values are converted to dialog units first and clamped afterwards. BlurCurvature 5 becomes 500
// and then 100, HiliteBoost -1 becomes -100 and then 0, and -100 radians is far below -180
// degrees. An integer too wide for 32 bits is cut to its low half before clamping: 4294967298 is
// 2^32 + 2.
TEST(KVMainDialogModelPresetsTest, StoredValuesAreClampedToTheDialogsRanges)
{
    const std::string text = PresetText(
        Entry("BlurCurvature", "<real>5</real>") + Entry("HiliteBoost", "<real>-1</real>") +
        Entry("BlurRotation", "<real>-100</real>") + Entry("ApertureWidth", "<real>0</real>") +
        Entry("ImageBrightness", "<real>3e9</real>") + Entry("BlurShape2", "<integer>4294967298</integer>") +
        Entry("VignetteBlendMode", "<integer>-9</integer>") + Entry("BlurAmount2", "<real>-2</real>"));
    KVMainDialogModel model(nullptr);
    ASSERT_EQ(Load(model, text), 0);
    EXPECT_EQ(model.BlurCurvature, 100);
    EXPECT_EQ(model.HiliteBoost, 0);
    EXPECT_EQ(model.BlurRotation, -180);
    EXPECT_EQ(model.ApertureWidth[0], KVMainDialogModel::kMinApertureSize);
    EXPECT_EQ(model.ImageBrightness, 0); // beyond the int range: refused, not converted
    EXPECT_EQ(model.BlurShape2, 3);      // the low 32 bits, 2, raised to the fewest blades
    EXPECT_EQ(model.VignetteBlendMode, 0);
    EXPECT_EQ(model.BlurAmount2, 0.0f);
}

TEST(KVMainDialogModelPresetsTest, SevenListedBugsLoadAsSix)
{
    std::string list = "<array>";
    // The entries carry feathers 0.1 to 0.7 in order, so the value in a slot tells which entry
    // landed there.
    for (int i = 0; i < 7; ++i)
        list += "<dict><key>KVMainDialogModel.ApertureFeather</key><real>0." + std::to_string(i + 1) +
                "</real></dict>";
    list += "<string>not a bug</string></array>";
    KVMainDialogModel model(nullptr);
    ASSERT_EQ(Load(model, PresetText(Entry("FocusBugs", list))), 0);
    // Slot 0 belongs to the top-level keys, which leaves five slots for the array. Entries one to
    // five land in slots 1 to 5, and the remaining two and the string are dropped without failing
    // the load.
    EXPECT_EQ(model.focusBugCount, 6);
    EXPECT_EQ(model.ApertureFeather[1], 0.1f);
    EXPECT_EQ(model.ApertureFeather[5], 0.5f);
}

TEST(KVMainDialogModelPresetsTest, LensOnlyLoadTakesOnlyTheLensKeys)
{
    KVMainDialogModel source(nullptr);
    Populate(source, 3);
    const std::string bytes = Store(source);

    KVMainDialogModel target(nullptr);
    // The name and preview are given values of their own so that both overwriting and clearing
    // would show. The file has a lens name too, and it must not replace this one.
    target.SetLensPresetName(Plist::string("Mine"));
    target.SetPreviewImageDataRef(Plist::data({1, 2, 3}));
    ASSERT_EQ(Load(target, bytes, true), 0);
    ExpectSameLensSettings(source, target);
    // The target was otherwise untouched, so a fresh model gives the expected values for
    // everything outside the lens settings.
    const KVMainDialogModel defaults(nullptr);
    EXPECT_EQ(target.focusBugCount, 1);
    ExpectSameBug(target, defaults, 0);
    EXPECT_EQ(target.BlurAmount, defaults.BlurAmount);
    EXPECT_EQ(target.BlurMotionBlend, defaults.BlurMotionBlend);
    EXPECT_EQ(target.GetLensPresetName().stringValue(), "Mine");
    EXPECT_EQ(target.GetPreviewImageDataRef().dataValue(), (std::vector<uint8_t>{1, 2, 3}));
}

// Absence is treated differently from the preview image: a full load without a lens name clears
// the held one, while a missing preview keeps it.
TEST(KVMainDialogModelPresetsTest, FileWithoutLensPresetNameClearsIt)
{
    KVMainDialogModel model(nullptr);
    model.SetLensPresetName(Plist::string("Wide"));
    ASSERT_EQ(Load(model, PresetText(Entry("BlurAmount", "<real>0.5</real>"))), 0);
    EXPECT_FALSE(model.GetLensPresetName());
}

TEST(KVMainDialogModelPresetsTest, MalformedAndHostileFilesAreRefusedAndChangeNothing)
{
    // Both documents declare entities in their own DOCTYPE, one nesting them and one naming an
    // external file. The load must refuse them rather than expand or fetch anything.
    const std::string entityBomb =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<plist version=\"1.0\"><dict><key>KVMainDialogModel.BlurAmount</key><real>&b;</real></dict></plist>";
    const std::string externalEntity =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<plist version=\"1.0\"><dict><key>KVMainDialogModel.Author</key><string>&x;</string></dict></plist>";
    // The 300 arrays are opened and not closed, so this text is deeply nested and truncated as
    // well.
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 300; ++i)
        deep += "<array>";
    // The third case is well-formed but has an array at its root where a dictionary is required.
    // The last puts 9 << 20 = 9437184 spaces ahead of an otherwise ordinary preset.
    const std::vector<std::string> cases = {
        "",
        "not a property list",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><real>1</real></array></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>KVMainDialogModel.BlurAmount</key>",
        entityBomb,
        externalEntity,
        deep,
        std::string(9u << 20, ' ') + PresetText(Entry("BlurAmount", "<real>0.1</real>")),
    };
    KVMainDialogModel model(nullptr);
    Populate(model, 3);
    // Comparing the complete stored text before and after covers the stored fields at once,
    // including those a partly applied load might have touched.
    const std::string before = Store(model);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Load(model, cases[i]), kParam) << "case " << i;
        EXPECT_EQ(Store(model), before) << "case " << i;
    }
    // The bytes are a good preset here, so the refusal comes from the null target alone.
    EXPECT_EQ(model.LoadFromXMLPreset(before, nullptr, false), kParam);
}

TEST(KVMainDialogModelPresetsTest, TheRefusalOfAFileEndsItsLogLine)
{
    LumakErrors::ClearErrorLog();
    KVMainDialogModel model(nullptr);
    EXPECT_EQ(Load(model, "not a property list"), kParam);
    // Logged straight after the refusal: had the load left its line open, this event would be
    // appended to it and the search for "Event (" in the first line would find it.
    LUMAK_LOG_ERROR(kParam);
    const std::vector<std::string> lines = kvtest::LogLines();
    ASSERT_GE(lines.size(), 2u);
    // rfind with position 0 can match at the start only, which makes it a prefix test.
    EXPECT_EQ(lines.front().rfind("Not a preset: ", 0), 0u) << lines.front();
    EXPECT_EQ(lines.front().find("Event ("), std::string::npos) << lines.front();
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(kvtest::ErrorEvent(kParam), 0), 0u) << lines[i];
}

TEST(KVMainDialogModelPresetsTest, WriterRefusesTextThatIsNotUtf8)
{
    KVMainDialogModel model(nullptr);
    std::string bytes = "unchanged";
    // C3 announces a two-byte UTF-8 sequence, but 28 is not a continuation byte. The output string
    // is replaced on success only, so it keeps its old text.
    EXPECT_EQ(model.StoreToXMLPreset(bytes, "\xC3\x28", nullptr, &model, nullptr), 1002);
    EXPECT_EQ(bytes, "unchanged");
    EXPECT_EQ(model.StoreToXMLPreset(bytes, nullptr, nullptr, nullptr, nullptr), kParam);
}

// A failed conversion leaves the output variable alone, which the 7 placed in it beforehand shows.
TEST(KVMainDialogModelPresetsTest, NumberConversionsCheckTheType)
{
    float f = 7.0f;
    EXPECT_EQ(KVMainDialogModel::CFNumberToFloat(Plist(), &f), kParam);
    EXPECT_EQ(KVMainDialogModel::CFNumberToFloat(Plist::string("1"), &f), kParam);
    // A real number, so the type is right, but 1e300 does not fit a float; that gets its own
    // result code.
    EXPECT_EQ(KVMainDialogModel::CFNumberToFloat(Plist::real(1e300), &f), 1002);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(KVMainDialogModel::CFNumberToFloat(Plist::integer(3), &f), 0);
    EXPECT_EQ(f, 3.0f);

    int i = 7;
    EXPECT_EQ(KVMainDialogModel::CFNumberToInt32(Plist::boolean(true), &i), kParam);
    // Reals are accepted as integers when they are whole and within int range: 2.5 and 1e10 fail,
    // -4.0 passes.
    EXPECT_EQ(KVMainDialogModel::CFNumberToInt32(Plist::real(2.5), &i), kParam);
    EXPECT_EQ(KVMainDialogModel::CFNumberToInt32(Plist::real(1e10), &i), kParam);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(KVMainDialogModel::CFNumberToInt32(Plist::real(-4.0), &i), 0);
    EXPECT_EQ(i, -4);
    // Unlike an oversized real, an oversized integer is not refused; its low 32 bits are kept,
    // here 5.
    EXPECT_EQ(KVMainDialogModel::CFNumberToInt32(Plist::integer(0x1'0000'0005LL), &i), 0);
    EXPECT_EQ(i, 5);
}

} // namespace

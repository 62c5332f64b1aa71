/*
 * Checks the host calls that read and change layer properties, find layers by name, index or
 * identifier, and select, move or invert them. Request rows fix the text and order of what is
 * sent, and reader rows script the host's answers to pin down conversions and what an output holds
 * after a failure. The fixture tests then run calls on a modelled document, where a change made by
 * one call can be read back through another, and one of them strings many calls together as a
 * caller would. Rows for the shared sweep are registered at program start.
 */
#include <gtest/gtest.h>

#include <list>

#include "PSActionsTestRows.h"
#include "hostbridge/PSActionsImage.h"
#include "hostbridge/PSActionsLayerCreation.h"
#include "hostbridge/PSActionsLayerProperties.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

using kvtest::Answer;
using kvtest::LayeredDocument;
using kvtest::LayeredRow;
using kvtest::LayeredSweep;
using kvtest::PlayLine;
using kvtest::Failure;
using kvtest::EditorLayer;
using kvtest::kTargetDocument;
using kvtest::kTargetLayer;
using kvtest::PropertyGet;

// Chosen as the scripted failure so that a row can tell the host's own code, passed on unchanged,
// from an error the reader raises itself, which the rows test only as non-zero.
constexpr OSErr kHostError = -25;

// Layer "a" of the layered document; the number is its identifier, not its place in the stack,
// which is index 1.
const std::string kLayer3 = "'Lyr ' id 3";
const std::string kBackground = "'Lyr ' prop 'Bckg'";

// The rows also fix which requests are left out. GetLayerTransparencyProtected asks a second
// question only when the first says the layer is no background, and SetTargetLayerID plays no 'Shw
// ' for a layer that is already visible.
TEST(PSActionsLayerProperties, RequestsFollowTheirPart)
{
    // Opacity runs from 0 to 1 for callers but is sent as a percentage, so 0.5 becomes 50.
    // MoveLayerPosition uses only the low 32 bits of its index, so 0x100000002 becomes 2, and it
    // selects the layer before it plays 'move'. GetLayerID has two overloads, one that looks a
    // layer up by name and one by index.
    kvtest::CheckRequestTable({
        LayeredRow("GetLayerVisible", [] { unsigned char v; return GetLayerVisible(v, 3); }, {PropertyGet("'Vsbl'", kLayer3)}),
        LayeredRow("GetLayerIsBackground", [] { unsigned char v; return GetLayerIsBackground(v, 0); },
            {PropertyGet("'Bckg'", kBackground)}),
        LayeredRow("GetLayerOpacity", [] { double v; return GetLayerOpacity(v, -1); }, {PropertyGet("'Opct'", kTargetLayer)}),
        LayeredRow("GetLayerIsGroup", [] { unsigned char v; return GetLayerIsGroup(v, 3); },
            {PropertyGet("\"layerSection\"", kLayer3)}),
        LayeredRow("GetLayerTransparencyProtected", [] { unsigned char v; return GetLayerTransparencyProtected(v, 3); },
            {PropertyGet("'Bckg'", kLayer3), PropertyGet("'PrsT'", kLayer3)}),
        LayeredRow("GetLayerTransparencyProtected background", [] { unsigned char v; return GetLayerTransparencyProtected(v, 1); },
            {PropertyGet("'Bckg'", kBackground)}),
        LayeredRow("GetLayerID by name", [] { int v; return GetLayerID("a", v); }, {PropertyGet("'LyrI'", "'Lyr ' \"a\"")}),
        LayeredRow("GetLayerID by index", [] { int v; return GetLayerID(2, v); }, {PropertyGet("'LyrI'", "'Lyr ' #2")}),
        LayeredRow("GetLayerCount", [] { int v; return GetLayerCount(v); }, {PropertyGet("'NmbL'", kTargetDocument)}),
        LayeredRow("GetTargetLayerID", [] { int v; return GetTargetLayerID(v); }, {PropertyGet("'LyrI'", kTargetLayer)}),
        LayeredRow("SetLayerOpacity", [] { return SetLayerOpacity(0.5, 3); },
            {PlayLine("'setd'", "{'null': [" + kLayer3 + "], 'T   ': 'Lyr ' {'Opct': '#Prc' 50}}")}),
        LayeredRow("SetLayerName", [] { return SetLayerName("renamed", -1); },
            {PlayLine("'setd'", "{'null': [" + kTargetLayer + "], 'T   ': 'Lyr ' {'Nm  ': \"renamed\"}}")}),
        LayeredRow("SetLayerVisible hide", [] { return SetLayerVisible(0, -1); },
            {PlayLine("'Hd  '", "{'null': [" + kTargetLayer + "]}")}),
        LayeredRow("SetLayerVisible show", [] { return SetLayerVisible(1, -1); },
            {PlayLine("'Shw '", "{'null': [" + kTargetLayer + "]}")}),
        LayeredRow("SetLayerVisible any non-zero shows", [] { return SetLayerVisible(7, -1); },
            {PlayLine("'Shw '", "{'null': [" + kTargetLayer + "]}")}),
        LayeredRow("SelectLayer add", [] { return SelectLayer(3, true); },
            {PlayLine("'slct'", "{'null': [" + kLayer3 + "], \"selectionModifier\": \"selectionModifierType\" "
                            "\"addToSelection\"}")}),
        LayeredRow("SelectLayer remove", [] { return SelectLayer(0, false); },
            {PlayLine("'slct'", "{'null': [" + kBackground + "], \"selectionModifier\": \"selectionModifierType\" "
                            "\"removeFromSelection\"}")}),
        LayeredRow("SetTargetLayerID shown layer", [] { return SetTargetLayerID(3, true); },
            {PropertyGet("'Vsbl'", kLayer3), PlayLine("'slct'", "{'null': [" + kLayer3 + "]}")}),
        LayeredRow("MoveLayerPosition low 32 bits", [] { return MoveLayerPosition(3, 0x100000002ul); },
            {PlayLine("'slct'", "{'null': [" + kLayer3 + "], 'MkVs': false}"),
             PlayLine("'move'", "{'null': [" + kLayer3 + "], 'T   ': ['Lyr ' #2], 'Adjs': false}")}),
        LayeredRow("MoveLayer", [] { return MoveLayer(-4, 9); },
            {PlayLine("'move'", "{'null': [" + kTargetLayer + "], 'T   ': 'Ofst' {'Hrzn': '#Pxl' -4, 'Vrtc': '#Pxl' 9}}")}),
    });
}

// Scripts an answer holding one integer. The array reference of size 5 accepts only a
// four-character literal with its terminating zero, so a key of the wrong length does not compile.
kvtest::ScriptedAnswer Integer(const char (&key)[5], int32_t value)
{
    return Answer({MakeIntegerItem(PIFourCC(key), value)});
}

// The same for a boolean. The value is a byte rather than a bool, which lets a row script a 2.
kvtest::ScriptedAnswer Boolean(const char (&key)[5], PIBoolean value)
{
    return Answer({MakeBooleanItem(PIFourCC(key), value)});
}

// Scripted answers are used up in order, one for each read, so their sequence in a row spells out
// the reads the call is expected to make. The rows also record that the readers differ after a
// failure: some set the output to 0 first, others leave it as it was.
TEST(PSActionsLayerProperties, ReadersConvertTheHostsAnswers)
{
    kvtest::CheckReaderTable({
        {"opacity over 255", {Integer("Opct", 128)},
         [] {
             double opacity = 0;
             EXPECT_EQ(GetLayerOpacity(opacity, -1), 0);
             // The host answers opacity as a number from 0 to 255, not in the percentage used for
             // setting it: 128 gives about 0.502.
             EXPECT_DOUBLE_EQ(opacity, 128 / 255.0);
         }},
        {"opacity as a unit float is refused", {Answer({MakeUnitFloatItem(kKeyOpacity, unitPercent, 50)})},
         [] {
             // Setting uses a unit float, but reading accepts only an integer; the output keeps
             // its 9.
             double opacity = 9;
             EXPECT_NE(GetLayerOpacity(opacity, -1), 0);
             EXPECT_EQ(opacity, 9);
         }},
        {"visibility byte kept", {Boolean("Vsbl", 2)},
         [] {
             unsigned char visible = 0;
             EXPECT_EQ(GetLayerVisible(visible, -1), 0);
             // The byte is handed on as it came, not reduced to 0 or 1, so callers should test for
             // non-zero rather than compare with 1.
             EXPECT_EQ(visible, 2);
         }},
        {"visibility missing", {Answer({})},
         [] {
             unsigned char visible = 9;
             EXPECT_NE(GetLayerVisible(visible, -1), 0);
             // A missing key leaves this output alone, unlike the group flag in the next row.
             EXPECT_EQ(visible, 9);
         }},
        {"group read failed keeps 0", {Failure(kHostError)},
         [] {
             unsigned char group = 9;
             EXPECT_EQ(GetLayerIsGroup(group, -1), kHostError);
             // GetLayerIsGroup clears its output before it reads, so after a failure the caller
             // sees "no group" instead of an old value.
             EXPECT_EQ(group, 0);
         }},
        {"count failed keeps 0", {Failure(kHostError)},
         [] {
             int count = 9;
             EXPECT_EQ(GetLayerCount(count), kHostError);
             // The count is also cleared first; a loop up to it does nothing after a failed read.
             EXPECT_EQ(count, 0);
         }},
        {"count of the wrong type keeps 0", {Boolean("NmbL", 1)},
         [] {
             int count = 9;
             EXPECT_NE(GetLayerCount(count), 0);
             EXPECT_EQ(count, 0);
         }},
        {"target identifier", {Integer("LyrI", 77)},
         [] {
             int id = 9;
             EXPECT_EQ(GetTargetLayerID(id), 0);
             EXPECT_EQ(id, 77);
         }},
        {"target identifier missing keeps 0", {Answer({})},
         [] {
             int id = 9;
             EXPECT_NE(GetTargetLayerID(id), 0);
             // GetTargetLayerID resets its output to 0 when the identifier is missing, whereas
             // GetLayerID by index, in the next row, leaves it untouched.
             EXPECT_EQ(id, 0);
         }},
        {"layer identifier by index missing leaves it", {Answer({})},
         [] {
             int id = 9;
             EXPECT_NE(GetLayerID(1, id), 0);
             EXPECT_EQ(id, 9);
         }},
        {"protected: background answers without a second read", {Boolean("Bckg", 1), Boolean("PrsT", 0)},
         [] {
             // The second scripted answer says "not locked". It would turn the result to 0 if it
             // were read, so a non-zero result shows that the background alone decided.
             unsigned char isProtected = 0;
             EXPECT_EQ(GetLayerTransparencyProtected(isProtected, 3), 0);
             EXPECT_NE(isProtected, 0);
         }},
        {"protected: lock of an ordinary layer", {Boolean("Bckg", 0), Boolean("PrsT", 1)},
         [] {
             // The layer is no background, so the transparency lock is read and becomes the
             // answer.
             unsigned char isProtected = 0;
             EXPECT_EQ(GetLayerTransparencyProtected(isProtected, 3), 0);
             EXPECT_EQ(isProtected, 1);
         }},
        {"index: count 0 then index 0 missing", {Integer("NmbL", 0), Failure(kHostError)},
         [] {
             // With a count of 0 there are no indices from 1 up to walk, so the only identifier
             // read is that of index 0. Its failure is returned and the index is -1, not the
             // earlier 5.
             int index = 5;
             EXPECT_EQ(GetLayerIndex(7, index), kHostError);
             EXPECT_EQ(index, -1);
         }},
        {"index: found at 0 after the others", {Integer("NmbL", 1), Integer("LyrI", 3), Integer("LyrI", 7)},
         [] {
             // Index 1 answers 3, which is not the 7 wanted, and only then is index 0 tried. It
             // comes last because the count does not cover it.
             int index = 5;
             EXPECT_EQ(GetLayerIndex(7, index), 0);
             EXPECT_EQ(index, 0);
         }},
        {"index: not found, index 0 answered", {Integer("NmbL", 1), Integer("LyrI", 3), Integer("LyrI", 4)},
         [] {
             // Not finding the layer is no error: the result is 0 and only the index of -1 tells.
             // Callers have to check both.
             int index = 5;
             EXPECT_EQ(GetLayerIndex(7, index), 0);
             EXPECT_EQ(index, -1);
         }},
        {"ids: a failure ends the list", {Integer("NmbL", 3), Integer("LyrI", 3), Failure(kHostError)},
         [] {
             // The old entries are dropped, the identifier read before the failure stays, and the
             // walk stops there. A non-zero result can therefore come with a partly filled list.
             std::list<int> ids{1, 2};
             EXPECT_EQ(GetLayerIDs(ids), kHostError);
             EXPECT_EQ(ids, (std::list<int>{3}));
         }},
        {"ids: emptied when the count fails", {Failure(kHostError)},
         [] {
             // The list is emptied even though not a single identifier was asked for.
             std::list<int> ids{1, 2};
             EXPECT_EQ(GetLayerIDs(ids), kHostError);
             EXPECT_TRUE(ids.empty());
         }},
        {"ids: none for a count of 0", {Integer("NmbL", 0)},
         [] {
             std::list<int> ids{1};
             EXPECT_EQ(GetLayerIDs(ids), 0);
             EXPECT_TRUE(ids.empty());
         }},
    });
}

// Runs the calls on the layered document: Background at the bottom, "a" with identifier 3, then
// "b" with identifier 4 as the target.
class PSActionsLayerPropertiesHost : public kvtest::TestHostFixture {
protected:
    void SetUp() override { LayeredDocument(host); }
    kvtest::EditorDocument& Document() { return host.Document(); }
    // Dereferences what FindLayer returns, so the identifier must exist. Tests that expect a layer
    // to be gone call FindLayer and compare with nullptr.
    EditorLayer& Layer(int32_t id) { return *Document().FindLayer(id); }
};

TEST_F(PSActionsLayerPropertiesHost, GroupFlagIsSetForBothEndsOfAGroupOnly)
{
    // A group is stored as two marker layers around its members. The identifiers are kept because
    // the model assigns them.
    const int32_t start = host.App().AddLayer(Document(), "group", EditorLayer::Kind::GroupStart).id;
    const int32_t inside = host.App().AddLayer(Document(), "inside").id;
    const int32_t end = host.App().AddLayer(Document(), "</group>", EditorLayer::Kind::GroupEnd).id;
    const std::pair<int32_t, unsigned char> cases[] = {{start, 1}, {end, 1}, {inside, 0}, {3, 0}};
    for (const auto& [layer, expected] : cases) {
        // The 9 is neither of the expected values, so a call that wrote nothing would be noticed
        // in each case.
        unsigned char group = 9;
        ASSERT_EQ(GetLayerIsGroup(group, layer), 0) << layer;
        EXPECT_EQ(group, expected) << layer;
    }
}

TEST_F(PSActionsLayerPropertiesHost, SettersChangeTheLayer)
{
    ASSERT_EQ(SetLayerOpacity(0.5, 3), 0);
    double opacity = 0;
    ASSERT_EQ(GetLayerOpacity(opacity, 3), 0);
    // The value passes through the host's scale of 255 steps, where 0.5 has no exact match: 128 /
    // 255 is about 0.502. One step of tolerance allows rounding either way.
    EXPECT_NEAR(opacity, 0.5, 1.0 / 255);
    ASSERT_EQ(SetLayerName("renamed", 3), 0);
    EXPECT_EQ(Layer(3).name, "renamed");
    ASSERT_EQ(SetLayerVisible(0, 3), 0);
    EXPECT_FALSE(Layer(3).visible);
    int id = 0;
    // Finding the layer under its new name shows that the rename reached the document and kept the
    // identifier.
    ASSERT_EQ(GetLayerID("renamed", id), 0);
    EXPECT_EQ(id, 3);
}

// The flag asks for the layer to be shown, and that costs a play only when the layer is hidden.
TEST_F(PSActionsLayerPropertiesHost, TargetingAHiddenLayerShowsItWhenAsked)
{
    Layer(3).visible = false;
    ASSERT_EQ(SetTargetLayerID(3, false), 0);
    // Without the flag the hidden layer is just selected, which takes one play.
    EXPECT_EQ(host.Plays().size(), 1u);
    EXPECT_FALSE(Layer(3).visible);
    ASSERT_EQ(SetTargetLayerID(3, true), 0);
    // Plays add up over the test: one from the first call and two from the second.
    EXPECT_EQ(host.Plays().size(), 3u) << "'slct' then 'Shw '";
    EXPECT_TRUE(Layer(3).visible);
    EXPECT_EQ(Document().targetLayers, (std::vector<int32_t>{3}));
}

// Cross-checks three calls: the list must be as long as the count, and looking up a listed
// identifier must give back its position.
TEST_F(PSActionsLayerPropertiesHost, IndicesAndIdentifiersFollowTheStack)
{
    std::list<int> ids;
    ASSERT_EQ(GetLayerIDs(ids), 0);
    int count = 0;
    ASSERT_EQ(GetLayerCount(count), 0);
    ASSERT_EQ(ids.size(), static_cast<size_t>(count));
    // Starts at 1 because index 0 is the background, which neither the count nor the list
    // includes.
    int position = 1;
    for (int id : ids) {
        int index = 0;
        ASSERT_EQ(GetLayerIndex(id, index), 0) << id;
        EXPECT_EQ(index, position++) << id;
    }
}

TEST_F(PSActionsLayerPropertiesHost, MoveLayerPositionSelectsTheLayerAlone)
{
    // With both layers targeted, a move could take "b" along. MoveLayerPosition selects its layer
    // alone first, which is why only 3 is left as the target.
    Document().targetLayers = {4, 3};
    ASSERT_EQ(MoveLayerPosition(3, 2), 0) << "with a background, index 2 is the top of three";
    EXPECT_EQ(Document().targetLayers, (std::vector<int32_t>{3}));
    EXPECT_EQ(Document().LayerNames(), (std::vector<std::string>{"Background", "b", "a"}));
}

TEST_F(PSActionsLayerPropertiesHost, SelectLayerAddsAndRemoves)
{
    // "b" is the target at the start, so adding "a" makes two; removing "b" then leaves "a" alone.
    ASSERT_EQ(SelectLayer(3, true), 0);
    EXPECT_EQ(Document().targetLayers.size(), 2u);
    ASSERT_EQ(SelectLayer(4, false), 0);
    EXPECT_EQ(Document().targetLayers, (std::vector<int32_t>{3}));
}

// Inverting does not edit the layer in place. A new layer with the same name takes over and the
// original is deleted, so an identifier a caller kept is no longer valid afterwards.
TEST_F(PSActionsLayerPropertiesHost, InvertingTheTargetLayerReplacesTheTargetNotTheNewLayer)
{
    ASSERT_EQ(InvertLayerTransparency(-1), 0);
    EXPECT_EQ(Document().FindLayer(4), nullptr) << "the original target layer is deleted";
    EXPECT_EQ(Document().LayerNames(), (std::vector<std::string>{"Background", "a", "b"}));
    ASSERT_NE(Document().TargetLayer(), nullptr);
    EXPECT_EQ(Document().TargetLayer()->name, "b");
    // The name alone cannot tell the new layer from the old one; the identifier can.
    EXPECT_NE(Document().TargetLayer()->id, 4);
    EXPECT_FALSE(Document().selection.has_value()) << "the selection is dropped";
}

TEST_F(PSActionsLayerPropertiesHost, InvertingALayerByIdentifier)
{
    // Layer 3 is not the target here, yet its replacement becomes the target, so the call changes
    // the selection as well as the layer.
    ASSERT_EQ(InvertLayerTransparency(3), 0);
    EXPECT_EQ(Document().FindLayer(3), nullptr);
    EXPECT_EQ(Document().LayerNames(), (std::vector<std::string>{"Background", "a", "b"}))
        << "the new layer takes the place above the original";
    ASSERT_NE(Document().TargetLayer(), nullptr);
    EXPECT_EQ(Document().TargetLayer()->name, "a");
}

// The pass of the base document model over the layers around the target: count, remember the
// target, walk the layers reading visibility and group status, select the visible ones around the
// target, merge them into a temporary layer found by name, and make the remembered layer the
// target again.
TEST_F(PSActionsLayerPropertiesHost, SurroundingLayersPassRunsAgainstTheEditorDocument)
{
    host.App().AddLayer(Document(), "c");
    // Makes "b" the target before it is remembered, whatever adding "c" did to the target.
    ASSERT_EQ(SelectSingleLayer(4), 0);
    // Hides "a" so that the walk meets a layer it has to skip.
    Layer(3).visible = false;
    int count = 0, target = 0;
    ASSERT_EQ(GetLayerCount(count), 0);
    ASSERT_EQ(GetTargetLayerID(target), 0);
    ASSERT_EQ(target, 4);
    // The new layer becomes the target, so the old target's identifier had to be read before this
    // line. The count also dates from before it.
    ASSERT_EQ(NewLayer("kv-temporary"), 0);
    int temporary = 0;
    ASSERT_EQ(GetLayerID("kv-temporary", temporary), 0);
    // Indices start at 1, which keeps the background at index 0 out of the merge.
    for (int index = 1; index <= count; ++index) {
        int id = 0;
        unsigned char visible = 0, group = 0;
        ASSERT_EQ(GetLayerID(index, id), 0);
        ASSERT_EQ(GetLayerVisible(visible, id), 0);
        ASSERT_EQ(GetLayerIsGroup(group, id), 0);
        // Hidden layers, group markers and the remembered target are passed over; other layers are
        // added to the selection, which already holds the temporary layer.
        if (visible && !group && id != target) {
            ASSERT_EQ(SelectLayer(id, true), 0);
        }
    }
    // Keeps the target out of the selection, so that merging cannot swallow the layer the pass is
    // meant to preserve.
    ASSERT_EQ(SelectLayer(target, false), 0);
    ASSERT_EQ(MergeLayers(), 0);
    ASSERT_EQ(SetTargetLayerID(target, true), 0);
    EXPECT_EQ(Document().targetLayers, (std::vector<int32_t>{target}));
    EXPECT_NE(Document().FindLayer(3), nullptr) << "the hidden layer is left alone";
    const std::vector<std::string> names = Document().LayerNames();
    // The document had three layers, "c" and the temporary one made five, and the merge removes
    // one.
    EXPECT_EQ(names.size(), 4u) << testing::PrintToString(names);
}

// Registered during static initialisation like the rows for layer creation. A row may supply a
// function that maps an injected failure to the result expected from the call, which GetLayerIndex
// needs because it can return 0 after a failed read.
const bool kRegistered = kvtest::RegisterSweepRows({
    LayeredSweep("GetLayerVisible", [] { unsigned char v; return GetLayerVisible(v, 3); }),
    LayeredSweep("GetLayerIsBackground", [] { unsigned char v; return GetLayerIsBackground(v, 3); }),
    LayeredSweep("GetLayerOpacity", [] { double v; return GetLayerOpacity(v, 3); }),
    LayeredSweep("GetLayerIsGroup", [] { unsigned char v; return GetLayerIsGroup(v, 3); }),
    LayeredSweep("GetLayerTransparencyProtected", [] { unsigned char v; return GetLayerTransparencyProtected(v, 3); }),
    LayeredSweep("GetLayerID by name", [] { int v; return GetLayerID("a", v); }),
    LayeredSweep("GetLayerID by index", [] { int v; return GetLayerID(1, v); }),
    LayeredSweep("GetLayerCount", [] { int v; return GetLayerCount(v); }),
    LayeredSweep("GetTargetLayerID", [] { int v; return GetTargetLayerID(v); }),
    LayeredSweep("SetLayerOpacity", [] { return SetLayerOpacity(0.25, 3); }),
    LayeredSweep("SetLayerName", [] { return SetLayerName("n", 3); }),
    LayeredSweep("SetLayerVisible", [] { return SetLayerVisible(0, 3); }),
    LayeredSweep("SelectLayer", [] { return SelectLayer(3, true); }),
    {"SetTargetLayerID",
     [](kvtest::TestHost& host) {
         // Layer 3 is hidden so that the call also has to play 'Shw '; with a visible layer the
         // sweep would never reach that request.
         LayeredDocument(host);
         host.Document().FindLayer(3)->visible = false;
     },
     [] { return SetTargetLayerID(3, true); }, {}, true},
    LayeredSweep("MoveLayerPosition", [] { return MoveLayerPosition(3, 2); }),
    LayeredSweep("MoveLayer", [] { return MoveLayer(1, 2); }),
    LayeredSweep("InvertLayerTransparency", [] { return InvertLayerTransparency(-1); }),
    // "a" is at index 1: a failure before it is found ends the walk, and the answer is then the
    // read of index 0 (the background), which succeeds.
    {"GetLayerIndex", LayeredDocument, [] { int v; return GetLayerIndex(3, v); },
     [](const kvtest::InjectedFailure&) { return 0; }, false},
    LayeredSweep("GetLayerIDs", [] { std::list<int> v; return GetLayerIDs(v); }),
});

} // namespace

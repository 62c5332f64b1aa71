/*
 * Checks the host calls that create, delete, select, reorder and inspect layers from three sides.
 * A request table compares the text of what a call sends, a reader table feeds scripted answers to
 * the calls that read and checks what they convert them to, and the fixture tests run calls
 * against a modelled document and look at the resulting stack. The rows at the end are registered
 * for a shared sweep while the program starts. The usual document holds, from the bottom,
 * Background, "a" with identifier 3 and "b" with identifier 4, which is the target.
 */
#include <gtest/gtest.h>

#include "PSActionsTestRows.h"
#include "hostbridge/PSActionsLayerCreation.h"
#include "hostbridge/PSActionsShared.h"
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
using kvtest::kTargetLayer;
using kvtest::PropertyGet;

// The target layer as the 'null' entry of a request, the object the request acts on.
const std::string kNullTargetLayer = "'null': [" + kTargetLayer + "]";
// Layer numbers 0 and 1 both lead to this reference, as the two background rows of BringToFront
// show, while -1 leads to the target and 3 to an identifier.
const std::string kBackground = "'Lyr ' prop 'Bckg'";

// A row pairs a call with the exact lines it must send, in order: LayerFromBackground has to read
// the name before it plays 'setd'. With a null name, NewLayer and DuplicateLayer leave the name
// entry out rather than send an empty one.
TEST(PSActionsLayerCreation, RequestsFollowTheirPart)
{
    // Rows written in plain braces bring their own document, because the layered one does not suit
    // them: BackgroundFromLayer needs a document that has no background yet, and IsSmartObject a
    // smart layer as the target.
    kvtest::CheckRequestTable({
        LayeredRow("NewLayer named", [] { return NewLayer("new"); },
            {PlayLine("'Mk  '", "{'null': ['Lyr '], 'Usng': 'Lyr ' {'Nm  ': \"new\"}}")}),
        LayeredRow("NewLayer without a name", [] { return NewLayer(nullptr); }, {PlayLine("'Mk  '", "{'null': ['Lyr ']}")}),
        LayeredRow("DuplicateLayer named", [] { return DuplicateLayer("copy"); },
            {PlayLine("'Dplc'", "{" + kNullTargetLayer + ", 'Nm  ': \"copy\", 'Vrsn': 2}")}),
        LayeredRow("DuplicateLayer without a name", [] { return DuplicateLayer(nullptr); },
            {PlayLine("'Dplc'", "{" + kNullTargetLayer + ", 'Vrsn': 2}")}),
        LayeredRow("DeleteLayer by identifier", [] { return DeleteLayer(3); }, {PlayLine("'Dlt '", "{'null': ['Lyr ' id 3]}")}),
        LayeredRow("DeleteCurrentLayer", DeleteCurrentLayer, {PlayLine("'Dlt '", "{" + kNullTargetLayer + "}")}),
        LayeredRow("SelectSingleLayer", [] { return SelectSingleLayer(3); },
            {PlayLine("'slct'", "{'null': ['Lyr ' id 3], 'MkVs': false}")}),
        LayeredRow("BringToFront target", [] { return BringToFront(-1); },
            {PlayLine("'move'", "{" + kNullTargetLayer + ", 'T   ': ['Lyr ' 'Ordn' 'Frnt']}")}),
        // The host refuses to move the background; the requests are what matter here.
        LayeredRow("BringToFront background 0", [] { return BringToFront(0); },
            {PlayLine("'move'", "{'null': [" + kBackground + "], 'T   ': ['Lyr ' 'Ordn' 'Frnt']}")},
            kvtest::kEditorNoSuchObject),
        LayeredRow("BringToFront background 1", [] { return BringToFront(1); },
            {PlayLine("'move'", "{'null': [" + kBackground + "], 'T   ': ['Lyr ' 'Ordn' 'Frnt']}")},
            kvtest::kEditorNoSuchObject),
        LayeredRow("StampVisible", StampVisible, {PlayLine("'MrgV'", "{'Dplc': true, 'Nm  ': \"jfdljaf\"}")}),
        LayeredRow("RasterizeLayer", RasterizeLayer, {PlayLine("\"rasterizeLayer\"", "{" + kNullTargetLayer + "}")}),
        LayeredRow("GroupLayers", [] { return GroupLayers("group"); },
            {PlayLine("'Mk  '", "{'null': [\"layerSection\"], 'From': [" + kTargetLayer +
                                "], 'Usng': \"layerSection\" {'Nm  ': \"group\"}}")}),
        {"BackgroundFromLayer",
         [](kvtest::TestHost& host) { host.App().AddLayer(host.App().AddDocument("no background", false), "a"); },
         BackgroundFromLayer, {PlayLine("'Mk  '", "{'null': ['BckL'], 'Usng': [" + kTargetLayer + "]}")}},
        LayeredRow("LayerFromBackground", LayerFromBackground,
            {PropertyGet("'Nm  '", kBackground),
             PlayLine("'setd'", "{'null': [" + kBackground + "], 'T   ': 'Lyr ' {'Opct': '#Prc' 100, "
                            "'Md  ': 'BlnM' 'Nrml', 'Nm  ': \"Background\"}}")}),
        {"IsSmartObject",
         [](kvtest::TestHost& host) { host.App().AddLayer(host.Document(), "smart", kvtest::EditorLayer::Kind::Smart); },
         [] { bool v; return IsSmartObject(v); }, {PropertyGet("\"smartObject\"", kTargetLayer)}},
        LayeredRow("GetLayerName", [] { std::string v; return GetLayerName(v, 3); }, {PropertyGet("'Nm  '", "'Lyr ' id 3")}),
        LayeredRow("GetChannelName", [] { std::string v; return GetChannelName(2, v); },
            {PropertyGet("'ChnN'", "'Chnl' #2")}),
    });
}

// Unlike NewLayer, GroupLayers treats a null name as an error: it returns -1 and the list of
// expected requests is empty.
TEST(PSActionsLayerCreation, GroupLayersWithoutANameAsksNothing)
{
    kvtest::CheckRequestTable({{"GroupLayers(nullptr)", LayeredDocument, [] { return GroupLayers(nullptr); }, {}, -1}});
}

// The host's answers are scripted here, so the rows can cover missing keys, wrong types and failed
// reads. The outputs start from values that show whether the call wrote to them.
TEST(PSActionsLayerCreation, ReadersConvertTheHostsAnswers)
{
    // The test host hands out string identifiers from a counter: "smartObject" is the first.
    const DescriptorKeyID smartObject = kvtest::StringIDMap::kFirstTypeID;
    // The scripted key must equal the identifier the call itself obtains for "smartObject",
    // otherwise the rows expecting true would find no matching key.
    kvtest::CheckReaderTable({
        {"smart object", {Answer({MakeObjectItem(smartObject, typeObject, kClassNull, {})})},
         [] {
             bool smart = false;
             EXPECT_EQ(IsSmartObject(smart), 0);
             EXPECT_TRUE(smart);
         }},
        {"smart object key of another type", {Answer({MakeIntegerItem(smartObject, 1)})},
         [] {
             // Starting from true proves that the call itself clears the flag: the right key with
             // an integer in it does not count as a smart object.
             bool smart = true;
             EXPECT_EQ(IsSmartObject(smart), 0);
             EXPECT_FALSE(smart);
         }},
        {"a later key does not clear it",
         {Answer({MakeObjectItem(smartObject, typeObject, kClassNull, {}), MakeIntegerItem(kKeyName, 1)})},
         [] {
             // The second key is neither the one looked for nor an object, so code that judged
             // only the last key would wrongly end at false.
             bool smart = false;
             EXPECT_EQ(IsSmartObject(smart), 0);
             EXPECT_TRUE(smart);
         }},
        {"no smart-object key", {Answer({})},
         [] {
             // An answer without the key is a valid "no": the result is 0 and the flag is cleared.
             bool smart = true;
             EXPECT_EQ(IsSmartObject(smart), 0);
             EXPECT_FALSE(smart);
         }},
        {"smart-object get failed", {Failure(-25)},
         [] {
             // A failed read differs from a missing key: the error is passed on and the flag keeps
             // its earlier value.
             bool smart = true;
             EXPECT_EQ(IsSmartObject(smart), -25);
             EXPECT_TRUE(smart);
         }},
        {"layer name appended", {Answer({MakeStringItem(kKeyName, "na\xC3\xAFve")})},
         [] {
             // The "x:" prefix shows that GetLayerName appends to the string instead of replacing
             // it, so a caller who wants the bare name must pass an empty one. The two escaped
             // bytes are one UTF-8 character and must come through unchanged.
             std::string name = "x:";
             EXPECT_EQ(GetLayerName(name, -1), 0);
             EXPECT_EQ(name, "x:na\xC3\xAFve");
         }},
        {"layer name that is no text", {Answer({MakeStringItem(kKeyName, "bad\xFF")})},
         [] {
             // The byte 0xFF never occurs in valid UTF-8. The call still succeeds and appends
             // nothing, so a result of 0 does not promise a name.
             std::string name = "x:";
             EXPECT_EQ(GetLayerName(name, -1), 0) << "an undecodable name reads as empty";
             EXPECT_EQ(name, "x:");
         }},
        {"layer name missing", {Answer({})},
         [] {
             // Here the name is absent rather than undecodable, and that is an error; the string
             // stays as it was.
             std::string name = "x:";
             EXPECT_NE(GetLayerName(name, -1), 0);
             EXPECT_EQ(name, "x:");
         }},
        {"layer name of the wrong type", {Answer({MakeIntegerItem(kKeyName, 5)})},
         [] {
             std::string name = "x:";
             EXPECT_NE(GetLayerName(name, -1), 0);
             EXPECT_EQ(name, "x:");
         }},
        {"channel name", {Answer({MakeStringItem(kKeyChannelName, "Alpha 1")})},
         [] {
             std::string name;
             EXPECT_EQ(GetChannelName(4, name), 0);
             EXPECT_EQ(name, "Alpha 1");
         }},
        {"channel past the end", {Failure(-1728)},
         [] {
             // The host's own error code comes back unchanged, and the earlier text survives.
             std::string name = "kept";
             EXPECT_EQ(GetChannelName(9, name), -1728);
             EXPECT_EQ(name, "kept");
         }},
    });
}

// Gives the tests below a fresh layered document, with "b" as the target, on which the calls
// really take effect.
class PSActionsLayerCreationHost : public kvtest::TestHostFixture {
protected:
    void SetUp() override { LayeredDocument(host); }
    kvtest::EditorDocument& Document() { return host.Document(); }
};

// Covers the three ways a layer number is read by checking which layer was changed, where the
// request table checks only the text sent.
TEST_F(PSActionsLayerCreationHost, LayerNumbersAddressTargetBackgroundAndIdentifiers)
{
    ASSERT_EQ(DeleteLayer(3), 0) << "the layer whose identifier is 3, not the third";
    EXPECT_EQ(Document().LayerNames(), (std::vector<std::string>{"Background", "b"}));

    // "c" lands on top, giving Background, b, c. Selecting identifier 4 makes "b" the target, so
    // BringToFront(-1) moves "b" above "c"; without the selection the -1 could mean another layer.
    host.App().AddLayer(Document(), "c");
    ASSERT_EQ(SelectSingleLayer(4), 0);
    ASSERT_EQ(BringToFront(-1), 0);
    EXPECT_EQ(Document().LayerNames(), (std::vector<std::string>{"Background", "c", "b"}));
}

TEST_F(PSActionsLayerCreationHost, NewAndDuplicatedLayersBecomeTheTarget)
{
    ASSERT_EQ(NewLayer("fresh"), 0);
    // This has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(Document().TargetLayer(), nullptr);
    EXPECT_EQ(Document().TargetLayer()->name, "fresh");
    // The duplicate is made from the target, which is now "fresh", and takes over as the target in
    // turn.
    ASSERT_EQ(DuplicateLayer("twin"), 0);
    EXPECT_EQ(Document().TargetLayer()->name, "twin");
    // Three layers from the setup plus the new one and its duplicate make five.
    EXPECT_EQ(Document().layers.size(), 5u);
}

TEST_F(PSActionsLayerCreationHost, LayerFromBackgroundPlaysNothingWhenTheNameCannotBeRead)
{
    // LayerFromBackground reads the name first because 'setd' has to carry it. When that read
    // fails the error is returned and the document is left alone.
    host.ScriptGet(kKeyName, Failure(-25));
    EXPECT_EQ(LayerFromBackground(), -25);
    EXPECT_TRUE(host.Plays().empty());
}

TEST_F(PSActionsLayerCreationHost, LayerFromBackgroundKeepsTheBackgroundsName)
{
    ASSERT_EQ(LayerFromBackground(), 0);
    // The former background is now an ordinary layer at the bottom of the stack, so Background()
    // finds none while front() still shows the old name.
    EXPECT_EQ(Document().Background(), nullptr);
    EXPECT_EQ(Document().LayerNames().front(), "Background");
}

// The initialiser runs during static initialisation, before the tests start, and the constant
// exists only to make that call happen. A new layer call needs a row here to take part in the
// sweep.
const bool kRegistered = kvtest::RegisterSweepRows({
    LayeredSweep("NewLayer", [] { return NewLayer("n"); }),
    LayeredSweep("DuplicateLayer", [] { return DuplicateLayer("d"); }),
    LayeredSweep("DeleteLayer", [] { return DeleteLayer(3); }),
    LayeredSweep("DeleteCurrentLayer", DeleteCurrentLayer),
    LayeredSweep("SelectSingleLayer", [] { return SelectSingleLayer(0); }),
    LayeredSweep("BringToFront", [] { return BringToFront(3); }),
    LayeredSweep("StampVisible", StampVisible),
    LayeredSweep("RasterizeLayer", RasterizeLayer),
    LayeredSweep("GroupLayers", [] { return GroupLayers("g"); }),
    LayeredSweep("BackgroundFromLayer", BackgroundFromLayer),
    LayeredSweep("LayerFromBackground", LayerFromBackground),
    LayeredSweep("IsSmartObject", [] { bool v; return IsSmartObject(v); }),
    LayeredSweep("GetLayerName", [] { std::string v; return GetLayerName(v, 3); }),
    LayeredSweep("GetChannelName", [] { std::string v; return GetChannelName(1, v); }),
});

} // namespace

// The editor's application logic: what its events do to the documents and what its queries
// answer. The suites around it are the emulated host's core and are tested there.

#include <gtest/gtest.h>

#include "editor/EditorApplication.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {
namespace {

// Names whatever is currently targeted in a class, such as the target layer or the target
// document, so a test needs no ID for it.
ActionReferenceElement Target(DescriptorClassID desiredClass)
{
    return {desiredClass, kFormEnumerated, kEnumTarget, kEnumTypeOrdinal, {}};
}

ActionReferenceElement LayerID(int32_t id)
{
    return {kClassLayer, kFormIdentifier, static_cast<uint32_t>(id), 0, {}};
}

// Stands in front of the object it belongs to: Ref({Property(kKeyName), LayerID(a)}) asks for the
// name of layer A.
ActionReferenceElement Property(DescriptorKeyID key) { return {kClassProperty, kFormProperty, key, 0, {}}; }

PIActionReferenceRecord Ref(std::vector<ActionReferenceElement> elements)
{
    PIActionReferenceRecord reference;
    reference.elements = std::move(elements);
    return reference;
}

// Wraps the reference under the key where the events here look for the object they act on.
_Descriptor Null(std::vector<ActionReferenceElement> elements) { return MakeReferenceItem(kKeyNull, Ref(std::move(elements))); }

// Starts each test with one document, "Photo", holding Background, A and B from bottom to top,
// with B as the target. The layers are kept as IDs, because references into the document's layer
// list may not survive a change to it.
class EditorApplicationTest : public ::testing::Test {
protected:
    EditorApplicationTest()
    {
        EditorDocument& document = app.AddDocument("Photo");
        a = app.AddLayer(document, "A").id;
        b = app.AddLayer(document, "B").id;
        background = document.layers.front().id;
    }

    // Looks the target document up on each call, since duplicating, closing and opening change
    // which one it is. A document must be open, as the pointer is not checked.
    EditorDocument& Doc() { return *app.TargetDocument(); }
    // Takes the items by value so that a braced list can be written in the call and still be
    // handed on by pointer.
    OSErr Play(DescriptorEventID event, ActionItemList items) { return app.Play(event, &items).result; }
    // Without a modifier the layer replaces the selection; with one it is added to or removed from
    // it.
    OSErr SelectLayer(int32_t id, const char* modifier = nullptr)
    {
        ActionItemList items{Null({LayerID(id)})};
        if (modifier) {
            items.push_back(MakeEnumeratedItem(strings.TypeID("selectionModifier"),
                                               strings.TypeID("selectionModifierType"), strings.TypeID(modifier)));
        }
        return Play(kEventSelect, items);
    }

    // Members are initialised in the order they are declared, so the string map has to stand
    // before the application built with it.
    StringIDMap strings;
    EditorApplication app{strings};
    int32_t background = 0;
    int32_t a = 0;
    int32_t b = 0;
};

TEST_F(EditorApplicationTest, SelectsLayersAloneAddingAndRemoving)
{
    ASSERT_EQ(SelectLayer(a), noErr);
    EXPECT_EQ(Doc().targetLayers, (std::vector<int32_t>{a}));
    ASSERT_EQ(SelectLayer(b, "addToSelection"), noErr);
    EXPECT_EQ(Doc().targetLayers, (std::vector<int32_t>{a, b}));
    ASSERT_EQ(SelectLayer(a, "removeFromSelection"), noErr);
    EXPECT_EQ(Doc().targetLayers, (std::vector<int32_t>{b}));
    // A failed selection leaves the old targets in place and adds one note to `unhandled`. The
    // three selections before it added none.
    EXPECT_EQ(SelectLayer(999), kEditorNoSuchObject);
    EXPECT_EQ(Doc().targetLayers, (std::vector<int32_t>{b}));
    EXPECT_EQ(app.unhandled.size(), 1u);
}

TEST_F(EditorApplicationTest, MakesNamedLayersAboveTheTarget)
{
    ASSERT_EQ(SelectLayer(a), noErr);
    // The class form says what kind of object to make and points at no existing layer. The name
    // travels in the object under kKeyUsing. The new layer goes right above A, not on top of B,
    // and becomes the target.
    ASSERT_EQ(Play(kEventMake, {Null({{kClassLayer, kFormClass, 0, 0, {}}}), MakeObjectItem(kKeyUsing, typeObject, kClassLayer, {MakeStringItem(kKeyName, "New")})}), noErr);
    EXPECT_EQ(Doc().LayerNames(), (std::vector<std::string>{"Background", "A", "New", "B"}));
    EXPECT_EQ(Doc().TargetLayer()->name, "New");
}

TEST_F(EditorApplicationTest, DeletesAndDuplicatesLayers)
{
    ASSERT_EQ(Play(kEventDuplicate, {Null({Target(kClassLayer)}), MakeStringItem(kKeyName, "B2")}), noErr);
    EXPECT_EQ(Doc().LayerNames(), (std::vector<std::string>{"Background", "A", "B", "B2"}));
    // B is not the target at this point, B2 is, so deleting B by its ID leaves the target alone.
    ASSERT_EQ(Play(kEventDelete, {Null({LayerID(b)})}), noErr);
    EXPECT_EQ(Doc().LayerNames(), (std::vector<std::string>{"Background", "A", "B2"}));
    EXPECT_EQ(Doc().TargetLayer()->name, "B2");
    // With B already gone, the layer below B2 is A.
    ASSERT_EQ(Play(kEventDelete, {Null({Target(kClassLayer)})}), noErr);
    EXPECT_EQ(Doc().TargetLayer()->id, a) << "the target falls to the layer below";
}

TEST_F(EditorApplicationTest, MergesTheSelectedLayersIntoTheTopmost)
{
    ASSERT_EQ(SelectLayer(a), noErr);
    ASSERT_EQ(SelectLayer(b, "addToSelection"), noErr);
    ASSERT_EQ(Play(kEventMergeLayers, {}), noErr);
    EXPECT_EQ(Doc().LayerNames(), (std::vector<std::string>{"Background", "B"}));
    // The surviving layer lists every layer that went into it, itself included, from bottom to
    // top.
    EXPECT_EQ(Doc().TargetLayer()->mergedIDs, (std::vector<int32_t>{a, b}));
}

TEST_F(EditorApplicationTest, MergesASingleTargetDownAndRefusesTheBottomLayer)
{
    ASSERT_EQ(SelectLayer(b), noErr);
    ASSERT_EQ(Play(kEventMergeLayers, {}), noErr);
    // Merging down keeps the lower layer, so A remains here, while merging a selection of several
    // keeps the topmost.
    EXPECT_EQ(Doc().LayerNames(), (std::vector<std::string>{"Background", "A"}));
    EXPECT_EQ(Doc().TargetLayer()->mergedIDs, (std::vector<int32_t>{a, b}));
    ASSERT_EQ(SelectLayer(background), noErr);
    // Background has nothing beneath it to merge into.
    EXPECT_EQ(Play(kEventMergeLayers, {}), kEditorNoSuchObject);
}

TEST_F(EditorApplicationTest, StampsTheVisibleLayersIntoTheTarget)
{
    Doc().FindLayer(a)->visible = false;
    EditorLayer& stamp = app.AddLayer(Doc(), "Stamp");
    // The ID is copied before the event is played, because the reference may not outlast a change
    // to the layer list.
    const int32_t stampID = stamp.id;
    ASSERT_EQ(Play(kEventMergeVisible, {MakeBooleanItem(kKeyDuplicate, true), MakeStringItem(kKeyName, "x")}), noErr);
    // The hidden layer A is left out, and so is the stamp itself. With kKeyDuplicate true the
    // source layers stay, so the count is still four.
    EXPECT_EQ(Doc().FindLayer(stampID)->mergedIDs, (std::vector<int32_t>{background, b}));
    EXPECT_EQ(Doc().layers.size(), 4u);
}

TEST_F(EditorApplicationTest, SetsLayerPropertiesAndTurnsTheBackgroundIntoALayer)
{
    ActionItemList properties{MakeUnitFloatItem(kKeyOpacity, unitPercent, 50.0), MakeStringItem(kKeyName, "Base")};
    // The background is addressed by a property of the layer class, not by its ID. Setting it also
    // clears its background flag.
    ASSERT_EQ(Play(kEventSet, {Null({{kClassLayer, kFormProperty, kKeyBackground, 0, {}}}),
                            MakeObjectItem(kKeyTo, typeObject, kClassLayer, properties)}),
              noErr);
    const EditorLayer& layer = *Doc().FindLayer(background);
    EXPECT_EQ(layer.name, "Base");
    // Opacity is given in percent and stored from 0 to 255: half of 255 is 127.5, which rounds to
    // 128.
    EXPECT_EQ(layer.opacity, 128);
    EXPECT_FALSE(layer.background);
    ASSERT_EQ(Play(kEventHide, {Null({LayerID(a)})}), noErr);
    EXPECT_FALSE(Doc().FindLayer(a)->visible);
    ASSERT_EQ(Play(kEventShow, {Null({LayerID(a)})}), noErr);
    EXPECT_TRUE(Doc().FindLayer(a)->visible);
}

TEST_F(EditorApplicationTest, SetsInvertsAndDropsTheSelection)
{
    const auto selection = [] { return Null({{kClassChannel, kFormProperty, kKeySelection, 0, {}}}); };
    // The document's descriptor carries the selection key only while there is a selection, so its
    // presence is the test.
    const auto hasSelection = [&] {
        return FindItem(*app.Get(Ref({Target(kClassDocument)})).descriptor, kKeySelection) != nullptr;
    };
    EXPECT_FALSE(hasSelection());
    ASSERT_EQ(Play(kEventSet, {selection(), MakeEnumeratedItem(kKeyTo, kEnumTypeOrdinal, kEnumAll)}), noErr);
    EXPECT_TRUE(hasSelection());
    // Inverting needs no parameters, and a null descriptor must be accepted. The fixture's Play
    // always passes a list, so the application is called directly.
    ASSERT_EQ(app.Play(kEventInverse, nullptr).result, noErr);
    EXPECT_TRUE(Doc().selectionInverted);
    ASSERT_EQ(Play(kEventSet, {selection(), MakeEnumeratedItem(kKeyTo, kEnumTypeOrdinal, kEnumNone)}), noErr);
    EXPECT_FALSE(hasSelection());
}

TEST_F(EditorApplicationTest, AnswersOnePropertyOrTheWholeObject)
{
    EditorAnswer name = app.Get(Ref({Property(kKeyName), LayerID(a)}));
    ASSERT_EQ(name.result, noErr);
    ASSERT_EQ(name.descriptor->size(), 1u);
    EXPECT_EQ(name.descriptor->front().text, "A");
    const EditorAnswer noMask = app.Get(Ref({Property(kKeyUserMask), LayerID(a)}));
    EXPECT_EQ(noMask.result, noErr) << "a layer without a mask is answered without the mask's key";
    ASSERT_TRUE(noMask.descriptor);
    EXPECT_TRUE(noMask.descriptor->empty());
    // A missing layer is an error even for the mask, unlike a layer that exists and has no mask.
    EXPECT_EQ(app.Get(Ref({Property(kKeyUserMask), LayerID(999)})).result, kEditorNoSuchObject);
    EXPECT_EQ(app.Get(Ref({Property(kKeyName), LayerID(999)})).result, kEditorNoSuchObject);
    // With no property in front, the whole layer is described. Only a lower bound is checked, so
    // further keys do not break the test.
    EXPECT_GT(app.Get(Ref({Target(kClassLayer)})).descriptor->size(), 5u);
}

// With a background, index 0 is the background and the count leaves it out.
TEST_F(EditorApplicationTest, CountsAndIndexesLayersAsTheHostDoes)
{
    // Gives the ID of the layer at an index, or -1 when the query is refused.
    const auto idAt = [&](uint32_t index) {
        EditorAnswer answer = app.Get(Ref({Property(kKeyLayerID), {kClassLayer, kFormIndex, index, 0, {}}}));
        return answer.result == noErr ? static_cast<int32_t>(answer.descriptor->front().LowCode()) : -1;
    };
    EXPECT_EQ(idAt(0), background);
    EXPECT_EQ(idAt(1), a);
    EXPECT_EQ(idAt(2), b);
    EXPECT_EQ(idAt(3), -1);
    EXPECT_EQ(app.Get(Ref({Property(kKeyNumberOfLayers), Target(kClassDocument)})).descriptor->front().LowCode(), 2u);
    // Removes the background, the bottom layer. Index 0 then names nothing, while A keeps index 1:
    // the layers above a background count from 1 whether or not it exists.
    Doc().layers.erase(Doc().layers.begin());
    EXPECT_EQ(idAt(0), -1);
    EXPECT_EQ(idAt(1), a);
}

TEST_F(EditorApplicationTest, AddsCopiesAndDeletesLayerMasks)
{
    const ActionReferenceElement mask{kClassChannel, kFormEnumerated, kEnumMask, kEnumTypeChannel, {}};
    const auto addMask = [&] {
        return Play(kEventMake, {MakeClassItem(kKeyNew, typeType, kClassChannel), MakeReferenceItem(kKeyAt, Ref({mask})),
                             MakeEnumeratedItem(kKeyUsing, kEnumTypeUserMask, kEnumRevealAll)});
    };
    ASSERT_EQ(SelectLayer(a), noErr);
    ASSERT_EQ(addMask(), noErr);
    EXPECT_TRUE(Doc().FindLayer(a)->hasMask);
    EXPECT_EQ(addMask(), kEditorNoSuchObject) << "a second mask";
    ASSERT_EQ(SelectLayer(b), noErr);
    // Seen from the target B, the layer below is A, which got its mask above. The copy that
    // follows depends on that mask.
    const ActionReferenceElement below{kClassLayer, kFormEnumerated, kEnumBackward, kEnumTypeOrdinal, {}};
    // Here kKeyAt names where the mask goes, the target layer, and kKeyUsing names the mask to
    // copy. In `addMask` kKeyUsing holds the kind of new mask instead.
    ASSERT_EQ(Play(kEventMake, {MakeClassItem(kKeyNew, typeType, kClassChannel), MakeReferenceItem(kKeyAt, Ref({mask, Target(kClassLayer)})),
                            MakeReferenceItem(kKeyUsing, Ref({mask, below})), MakeBooleanItem(kKeyDuplicate, true)}),
              noErr);
    EXPECT_TRUE(Doc().FindLayer(b)->hasMask);
    ASSERT_EQ(Play(kEventDelete, {Null({mask, Target(kClassLayer)})}), noErr);
    EXPECT_FALSE(Doc().FindLayer(b)->hasMask);
}

TEST_F(EditorApplicationTest, DuplicatesClosesAndOpensDocuments)
{
    // Set directly on the document, to show that the duplicate takes the selection along.
    Doc().selection = MakeEnumeratedItem(kKeyTo, kEnumTypeOrdinal, kEnumAll);
    ASSERT_EQ(Play(kEventDuplicate, {Null({Target(kClassDocument)})}), noErr);
    ASSERT_EQ(app.documents.size(), 2u);
    EXPECT_EQ(Doc().title, "Photo copy");
    EXPECT_TRUE(Doc().selection.has_value());
    // Closes the target, which is the copy just made, and "Photo" becomes the target again.
    ASSERT_EQ(Play(kEventClose, {MakeEnumeratedItem(kKeySaving, kEnumTypeYesNo, kEnumNo)}), noErr);
    EXPECT_EQ(Doc().title, "Photo");

    const std::vector<uint8_t> alias{'/', 'a', '/', 'x', '.', 't', 'i', 'f'};
    EXPECT_EQ(Play(kEventOpen, {MakeAliasItem(kKeyNull, alias)}), kEditorNoSuchObject) << "no alias reader";
    // Treats the alias bytes as a plain path, "/a/x.tif". The document's title is then its last
    // part, "x.tif".
    app.aliasPath = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    ASSERT_EQ(Play(kEventOpen, {MakeAliasItem(kKeyNull, alias)}), noErr);
    ASSERT_EQ(Play(kEventOpen, {MakeAliasItem(kKeyNull, alias)}), noErr);
    EXPECT_EQ(app.documents.size(), 2u) << "an open file is not opened twice";
    EXPECT_EQ(Doc().title, "x.tif");
}

TEST_F(EditorApplicationTest, GroupsTheSelectedLayers)
{
    ASSERT_EQ(SelectLayer(a), noErr);
    ASSERT_EQ(SelectLayer(b, "addToSelection"), noErr);
    // The group class has no fixed code here; its ID comes from the same string map the
    // application uses.
    const DescriptorClassID section = strings.TypeID("layerSection");
    ASSERT_EQ(Play(kEventMake, {Null({{section, kFormClass, 0, 0, {}}}), MakeReferenceItem(kKeyFrom, Ref({Target(kClassLayer)})),
                            MakeObjectItem(kKeyUsing, typeObject, section, {MakeStringItem(kKeyName, "G")})}),
              noErr);
    // From bottom to top, a group is an end marker, its layers and then the named start. G
    // therefore stands above B, and the marker lies under A.
    EXPECT_EQ(Doc().LayerNames(), (std::vector<std::string>{"Background", "</Layer group>", "A", "B", "G"}));
    EXPECT_EQ(Doc().TargetLayer()->kind, EditorLayer::Kind::GroupStart);
}

TEST_F(EditorApplicationTest, RefusesAndNotesWhatItDoesNotKnow)
{
    EXPECT_EQ(Play(PIFourCC("Xyzw"), {}), kEditorEventNotHandled);
    ASSERT_EQ(app.unhandled.size(), 1u);
    // The note quotes the event's four characters, so an unknown event can be recognised from it.
    EXPECT_NE(app.unhandled.front().find("'Xyzw'"), std::string::npos);
    // An event known by its string ID is found through the map and accepted.
    ASSERT_EQ(Play(strings.TypeID("rasterizeLayer"), {Null({Target(kClassLayer)})}), noErr);
}

} // namespace
} // namespace kveditor

/*
 * Plays action events against an in-memory model of documents, layers, masks, channels and
 * history. Play passes an event to Dispatch, which picks a handler; the handler reads the
 * descriptor's items, resolves references through app_ and changes a document or app_ itself.
 * Events without a handler of their own go to Edit. Failures pass through Refuse, which records a
 * reason and picks the error code, except for a missing selection in SaveSelection. Layers are
 * stored bottom first, and pointers to them do not survive changes to their vector, so handlers
 * copy a layer before moving it.
 */
#include "EditorEvents.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "editor/DescriptorText.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {

namespace {

// Events that change pixels only; they are noted in the target document's edits.
constexpr DescriptorEventID kPixelEvents[] = {
    kEventFill, kEventGaussianBlur, kEventMotionBlur, kEventRadialBlur, kEventTransform, kEventFlip,
};

// Matched by name in Edit, since the numeric ids of these events come from the StringIDMap at run
// time and cannot stand in a constexpr table like the one above.
const char* const kPixelStringEvents[] = {"boxblur", "moveInTime", "moveOutTime", "nextFrame"};

std::optional<std::string> StringOf(const ActionItemList& items, DescriptorKeyID key)
{
    const _Descriptor* item = FindItem(items, key, typeChar);
    return item ? std::optional(item->text) : std::nullopt;
}

const ActionItemList* ObjectOf(const ActionItemList& items, DescriptorKeyID key)
{
    const _Descriptor* item = FindItem(items, key, typeObject);
    return item ? &item->object : nullptr;
}

// The low code of a unit float holds its unit. A value in another unit counts as missing, so 50
// pixels is not read as 50 percent.
std::optional<double> UnitValue(const ActionItemList& items, DescriptorKeyID key, DescriptorUnitID unit)
{
    const _Descriptor* item = FindItem(items, key, typeUnitFloat);
    if (!item || item->LowCode() != unit)
        return std::nullopt;
    return item->number;
}

// A document's size: pixels, or points at its resolution.
std::optional<int32_t> PixelSize(const ActionItemList& items, DescriptorKeyID key, double resolution)
{
    // Pixels are tried first and only rounded. Points are 1/72 inch, so 144 points at a resolution
    // of 300 give 144 * 300 / 72 = 600 pixels. With neither unit the result is empty, and callers
    // keep the old size through value_or.
    if (auto pixels = UnitValue(items, key, unitPixels))
        return static_cast<int32_t>(std::lround(*pixels));
    if (auto points = UnitValue(items, key, unitDistance))
        return static_cast<int32_t>(std::lround(*points * resolution / 72.0));
    return std::nullopt;
}

// A class that is none of the three named here becomes RGB and is not reported as an error.
DescriptorEnumID ModeOfClass(DescriptorClassID modeClass)
{
    switch (modeClass) {
    case kClassGrayscaleMode:
        return kEnumGrayscale;
    case kClassCMYKColorMode:
        return kEnumCMYKColor;
    case kClassLabColorMode:
        return kEnumLabColor;
    default:
        return kEnumRGBColor;
    }
}

// The form is checked along with the value because in other forms the value holds an enumeration
// code, an index or an offset.
bool IsSelection(const ActionReferenceElement& element)
{
    return element.desiredClass == kClassChannel && element.form == kFormProperty && element.value == kKeySelection;
}

// The id must be in the document: for another, PositionOf gives -1 and the erase would reach
// before the first element.
void RemoveLayer(EditorDocument& document, int32_t layerID)
{
    const int32_t position = document.PositionOf(layerID);
    document.layers.erase(document.layers.begin() + position);
    std::erase(document.targetLayers, layerID);
    // When the last target went, the layer below takes over. Removing index 2 targets index 1;
    // removing index 0 gives max(-1, 0) = 0, the layer that moved down into its place. An emptied
    // stack is left without a target.
    if (document.targetLayers.empty() && !document.layers.empty())
        document.targetLayers = {document.layers[static_cast<size_t>(std::max(position - 1, 0))].id};
}

// The layers named by the target, bottom first.
std::vector<int32_t> TargetsInStackOrder(const EditorDocument& document)
{
    // targetLayers is in order of selection, so walking the stack instead sorts the ids: targets
    // 5, 2 in a stack 2, 3, 5 give 2, 5. Target ids that no layer has drop out.
    std::vector<int32_t> ids;
    for (const EditorLayer& layer : document.layers) {
        if (std::ranges::find(document.targetLayers, layer.id) != document.targetLayers.end())
            ids.push_back(layer.id);
    }
    return ids;
}

// Merges `ids` (bottom first) into the layer `into`, which stays; the others go.
void MergeInto(EditorDocument& document, int32_t into, const std::vector<int32_t>& ids)
{
    for (int32_t id : ids) {
        if (id != into)
            RemoveLayer(document, id);
    }
    // Looked up after the removals, because an erase shifts the layers and could leave an earlier
    // pointer on the wrong one. `into` must be in the document, as the result is used unchecked.
    EditorLayer* kept = document.FindLayer(into);
    // Replaces any earlier list. It includes `into` itself, since the callers take `into` from
    // ids.
    kept->mergedIDs = ids;
    // Set after the removals, because RemoveLayer may have picked a fallback target along the way.
    document.targetLayers = {into};
    document.dirty = true;
}

} // namespace

// A null descriptor is played like an empty one. Success answers with an empty item list and
// failure with no list at all, so the two differ in more than the result code.
EditorAnswer EditorEvents::Play(DescriptorEventID event, const ActionItemList* descriptor)
{
    static const ActionItemList kNoItems;
    const OSErr result = Dispatch(event, descriptor ? *descriptor : kNoItems);
    return {result, result == noErr ? std::optional(ActionItemList{}) : std::nullopt};
}

OSErr EditorEvents::Dispatch(DescriptorEventID event, const ActionItemList& items)
{
    // Open and make can create the first document, so they pass without one. Handlers such as
    // Edit, Select and Set dereference Document() unchecked and depend on this test.
    if (event != kEventOpen && event != kEventMake && !Document())
        return Refuse("no document for " + CodeText(event));
    switch (event) {
    case kEventSelect:
        return Select(items);
    case kEventMake:
        return Make(items);
    // An empty descriptor marks the delete that clears pixels and names no object, so its
    // emptiness is passed on as the flag.
    case kEventDelete:
        return Delete(items, !items.empty());
    case kEventDuplicate:
        return Duplicate(items);
    case kEventSet:
        return Set(items);
    case kEventShow:
    case kEventHide:
        return Show(items, event == kEventShow);
    case kEventMove:
        return Move(items);
    case kEventMergeLayers:
        return MergeSelected();
    case kEventMergeVisible:
        return MergeVisible(items);
    case kEventFlattenImage:
        return Flatten();
    case kEventClose:
        return Close();
    case kEventOpen:
        return Open(items);
    case kEventSave:
        return Save(items);
    default:
        break;
    }
    return Edit(event, items);
}

// The first events here change one piece of state and return. The rest must be known pixel or
// document events; they are applied by ApplyDocumentChange, noted in edits and mark the document
// dirty.
OSErr EditorEvents::Edit(DescriptorEventID event, const ActionItemList& items)
{
    EditorDocument& document = *Document();
    StringIDMap& strings = app_.strings_;
    if (event == kEventInverse) {
        document.selectionInverted = !document.selectionInverted;
        return noErr;
    }
    if (event == kEventCopy) {
        app_.clipboard = "image";
        return noErr;
    }
    // The clipboard is only a marker that something was copied, so paste just tests it for
    // emptiness. The number in the layer's name is read from nextLayerID_ before AddLayer runs.
    if (event == kEventPaste) {
        if (app_.clipboard.empty())
            return Refuse("paste of an empty clipboard");
        app_.AddLayer(document, "Layer " + std::to_string(app_.nextLayerID_));
        return noErr;
    }
    if (event == kEventClippingGroup) {
        EditorLayer* layer = document.TargetLayer();
        if (!layer)
            return Refuse("clipping mask without a target layer");
        layer->clipped = true;
        return noErr;
    }
    // -1 means no current state. Together with the empty history it makes Select refuse every
    // offset and Delete every state, as their index falls out of range.
    if (event == kEventClear) {
        document.history.clear();
        document.currentHistory = -1;
        return noErr;
    }
    if (event == strings.TypeID("rasterizeLayer")) {
        EditorLayer* layer = document.TargetLayer();
        if (!layer)
            return Refuse("rasterize without a target layer");
        layer->kind = EditorLayer::Kind::Pixel;
        return noErr;
    }
    const bool pixelEvent = std::ranges::find(kPixelEvents, event) != std::end(kPixelEvents) ||
                            std::ranges::any_of(kPixelStringEvents, [&](const char* name) {
                                return strings.StringID(event) == name;
                            });
    // Five document events are let through besides the pixel events. A new one has to be added
    // here, or it is refused, and in ApplyDocumentChange, or it is noted without further effect.
    if (!pixelEvent && event != kEventConvertMode && event != kEventCanvasSize && event != kEventImageSize &&
        event != strings.TypeID("convertToProfile") && event != strings.TypeID("assignProfile"))
        return Refuse("event " + CodeText(event, &strings));
    ApplyDocumentChange(document, event, items);
    document.edits.push_back(CodeText(event, &strings));
    document.dirty = true;
    return noErr;
}

// A value that is absent or in an unexpected unit leaves the document's own as it was. Pixel
// events match no branch and so leave size, depth and profile alone.
void EditorEvents::ApplyDocumentChange(EditorDocument& document, DescriptorEventID event, const ActionItemList& items)
{
    StringIDMap& strings = app_.strings_;
    if (event == kEventConvertMode) {
        if (const _Descriptor* depth = FindItem(items, kKeyDepth, typeInteger))
            document.depth = static_cast<int32_t>(depth->LowCode());
    } else if (event == kEventCanvasSize || event == kEventImageSize) {
        // The resolution is taken first because the sizes may be in points: a width of 72 points
        // sent with a new resolution of 300 becomes 300 pixels, whatever the old resolution was.
        if (auto resolution = UnitValue(items, kKeyResolution, unitResolution))
            document.resolution = *resolution;
        document.width = PixelSize(items, kKeyWidth, document.resolution).value_or(document.width);
        document.height = PixelSize(items, kKeyHeight, document.resolution).value_or(document.height);
    } else if (event == strings.TypeID("convertToProfile")) {
        document.profile = StringOf(items, kKeyTo).value_or(document.profile);
    } else if (event == strings.TypeID("assignProfile")) {
        document.profile = StringOf(items, strings.TypeID("profile")).value_or(document.profile);
    }
}

// The error code depends on the wording: a reason that starts with "event " gives
// kEditorEventNotHandled, any other gives kEditorNoSuchObject. Rewording a reason can therefore
// change the code that callers get.
OSErr EditorEvents::Refuse(const std::string& why)
{
    app_.unhandled.push_back(why);
    return why.starts_with("event ") ? kEditorEventNotHandled : kEditorNoSuchObject;
}

// A reference without elements counts as absent, so callers can use elements.front() without a
// test of their own.
const PIActionReferenceRecord* EditorEvents::Reference(const ActionItemList& items, DescriptorKeyID key) const
{
    const _Descriptor* item = FindItem(items, key, typeActionReference);
    if (!item || item->reference.elements.empty())
        return nullptr;
    return &item->reference;
}

// ---- select ----

OSErr EditorEvents::Select(const ActionItemList& items)
{
    const PIActionReferenceRecord* reference = Reference(items, kKeyNull);
    if (!reference)
        return Refuse("select without a reference");
    const ActionReferenceElement& first = reference->elements.front();
    if (first.desiredClass == kClassLayer) {
        // Element 0 names the layer, and ContainerDocument looks for its document from element 1.
        // The layer may thus be in another document, which SelectLayer then makes the target.
        EditorLayer* layer = app_.ResolveLayer(*reference, 0);
        if (!layer)
            return Refuse("select of an unknown layer " + ReferenceText(*reference));
        return SelectLayer(*app_.ContainerDocument(*reference, 1), *layer, items);
    }
    if (first.desiredClass == kClassDocument) {
        EditorDocument* document = app_.ResolveDocument(*reference, 0);
        if (!document)
            return Refuse("select of an unknown document " + ReferenceText(*reference));
        app_.targetDocument = document->id;
        return noErr;
    }
    EditorDocument& document = *Document();
    if (first.desiredClass == kClassChannel) {
        // The mask belongs to the target layer, so selecting it needs such a layer with a mask.
        // targetChannel is left as it was.
        if (first.form == kFormEnumerated && first.value == kEnumMask) {
            const EditorLayer* layer = document.TargetLayer();
            if (!layer || !layer->hasMask)
                return Refuse("select of a missing layer mask");
            document.maskTargeted = true;
            return noErr;
        }
        document.maskTargeted = false;
        // The mask was dealt with above and kEnumTarget is left to ResolveChannel; other
        // enumerated values mean the composite, which is kept as an empty channel name.
        if (first.form == kFormEnumerated && first.value != kEnumTarget) {
            document.targetChannel.clear(); // the composite
            return noErr;
        }
        std::optional<std::string> name = app_.ResolveChannel(*reference, 0);
        if (!name)
            return Refuse("select of an unknown channel " + ReferenceText(*reference));
        document.targetChannel = *name;
        return noErr;
    }
    // Only tests that the snapshot exists; nothing in the document changes.
    if (first.desiredClass == kClassSnapshot && first.form == kFormName) {
        if (std::ranges::find(document.snapshots, first.name) == document.snapshots.end())
            return Refuse("select of an unknown snapshot " + first.name);
        return noErr;
    }
    if (first.desiredClass == kClassHistoryState && first.form == kFormOffset) {
        // The offset is signed but travels in an unsigned field, and the cast to int32_t restores
        // its sign: 0xFFFFFFFF is -1, which leads from state 4 to state 3. The 64-bit sum cannot
        // overflow before the range check.
        const int64_t state = document.currentHistory + static_cast<int64_t>(static_cast<int32_t>(first.value));
        if (state < 0 || state >= static_cast<int64_t>(document.history.size()))
            return Refuse("select of a history state out of range");
        document.currentHistory = static_cast<int32_t>(state);
        return noErr;
    }
    return Refuse("select of " + ReferenceText(*reference, &app_.strings_));
}

// Whichever modifier is given, this drops a mask or channel target in the layer's document and
// makes that document the target.
OSErr EditorEvents::SelectLayer(EditorDocument& document, const EditorLayer& layer, const ActionItemList& items)
{
    StringIDMap& strings = app_.strings_;
    const _Descriptor* modifier = FindItem(items, strings.TypeID("selectionModifier"), typeEnumerated);
    // In an enumerated item the high code is the value. Without a modifier `how` is 0 and the
    // layer replaces the selection at the end.
    const DescriptorEnumID how = modifier ? modifier->HighCode() : 0;
    document.maskTargeted = false;
    document.targetChannel.clear();
    app_.targetDocument = document.id;
    // Added at the back, so the layer selected first remains the one TargetLayer returns. The
    // search keeps a layer from being listed twice.
    if (how == strings.TypeID("addToSelection") || how == strings.TypeID("addToSelectionContinuous")) {
        if (std::ranges::find(document.targetLayers, layer.id) == document.targetLayers.end())
            document.targetLayers.push_back(layer.id);
        return noErr;
    }
    // This may leave no target at all; TargetLayer then returns nullptr, and events that need a
    // target layer are refused.
    if (how == strings.TypeID("removeFromSelection")) {
        std::erase(document.targetLayers, layer.id);
        return noErr;
    }
    document.targetLayers = {layer.id};
    return noErr;
}

// ---- make ----

OSErr EditorEvents::Make(const ActionItemList& items)
{
    // 'Nw  ' is looked at first: the channel class there asks for a mask, and an object there
    // describes a document or an alpha channel. Without 'Nw  ', the class of the 'null' reference
    // says what to make.
    if (const _Descriptor* made = FindItem(items, kKeyNew)) {
        if (made->type == typeType && made->LowCode() == kClassChannel)
            return MakeMask(items);
        if (made->type == typeObject && made->LowCode() == kClassDocument) {
            EditorDocument& document = app_.AddDocument(StringOf(made->object, kKeyName).value_or("Untitled"), true);
            // The resolution must be in place before the sizes, which may be in points, are
            // converted with it.
            if (auto resolution = UnitValue(made->object, kKeyResolution, unitResolution))
                document.resolution = *resolution;
            document.width = PixelSize(made->object, kKeyWidth, document.resolution).value_or(document.width);
            document.height = PixelSize(made->object, kKeyHeight, document.resolution).value_or(document.height);
            if (const _Descriptor* mode = FindItem(made->object, kKeyMode, typeType))
                document.mode = ModeOfClass(mode->LowCode());
            if (const _Descriptor* depth = FindItem(made->object, kKeyDepth, typeInteger))
                document.depth = static_cast<int32_t>(depth->LowCode());
            return noErr;
        }
        // An alpha channel needs a document; without one this case is passed over and the make is
        // refused below. A channel without a name is numbered by the count, so with two present it
        // becomes "Alpha 3".
        if (made->type == typeObject && made->LowCode() == kClassChannel && Document()) {
            EditorDocument& document = *Document();
            const std::string name = StringOf(made->object, kKeyName)
                                         .value_or("Alpha " + std::to_string(document.channels.size() + 1));
            document.channels.push_back(name);
            document.targetChannel = name;
            return noErr;
        }
        return Refuse("make of " + ItemsText(items, &app_.strings_));
    }
    const PIActionReferenceRecord* reference = Reference(items, kKeyNull);
    if (!reference || !Document())
        return Refuse("make without a reference or a document");
    const DescriptorClassID made = reference->elements.front().desiredClass;
    EditorDocument& document = *Document();
    if (made == kClassLayer)
        return MakeLayer(items);
    if (made == app_.strings_.TypeID("layerSection"))
        return MakeGroup(items);
    if (made == kClassPath)
        return MakeMask(items);
    if (made == kClassSnapshot) {
        document.snapshots.push_back(StringOf(items, kKeyName).value_or("Snapshot " + std::to_string(document.snapshots.size() + 1)));
        return noErr;
    }
    // The background is the single bottom layer, so a second one is refused and the converted
    // layer goes in at the start of the vector.
    if (made == kClassBackgroundLayer) {
        EditorLayer* layer = document.TargetLayer();
        if (!layer || document.Background())
            return Refuse("background from a layer when there is one");
        // The copy is needed because RemoveLayer erases the element `layer` points to. RemoveLayer
        // may also pick another target, so the moved layer is made the target again after the
        // insert.
        EditorLayer moved = *layer;
        RemoveLayer(document, moved.id);
        moved.background = true;
        moved.name = "Background";
        document.layers.insert(document.layers.begin(), moved);
        document.targetLayers = {moved.id};
        return noErr;
    }
    return Refuse("make of " + ReferenceText(*reference, &app_.strings_));
}

// A new layer above the target layer.
OSErr EditorEvents::MakeLayer(const ActionItemList& items)
{
    EditorDocument& document = *Document();
    const ActionItemList* properties = ObjectOf(items, kKeyUsing);
    // The default name reads nextLayerID_ before NewLayerID is called below.
    const std::string name = (properties ? StringOf(*properties, kKeyName) : std::nullopt)
                                 .value_or("Layer " + std::to_string(app_.nextLayerID_));
    const EditorLayer* target = document.TargetLayer();
    // One above the target: a target at position 1 puts the new layer at 2. With no target it goes
    // on top.
    const auto position = target ? document.PositionOf(target->id) + 1 : static_cast<int32_t>(document.layers.size());
    EditorLayer layer;
    layer.id = app_.NewLayerID();
    layer.name = name;
    document.layers.insert(document.layers.begin() + position, layer);
    document.targetLayers = {layer.id};
    return noErr;
}

// The selected layers, gathered at the topmost of them, between a group's end marker (below) and
// its start (above).
OSErr EditorEvents::MakeGroup(const ActionItemList& items)
{
    EditorDocument& document = *Document();
    const ActionItemList* properties = ObjectOf(items, kKeyUsing);
    const std::optional<std::string> name = properties ? StringOf(*properties, kKeyName) : std::nullopt;
    // Bottom first, because the group is built from the bottom up and the last id has to be the
    // topmost. Unlike a layer, a group gets no default name.
    const std::vector<int32_t> ids = TargetsInStackOrder(document);
    if (!name || ids.empty())
        return Refuse("group without a name or layers");
    std::vector<EditorLayer> grouped;
    EditorLayer end;
    end.id = app_.NewLayerID();
    end.name = "</Layer group>";
    end.kind = EditorLayer::Kind::GroupEnd;
    grouped.push_back(end);
    // The layers are all copied before the first is removed, as a removal would shift positions
    // still to be read. After the loop, position is that of the topmost layer.
    int32_t position = 0;
    for (int32_t id : ids) {
        position = document.PositionOf(id);
        grouped.push_back(document.layers[static_cast<size_t>(position)]);
    }
    EditorLayer start;
    start.id = app_.NewLayerID();
    start.name = *name;
    start.kind = EditorLayer::Kind::GroupStart;
    grouped.push_back(start);
    for (int32_t id : ids)
        RemoveLayer(document, id);
    // The topmost layer's old index, less the other grouped layers that lay below it. In a stack
    // 1, 2, 3, 4 with 2 and 4 selected this is 3 - 2 + 1 = 2; layers 1 and 3 are left, and the
    // result is 1, 3, end, 2, 4, start.
    position = std::min<int32_t>(position - static_cast<int32_t>(ids.size()) + 1,
                                 static_cast<int32_t>(document.layers.size()));
    document.layers.insert(document.layers.begin() + std::max(position, 0), grouped.begin(), grouped.end());
    document.targetLayers = {start.id};
    return noErr;
}

// A layer mask ('Nw  ' class 'Chnl') or vector mask ('null' class 'Path') for the target layer,
// new ('Usng' an enumeration) or copied from another layer's ('Usng' a reference to it).
OSErr EditorEvents::MakeMask(const ActionItemList& items)
{
    EditorDocument& document = *Document();
    EditorLayer* target = document.TargetLayer();
    const bool vector = Reference(items, kKeyNull) != nullptr;
    if (!target || !Reference(items, kKeyAt))
        return Refuse("mask without a target layer or 'At  '");
    // Bound to the flag of the kind of mask asked for, so the steps below serve both kinds.
    bool& hasMask = vector ? target->hasVectorMask : target->hasMask;
    // The layer that has the source mask is looked up from element 1. A copy may land on a layer
    // that already has a mask, whereas a new mask is refused there.
    if (const PIActionReferenceRecord* source = Reference(items, kKeyUsing)) {
        const EditorLayer* from = app_.ResolveLayer(*source, 1);
        if (!from || !(vector ? from->hasVectorMask : from->hasMask))
            return Refuse("copy of a missing mask " + ReferenceText(*source));
        hasMask = true;
        return noErr;
    }
    if (hasMask)
        return Refuse("mask on a layer that has one");
    hasMask = true;
    target->maskEnabled = true;
    return noErr;
}

// ---- delete, duplicate ----

OSErr EditorEvents::Delete(const ActionItemList& items, bool hasDescriptor)
{
    EditorDocument& document = *Document();
    // No layer goes in this case: the event is only noted, like the pixel events in Edit.
    if (!hasDescriptor) {
        document.edits.push_back(CodeText(kEventDelete));
        document.dirty = true;
        return noErr;
    }
    const PIActionReferenceRecord* reference = Reference(items, kKeyNull);
    if (!reference)
        return Refuse("delete without a reference");
    const ActionReferenceElement& first = reference->elements.front();
    if (first.desiredClass == kClassLayer) {
        EditorLayer* layer = app_.ResolveLayer(*reference, 0);
        if (!layer || document.layers.size() < 2)
            return Refuse("delete of an unknown or the last layer " + ReferenceText(*reference));
        RemoveLayer(*app_.ContainerDocument(*reference, 1), layer->id);
        return noErr;
    }
    // A second element may name the mask's layer; a reference to the mask alone means that of the
    // target layer. The vector mask case below works the same way.
    if (first.desiredClass == kClassChannel && first.form == kFormEnumerated && first.value == kEnumMask) {
        EditorLayer* layer = reference->elements.size() > 1 ? app_.ResolveLayer(*reference, 1) : document.TargetLayer();
        if (!layer || !layer->hasMask)
            return Refuse("delete of a missing layer mask");
        layer->hasMask = false;
        document.maskTargeted = false;
        return noErr;
    }
    if (first.desiredClass == kClassChannel && (first.form == kFormIndex || first.form == kFormName)) {
        std::optional<std::string> name = app_.ResolveChannel(*reference, 0);
        // A reference can resolve to a name that is not in channels. That is refused as well,
        // since only alpha channels are deleted here.
        auto found = name ? std::ranges::find(document.channels, *name) : document.channels.end();
        if (found == document.channels.end())
            return Refuse("delete of what is no alpha channel " + ReferenceText(*reference));
        // Erased first, while `found` still leads to the name; after channels.erase the iterator
        // is no longer valid.
        document.savedSelections.erase(*found);
        document.channels.erase(found);
        return noErr;
    }
    if (first.desiredClass == kClassPath) {
        EditorLayer* layer = reference->elements.size() > 1 ? app_.ResolveLayer(*reference, 1) : document.TargetLayer();
        if (!layer || !layer->hasVectorMask)
            return Refuse("delete of a missing vector mask");
        layer->hasVectorMask = false;
        return noErr;
    }
    if (first.desiredClass == kClassSnapshot && first.form == kFormName) {
        // std::erase returns how many it removed, so 0 means there was no such snapshot. If
        // several share the name, they all go.
        if (std::erase(document.snapshots, first.name) == 0)
            return Refuse("delete of an unknown snapshot " + first.name);
        return noErr;
    }
    if (first.desiredClass == kClassHistoryState) {
        // The current state ('CrnH') or the one before it ('Ordn' 'Prvs').
        const bool previous = first.form == kFormEnumerated && first.value == kEnumPrevious;
        // With state 3 current, the previous form erases index 2, and the decrement keeps the same
        // state current at its new index 2. Deleting the current state erases index 3 and makes
        // state 2 current. The erase relies on currentHistory being -1 or a valid index.
        const int32_t state = document.currentHistory - (previous ? 1 : 0);
        if (state < 0 || (!previous && first.form != kFormProperty))
            return Refuse("delete of history state " + ReferenceText(*reference));
        document.history.erase(document.history.begin() + state);
        --document.currentHistory;
        return noErr;
    }
    return Refuse("delete of " + ReferenceText(*reference, &app_.strings_));
}

// Takes three kinds of source: the selection, which is saved as a channel; a layer, copied to just
// above itself; and a document, the target one when there is no reference.
OSErr EditorEvents::Duplicate(const ActionItemList& items)
{
    const PIActionReferenceRecord* reference = Reference(items, kKeyNull);
    if (reference && IsSelection(reference->elements.front()))
        return SaveSelection(items);
    const std::optional<std::string> name = StringOf(items, kKeyName);
    if (reference && reference->elements.front().desiredClass == kClassLayer) {
        EditorDocument& document = *app_.ContainerDocument(*reference, 1);
        const EditorLayer* source = app_.ResolveLayer(*reference, 0);
        if (!source)
            return Refuse("duplicate of an unknown layer " + ReferenceText(*reference));
        // Copied by value, because the insert below may move the layer `source` points to. The
        // copy keeps masks, opacity and mergedIDs but gets its own id, and it must not become a
        // second background.
        EditorLayer copy = *source;
        copy.id = app_.NewLayerID();
        copy.name = name.value_or(source->name + " copy");
        copy.background = false;
        document.layers.insert(document.layers.begin() + document.PositionOf(source->id) + 1, copy);
        document.targetLayers = {copy.id};
        return noErr;
    }
    EditorDocument* source = reference ? app_.ResolveDocument(*reference, 0) : Document();
    if (!source)
        return Refuse("duplicate of " + (reference ? ReferenceText(*reference) : std::string("nothing")));
    // The layers keep their ids in the copy, so after this a layer id is unique only within its
    // document.
    EditorDocument copy = *source;
    copy.id = app_.NewDocumentID();
    copy.title = name.value_or(source->title + " copy");
    // Without a path, the copy is not mistaken by Open for the file its source came from.
    copy.path.clear();
    copy.dirty = false;
    // push_back may move the documents, so `source` is not used after it and the new target is
    // read from back().
    app_.documents.push_back(std::move(copy));
    app_.targetDocument = app_.documents.back().id;
    return noErr;
}

OSErr EditorEvents::SaveSelection(const ActionItemList& items)
{
    const EditorDocument& source = *Document();
    // Returned directly and not through Refuse, so a missing selection is not listed in
    // app_.unhandled.
    if (!source.selection)
        return kEditorNoSelection;
    const PIActionReferenceRecord* to = Reference(items, kKeyTo);
    EditorDocument* destination = to ? app_.ResolveDocument(*to, 0) : Document();
    // `to` is not null here: without it the destination is the target document, which Dispatch has
    // checked.
    if (!destination)
        return Refuse("selection saved into an unknown document " + ReferenceText(*to));
    const std::string name = StringOf(items, kKeyName).value_or("Alpha " + std::to_string(destination->channels.size() + 1));
    destination->channels.push_back(name);
    // The channel's name is the key by which Set brings the selection back and Delete drops it.
    destination->savedSelections[name] = *source.selection;
    return noErr;
}

// ---- set, show, move ----

OSErr EditorEvents::Set(const ActionItemList& items)
{
    const PIActionReferenceRecord* reference = Reference(items, kKeyNull);
    if (!reference)
        return Refuse("set without a reference");
    const ActionReferenceElement& first = reference->elements.front();
    EditorDocument& document = *Document();
    if (IsSelection(first)) {
        const _Descriptor* to = FindItem(items, kKeyTo);
        if (!to)
            return Refuse("selection set without 'T   '");
        // Anything but none is stored as the whole item, without being interpreted.
        const bool none = to->type == typeEnumerated && to->HighCode() == kEnumNone;
        document.selection = none ? std::nullopt : std::optional(*to);
        // A channel given by name brings back the selection that SaveSelection stored under it. If
        // nothing is stored there, the reference itself stays as the selection.
        if (const PIActionReferenceRecord* channel = Reference(items, kKeyTo)) {
            const ActionReferenceElement& named = channel->elements.front();
            auto saved = document.savedSelections.find(named.name);
            if (named.form == kFormName && saved != document.savedSelections.end())
                document.selection = saved->second;
        }
        // An inversion applied to the old selection, so the new one starts without it.
        document.selectionInverted = false;
        return noErr;
    }
    if (first.desiredClass == kClassLayer) {
        EditorLayer* layer = app_.ResolveLayer(*reference, 0);
        const ActionItemList* properties = ObjectOf(items, kKeyTo);
        if (!layer || !properties)
            return Refuse("set of an unknown layer or without 'T   ' " + ReferenceText(*reference));
        return SetLayer(*layer, *properties);
    }
    if (first.desiredClass == kClassProperty && first.value == kKeyHistoryPreferences) {
        const ActionItemList* properties = ObjectOf(items, kKeyTo);
        if (!properties)
            return Refuse("history preferences without 'T   '");
        if (const _Descriptor* count = FindItem(*properties, kKeyMaximumStates, typeInteger))
            app_.maxHistory = static_cast<int32_t>(count->LowCode());
        if (const _Descriptor* nonLinear = FindItem(*properties, kKeyNonLinear, typeBoolean))
            app_.nonLinearHistory = nonLinear->value != 0;
        return noErr;
    }
    return Refuse("set of " + ReferenceText(*reference, &app_.strings_));
}

// A background layer given properties becomes an ordinary layer.
OSErr EditorEvents::SetLayer(EditorLayer& layer, const ActionItemList& properties)
{
    if (auto name = StringOf(properties, kKeyName))
        layer.name = *name;
    // Opacity is kept as 0 to 255: 50 percent is 127.5 and rounds to 128. The clamp makes 150
    // percent 255.
    if (auto percent = UnitValue(properties, kKeyOpacity, unitPercent))
        layer.opacity = static_cast<int32_t>(std::lround(std::clamp(*percent, 0.0, 100.0) * 255.0 / 100.0));
    if (const _Descriptor* visible = FindItem(properties, kKeyVisible, typeBoolean))
        layer.visible = visible->value != 0;
    // Cleared whichever properties are given. Without a background LayerAtIndex counts from 1, so
    // the bottom layer changes from index 0 to index 1.
    layer.background = false;
    return noErr;
}

// Sets just the flag of the one layer resolved; MergeVisible and Flatten read it later to choose
// their layers.
OSErr EditorEvents::Show(const ActionItemList& items, bool visible)
{
    const PIActionReferenceRecord* reference = Reference(items, kKeyNull);
    EditorLayer* layer = reference ? app_.ResolveLayer(*reference, 0) : nullptr;
    if (!layer)
        return Refuse("show or hide of an unknown layer");
    layer->visible = visible;
    return noErr;
}

OSErr EditorEvents::Move(const ActionItemList& items)
{
    const PIActionReferenceRecord* reference = Reference(items, kKeyNull);
    EditorLayer* layer = reference ? app_.ResolveLayer(*reference, 0) : nullptr;
    if (!layer)
        return Refuse("move of an unknown layer");
    EditorDocument& document = *app_.ContainerDocument(*reference, 1);
    // An object under 'T   ' is noted as an edit and leaves the stack alone. A reference there
    // names a new place in the stack.
    if (ObjectOf(items, kKeyTo)) {
        document.edits.push_back(CodeText(kEventMove));
        document.dirty = true;
        return noErr;
    }
    const PIActionReferenceRecord* to = Reference(items, kKeyTo);
    if (!to)
        return Refuse("move without 'T   '");
    const ActionReferenceElement& where = to->elements.front();
    const auto size = static_cast<int64_t>(document.layers.size());
    // -1 stays for a place that is not understood and fails the range test below. An index counts
    // as in LayerAtIndex: 3 is position 3 with a background and 2 without. The widening to 64 bits
    // makes index 0 come out as -1 and not as a huge unsigned number.
    int64_t position = -1;
    if (where.form == kFormEnumerated && where.value == kEnumFront)
        position = size - 1;
    else if (where.form == kFormIndex)
        position = document.Background() ? where.value : int64_t{where.value} - 1;
    if (position < 0 || position >= size || layer->background)
        return Refuse("move to " + ReferenceText(*to));
    // The position is where the layer ends up, so the gap needs no correction: moving 1 to the
    // front of 1, 2, 3 gives position 2, the erase leaves 2, 3, and the insert yields 2, 3, 1. The
    // copy must be made before the erase.
    EditorLayer moved = *layer;
    document.layers.erase(document.layers.begin() + document.PositionOf(moved.id));
    document.layers.insert(document.layers.begin() + position, moved);
    return noErr;
}

// ---- merge, flatten ----

OSErr EditorEvents::MergeSelected()
{
    EditorDocument& document = *Document();
    std::vector<int32_t> ids = TargetsInStackOrder(document);
    // A single layer is merged down: the one below it is put first in ids and is the one that
    // stays. With several selected the topmost stays, which is ids.back() as ids runs bottom
    // first.
    if (ids.size() == 1) {
        const int32_t position = document.PositionOf(ids.front());
        if (position == 0)
            return Refuse("merge down of the bottom layer");
        ids.insert(ids.begin(), document.layers[static_cast<size_t>(position - 1)].id);
        MergeInto(document, ids.front(), ids);
        return noErr;
    }
    if (ids.empty())
        return Refuse("merge without selected layers");
    MergeInto(document, ids.back(), ids);
    return noErr;
}

OSErr EditorEvents::MergeVisible(const ActionItemList& items)
{
    EditorDocument& document = *Document();
    std::vector<int32_t> visible;
    for (const EditorLayer& layer : document.layers) {
        if (layer.visible)
            visible.push_back(layer.id);
    }
    // With 'Dplc' true no layer is removed: the target layer records the visible ones as merged
    // into it, with its own id left out.
    const _Descriptor* stamp = FindItem(items, kKeyDuplicate, typeBoolean);
    if (stamp && stamp->value != 0) {
        EditorLayer* target = document.TargetLayer();
        if (!target)
            return Refuse("stamp without a target layer");
        std::erase(visible, target->id);
        target->mergedIDs = visible;
        document.dirty = true;
        return noErr;
    }
    if (visible.empty())
        return Refuse("merge of no visible layer");
    // The topmost visible layer stays. Hidden layers are not in the list and remain in the stack.
    MergeInto(document, visible.back(), visible);
    return noErr;
}

OSErr EditorEvents::Flatten()
{
    EditorDocument& document = *Document();
    EditorLayer flat;
    flat.id = app_.NewLayerID();
    flat.name = "Background";
    flat.background = true;
    // Gathered before the stack is replaced. Hidden layers go too, but without an entry in
    // mergedIDs. Unlike MergeVisible, this accepts a document with nothing visible.
    for (const EditorLayer& layer : document.layers) {
        if (layer.visible)
            flat.mergedIDs.push_back(layer.id);
    }
    document.layers = {flat};
    document.targetLayers = {flat.id};
    document.dirty = true;
    return noErr;
}

// ---- documents ----

OSErr EditorEvents::Close()
{
    const int32_t closed = app_.targetDocument;
    std::erase_if(app_.documents, [closed](const EditorDocument& document) { return document.id == closed; });
    // The last document in the list becomes the target; 0 stands for no document.
    app_.targetDocument = app_.documents.empty() ? 0 : app_.documents.back().id;
    return noErr;
}

// An open file is made the target again; no second document is made for it.
OSErr EditorEvents::Open(const ActionItemList& items)
{
    const _Descriptor* alias = FindItem(items, kKeyNull, typeAlias);
    // aliasPath is a callback that may be unset, which is refused like an alias it cannot read.
    const std::optional<std::string> path = alias && app_.aliasPath ? app_.aliasPath(alias->data) : std::nullopt;
    if (!path)
        return Refuse("open without a readable alias");
    // Paths are compared as exact text, so two spellings of one file count as two files.
    auto open = std::ranges::find(app_.documents, *path, &EditorDocument::path);
    if (open != app_.documents.end()) {
        app_.targetDocument = open->id;
        return noErr;
    }
    // The title is what follows the last slash: "/a/b.psd" gives "b.psd". With no slash rfind
    // returns npos, and npos + 1 wraps to 0, so the whole path is used.
    EditorDocument& document = app_.AddDocument(path->substr(path->rfind('/') + 1), true);
    document.path = *path;
    return noErr;
}

// A save without 'In  ' writes the document where it is (an unsaved one is accepted too).
OSErr EditorEvents::Save(const ActionItemList& items)
{
    EditorDocument& document = *Document();
    if (const _Descriptor* alias = FindItem(items, kKeyIn, typeAlias)) {
        // Saving uses its own resolver if one is set and otherwise the one for opening. When the
        // alias cannot be read, the document has not been changed yet.
        const auto& resolve = app_.saveAliasPath ? app_.saveAliasPath : app_.aliasPath;
        const std::optional<std::string> path = resolve ? resolve(alias->data) : std::nullopt;
        if (!path)
            return Refuse("save into an unreadable alias");
        document.path = *path;
    }
    // Reset so that the quality or LZW setting of an earlier save does not carry over. The format
    // does stay as it was when 'As  ' is missing.
    document.saveOptions = {};
    if (const _Descriptor* format = FindItem(items, kKeyAs, typeObject)) {
        document.format = CodeText(format->LowCode(), &app_.strings_);
        if (const _Descriptor* quality = FindItem(format->object, kKeyQuality, typeInteger))
            document.saveOptions.jpegQuality = static_cast<int32_t>(quality->LowCode());
        if (const _Descriptor* lzw = FindItem(format->object, kKeyLZWCompression, typeBoolean))
            document.saveOptions.lzw = lzw->value != 0;
    }
    document.dirty = false;
    return noErr;
}

} // namespace kveditor

/*
 * Answers queries by building lists of keyed items from the application's current state. Get works
 * out which element of the reference names the object, ObjectAt resolves it and has the full item
 * list built, and Get returns that list or picks a single item out of it. The lists are built anew
 * for each query, so an answer shows the state at the time of the call.
 */
#include "EditorQueries.h"

#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {

namespace {

_Descriptor IntegerItem(DescriptorKeyID key, int32_t value) { return MakeIntegerItem(key, value); }

} // namespace

EditorAnswer EditorQueries::Get(const PIActionReferenceRecord& reference)
{
    // The property element comes first and its object follows, so the object is looked up at index
    // 1 instead of 0.
    const bool property = !reference.elements.empty() && reference.elements.front().desiredClass == kClassProperty &&
                          reference.elements.front().form == kFormProperty;
    std::optional<ActionItemList> items = ObjectAt(reference, property ? 1 : 0);
    if (!items) {
        // A failed object lookup is also recorded in the unhandled list; a property missing from a
        // known object is not.
        app_.unhandled.push_back("Get of an unknown object");
        return {kEditorNoSuchObject, std::nullopt};
    }
    if (!property)
        return {noErr, std::move(items)};
    const DescriptorKeyID key = reference.elements.front().value;
    const _Descriptor* found = FindItem(*items, key);
    // The editor tells of a layer without a mask by an answer without the mask's key.
    if (!found && key == kKeyUserMask)
        return {noErr, ActionItemList{}};
    if (!found)
        return {kEditorNoSuchObject, std::nullopt};
    return {noErr, ActionItemList{*found}};
}

// Returns nothing when the index is past the end, the class is not handled below, or no object is
// resolved. A reference holding only a property element has size 1 and is asked for index 1, so it
// ends here as no object.
std::optional<ActionItemList> EditorQueries::ObjectAt(const PIActionReferenceRecord& reference, size_t at)
{
    if (at >= reference.elements.size())
        return std::nullopt;
    const DescriptorClassID desiredClass = reference.elements[at].desiredClass;
    if (desiredClass == kClassApplication)
        return ApplicationItems();
    if (desiredClass == kClassDocument) {
        EditorDocument* document = app_.ResolveDocument(reference, at);
        return document ? std::optional(DocumentItems(*document)) : std::nullopt;
    }
    if (desiredClass == kClassLayer) {
        EditorLayer* layer = app_.ResolveLayer(reference, at);
        // The elements after the layer's own lead to its document, hence at + 1.
        return layer ? std::optional(LayerItems(*app_.ContainerDocument(reference, at + 1), *layer)) : std::nullopt;
    }
    if (desiredClass == kClassChannel) {
        std::optional<std::string> name = app_.ResolveChannel(reference, at);
        // A channel is described by its name alone, so that is the one property Get can find for
        // it.
        return name ? std::optional(ActionItemList{MakeStringItem(kKeyChannelName, *name)}) : std::nullopt;
    }
    return std::nullopt;
}

ActionItemList EditorQueries::ApplicationItems()
{
    ActionItemList version{IntegerItem(kKeyVersionMajor, app_.versionMajor), IntegerItem(kKeyVersionMinor, app_.versionMinor),
                           IntegerItem(kKeyVersionFix, app_.versionFix)};
    ActionItemList history{IntegerItem(kKeyMaximumStates, app_.maxHistory), MakeBooleanItem(kKeyNonLinear, app_.nonLinearHistory)};
    // The version and the history preferences are nested objects, so a Get for either key returns
    // the whole group as one item.
    return {
        MakeStringItem(kKeyHostName, app_.hostName),
        MakeObjectItem(app_.strings_.TypeID("hostVersion"), typeObject, app_.strings_.TypeID("version"), version),
        IntegerItem(kKeyNumberOfDocuments, static_cast<int32_t>(app_.documents.size())),
        MakeObjectItem(kKeyHistoryPreferences, typeObject, kClassHistoryPreferences, history),
    };
}

ActionItemList EditorQueries::DocumentItems(const EditorDocument& document)
{
    // Width and height are converted from pixels to 72 units per resolution unit: 3000 pixels at
    // resolution 300 give 3000 * 72.0 / 300 = 720. The 72.0 also keeps the division in floating
    // point.
    ActionItemList items{
        MakeStringItem(kKeyTitle, document.title),
        IntegerItem(kKeyDepth, document.depth),
        MakeBooleanItem(kKeyIsDirty, document.dirty),
        MakeStringItem(kKeyFormat, document.format),
        IntegerItem(kKeyDocumentID, document.id),
        MakeEnumeratedItem(kKeyMode, kEnumTypeMode, document.mode),
        MakeUnitFloatItem(kKeyResolution, unitResolution, document.resolution),
        MakeUnitFloatItem(kKeyWidth, unitDistance, document.width * 72.0 / document.resolution),
        MakeUnitFloatItem(kKeyHeight, unitDistance, document.height * 72.0 / document.resolution),
        IntegerItem(kKeyNumberOfLayers, document.LayerCount()),
        IntegerItem(kKeyNumberOfChannels, static_cast<int32_t>(app_.ChannelNames(document).size())),
    };
    if (document.selection) {
        // Copied so that the key can be set for the answer without touching the document's stored
        // selection.
        _Descriptor selection = *document.selection;
        selection.key = kKeySelection;
        items.push_back(selection);
    }
    // The file reference needs a path, a pathAlias function and a non-empty alias from it. If one
    // is lacking the key is left out, and a Get for it is answered with kEditorNoSuchObject.
    if (!document.path.empty() && app_.pathAlias) {
        if (std::vector<uint8_t> alias = app_.pathAlias(document.path); !alias.empty())
            items.push_back(MakeAliasItem(kKeyFileReference, std::move(alias)));
    }
    return items;
}

ActionItemList EditorQueries::LayerItems(EditorDocument& document, const EditorLayer& layer)
{
    StringIDMap& strings = app_.strings_;
    // Whatever is neither the start nor the end of a group counts as content, smart and video
    // layers included.
    const char* section = layer.kind == EditorLayer::Kind::GroupStart ? "layerSectionStart"
                          : layer.kind == EditorLayer::Kind::GroupEnd ? "layerSectionEnd"
                                                                    : "layerSectionContent";
    // The item index is the layer's position, plus 1 when the document has no background: position
    // 2 is reported as 3 without a background and as 2 with one.
    ActionItemList items{
        MakeStringItem(kKeyName, layer.name),
        MakeBooleanItem(kKeyVisible, layer.visible),
        MakeBooleanItem(kKeyBackground, layer.background),
        IntegerItem(kKeyOpacity, layer.opacity),
        MakeEnumeratedItem(strings.TypeID("layerSection"), strings.TypeID("layerSectionType"), strings.TypeID(section)),
        MakeBooleanItem(kKeyPreserveTransparency, layer.transparencyProtected),
        IntegerItem(kKeyLayerID, layer.id),
        IntegerItem(kKeyItemIndex, document.PositionOf(layer.id) + (document.Background() ? 0 : 1)),
    };
    // The key's presence tells that there is a mask and its value whether the mask is enabled, so
    // a disabled mask still appears, as false.
    if (layer.hasMask)
        items.push_back(MakeBooleanItem(kKeyUserMask, layer.maskEnabled));
    // Smart and video layers are marked by the presence of an empty object; for other kinds these
    // keys are absent.
    if (layer.kind == EditorLayer::Kind::Smart)
        items.push_back(MakeObjectItem(strings.TypeID("smartObject"), typeObject, strings.TypeID("smartObject"), {}));
    if (layer.kind == EditorLayer::Kind::Video)
        items.push_back(MakeObjectItem(strings.TypeID("videoLayer"), typeObject, strings.TypeID("videoLayer"), {}));
    return items;
}

} // namespace kveditor

#include "EditorQueries.h"

#include "EditorCodes.h"

namespace kveditor {

using namespace codes;

namespace {

_Descriptor IntegerItem(DescriptorKeyID key, int32_t value) { return MakeIntegerItem(key, value); }

} // namespace

EditorAnswer EditorQueries::Get(const PIActionReferenceRecord& reference)
{
    const bool property = !reference.elements.empty() && reference.elements.front().desiredClass == kProperty &&
                          reference.elements.front().form == kReferenceFormProperty;
    std::optional<ActionItemList> items = ObjectAt(reference, property ? 1 : 0);
    if (!items) {
        app_.unhandled.push_back("Get of an unknown object");
        return {kEditorNoSuchObject, std::nullopt};
    }
    if (!property)
        return {noErr, std::move(items)};
    const _Descriptor* found = FindItem(*items, reference.elements.front().value);
    if (!found)
        return {kEditorNoSuchObject, std::nullopt};
    return {noErr, ActionItemList{*found}};
}

std::optional<ActionItemList> EditorQueries::ObjectAt(const PIActionReferenceRecord& reference, size_t at)
{
    if (at >= reference.elements.size())
        return std::nullopt;
    const DescriptorClassID desiredClass = reference.elements[at].desiredClass;
    if (desiredClass == kApplication)
        return ApplicationItems();
    if (desiredClass == kDocument) {
        EditorDocument* document = app_.ResolveDocument(reference, at);
        return document ? std::optional(DocumentItems(*document)) : std::nullopt;
    }
    if (desiredClass == kLayer) {
        EditorLayer* layer = app_.ResolveLayer(reference, at);
        return layer ? std::optional(LayerItems(*app_.ContainerDocument(reference, at + 1), *layer)) : std::nullopt;
    }
    if (desiredClass == kChannel) {
        std::optional<std::string> name = app_.ResolveChannel(reference, at);
        return name ? std::optional(ActionItemList{MakeStringItem(kChannelName, *name)}) : std::nullopt;
    }
    return std::nullopt;
}

ActionItemList EditorQueries::ApplicationItems()
{
    ActionItemList version{IntegerItem(Code("VrsM"), app_.versionMajor), IntegerItem(Code("VrsN"), app_.versionMinor),
                           IntegerItem(Code("VrsF"), app_.versionFix)};
    ActionItemList history{IntegerItem(kMaximumStates, app_.maxHistory), MakeBooleanItem(kNonLinear, app_.nonLinearHistory)};
    return {
        MakeStringItem(kHostName, app_.hostName),
        MakeObjectItem(app_.strings_.TypeID("hostVersion"), typeObject, app_.strings_.TypeID("version"), version),
        IntegerItem(kDocumentCount, static_cast<int32_t>(app_.documents.size())),
        MakeObjectItem(kHistoryPreferences, typeObject, Code("CHsP"), history),
    };
}

ActionItemList EditorQueries::DocumentItems(const EditorDocument& document)
{
    ActionItemList items{
        MakeStringItem(kTitle, document.title),
        IntegerItem(kDepth, document.depth),
        MakeBooleanItem(kDirty, document.dirty),
        MakeStringItem(kFormat, document.format),
        IntegerItem(kDocumentID, document.id),
        MakeEnumeratedItem(kMode, kMode, document.mode),
        MakeUnitFloatItem(kResolution, kUnitResolution, document.resolution),
        MakeUnitFloatItem(kWidth, kUnitPoints, document.width * 72.0 / document.resolution),
        MakeUnitFloatItem(kHeight, kUnitPoints, document.height * 72.0 / document.resolution),
        IntegerItem(kLayerCount, document.LayerCount()),
        IntegerItem(kChannelCount, static_cast<int32_t>(app_.ChannelNames(document).size())),
    };
    if (document.selection) {
        _Descriptor selection = *document.selection;
        selection.key = kSelection;
        items.push_back(selection);
    }
    if (!document.path.empty() && app_.pathAlias) {
        if (std::vector<uint8_t> alias = app_.pathAlias(document.path); !alias.empty())
            items.push_back(MakeAliasItem(kFileReference, std::move(alias)));
    }
    return items;
}

ActionItemList EditorQueries::LayerItems(EditorDocument& document, const EditorLayer& layer)
{
    StringIDMap& strings = app_.strings_;
    const char* section = layer.kind == EditorLayer::Kind::GroupStart ? "layerSectionStart"
                          : layer.kind == EditorLayer::Kind::GroupEnd ? "layerSectionEnd"
                                                                    : "layerSectionContent";
    ActionItemList items{
        MakeStringItem(kName, layer.name),
        MakeBooleanItem(kVisible, layer.visible),
        MakeBooleanItem(kBackground, layer.background),
        IntegerItem(kOpacity, layer.opacity),
        MakeEnumeratedItem(strings.TypeID("layerSection"), strings.TypeID("layerSectionType"), strings.TypeID(section)),
        MakeBooleanItem(kProtectTransparency, layer.transparencyProtected),
        IntegerItem(kLayerID, layer.id),
        IntegerItem(Code("ItmI"), document.PositionOf(layer.id) + (document.Background() ? 0 : 1)),
    };
    if (layer.hasMask)
        items.push_back(MakeBooleanItem(kUserMask, layer.maskEnabled));
    if (layer.kind == EditorLayer::Kind::Smart)
        items.push_back(MakeObjectItem(strings.TypeID("smartObject"), typeObject, strings.TypeID("smartObject"), {}));
    if (layer.kind == EditorLayer::Kind::Video)
        items.push_back(MakeObjectItem(strings.TypeID("videoLayer"), typeObject, strings.TypeID("videoLayer"), {}));
    return items;
}

} // namespace kveditor

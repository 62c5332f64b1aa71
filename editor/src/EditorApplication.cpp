/*
 * Keeps the editor's documents and finds the document, layer or channel that an action reference
 * means. A reference is read from a given element onwards: a layer or channel takes its document
 * from a later element, or else from the target document. Adding a document or layer also makes it
 * the target, so references to the target then reach the newest one. File aliases are turned into
 * paths and back through handles that each helper makes and disposes of itself.
 */
#include "editor/EditorApplication.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "EditorEvents.h"
#include "EditorQueries.h"
#include "platform/Alias.h"
#include "platform/UnicodeText.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {
namespace {

// The element's class is not looked at here; callers check it first.
bool IsTarget(const ActionReferenceElement& element)
{
    return element.form == kFormEnumerated && element.enumType == kEnumTypeOrdinal && element.value == kEnumTarget;
}

// The layer below ('Bckw') or above ('Frwr') the target layer.
EditorLayer* Neighbour(EditorDocument& document, uint32_t direction)
{
    const EditorLayer* target = document.TargetLayer();
    // Any other direction gives null, which lets ResolveLayer pass on whatever enumerated value it
    // has not handled itself.
    if (!target || (direction != kEnumBackward && direction != kEnumForward))
        return nullptr;
    // Layers are stored bottom first, so the one below has the lower position. The result is
    // signed so that going below position 0 gives -1 and is refused by the range check.
    const int64_t position = document.PositionOf(target->id) + (direction == kEnumBackward ? -1 : 1);
    if (position < 0 || position >= static_cast<int64_t>(document.layers.size()))
        return nullptr;
    return &document.layers[static_cast<size_t>(position)];
}

// The path of the alias's bytes, read by `resolve`; nullopt when it answers an error.
template <typename Resolve>
std::optional<std::string> PathOfAliasBytes(const std::vector<uint8_t>& bytes, Resolve resolve)
{
    // The resolvers take a handle, not bytes. Once it is made, each way out of this function must
    // pass the disposal below.
    PIHandleRecord* alias = plat::NewHandle(static_cast<int64_t>(bytes.size()));
    if (!alias)
        return std::nullopt;
    // Empty bytes skip the copy but still reach `resolve`, whose result decides.
    if (!bytes.empty()) {
        std::memcpy(plat::LockHandle(alias), bytes.data(), bytes.size());
        plat::UnlockHandle(alias);
    }
    std::string path;
    const int result = resolve(alias, path);
    plat::DisposeHandle(alias);
    return result == plat::kFileRefOK ? std::optional(path) : std::nullopt;
}

std::optional<std::string> PathOfAlias(const std::vector<uint8_t>& bytes)
{
    return PathOfAliasBytes(bytes, [](PIHandleRecord* alias, std::string& path) {
        plat::FileRef target;
        const int result = plat::ResolveAlias(alias, target);
        // Copied whatever the result; PathOfAliasBytes drops the path when the result is an error.
        path = target.path();
        return result;
    });
}

// A file about to be written need not exist; its folder must.
std::optional<std::string> SavePathOfAlias(const std::vector<uint8_t>& bytes)
{
    // This reads the path recorded in the alias instead of resolving it to a file, which is what
    // allows a target that is not there yet.
    std::optional<std::string> path = PathOfAliasBytes(bytes, plat::AliasRecordPath);
    // With an error code, is_directory answers false for a folder it cannot examine instead of
    // throwing.
    std::error_code ignored;
    if (!path || !std::filesystem::is_directory(std::filesystem::path(*path).parent_path(), ignored))
        return std::nullopt;
    return path;
}

// Empty when no alias can be made.
std::vector<uint8_t> AliasOfPath(const std::string& path)
{
    // The last slash splits folder from name: "/a/b.psd" gives "/a" and "b.psd", while "/b.psd"
    // keeps "/" as its folder. A path without a slash gets no alias.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    plat::FileRef folder;
    std::u16string name;
    if (plat::FileRef::Make(slash == 0 ? "/" : path.substr(0, slash), folder) != plat::kFileRefOK ||
        !plat::UTF8ToUTF16Strict(path.substr(slash + 1), name))
        return {};
    PIHandleRecord* alias = nullptr;
    plat::NewAliasMinimal(folder, name, alias); // a missing file still gets its alias
    // The handle itself is tested, not the call's result, since a missing file is no reason to
    // fail here.
    if (!plat::IsLiveHandle(alias))
        return {};
    const auto* first = static_cast<const uint8_t*>(plat::LockHandle(alias));
    // The bytes must be copied out before the handle is disposed of, because `first` points into
    // its memory.
    std::vector<uint8_t> bytes(first, first + plat::HandleSize(alias));
    plat::DisposeHandle(alias);
    return bytes;
}

} // namespace

EditorApplication::EditorApplication(StringIDMap& strings)
    : aliasPath(PathOfAlias), saveAliasPath(SavePathOfAlias), pathAlias(AliasOfPath), strings_(strings)
{
}

EditorDocument& EditorApplication::AddDocument(const std::string& title, bool withBackground)
{
    EditorDocument& document = documents.emplace_back();
    document.id = NewDocumentID();
    document.title = title;
    targetDocument = document.id;
    if (withBackground) {
        EditorLayer& background = AddLayer(document, "Background");
        // The background is an ordinary layer with this flag set. Without it the new document
        // starts with no layers at all.
        background.background = true;
    }
    return document;
}

EditorLayer& EditorApplication::AddLayer(EditorDocument& document, const std::string& name, EditorLayer::Kind kind)
{
    // The new layer goes on top of the stack, wherever the target layer is.
    EditorLayer& layer = document.layers.emplace_back();
    layer.id = NewLayerID();
    layer.name = name;
    layer.kind = kind;
    // Replaces the whole selection, so several target layers become this one.
    document.targetLayers = {layer.id};
    return layer;
}

// The target is kept as an ID and looked up at each call, so an ID that matches no document gives
// null, and callers must check for it.
EditorDocument* EditorApplication::TargetDocument() { return FindDocument(targetDocument); }

EditorDocument* EditorApplication::FindDocument(int32_t id)
{
    auto found = std::ranges::find(documents, id, &EditorDocument::id);
    return found == documents.end() ? nullptr : &*found;
}

EditorDocument* EditorApplication::ContainerDocument(const PIActionReferenceRecord& reference, size_t at)
{
    // The first document element found decides. If it names a document that does not exist, the
    // answer is null and not the target document.
    for (size_t i = at; i < reference.elements.size(); ++i) {
        if (reference.elements[i].desiredClass == kClassDocument)
            return ResolveDocument(reference, i);
    }
    return TargetDocument();
}

EditorDocument* EditorApplication::ResolveDocument(const PIActionReferenceRecord& reference, size_t at)
{
    if (at >= reference.elements.size())
        return nullptr;
    const ActionReferenceElement& element = reference.elements[at];
    if (element.desiredClass != kClassDocument)
        return nullptr;
    if (IsTarget(element))
        return TargetDocument();
    if (element.form == kFormIdentifier)
        return FindDocument(static_cast<int32_t>(element.value));
    // Indexes count from 1: with two documents, 2 gives documents[1], while 0 and 3 give null.
    if (element.form == kFormIndex && element.value >= 1 && element.value <= documents.size())
        return &documents[element.value - 1];
    if (element.form == kFormName) {
        // Titles need not be unique; the first match in the list's order wins.
        auto found = std::ranges::find(documents, element.name, &EditorDocument::title);
        return found == documents.end() ? nullptr : &*found;
    }
    return nullptr;
}

EditorLayer* EditorApplication::ResolveLayer(const PIActionReferenceRecord& reference, size_t at)
{
    // The search starts after the layer's own element. A start past the end is harmless, as the
    // loop is then skipped and the target document answers.
    EditorDocument* document = ContainerDocument(reference, at + 1);
    if (!document || at >= reference.elements.size())
        return nullptr;
    const ActionReferenceElement& element = reference.elements[at];
    if (element.desiredClass != kClassLayer)
        return nullptr;
    switch (element.form) {
    case kFormEnumerated:
        if (IsTarget(element))
            return document->TargetLayer();
        // Front is the top of the stack, so it is the last layer stored, and back is the first.
        if (element.enumType == kEnumTypeOrdinal && element.value == kEnumFront && !document->layers.empty())
            return &document->layers.back();
        if (element.enumType == kEnumTypeOrdinal && element.value == kEnumBack && !document->layers.empty())
            return &document->layers.front();
        return Neighbour(*document, element.value);
    case kFormIdentifier:
        return document->FindLayer(static_cast<int32_t>(element.value));
    case kFormIndex:
        return document->LayerAtIndex(element.value);
    case kFormName: {
        auto found = std::ranges::find(document->layers, element.name, &EditorLayer::name);
        return found == document->layers.end() ? nullptr : &*found;
    }
    case kFormProperty:
        // The background is the one property by which a layer can be named.
        return element.value == kKeyBackground ? document->Background() : nullptr;
    default:
        return nullptr;
    }
}

std::vector<std::string> EditorApplication::ChannelNames(const EditorDocument& document) const
{
    std::vector<std::string> names;
    switch (document.mode) {
    case kEnumGrayscale:
        names = {"Gray"};
        break;
    case kEnumCMYKColor:
        names = {"Cyan", "Magenta", "Yellow", "Black"};
        break;
    case kEnumLabColor:
        names = {"Lightness", "a", "b"};
        break;
    default:
        names = {"Red", "Green", "Blue"};
        break;
    }
    // The mode's own channels come first, so the first added channel has index 4 in an RGB
    // document, 5 in a CMYK one and 2 in a grayscale one.
    names.insert(names.end(), document.channels.begin(), document.channels.end());
    return names;
}

std::optional<std::string> EditorApplication::ResolveChannel(const PIActionReferenceRecord& reference, size_t at)
{
    EditorDocument* document = ContainerDocument(reference, at + 1);
    if (!document || at >= reference.elements.size() || reference.elements[at].desiredClass != kClassChannel)
        return std::nullopt;
    const ActionReferenceElement& element = reference.elements[at];
    const std::vector<std::string> names = ChannelNames(*document);
    switch (element.form) {
    case kFormIndex:
        // One-based, over the mode's channels and the added ones together.
        if (element.value >= 1 && element.value <= names.size())
            return names[element.value - 1];
        return std::nullopt;
    case kFormName:
        // Channels are answered by name, so a name is passed back only once it is known to exist
        // in this document.
        if (std::ranges::find(names, element.name) != names.end())
            return element.name;
        return std::nullopt;
    case kFormEnumerated:
        if (IsTarget(element))
            return document->targetChannel.empty() ? std::string("RGB") : document->targetChannel;
        // The mask is the target layer's, not the document's, so there is no answer without a
        // target layer or when that layer has no mask.
        if (element.value == kEnumMask) {
            const EditorLayer* layer = document->TargetLayer();
            return layer && layer->hasMask ? std::optional<std::string>("Mask") : std::nullopt;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

EditorAnswer EditorApplication::Play(DescriptorEventID event, const ActionItemList* descriptor)
{
    // The player is made anew for each event and dropped afterwards, so state that must last
    // between events has to live in the application.
    return EditorEvents(*this).Play(event, descriptor);
}

EditorAnswer EditorApplication::Get(const PIActionReferenceRecord& reference)
{
    return EditorQueries(*this).Get(reference);
}

} // namespace kveditor

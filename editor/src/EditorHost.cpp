/*
 * Stands between a plug-in and two models: the editor's documents, which hold structure but no
 * pixels, and an emulator that runs plug-in code on one image at a time. The plug-in's suite calls
 * reach the current host through static bridge functions. An editor event goes to the application,
 * and the host then moves, converts or saves pixels to match. A plug-in's own event is run in the
 * emulator on the target layer or alpha channel, and the outcome is stored here by document and
 * layer or channel name. Saving flattens those stored pixels into a file.
 */
#include "editor/EditorHost.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"
#include "host/BasicSuite.h"
#include "host/PSEntryPoint.h"
#include "host/ZStringSuite.h"
#include "editor/SampleDepth.h"
#include "shared/LumakErrors.h"
#include "platform/Handle.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"

namespace kveditor {

// The suite procedures are plain function pointers with no context argument, so they can find
// their host only through this pointer.
EditorHost* EditorHost::sCurrent = nullptr;

namespace {

constexpr OSErr kNoHost = -1;

// Runs the body on the current host, or answers kNoHost when none is alive, so a plug-in that
// calls a suite late gets an error and not a null access.
template <typename Body>
OSErr WithHost(Body&& body)
{
    EditorHost* host = EditorHost::Current();
    return host ? body(*host) : kNoHost;
}

OSErr BridgePlay(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor, int32_t mode)
{
    return WithHost([&](EditorHost& host) { return host.Play(result, event, descriptor, mode); });
}

OSErr BridgeGet(PIActionDescriptor* result, PIActionReference reference)
{
    return WithHost([&](EditorHost& host) { return host.Get(result, reference); });
}

OSErr BridgeStringIDToTypeID(const char* stringID, DescriptorTypeID* typeID)
{
    if (!stringID || !typeID)
        return kNoHost;
    return WithHost([&](EditorHost& host) {
        *typeID = host.TypeID(stringID);
        return OSErr{noErr};
    });
}

// The reference is dropped: the history state goes to whatever document is the target when the
// call starts.
OSErr BridgeSuspendHistory(PIActionReference, PIHistoryProc proc, void* data, ASZString name)
{
    return WithHost([&](EditorHost& host) { return host.SuspendHistory(proc, data, name); });
}

// Calls that depend on the editor's documents come to this host; the rest are the emulator's own
// procedures, so notifications and string aliases behave as they do there.
const PSActionControlProcs kBridgeControlSuite = {
    .Play = BridgePlay,
    .Get = BridgeGet,
    .StringIDToTypeID = BridgeStringIDToTypeID,
    .TypeIDToStringID = gPSActionControlSuite.TypeIDToStringID,
    .AddNotify = gPSActionControlSuite.AddNotify,
    .RemoveNotify = gPSActionControlSuite.RemoveNotify,
    .SuspendHistory = BridgeSuspendHistory,
    .MakeStringAlias = gPSActionControlSuite.MakeStringAlias,
};

// References of several elements, in the order put, as the editor reads them (the
// emulator's own suite keeps one element). Reading references back is not offered.
OSErr AppendElement(PIActionReference reference, ActionReferenceElement element)
{
    // The elements stay in the order the plug-in put them, and each Put call adds one without
    // replacing another.
    if (!reference)
        return kNoHost;
    reference->elements.push_back(std::move(element));
    return noErr;
}

// Takes its argument list from the procedure type, so each getter slot below holds a function of
// the right signature. A plug-in that calls one gets kNoHost, where an empty slot would be a call
// through a null pointer.
template <typename Proc>
struct Unoffered;
template <typename... Args>
struct Unoffered<OSErr (*)(Args...)> {
    static OSErr Call(Args...) { return kNoHost; }
};

const PSActionReferenceProcs kBridgeReferenceSuite = {
    .Make = [](PIActionReference* reference) -> OSErr {
        if (!reference)
            return kNoHost;
        *reference = new PIActionReferenceRecord;
        return noErr;
    },
    .Free = [](PIActionReference reference) -> OSErr {
        delete reference;
        return noErr;
    },
    .PutIndex = [](PIActionReference reference, DescriptorClassID desiredClass, uint32_t index) {
        return AppendElement(reference, {desiredClass, kFormIndex, index, 0, {}});
    },
    .PutIdentifier = [](PIActionReference reference, DescriptorClassID desiredClass, uint32_t identifier) {
        return AppendElement(reference, {desiredClass, kFormIdentifier, identifier, 0, {}});
    },
    .PutOffset = [](PIActionReference reference, DescriptorClassID desiredClass, int32_t offset) {
        // The element keeps its number unsigned, so an offset of -1 is held as 0xFFFFFFFF and has
        // to be cast back to a signed number when it is read.
        return AppendElement(reference, {desiredClass, kFormOffset, static_cast<uint32_t>(offset), 0, {}});
    },
    .PutProperty = [](PIActionReference reference, DescriptorClassID desiredClass, DescriptorKeyID key) {
        return AppendElement(reference, {desiredClass, kFormProperty, key, 0, {}});
    },
    .PutEnumerated = [](PIActionReference reference, DescriptorClassID desiredClass, DescriptorEnumTypeID type,
                        DescriptorEnumID value) {
        // The value takes the slot that holds the index or key in the other forms, and the
        // enumeration's type the slot after it. Swapping them would still compile.
        return AppendElement(reference, {desiredClass, kFormEnumerated, value, type, {}});
    },
    .PutClass = [](PIActionReference reference, DescriptorClassID desiredClass) {
        return AppendElement(reference, {desiredClass, kFormClass, 0, 0, {}});
    },
    .GetIndex = Unoffered<PIRefGetIndexProc>::Call,
    .GetIdentifier = Unoffered<PIRefGetIdentifierProc>::Call,
    .GetOffset = Unoffered<PIRefGetOffsetProc>::Call,
    .GetProperty = Unoffered<PIRefGetPropertyProc>::Call,
    .GetEnumerated = Unoffered<PIRefGetEnumeratedProc>::Call,
    .GetDesiredClass = Unoffered<PIRefGetDesiredClassProc>::Call,
    .GetForm = Unoffered<PIRefGetFormProc>::Call,
    .GetContainer = Unoffered<PIRefGetContainerProc>::Call,
    .GetName = Unoffered<PIRefGetNameProc>::Call,
    .GetNameLength = Unoffered<PIRefGetNameLengthProc>::Call,
    .PutName = [](PIActionReference reference, DescriptorClassID desiredClass, const char* name) {
        // A null name is refused before it can reach the element's string, which cannot be built
        // from a null pointer.
        return name ? AppendElement(reference, {desiredClass, kFormName, 0, 0, name}) : kNoHost;
    },
};

// The emulator's descriptors with file aliases, which the layered document's paths need.
const PSActionDescriptorProcs& BridgeDescriptorSuite()
{
    // Built once, on the first request, as a copy of the emulator's table with two entries
    // replaced. Being static, it stays valid for as long as a plug-in holds the pointer.
    static const PSActionDescriptorProcs suite = [] {
        PSActionDescriptorProcs procs = gPSActionDescriptorSuite;
        procs.PutAlias = [](PIActionDescriptor descriptor, DescriptorKeyID key, Handle alias) -> OSErr {
            if (!descriptor || !plat::IsLiveHandle(alias))
                return kNoHost;
            // The bytes are copied while the handle is locked, so the descriptor does not depend
            // on the caller's handle afterwards.
            const auto* bytes = static_cast<const uint8_t*>(plat::LockHandle(alias));
            std::vector<uint8_t> copy(bytes, bytes + plat::HandleSize(alias));
            plat::UnlockHandle(alias);
            descriptor->items.push_back(MakeAliasItem(key, std::move(copy)));
            return noErr;
        };
        procs.GetAlias = [](PIActionDescriptor descriptor, DescriptorKeyID key, Handle* alias) -> OSErr {
            if (!descriptor || !alias)
                return kNoHost;
            for (const _Descriptor& item : descriptor->items) {
                // Key and type must both match: an item with this key but another type is passed
                // over, and the first alias found is the answer.
                if (item.key != key || item.type != typeAlias)
                    continue;
                // The caller gets a new handle with its own copy of the bytes, and has to dispose
                // of it. An alias without data gives an empty handle and skips the copy.
                Handle made = plat::NewHandle(static_cast<int64_t>(item.data.size()));
                if (!made)
                    return memFullErr;
                if (!item.data.empty()) {
                    std::memcpy(plat::LockHandle(made), item.data.data(), item.data.size());
                    plat::UnlockHandle(made);
                }
                *alias = made;
                return noErr;
            }
            return kNoHost;
        };
        return procs;
    }();
    return suite;
}

// The suites this host answers itself; every other comes from the emulator.
const void* OwnSuite(const char* name)
{
    // Matches by name alone; the version asked for plays no part. A null answer means that the
    // emulator should be asked.
    if (!name)
        return nullptr;
    if (std::string_view(name) == kPSActionDescriptorSuite)
        return &BridgeDescriptorSuite();
    if (std::string_view(name) == kPSActionControlSuite)
        return &kBridgeControlSuite;
    if (std::string_view(name) == kPSActionReferenceSuite)
        return &kBridgeReferenceSuite;
    return nullptr;
}

SPErr BridgeAcquireSuite(const char* name, int32_t version, const void** suite)
{
    // Asked before the host's own suites, so a suite can be withheld even when this host
    // implements it, and a plug-in's behaviour without it can be seen. With no current host
    // nothing is withheld.
    if (EditorHost* host = EditorHost::Current(); host && name && !host->OffersSuite(name))
        return kSPSuiteNotFoundError;
    const void* own = OwnSuite(name);
    if (!own)
        return gHostBasicSuite.AcquireSuite(name, version, suite);
    *suite = own;
    return 0;
}

SPErr BridgeReleaseSuite(const char* name, int32_t version)
{
    // The host's own suites are static tables with no count to lower. The emulator hears only of
    // releases for suites that it was asked to supply.
    return OwnSuite(name) ? 0 : gHostBasicSuite.ReleaseSuite(name, version);
}

// The table handed to plug-ins in place of the emulator's. Only acquiring and releasing are
// replaced; memory blocks come from and return to the emulator, so allocation and freeing stay
// matched.
const SPBasicSuite kBridgeBasicSuite = {
    .AcquireSuite = BridgeAcquireSuite,
    .ReleaseSuite = BridgeReleaseSuite,
    .IsEqual = gHostBasicSuite.IsEqual,
    .AllocateBlock = gHostBasicSuite.AllocateBlock,
    .FreeBlock = gHostBasicSuite.FreeBlock,
    .ReallocateBlock = gHostBasicSuite.ReallocateBlock,
    .Undefined = gHostBasicSuite.Undefined,
};

// An alpha channel is shown to a filter as gray with an opaque transparency plane.
constexpr int kChannelPlanes = 2;

// The emulated host's mode for pixels of an 8-bit mode held at `depth`.
int16_t ModeAtDepth(int16_t mode, int32_t depth)
{
    // An 8-bit document keeps its mode. At other depths gray, CMYK and Lab map to their 16-bit
    // modes, and every other mode is taken as RGB.
    if (HeldDepth(depth) == 8)
        return mode;
    switch (mode) {
    case plugInModeGrayScale:
        return plugInModeGray16;
    case plugInModeCMYKColor:
        return plugInModeCMYK64;
    case plugInModeLabColor:
        return plugInModeLab48;
    default:
        return plugInModeRGB48;
    }
}

// Describes interleaved pixels without padding between rows. With four planes at two bytes a
// sample, a pixel takes 8 bytes and a row of 100 pixels takes 800. The buffers passed to
// LoadPixels must have exactly this layout.
ImageInfo LayerInfo(int16_t mode, const EditorDocument& document, int planes = EditorHost::kPlanes)
{
    const int32_t width = document.width;
    const int32_t height = document.height;
    ImageInfo info;
    info.mode = ModeAtDepth(mode, document.depth);
    info.planes = static_cast<int16_t>(planes);
    info.bytesPerPixel = static_cast<int16_t>(planes * static_cast<int>(BytesPerSample(document.depth)));
    info.rowBytes = info.bytesPerPixel * width;
    info.bounds = Rect16{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    info.resolutionUnit = 1;
    info.hResolution = info.vResolution = 72;
    return info;
}

size_t PixelBytes(const EditorDocument& document)
{
    // Each side is widened before multiplying, so the product is not worked out in 32 bits. This
    // size is also the test for whether stored pixels still fit the document.
    return static_cast<size_t>(document.width) * static_cast<size_t>(document.height) * EditorHost::kPlanes *
           BytesPerSample(document.depth);
}

// A selection or layer mask of one byte a pixel at the document's depth: 16-bit masks run 0..32768.
std::vector<uint8_t> MaskAtDepth(const std::vector<uint8_t>& mask, int32_t depth)
{
    if (HeldDepth(depth) == 8)
        return mask;
    constexpr uint32_t kFullMask = 32768;
    std::vector<uint8_t> deep(mask.size() * 2);
    // Adding 127 before the division rounds to the nearest step: 0 stays 0, 255 becomes exactly
    // 32768, and 128 becomes 4194431 / 255 = 16448. The factor is unsigned, which leaves room for
    // the largest product, 255 * 32768.
    for (size_t at = 0; at < mask.size(); ++at)
        PutSample(deep, at, 16, (mask[at] * kFullMask + 127) / 255);
    return deep;
}

} // namespace

// The switches are changed inside the initializer because the emulator needs them when it is
// built. In-memory documents let layers be loaded without files, and the transparency plane
// carries the layer's coverage.
EditorHost::EditorHost(::TestHost switches)
    : emulator_(nullptr, [&] {
          switches.inMemoryDocuments = true;
          switches.transparencyPlane = true;
          return switches;
      }()),
      previous_(sCurrent)
{
    sCurrent = this;
}

EditorHost::~EditorHost() { sCurrent = previous_; }

const SPBasicSuite* EditorHost::BasicSuite() const { return &kBridgeBasicSuite; }

EditorDocument& EditorHost::AddDocument(int32_t width, int32_t height, bool withBackground)
{
    EditorDocument& document = app_.AddDocument("Layers", withBackground);
    document.width = width;
    document.height = height;
    return document;
}

// Pixels given here are keyed by the layer's id alone and kept at the depth they came in. They are
// never converted in place; each reading converts them to the depth of the document that asks.
void EditorHost::SetLayerPixels(int32_t layerID, std::vector<uint8_t> pixels, int32_t depth)
{
    layerPixels_[layerID] = {HeldDepth(depth), std::move(pixels)};
}

std::vector<uint8_t> EditorHost::OwnPixels(const EditorDocument& document, int32_t layerID) const
{
    // An empty result means that the layer was given no pixels, which callers tell apart from a
    // transparent layer.
    auto found = layerPixels_.find(layerID);
    if (found == layerPixels_.end())
        return {};
    return ConvertedDepth(found->second.bytes, found->second.depth, document.depth);
}

// The order of sources matters: what an event wrote wins over the merged parts, and those win over
// the pixels first given to the layer. A layer with none of these is fully transparent, zero in
// every plane.
std::vector<uint8_t> EditorHost::LayerPixels(const EditorDocument& document, const EditorLayer& layer) const
{
    if (auto found = written_.find({document.id, layer.id}); found != written_.end())
        return found->second;
    if (!layer.mergedIDs.empty())
        return Composite(document, layer.mergedIDs);
    if (std::vector<uint8_t> own = OwnPixels(document, layer.id); !own.empty())
        return own;
    return std::vector<uint8_t>(PixelBytes(document), 0);
}

// Lays the parts over each other in the order of the ids. A part's pixel replaces what is below
// wherever its alpha is not zero, even at half coverage; nothing is blended here. It does not look
// into a part that is itself merged, which is why such a layer needs its pixels fixed beforehand.
std::vector<uint8_t> EditorHost::Composite(const EditorDocument& document, const std::vector<int32_t>& ids) const
{
    std::vector<uint8_t> result(PixelBytes(document), 0);
    const size_t pixelBytes = kPlanes * BytesPerSample(document.depth);
    for (const int32_t id : ids) {
        std::vector<uint8_t> own;
        const std::vector<uint8_t>* part = &own;
        if (auto written = written_.find({document.id, id}); written != written_.end())
            part = &written->second;
        else
            own = OwnPixels(document, id);
        // A part without pixels, or with pixels of another size than the document has now, adds
        // nothing. Without this test the copy below could read past its end.
        if (part->size() != result.size())
            continue;
        for (size_t pixel = 0; pixel * pixelBytes < result.size(); ++pixel)
            if (SampleAt(*part, pixel * kPlanes + kPlanes - 1, document.depth) != 0)
                std::memcpy(&result[pixel * pixelBytes], &(*part)[pixel * pixelBytes], pixelBytes);
    }
    return result;
}

// Blends the visible layers in list order, later ones over earlier ones, onto a transparent start.
// Group markers have no pixels of their own, and a layer whose pixels do not fit the document is
// left out.
std::vector<uint8_t> EditorHost::FlattenedPixels(const EditorDocument& document) const
{
    std::vector<uint8_t> flat(PixelBytes(document), 0);
    for (const EditorLayer& layer : document.layers) {
        if (!layer.visible || layer.kind == EditorLayer::Kind::GroupStart || layer.kind == EditorLayer::Kind::GroupEnd)
            continue;
        const std::vector<uint8_t> upper = LayerPixels(document, layer);
        if (upper.size() != flat.size())
            continue;
        const int32_t depth = document.depth;
        // The arithmetic is 64-bit because a colour is multiplied by two more sample-sized
        // factors, which outgrows 32 bits at 16-bit depth.
        const uint64_t full = MaxSample(depth);
        // Colours are not premultiplied: each is weighted by its coverage, and the sum divided by
        // the coverage of both.
        for (size_t at = 0; at < flat.size() / BytesPerSample(depth); at += kPlanes) {
            // At 8 bits, alpha 128 over an opaque pixel gives below = 255 * 127 = 32385 and
            // covered = 32640 + 32385 = 65025. A colour of 200 over 100 then becomes 9799012 /
            // 65025 = 150, and the alpha 65025 / 255 = 255.
            const uint64_t alpha = SampleAt(upper, at + 3, depth);
            const uint64_t below = SampleAt(flat, at + 3, depth) * (full - alpha);
            const uint64_t covered = alpha * full + below;
            // Nothing covers the pixel in either image; going on would divide by zero.
            if (covered == 0)
                continue;
            for (size_t plane = 0; plane < 3; ++plane) {
                const uint64_t blended =
                    (SampleAt(upper, at + plane, depth) * alpha * full + SampleAt(flat, at + plane, depth) * below +
                     covered / 2) / covered;
                PutSample(flat, at + plane, depth, static_cast<uint32_t>(blended));
            }
            // Written after the colours, since each colour step still needs the old coverage,
            // already held in `below`.
            PutSample(flat, at + 3, depth, static_cast<uint32_t>((covered + full / 2) / full));
        }
    }
    return flat;
}

void EditorHost::SetDocumentFile(int32_t documentID, EditorImage file) { files_[documentID] = std::move(file); }

// Taken as ids, not pointers, because an event may add, move or remove documents and layers. Zero
// stands for no document or no layer.
EditorHost::Target EditorHost::CurrentTarget()
{
    EditorDocument* document = app_.TargetDocument();
    const EditorLayer* layer = document ? document->TargetLayer() : nullptr;
    return {document ? document->id : 0, layer ? layer->id : 0};
}

// A duplicate shows what its original showed: a duplicated document keeps the pixels written
// into its layers and channels, a duplicated layer the pixels of its original.
void EditorHost::CopyPixelsOfDuplicate(const Target& original)
{
    const Target duplicate = CurrentTarget();
    // A changed target document means that a document was duplicated. Its layers keep their ids,
    // so only the document half of each key changes. The loops run over copies because they insert
    // into the maps they read.
    if (duplicate.document != original.document) {
        for (const auto& [key, pixels] : std::map(written_))
            if (key.first == original.document)
                written_[{duplicate.document, key.second}] = pixels;
        for (const auto& [key, pixels] : std::map(channelPixels_))
            if (key.first == original.document)
                channelPixels_[{duplicate.document, key.second}] = pixels;
        return;
    }
    EditorDocument* document = app_.FindDocument(original.document);
    const EditorLayer* source = document ? document->FindLayer(original.layer) : nullptr;
    // An unchanged target layer means that no layer was duplicated, as when a selection went into
    // a channel, and nothing is copied.
    if (source && duplicate.layer != original.layer)
        written_[{document->id, duplicate.layer}] = LayerPixels(*document, *source);
}

// A merged layer shows its parts; before an event merges it in turn, its pixels are fixed, as the
// parts it shows may go.
void EditorHost::KeepPixelsOfTarget()
{
    const EditorDocument* document = app_.TargetDocument();
    if (!document)
        return;
    // Layers that already have written pixels are left alone, since those are newer than the
    // merged parts.
    for (const EditorLayer& layer : document->layers)
        if (!layer.mergedIDs.empty() && !written_.count({document->id, layer.id}))
            written_[{document->id, layer.id}] = LayerPixels(*document, layer);
}

// What the document's layers and channels were given keeps its look at the document's new depth.
void EditorHost::ConvertDocumentPixels(const EditorDocument& document, int32_t from)
{
    // Only pixels stored per document are converted. Those set through SetLayerPixels carry their
    // own depth and are converted when read, so touching them here would convert them twice.
    for (auto& [key, pixels] : written_)
        if (key.first == document.id)
            pixels = ConvertedDepth(pixels, from, document.depth);
    for (auto& [key, pixels] : channelPixels_)
        if (key.first == document.id)
            pixels = ConvertedDepth(pixels, from, document.depth);
}

// After the editor's save: the flattened document goes into the file the save named, in its
// format, with the profile and metadata of the file the document came from.
OSErr EditorHost::WriteSavedDocument()
{
    const EditorDocument* document = app_.TargetDocument();
    if (!document || document->path.empty())
        return kEditorNoSuchObject;
    EditorImage like;
    // A document that came from no known file is written with a default description. The size is
    // always the document's own, since it may have been resized after the file was read.
    if (auto found = files_.find(document->id); found != files_.end())
        like = found->second;
    like.width = document->width;
    like.height = document->height;
    std::string error;
    if (!WriteEditorImage(document->path, FlattenedPixels(*document), document->depth, like,
                          document->saveOptions, error, Channels(*document))) {
        LumakErrors::LogEntry("Save> %s\n", error.c_str());
        return kEditorWriteFailed;
    }
    return noErr;
}

OSErr EditorHost::Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                              int32_t mode)
{
    // Cleared first, so a refused or failed event leaves the caller no stale descriptor to free.
    if (result)
        *result = nullptr;
    // Events registered by the plug-in run its code on pixels and do not reach the application's
    // event handling.
    if (PSEntryPoint::GetEntryPointFromTypeID(event))
        return PlayOnTargetLayer(result, event, descriptor, mode);
    // Must happen before the event is played: afterwards the parts of an earlier merged layer may
    // be gone from the document.
    if (event == kEventMergeLayers || event == kEventMergeVisible || event == kEventFlattenImage)
        KeepPixelsOfTarget();
    // The target and its depth are noted before the event, because the event may change both. The
    // document is then looked up again by id, as the old pointer is not valid if the event closed
    // it.
    const Target before = CurrentTarget();
    const EditorDocument* target = app_.TargetDocument();
    const int32_t depthBefore = target ? target->depth : 0;
    EditorAnswer answer = app_.Play(event, descriptor ? &descriptor->items : nullptr);
    if (EditorDocument* document = app_.FindDocument(before.document); document && document->depth != depthBefore)
        ConvertDocumentPixels(*document, depthBefore);
    if (answer.result == noErr && event == kEventDuplicate)
        CopyPixelsOfDuplicate(before);
    // The application only settles the path and save options; the file is written here, so a
    // failure to write becomes the answer to the event.
    if (answer.result == noErr && event == kEventSave)
        answer.result = WriteSavedDocument();
    // The caller receives a newly allocated record and has to free it. An event that answers
    // without a descriptor leaves the result null.
    if (answer.result == noErr && result && answer.descriptor)
        *result = new PIActionDescriptorRecord{std::move(*answer.descriptor)};
    return answer.result;
}

// The procedure's edit becomes one history state of the target document, named as the plug-in
// asked; its result is the answer, cut to 16 bits as the host does.
OSErr EditorHost::SuspendHistory(PIHistoryProc proc, void* data, ASZString name)
{
    if (!proc)
        return kNoHost;
    const EditorDocument* target = app_.TargetDocument();
    // Only the id is kept across the call, since the procedure may play events that close the
    // document; then no state is added.
    const int32_t documentID = target ? target->id : 0;
    const OSErr result = gPSActionControlSuite.SuspendHistory(nullptr, proc, data, name);
    char text[256] = {};
    // A missing or unreadable name gives a state with an empty name. The state is added even when
    // the procedure returns an error.
    if (!name || gASZStringSuite.AsCString(name, text, sizeof text, false) != 0)
        text[0] = 0;
    if (EditorDocument* document = app_.FindDocument(documentID)) {
        document->history.emplace_back(text);
        // The new state becomes the current one: with three states before, the fourth is added at
        // index 3.
        document->currentHistory = static_cast<int32_t>(document->history.size()) - 1;
    }
    return result;
}

OSErr EditorHost::Get(PIActionDescriptor* result, PIActionReference reference)
{
    if (!result || !reference)
        return kNoHost;
    *result = nullptr;
    EditorAnswer answer = app_.Get(*reference);
    if (answer.result == noErr)
        *result = new PIActionDescriptorRecord{answer.descriptor ? std::move(*answer.descriptor) : ActionItemList{}};
    // Unlike Play, a successful Get gives a record even when there is no descriptor: an empty one,
    // so the plug-in need not test for null.
    return answer.result;
}

DescriptorTypeID EditorHost::TypeID(const char* stringID)
{
    // The plug-in's own event names are tried first, so that Play recognises their ids as entry
    // points. Zero means no such entry, and the editor's string table supplies the id.
    const DescriptorTypeID entry = PSEntryPoint::GetDescriptorTypeID(stringID);
    return entry != 0 ? entry : strings_.TypeID(stringID);
}

// The target layer becomes the emulator's document for the call, and what the call left in the
// document becomes the layer's pixels in this document.
OSErr EditorHost::PlayOnTargetLayer(PIActionDescriptor* result, DescriptorEventID event,
                                           PIActionDescriptor descriptor, int32_t mode)
{
    EditorDocument* document = app_.TargetDocument();
    EditorLayer* layer = document ? document->TargetLayer() : nullptr;
    if (!layer)
        return kEditorNoSuchObject;
    // Counts the plays that found a target layer, also those that are not run because `runEntries`
    // is off. In that case no pixels change and the answer is `entryAnswer`, or success if none is
    // set.
    ++entryPlays;
    if (!runEntries)
        return entryAnswer.value_or(noErr);
    if (IsAlphaChannel(*document, document->targetChannel))
        return PlayOnChannel(result, event, descriptor, mode, *document);
    const std::vector<uint8_t> pixels = LayerPixels(*document, *layer);
    // The order counts: the pixels make up the emulator's document, and the selection mask and
    // layer mask state then describe that document when the plug-in runs. An empty `mask_` leaves
    // it without a selection.
    if (const int16_t loaded = emulator_.LoadPixels(LayerInfo(documentMode, *document), pixels.data(),
                                                    static_cast<int64_t>(pixels.size())))
        return loaded;
    if (!mask_.empty())
        if (const int16_t refused = emulator_.SetMaskPlane(MaskAtDepth(mask_, document->depth)))
            return refused;
    emulator_.layerMaskDescription.shown = layer->hasMask && layer->maskEnabled;
    emulator_.documentName = document->title;
    const OSErr answer = emulator_.PlayEvent(result, event, descriptor, mode);
    // What is in the document is taken whatever the plug-in answered. Unchanged pixels are not
    // stored, so a merged or given layer goes on being read from its source.
    std::vector<uint8_t> after = emulator_.DocumentPixels();
    if (after != pixels)
        written_[{document->id, layer->id}] = std::move(after);
    // A set `entryAnswer` replaces the plug-in's real answer, but only after its pixels have been
    // kept.
    return entryAnswer.value_or(answer);
}

bool EditorHost::IsAlphaChannel(const EditorDocument& document, const std::string& name)
{
    // An empty target or a name outside the document's channel list is no alpha channel, and the
    // event then works on the layer.
    return !name.empty() && std::find(document.channels.begin(), document.channels.end(), name) != document.channels.end();
}

std::vector<uint8_t> EditorHost::ChannelPixels(const EditorDocument& document, const std::string& name) const
{
    // A channel that nothing was written into reads as zero samples at the document's size and
    // depth, so callers need no separate case for it.
    if (auto found = channelPixels_.find({document.id, name}); found != channelPixels_.end())
        return found->second;
    return std::vector<uint8_t>(size_t(document.width) * document.height * BytesPerSample(document.depth), 0);
}

std::vector<EditorChannel> EditorHost::Channels(const EditorDocument& document) const
{
    std::vector<EditorChannel> channels;
    for (const std::string& name : document.channels)
        channels.push_back({name, ChannelPixels(document, name)});
    return channels;
}

// The selected alpha channel becomes the emulator's document for the call, and what the call left
// in its gray plane becomes the channel's pixels.
OSErr EditorHost::PlayOnChannel(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                                int32_t mode, const EditorDocument& document)
{
    const int32_t depth = document.depth;
    const std::vector<uint8_t> channel = ChannelPixels(document, document.targetChannel);
    const size_t count = channel.size() / BytesPerSample(depth);
    std::vector<uint8_t> pixels(channel.size() * kChannelPlanes);
    // Each channel sample is followed by a full transparency sample: 10 and 200 at 8 bits become
    // 10, 255, 200, 255. Full coverage keeps the plug-in from treating any part of the channel as
    // transparent.
    for (size_t at = 0; at < count; ++at) {
        PutSample(pixels, at * kChannelPlanes, depth, SampleAt(channel, at, depth));
        PutSample(pixels, at * kChannelPlanes + 1, depth, MaxSample(depth));
    }
    if (const int16_t loaded = emulator_.LoadPixels(LayerInfo(plugInModeGrayScale, document, kChannelPlanes),
                                                    pixels.data(), static_cast<int64_t>(pixels.size())))
        return loaded;
    const OSErr answer = emulator_.PlayEvent(result, event, descriptor, mode);
    const std::vector<uint8_t> after = emulator_.DocumentPixels();
    std::vector<uint8_t>& kept = channelPixels_[{document.id, document.targetChannel}];
    kept.assign(channel.size(), 0);
    // Takes every second sample back and drops the transparency. The bound stops at the end of
    // what the emulator returned, and samples beyond it stay zero.
    for (size_t at = 0; at < count && (at + 1) * kChannelPlanes * BytesPerSample(depth) <= after.size(); ++at)
        PutSample(kept, at, depth, SampleAt(after, at * kChannelPlanes, depth));
    return entryAnswer.value_or(answer);
}

} // namespace kveditor

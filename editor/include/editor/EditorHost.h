#pragma once
// The image editor's stand-in: the emulated host joined to the editor's layered documents. Plug-in
// code that plays scripting events through BasicSuite() reaches the editor's application for every
// event and query, except the events of loaded plug-in entries (the filters and the hidden
// transfer plug-ins), which the emulator plays on a document that is the target layer. Layer
// pixels are RGB with transparency at the document's 8 or 16 bits (SampleDepth.h), and follow its
// depth when it changes; a merged layer shows its parts composited, the upper one
// wherever it is not transparent. The emulator shows the mask plane as the layer's mask when the
// layer's mask is there and enabled.
//
// The most recently constructed host is the one its suites address. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/PSEmulator.h"
#include "host/TestHost.h"
#include "editor/EditorApplication.h"
#include "editor/EditorImageFile.h"
#include "editor/StringIDMap.h"
#include "pluginapi/SPBasic.h"

namespace kveditor {

class EditorHost {
public:
    static constexpr int kPlanes = 4; // red, green, blue, transparency

    explicit EditorHost(::TestHost switches = {});
    virtual ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // The basic suite to hand to plug-in code: the emulator's suites with this host's control suite.
    const SPBasicSuite* BasicSuite() const;
    EditorApplication& App() { return app_; }
    PSEmulator& Emulator() { return emulator_; }

    // A new target document of this size, with a background layer when asked.
    EditorDocument& AddDocument(int32_t width, int32_t height, bool withBackground = true);
    // The pixels of a layer of the user's document, kPlanes samples per pixel at `depth` bits, row
    // by row; they are shown at the document's depth.
    void SetLayerPixels(int32_t layerID, std::vector<uint8_t> pixels, int32_t depth = 8);
    // What a layer shows: written pixels first, then its merged parts, then its own; transparent
    // where it has none.
    std::vector<uint8_t> LayerPixels(const EditorDocument& document, const EditorLayer& layer) const;
    // The selection or layer-mask plane (one byte per pixel) the emulator delivers with the layer,
    // at the document's depth.
    void SetMaskPlane(std::vector<uint8_t> mask) { mask_ = std::move(mask); }
    // The 8-bit mode the layer's pixels are loaded in (kPlanes samples per pixel; the mode's deep
    // counterpart for a 16-bit document).
    int16_t documentMode = plugInModeRGBColor;
    // Whether a loaded entry's event reaches the entry, and what the host answers for it then
    // (nullopt: the entry's answer).
    bool runEntries = true;
    std::optional<OSErr> entryAnswer;
    // Events of loaded entries played so far.
    int entryPlays = 0;

    // Plays a loaded entry's event on the target layer, or hands the event to the application.
    virtual OSErr Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                       int32_t mode);
    virtual OSErr Get(PIActionDescriptor* result, PIActionReference reference);
    // The visible layers composited, bottom first.
    std::vector<uint8_t> FlattenedPixels(const EditorDocument& document) const;
    // An alpha channel's pixels, one sample a pixel at the document's depth; black until a filter
    // wrote it.
    std::vector<uint8_t> ChannelPixels(const EditorDocument& document, const std::string& name) const;
    // Every alpha channel of the document with its pixels, in order.
    std::vector<EditorChannel> Channels(const EditorDocument& document) const;
    // The file a document was opened from: its profile and metadata go into every save.
    void SetDocumentFile(int32_t documentID, EditorImage file);

    // Runs the procedure as one history state of the target document, named `name`.
    OSErr SuspendHistory(PIHistoryProc proc, void* data, ASZString name);
    // Whether the basic suite gives the suite of that name.
    virtual bool OffersSuite(const char*) const { return true; }
    DescriptorTypeID TypeID(const char* stringID);

    static EditorHost* Current() { return sCurrent; }

private:
    OSErr PlayOnTargetLayer(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                            int32_t mode);
    std::vector<uint8_t> Composite(const EditorDocument& document, const std::vector<int32_t>& ids) const;
    struct Target {
        int32_t document = 0;
        int32_t layer = 0;
    };
    Target CurrentTarget();
    void CopyPixelsOfDuplicate(const Target& original);
    void KeepPixelsOfTarget();
    void ConvertDocumentPixels(const EditorDocument& document, int32_t from);
    std::vector<uint8_t> OwnPixels(const EditorDocument& document, int32_t layerID) const;
    static bool IsAlphaChannel(const EditorDocument& document, const std::string& name);
    OSErr PlayOnChannel(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                        int32_t mode, const EditorDocument& document);
    OSErr WriteSavedDocument();

    StringIDMap strings_;
    EditorApplication app_{strings_};
    PSEmulator emulator_;
    struct HeldPixels {
        int32_t depth = 8;
        std::vector<uint8_t> bytes;
    };
    std::map<int32_t, HeldPixels> layerPixels_; // by layer, at the depth they were given
    std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> written_; // by document and layer
    std::map<int32_t, EditorImage> files_;                                  // by document
    std::map<std::pair<int32_t, std::string>, std::vector<uint8_t>> channelPixels_; // by document and name
    std::vector<uint8_t> mask_;
    EditorHost* previous_;
    static EditorHost* sCurrent;
};

} // namespace kveditor

#pragma once
// The emulated host joined to the layered fake document: plug-in code that plays scripting events
// through BasicSuite() reaches the fake application for every event and query, except the events
// of loaded plug-in entries (the hidden transfer plug-ins), which the emulator plays on a document
// that is the fake document's target layer. Layer pixels are 8-bit RGB with transparency; a merged
// layer shows its parts composited, the upper one wherever it is not transparent. The emulator
// shows the mask plane as the layer's mask when the fake layer's mask is there and enabled.
//
// The most recently constructed host is the one its suites address. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "aperture/PSEmulator.h"
#include "aperture/TestHost.h"
#include "hosttest/FakeApplication.h"
#include "hosttest/StringIDMap.h"
#include "pluginapi/SPBasic.h"

namespace kvtest {

class EmulatedLayerHost {
public:
    static constexpr int kPlanes = 4; // red, green, blue, transparency

    explicit EmulatedLayerHost(::TestHost switches = {});
    ~EmulatedLayerHost();
    EmulatedLayerHost(const EmulatedLayerHost&) = delete;
    EmulatedLayerHost& operator=(const EmulatedLayerHost&) = delete;

    // The basic suite to hand to plug-in code: the emulator's suites with this host's control suite.
    const SPBasicSuite* BasicSuite() const;
    FakeApplication& App() { return app_; }
    PSEmulator& Emulator() { return emulator_; }

    // A new target document of this size, with a background layer when asked.
    FakeDocument& AddDocument(int32_t width, int32_t height, bool withBackground = true);
    // The pixels of a layer of the user's document, kRGBA samples per pixel, row by row.
    void SetLayerPixels(int32_t layerID, std::vector<uint8_t> pixels);
    // What a layer shows: written pixels first, then its merged parts, then its own; transparent
    // where it has none.
    std::vector<uint8_t> LayerPixels(const FakeDocument& document, const FakeLayer& layer) const;
    // The selection or layer-mask plane (one byte per pixel) the emulator delivers with the layer.
    void SetMaskPlane(std::vector<uint8_t> mask) { mask_ = std::move(mask); }
    // The mode the layer's pixels are loaded in (the same bytes, kPlanes samples per pixel).
    int16_t documentMode = plugInModeRGBColor;
    // Whether a loaded entry's event reaches the entry, and what the host answers for it then
    // (nullopt: the entry's answer).
    bool runEntries = true;
    std::optional<OSErr> entryAnswer;
    // Events of loaded entries played so far.
    int entryPlays = 0;
    // Events handed to the fake application, in order, and those it must refuse with a code.
    std::vector<DescriptorEventID> played;
    std::map<DescriptorEventID, OSErr> refusedEvents;
    // Gets of these properties (the reference's leading property element) answer the code.
    std::map<DescriptorKeyID, OSErr> refusedProperties;
    // A suite the basic suite refuses (empty: none).
    std::string refusedSuite;

    // Plays a loaded entry's event on the target layer, or hands the event to the fake application.
    OSErr Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor, int32_t mode);
    OSErr Get(PIActionDescriptor* result, PIActionReference reference);
    DescriptorTypeID TypeID(const char* stringID);

    static EmulatedLayerHost* Current() { return sCurrent; }

private:
    OSErr PlayOnTargetLayer(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                            int32_t mode);
    std::vector<uint8_t> Composite(const FakeDocument& document, const std::vector<int32_t>& ids) const;

    StringIDMap strings_;
    FakeApplication app_{strings_};
    PSEmulator emulator_;
    std::map<int32_t, std::vector<uint8_t>> layerPixels_;
    std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> written_; // by document and layer
    std::vector<uint8_t> mask_;
    EmulatedLayerHost* previous_;
    static EmulatedLayerHost* sCurrent;
};

} // namespace kvtest

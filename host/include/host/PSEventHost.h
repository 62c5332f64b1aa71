#pragma once
// What the control suite asks of the host that plays events: playing an event, the document's
// image description and title, and the host's own event IDs. The host emulator derives from it;
// the most recently constructed host is the current one, which every suite call addresses.

#include <cstdint>
#include <optional>
#include <string>

#include "host/ImageInfo.h"
#include "pluginapi/PIActions.h"

// The event ID of "rasterizeLayer", which the host answers itself.
inline constexpr DescriptorEventID kRasterizeLayerEventID = 0xFFFF0000;

// The name the host gives when asked about the application.
inline constexpr const char* kEventHostName = "Lumak Tessera";

class PSEventHost {
public:
    virtual ~PSEventHost();
    PSEventHost(const PSEventHost&) = delete;
    PSEventHost& operator=(const PSEventHost&) = delete;

    // The most recently constructed host that still exists, or null.
    static PSEventHost* Current();

    // Plays the event with the descriptor; `result` (may be null) receives the event's result
    // descriptor.
    virtual int16_t PlayEvent(PIActionDescriptor* result, DescriptorEventID eventID,
                              PIActionDescriptor descriptor, int32_t playMode) = 0;

    virtual const ImageInfo& DocumentImageInfo() const = 0;

    // The image file's name; nullopt when there is no image file.
    virtual std::optional<std::string> DocumentTitle() const = 0;

    // The application's name: kEventHostName unless the host is given another.
    virtual std::string HostName() const;

    // The host's own ID for an event string: kRasterizeLayerEventID for "rasterizeLayer", else 0.
    virtual DescriptorTypeID GetDescriptorTypeID(const char* stringID) const;

protected:
    PSEventHost();

private:
    static PSEventHost* sCurrentHost;
};

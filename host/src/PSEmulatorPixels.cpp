// The pixel services of the emulated host's filter record: abort test, progress panel, display,
// colour services and the channel ports.

#include <algorithm>
#include <iterator>
#include <memory>

#include "host/ChannelPortPixels.h"
#include "host/ColorLattices.h"
#include "host/PSEmulator.h"
#include "host/PSHarnessProgress.h"
#include "host/PixelDisplay.h"
#include "platform/Handle.h"
#include "pluginapi/PIBarrier.h"
#include "ui/Painters.h"

namespace {

// The one progress panel of the process, or none.
std::unique_ptr<PSHarnessProgress>& sCocoaProgress()
{
    // Created empty on first use; UpdateProgress fills it, and completion or EndProgress empties
    // it.
    static std::unique_ptr<PSHarnessProgress> panel;
    return panel;
}

std::unique_ptr<PSHarnessProgress> NewProgressPanel()
{
    auto panel = std::make_unique<PSHarnessProgress>();
    if (PSEmulator::sCurrentEmulator)
        if (const auto title = PSEmulator::sCurrentEmulator->DocumentTitle())
            panel->SetFileName(*title);
    return panel;
}

// Keeps the low eight bits without clamping: 255 stays 255, 256 becomes 0 and -1 becomes 255.
uint8_t LowByte(int16_t component) { return static_cast<uint8_t>(component & 0xFF); }

// The plane a port names, locked for one copy: only the current emulator's own ports are taken,
// and only for a plane its image holds.
class LockedPortPlane {
public:
    explicit LockedPortPlane(PIChannelPort port)
    {
        const PSEmulator* emulator = PSEmulator::sCurrentEmulator;
        const PSEmulator::ChannelPort* named = PSEmulator::FromPort(port);
        // The port's address must match one of the emulator's own before its image and plane are
        // read below.
        if (!emulator || !emulator->OwnsPort(named))
            return;
        PSEmulator::ImageRec* image = named->image;
        if (!image || !image->buffer || named->plane < image->lowPlane || named->plane > image->highPlane)
            return;
        // A buffer that an outer holder had locked must stay locked after this copy, so the
        // destructor unlocks only what was unlocked here before.
        wasLocked_ = plat::IsHandleLocked(image->buffer);
        uint8_t* pixels = image->LockBuffer();
        if (!pixels)
            return;
        image_ = image;
        // Points at the plane's first sample and keeps the strides of the interleaved image: with
        // lowPlane 0 and 2-byte samples, plane 2 starts 4 bytes in, and each step right still
        // crosses the whole pixel.
        plane_ = {pixels + int64_t{named->plane - image->lowPlane} * image->bytesPerSample, image->bounds,
                  image->rowBytes, image->columnStep, image->bytesPerSample};
    }

    ~LockedPortPlane()
    {
        if (image_ && !wasLocked_)
            image_->UnlockBuffer();
    }

    LockedPortPlane(const LockedPortPlane&) = delete;
    LockedPortPlane& operator=(const LockedPortPlane&) = delete;

    // paramErr for a port or memory description that cannot be used.
    OSErr Check(const PixelMemoryDesc& memory) const
    {
        // A null image_ means that the constructor turned the port down or could not lock its
        // buffer.
        return image_ ? CheckPortMemory(memory, plane_.bytesPerSample) : OSErr{paramErr};
    }

    const PortPlane& Plane() const { return plane_; }

private:
    PSEmulator::ImageRec* image_ = nullptr;
    bool wasLocked_ = false;
    PortPlane plane_;
};

} // namespace

const ChannelPortProcs PSEmulator::sChannelPortProcs = {
    kCurrentChannelPortProcsVersion,
    kCurrentChannelPortProcsCount,
    PSEmulator::ReadPixels,
    PSEmulator::WriteBasePixels,
    PSEmulator::ReadPortForWritePort,
};

bool PSEmulator::OwnsPort(const ChannelPort* port) const
{
    // Compares addresses only, so nothing is read through the port and a null one matches no
    // candidate. Taking the array by reference keeps its length for std::end.
    const auto isOneOf = [port](const ChannelPort(&ports)[kMaxPlanes]) {
        return std::any_of(std::begin(ports), std::end(ports),
                           [port](const ChannelPort& candidate) { return port == &candidate; });
    };
    return isOneOf(readPorts) || isOneOf(writePorts) || port == &layerMaskPort ||
           port == &newSelectionPort;
}

void PSEmulator::NoteWritten(const ChannelPort* port)
{
    // CallSelectionPlugin takes over the new plane only when this flag is set, so a module that
    // answers 0 without writing leaves the earlier selection in place.
    if (port == &newSelectionPort)
        newSelectionWritten_ = true;
}

// The answer is always false, so a module that polls it is never asked to stop.
PIBoolean PSEmulator::TestAbort() { return false; }

void PSEmulator::UpdateProgress(int32_t done, int32_t total)
{
    PIGuardVoid([&] {
        auto& panel = sCocoaProgress();
        // The panel is made at the first report, and anew if a report follows completion. Calling
        // start each time is harmless because it opens a session only when none is running.
        if (!panel)
            panel = NewProgressPanel();
        panel->start();
        // Positions are scaled to hundredths with the percentage added: 50 of 200 gives percent
        // 25, value 5025 and maximum 20000.
        const ProgressPosition position = ProgressPosition::Of(done, total);
        panel->Show(position);
        if (position.Complete())
            panel.reset();
    });
}

void PSEmulator::EndProgress()
{
    PIGuardVoid([] { sCocoaProgress().reset(); });
}

OSErr PSEmulator::DisplayPixels(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                                int32_t destinationColumn, void* platformContext)
{
    return PIGuard(
        [&]() -> OSErr {
            if (!source || !sourceRect)
                return paramErr;
            const auto* context = static_cast<const PIDisplayContext*>(platformContext);
            // The drawing callback returns nothing, so its result leaves through this variable.
            // Without a context nothing is drawn and the answer stays noErr.
            OSErr drawn = noErr;
            if (context)
                ui::DrawOnGraphicsContext(context->graphicsContext, [&](ui::Canvas& canvas) {
                    drawn = DisplayThisPixels(*source, *sourceRect, destinationRow, destinationColumn, canvas);
                });
            return drawn;
        },
        paramErr);
}

OSErr PSEmulator::ColorServices(ColorServicesInfo* info)
{
    return PIGuard(
        [&]() -> OSErr {
            if (!info)
                return paramErr;
            if (info->selector != plugIncolorServicesConvertColor)
                return errPlugInHostInsufficient;
            return ConvertColorSpace(*info);
        },
        paramErr);
}

OSErr PSEmulator::ConvertColorSpace(ColorServicesInfo& info)
{
    int16_t* components = info.colorComponents;
    const int16_t from = info.sourceSpace;
    const int16_t to = info.resultSpace;
    // Tested before the known pairs, so equal spaces succeed with the components untouched, even
    // for a space this function cannot convert.
    if (from == to)
        return noErr;
    if (from == plugIncolorServicesRGBSpace && to == plugIncolorServicesGraySpace) {
        const int gray =
            (38 * LowByte(components[0]) + 76 * LowByte(components[1]) + 14 * LowByte(components[2]) + 64) >> 7;
        components[0] = static_cast<int16_t>(gray);
        components[1] = components[2] = components[3] = 0;
        return noErr;
    }
    if (from == plugIncolorServicesGraySpace && to == plugIncolorServicesRGBSpace) {
        components[1] = components[2] = components[0];
        components[3] = 0;
        return noErr;
    }
    if (from == plugIncolorServicesCMYKSpace && to == plugIncolorServicesRGBSpace) {
        // All four inputs are read into a separate result before the loop overwrites the
        // components they came from.
        const auto rgb = CMYK2Long(LowByte(components[0]), LowByte(components[1]), LowByte(components[2]),
                                   LowByte(components[3]));
        for (int i = 0; i < 3; ++i)
            components[i] = rgb[static_cast<size_t>(i)];
        components[3] = 0;
        return noErr;
    }
    if (from == plugIncolorServicesRGBSpace && to == plugIncolorServicesCMYKSpace) {
        const auto cmyk = RGB2CMYK(LowByte(components[0]), LowByte(components[1]), LowByte(components[2]));
        for (int i = 0; i < 4; ++i)
            components[i] = cmyk[static_cast<size_t>(i)];
        return noErr;
    }
    // A pair not handled above is refused with its components unchanged.
    return errPlugInHostInsufficient;
}

OSErr PSEmulator::ReadPixels(PIChannelPort port, const PSScaling* scaling, const VRect* writeRect,
                             const PixelMemoryDesc* destination, VRect* wroteRect)
{
    return PIGuard(
        [&]() -> OSErr {
            // A missing argument counts as nothing to copy and answers noErr, while a port that
            // cannot be used gets paramErr from Check.
            if (!port || !writeRect || !destination)
                return noErr;
            // The lock is held until the lambda returns, which covers the copy in its return
            // statement.
            const LockedPortPlane plane(port);
            if (const OSErr refused = plane.Check(*destination))
                return refused;
            return ReadPlanePixels(plane.Plane(), scaling, *writeRect, *destination, wroteRect);
        },
        paramErr);
}

OSErr PSEmulator::WriteBasePixels(PIChannelPort port, const VRect* writeRect, const PixelMemoryDesc* source)
{
    return PIGuard(
        [&]() -> OSErr {
            if (!port || !writeRect || !source)
                return noErr;
            const LockedPortPlane plane(port);
            if (const OSErr refused = plane.Check(*source))
                return refused;
            WritePlanePixels(plane.Plane(), *writeRect, *source);
            // Reached only after Check has passed, and that requires a current emulator, so the
            // pointer is not null here.
            sCurrentEmulator->NoteWritten(FromPort(port));
            return noErr;
        },
        paramErr);
}

OSErr PSEmulator::ReadPortForWritePort(PIChannelPort* readPort, PIChannelPort writePort)
{
    // One port serves both directions, so reading through the answered port sees what was written
    // to the same plane.
    if (readPort)
        *readPort = writePort;
    return noErr;
}

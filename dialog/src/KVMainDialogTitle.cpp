/*
 * Builds the texts that describe the open document in the main dialog: its name, its zoom, and its
 * colour mode with depth. DocumentName asks the host for the name, while ZoomText and
 * ImageModeAndDepth turn raw values into display parts. DocumentMenuText and WindowTitle only join
 * such parts, so they need no host record. Nothing is kept between calls.
 */
#include "dialog/KVMainDialogTitle.h"

#include <cmath>
#include <cstdio>

#include "launch/LumakFilterPluginUtilities.h"
#include "platform/Handle.h"
#include "pluginapi/PIPropertySuite.h"
#include "shared/LumakStringUtils.h"

namespace KVMainDialogTitle {
namespace {

// The record's handle procedures when it offers them all, else the process's own: there is one
// handle type either way.
struct HandleAccess {
    // Takes the host's table as a whole or not at all, so a handle is not sized by one set of
    // procedures and freed by another. The record must not be null.
    explicit HandleAccess(const FilterRecord* record)
    {
        const HandleProcs* procs = record->handleProcs;
        if (procs && procs->getSizeProc && procs->lockProc && procs->unlockProc && procs->disposeProc)
            procs_ = procs;
    }
    int64_t Size(Handle h) const { return procs_ ? procs_->getSizeProc(h) : plat::HandleSize(h); }
    const void* Lock(Handle h) const { return procs_ ? procs_->lockProc(h, false) : plat::LockHandle(h); }
    void Unlock(Handle h) const { procs_ ? procs_->unlockProc(h) : plat::UnlockHandle(h); }
    void Dispose(Handle h) const { procs_ ? procs_->disposeProc(h) : plat::DisposeHandle(h); }

private:
    const HandleProcs* procs_ = nullptr;
};

} // namespace

std::string DocumentName(const FilterRecord* record)
{
    std::string name;
    Handle handle = nullptr;
    intptr_t simple = 0;
    if (!record || LumakFilterPluginUtilities::GetProperty(record, kPhotoshopSignature, propUnicodeName, 0,
                                                           &simple, &handle) != 0 || !handle)
        return name;
    const HandleAccess access(record);
    const int64_t size = access.Size(handle);
    if (const void* units = size > 0 ? access.Lock(handle) : nullptr) {
        // The size is in bytes and the text in 16-bit units: 16 bytes give 8 units, and an odd
        // last byte is dropped.
        LumakStringUtils::AppendUTF16AsUTF8(static_cast<const uint16_t*>(units), size_t(size) / 2, name);
        access.Unlock(handle);
    }
    // Once GetProperty has succeeded the handle is freed here, also when it is empty or could not
    // be locked.
    access.Dispose(handle);
    return name;
}

std::string ZoomText(float magnification)
{
    const float percent = 100.0f * magnification;
    const int whole = static_cast<int>(std::floor(percent));
    char text[64];
    // A fraction of up to 0.01 is ignored as rounding noise: 0.5 gives "50%", while 0.333 gives
    // "33.30%".
    if (double(percent - static_cast<float>(whole)) > 0.01)
        std::snprintf(text, sizeof text, "%.2f%%", double(percent));
    else
        std::snprintf(text, sizeof text, "%d%%", whole);
    return text;
}

ModeAndDepth ImageModeAndDepth(const FilterRecord* record)
{
    if (!record)
        return {"RGB", 8};
    switch (record->imageMode) {
    case plugInModeRGBColor:
        return {"RGB", 8};
    case plugInModeRGB48:
        return {"RGB", 16};
    case plugInModeGrayScale:
        return {"GRAY", 8};
    case plugInModeGray16:
        return {"GRAY", 16};
    default:
        // An unlisted mode gets the default-initialised result, not the RGB answer used for a
        // missing record.
        return {};
    }
}

std::string DocumentMenuText(const std::string& name, const ModeAndDepth& mode, const std::string& zoom)
{
    return name + " " + mode.mode + "/" + std::to_string(mode.depth) + " (" + zoom + ")";
}

std::string WindowTitle(const std::string& nibTitle, const std::string& name, const std::string& zoom)
{
    return nibTitle + " - " + name + " (" + zoom + ")";
}

} // namespace KVMainDialogTitle

/*
 * Converts a plug-in's RGB, gray or CMYK colours to the RGB of the current display and offers this
 * as a one-entry suite. For RGB input a call borrows the document's profile; it then gets an lcms
 * transform from one shared cache, packs the colours into 8-bit triples, transforms them in chunks
 * and writes them out. The cached transform outlives the call and is reused while the source bytes
 * and the display setting stay the same.
 */
#include "host/ColorSpaceSuite.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ColorLattices.h"
#include "host/PSEmulator.h"
#include "platform/ColorEngine.h"
#include "platform/Handle.h"
#include "platform/PreferencesDomain.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"

namespace {

// Colours are converted in chunks of this many, so a plug-in's count bounds no allocation.
constexpr uint32_t kChunkColors = 4096;

bool IsConvertible(int16_t space)
{
    return space == plugIncolorServicesRGBSpace || space == plugIncolorServicesGraySpace ||
           space == plugIncolorServicesCMYKSpace;
}

// RGB skips component 0 and reads 1 to 3, gray repeats component 1 three times, and CMYK uses all
// four. The last branch takes every other space, so callers must have checked IsConvertible first.
void ToRGB(int16_t space, const PIColor8& color, uint8_t* rgb)
{
    if (space == plugIncolorServicesRGBSpace) {
        std::memcpy(rgb, color + 1, 3);
    } else if (space == plugIncolorServicesGraySpace) {
        std::fill(rgb, rgb + 3, color[1]);
    } else {
        const auto converted = CMYK2Long(color[0], color[1], color[2], color[3]);
        std::copy(converted.begin(), converted.end(), rgb);
    }
}

// The document's ICC bytes, locked while this lives; empty without a document or a profile.
class DocumentProfile {
public:
    DocumentProfile()
    {
        const PSEmulator* emulator = PSEmulator::sCurrentEmulator;
        handle_ = emulator ? emulator->iccProfile : nullptr;
        // Read before the lock below; afterwards the handle would look locked either way and the
        // destructor could not tell whether to unlock it.
        wasLocked_ = plat::IsHandleLocked(handle_);
        if (const auto* bytes = static_cast<const char*>(plat::LockHandle(handle_)))
            bytes_ = std::string_view(bytes, static_cast<size_t>(plat::HandleSize(handle_)));
    }
    ~DocumentProfile()
    {
        if (handle_ && !wasLocked_)
            plat::UnlockHandle(handle_);
    }
    DocumentProfile(const DocumentProfile&) = delete;
    DocumentProfile& operator=(const DocumentProfile&) = delete;

    std::string_view Bytes() const { return bytes_; }

private:
    Handle handle_ = nullptr;
    bool wasLocked_ = false;
    std::string_view bytes_;
};

// What the display-profile setting holds, to tell when it changed.
std::string DisplaySetting()
{
    const plat::Plist setting = plat::prefs::CopyAppValue(plat::kDisplayProfileKey, plat::kDisplayProfileDomain);
    if (setting.isNull())
        return {};
    // The prefix keeps paths apart from the other results: a path "unusable" becomes
    // "path:unusable".
    return setting.type() == plat::PlistType::String ? "path:" + setting.stringValue() : "unusable";
}

// The conversion from one source profile to the display, made again when either changes.
class MonitorTransform {
public:
    ~MonitorTransform() { Reset(); }

    // Null when the display setting names no usable profile. `sourceProfile` empty means sRGB.
    cmsHTRANSFORM For(std::string_view sourceProfile)
    {
        const std::string setting = DisplaySetting();
        if (transform_ && sourceProfile == source_ && setting == setting_)
            return transform_;
        // The old transform goes first, so a failure below leaves transform_ null and the next
        // call tries again instead of reusing a stale one.
        Reset();
        std::string error;
        const auto display = plat::ColorProfile::Display(error);
        if (!display) {
            LumakErrors::LogEntry("The display profile cannot be used: %s\n", error.c_str());
            return nullptr;
        }
        auto source = sourceProfile.empty()
                          ? nullptr
                          : plat::ColorProfile::FromBytes(sourceProfile.data(), sourceProfile.size(), error);
        if (!source)
            source = plat::ColorProfile::SRGB();
        // lcms lets profiles be closed once the transform exists, so source and display may end
        // with this scope.
        transform_ = cmsCreateTransform(source->handle(), TYPE_RGB_8, display->handle(), TYPE_RGB_8,
                                        cmsGetHeaderRenderingIntent(source->handle()), 0);
        source_ = sourceProfile;
        setting_ = setting;
        return transform_;
    }

private:
    void Reset()
    {
        if (transform_)
            cmsDeleteTransform(transform_);
        transform_ = nullptr;
    }

    cmsHTRANSFORM transform_ = nullptr;
    std::string source_;
    std::string setting_;
};

MonitorTransform& sMonitorTransform()
{
    static MonitorTransform transform;
    return transform;
}

SPErr ConvertToMonitorRGB(int16_t colorSpace, const PIColor8* colors, PIColor8* rgb, uint32_t count)
{
    if (count == 0)
        return 0;
    if (!colors || !rgb)
        return kSPBadParameterError;
    if (!IsConvertible(colorSpace))
        return errPlugInHostInsufficient;
    return PIGuard(
        [&]() -> SPErr {
            // Must outlive the call to For, whose argument is a view into the locked handle. Gray
            // and CMYK pass an empty view, so their converted values are taken as sRGB.
            const DocumentProfile document;
            cmsHTRANSFORM transform = sMonitorTransform().For(
                colorSpace == plugIncolorServicesRGBSpace ? document.Bytes() : std::string_view{});
            if (!transform) {
                LUMAK_LOG_ERROR(kColorSpaceDisplayProfileUnusable);
                return kColorSpaceDisplayProfileUnusable;
            }
            // For 5000 colours each buffer holds 4096 * 3 = 12288 bytes, and the loop runs twice,
            // with n at 4096 and then 904.
            std::vector<uint8_t> in(size_t{std::min(count, kChunkColors)} * 3);
            std::vector<uint8_t> out(in.size());
            for (uint32_t first = 0; first < count; first += kChunkColors) {
                const uint32_t n = std::min(count - first, kChunkColors);
                for (uint32_t i = 0; i < n; ++i)
                    ToRGB(colorSpace, colors[first + i], &in[size_t{i} * 3]);
                cmsDoTransform(transform, in.data(), out.data(), n);
                // The whole chunk was read into `in` before anything is written, so rgb may be the
                // same array as colors.
                for (uint32_t i = 0; i < n; ++i) {
                    rgb[first + i][0] = 0;
                    std::memcpy(rgb[first + i] + 1, &out[size_t{i} * 3], 3);
                }
            }
            return 0;
        },
        kSPBadParameterError);
}

} // namespace

const PSColorSpaceSuite1 gPSColorSpaceSuite = {ConvertToMonitorRGB};

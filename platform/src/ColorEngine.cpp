/*
 * Opens RGB ICC profiles through Little CMS and bakes the conversion from an image's profile to
 * the display's into a cube of RGBA bytes. Profiles from memory, from a file or from the display
 * setting end in Checked, which refuses other colour spaces; the built-in sRGB profile skips it.
 * The engine reports failures through a handler, so InstallMessageHandler runs before the engine
 * calls and Reason picks up the message afterwards on the same thread.
 */
#include "platform/ColorEngine.h"

#include <lcms2.h>

#include <mutex>
#include <vector>

#include "platform/PreferencesDomain.h"
#include "platform/ReadWholeFile.h"

namespace plat {
namespace {

// Far beyond any display or image profile; bounds what a setting can make us read.
constexpr size_t kMaxProfileFileBytes = 64u << 20;

thread_local std::string tLastEngineMessage;

void KeepEngineMessage(cmsContext, cmsUInt32Number, const char* text) {
    tLastEngineMessage = text ? text : "";
}

// The engine reports its reasons through one process-wide handler; each thread keeps its last one.
void InstallMessageHandler() {
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(KeepEngineMessage); });
    // Cleared on each call, so that Reason cannot attach a message left by an earlier failure.
    tLastEngineMessage.clear();
}

std::string Reason(const std::string& what) {
    return tLastEngineMessage.empty() ? what : what + ": " + tLastEngineMessage;
}

}  // namespace

ColorProfile::~ColorProfile() {
    cmsCloseProfile(m_handle);
}

std::unique_ptr<ColorProfile> ColorProfile::Checked(void* handle, std::string& error) {
    if (!handle) {
        error = Reason("not an ICC profile");
        return nullptr;
    }
    // Ownership is taken before the colour space is tested, so a refused profile is closed by the
    // destructor.
    std::unique_ptr<ColorProfile> profile(new ColorProfile(handle));
    if (cmsGetColorSpace(handle) != cmsSigRgbData) {
        error = "the ICC profile is not an RGB profile";
        return nullptr;
    }
    return profile;
}

std::unique_ptr<ColorProfile> ColorProfile::FromBytes(const void* bytes, size_t length,
                                                      std::string& error) {
    InstallMessageHandler();
    // The engine takes a 32-bit length; a larger one would be cut by the cast below.
    if (!bytes || length == 0 || length > UINT32_MAX) {
        error = "no ICC profile bytes";
        return nullptr;
    }
    return Checked(cmsOpenProfileFromMem(bytes, static_cast<cmsUInt32Number>(length)), error);
}

std::unique_ptr<ColorProfile> ColorProfile::FromFile(const std::string& path, std::string& error) {
    std::string bytes;
    std::string readError;
    if (ReadWholeFile(path, kMaxProfileFileBytes, bytes, &readError) != ReadFileStatus::Read) {
        error = path + ": " + readError;
        return nullptr;
    }
    auto profile = FromBytes(bytes.data(), bytes.size(), error);
    if (!profile) error = path + ": " + error;
    return profile;
}

std::unique_ptr<ColorProfile> ColorProfile::SRGB() {
    return std::unique_ptr<ColorProfile>(new ColorProfile(cmsCreate_sRGBProfile()));
}

// Only an absent setting means sRGB. A setting that is present but unusable is reported as an
// error, not replaced.
std::unique_ptr<ColorProfile> ColorProfile::Display(std::string& error) {
    Plist setting = prefs::CopyAppValue(kDisplayProfileKey, kDisplayProfileDomain);
    if (setting.isNull()) return SRGB();
    if (setting.type() != PlistType::String || setting.stringValue().empty()) {
        error = "the display profile setting is not a file path";
        return nullptr;
    }
    return FromFile(setting.stringValue(), error);
}

std::string ColorProfile::Bytes() const {
    cmsUInt32Number size = 0;
    // The first call, without a buffer, only asks for the size; the second fills the bytes.
    // Failure of either gives an empty string.
    if (!cmsSaveProfileToMem(m_handle, nullptr, &size) || size == 0) return {};
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(m_handle, bytes.data(), &size)) return {};
    return bytes;
}

bool FillLookupTexture(const ColorProfile& image, const ColorProfile& display, int gridPoints,
                       uint8_t* buffer, size_t bufferSize, std::string& error) {
    InstallMessageHandler();
    // The grid is bounded before the product is formed, which keeps it at 256 * 256 * 256 * 4 =
    // 67108864 at most. A grid of 33 needs 143748 bytes.
    if (gridPoints < 2 || gridPoints > 256 || !buffer ||
        bufferSize < size_t(gridPoints) * gridPoints * gridPoints * 4) {
        error = "the lookup buffer does not hold the grid";
        return false;
    }
    // Float input keeps the grid colours from being rounded to 8 bits before the conversion. The
    // rendering intent is the one named in the image profile's header.
    cmsHTRANSFORM transform = cmsCreateTransform(
        image.handle(), TYPE_RGB_FLT, display.handle(), TYPE_RGBA_8,
        cmsGetHeaderRenderingIntent(image.handle()), cmsFLAGS_HIGHRESPRECALC);
    if (!transform) {
        error = Reason("the image and display profiles cannot be joined");
        return false;
    }
    // One row of the grid (red varying) at a time; the engine leaves alpha unwritten.
    std::vector<float> row(size_t(gridPoints) * 3);
    // Samples lie at cell centres, where a texture of this size has its texels: with 4 points the
    // values are 0.125, 0.375, 0.625 and 0.875.
    const float step = 1.0f / float(gridPoints);
    uint8_t* out = buffer;
    for (int b = 0; b < gridPoints; ++b) {
        for (int g = 0; g < gridPoints; ++g) {
            for (int r = 0; r < gridPoints; ++r) {
                row[size_t(r) * 3 + 0] = (float(r) + 0.5f) * step;
                row[size_t(r) * 3 + 1] = (float(g) + 0.5f) * step;
                row[size_t(r) * 3 + 2] = (float(b) + 0.5f) * step;
            }
            cmsDoTransform(transform, row.data(), out, cmsUInt32Number(gridPoints));
            for (int r = 0; r < gridPoints; ++r) out[size_t(r) * 4 + 3] = 255;
            // Rows follow each other without padding, green advancing before blue, so the colour
            // for (r, g, b) starts at byte ((b * gridPoints + g) * gridPoints + r) * 4.
            out += size_t(gridPoints) * 4;
        }
    }
    cmsDeleteTransform(transform);
    return true;
}

}  // namespace plat

#pragma once
// Colour management for the display: ICC profiles opened from memory or from files, the display's
// profile, and the lookup textures that join an image profile with the display profile.
//
// The display profile is a per-user setting: the key kDisplayProfileKey of the preferences domain
// kDisplayProfileDomain holds the path of an ICC file. Without the setting the display is sRGB.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

inline constexpr std::string_view kDisplayProfileDomain = "com.lumakworks.ColorEngine";
inline constexpr std::string_view kDisplayProfileKey = "DisplayProfilePath";

class ColorProfile {
public:
    ~ColorProfile();
    ColorProfile(const ColorProfile&) = delete;
    ColorProfile& operator=(const ColorProfile&) = delete;

    // Null with `error` set when the bytes are not an ICC profile of an RGB device.
    static std::unique_ptr<ColorProfile> FromBytes(const void* bytes, size_t length,
                                                   std::string& error);
    static std::unique_ptr<ColorProfile> FromFile(const std::string& path, std::string& error);
    static std::unique_ptr<ColorProfile> SRGB();
    // The profile the setting names, else sRGB. Null with `error` set when the setting names a file
    // that is not a usable profile: a wrong setting is reported, not silently replaced.
    static std::unique_ptr<ColorProfile> Display(std::string& error);

    // The profile serialised to ICC bytes (empty on failure).
    std::string Bytes() const;

    void* handle() const { return m_handle; }

private:
    explicit ColorProfile(void* handle) : m_handle(handle) {}
    static std::unique_ptr<ColorProfile> Checked(void* handle, std::string& error);

    void* m_handle;
};

// Fills `gridPoints`^3 RGBA entries of one byte each, red varying fastest, then green, then blue,
// with the colours the display shows for the image colours at the grid points, alpha 255. Grid
// point i stands for the image value (i + 0.5) / gridPoints, the centre of texel i, so that a
// shader samples the texture at the colour itself, without a half-texel correction. Each profile's
// own rendering intent applies. False with `error` set when the profiles cannot be joined or the
// buffer is smaller than the table.
bool FillLookupTexture(const ColorProfile& image, const ColorProfile& display, int gridPoints,
                       uint8_t* buffer, size_t bufferSize, std::string& error);

}  // namespace plat

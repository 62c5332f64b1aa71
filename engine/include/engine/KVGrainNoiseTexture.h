#pragma once
// The film-grain texture of the filter's bundle: 256 × 256 pixels of three noise channels and an
// opaque alpha byte, 8 bits each, stored raw row by row. The noise is made from a fixed seed, so
// every build ships the same texture.

#include <cstdint>
#include <string>
#include <vector>

class KVGrainNoiseTexture {
public:
    static constexpr int kSize = 256;
    static constexpr int kPlanes = 4;
    static constexpr int kRowBytes = kSize * kPlanes;
    // The bundle resource: "<Resources>/grain_noise.raw".
    static constexpr const char* kResourceName = "grain_noise";
    static constexpr const char* kResourceType = "raw";

    // The texture's bytes, kRowBytes × kSize of them.
    static std::vector<uint8_t> Make();

    // Writes the texture to `path` (replacing it atomically); false, with the reason in `error`.
    static bool Write(const std::string& path, std::string* error = nullptr);

    // The texture's path in the open filter bundle; "" when the bundle is not open or holds no
    // texture.
    static std::string FindInFilterBundle();
};

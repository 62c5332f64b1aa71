/*
 * Builds a noise texture from a seeded generator, writes it to a file, and looks up the finished
 * file among the filter bundle's resources.
 */
#include "engine/KVGrainNoiseTexture.h"

#include "engine/LumakRandom.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakFileUtils.h"

namespace {

constexpr uint32_t kSeed = 0x4B564752; // fixed, so the texture never changes between builds
constexpr int kUniformsPerSample = 4;
constexpr uint8_t kOpaque = 255;

// Roughly normal noise around mid-grey: the mean of a few uniform bytes.
uint8_t GrainSample(LumakRandom& random)
{
    // Four bytes add up to at most 1020, so the mean fits a byte. For example 10, 20, 30 and 41
    // sum to 101 and give 25, the fraction being dropped.
    uint32_t sum = 0;
    for (int i = 0; i < kUniformsPerSample; ++i)
        sum += random.Next() & 0xFF;
    return static_cast<uint8_t>(sum / kUniformsPerSample);
}

} // namespace

std::vector<uint8_t> KVGrainNoiseTexture::Make()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kRowBytes) * kSize);
    LumakRandom random(kSeed);
    // All channels draw from one generator in turn, so a different loop order or number of draws
    // changes the whole texture.
    for (size_t pixel = 0; pixel < bytes.size(); pixel += kPlanes) {
        for (int channel = 0; channel < kPlanes - 1; ++channel)
            bytes[pixel + channel] = GrainSample(random);
        bytes[pixel + kPlanes - 1] = kOpaque;
    }
    return bytes;
}

bool KVGrainNoiseTexture::Write(const std::string& path, std::string* error)
{
    const std::vector<uint8_t> bytes = Make();
    return plat::WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

std::string KVGrainNoiseTexture::FindInFilterBundle()
{
    const auto bundle = plat::Bundle::WithIdentifier(KVStringUtils::kBundleIdentifier);
    if (!bundle)
        return {};
    std::string path = bundle->resourcePath();
    AppendPathComponent(path, std::string(kResourceName) + "." + kResourceType);
    // An empty string stands for both a missing bundle and a missing file.
    return FileExists(path) ? path : std::string();
}

#pragma once
// The emulated host's side of an image file in tests: its document buffer, its pixels, a run
// that changes every sample.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/ImageFile.h"
#include "host/TiffHeader.h"
#include "platform/Handle.h"
#include "platform/ImageSource.h"
#include "support/ImageFixtures.h"

namespace kvtest {

// The host's document buffer: a TiffHeader for `info`, then the interleaved pixels.
inline Handle DocumentBuffer(const ImageInfo& info, const std::vector<uint8_t>& pixels)
{
    Handle h = plat::NewHandle(int64_t(sizeof(TiffHeader) + pixels.size()));
    auto* bytes = static_cast<uint8_t*>(plat::LockHandle(h));
    reinterpret_cast<TiffHeader*>(bytes)->SetInfo(info);
    std::memcpy(bytes + sizeof(TiffHeader), pixels.data(), pixels.size());
    plat::UnlockHandle(h);
    return h;
}

inline std::vector<uint8_t> HostPixels(ImageFile& file, const ImageInfo& info)
{
    std::vector<uint8_t> pixels(size_t(info.rowBytes) * size_t(info.bounds.bottom));
    EXPECT_EQ(file.ReadImage(pixels.data(), 0), 0);
    return pixels;
}

// Loads the file as the host does, inverts every sample as a filter would, saves it and reads
// the saved file back. `loaded` receives what the host learnt of the file.
inline std::unique_ptr<plat::ImageSource> SaveInverted(const std::string& path,
                                                       ImageInfo* loaded = nullptr)
{
    ImageFile file(plat::FileRef(path), 0);
    ImageInfo info;
    EXPECT_EQ(file.GetImageInfo(&info), 0);
    std::vector<uint8_t> pixels = HostPixels(file, info);
    for (uint8_t& byte : pixels)
        byte = uint8_t(~byte);
    Handle buffer = DocumentBuffer(info, pixels);
    EXPECT_EQ(file.SaveImage(buffer, kImageFormatTIFF), 0);
    plat::DisposeHandle(buffer);
    if (loaded)
        *loaded = info;
    std::string error;
    auto saved = plat::ImageSource::CreateWithFile(path, &error);
    EXPECT_TRUE(saved) << error;
    return saved;
}

// The largest distance of a saved sample from the inverse of the original one.
inline int WorstFromInverted(const plat::RasterImage& original, const plat::RasterImage& saved)
{
    int worst = 0;
    const int white = original.depth == 8 ? 255 : 65535;
    for (uint32_t y = 0; y < original.height; ++y)
        for (uint32_t x = 0; x < original.width; ++x)
            for (int c = 0; c < original.channels; ++c)
                worst = std::max(worst, std::abs(white - int(SampleAt(original, x, y, c)) -
                                                 int(SampleAt(saved, x, y, c))));
    return worst;
}

} // namespace kvtest

#pragma once
// What the compositor's benchmarks share: the test image as the host hands it over, and a filter
// bundle carrying the grain texture in a temporary folder.

#include <cstdio>
#include <filesystem>
#include <string>

#include "TestImage.h"
#include "engine/KVGrainNoiseTexture.h"
#include "platform/Bundle.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakPSImageCache.h"

inline LumakPSImageCache* NewTestImage()
{
    auto* cache = new LumakPSImageCache(0, false);
    if (cache->Create(3, kTestImageWidth, kTestImageHeight, 1, 3, 0, 0, 0) != 0) {
        delete cache;
        return nullptr;
    }
    for (int y = 0; y < kTestImageHeight; ++y)
        TestImageRow(cache->GetData(y), y, 3);
    return cache;
}

// `name` keeps the folders of benchmarks that run at the same time apart.
inline bool OpenBenchBundle(const char* name)
{
    const std::string folder = (std::filesystem::temp_directory_path() / name / "Kestrovane.plugin").string();
    std::filesystem::create_directories(folder + "/Contents/Resources");
    FILE* info = std::fopen((folder + "/Contents/Info.plist").c_str(), "w");
    if (!info)
        return false;
    std::fprintf(info, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                       "<key>CFBundleIdentifier</key><string>%s</string></dict></plist>",
                 KVStringUtils::kBundleIdentifier);
    std::fclose(info);
    return KVGrainNoiseTexture::Write(folder + "/Contents/Resources/grain_noise.raw") && plat::Bundle::Open(folder);
}

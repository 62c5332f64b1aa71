/*
 * Loads images from the bundle's resources and hands them out by name. kv2_frameworkImageNamed
 * keeps what it loads from Skin/ in one shared map, while kv2_bundleImageNamed reads the resources
 * folder afresh on each call. Registering or forgetting images changes that map and then calls
 * ui::SkinImagesChanged. Both routes decode through kv2_imageFromFile, and an image without
 * samples stands for failure.
 */
#include "dialog/KV2FrameworkImages.h"

#include <map>
#include <memory>

#include "platform/Bundle.h"
#include "platform/ImageSource.h"
#include "shared/KVStringUtils.h"
#include "ui/Skin.h"

namespace {

std::map<std::string, plat::RasterImage>& Images()
{
    static std::map<std::string, plat::RasterImage> images;
    return images;
}

// The resources folder of the bundle that holds this code, else of the filter's bundle; empty
// for none.
std::string ResourceFolder()
{
    // The address of a function compiled into this module tells the platform which bundle to look
    // for.
    const std::string path = plat::Bundle::BundlePathOfModuleContaining(reinterpret_cast<const void*>(&kv2_frameworkImageNamed));
    std::shared_ptr<plat::Bundle> bundle =
        path.empty() ? plat::Bundle::WithIdentifier(KVStringUtils::kBundleIdentifier) : plat::Bundle::Open(path);
    return bundle ? bundle->resourcePath() + "/" : std::string();
}

std::string SkinFolder()
{
    const std::string resources = ResourceFolder();
    return resources.empty() ? resources : resources + "Skin/";
}

bool HasExtension(const std::string& name)
{
    // Only a dot in the last path part counts: "a/b.png" has an extension, "a.b/c" has none.
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.find('/', dot) == std::string::npos;
}

plat::RasterImage LoadFromBundle(const std::string& name)
{
    const std::string folder = SkinFolder();
    if (folder.empty())
        return {};
    if (HasExtension(name))
        return kv2_imageFromFile(folder + name);
    plat::RasterImage image = kv2_imageFromFile(folder + name + ".png");
    return image.samples.empty() ? kv2_imageFromFile(folder + name + ".tiff") : image;
}

} // namespace

plat::RasterImage kv2_imageFromFile(const std::string& path)
{
    const std::unique_ptr<plat::ImageSource> source = plat::ImageSource::CreateWithFile(path);
    if (!source)
        return {};
    const plat::RasterImage& raster = source->Raster();
    const int colours = raster.ColourChannels();
    // Accepts 8-bit grey or RGB with at most one further channel, so RGB may have 3 or 4 channels
    // and grey 1 or 2.
    if (raster.depth != 8 || raster.samples.empty() || (colours != 1 && colours != 3) ||
        raster.channels > colours + 1)
        return {};
    return raster;
}

const plat::RasterImage& kv2_frameworkImageNamed(const std::string& name)
{
    auto found = Images().find(name);
    // A failed load is stored too, so a missing image is not searched for on disk at every call.
    if (found == Images().end())
        found = Images().emplace(name, LoadFromBundle(name)).first;
    // Adding other names does not move map entries, so the reference stays good until
    // kv2_forgetFrameworkImages clears the map.
    return found->second;
}

plat::RasterImage kv2_bundleImageNamed(const std::string& name)
{
    const std::string folder = ResourceFolder();
    return folder.empty() ? plat::RasterImage() : kv2_imageFromFile(folder + name + ".png");
}

void kv2_registerFrameworkImage(const std::string& name, const plat::RasterImage& image)
{
    Images()[name] = image;
    ui::SkinImagesChanged();
}

void kv2_forgetFrameworkImages()
{
    Images().clear();
    ui::SkinImagesChanged();
}

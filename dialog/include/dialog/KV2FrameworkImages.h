#pragma once
// The skin's images by name: registered in the process, or read once from the "Skin" resources
// of the bundle that holds the skin, through the platform's image codecs. A name without an
// extension tries ".png", then ".tiff". A missing image is an empty image (size 0, no samples).
// Main thread only.

#include <string>

#include "platform/RasterImage.h"

const plat::RasterImage& kv2_frameworkImageNamed(const std::string& name);
// Registers an image under a name, in place of any registered or loaded before.
void kv2_registerFrameworkImage(const std::string& name, const plat::RasterImage& image);
// Forgets every registered and loaded image.
void kv2_forgetFrameworkImages();
// A PNG image at the top of the filter bundle's resources ("<name>.png"); empty when missing.
// Read each time it is asked for.
plat::RasterImage kv2_bundleImageNamed(const std::string& name);
// An 8-bit grey or RGB image file, with or without alpha; empty when the file cannot be read or
// holds another kind of image.
plat::RasterImage kv2_imageFromFile(const std::string& path);

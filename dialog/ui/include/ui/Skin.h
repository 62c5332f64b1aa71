#pragma once
// The skinned look: controls and windows that the Qt backend draws from the skin's pictures
// (bezels of three slices, check box images, etched text, the skinned frame). They behave as the
// kinds they stand for and only draw differently. The skin hands the pictures over by name.
// Main thread only.

#include <functional>
#include <string>

#include "platform/RasterImage.h"

namespace ui {

// The skin's picture of a name; an empty image for a picture the skin does not have.
using SkinImageSource = std::function<const plat::RasterImage&(const std::string& name)>;
void SetSkinImageSource(SkinImageSource source);
// The source's pictures changed: they are asked for again at the next drawing.
void SkinImagesChanged();

// The skinned controls: a push button and a pop-up on bezels, a check box shown by its image,
// and a label with etched text (a shadow one pixel below).
enum class SkinnedControl { Button, PopUp, CheckBox, EtchedText };

// Registers the skinned control as the look of that name for its kind (ControlLooks.h).
void RegisterSkinnedLook(const std::string& look, SkinnedControl control);

} // namespace ui

/*
 * Supplies skin images by name and registers looks whose widgets are drawn with a skin.
 * KV2SkinImage() asks the installed source once per name and keeps the converted result until the
 * source is replaced or SkinImagesChanged() is called.
 */
#include "ui/Skin.h"

#include <map>

#include "KV2NFIControls.h"
#include "KV2SkinCells.h"
#include "QtRasterImage.h"
#include "ui/ControlLooks.h"

namespace ui {
namespace {

SkinImageSource& Source()
{
    // Made on first use, so it is ready even for calls during static initialisation.
    static SkinImageSource source;
    return source;
}

std::map<std::string, QImage>& QtImages()
{
    static std::map<std::string, QImage> images;
    return images;
}

ControlKind KindOf(SkinnedControl control)
{
    switch (control) {
    case SkinnedControl::Button:
        return ControlKind::Button;
    case SkinnedControl::PopUp:
        return ControlKind::PopUp;
    case SkinnedControl::CheckBox:
        return ControlKind::CheckBox;
    case SkinnedControl::EtchedText:
        break;
    }
    return ControlKind::Label;
}

QWidget* MakeSkinned(SkinnedControl control, QWidget* parent)
{
    switch (control) {
    case SkinnedControl::Button:
        return new KV2NFIButton({}, parent);
    case SkinnedControl::PopUp:
        return new KV2NFIPopUpButton(parent);
    case SkinnedControl::CheckBox:
        return new KV2NFICheckBox({}, parent);
    case SkinnedControl::EtchedText:
        break;
    }
    return new KV2EtchedText({}, parent);
}

} // namespace

void SetSkinImageSource(SkinImageSource source)
{
    Source() = std::move(source);
    SkinImagesChanged();
}

// References handed out by KV2SkinImage() dangle after this.
void SkinImagesChanged() { QtImages().clear(); }

void RegisterSkinnedLook(const std::string& look, SkinnedControl control)
{
    RegisterLook(look, KindOf(control), [control](QWidget* parent) { return MakeSkinned(control, parent); });
}

} // namespace ui

// The reference survives later lookups, as a map's entries stay in place when others are added.
const QImage& KV2SkinImage(const std::string& name)
{
    std::map<std::string, QImage>& images = ui::QtImages();
    auto found = images.find(name);
    // A null image is cached too, so a name that gave none is not asked for again until the cache
    // is cleared.
    if (found == images.end())
        found = images.emplace(name, ui::Source() ? ui::ToQImage(ui::Source()(name)) : QImage()).first;
    return found->second;
}

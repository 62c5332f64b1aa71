#include "ui/Skin.h"

#include "KV2NFIControls.h"
#include "ui/ControlLooks.h"

namespace ui {
namespace {

SkinImageSource& Source()
{
    static SkinImageSource source;
    return source;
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

void SetSkinImageSource(SkinImageSource source) { Source() = std::move(source); }

const plat::RasterImage& SkinImageNamed(const std::string& name)
{
    static const plat::RasterImage none;
    return Source() ? Source()(name) : none;
}

void RegisterSkinnedLook(const std::string& look, SkinnedControl control)
{
    RegisterLook(look, KindOf(control), [control](QWidget* parent) { return MakeSkinned(control, parent); });
}

} // namespace ui

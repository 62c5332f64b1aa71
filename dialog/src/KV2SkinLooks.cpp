#include "dialog/KV2SkinLooks.h"

#include "dialog/KV2NFIControls.h"
#include "ui/ControlLooks.h"

namespace KV2SkinLooks {

void Register()
{
    static const bool registered = [] {
        using ui::ControlKind;
        ui::RegisterLook(kButton, ControlKind::Button, [](QWidget* parent) { return new KV2NFIButton({}, parent); });
        ui::RegisterLook(kPopUpButton, ControlKind::PopUp, [](QWidget* parent) { return new KV2NFIPopUpButton(parent); });
        ui::RegisterLook(kCheckBox, ControlKind::CheckBox, [](QWidget* parent) { return new KV2NFICheckBox({}, parent); });
        ui::RegisterLook(kEtchedText, ControlKind::Label, [](QWidget* parent) { return new KV2EtchedText({}, parent); });
        return true;
    }();
    (void)registered;
}

} // namespace KV2SkinLooks

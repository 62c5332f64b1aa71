/*
 * Gives the ui layer the framework's image lookup and four skinned control looks; the work sits in
 * a static's initializer, so repeated calls to Register do it once.
 */
#include "dialog/KV2SkinLooks.h"

#include "dialog/KV2FrameworkImages.h"
#include "ui/Skin.h"

namespace KV2SkinLooks {

void Register()
{
    static const bool registered = [] {
        ui::SetSkinImageSource(kv2_frameworkImageNamed);
        ui::RegisterSkinnedLook(kButton, ui::SkinnedControl::Button);
        ui::RegisterSkinnedLook(kPopUpButton, ui::SkinnedControl::PopUp);
        ui::RegisterSkinnedLook(kCheckBox, ui::SkinnedControl::CheckBox);
        ui::RegisterSkinnedLook(kEtchedText, ui::SkinnedControl::EtchedText);
        return true;
    }();
    (void)registered;
}

} // namespace KV2SkinLooks

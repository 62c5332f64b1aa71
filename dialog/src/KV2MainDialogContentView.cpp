/*
 * Turns two key presses into menu commands for the delegate: Control with = zooms in and Control
 * with / asks for help, while other keys return false.
 */
#include "dialog/KV2MainDialogContentView.h"

#include "dialog/KV2MainDialogMac.h"
#include "ui/Menu.h"

uint32_t KV2MainDialogContentView::commandForKey(int key, int modifiers)
{
    // The match is exact, so Control held together with another modifier gives no command.
    if (modifiers != ui::kModifierControl)
        return 0;
    if (key == '=')
        return ui::FourCharCode("Zin ");
    if (key == '/')
        return ui::FourCharCode("ahlp");
    return 0;
}

bool KV2MainDialogContentView::performKeyEquivalent(int key, int modifiers)
{
    const uint32_t command = commandForKey(key, modifiers);
    return command != 0 && delegate_ && delegate_->handleMenuCommand({command, 0});
}

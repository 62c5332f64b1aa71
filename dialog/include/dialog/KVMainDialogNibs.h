#pragma once
// The window definitions of the main dialog and its six panes, registered with the window layer
// under their nib names.

#include <array>

namespace ui {
class Menu;
}

namespace KVMainDialogNibs {

inline constexpr const char* kMainDialog = "KVMainDialog";

// The panes in the order the dialog stacks them; a pane's name is its nib name.
inline constexpr std::array<const char*, 6> kPanes = {
    "KVAperturePane", "KVBlurPane", "KVOptionsPane", "KVMaskingPane", "KVVignettePane", "KVPresetsPane",
};

// The dialog's own menu bar.
inline constexpr const char* kMenu = "KestrovaneCocoaMenu";

// Registers the builders above; later calls do nothing.
void Register();
// The context menu of the presets list.
void BuildPresetsListMenu(ui::Menu& menu);

} // namespace KVMainDialogNibs

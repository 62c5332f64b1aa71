#pragma once
// The window definitions of the main dialog and its six panes, registered with the window layer
// under their nib names.

#include <array>

namespace KVMainDialogNibs {

inline constexpr const char* kMainDialog = "KVMainDialog";

// The panes in the order the dialog stacks them; a pane's name is its nib name.
inline constexpr std::array<const char*, 6> kPanes = {
    "KVAperturePane", "KVBlurPane", "KVOptionsPane", "KVMaskingPane", "KVVignettePane", "KVPresetsPane",
};

// Registers the builders above; later calls do nothing.
void Register();

} // namespace KVMainDialogNibs

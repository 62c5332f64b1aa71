#pragma once
// The window definitions of the preset dialog, its import panel and the new-category dialog,
// registered with the window layer under their nib names.

namespace KVPresetDialogNibs {

inline constexpr const char* kPresetDialog = "KVPresetDialog";
inline constexpr const char* kPresetCategoryView = "KVPresetCategoryView";
inline constexpr const char* kCreateCategoryDialog = "KVCreateCategoryDialog";

// The two fixed items that end the category pop-up.
inline constexpr const char* kSeparatorTitle = "────────";
inline constexpr const char* kNewCategoryTitle = "New Category…";

// Registers the builders above; later calls do nothing.
void Register();

} // namespace KVPresetDialogNibs

#pragma once
// The window definitions of the filter's small dialogs, registered with the window layer under
// their nib names. Every window object registers them before it loads its nib.

namespace DialogNibs {

inline constexpr const char* kLaunchProgress = "KVLaunchProgressMac";
inline constexpr const char* kProgressDialog = "KVProgressDialogMac";
inline constexpr const char* kErrorDialog = "LumakErrorDialog";
inline constexpr const char* kConfirmation = "LumakConfirmationDialog";
inline constexpr const char* kPreferences = "KVPreferencesDialog";
inline constexpr const char* kAcknowledge = "KVAcknowledgeDialogMac";

// Registers every builder above; later calls do nothing.
void Register();

} // namespace DialogNibs

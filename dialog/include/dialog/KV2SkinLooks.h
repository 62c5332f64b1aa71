#pragma once
// The skinned controls as looks that builders choose by name (ui::Window::Add): a button, a
// pop-up, a check box and an etched label, drawn by the window layer from the skin's images.
// Registered once; later calls do nothing.

namespace KV2SkinLooks {

inline constexpr const char* kButton = "KV2NFIButton";
inline constexpr const char* kPopUpButton = "KV2NFIPopUpButton";
inline constexpr const char* kCheckBox = "KV2NFICheckBox";
inline constexpr const char* kEtchedText = "KV2EtchedText";

void Register();

} // namespace KV2SkinLooks

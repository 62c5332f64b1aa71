#pragma once
// Where the effect lands: 0 a new stamped layer on top, 1 a rasterized duplicate of the current
// layer, any other value the current layer itself.

inline constexpr int kEditModeNewLayer = 0;
inline constexpr int kEditModeDuplicate = 1;
inline constexpr int kEditModeCurrentLayer = -1;

// The filter's "Apply to" preference; 1 when it cannot be read (also when it is missing).
int EditModeFromPreference();

// Exactly Shift forces a new layer, exactly Command a duplicate; any other set of keys (Option
// included) keeps `mode`. `keys` are LumakModifierKey bits.
int EditModeWithKeys(int mode, int keys);

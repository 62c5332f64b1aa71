#pragma once
// The main dialog window's content view: its two key equivalents, exactly Control with "=" (zoom
// in) and exactly Control with "/" (help), go to the window object as menu commands with no
// menu and item index 0. Every other key, and one the window object did not handle, goes on.

#include <cstdint>

class KV2MainDialogMac;

class KV2MainDialogContentView {
public:
    explicit KV2MainDialogContentView(KV2MainDialogMac* delegate) : delegate_(delegate) {}

    // The command ID of the key with its modifiers (ui::kModifier*); 0 for none.
    static uint32_t commandForKey(int key, int modifiers);
    // True when the key was handled.
    bool performKeyEquivalent(int key, int modifiers);

private:
    KV2MainDialogMac* delegate_;
};

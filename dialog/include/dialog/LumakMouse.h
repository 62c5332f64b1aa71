#pragma once
// The pointer record the preview pane sends with its mouse messages; the receiver copies it.

struct LumakMouse {
    int v = 0; // view coordinates
    int h = 0;
    float pressure = 0.0f; // 0..1
    bool tablet = false;
};

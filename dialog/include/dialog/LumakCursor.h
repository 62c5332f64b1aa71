#pragma once
// The tool cursors of the dialog, from 20 x 20 pictures in a bundle's resources with their hot
// spot at (10, 10), shown over the preview pane.

#include <array>
#include <string>

namespace ui {
class GLPane;
}

class LumakCursor {
public:
    enum Kind { kArrow = 0, kHand = 1, kZoomIn = 2, kZoomOut = 3, kZoomLimit = 4, kCrop = 5, kBlank = 6 };
    static constexpr const char* kImageNames[7] = {"", "ToolHand_C", "Zoomin_C", "ZoomOut_C", "ZoomLimit_C", "ToolCrop_C", "Blank_C"};

    virtual ~LumakCursor() = default;

    // Finds the pictures in the bundle with that identifier (none without one); a missing
    // picture leaves its kind with the system's look and is logged once. Shows the arrow.
    void init(const char* bundleIdentifier);
    // Shows the cursor of a kind (the arrow for an unknown kind) and remembers the kind.
    void setCurrentCursor(int kind);
    int getCurrentCursor() const { return m_kind; }
    // Where the cursor shows; null for nowhere.
    void SetPane(ui::GLPane* pane) { m_pane = pane; }

private:
    std::array<std::string, 7> m_images; // picture paths; empty when not found
    ui::GLPane* m_pane = nullptr;
    int m_kind = -1;
};

#pragma once
// The viewports of a GL view, in OpenGL window coordinates (bottom-left origin), in creation order.

#include <vector>

#include "shared/LumakGeometry.h"

class LumakViewportManager {
public:
    // Appends a viewport (ids are not checked for duplicates); the id.
    int CreateViewport(int id, int x, int y, int width, int height);
    void RemoveAllViewports();
    int GetViewportCount() const { return static_cast<int>(viewports_.size()); }
    // The id at a position; -1 outside the list.
    int GetViewportByIdx(int index) const;
    int GetCurrentViewport() const { return current_; }
    // glViewport of that viewport, which becomes current; 0, or 1005 (logged) for an unknown id.
    int MakeCurrent(int id);
    int SetViewportDims(int id, int x, int y, int width, int height);
    int GetViewportDims(int id, int* x, int* y, int* width, int* height) const;
    // The first viewport holding p (edges included); -1 when none.
    int HitTest(VPoint p) const;

private:
    struct Viewport {
        int id, x, y, width, height;
    };
    const Viewport* Find(int id) const;

    std::vector<Viewport> viewports_;
    int current_ = -1;
};

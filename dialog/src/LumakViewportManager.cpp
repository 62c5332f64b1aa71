/*
 * Keeps a list of viewports in creation order and applies one to OpenGL on request. Callers choose
 * the ids; lookups by id scan from the front, so the earliest entry wins if an id repeats. Unknown
 * ids are logged and returned as 1005, while index lookups and hit tests report -1.
 */
#include "dialog/LumakViewportManager.h"

#include <GL/gl.h>

#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

int LumakViewportManager::CreateViewport(int id, int x, int y, int width, int height)
{
    viewports_.push_back({id, x, y, width, height});
    return id;
}

void LumakViewportManager::RemoveAllViewports()
{
    viewports_.clear();
    current_ = -1;
}

int LumakViewportManager::GetViewportByIdx(int index) const
{
    return index >= 0 && index < GetViewportCount() ? viewports_[size_t(index)].id : -1;
}

// The pointer goes into the vector, so it must not be kept across CreateViewport or
// RemoveAllViewports.
const LumakViewportManager::Viewport* LumakViewportManager::Find(int id) const
{
    for (const Viewport& viewport : viewports_)
        if (viewport.id == id)
            return &viewport;
    return nullptr;
}

int LumakViewportManager::MakeCurrent(int id)
{
    // A failed lookup leaves both the GL viewport and current_ as they were.
    const Viewport* viewport = Find(id);
    if (!viewport) {
        LUMAK_LOG_ERROR(1005);
        return 1005;
    }
    glViewport(viewport->x, viewport->y, viewport->width, viewport->height);
    current_ = id;
    return 0;
}

int LumakViewportManager::SetViewportDims(int id, int x, int y, int width, int height)
{
    // Only the stored rectangle changes; GL keeps the old one until MakeCurrent is called again.
    auto* viewport = const_cast<Viewport*>(Find(id));
    if (!viewport) {
        LUMAK_LOG_ERROR(1005);
        return 1005;
    }
    *viewport = {id, x, y, width, height};
    return 0;
}

int LumakViewportManager::GetViewportDims(int id, int* x, int* y, int* width, int* height) const
{
    const Viewport* viewport = Find(id);
    if (!viewport) {
        LUMAK_LOG_ERROR(1005);
        return 1005;
    }
    *x = viewport->x;
    *y = viewport->y;
    *width = viewport->width;
    *height = viewport->height;
    return 0;
}

int LumakViewportManager::HitTest(VPoint p) const
{
    for (const Viewport& viewport : viewports_) {
        // The order is top, left, bottom, right: x 10, y 20, width 100, height 50 gives {20, 10,
        // 70, 110}. Where viewports overlap, the one created first is hit.
        const VRect rect{viewport.y, viewport.x, viewport.y + viewport.height, viewport.x + viewport.width};
        if (LumakUtils::pointInRect(p, rect, 0))
            return viewport.id;
    }
    return -1;
}

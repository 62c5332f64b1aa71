/*
 * Draws a layer tile by tile: for each tile of the rectangle from PushLevelTransform it loads the
 * textures, draws one quad limited to the tile's valid extent and unloads the textures again, all
 * under a matrix that is popped at the end.
 */
#include "engine/LumakDefaultLayer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>

#include "engine/LumakGLErrors.h"
#include "shared/LumakUtils.h"

int LumakDefaultLayer::Draw(LumakScene scene, int filter) {
    int level = 0;
    const VRect rect = PushLevelTransform(scene, level);
    const LumakScene full = SceneAtLevel(m_scene, level);
    // Both bounds are inclusive, so a rectangle with equal left and right still draws one column.
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int col = rect.left; col <= rect.right; ++col) {
            unsigned units[kMaxMultiTextures];
            unsigned textures[kMaxMultiTextures];
            const int bound = LoadMultiTextures(row, col, m_currentLevel, filter, units, textures);
            glBindTexture(GL_TEXTURE_2D, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            DrawTileQuad(row, col, ValidTileExtent(col, full.pixelWidth()),
                         ValidTileExtent(row, full.pixelHeight()), bound, units);
            UnloadMultiTextures(bound, units, textures);
        }
    }
    glPopMatrix();
    return LUMAK_CHECK_GL_ERROR();
}

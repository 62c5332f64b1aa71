/*
 * Loads level 0 of an image into a single texture tile and draws that texture over the tiles a
 * scene covers. MakeSceneResident has to succeed before Draw, which uses the first resident tile;
 * once a tile is resident, further calls return without loading again.
 */
#include "engine/KVTiledLayer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include "engine/LumakGLErrors.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

int KVTiledLayer::MakeSceneResident(LumakScene) {
    if (!m_imageMipMap) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    if (!m_residentImageTiles.empty()) return 0;
    LumakImageTile* image = m_imageMipMap->GetImageAtLevel(0);
    if (!image) {
        LUMAK_LOG_ERROR(kLumakErrPrerequisite);
        return kLumakErrPrerequisite;
    }
    if (!image->bits(0)) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    m_currentLevel = 0;
    m_glContext = LumakGLContext::Current();
    // The base upload repacks an image smaller than one tile instead of reading past its rows.
    AddResidentImageTile(0, 0, 0);
    const int error = FillTile(m_residentImageTiles.front(), image);
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

int KVTiledLayer::Draw(LumakScene scene, int filter) {
    // Without a resident tile the name is 0, which glIsTexture rejects, so drawing too early ends
    // in the error below.
    const unsigned texture = m_residentImageTiles.empty() ? 0 : m_residentImageTiles.front().texture;
    if (!glIsTexture(texture)) {
        LUMAK_LOG_ERROR(kLumakErrNotATexture);
        return kLumakErrNotATexture;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const VRect rect = SceneToTexTileRect(scene);
    // Bottom and right are inclusive here: a rectangle with equal edges still draws one tile.
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col)
            DrawTileQuad(row, col, kTileSize, kTileSize, 0, nullptr);
    return LUMAK_CHECK_GL_ERROR();
}

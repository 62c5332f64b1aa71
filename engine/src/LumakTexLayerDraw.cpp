// Drawing the resident tiles of a texture layer.

#include "engine/LumakTexLayer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "engine/LumakGLErrors.h"
#include "engine/LumakGLShaderManager.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

namespace {

constexpr int kTile = LumakTexLayer::kTileSize;
constexpr GLbitfield kAllAttributes = 0xFFFFF;

// One corner of a tile quad, with the same texture coordinate on every listed extra unit.
void Corner(float x, float y, float s, float t, int unitCount, const unsigned* units) {
    glTexCoord2f(s, t);
    for (int i = 0; i < unitCount; ++i) glMultiTexCoord2f(units[i], s, t);
    glVertex2f(x, y);
}

}  // namespace

// Pushes a modelview matrix that the caller has to pop. Tiles are laid out in the level's own
// pixels, so the scale makes up the difference: a scene at 0.6 on a level of 0.5 is enlarged by
// 1.2. The old modelview matrix is replaced, not multiplied.
VRect LumakTexLayer::PushLevelTransform(const LumakScene& scene, int& level) {
    glEnable(GL_TEXTURE_2D);
    level = LevelForScene(scene);
    const float zoom = std::max(scene.magY, scene.magX) / LumakUtils::levelToMag(level);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glScalef(zoom, zoom, 1.0f);
    return CoveredTileRect(SceneAtLevel(scene, level), level);
}

int LumakTexLayer::Draw(LumakScene scene, int filter) {
    int level = 0;
    const VRect rect = PushLevelTransform(scene, level);
    if (!m_glContext.IsNull()) m_glContext.Restore();

    int result = 0;
    // A failure ends both loops through result rather than a return, so the matrix pushed above is
    // popped on every path.
    for (int row = rect.top; row <= rect.bottom && result == 0; ++row) {
        for (int col = rect.left; col <= rect.right && result == 0; ++col) {
            // Tiles are looked up at m_currentLevel while the rect comes from the scene's level,
            // so the last MakeSceneResident must have had a scene of the same level. Missing tiles
            // are logged and leave a gap; with a mask, a missing image is allowed.
            const LumakTexTile* image = GetResidentTile(m_residentImageTiles, row, col, m_currentLevel);
            if (!image && !m_maskMipMap) {
                LUMAK_LOG_ERROR(kLumakErrUnavailable);
                LumakErrors::LogEntry("LumakTexLayer::Draw> Missing tile for row:%d, col:%d\n", row, col);
                continue;
            }
            // A tile whose upload has not happened yet is not a texture.
            if (image && !glIsTexture(image->texture)) continue;
            unsigned units[kMaxMultiTextures];
            unsigned textures[kMaxMultiTextures];
            // Done for each tile, since every extra texture is itself cut into tiles. The unload
            // below runs before result is tested, so a failed draw leaves no extra texture bound.
            const int bound = LoadMultiTextures(row, col, m_currentLevel, filter, units, textures);
            const unsigned imageTexture = image ? image->texture : 0;
            result = m_maskMipMap ? DrawMaskedTile(imageTexture, row, col, filter, bound, units)
                                  : DrawOneTexTile(imageTexture, row, col, filter, bound, units);
            UnloadMultiTextures(bound, units, textures);
        }
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (result != 0) LUMAK_LOG_ERROR(result);
    return result;
}

int LumakTexLayer::LoadMultiTextures(int row, int col, int level, int filter, unsigned* units,
                                     unsigned* textures) {
    int count = 0;
    for (const auto& record : m_multiTextures) {
        // The limit is the size of the caller's arrays. Extra textures without a tile here are
        // left out, so the entries up to count stay in step and UnloadMultiTextures undoes exactly
        // what was loaded.
        if (count == kMaxMultiTextures || !SharesContextWith(*record)) continue;
        const LumakTexTile* tile = GetResidentTile(record->residentTiles, row, col, level);
        if (!tile) continue;
        LoadTexture(tile->texture, record->textureUnit, filter);
        units[count] = record->textureUnit;
        textures[count] = tile->texture;
        ++count;
    }
    return count;
}

void LumakTexLayer::UnloadMultiTextures(int count, const unsigned* units, const unsigned* textures) {
    for (int i = 0; i < count; ++i) UnloadTexture(textures[i], units[i]);
}

int LumakTexLayer::DrawMaskedTile(unsigned imageTexture, int row, int col, int filter,
                                  int unitCount, const unsigned* units) {
    const LumakTexTile* mask = GetResidentTile(m_residentMaskTiles, row, col, m_currentLevel);
    const bool canCombine = mask && m_framebuffers[0] != 0 && m_compositeTexture != 0 && m_shaderManager;
    if (!canCombine) { // without the mask's texture or the machinery, the image shows unmasked
        return imageTexture != 0 ? DrawOneTexTile(imageTexture, row, col, filter, unitCount, units)
                                 : 0;
    }
    if (const int error = CombineIntoComposite(imageTexture, mask->texture, row, col, filter))
        return error;
    // The previous framebuffer is bound again by now, so the composite is read without also being
    // the target. The extra units join only here, so they are applied once.
    return DrawOneTexTile(m_compositeTexture, row, col, filter, unitCount, units);
}

int LumakTexLayer::CombineIntoComposite(unsigned imageTexture, unsigned maskTexture, int row,
                                        int col, int filter) {
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[0]);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_compositeTexture, 0);
    glGetError();
    int error = LUMAK_CHECK_GL_ERROR();
    const unsigned previousProgram = m_shaderManager->CurrentProgram();
    if (error == 0) error = m_shaderManager->UsePassthruProgram();
    if (error == 0) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glPushAttrib(kAllAttributes);
        glViewport(0, 0, kTile, kTile);
        // One unit is one texel and y = 0 falls on t = 0, so the tile keeps its orientation in the
        // composite and can be drawn from it with the same texture coordinates. For a kTile of
        // 256, column 2 covers x from 512 to 768 and the translation below moves it to 0 to 256.
        glOrtho(0, kTile, 0, kTile, 1, -1);
        glDisable(GL_SCISSOR_TEST);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // The tile's own coordinates, moved to the composite texture's origin.
        glTranslatef(-float(kTile * col), -float(kTile * row), 0.0f);
        // The first pass must overwrite what the last tile left in the composite. Without an image
        // it lays down opaque white, and the mask alone then gives the shape.
        glDisable(GL_BLEND);
        error = imageTexture != 0 ? DrawOneTexTile(imageTexture, row, col, filter, 0, nullptr)
                                  : DrawOneColorTile(row, col, 1.0f, 1.0f, 1.0f, 1.0f);
        if (error == 0) {
            // Keeps the colour and multiplies the alpha by the mask's.
            glEnable(GL_BLEND);
            // An image alpha of 0.8 under a mask alpha of 0.5 ends as 0.5 * 0 + 0.8 * 0.5 = 0.4.
            glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ZERO, GL_SRC_ALPHA);
            error = DrawOneTexTile(maskTexture, row, col, filter, 0, nullptr);
        }
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    m_shaderManager->UseShaderProgram(previousProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    return error;
}

int LumakTexLayer::DrawOneTexTile(unsigned texture, int row, int col, int filter, int unitCount,
                                  const unsigned* units) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // A texture keeps its swizzle from one draw to the next.
    if (m_opaqueTexels || m_swizzleTouched) {
        // Once a texture was set to GL_ONE, each later draw has to name the swizzle, or a tile
        // drawn as opaque before would stay so. Until then no swizzle call is made.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, m_opaqueTexels ? GL_ONE : GL_ALPHA);
        m_swizzleTouched = true;
    }
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    const LumakScene full = GetFullScene();
    DrawTileQuad(row, col, ValidTileExtent(col, full.pixelWidth()),
                 ValidTileExtent(row, full.pixelHeight()), unitCount, units);
    return LUMAK_CHECK_GL_ERROR();
}

// Edge tiles draw only their valid part: a width of 88 at a kTile of 256 gives s = 88 / 256 =
// 0.34375, and column 2 then spans x from 512 to 600. The unused texels beyond are not stretched
// into view.
void LumakTexLayer::DrawTileQuad(int row, int col, int width, int height, int unitCount,
                                 const unsigned* units) {
    const float s = float(width) / float(kTile);
    const float t = float(height) / float(kTile);
    const float x0 = float(kTile * col);
    const float y0 = float(kTile * row);
    glBegin(GL_QUADS);
    Corner(x0, y0, 0.0f, 0.0f, unitCount, units);
    Corner(x0, y0 + float(height), 0.0f, t, unitCount, units);
    Corner(x0 + float(width), y0 + float(height), s, t, unitCount, units);
    Corner(x0 + float(width), y0, s, 0.0f, unitCount, units);
    glEnd();
}

int LumakTexLayer::DrawOneColorTile(int row, int col, float r, float g, float b, float a) {
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_3D);
    glActiveTexture(GL_TEXTURE0);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    const unsigned previousProgram = m_shaderManager ? m_shaderManager->CurrentProgram() : 0;
    if (m_shaderManager) m_shaderManager->UseShaderProgram(0);
    else glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_BLEND);
    glColor4f(r, g, b, a);
    const LumakScene full = GetFullScene();
    DrawTileQuad(row, col, ValidTileExtent(col, full.pixelWidth()),
                 ValidTileExtent(row, full.pixelHeight()), 0, nullptr);
    int error = LUMAK_CHECK_GL_ERROR();
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_3D);
    glActiveTexture(GL_TEXTURE0);
    if (error == 0) error = LUMAK_CHECK_GL_ERROR();
    if (m_shaderManager) m_shaderManager->UseShaderProgram(previousProgram);
    return error;
}

int LumakTexLayer::LoadTexture(unsigned texture, unsigned textureUnit, int filter) {
    if (texture == 0) return 0;
    glActiveTexture(textureUnit);
    glDisable(GL_TEXTURE_1D);
    // In the fixed pipeline an enabled 3D texture takes precedence over a 2D one on the same unit,
    // so it has to be off.
    glDisable(GL_TEXTURE_3D);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Unit 0 is made active again because DrawOneTexTile binds the tile to whichever unit is
    // active.
    glActiveTexture(GL_TEXTURE0);
    return 0;
}

// Disables the unit as well as unbinding it, so that the next tile, which may have no texture for
// this unit, is not affected. A zero name was not loaded and needs nothing.
int LumakTexLayer::UnloadTexture(unsigned texture, unsigned textureUnit) {
    if (texture == 0) return 0;
    glActiveTexture(textureUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    return 0;
}

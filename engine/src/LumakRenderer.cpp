/*
 * Keeps an ordered list of owned texture layers and draws one at a time with OpenGL, offering the
 * drawing a 3D lookup texture for color correction. Layers come in through AddNewLayer, which
 * attaches the image before InsertLayer places the layer, and are later reached by id through
 * FindLayer. Color data enters as a ready table or as a profile that is first turned into one, and
 * both routes end in SetICCLookUpTable. DrawLayer binds that texture around the layer's own
 * drawing and unbinds it afterwards. The texture and drawing calls need a current GL context.
 */
#include "engine/LumakRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "engine/LumakDefaultLayer.h"
#include "engine/LumakGLErrors.h"
#include "platform/ColorEngine.h"
#include "shared/LumakBlitter.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

LumakRenderer::~LumakRenderer() {
    // Dispose has to come first: Reset empties the list without deleting the layers in it.
    Dispose();
    Reset();
}

int LumakRenderer::Dispose() {
    int result = 0;
    for (LumakTexLayer* layer : m_layers) {
        // Release runs before the delete; a layer whose Release fails is logged and deleted all
        // the same.
        result = layer->Release();
        if (result != 0) LUMAK_LOG_ERROR(result);
        delete layer;
    }
    // The pointers are dangling by now. With the list empty, a second Dispose finds nothing to
    // delete and returns 0.
    m_layers.clear();
    return result;
}

void LumakRenderer::Reset() {
    m_iccLoaded = false;
    m_iccEnabled = true;
    m_iccLookupTexture = 0;
    m_imageScale = 1.0f;
    m_layers.clear();
}

// The two special ids are tested before any search. With layers 5, 7, 9, inserting before 7 gives
// 5, new, 7, 9. An id that is not in the list makes find_if return the end, so the layer lands at
// the back.
void LumakRenderer::InsertLayer(LumakTexLayer* layer, int beforeId) {
    if (beforeId == kLayerAtFront) {
        m_layers.insert(m_layers.begin(), layer);
        return;
    }
    auto before = beforeId == kLayerAtBack
                      ? m_layers.end()
                      : std::find_if(m_layers.begin(), m_layers.end(),
                                     [beforeId](LumakTexLayer* l) { return l->GetID() == beforeId; });
    m_layers.insert(before, layer);
}

// Searches from the front, so if two layers share an id the one nearer the front is found.
// AddNewLayer does not reject a duplicate id.
LumakTexLayer* LumakRenderer::FindLayer(int id) const {
    auto found = std::find_if(m_layers.begin(), m_layers.end(),
                              [id](LumakTexLayer* layer) { return layer->GetID() == id; });
    return found == m_layers.end() ? nullptr : *found;
}

bool LumakRenderer::LayerExists(int id) const {
    return FindLayer(id) != nullptr;
}

int LumakRenderer::SetLayerVisible(int id, bool visible) {
    LumakTexLayer* layer = FindLayer(id);
    if (!layer) return kLumakErrPrerequisite;
    layer->SetVisible(visible);
    return 0;
}

int LumakRenderer::SetLayerOpacity(int id, float opacity) {
    LumakTexLayer* layer = FindLayer(id);
    if (!layer) return kLumakErrPrerequisite;
    layer->SetOpacity(opacity);
    return 0;
}

// Takes ownership of the layer whatever the outcome: on success it sits in m_layers, after a
// failed attach it is deleted. Callers pass the result of a nothrow new unchecked, because a null
// pointer is turned into kLumakErrOutOfMemory here. A null image is passed on as it is, which
// blank and default layers rely on.
int LumakRenderer::AddNewLayer(LumakTexLayer* layer, int id, LumakImageTile* image,
                               LumakScene scene, int beforeId) {
    if (!layer) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    layer->SetID(id);
    layer->SetVisible(true);
    if (const int error = layer->AttachImage(image, scene)) {
        LUMAK_LOG_ERROR(error);
        layer->Release();
        delete layer;
        return error;
    }
    // The layer joins the list only once its image is attached, so a failure leaves m_layers as it
    // was.
    InsertLayer(layer, beforeId);
    return 0;
}

int LumakRenderer::AddLayer(int id, LumakImageTile& image, int beforeId) {
    auto* layer = new (std::nothrow) LumakTexLayer;
    // The layer gets the address of the renderer's own shader manager, the same one DrawLayer sets
    // its uniforms through. It has to be set before AddNewLayer attaches the image and lists the
    // layer.
    if (layer) layer->SetShaderManager(&m_shaderManager);
    return AddNewLayer(layer, id, &image, image.scene, beforeId);
}

int LumakRenderer::AddLayerFromImageCache(int id, LumakPSImageCache* cache, int beforeId) {
    LumakImageTile tile;
    int error = ImageCacheToImageTile(cache, tile);
    if (error == 0) error = AddLayer(id, tile, beforeId);
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

int LumakRenderer::AddBlankLayer(int id, LumakScene& scene, int beforeId) {
    auto* layer = new (std::nothrow) LumakTexLayer;
    if (layer) layer->SetShaderManager(&m_shaderManager);
    return AddNewLayer(layer, id, nullptr, scene, beforeId);
}

int LumakRenderer::AddDefaultLayer(int id, LumakScene& scene, int beforeId) {
    return AddNewLayer(new (std::nothrow) LumakDefaultLayer, id, nullptr, scene, beforeId);
}

int LumakRenderer::AddMaskToLayer(int id, LumakImageTile& mask) {
    LumakTexLayer* layer = FindLayer(id);
    const int error = layer ? layer->AttachImageMask(&mask) : kLumakErrPrerequisite;
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

int LumakRenderer::ImageCacheToImageTile(LumakPSImageCache* cache, LumakImageTile& tile) {
    const float scale = m_imageScale;
    // The negated comparison refuses a NaN scale along with zero and negative ones.
    if (!cache || !(scale > 0.0f)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // However many extra channels the cache has, the tile takes at most one as alpha: 3 planes
    // with 2 extra channels at 2 bytes per channel give 4 planes and a stride of 8 bytes.
    const bool alpha = cache->extraChannels > 0;
    tile.scene = LumakScene(0.0f, 0.0f, float(cache->width), float(cache->height), scale, scale);
    tile.planes = cache->planes + (alpha ? 1 : 0);
    tile.bytesPerChannel = cache->bytesPerChannel;
    tile.stride = tile.planes * tile.bytesPerChannel;
    tile.rowBytes = tile.stride * tile.scene.pixelWidth();
    tile.hasAlpha = alpha;
    // At full scale the tile is attached to the cache and nothing is resampled; the allocation and
    // the blit below serve the other scales.
    if (scale == 1.0f) {
        tile.attachImageCache(cache);
        return 0;
    }
    int error = tile.alloc();
    if (error == 0) {
        tile.zero();
        // VRect takes top, left, bottom, right, so rows come before columns and height before
        // width.
        const VRect whole{0, 0, tile.rowCount(), tile.pixelWidth()};
        const VRect source{0, 0, cache->height, cache->width};
        error = LumakBlitter::blit(kBlitBilinear, &tile, cache, whole, source);
    }
    if (error != 0) {
        LUMAK_LOG_ERROR(error);
        return error;
    }
    // The reduced image is its own full-size image.
    tile.scene = LumakScene(0.0f, 0.0f, float(tile.pixelWidth()), float(tile.rowCount()));
    return 0;
}

int LumakRenderer::SetColorProfile(const LumakPSImageCache* cache) {
    if (!cache) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    int levels = 0;
    const uint8_t* table = cache->GetDisplayPixelsLUT(levels);
    // Only an RGB cache's table is the levels^3 RGB lookup the texture takes.
    const bool usableTable = table && cache->planes == 3 && levels == LumakPSImageCache::kDisplayLUTLevels;
    size_t length = 0;
    // The profile is asked for only when the ready table cannot be used, since turning a profile
    // into a table is extra work.
    const uint8_t* profile = usableTable ? nullptr : cache->GetICCProfile(length);
    int error = 0;
    if (usableTable) error = SetICCLookUpTable(table, GL_RGB, levels);
    else if (profile) error = SetICCProfile(reinterpret_cast<const char*>(profile), length);
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

int LumakRenderer::SetICCProfile(const char* profile, unsigned long length) {
    // A missing profile, or no shaders to apply a lookup with, is not an error: the correction is
    // switched off and 0 is returned.
    if (!profile || length == 0 || !LumakGLShaderManager::ShadersAvailable()) {
        m_iccLoaded = false;
        return 0;
    }
    m_iccLoaded = true;
    std::unique_ptr<char[]> storage(new (std::nothrow) char[kLookupBytes]);
    if (!storage) {
        m_iccLoaded = false;
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    char* buffer = storage.get();
    unsigned long size = kLookupBytes;
    if (const int error = GenerateICCLookupTable(profile, length, buffer, size)) {
        m_iccLoaded = false;
        LUMAK_LOG_ERROR(error);
        return error;
    }
    // glTexImage3D copies the table into GL's own storage, so the buffer may be freed on return.
    // The call also decides m_iccLoaded anew.
    return SetICCLookUpTable(buffer, GL_RGBA, kLookupGridPoints);
}

int LumakRenderer::GenerateICCLookupTable(const char* profile, unsigned long length, char*& buffer,
                                          unsigned long& size) {
    std::string error;
    auto image = plat::ColorProfile::FromBytes(profile, length, error);
    // Each step runs only if the one before it succeeded, so the work stops at the first failure
    // and the log entry below reports it.
    auto display = image ? plat::ColorProfile::Display(error) : nullptr;
    const bool filled = display && plat::FillLookupTexture(*image, *display, kLookupGridPoints,
                                                           reinterpret_cast<uint8_t*>(buffer),
                                                           size, error);
    if (filled) return 0;
    LumakErrors::LogEntry("LumakRenderer::GenerateICCLookupTable> %s\n", error.c_str());
    LUMAK_LOG_ERROR(kLumakErrColorProfile);
    return kLumakErrColorProfile;
}

int LumakRenderer::SetICCLookUpTable(const void* table, unsigned format, int levels) {
    // Stays false until the last GL call has succeeded, so after a failed upload DrawLayer works
    // without a lookup instead of with an incomplete texture.
    m_iccLoaded = false;
    if (!table || levels < 2 || (format != GL_RGB && format != GL_RGBA)) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    // One table per context: a replaced one is given back.
    if (m_iccLookupTexture != 0 && glIsTexture(m_iccLookupTexture))
        glDeleteTextures(1, &m_iccLookupTexture);
    glGenTextures(1, &m_iccLookupTexture);
    // For exits after the lookup unit has been made active: without the return to unit 0, later
    // texture calls would land on the lookup unit. The exits before that point leave the active
    // unit alone and do not need it.
    auto leaveUnits = [](int error) {
        glBindTexture(GL_TEXTURE_3D, 0);
        glActiveTexture(GL_TEXTURE0);
        return error;
    };
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Table rows are tightly packed. With 17 levels an RGB row is 51 bytes, and GL's default
    // alignment of 4 would step 52 and skew the rows that follow.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    glActiveTexture(GL_TEXTURE0 + kLookupTextureUnit);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_3D);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return leaveUnits(error);
    glBindTexture(GL_TEXTURE_3D, m_iccLookupTexture);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return leaveUnits(error);
    // The table must hold levels cubed entries of 3 or 4 bytes, depending on format: 4 levels of
    // RGB are 64 entries or 192 bytes. The size is not passed in, so the caller has to guarantee
    // it.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, levels, levels, levels, 0, format, GL_UNSIGNED_BYTE, table);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return leaveUnits(error);
    // Linear filtering blends between grid points, so colors that fall between them get
    // intermediate results. Clamping keeps the ends of an axis from blending with the opposite
    // end.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return leaveUnits(error);
    leaveUnits(0);
    m_iccLoaded = true;
    return 0;
}

int LumakRenderer::LoadICCProfile() {
    if (!m_iccLoaded) return 0;
    glActiveTexture(GL_TEXTURE0 + kLookupTextureUnit);
    glEnable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_2D);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    glBindTexture(GL_TEXTURE_3D, m_iccLookupTexture);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    // Unit 0 is left active with 2D texturing on for the layer's image. 3D is turned off there
    // because fixed-function texturing prefers an enabled 3D target to a 2D one.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    return LUMAK_CHECK_GL_ERROR();
}

int LumakRenderer::UnloadICCProfile() {
    // Same test as in LoadICCProfile, so m_iccLoaded must not change between the two calls, or the
    // texture would stay bound.
    if (!m_iccLoaded) return 0;
    glActiveTexture(GL_TEXTURE0 + kLookupTextureUnit);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    glBindTexture(GL_TEXTURE_3D, 0);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    return 0;
}

namespace {

int SetIntegerUniform(LumakGLShaderManager& manager, const char* name, int value) {
    const int error = manager.SetUniformVariable(name, value);
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

}  // namespace

int LumakRenderer::UVarEnableCheckerboard(bool enable) {
    return SetIntegerUniform(m_shaderManager, "u_bEnableCheckerboard", enable ? 1 : 0);
}

int LumakRenderer::UVarEnableICCSupport(bool enable) {
    return SetIntegerUniform(m_shaderManager, "u_bEnableICCSupport", enable ? 1 : 0);
}

int LumakRenderer::UVarSetICCLUTSampler(int unit) {
    return SetIntegerUniform(m_shaderManager, "u_iccLUTSampler", unit);
}

int LumakRenderer::UVarSetInputSampler(int unit) {
    return SetIntegerUniform(m_shaderManager, "u_inputSampler", unit);
}

int LumakRenderer::DrawLayer(LumakScene& scene, int layerId, int filter) {
    LumakTexLayer* layer = FindLayer(layerId);
    if (!layer) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return kLumakErrParam;
    }
    // A hidden layer counts as success, with no tiles loaded and no blend or texture state
    // changed.
    if (!layer->IsVisible()) return 0;
    if (const int error = layer->MakeSceneResident(scene)) {
        LUMAK_LOG_ERROR(error);
        return error;
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The opacity travels as the alpha of the current color, where the blend function can use it:
    // a resulting source alpha of 0.25 mixes a quarter of the layer with three quarters of what is
    // already drawn.
    glColor4f(1.0f, 1.0f, 1.0f, layer->GetOpacity());
    if (const int error = LoadICCProfile()) {
        LUMAK_LOG_ERROR(error);
        return error;
    }
    // The fixed-function pipeline has no uniforms; asking it for one would leave a GL error behind.
    if (m_shaderManager.CurrentProgram() != 0) {
        UVarSetInputSampler(0);
        UVarSetICCLUTSampler(int(kLookupTextureUnit));
        // Sent on each draw, for off as well as on, because a uniform keeps its value in the
        // program from one draw to the next.
        UVarEnableICCSupport(m_iccLoaded && m_iccEnabled);
    }
    layer->Draw(scene, filter);
    if (const int error = UnloadICCProfile()) {
        LUMAK_LOG_ERROR(error);
        return error;
    }
    return 0;
}

// The first number counts resident tiles and the second their bytes, summed over the whole list
// with hidden layers included.
std::pair<uint64_t, uint64_t> LumakRenderer::GetStatistics() const {
    std::pair<uint64_t, uint64_t> statistics{0, 0};
    for (LumakTexLayer* layer : m_layers) {
        statistics.first += layer->GetResidentImageTiles().size();
        statistics.second += layer->GetResidentTileByteCount();
    }
    return statistics;
}

void LumakRenderer::DebugDumpLayers() const {
    LumakErrors::LogEntry("LumakRenderer::DebugDumpLayers>\n");
    if (m_layers.empty()) LumakErrors::LogEntry("LumakRenderer::DebugDumpLayers> no layers\n");
    for (LumakTexLayer* layer : m_layers) layer->DebugDumpLayer();
}

void LumakRenderer::DebugEnumerateLayers(const char* title, const std::vector<int>& ids,
                                         const LayerNameLookup& nameOf) const {
    LumakErrors::LogEntry("LumakRenderer::DebugEnumerateLayers> %s\n", title ? title : "");
    if (ids.empty()) LumakErrors::LogEntry("LumakRenderer::DebugEnumerateLayers>   none\n");
    for (int id : ids) {
        std::string name;
        // An id whose name lookup fails is logged and skipped, and the remaining ids are still
        // listed.
        if (const int32_t error = nameOf(name, id)) {
            LUMAK_LOG_ERROR(error);
            continue;
        }
        LumakErrors::LogEntry("LumakRenderer::DebugEnumerateLayers>   (%d) %s\n", id, name.c_str());
    }
}

#pragma once
// The base of the OpenGL compositor: an ordered list of texture layers, shown, hidden and faded by
// id, and the display's colour management, a 3-D lookup texture on texture unit 1 that the
// compositor's shaders apply to every displayed colour. The layer at the back of the list is drawn
// first (lowest), the one at the front last (on top).
//
// Main thread only, with the view's OpenGL context current.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/LumakGLShaderManager.h"
#include "engine/LumakTexLayer.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakScene.h"

class LumakPSImageCache;

class LumakRenderer {
public:
    // Placement ids for InsertLayer and the Add operations.
    static constexpr int kLayerAtBack = 0x7FFFFFFD;
    static constexpr int kLayerAtFront = 0x7FFFFFFE;
    static constexpr int kLookupGridPoints = 32;
    static constexpr int kLookupBytes = kLookupGridPoints * kLookupGridPoints * kLookupGridPoints * 4;
    static constexpr unsigned kLookupTextureUnit = 1;

    LumakRenderer() = default;
    // Releases and deletes every layer. Virtual: the compositor derives from this class.
    virtual ~LumakRenderer();
    LumakRenderer(const LumakRenderer&) = delete;
    LumakRenderer& operator=(const LumakRenderer&) = delete;

    // Releases and deletes every layer, front to back; answers the last Release result.
    virtual int Dispose();
    // Fields back to their values after construction; the layers are forgotten, not deleted.
    void Reset();

    // kLayerAtBack, kLayerAtFront, or before the first layer with id `beforeId` (at the back when
    // there is none). The renderer owns the layer from here on.
    void InsertLayer(LumakTexLayer* layer, int beforeId);
    LumakTexLayer* FindLayer(int id) const;
    bool LayerExists(int id) const;
    // 1016 (not logged) when no layer has the id.
    int SetLayerVisible(int id, bool visible);
    int SetLayerOpacity(int id, float opacity);

    int AddLayer(int id, LumakImageTile& image, int beforeId);
    int AddLayerFromImageCache(int id, LumakPSImageCache* cache, int beforeId);
    int AddBlankLayer(int id, LumakScene& scene, int beforeId);
    int AddDefaultLayer(int id, LumakScene& scene, int beforeId);
    int AddMaskToLayer(int id, LumakImageTile& mask);
    // The cache as a tile at the renderer's image scale: sharing the cache's rows at scale 1, a
    // bilinear reduction of its own otherwise. 1005 for a null cache.
    int ImageCacheToImageTile(LumakPSImageCache* cache, LumakImageTile& tile);

    // The host's display table when the cache has one, else the cache's ICC profile joined with the
    // display profile; neither leaves colour management as it is. 0 or the failure (logged).
    int SetColorProfile(const LumakPSImageCache* cache);
    // Without a profile or shader support: colour management off, 0.
    int SetICCProfile(const char* profile, unsigned long length);
    // Fills `buffer` (`size` bytes, at least kLookupBytes) with the 32^3 RGBA lookup, red fastest.
    int GenerateICCLookupTable(const char* profile, unsigned long length, char*& buffer,
                               unsigned long& size);
    // Uploads a levels^3 table of bytes in `format` (GL_RGB or GL_RGBA) as the lookup texture.
    int SetICCLookUpTable(const void* table, unsigned format, int levels);
    int LoadICCProfile();
    int UnloadICCProfile();

    int UVarEnableCheckerboard(bool enable);
    int UVarEnableICCSupport(bool enable);
    int UVarSetICCLUTSampler(int unit);
    int UVarSetInputSampler(int unit);

    // Makes the layer's scene resident and draws it with the display lookup bound.
    int DrawLayer(LumakScene& scene, int layerId, int filter);
    // {resident image tiles over all layers, their bytes on the graphics card}.
    std::pair<uint64_t, uint64_t> GetStatistics() const;
    void DebugDumpLayers() const;
    // Appends a layer's name to the text: 0, else the failure.
    using LayerNameLookup = std::function<int32_t(std::string& name, int layer)>;
    // Lists the names `nameOf` gives the layers `ids` (the host's, for example), or "none".
    void DebugEnumerateLayers(const char* title, const std::vector<int>& ids,
                              const LayerNameLookup& nameOf) const;

    bool IsICCEnabled() const { return m_iccEnabled; }
    void SetICCEnabled(bool enabled) { m_iccEnabled = enabled; }
    bool IsICCLoaded() const { return m_iccLoaded; }
    unsigned GetICCLookupTexture() const { return m_iccLookupTexture; }
    float GetImageScale() const { return m_imageScale; }
    void SetImageScale(float scale) { m_imageScale = scale; }
    LumakGLShaderManager& GetShaderManager() { return m_shaderManager; }
    // Front to back.
    const std::vector<LumakTexLayer*>& GetLayers() const { return m_layers; }

protected:
    int AddNewLayer(LumakTexLayer* layer, int id, LumakImageTile* image, LumakScene scene,
                    int beforeId);

    bool m_iccEnabled = true;
    bool m_iccLoaded = false;
    LumakGLShaderManager m_shaderManager;
    unsigned m_iccLookupTexture = 0;
    float m_imageScale = 1.0f;
    std::vector<LumakTexLayer*> m_layers;
};

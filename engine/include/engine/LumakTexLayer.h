#pragma once
// One layer of the OpenGL compositor: an image held as a mip map and drawn from 256 x 256
// textures, one per tile of the mip level that matches the zoom. Only the tiles the drawn scene
// covers are resident on the graphics card; tiles of other levels stay until released, so going
// back to a zoom already seen costs no upload. A layer may also hold a mask, combined into the
// image's alpha while drawing, and the class keeps up to four extra textures (selection and brush
// masks) that every layer of the same OpenGL context binds tile by tile beside its own.
//
// Every operation runs on the thread that owns the OpenGL context, with a context current.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LumakImageMipMap.h"
#include "engine/LumakTexRec.h"
#include "engine/LumakTexTile.h"
#include "shared/LumakGLContext.h"
#include "shared/LumakGeometry.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakScene.h"

class LumakGLShaderManager;

class LumakTexLayer {
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaxMultiTextures = 4;
    static constexpr int kMaxLevel = LumakImageMipMap::kLevelCount - 1;

    // Needs a current OpenGL context. A failure to make the scratch storage or the mask machinery
    // is logged; the layer can still draw without a mask.
    LumakTexLayer();
    // Gives back nothing on the graphics card: Release must have run.
    virtual ~LumakTexLayer();
    LumakTexLayer(const LumakTexLayer&) = delete;
    LumakTexLayer& operator=(const LumakTexLayer&) = delete;

    // Deletes every texture and framebuffer object of the layer, its mip maps and the extra
    // textures it attached. Answers the mask tiles' release result.
    virtual int Release();

    // The image (else the mask) at the current level; the attached scene when there is neither.
    virtual LumakScene GetFullScene();
    virtual LumakScene GetFullSceneAtLevel(int level);

    // Uploads every tile of the scene's level that the scene covers and is not resident yet (or is
    // dirty), and drops the resident tiles of that level that it no longer covers. Records the
    // current level and the current OpenGL context. 0 or the first upload failure (logged).
    virtual int MakeSceneResident(LumakScene scene);
    virtual unsigned AddResidentImageTile(int row, int col, int level);
    virtual unsigned AddResidentMaskTile(int row, int col, int level);
    virtual bool IsImageTileResident(int row, int col, int level);
    virtual bool IsMaskTileResident(int row, int col, int level);

    // Keeps `scene` as the layer's scene and, for a non-null image, a new mip map of it; the
    // resident image tiles and the previous mip map are released. 0, 1002, or the mip map's code.
    virtual int AttachImage(LumakImageTile* image, LumakScene scene);
    virtual int AttachImageMask(LumakImageTile* mask);

    // Draws the resident tiles the scene covers with `filter` (GL_NEAREST or GL_LINEAR), in pixels
    // of the level under the caller's projection, program, blend function and colour.
    virtual int Draw(LumakScene scene, int filter);
    virtual void Invalidate(int row, int col, int level);

    // Tile (row, col) of `image` into `texture`, and back. The image has 1, 3 or 4 planes of 8 or
    // 16 bits; 16-bit samples span the host's 0..32768 and fill the texture's full range.
    virtual int WriteToVRAM(LumakImageTile* image, int row, int col, unsigned texture);
    virtual int ReadFromVRAM(LumakImageTile* image, int row, int col, unsigned texture);
    virtual int RemoveAllResidentImageTile();

    // Fields back to their values after construction; deletes nothing.
    void Reset();
    // The composite texture and framebuffer objects for drawing with a mask. 0 or a GL error.
    int InitMaskMachinery();

    // Replaces the extra texture of `textureUnit` (whoever attached it) by one of `image`; a null
    // image only detaches. 0; 1002 with four other units already attached; the mip map's code.
    int AttachTexture(unsigned textureUnit, LumakImageTile* image);
    // Swaps the image for one of the same kind, dropping every resident image tile. 1005 for null.
    int ReplaceImage(LumakImageTile* image, LumakScene scene);
    // The attached image's pixels changed in place: every reduced level is made again, and every
    // resident image tile uploaded again, when next made resident.
    void ImageChanged();

    static LumakImageMipMap* GetTextureMipMap(unsigned textureUnit);
    static LumakTexTileList* GetRegidentTextureTileList(unsigned textureUnit);
    // The class-wide extra textures, in the order they were attached.
    static const std::vector<std::unique_ptr<LumakTexRec>>& MultiTextures() { return m_multiTextures; }

    static LumakTexTile* GetResidentTile(LumakTexTileList& list, int row, int col, int level);
    static bool IsTileResident(LumakTexTileList& list, int row, int col, int level);
    static LumakScene GetSceneFromTileRowCol(int row, int col);
    // Inclusive tile indices {first row, first column, last row, last column} the scene covers at
    // its own magnification; negative indices become 0.
    static VRect SceneToTexTileRect(const LumakScene& scene);
    // The mip level that matches the scene's zoom (0..19), and the scene seen at that level.
    static int LevelForScene(const LumakScene& scene);
    static LumakScene SceneAtLevel(const LumakScene& scene, int level);
    // Bytes of the textures this layer keeps resident, its own extra textures included.
    uint64_t GetResidentTileByteCount();

    unsigned AddResidentTile(LumakTexTileList& list, int row, int col, int level);
    int ReleaseResidentTile(const LumakTexTile& tile);
    int ReleaseResidentImageTiles();
    int ReleaseResidentMaskTiles();
    int ReleaseResidentTilesAtLevel(int level);
    int RetainTile(LumakTexTileList& list, int row, int col, int level);
    int ReleaseTile(LumakTexTileList& list, int row, int col, int level);

    int DrawOneTexTile(unsigned texture, int row, int col, int filter, int unitCount,
                       const unsigned* units);
    int DrawOneColorTile(int row, int col, float r, float g, float b, float a);
    int LoadTexture(unsigned texture, unsigned textureUnit, int filter);
    int UnloadTexture(unsigned texture, unsigned textureUnit);

    void DebugDumpLayer();
    void DebugDumpResidentTiles();
    void DebugTestTextures();

    // Deletes the tile's texture in `context` (made current for it, the current one again after);
    // a filled texture that is no longer one there is left and said so in the log, `holder`
    // naming the layer or record in that entry.
    static void DeleteTileTexture(const LumakGLContext& context, const void* holder,
                                  const LumakTexTile& tile);

    int32_t GetID() const { return m_id; }
    void SetID(int32_t id) { m_id = id; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // Draws the image as if every texel were opaque (its alpha read as 1); needs texture swizzles
    // (GL_ARB_texture_swizzle).
    void SetOpaqueTexels(bool opaque) { m_opaqueTexels = opaque; }
    bool OpaqueTexels() const { return m_opaqueTexels; }
    int GetCurrentLevel() const { return m_currentLevel; }
    const LumakGLContext& GetGLContext() const { return m_glContext; }
    void SetGLContext(const LumakGLContext& context) { m_glContext = context; }
    void SetShaderManager(LumakGLShaderManager* manager) { m_shaderManager = manager; }
    LumakImageMipMap* GetImageMipMap() const { return m_imageMipMap.get(); }
    LumakTexTileList& GetResidentImageTiles() { return m_residentImageTiles; }
    LumakTexTileList& GetResidentMaskTiles() { return m_residentMaskTiles; }

protected:
    // The tile's valid extent within its texture, for an image of `width` x `height` pixels.
    static int ValidTileExtent(int index, int extent);
    // The scene's tile rectangle at `level`, limited to the tiles of the image at that level.
    VRect CoveredTileRect(const LumakScene& sceneAtLevel, int level);
    // Pushes the model-view matrix that draws `scene` from the tiles of its mip level, answers
    // that level and the tiles covered; the caller pops the matrix when done.
    VRect PushLevelTransform(const LumakScene& scene, int& level);
    // Releases the tiles of `level` outside `rect`.
    void DropTilesOutside(LumakTexTileList& list, const VRect& rect, int level);
    bool SharesContextWith(const LumakTexRec& record) const;
    int MakeImageTileResident(LumakImageTile* image, int row, int col, int level);
    // Uploads the record's tile of `image` into its texture (WriteToVRAM); once that succeeds the
    // record is filled.
    int FillTile(LumakTexTile& tile, LumakImageTile* image);
    int MakeMaskTileResident(LumakImageTile* mask, int row, int col, int level);
    int MakeMultiTexturesResident(int row, int col, int level);
    // Draws tile (row, col) of image and mask combined through the composite texture.
    int DrawMaskedTile(unsigned imageTexture, int row, int col, int filter, int unitCount,
                       const unsigned* units);
    // The quad of tile (row, col) in pixels of the level, `width` x `height` of its texture.
    static void DrawTileQuad(int row, int col, int width, int height, int unitCount,
                             const unsigned* units);
    int CombineIntoComposite(unsigned imageTexture, unsigned maskTexture, int row, int col,
                             int filter);
    // Binds the extra textures of this context that hold tile (row, col, level); answers the count.
    int LoadMultiTextures(int row, int col, int level, int filter, unsigned* units,
                          unsigned* textures);
    void UnloadMultiTextures(int count, const unsigned* units, const unsigned* textures);
    int ReleaseTileList(LumakTexTileList& list);
    // The valid part of tile (row, col) into rows of 256 pixels of `scratch`, and back (16-bit
    // samples then return to the host's range). False when an image row is missing.
    static bool CopyTileToScratch(LumakImageTile& image, int row, int col, int width, int height,
                                  uint8_t* scratch);
    static bool CopyScratchToTile(const uint8_t* scratch, LumakImageTile& image, int row, int col,
                                  int width, int height);

    int32_t m_id = -1;
    float m_opacity = 1.0f;
    bool m_visible = true;
    bool m_opaqueTexels = false;
    // Once a texture of the layer was drawn opaque, every draw sets the swizzle back or again.
    bool m_swizzleTouched = false;
    LumakTexTileList m_residentImageTiles;
    LumakTexTileList m_residentMaskTiles;
    LumakScene m_scene;
    std::unique_ptr<LumakImageMipMap> m_imageMipMap;
    std::unique_ptr<LumakImageMipMap> m_maskMipMap;
    int32_t m_currentLevel = 0;
    LumakImageTile m_scratchTile;
    LumakGLContext m_glContext;
    LumakGLShaderManager* m_shaderManager = nullptr;
    unsigned m_compositeTexture = 0;
    unsigned m_framebuffers[2] = {0, 0};

    static std::vector<std::unique_ptr<LumakTexRec>> m_multiTextures;
};

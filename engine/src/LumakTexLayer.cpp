/*
 * Keeps an image, its mask and extra textures in GL as square tiles and uploads the ones a scene
 * needs. Attaching a picture puts it in a mip map; MakeSceneResident then picks a level, drops
 * that level's tiles outside the scene and uploads what is missing. It must run before drawing,
 * which looks tiles up at the level it left in m_currentLevel. Image and mask tiles belong to one
 * layer, while the extra textures sit in a static list used by the layers of the same GL context.
 */
#include "engine/LumakTexLayer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/LumakGLDrawUtils.h"
#include "engine/LumakGLErrors.h"
#include "platform/WindowFramebuffer.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

std::vector<std::unique_ptr<LumakTexRec>> LumakTexLayer::m_multiTextures;

namespace {

constexpr int kTile = LumakTexLayer::kTileSize;
constexpr float kTileInverse = 1.0f / float(kTile);

std::unique_ptr<LumakImageMipMap> NewMipMap() {
    return std::unique_ptr<LumakImageMipMap>(new (std::nothrow) LumakImageMipMap);
}

// The number of tiles that hold `extent` pixels.
int TileCount(int extent) {
    return extent <= 0 ? 0 : (extent + kTile - 1) / kTile;
}

}  // namespace

LumakTexLayer::LumakTexLayer() {
    m_scratchTile.scene = LumakScene(0.0f, 0.0f, float(kTile), float(kTile));
    m_scratchTile.hasAlpha = true;
    if (const int error = m_scratchTile.alloc(2, 4)) LUMAK_LOG_ERROR(error);
    if (const int error = InitMaskMachinery()) LUMAK_LOG_ERROR(error);
    // The context its composite texture and framebuffers were made in.
    m_glContext = LumakGLContext::Current();
}

LumakTexLayer::~LumakTexLayer() {
    // A record must not outlive the layer it names as owner.
    std::erase_if(m_multiTextures, [this](const std::unique_ptr<LumakTexRec>& record) {
        if (record->owner != this) return false;
        record->Release();
        return true;
    });
    Reset();
}

// Deletes no GL object: texture and framebuffer names are forgotten, not given back. Release does
// the deleting, so it has to come first when the layer's tiles, composite texture and framebuffers
// are to be freed.
void LumakTexLayer::Reset() {
    m_id = -1;
    m_opacity = 1.0f;
    m_visible = true;
    m_opaqueTexels = false;
    m_swizzleTouched = false;
    m_imageMipMap.reset();
    m_maskMipMap.reset();
    m_currentLevel = 0;
    m_glContext = LumakGLContext();
    m_compositeTexture = 0;
    m_framebuffers[0] = m_framebuffers[1] = 0;
    m_residentImageTiles.clear();
    m_residentMaskTiles.clear();
    m_scene = LumakScene();
}

// Objects whose name is already nonzero are kept, so a repeated call makes only what is missing.
// Without framebuffer support it makes nothing and reports success; DrawMaskedTile sees the zero
// names and shows the image unmasked.
int LumakTexLayer::InitMaskMachinery() {
    if (!LumakGLDrawUtils::hasFBOSupport()) return 0;
    if (m_compositeTexture == 0) {
        glGenTextures(1, &m_compositeTexture);
        glBindTexture(GL_TEXTURE_2D, m_compositeTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // The null pointer reserves kTile by kTile texels with undefined content, to be drawn into
        // by CombineIntoComposite. The internal format has alpha because that is where the mask's
        // effect is stored.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTile, kTile, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    }
    if (m_framebuffers[1] == 0) {
        glGenFramebuffers(1, &m_framebuffers[1]);
        plat::BindWindowFramebuffer();
        if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    }
    if (m_framebuffers[0] == 0) glGenFramebuffers(1, &m_framebuffers[0]);
    glBindTexture(GL_TEXTURE_2D, 0);
    plat::BindWindowFramebuffer();
    return LUMAK_CHECK_GL_ERROR();
}

int LumakTexLayer::Release() {
    const LumakGLContextUse use(m_glContext);
    if (const int error = ReleaseResidentImageTiles()) LUMAK_LOG_ERROR(error);
    const int result = ReleaseResidentMaskTiles();
    if (result != 0) LUMAK_LOG_ERROR(result);
    std::erase_if(m_multiTextures, [this](const std::unique_ptr<LumakTexRec>& record) {
        if (record->owner != this) return false;
        record->Release();
        return true;
    });
    // The window framebuffer is bound first so that none of the layer's own is in use when
    // deleted. If the context could not be used the deletions are skipped, but the names are
    // zeroed below all the same, so a second Release does not try them again.
    if (!use.Failed()) {
        plat::BindWindowFramebuffer();
        if (m_compositeTexture != 0) glDeleteTextures(1, &m_compositeTexture);
        for (unsigned& framebuffer : m_framebuffers)
            if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    }
    m_compositeTexture = 0;
    m_framebuffers[0] = m_framebuffers[1] = 0;
    return result;
}

LumakScene LumakTexLayer::GetFullScene() {
    return GetFullSceneAtLevel(m_currentLevel);
}

// The image's mip map comes before the mask's, and a layer with neither reports m_scene whatever
// the level. Otherwise the size is that of the level's own picture, which is what tile counts at
// that level need.
LumakScene LumakTexLayer::GetFullSceneAtLevel(int level) {
    LumakImageMipMap* mipMap = m_imageMipMap ? m_imageMipMap.get() : m_maskMipMap.get();
    if (!mipMap) return m_scene;
    LumakImageTile* image = mipMap->GetImageAtLevel(level);
    // A level the mip map cannot supply covers no pixel, so nothing is drawn from it.
    return image ? image->scene : LumakScene();
}

// Old tiles go first, since a tile cut from the earlier picture would otherwise be found again
// under the same row, column and level. A null image thus detaches the picture. Nothing is
// uploaded until MakeSceneResident runs.
int LumakTexLayer::AttachImage(LumakImageTile* image, LumakScene scene) {
    m_scene = scene;
    if (const int error = ReleaseResidentImageTiles()) LUMAK_LOG_ERROR(error);
    if (!image) return 0;
    m_imageMipMap = NewMipMap();
    if (!m_imageMipMap) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    const int error = m_imageMipMap->Init(image);
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

int LumakTexLayer::AttachImageMask(LumakImageTile* mask) {
    // Also sets m_currentLevel to 0, so after a mask change MakeSceneResident has to run before
    // image tiles of another level are found again.
    if (const int error = ReleaseResidentMaskTiles()) LUMAK_LOG_ERROR(error);
    if (!mask) return 0;
    m_maskMipMap = NewMipMap();
    if (!m_maskMipMap) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    const int error = m_maskMipMap->Init(mask);
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

// A record on the same unit is removed even if another layer owns it, and before the size check,
// so a unit can be replaced while the list is full. A null image only removes. When a later step
// fails, the unit is left without a texture.
int LumakTexLayer::AttachTexture(unsigned textureUnit, LumakImageTile* image) {
    auto same = std::find_if(m_multiTextures.begin(), m_multiTextures.end(),
                             [textureUnit](const auto& record) { return record->textureUnit == textureUnit; });
    if (same != m_multiTextures.end()) {
        (*same)->Release();
        m_multiTextures.erase(same);
    }
    if (!image) return 0;
    if (m_multiTextures.size() >= kMaxMultiTextures) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    auto record = std::make_unique<LumakTexRec>();
    record->textureUnit = textureUnit;
    record->owner = this;
    record->mipMap = NewMipMap();
    if (!record->mipMap) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    if (const int error = record->mipMap->Init(image)) {
        record->Release();
        LUMAK_LOG_ERROR(error);
        return error;
    }
    // Added only once its mip map is initialised, so loops over the shared list can use
    // record->mipMap without a null test.
    m_multiTextures.push_back(std::move(record));
    return 0;
}

int LumakTexLayer::ReplaceImage(LumakImageTile* image, LumakScene scene) {
    if (!image) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    if (!m_imageMipMap) return AttachImage(image, scene);
    // Not done through ReleaseResidentImageTiles, because that would also destroy the mip map that
    // is about to take the new picture.
    for (const LumakTexTile& tile : m_residentImageTiles) ReleaseResidentTile(tile);
    m_residentImageTiles.clear();
    const int error = m_imageMipMap->ReplaceTopLevelImage(image);
    if (error != 0) LUMAK_LOG_ERROR(error);
    return error;
}

// Uploads nothing itself. Dirty tiles keep their texture names and are written again when
// MakeSceneResident next covers them; all levels are marked because the smaller ones are made from
// the top one.
void LumakTexLayer::ImageChanged() {
    if (m_imageMipMap) m_imageMipMap->TopLevelChanged();
    for (LumakTexTile& tile : m_residentImageTiles) tile.dirty = true;
}

LumakImageMipMap* LumakTexLayer::GetTextureMipMap(unsigned textureUnit) {
    for (const auto& record : m_multiTextures)
        if (record->textureUnit == textureUnit) return record->mipMap.get();
    return nullptr;
}

LumakTexTileList* LumakTexLayer::GetRegidentTextureTileList(unsigned textureUnit) {
    for (const auto& record : m_multiTextures)
        if (record->textureUnit == textureUnit) return &record->residentTiles;
    return nullptr;
}

// The pointer refers to the entry inside the list, so it must not be used once that tile is
// removed. Null is a normal answer: MakeImageTileResident takes it as the sign to add the tile.
LumakTexTile* LumakTexLayer::GetResidentTile(LumakTexTileList& list, int row, int col, int level) {
    for (LumakTexTile& tile : list)
        if (tile.IsTile(row, col, level)) return &tile;
    return nullptr;
}

bool LumakTexLayer::IsTileResident(LumakTexTileList& list, int row, int col, int level) {
    return GetResidentTile(list, row, col, level) != nullptr;
}

bool LumakTexLayer::IsImageTileResident(int row, int col, int level) {
    return IsTileResident(m_residentImageTiles, row, col, level);
}

bool LumakTexLayer::IsMaskTileResident(int row, int col, int level) {
    return IsTileResident(m_residentMaskTiles, row, col, level);
}

LumakScene LumakTexLayer::GetSceneFromTileRowCol(int row, int col) {
    return LumakScene(float(kTile * col), float(kTile * row), float(kTile), float(kTile));
}

// Both ends are inclusive. With kTile at 256, pixel indices from 300 to an end of 512 give first =
// int(1.17) = 1 and last = ceil(2.0) - 1 = 1, so one tile; without the - 1, an end on a tile
// border would bring in the next tile. Negative results become 0, and the upper limit is left to
// CoveredTileRect.
VRect LumakTexLayer::SceneToTexTileRect(const LumakScene& scene) {
    auto first = [](float position, float mag) {
        return int(float(LumakScene::pixelIndex(position, mag)) * kTileInverse);
    };
    auto last = [](float position, float size, float mag) {
        return int(std::ceil(float(LumakScene::pixelIndex(position + size, mag)) * kTileInverse)) - 1;
    };
    VRect rect;
    rect.top = std::max(0, first(scene.y, scene.magY));
    rect.left = std::max(0, first(scene.x, scene.magX));
    rect.bottom = std::max(0, last(scene.y, scene.height, scene.magY));
    rect.right = std::max(0, last(scene.x, scene.width, scene.magX));
    return rect;
}

// The larger magnification picks one level for both directions. MakeSceneResident and
// PushLevelTransform both ask here, so the same scene gets the same level for upload and for
// drawing.
int LumakTexLayer::LevelForScene(const LumakScene& scene) {
    return std::clamp(LumakUtils::magToLevel(std::max(scene.magY, scene.magX)), 0, kMaxLevel);
}

LumakScene LumakTexLayer::SceneAtLevel(const LumakScene& scene, int level) {
    const float mag = LumakUtils::levelToMag(level);
    return LumakScene(scene.x, scene.y, scene.width, scene.height, mag, mag);
}

VRect LumakTexLayer::CoveredTileRect(const LumakScene& sceneAtLevel, int level) {
    // A layer without image or mask spans its own scene seen at the level.
    const bool hasPixels = m_imageMipMap || m_maskMipMap;
    const LumakScene full = hasPixels ? GetFullSceneAtLevel(level) : SceneAtLevel(m_scene, level);
    VRect rect = SceneToTexTileRect(sceneAtLevel);
    // Tiles beyond the image hold no pixel: uploading them would read outside its rows.
    rect.bottom = std::min(rect.bottom, TileCount(full.pixelHeight()) - 1);
    // For a kTile of 256, an image 600 pixels wide has 3 tiles, so right is at most 2. No pixels
    // give -1, and loops from left to right then do not run at all.
    rect.right = std::min(rect.right, TileCount(full.pixelWidth()) - 1);
    return rect;
}

uint64_t LumakTexLayer::GetResidentTileByteCount() {
    auto bytes = [this](LumakTexTileList& list, LumakImageMipMap* mipMap) -> uint64_t {
        LumakImageTile* image = mipMap ? mipMap->GetImageAtLevel(m_currentLevel) : nullptr;
        if (!image) return 0;
        // Edge tiles count as full ones: 4 planes of 1 byte at a kTile of 256 make 4 * 1 * 256 *
        // 256 = 262144 bytes. The cast comes first so that the product is formed in 64 bits.
        const uint64_t perTile = uint64_t(image->planes) * image->bytesPerChannel * kTile * kTile;
        return perTile * std::count_if(list.begin(), list.end(),
                                       [](const LumakTexTile& tile) { return tile.texture != 0; });
    };
    uint64_t total = bytes(m_residentImageTiles, m_imageMipMap.get()) +
                     bytes(m_residentMaskTiles, m_maskMipMap.get());
    for (const auto& record : m_multiTextures)
        if (record->owner == this) total += bytes(record->residentTiles, record->mipMap.get());
    return total;
}

// glGenTextures only reserves a name; the texels come from FillTile. The tile goes to the front
// because the mask and extra texture paths fill list.front() right after this call. Duplicates are
// not checked, so a caller has to look the tile up first.
unsigned LumakTexLayer::AddResidentTile(LumakTexTileList& list, int row, int col, int level) {
    LumakTexTile tile;
    glGenTextures(1, &tile.texture);
    tile.row = row;
    tile.col = col;
    tile.level = level;
    list.push_front(tile);
    return tile.texture;
}

unsigned LumakTexLayer::AddResidentImageTile(int row, int col, int level) {
    return AddResidentTile(m_residentImageTiles, row, col, level);
}

unsigned LumakTexLayer::AddResidentMaskTile(int row, int col, int level) {
    return AddResidentTile(m_residentMaskTiles, row, col, level);
}

void LumakTexLayer::DeleteTileTexture(const LumakGLContext& context, const void* holder,
                                      const LumakTexTile& tile) {
    // Without a context of its own the tile was made in the current one.
    const LumakGLContextUse use(context);
    // In another context the name may be a texture of that context's own.
    if (use.Failed()) return;
    // A name never filled (its pixels were not ready while it was resident) is given back as well.
    if (!tile.filled || glIsTexture(tile.texture)) {
        glDeleteTextures(1, &tile.texture);
        return;
    }
    LumakErrors::LogEntry("LumakTexLayer::ReleaseResidentTile(0x%04x)> %d is NOT a texture!\n",
                          unsigned(reinterpret_cast<uintptr_t>(holder) & 0xFFFF), tile.texture);
}

int LumakTexLayer::ReleaseResidentTile(const LumakTexTile& tile) {
    DeleteTileTexture(m_glContext, this, tile);
    return 0;
}

int LumakTexLayer::ReleaseTileList(LumakTexTileList& list) {
    int result = 0;
    for (const LumakTexTile& tile : list) {
        result = ReleaseResidentTile(tile);
        if (result != 0) LUMAK_LOG_ERROR(result);
    }
    list.clear();
    return result;
}

int LumakTexLayer::ReleaseResidentImageTiles() {
    const int result = ReleaseTileList(m_residentImageTiles);
    m_imageMipMap.reset();
    m_currentLevel = 0;
    return result;
}

int LumakTexLayer::ReleaseResidentMaskTiles() {
    const int result = ReleaseTileList(m_residentMaskTiles);
    m_maskMipMap.reset();
    m_currentLevel = 0;
    return result;
}

int LumakTexLayer::RemoveAllResidentImageTile() {
    return ReleaseTileList(m_residentImageTiles);
}

int LumakTexLayer::ReleaseResidentTilesAtLevel(int level) {
    m_residentImageTiles.remove_if([this, level](const LumakTexTile& tile) {
        if (tile.level != level) return false;
        ReleaseResidentTile(tile);
        return true;
    });
    if (level >= 1 && m_imageMipMap) return m_imageMipMap->ReleaseImageAtLevel(level);
    return 0;
}

int LumakTexLayer::RetainTile(LumakTexTileList& list, int row, int col, int level) {
    LumakTexTile* tile = GetResidentTile(list, row, col, level);
    if (!tile) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    ++tile->retainCount;
    return 0;
}

int LumakTexLayer::ReleaseTile(LumakTexTileList& list, int row, int col, int level) {
    LumakTexTile* tile = GetResidentTile(list, row, col, level);
    if (!tile) {
        LUMAK_LOG_ERROR(kLumakErrBadParameter);
        return kLumakErrBadParameter;
    }
    --tile->retainCount;
    return 0;
}

void LumakTexLayer::Invalidate(int, int, int) {}

// The owner may be another layer. Tile names are valid only in the context they were made in, so
// an extra texture is used only by layers whose context equals its owner's.
bool LumakTexLayer::SharesContextWith(const LumakTexRec& record) const {
    return record.owner && record.owner->m_glContext == m_glContext;
}

// Only the given level is compared, as the same row and column cover another area at another
// level. An empty rect, with bottom or right at -1, drops all tiles of the level.
void LumakTexLayer::DropTilesOutside(LumakTexTileList& list, const VRect& rect, int level) {
    list.remove_if([this, &rect, level](const LumakTexTile& tile) {
        const bool inside = tile.row >= rect.top && tile.row <= rect.bottom &&
                            tile.col >= rect.left && tile.col <= rect.right;
        if (tile.level != level || inside) return false;
        if (const int error = ReleaseResidentTile(tile)) LUMAK_LOG_ERROR(error);
        return true;
    });
}

// Has to run with the drawing context current, as the tiles are made there. The first error ends
// the loop; tiles uploaded before it stay in their lists.
int LumakTexLayer::MakeSceneResident(LumakScene scene) {
    const int level = LevelForScene(scene);
    m_currentLevel = level;
    LumakImageTile* image = m_imageMipMap ? m_imageMipMap->GetImageAtLevel(level) : nullptr;
    LumakImageTile* mask = m_maskMipMap ? m_maskMipMap->GetImageAtLevel(level) : nullptr;
    const VRect rect = CoveredTileRect(SceneAtLevel(scene, level), level);

    // The context first, so that the extra textures dropped below are those of this context.
    m_glContext = LumakGLContext::Current();
    DropTilesOutside(m_residentImageTiles, rect, level);
    DropTilesOutside(m_residentMaskTiles, rect, level);
    for (const auto& record : m_multiTextures)
        if (SharesContextWith(*record)) DropTilesOutside(record->residentTiles, rect, level);

    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int col = rect.left; col <= rect.right; ++col) {
            int error = image ? MakeImageTileResident(image, row, col, level) : 0;
            if (error == 0 && mask) error = MakeMaskTileResident(mask, row, col, level);
            if (error == 0) error = MakeMultiTexturesResident(row, col, level);
            if (error != 0) {
                LUMAK_LOG_ERROR(error);
                return error;
            }
        }
    }
    return 0;
}

// Uploads a tile that is new or dirty. Pixels that are not ready are no error: the tile stays in
// the list as dirty, so the next MakeSceneResident that covers it tries again.
int LumakTexLayer::MakeImageTileResident(LumakImageTile* image, int row, int col, int level) {
    LumakTexTile* tile = GetResidentTile(m_residentImageTiles, row, col, level);
    if (tile && !tile->dirty) return 0;
    if (!tile) {
        AddResidentImageTile(row, col, level);
        tile = GetResidentTile(m_residentImageTiles, row, col, level);
    }
    const int error = FillTile(*tile, image);
    if (error == kLumakErrTileNotReady) {
        tile->dirty = true;
        return 0;
    }
    if (error == 0) tile->dirty = false;
    return error;
}

int LumakTexLayer::FillTile(LumakTexTile& tile, LumakImageTile* image) {
    const int error = WriteToVRAM(image, tile.row, tile.col, tile.texture);
    // Set only after a successful write and not cleared by a failed one, so DeleteTileTexture can
    // expect GL to know the name as a texture.
    if (error == 0) tile.filled = true;
    return error;
}

int LumakTexLayer::MakeMaskTileResident(LumakImageTile* mask, int row, int col, int level) {
    if (IsMaskTileResident(row, col, level)) return 0;
    AddResidentMaskTile(row, col, level);
    return FillTile(m_residentMaskTiles.front(), mask);
}

// Covers the records of all layers in this context, the same set LoadMultiTextures draws with.
// They use the image's row, column and level, so one quad's texture coordinates fit them all.
int LumakTexLayer::MakeMultiTexturesResident(int row, int col, int level) {
    for (const auto& record : m_multiTextures) {
        if (!SharesContextWith(*record) || IsTileResident(record->residentTiles, row, col, level))
            continue;
        LumakImageTile* image = record->mipMap->GetImageAtLevel(level);
        AddResidentTile(record->residentTiles, row, col, level);
        if (const int error = FillTile(record->residentTiles.front(), image)) return error;
    }
    return 0;
}

void LumakTexLayer::DebugDumpLayer() {
    LumakErrors::LogEntry("LumakTexLayer::DebugDumpLayer> id = %d, opacity = %f, visible = %s, level = %d\n",
                          m_id, double(m_opacity), m_visible ? "TRUE" : "FALSE", m_currentLevel);
    LumakErrors::LogEntry("LumakTexLayer::DebugDumpLayer> scene = {%f, %f, %f, %f} at %f x %f\n",
                          double(m_scene.x), double(m_scene.y), double(m_scene.width),
                          double(m_scene.height), double(m_scene.magX), double(m_scene.magY));
    for (LumakTexTileList* list : {&m_residentImageTiles, &m_residentMaskTiles}) {
        const char* kind = list == &m_residentImageTiles ? "image" : "mask";
        for (const LumakTexTile& tile : *list)
            LumakErrors::LogEntry("LumakTexLayer::DebugDumpLayer> %s tile %u (%d, %d, %d) %s a texture\n",
                                  kind, tile.texture, tile.row, tile.col, tile.level,
                                  glIsTexture(tile.texture) ? "is" : "is NOT");
    }
}

void LumakTexLayer::DebugDumpResidentTiles() {
    for (LumakTexTileList* list : {&m_residentImageTiles, &m_residentMaskTiles})
        for (const LumakTexTile& tile : *list)
            LumakErrors::LogEntry("LumakTexLayer::DebugDumpResidentTiles> row %d, col %d, level %d\n",
                                  tile.row, tile.col, tile.level);
}

void LumakTexLayer::DebugTestTextures() {
    for (LumakTexTileList* list : {&m_residentImageTiles, &m_residentMaskTiles})
        for (const LumakTexTile& tile : *list)
            LumakErrors::LogEntry("LumakTexLayer::DebugTestTextures> %u %s a texture\n", tile.texture,
                                  glIsTexture(tile.texture) ? "is" : "is NOT");
}

// The preview's full-size render: the effect through the compositor, 256 x 256 tiles at a time,
// drawn off screen and read back into an image cache.

#include "dialog/KVPreviewView.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dialog/KVProgressDialog.h"
#include "dialog/KVRenderCoverage.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurImageTile.h"
#include "engine/KVShapeBlurMipMap.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/LumakGLDrawUtils.h"
#include "engine/LumakGLErrors.h"
#include "platform/WindowFramebuffer.h"
#include "shared/LumakBlitter.h"
#include "shared/LumakErrors.h"
#include "shared/LumakGLContext.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

namespace {

constexpr int kTile = 256;
constexpr long kFullSizeDelaySeconds = 3;
constexpr long kFittedDelaySeconds = 1000;
constexpr int kBoxAndRadialVersion = 1;
constexpr int kRGBMode = 3;
constexpr int kRGBPlanes = 3;
constexpr int kFramebufferIncomplete = 1017;

// Seconds since `start`, added to `total`; the clock restarts.
void AddElapsed(std::chrono::steady_clock::time_point& start, double& total)
{
    const auto now = std::chrono::steady_clock::now();
    total += std::chrono::duration<double>(now - start).count();
    start = now;
}

int Logged(int err)
{
    if (err)
        LUMAK_LOG_ERROR(err);
    return err;
}

// 8- or 16-bit RGB with at most one extra channel: what the read-back formats cover.
bool IsRenderable(const LumakPSImageCache& cache)
{
    return cache.Get8BitImageMode() == kRGBMode && cache.planes == kRGBPlanes &&
           (cache.extraChannels == 0 || cache.extraChannels == 1) &&
           (cache.bytesPerChannel == 1 || cache.bytesPerChannel == 2);
}

int RefuseCache(const LumakPSImageCache& cache)
{
    LumakErrors::LogEntry("KVPreviewView::ReadImage> only RGB images are rendered (mode %d, %d planes, "
                          "%d extra channels, %d bytes per channel)\n",
                          int(cache.imageMode), int(cache.planes), int(cache.extraChannels),
                          int(cache.bytesPerChannel));
    return Logged(kLumakErrBadParameter);
}

// The fitted magnification: never above 1, and never so small that a side has no pixel.
float FitMagnification(int width, int height, int size)
{
    return float(std::min({1.0, double(size) / double(width), double(size) / double(height)}));
}

int Extent(float position, float length, float magnification)
{
    return std::max(1, LumakScene::pixelExtent(position, length, magnification));
}

// What drawing the image as if opaque needs.
bool HasTextureSwizzle()
{
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return LumakGLDrawUtils::extensionsInclude(extensions, {"GL_ARB_texture_swizzle"}) ||
           LumakGLDrawUtils::extensionsInclude(extensions, {"GL_EXT_texture_swizzle"});
}

// Saves the pack state that the read-back changes, and puts it back.
class PackState {
public:
    PackState()
    {
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows_);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels_);
    }
    ~PackState()
    {
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength_);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_PACK_SKIP_ROWS, skipRows_);
        glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels_);
    }
    PackState(const PackState&) = delete;
    PackState& operator=(const PackState&) = delete;

private:
    GLint rowLength_ = 0, alignment_ = 4, skipRows_ = 0, skipPixels_ = 0;
};

// The texture's full range read back into the host's 0..32768.
void ToHostRange(LumakImageTile& tile, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        auto* samples = reinterpret_cast<uint16_t*>(tile.bits(y));
        for (int i = 0; i < width * tile.planes; ++i)
            samples[i] = uint16_t((samples[i] + 1u) / 2u);
    }
}

// Each pixel keeps the cache's own alpha: the composite's alpha is not the image's.
void KeepCacheAlpha(LumakImageTile& tile, const LumakPSImageCache& cache, VRect area)
{
    const size_t sample = size_t(cache.bytesPerChannel);
    const size_t alpha = size_t(kRGBPlanes) * sample;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* from = cache.GetData(y) + size_t(area.left) * cache.pixelStride + alpha;
        uint8_t* to = tile.bits(y - area.top) + alpha;
        for (int x = area.left; x < area.right; ++x, from += cache.pixelStride, to += tile.stride)
            std::memcpy(to, from, sample);
    }
}

// Some colour sample of the area is not 0.
bool AnyColourSample(const LumakPSImageCache& cache, int width, int height)
{
    const size_t colourBytes = size_t(kRGBPlanes) * size_t(cache.bytesPerChannel);
    for (int y = 0; y < height; ++y) {
        const uint8_t* pixel = cache.GetData(y);
        for (int x = 0; x < width; ++x, pixel += cache.pixelStride)
            if (std::any_of(pixel, pixel + colourBytes, [](uint8_t byte) { return byte != 0; }))
                return true;
    }
    return false;
}

// For the tests that drive the real programs: a tile pass that meets a GL error, and one that draws
// nothing, so that the render's guards can be seen to hold.
bool TestSwitch(const char* name)
{
    return std::getenv(name) != nullptr;
}

} // namespace

// The render of a tile and, for an image that is not opaque, the grain and the vignette alone over
// black and over white.
struct KVPreviewView::RenderTiles {
    LumakImageTile image;
    LumakImageTile overBlack;
    LumakImageTile overWhite;
};

// The off-screen framebuffer of the tiles (or the view's own without framebuffer objects); the
// window's framebuffer is bound again and the objects deleted on every exit.
class KVPreviewView::RenderTarget {
public:
    int Create(KVPreviewView& view, bool alpha)
    {
        if (!LumakGLDrawUtils::hasFBOSupport()) {
            plat::BindWindowFramebuffer();
            return 0;
        }
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, alpha ? GL_RGBA8 : GL_RGB8, kTile, kTile);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
        if (view.RenderFramebufferStatus() != GL_FRAMEBUFFER_COMPLETE) {
            LumakErrors::LogEntry("KVPreviewView::ReadImage> the render framebuffer is incomplete\n");
            return Logged(kFramebufferIncomplete);
        }
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return 0;
    }
    ~RenderTarget()
    {
        if (framebuffer_ == 0 && renderbuffer_ == 0)
            return;
        plat::BindWindowFramebuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &renderbuffer_);
        glDeleteFramebuffers(1, &framebuffer_);
    }

private:
    GLuint framebuffer_ = 0;
    GLuint renderbuffer_ = 0;
};

unsigned KVPreviewView::RenderFramebufferStatus()
{
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

int KVPreviewView::ReadImage(LumakPSImageCache*& cache, int size)
{
    KVProgressDialog progress;
    m_readImageTimes = {};
    // Without its pane the view has no OpenGL context to draw with.
    if (!m_view || !m_model) {
        LumakErrors::LogEntry("KVPreviewView::ReadImage> the preview has no pane or no model\n");
        return Logged(kLumakErrPrerequisite);
    }
    const int imageWidth = Extent(m_scene.x, m_scene.width, 1.0f);
    const int imageHeight = Extent(m_scene.y, m_scene.height, 1.0f);
    const float m = size > 0 ? FitMagnification(imageWidth, imageHeight, size) : 1.0f;
    const int width = Extent(m_scene.x, m_scene.width, m);
    const int height = Extent(m_scene.y, m_scene.height, m);
    if (const int err = PrepareCache(cache, size, width, height))
        return err;
    const int channels = cache->planes + cache->extraChannels;
    RenderTiles tiles;
    for (LumakImageTile* tile : {&tiles.image, &tiles.overBlack, &tiles.overWhite}) {
        tile->scene = LumakScene(0, 0, kTile, kTile);
        tile->hasAlpha = channels == 4;
        if (tile != &tiles.image && !tile->hasAlpha)
            continue;
        if (const int err = tile->alloc(cache->bytesPerChannel, channels))
            return Logged(err);
    }
    if (const int err = MakeContextCurrent())
        return err;
    // A view that never refreshed has no layers yet: an empty render would pass for the effect.
    if (m_renderer.LayersToBuild())
        if (const int err = m_renderer.Refresh(0))
            return err;
    // Without its programs the composite would draw the plain image, or nothing.
    if (const int err = m_renderer.CheckPrograms())
        return err;
    struct InteractiveAgain {
        KVPreviewView& view;
        ~InteractiveAgain() { view.SetInteractiveFlags(); }
    } interactiveAgain{*this};
    RenderTarget target;
    if (const int err = target.Create(*this, channels == 4))
        return err;
    if (const int err = WaitForLensBlur(progress, m, size))
        return err;
    SetRenderFlags(size > 0, channels == 4 && HasTextureSwizzle());
    // At full size the render lands on the image's own pixels: a picture that held something and
    // reads back empty was never drawn.
    const bool heldPixels = size <= 0 && AnyColourSample(*cache, width, height);
    for (const VRect& area : RenderTileAreas(width, height))
        if (const int err = RenderTile(*cache, tiles, m, area))
            return err;
    if (heldPixels && !AnyColourSample(*cache, width, height)) {
        LumakErrors::LogEntry("KVPreviewView::ReadImage> the render read back nothing\n");
        return Logged(kLumakErrUnexpected);
    }
    return 0;
}

int KVPreviewView::PrepareCache(LumakPSImageCache*& cache, int size, int width, int height)
{
    if (cache)
        return IsRenderable(*cache) ? 0 : RefuseCache(*cache);
    LumakPSImageCache* original = nullptr;
    if (const int err = m_model->GetOriginalImage(original))
        return Logged(err);
    if (!original)
        return Logged(kLumakErrOutOfMemory);
    if (!IsRenderable(*original))
        return RefuseCache(*original);
    cache = new (std::nothrow) LumakPSImageCache(-1, false);
    if (!cache)
        return Logged(kLumakErrOutOfMemory);
    const int err = size > 0 ? cache->Create(original->Get8BitImageMode(), width, height, 1, original->planes, 0, 0, 0)
                             : cache->Create(original, nullptr, 100);
    return Logged(err);
}

int KVPreviewView::WaitForLensBlur(KVProgressDialog& progress, float magnification, int size)
{
    auto* layer = dynamic_cast<KVShapeBlurTexLayer*>(m_renderer.LensBlurLayer());
    if (!layer || Model()->BlurVersion == kBoxAndRadialVersion)
        return 0;
    const LumakGLContext context = LumakGLContext::Current();
    const int level = std::clamp(LumakUtils::magToLevel(magnification), 0, LumakTexLayer::kMaxLevel);
    auto start = std::chrono::steady_clock::now();
    layer->RenderMipTile(level);
    const int waited = progress.RunDialog(size > 0 ? kFittedDelaySeconds : kFullSizeDelaySeconds,
                                          ReadImageIdleProc, layer);
    context.Restore();
    AddElapsed(start, m_readImageTimes.lensBlurWait);
    if (waited)
        return Logged(waited);
    // A segment can leave its queue without being computed: drawing it would write the original.
    // A level without pixels (a side fitted below one pixel at that level) has nothing to draw.
    const KVShapeBlurMipMap* mipMap = layer->BlurMipMap();
    if (mipMap && mipMap->ExistingLevel(level) && layer->CheckLevelComputed(level)) {
        LumakErrors::LogEntry("KVPreviewView::ReadImage> the lens blur of level %d was not computed\n", level);
        return Logged(kLumakErrTileNotReady);
    }
    return 0;
}

int KVPreviewView::ReadImageIdleProc(void* context, double* fraction)
{
    auto* layer = static_cast<KVShapeBlurTexLayer*>(context);
    KVShapeBlurMipMap* mipMap = layer ? layer->BlurMipMap() : nullptr;
    KVShapeBlurImageTile* level = mipMap ? mipMap->ExistingLevel(layer->GetCurrentLevel()) : nullptr;
    const int total = level ? level->SegmentRows() * level->SegmentCols() : 0;
    if (total <= 0) {
        *fraction = 1.0;
        return 0;
    }
    const int queued = std::min(layer->CountQueuedSegments(), total);
    *fraction = double(total - queued) / double(total);
    return 0;
}

std::vector<VRect> KVPreviewView::RenderTileAreas(int width, int height)
{
    std::vector<VRect> areas;
    for (int top = 0; top < height; top += kTile)
        for (int left = 0; left < width; left += kTile)
            areas.push_back({top, left, std::min(top + kTile, height), std::min(left + kTile, width)});
    return areas;
}

int KVPreviewView::RenderTile(LumakPSImageCache& cache, RenderTiles& tiles, float magnification, VRect area)
{
    const int tw = area.right - area.left;
    const int th = area.bottom - area.top;
    const LumakScene scene(float(area.left) / magnification, float(area.top) / magnification,
                           float(tw) / magnification, float(th) / magnification, magnification, magnification);
    const bool wide = cache.bytesPerChannel == 2;
    if (const int err = DrawTile(scene, area, 0.0f, true, wide, tiles.image))
        return err;
    auto start = std::chrono::steady_clock::now();
    if (tiles.image.hasAlpha) {
        if (KVRenderCoverage::AnyTransparent(cache, area)) {
            if (const int err = DrawTile(scene, area, 0.0f, false, wide, tiles.overBlack))
                return err;
            if (const int err = DrawTile(scene, area, 1.0f, false, wide, tiles.overWhite))
                return err;
            start = std::chrono::steady_clock::now();
            KVRenderCoverage::KeepCoverage(tiles.image, tiles.overBlack, tiles.overWhite, cache, area);
        } else {
            KeepCacheAlpha(tiles.image, cache, area);
        }
    }
    AddElapsed(start, m_readImageTimes.readBack);
    const VRect source{0, 0, th, tw};
    const int copied = LumakBlitter::blit(kBlitNearest, &cache, &tiles.image, area, source);
    AddElapsed(start, m_readImageTimes.blit);
    return Logged(copied);
}

int KVPreviewView::DrawTile(const LumakScene& tileScene, VRect area, float clear, bool imageLayers, bool wide,
                            LumakImageTile& tile)
{
    const int tw = area.right - area.left;
    const int th = area.bottom - area.top;
    LumakScene scene = tileScene;
    auto start = std::chrono::steady_clock::now();
    glViewport(0, 0, tw, th);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y upward: the first row read back is the tile's top row.
    glOrtho(0, tw, 0, th, 1, -1);
    glTranslatef(-float(area.left), -float(area.top), 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(clear, clear, clear, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned long failures = LumakGLErrors::FailureCount();
    if (TestSwitch("KESTROVANE_TEST_GL_ERROR_IN_RENDER"))
        glEnable(GL_NONE);
    m_renderer.imageLayers = imageLayers;
    if (!TestSwitch("KESTROVANE_TEST_RENDER_DRAWS_NOTHING"))
        m_renderer.Draw(scene, GL_LINEAR);
    m_renderer.imageLayers = true;
    AddElapsed(start, m_readImageTimes.draw);
    {
        PackState pack;
        // Rows land 256 pixels apart, as the tile holds them, whatever the tile's width.
        glPixelStorei(GL_PACK_ROW_LENGTH, kTile);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glReadPixels(0, 0, tw, th, tile.planes == 4 ? GL_RGBA : GL_RGB, wide ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE,
                     tile.bits(0));
    }
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        LumakErrors::LogEntry("KVPreviewView::ReadImage> reading a tile back failed (GL error 0x%x)\n", error);
        return Logged(kLumakErrUnexpected);
    }
    if (LumakGLErrors::FailureCount() != failures) {
        LumakErrors::LogEntry("KVPreviewView::ReadImage> OpenGL failed while drawing a tile\n");
        return Logged(kLumakErrUnexpected);
    }
    if (wide)
        ToHostRange(tile, tw, th);
    AddElapsed(start, m_readImageTimes.readBack);
    return 0;
}

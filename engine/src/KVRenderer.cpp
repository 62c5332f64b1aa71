// The compositor's layer stack: building it, showing and fading its layers, drawing them.

#include "engine/KVRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "engine/KVErrorAlert.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVRenderProgress.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "engine/KVShapeBlurThread.h"
#include "engine/KVTiledLayer.h"
#include "engine/LumakGLErrors.h"
#include "engine/LumakImageUtils.h"
#include "shared/KVFilterBuild.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

namespace {

// Table index i stands for the input i / 1023, so entry 0 is 0.0 and the last is 1.0. The divisor
// and the array size in MakeBrightnessContrastTable have to change with this.
constexpr int kLookupEntries = 1024;
constexpr unsigned kSelectionUnit = GL_TEXTURE0 + KVLensBlurLayer::kSelectionUnitIndex;
constexpr unsigned kBrushUnit = GL_TEXTURE0 + KVLensBlurLayer::kBrushUnitIndex;
// The BlurVersion that shows the box and radial layers; every other value shows the lens-blur
// layer.
constexpr int kBoxAndRadialVersion = 1;

// Hands the code back unchanged, so a return statement can log and pass it on in one step. Results
// of helpers that already log, such as AddImageLayers, are returned without it, to avoid a second
// entry for the same failure.
int Logged(int error)
{
    if (error != 0)
        LUMAK_LOG_ERROR(error);
    return error;
}

} // namespace

KVRenderer::KVRenderer()
{
    Reset();
}

KVRenderer::~KVRenderer()
{
    Dispose();
    // Dispose leaves this counted reference alone, so it has to be dropped here.
    LumakPSImageCache::Release(m_brushMask);
}

// Only overwrites members and frees nothing: on a renderer that has built its stack, Dispose must
// run first or the texture name is lost.
void KVRenderer::Reset()
{
    showOriginal = false;
    effectLayers = true;
    checkerboard = true;
    showMask = false;
    launchProgress = true;
    opaqueImageTexels = false;
    imageLayers = true;
    m_layersToBuild = true;
    m_boxAndRadialBlurred = false;
    m_requestedFocusBugCount = 0;
    m_compiledFocusBugCount = 0;
    m_focusBugProgramsTried = false;
    m_view = nullptr;
    m_model = nullptr;
    m_lensBlurLayer = nullptr;
    m_programs = Programs{};
    m_shaders = Shaders{};
    m_brightnessContrastTexture = 0;
    // Differs from the 0, 0 that Refresh passes when adjustments are off, so even then the first
    // update fills the new texture.
    m_lastBrightness = 100.0f;
    m_lastContrast = 100.0f;
    m_imageSize = Vec2{};
    m_maskParametersCopied = false;
    m_glContext = LumakGLContext();
}

// Stores borrowed pointers and builds nothing; the stack waits for the first Refresh, which makes
// the view's context current. Both objects must stay alive while the renderer uses them.
int KVRenderer::Init(KVMainDialogModel* model, LumakRendererView* view)
{
    m_model = model;
    m_view = view;
    return 0;
}

int KVRenderer::Dispose()
{
    // The texture belongs to the context the stack was built in, whichever is current now.
    const LumakGLContextUse use(m_glContext);
    if (m_brightnessContrastTexture != 0 && !use.Failed())
        glDeleteTextures(1, &m_brightnessContrastTexture);
    // Cleared even when the context could not be used, so a second Dispose does not try the name
    // again.
    m_brightnessContrastTexture = 0;
    // A borrowed pointer to a layer that the stack holds, cleared before the base class disposes
    // of the stack.
    m_lensBlurLayer = nullptr;
    return LumakRenderer::Dispose();
}

// --- Refresh --------------------------------------------------------------------------------------

int KVRenderer::Refresh(int bits)
{
    // An error here, while Draw quietly returns 0 in the same state.
    if (!m_model || !m_view)
        return Logged(kLumakErrBadParameter);
    // What the refresh makes (layers, textures, programs) belongs to the view's context, whichever
    // pane drew last.
    if (const int error = m_view->MakeContextCurrent())
        return error;
    LumakScene fullScene = m_view->GetScene();
    if (m_layersToBuild) {
        // A failed build leaves what it made and is not tried again.
        m_layersToBuild = false;
        // Recorded before the build, so that Dispose finds the right context even after a build
        // that stopped half-way.
        m_glContext = LumakGLContext::Current();
        if (const int error = BuildLayers(fullScene))
            return error;
    }
    SetFocusBugCount(m_model->focusBugCount);
    // The model's values are in hundredths: 25 becomes 0.25. Switching adjustments off still goes
    // through the update, with zeros, because the previous curve would otherwise stay in the
    // texture.
    if (m_model->ImageAdjustmentsEnabled)
        UpdateBrightnessContrastLUT(float(m_model->ImageBrightness) * 0.01f, float(m_model->ImageContrast) * 0.01f);
    else
        UpdateBrightnessContrastLUT(0.0f, 0.0f);
    SetProgramUniforms();
    // Null without effect layers, or when the build failed before the lens-blur layer was
    // inserted.
    if (m_lensBlurLayer) {
        if (bits & kRefreshLensBlur)
            m_lensBlurLayer->Invalidate(-1, -1, -1);
        if (bits & kRefreshBlurTable)
            m_lensBlurLayer->InvalidateBlurTable();
    }
    if (effectLayers)
        ReattachChangedBrushMask((bits & kRefreshBrushMask) != 0);
    return 0;
}

// Null both when progress is turned off and when none is installed, so callers need a single test.
KVRenderProgress* KVRenderer::Progress() const
{
    return launchProgress ? KVRenderProgress::Installed() : nullptr;
}

// Having no progress counts as success, which lets the build steps call this unconditionally.
int KVRenderer::ShowProgressMessage(const char* key) const
{
    KVRenderProgress* progress = Progress();
    if (!progress)
        return 0;
    return Logged(progress->SetMessage(KVStringUtils::GetUTF8(key)));
}

// The original image comes first because the colour profile is taken from it and the lens-blur
// layer is attached to it and inserted relative to it.
int KVRenderer::BuildLayers(LumakScene& fullScene)
{
    KVRenderProgress* progress = Progress();
    if (progress) {
        if (const int error = progress->Show())
            return Logged(error);
    }
    LumakPSImageCache* original = nullptr;
    if (const int error = AddImageLayers(original))
        return error;
    SetColorProfile(original);
    if (effectLayers) {
        if (const int error = BuildEffectLayers(fullScene))
            return error;
    }
    if (const int error = ShowProgressMessage("(STR_FINISHING_STARTUP_TASKS)"))
        return error;
    InitShaders();
    if (progress)
        progress->Hide();
    return 0;
}

// Shared by the first build and by RescaleImageLayers. `original` passes the model's cache back to
// the caller; BuildLayers needs it for the colour profile.
int KVRenderer::AddImageLayers(LumakPSImageCache*& original)
{
    if (const int error = AddSurroundingLayers())
        return error;
    if (const int error = ShowProgressMessage("(STR_CACHING_CURRENT_LAYER)"))
        return error;
    if (const int error = m_model->GetOriginalImage(original))
        return Logged(error);
    return Logged(AddLayerFromImageCache(kOriginalLayer, original, 1));
}

int KVRenderer::RescaleImageLayers(float scale)
{
    // Only the image layers are added again below, so a stack with effect layers, masks and
    // blurred images cannot be rescaled this way.
    if (effectLayers || !m_model)
        return Logged(kLumakErrBadParameter);
    SetImageScale(scale);
    // Nothing is built yet: the scale is kept and the first Refresh does the building.
    if (m_layersToBuild)
        return 0;
    // Calls the base version on purpose: this class's own Dispose would also clear the members
    // tied to the build.
    LumakRenderer::Dispose();
    LumakPSImageCache* original = nullptr;
    return AddImageLayers(original);
}

int KVRenderer::AddSurroundingLayers()
{
    if (!KVFilterBuild::Current().addsSurroundingLayers)
        return 0;
    if (const int error = ShowProgressMessage("(STR_GENERATING_COMPOSITE_LAYERS)"))
        return error;
    LumakPSImageCache* above = nullptr;
    LumakPSImageCache* below = nullptr;
    // Either cache may come back null, which means there is no layer on that side and is not an
    // error.
    if (const int error = m_model->GetSurroundingLayers(above, below))
        return Logged(error);
    if (below) {
        if (const int error = AddLayerFromImageCache(kHostLayersBelow, below, kLayerAtBack))
            return Logged(error);
    }
    if (above) {
        if (const int error = AddLayerFromImageCache(kHostLayersAbove, above, kLayerAtFront))
            return Logged(error);
    }
    return 0;
}

// Each step inserts its layer in front of the one added before it, so the order of the calls is
// fixed. The list ends up as vignette, grain, radial, box, lens, original from front to back, and
// Draw walks it from the other end.
int KVRenderer::BuildEffectLayers(LumakScene& fullScene)
{
    if (const int error = AddLensBlurLayer(fullScene))
        return error;
    if (const int error = AddBlurredLayer(kBoxBlurLayer, kLensBlurLayer, true))
        return error;
    if (const int error = AddBlurredLayer(kRadialBlurLayer, kBoxBlurLayer, false))
        return error;
    if (const int error = AddGrainLayer())
        return error;
    if (const int error = ShowProgressMessage("(STR_GENERATING_VIGNETTE_LAYER)"))
        return error;
    if (const int error = AddDefaultLayer(kVignetteLayer, fullScene, kGrainLayer))
        return Logged(error);
    // Has to follow AddLensBlurLayer: the masks are attached to that layer, and a failed lookup is
    // an error.
    if (const int error = AttachMasks())
        return error;
    // Only the name is made here. UpdateBrightnessContrastLUT does nothing while the name is 0,
    // and fills the texture later in the same Refresh.
    glGenTextures(1, &m_brightnessContrastTexture);
    return LUMAK_CHECK_GL_ERROR();
}

// Returns null when allocation fails, which AddLensBlurLayer turns into an out-of-memory error.
std::unique_ptr<KVLensBlurLayer> KVRenderer::MakeShapeBlurLayer(const KVMainDialogModel* model)
{
    return std::unique_ptr<KVLensBlurLayer>(new (std::nothrow) KVShapeBlurTexLayer(model));
}

int KVRenderer::AddLensBlurLayer(LumakScene& fullScene)
{
    // A maker that is not set and a maker that returns null end in the same error. Until the layer
    // is inserted the unique_ptr owns it, so an early return destroys it.
    std::unique_ptr<KVLensBlurLayer> layer = m_lensBlurLayerMaker ? m_lensBlurLayerMaker(m_model) : nullptr;
    if (!layer)
        return Logged(kLumakErrOutOfMemory);
    layer->SetShaderManager(&m_shaderManager);
    layer->SetID(kLensBlurLayer);
    // SetVisibilityFromModel decides at each draw whether it shows.
    layer->SetVisible(false);
    // Its extra textures (selection, brush) are bound by every layer of this context.
    layer->SetGLContext(LumakGLContext::Current());
    if (const int error = layer->AttachImage(FindLayer(kOriginalLayer), fullScene)) {
        layer->Release();
        return Logged(error);
    }
    // Taken before release() empties the unique_ptr; from here on the stack holds the layer and
    // this member only borrows it.
    m_lensBlurLayer = layer.get();
    InsertLayer(layer.release(), kOriginalLayer);
    return 0;
}

int KVRenderer::ApplyBlur(bool boxBlur)
{
    return boxBlur ? m_model->ApplyBoxBlur() : m_model->ApplyRadialBlur();
}

// Adds the layer whichever blur the model uses. When that is the lens blur, the expensive pass is
// skipped and m_boxAndRadialBlurred stays false, so the first draw after a switch to box and
// radial runs it through BlurBoxAndRadialLazily.
int KVRenderer::AddBlurredLayer(int id, int beforeId, bool boxBlur)
{
    LumakPSImageCache* image = nullptr;
    const int got = boxBlur ? m_model->GetBoxBlurredImage(image) : m_model->GetRadialBlurredImage(image);
    if (got != 0)
        return Logged(got);
    if (m_model->BlurVersion == kBoxAndRadialVersion) {
        // Set before the message and the blur, because a pane may paint while the progress window
        // shows and must not start the same work lazily.
        m_boxAndRadialBlurred = true;
        ShowProgressMessage(boxBlur ? "(STR_GENERATING_BLUR_LAYER)" : "(STR_GENERATING_RADIAL_BLUR_LAYER)");
        if (const int error = ApplyBlur(boxBlur))
            return Logged(error);
    }
    return Logged(AddLayerFromImageCache(id, image, beforeId));
}

int KVRenderer::AddGrainLayer()
{
    if (const int error = ShowProgressMessage("(STR_GENERATING_FILM_GRAIN_LAYER)"))
        return error;
    LumakPSImageCache* grain = nullptr;
    if (const int error = m_model->GetGrainNoiseImage(grain))
        return Logged(error);
    return Logged(AddLayerFromImageCache(kGrainLayer, grain, kRadialBlurLayer));
}

int KVRenderer::AttachMasks()
{
    LumakPSImageCache::Release(m_brushMask);
    LumakPSImageCache* brush = nullptr;
    if (const int error = m_model->GetMaskBrushCache(brush))
        return Logged(error);
    if (brush) {
        // The held reference keeps the cache alive, so the pointer comparison in
        // ReattachChangedBrushMask cannot mistake a new cache at a reused address for this one.
        ++brush->refCount;
        m_brushMask = brush;
        SetTextureFromImageCache(kBrushUnit, kLensBlurLayer, m_brushMask);
    }
    LumakPSImageCache* selection = nullptr;
    if (const int error = m_model->GetSelectionMask(selection))
        return Logged(error);
    // Unlike the brush mask, the selection is attached without keeping a reference to it.
    if (selection)
        SetTextureFromImageCache(kSelectionUnit, kLensBlurLayer, selection);
    return 0;
}

// Notices only that the model has switched to another cache object; strokes painted into the same
// cache do not count as a change here.
void KVRenderer::ReattachChangedBrushMask(bool attach)
{
    LumakPSImageCache* brush = nullptr;
    if (m_model->GetMaskBrushCache(brush) != 0 || !brush || brush == m_brushMask)
        return;
    // The new cache is retained before the old one is released, so the member moves from one live
    // reference to the next.
    ++brush->refCount;
    LumakPSImageCache::Release(m_brushMask);
    m_brushMask = brush;
    if (attach) {
        // The blur thread's mutex is held while the texture on the lens-blur layer is swapped.
        std::unique_lock lock(KVShapeBlurThread::sMutex);
        SetTextureFromImageCache(kBrushUnit, kLensBlurLayer, m_brushMask);
    }
}

int KVRenderer::SetTextureFromImageCache(unsigned textureUnit, int layerId, LumakPSImageCache* cache)
{
    LumakTexLayer* layer = FindLayer(layerId);
    if (!layer)
        return Logged(kLumakErrBadParameter);
    // A null cache is passed on as a null tile for that unit, without a conversion.
    if (!cache)
        return Logged(layer->AttachTexture(textureUnit, nullptr));
    LumakImageTile tile;
    if (const int error = ImageCacheToImageTile(cache, tile))
        return Logged(error);
    return Logged(layer->AttachTexture(textureUnit, &tile));
}

// Places the layer with the view's scene, or with the image's own scene when Init has not supplied
// a view.
int KVRenderer::AddTiledLayer(int id, LumakImageTile& image, int beforeId)
{
    auto* layer = new (std::nothrow) KVTiledLayer;
    if (!layer)
        return Logged(kLumakErrOutOfMemory);
    layer->SetShaderManager(&m_shaderManager);
    return Logged(AddNewLayer(layer, id, &image, m_view ? m_view->GetScene() : image.scene, beforeId));
}

// --- Draw -----------------------------------------------------------------------------------------

void KVRenderer::SetVisibilityFromModel()
{
    // The original is the base that everything else is blended over, so it starts visible at full
    // opacity in every mode.
    SetLayerVisible(kOriginalLayer, true);
    SetLayerOpacity(kOriginalLayer, 1.0f);
    if (!effectLayers)
        return;
    if (showOriginal) {
        // Relies on the layer ids being consecutive from vignette to lens blur, with the original
        // outside the range.
        for (int id = kVignetteLayer; id <= kLensBlurLayer; ++id)
            SetLayerVisible(id, false);
        return;
    }
    const bool boxAndRadial = m_model->BlurVersion == kBoxAndRadialVersion;
    // The two blur kinds keep separate amounts in the model.
    const float amount = boxAndRadial ? m_model->BlurAmount : m_model->BlurAmount2;
    SetLayerVisible(kVignetteLayer, true);
    SetLayerOpacity(kVignetteLayer, 1.0f);
    SetLayerVisible(kGrainLayer, m_model->GrainNoiseEnabled);
    SetLayerOpacity(kGrainLayer, 1.0f);
    SetLayerVisible(kBoxBlurLayer, boxAndRadial);
    SetLayerOpacity(kBoxBlurLayer, amount);
    SetLayerVisible(kRadialBlurLayer, boxAndRadial);
    // The radial layer lies over the box layer, so its opacity is its share of the mix: a blend of
    // 0.5 and an amount of 0.8 give 0.4, over a box layer at 0.8.
    SetLayerOpacity(kRadialBlurLayer, (boxAndRadial ? 1.0f : 0.0f) * m_model->BlurMotionBlend * amount);
    SetLayerVisible(kLensBlurLayer, !boxAndRadial);
    // Both images exist once the radial layer does; a draw before (a pane painting while the
    // build's progress window shows) leaves the blurs to the build.
    if (boxAndRadial && !m_boxAndRadialBlurred && LayerExists(kRadialBlurLayer))
        BlurBoxAndRadialLazily();
    // Comes last because it overrides the visibility set above, leaving only the vignette and
    // grain of the effect layers.
    if (!imageLayers)
        for (int id = kRadialBlurLayer; id <= kOriginalLayer; ++id)
            SetLayerVisible(id, false);
}

void KVRenderer::BlurBoxAndRadialLazily()
{
    // Set first, since panes can paint during the blurs and would otherwise enter here again. It
    // also means that a failed blur is not repeated at every draw.
    m_boxAndRadialBlurred = true;
    KVRenderProgress* progress = Progress();
    if (progress) {
        progress->Create();
        ShowProgressMessage("(STR_GENERATING_BLUR_LAYER)");
        progress->Show();
    }
    int error = ApplyBlur(true);
    ShowProgressMessage("(STR_GENERATING_RADIAL_BLUR_LAYER)");
    // The radial blur is skipped after a failed box blur, and that first error is the one reported
    // at the end, once the progress window is hidden.
    if (error == 0)
        error = ApplyBlur(false);
    // The progress window lets the panes paint: a draw during the blurs took tiles of the images
    // as they were.
    for (const int id : {kBoxBlurLayer, kRadialBlurLayer})
        FindLayer(id)->ImageChanged();
    if (progress)
        progress->Hide();
    KVErrorAlert::ShowForLumakErr(error);
}

int KVRenderer::Draw(LumakScene& scene, int filter)
{
    if (!m_model || !m_view)
        return 0;
    SetVisibilityFromModel();
    const LumakScene& whole = m_view->GetScene();
    // The size is that of the whole image at the level being drawn, not of `scene` alone: the
    // vertex shader divides positions by it to place focus bugs and vignette.
    const float mag = LumakUtils::levelToMag(LumakTexLayer::LevelForScene(scene));
    const Vec2 imageSize{float(LumakScene::pixelExtent(whole.x, whole.width, mag)),
                         float(LumakScene::pixelExtent(whole.y, whole.height, mag))};
    // The mask view draws only the original layer's area, with a program that outputs the mask
    // instead of the texels.
    if (showMask) {
        if (UseProgram(m_programs.showMask)) {
            UVarSetImageSize(imageSize.x, imageSize.y);
            SetSelectionUniforms();
        }
        DrawLayer(scene, kOriginalLayer, filter);
    } else {
        // The list runs front to back: the last layer is drawn first.
        const std::vector<LumakTexLayer*> layers = m_layers;
        // Walks a copy of the list, so a change to m_layers during a draw cannot invalidate these
        // iterators.
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
            const int id = (*layer)->GetID();
            if (id == kVignetteLayer && !VignetteLayerAddsAnything()) {
                // A full-frame pass of transparent pixels: the same image without it.
                (*layer)->SetGLContext(LumakGLContext::Current());
                continue;
            }
            // Selects the program, so it must come before DrawLayer. The first layer drawn is the
            // back-most one, the only one that may get the checkerboard.
            SetLayerUniforms(id, layer == layers.rbegin(), imageSize);
            (*layer)->SetOpaqueTexels(opaqueImageTexels && id >= kRadialBlurLayer && id <= kOriginalLayer);
            // A failing layer is logged inside, and the remaining layers are still drawn.
            DrawLayer(scene, id, filter);
        }
    }
    m_shaderManager.UseShaderProgram(0);
    return 0;
}

// The expression repeats the alpha factor of the vignette shader and must follow it: lightness
// 0.75 gives 0.5, lightness 0.5 gives 0. Without a vignette program the layer is kept, as that
// reasoning no longer applies.
bool KVRenderer::VignetteLayerAddsAnything() const
{
    // The vignette program draws only in the normal mode, and nothing at lightness 0.5.
    return m_programs.vignette == 0 ||
           (m_model->VignetteBlendMode == 0 && std::fabs(2.0f * (m_model->VignetteLightness - 1.0f) + 1.0f) > 0.0f);
}

// Sets uniforms of the program in use, so a successful UseProgram must come first. Whether a
// selection exists is static, shared by all models; the other two flags belong to this one.
void KVRenderer::SetSelectionUniforms()
{
    UVarSetSelectionMaskParams(KVMainDialogModel::m_hasSelectionMask, m_model->SelectionMaskAsDofMask,
                               m_model->InvertSelectionMask);
}

// When a program cannot be used its uniforms are skipped. Layers without a case of their own, such
// as the host's, fall through to the code after the switch.
void KVRenderer::SetLayerUniforms(int layerId, bool backMost, Vec2 imageSize)
{
    const bool icc = m_iccLoaded && m_iccEnabled;
    const bool shaded = effectLayers && !showOriginal;
    switch (layerId) {
    case kAutoBrushLayer:
        if (UseProgram(m_programs.autoBrush))
            SetUniform("u_inputSampler", 0);
        return;
    case kVignetteLayer:
        if (UseProgram(m_programs.vignette)) {
            UVarSetImageSize(imageSize.x, imageSize.y);
            SetSelectionUniforms();
        }
        return;
    case kGrainLayer:
        if (UseProgram(m_programs.grain)) {
            UVarSetImageSize(imageSize.x, imageSize.y);
            UVarSetGrainNoiseSampler(0);
            SetSelectionUniforms();
        }
        return;
    case kRadialBlurLayer:
    case kBoxBlurLayer:
    case kLensBlurLayer:
        // Lens-blur texels already contain the masked blur, while box and radial texels still need
        // the mask as alpha, hence two programs with the same uniforms.
        if (UseProgram(layerId == kLensBlurLayer ? m_programs.lensBlur : m_programs.main)) {
            SetUniform("u_inputSampler", 0);
            SetUniform("u_iccLUTSampler", int(kLookupTextureUnit));
            UVarSetBrightnessContrastSampler();
            SetSelectionUniforms();
            SetUniform("u_bEnableICCSupport", icc ? 1 : 0);
            UVarSetImageSize(imageSize.x, imageSize.y);
        }
        return;
    default:
        break;
    }
    // The original gets its own program only while effects show, because an overlay vignette has
    // to be blended into its colours.
    const bool original = layerId == kOriginalLayer && shaded;
    if (!UseProgram(original ? m_programs.origImage : m_programs.defaultProgram))
        return;
    // With the checkerboard on, the shader ignores texel alpha in its output and would cover any
    // layer behind, so only the back-most layer may have it.
    SetUniform("u_bEnableCheckerboard", checkerboard && backMost ? 1 : 0);
    SetUniform("u_inputSampler", 0);
    SetUniform("u_iccLUTSampler", int(kLookupTextureUnit));
    if (original)
        SetSelectionUniforms();
    SetUniform("u_bEnableICCSupport", icc ? 1 : 0);
    if (original)
        UVarSetImageSize(imageSize.x, imageSize.y);
}

int KVRenderer::DrawLayer(LumakScene& scene, int layerId, int filter)
{
    LumakTexLayer* layer = FindLayer(layerId);
    if (!layer)
        return Logged(kLumakErrParam);
    // Done before the visibility test, so hidden layers follow the current context too.
    layer->SetGLContext(LumakGLContext::Current());
    if (!layer->IsVisible())
        return 0;
    if (const int error = layer->MakeSceneResident(scene))
        return Logged(error);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    // Colour is blended by source alpha, but destination alpha is only added to: 0.5 over 1.0
    // gives 0.25 + 1.0, clamped to 1.0 in a fixed-point buffer. A translucent layer therefore does
    // not make the result less opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE);
    // Layer opacity travels in the vertex colour and reaches the fragment shaders as gl_Color.a.
    glColor4f(1.0f, 1.0f, 1.0f, layer->GetOpacity());
    // The two lookups are bound around the draw and unbound in reverse order.
    if (const int error = LoadICCProfile())
        return Logged(error);
    if (const int error = LoadBrightnessContrastLUT())
        return Logged(error);
    layer->Draw(scene, filter);
    if (const int error = UnloadBrightnessContrastLUT())
        return Logged(error);
    return Logged(UnloadICCProfile());
}

// --- Brightness and contrast ---------------------------------------------------------------------

void KVRenderer::MakeBrightnessContrastTable(float brightness, float contrast, uint8_t table[1024])
{
    for (int i = 0; i < kLookupEntries; ++i) {
        // Adding 0.5 makes the cast below round to nearest: 0.25 gives 63.75 + 0.5 = 64.25, stored
        // as 64.
        const float value = LumakImageUtils::BrightnessContrast(float(i) / 1023.0f, brightness, contrast) * 255.0f + 0.5f;
        // Not a number and out-of-range values end at the nearer end of the byte.
        table[i] = value >= 255.0f ? 255 : value > 0.0f ? uint8_t(value) : 0;
    }
}

int KVRenderer::UpdateBrightnessContrastLUT(float brightness, float contrast)
{
    // Exact comparison is enough, because equal model integers produce equal floats.
    if (m_brightnessContrastTexture == 0 || (brightness == m_lastBrightness && contrast == m_lastContrast))
        return 0;
    uint8_t table[kLookupEntries];
    MakeBrightnessContrastTable(brightness, contrast, table);
    // Unpack state is shared by the whole context. The table is one tightly packed row of bytes,
    // so a row length or alignment left by another upload must not apply.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (const int error = LUMAK_CHECK_GL_ERROR())
        return error;
    glActiveTexture(GL_TEXTURE3);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_1D);
    int error = LUMAK_CHECK_GL_ERROR();
    if (error == 0) {
        glBindTexture(GL_TEXTURE_1D, m_brightnessContrastTexture);
        error = LUMAK_CHECK_GL_ERROR();
    }
    if (error == 0) {
        // A luminance texel returns the same value in red, green and blue, which lets the shader
        // read a different component for each lookup.
        glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, kLookupEntries, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, table);
        error = LUMAK_CHECK_GL_ERROR();
    }
    if (error == 0) {
        // There are no mipmaps, and with the default minifying filter the texture would be
        // incomplete. Clamping keeps linear filtering at 1.0 from mixing in the entry for 0.0.
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        error = LUMAK_CHECK_GL_ERROR();
    }
    // Runs after failures too, so unit 3 is left unbound and unit 0 active.
    glBindTexture(GL_TEXTURE_1D, 0);
    glDisable(GL_TEXTURE_1D);
    glActiveTexture(GL_TEXTURE0);
    if (error != 0)
        return error;
    // Remembered only after a successful upload, so a failed one is tried again at the next
    // refresh.
    m_lastBrightness = brightness;
    m_lastContrast = contrast;
    return 0;
}

// Leaves the table bound on unit 3 and returns to unit 0 with 2D texturing enabled, ready for the
// layer's own image.
int KVRenderer::LoadBrightnessContrastLUT()
{
    if (m_brightnessContrastTexture == 0)
        return 0;
    glActiveTexture(GL_TEXTURE3);
    glEnable(GL_TEXTURE_1D);
    if (const int error = LUMAK_CHECK_GL_ERROR())
        return error;
    glDisable(GL_TEXTURE_2D);
    if (const int error = LUMAK_CHECK_GL_ERROR())
        return error;
    glBindTexture(GL_TEXTURE_1D, m_brightnessContrastTexture);
    if (const int error = LUMAK_CHECK_GL_ERROR())
        return error;
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    return LUMAK_CHECK_GL_ERROR();
}

int KVRenderer::UnloadBrightnessContrastLUT()
{
    if (m_brightnessContrastTexture == 0)
        return 0;
    // Undoes the binding on unit 3 first, then leaves unit 0 active with both texture targets
    // disabled.
    glActiveTexture(GL_TEXTURE3);
    if (const int error = LUMAK_CHECK_GL_ERROR())
        return error;
    glBindTexture(GL_TEXTURE_1D, 0);
    if (const int error = LUMAK_CHECK_GL_ERROR())
        return error;
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    if (const int error = LUMAK_CHECK_GL_ERROR())
        return error;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    return 0;
}

#pragma once
// The filter's compositor. From the parameter model and its effect images it builds, once, a
// stack of texture layers (front to back):
//   4 vignette, 5 film grain, 6 radial blur, 7 box blur, 8 lens blur, 9 original image
// and draws them from the back, each through its own shader program, so that every blurred layer
// is mixed over the original by the focus mask of the focus bugs, with vignette, grain and the
// brightness/contrast lookup (1-D texture on unit 3) on top. Texture units while drawing: 0 the
// layer's image, 1 the display colour lookup, 2 the selection mask, 3 the brightness/contrast
// lookup, 4 the painted brush mask (2 and 4 are extra textures of the lens-blur layer).
//
// Main thread only, with the view's OpenGL context current. The lens-blur workers read the brush
// mask under KVShapeBlurThread::sMutex, which the compositor takes while it replaces it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/KVFocusMaskParams.h"
#include "engine/KVLensBlurLayer.h"
#include "engine/LumakRenderer.h"
#include "engine/LumakRendererView.h"

class KVMainDialogModel;
class KVRenderProgress;
class LumakPSImageCache;

class KVRenderer : public LumakRenderer {
public:
    static constexpr int kVignetteLayer = 4;
    static constexpr int kGrainLayer = 5;
    static constexpr int kRadialBlurLayer = 6;
    static constexpr int kBoxBlurLayer = 7;
    static constexpr int kLensBlurLayer = 8;
    static constexpr int kOriginalLayer = 9;
    // The host's merged layers around the edited one, in the builds that show them.
    static constexpr int kHostLayersAbove = 0;
    static constexpr int kHostLayersBelow = 1;
    static constexpr int kAutoBrushLayer = 3;
    static constexpr int kMaxFocusBugs = KVFocusMaskParams::kMaxBugs;

    // Refresh bits.
    static constexpr int kRefreshBlurTable = 1;
    static constexpr int kRefreshLensBlur = 2;
    static constexpr int kRefreshBrushMask = 4;

    // Makes the lens-blur layer for a model; null when it cannot be made.
    using LensBlurLayerMaker = std::function<std::unique_ptr<KVLensBlurLayer>(const KVMainDialogModel*)>;
    // The product's lens-blur layer, computed by the lens-blur workers (a current context needed).
    static std::unique_ptr<KVLensBlurLayer> MakeShapeBlurLayer(const KVMainDialogModel* model);

    KVRenderer();
    // Releases the brush mask held, then the layers.
    ~KVRenderer() override;

    // Every flag and name back to its value after construction; deletes and releases nothing.
    void Reset();
    // Binds the model and the view; neither is owned. 0.
    int Init(KVMainDialogModel* model, LumakRendererView* view);
    // The maker is KVShapeBlurTexLayer's until another is set; with none the build fails with
    // 1002 at the lens-blur layer.
    void SetLensBlurLayerMaker(LensBlurLayerMaker maker) { m_lensBlurLayerMaker = std::move(maker); }

    // Deletes the brightness/contrast texture, then releases and deletes every layer.
    int Dispose() override;
    // A compositor without effect layers (all its layers copies of the model's images) makes them
    // again, reduced to `scale`, for a view whose size changed; the programs and the colour lookup
    // stay. Before the first build it only sets the scale. 0, or the failure (logged).
    int RescaleImageLayers(float scale);

    // Builds the stack on the first call (a failed build is not tried again), then brings the
    // focus-bug programs, the lookup and the uniforms up to date. Bits: 1 the lens-blur kernels
    // are rebuilt, 2 the lens blur is recomputed, 4 a changed brush mask is attached.
    int Refresh(int bits);
    // Shows, hides and fades the layers from the model and draws them from the back. 0.
    int Draw(LumakScene& scene, int filter);
    // One layer with the current program; 'PARM' when no layer has the id.
    int DrawLayer(LumakScene& scene, int layerId, int filter);
    // Attaches the cache on `textureUnit` (GL_TEXTURE0 + n) of the first layer with the id; a null
    // cache detaches the unit. 1005 when no layer has the id.
    int SetTextureFromImageCache(unsigned textureUnit, int layerId, LumakPSImageCache* cache);
    // A tiled layer (one texture repeated) before `beforeId`; 1002 when it cannot be made.
    int AddTiledLayer(int id, LumakImageTile& image, int beforeId);

    // The 1024-entry lookup of brightness b and contrast k on unit 3, rebuilt only when (b, k)
    // changed.
    int UpdateBrightnessContrastLUT(float brightness, float contrast);
    int LoadBrightnessContrastLUT();
    int UnloadBrightnessContrastLUT();
    // The lookup's bytes for (b, k): each entry the tone curve at i / 1023 in 0..255.
    static void MakeBrightnessContrastTable(float brightness, float contrast, uint8_t table[1024]);

    // --- Shaders --------------------------------------------------------------------------------
    // The vertex shader and the vignette, original-image, default and auto-brush programs.
    int InitShaders();
    // The grain, main, lens-blur and show-mask programs with n real focus-bug functions.
    int UpdateFocusBugShaders(int n);
    int UpdateFocusBugShader(unsigned& program, unsigned& fragmentShader, const char* const* parts);
    // Tries n, n - 1, ..., 0 real functions until the programs build; answers the compiled count.
    int SetFocusBugCount(int n);

    // Uniforms of the current program. One the program lacks (dropped by the compiler) is skipped.
    int UVarSetVertexShaderParams(const KVMainDialogModel* model);
    int UVarSetFragmentShaderParams(const KVMainDialogModel* model);
    int UVarSetVignetteParams(const KVMainDialogModel* model);
    int UVarSetImageSize(float width, float height);
    int UVarSetSelectionMaskParams(bool hasSelection, bool useSelection, bool invert);
    int UVarSetBrightnessContrastSampler();
    int UVarSetGrainNoiseSampler(int unit);
    int UVarSetGrainNoiseAmount(float amount);

    // --- State ----------------------------------------------------------------------------------
    bool showOriginal = false;
    bool effectLayers = true;
    bool checkerboard = true;
    bool showMask = false;
    // Reports the building steps to the installed KVRenderProgress; the navigator's does not.
    bool launchProgress = true;
    // The original image and its blurred layers composite as if every texel were opaque: a
    // semi-transparent pixel then keeps its colour instead of coming back darkened.
    bool opaqueImageTexels = false;
    // Off, only the grain and the vignette are drawn: what they add over the image.
    bool imageLayers = true;

    bool LayersToBuild() const { return m_layersToBuild; }
    bool BoxAndRadialBlurred() const { return m_boxAndRadialBlurred; }
    int RequestedFocusBugCount() const { return m_requestedFocusBugCount; }
    int CompiledFocusBugCount() const { return m_compiledFocusBugCount; }
    unsigned BrightnessContrastTexture() const { return m_brightnessContrastTexture; }
    KVLensBlurLayer* LensBlurLayer() const { return m_lensBlurLayer; }
    LumakPSImageCache* BrushMask() const { return m_brushMask; }

    struct Programs {
        unsigned defaultProgram = 0;
        unsigned origImage = 0;
        unsigned showMask = 0;
        unsigned main = 0;
        unsigned lensBlur = 0;
        unsigned autoBrush = 0;
        unsigned vignette = 0;
        unsigned grain = 0;
    };
    const Programs& GetPrograms() const { return m_programs; }
    // 0 when every program the composite draws with is linked in the current context; else
    // kLumakErrGLShader, logged with the program that is not.
    int CheckPrograms() const;

protected:
    // The text of focus-bug slot `slot`: its real function, or the stub that returns 1.
    virtual const char* FocusBugSlotText(int slot, bool real) const;
    // The model's box blur (else its radial blur) of the effect image; 0 or its failure.
    virtual int ApplyBlur(bool boxBlur);

private:
    struct Shaders {
        unsigned vertex = 0;
        unsigned defaultFragment = 0;
        unsigned origImageFragment = 0;
        unsigned showMaskFragment = 0;
        unsigned autoBrushFragment = 0;
        unsigned vignetteFragment = 0;
        unsigned grainFragment = 0;
        unsigned mainFragment = 0;
        unsigned lensBlurFragment = 0;
    };

    int BuildLayers(LumakScene& fullScene);
    // The merged layers around the edited one, then the original image, at the image scale.
    int AddImageLayers(LumakPSImageCache*& original);
    // The merged layers below (at the back) and above (at the front) that the model holds, in the
    // builds whose description asks for them: 0, or the failure (logged).
    int AddSurroundingLayers();
    int BuildEffectLayers(LumakScene& fullScene);
    int AddLensBlurLayer(LumakScene& fullScene);
    int AddBlurredLayer(int id, int beforeId, bool boxBlur);
    int AddGrainLayer();
    int AttachMasks();
    // The installed progress while launchProgress is set, else null.
    KVRenderProgress* Progress() const;
    int ShowProgressMessage(const char* key) const;
    void SetProgramUniforms();
    void ReattachChangedBrushMask(bool attach);
    void SetVisibilityFromModel();
    void BlurBoxAndRadialLazily();
    void SetLayerUniforms(int layerId, bool backMost, Vec2 imageSize);
    void SetSelectionUniforms();
    bool VignetteLayerAddsAnything() const;
    bool UseProgram(unsigned program);
    // The sampler units of every program after it was linked (a link resets them to 0).
    void SetSamplerUnits(unsigned program);
    template <class... Args>
    int SetUniformIfPresent(const char* name, const Args&... args);
    int SetUniform(const char* name, int value);
    int SetUniform(const char* name, float value);
    int SetUniform(const char* name, Vec2 value);
    int SetUniformArray(const char* name, const float* values);
    int SetUniformArray(const char* name, const Vec2* values);
    bool ProgramHas(const char* name) const;
    void CopyMaskParameters(const KVMainDialogModel& model);

    KVMainDialogModel* m_model = nullptr;
    LumakRendererView* m_view = nullptr;
    LensBlurLayerMaker m_lensBlurLayerMaker = MakeShapeBlurLayer;
    KVLensBlurLayer* m_lensBlurLayer = nullptr;
    LumakPSImageCache* m_brushMask = nullptr;

    bool m_layersToBuild = true;
    bool m_boxAndRadialBlurred = false;
    int32_t m_requestedFocusBugCount = 0;
    int32_t m_compiledFocusBugCount = 0;
    bool m_focusBugProgramsTried = false;
    Programs m_programs;
    Shaders m_shaders;
    unsigned m_brightnessContrastTexture = 0;
    float m_lastBrightness = 100.0f;
    float m_lastContrast = 100.0f;
    Vec2 m_imageSize{};
    bool m_maskParametersCopied = false;
    KVFocusMaskParams m_copiedMaskParameters;
    // The context the stack was built in.
    LumakGLContext m_glContext;
};

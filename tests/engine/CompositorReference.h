/*
 * Predicts the colour of one framebuffer pixel at a time from a model and a set of input images.
 * GatherReferenceInputs fills most of a ReferenceInputs, and the constructor derives the mask
 * parameters and brightness table from the model. Pixel then notes the current position in mutable
 * members, which the layer functions read, and blends the layers from the bottom up. Masks,
 * vignette and lookups are helpers that several layers share.
 */
#pragma once
// A CPU compositor written from the shaders' formulas: each layer evaluated at the pixel centres,
// the 1-D and 3-D lookups sampled as GL_LINEAR does, every layer blended and rounded to 8 bits.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/KVFocusMaskParamsFromModel.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVRenderer.h"
#include "shared/LumakImageTile.h"
#include "shared/LumakPSImageCache.h"

namespace kvtest {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// What the reference reads besides the model.
struct ReferenceInputs {
    const LumakPSImageCache* original = nullptr;
    // Pixel reads this when BlurVersion is not 1 and the next two when it is 1, so the ones in use
    // must be set whenever the effect layers are drawn.
    const LumakImageTile* lensBlurred = nullptr;
    const LumakPSImageCache* boxBlurred = nullptr;
    const LumakPSImageCache* radialBlurred = nullptr;
    const LumakPSImageCache* grain = nullptr;
    const LumakPSImageCache* brush = nullptr;     // null: the neutral 127
    const LumakPSImageCache* selection = nullptr; // null: none
    const uint8_t* colourLookup = nullptr;        // 32^3 RGB, red fastest; null: none
    // The mask multiplies the slots from 0 up to this count, whatever the model's own count says.
    int compiledBugs = 0;
    bool effectLayers = true;
    bool showOriginal = false;
    bool showMask = false;
    bool checkerboard = true;
};

class CompositorReference {
public:
    CompositorReference(const KVMainDialogModel& model, const ReferenceInputs& in, int width, int height)
        : model_(model), in_(in), width_(float(width)), height_(float(height)),
          params_(KVFocusMaskParamsFromModel(model, Vec2{float(width), float(height)}))
    {
        const bool adjust = model.ImageAdjustmentsEnabled;
        // The model's values are scaled by 0.01, so a brightness of 50 is passed as 0.5. With
        // adjustments off both arguments are zero.
        KVRenderer::MakeBrightnessContrastTable(adjust ? float(model.ImageBrightness) * 0.01f : 0.0f,
                                                adjust ? float(model.ImageContrast) * 0.01f : 0.0f, lookup_.data());
    }

    // The framebuffer's expected RGB at pixel (x, y) (image row y).
    std::array<int, 3> Pixel(int x, int y) const
    {
        // The layers are evaluated at pixel centres, so x = 0 gives 0.5, while the integer copies
        // index the images.
        px_ = float(x) + 0.5f;
        py_ = float(y) + 0.5f;
        x_ = x;
        y_ = y;
        std::array<float, 3> dst{0, 0, 0};
        if (in_.showMask) {
            // The mask view comes first and hides everything else, even when showOriginal is set.
            const float a = Mask(Selection(UseSelection()), UseSelection());
            Blend(dst, Colour{a, a, a, 1.0f});
            return Bytes(dst);
        }
        const bool shaded = in_.effectLayers && !in_.showOriginal;
        Blend(dst, shaded ? OriginalLayer() : DefaultLayer());
        if (!shaded)
            return Bytes(dst);
        if (model_.BlurVersion == 1) {
            const float amount = model_.BlurAmount;
            Blend(dst, MainLayer(*in_.boxBlurred, amount));
            // The radial layer goes over the box layer with the product of both amounts: a motion
            // blend of 0.5 and an amount of 0.5 give an opacity of 0.25.
            Blend(dst, MainLayer(*in_.radialBlurred, model_.BlurMotionBlend * amount));
        } else {
            Blend(dst, LensBlurLayer());
        }
        if (model_.GrainNoiseEnabled)
            Blend(dst, GrainLayer());
        Blend(dst, VignetteLayer());
        return Bytes(dst);
    }

    // Focus-bug value of a slot at the current pixel centre.
    float FocusBugValue(int i) const
    {
        // Uses the position left by the last Pixel call. The value is 0 within the inner edge and
        // rises to 1 at the outer one. With width 0.5, feather 0.2, no tilt and a cap above 0.7,
        // the edges are 0.3 and 0.7, so an iso of 0.5 gives 0.5.
        const Vec2 m = ModelCoord(i);
        const float tilt = 2.0f * params_.tiltAmount[i] * (params_.tiltVector[i].x * m.x + params_.tiltVector[i].y * m.y);
        const float inner = params_.width[i] - params_.feather[i];
        // A strong negative tilt could bring the outer edge below the inner one; the floor of
        // inner + 0.01 prevents that before the cap is applied.
        const float outer = std::min(std::max(params_.width[i] + params_.feather[i] + tilt, inner + 0.01f),
                                     KVFocusMaskOuterMax(params_, i));
        const float iso = m.x * m.x * params_.eccentricity[i].x + m.y * m.y * params_.eccentricity[i].y +
                          KVFocusMaskPlanar(params_, i) * std::fabs(m.x);
        // Lower opacity raises the value everywhere: 0.25 adds 0.75, so the centre of the bug no
        // longer reaches 0.
        return std::clamp(Smooth((iso - inner) / (outer - inner)) + (1.0f - params_.opacity[i]), 0.0f, 1.0f);
    }

private:
    static float Smooth(float t)
    {
        t = std::clamp(t, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }

    static std::array<int, 3> Bytes(const std::array<float, 3>& c)
    {
        return {int(std::lround(c[0] * 255.0f)), int(std::lround(c[1] * 255.0f)), int(std::lround(c[2] * 255.0f))};
    }

    // Blends and rounds to 8 bits as the framebuffer keeps it.
    static void Blend(std::array<float, 3>& dst, const Colour& src)
    {
        const float a = std::clamp(src.a, 0.0f, 1.0f);
        const float rgb[3] = {src.r, src.g, src.b};
        // Rounding after every layer matters because the errors add up: 0.5 at alpha 0.5 over
        // black is 63.75, kept as 64 for the next layer. The destination's alpha is not tracked.
        for (int c = 0; c < 3; ++c)
            dst[c] = std::round(std::clamp(rgb[c] * a + dst[c] * (1.0f - a), 0.0f, 1.0f) * 255.0f) / 255.0f;
    }

    Vec2 ModelCoord(int i) const
    {
        // The offset is turned while still in pixels, so the angle holds on images that are not
        // square. Scaling then reduces to 2 * rx / width: 75 pixels in a width of 300 give 0.5.
        const float dx = px_ - params_.center[i].x * width_;
        const float dy = py_ - params_.center[i].y * height_;
        const float rx = dx * params_.cosAngle[i] + dy * params_.sinAngle[i];
        const float ry = dy * params_.cosAngle[i] - dx * params_.sinAngle[i];
        return Vec2{(2.0f / width_) * (rx - 0.5f * width_) + 1.0f, (2.0f / height_) * (ry - 0.5f * height_) + 1.0f};
    }

    bool UseSelection() const { return model_.SelectionMaskAsDofMask; }

    float Selection(bool flag) const
    {
        // Without a selection in use the result is 1, which leaves products unchanged. A caller
        // passes false to ignore the selection.
        const bool use = KVMainDialogModel::m_hasSelectionMask && flag && in_.selection;
        float value = use ? float(in_.selection->GetData(y_)[x_]) / 255.0f : 1.0f;
        // Inversion applies only while the selection serves as the focus mask: a byte of 51 turns
        // from 0.2 into 0.8.
        if (use && model_.SelectionMaskAsDofMask && model_.InvertSelectionMask)
            value = 1.0f - value;
        return value;
    }

    float Mask(float selection, bool useSelection) const
    {
        // A selection used as focus mask goes in before the brush, so painting can raise the mask
        // above it. Otherwise it is multiplied in last and limits the brush too.
        float mask = useSelection ? selection : 1.0f;
        for (int i = 0; i < in_.compiledBugs; ++i)
            mask *= FocusBugValue(i);
        const float brushByte = in_.brush ? float(in_.brush->GetData(y_)[x_]) : 127.0f;
        const float grey = 127.0f / 255.0f;
        // Byte 127 maps to 0 and changes nothing, 0 maps to -1 and clears the mask, and 255
        // slightly exceeds 1 and is clamped, which fills it.
        const float brush = std::clamp((brushByte / 255.0f - grey) * (1.0f / grey), -1.0f, 1.0f);
        if (brush < 0.0f)
            mask *= 1.0f + brush;
        else if (brush > 0.0f)
            mask = mask + brush - mask * brush;
        if (!useSelection)
            mask *= selection;
        return mask;
    }

    Colour Vignette() const
    {
        // Both axes run from -1 to 1 across the image, so the vignette is an ellipse on one that
        // is not square.
        Vec2 v{2.0f * px_ / width_ - 1.0f, 2.0f * py_ / height_ - 1.0f};
        if (model_.VignetteFollowsFocusBug)
            v = ModelCoord(0);
        const float iso = std::clamp(v.x * v.x + v.y * v.y - model_.VignetteMidpoint, 0.0f, 1.0f);
        const float grey = model_.VignetteLightness >= 0.5f ? 1.0f : 0.0f;
        // The strength equals |2 * lightness - 1|: 0.5 gives no vignette, 0.25 a black one at half
        // strength and 1 a full white one.
        return Colour{grey, grey, grey, Smooth(iso) * std::fabs(2.0f * (model_.VignetteLightness - 1.0f) + 1.0f)};
    }

    static float Overlay(float a, float b) { return a <= 0.5f ? 2.0f * a * b : 2.0f * (a + b - a * b) - 1.0f; }

    Colour BlendVignette(Colour c, float a, bool useSelection) const
    {
        // Only mode 1 is mixed into the layers' own colours; mode 0 is drawn separately by
        // VignetteLayer.
        if (model_.VignetteBlendMode != 1)
            return c;
        // A selection acting as focus mask must not limit the vignette as well.
        if (useSelection)
            a = 1.0f;
        Colour v = Vignette();
        v.a *= a;
        c.r = Overlay(c.r, v.r) * v.a + c.r * (1.0f - v.a);
        c.g = Overlay(c.g, v.g) * v.a + c.g * (1.0f - v.a);
        c.b = Overlay(c.b, v.b) * v.a + c.b * (1.0f - v.a);
        return c;
    }

    // GL_LINEAR on a texture of `n` texels with clamped edges.
    template <typename Texel>
    static float Linear(float coordinate, int n, Texel texel)
    {
        // Texel centres lie at (i + 0.5) / n. With n = 1024, a coordinate of 0.5 gives 511.5, an
        // equal mix of texels 511 and 512.
        const float u = coordinate * float(n) - 0.5f;
        const float base = std::floor(u);
        const float f = u - base;
        // The fraction is taken before clamping, so at coordinate 0 both neighbours become texel 0
        // and the mix has no effect.
        const int i0 = std::clamp(int(base), 0, n - 1);
        const int i1 = std::clamp(int(base) + 1, 0, n - 1);
        return texel(i0) * (1.0f - f) + texel(i1) * f;
    }

    float Lookup(float x) const
    {
        return Linear(x, 1024, [this](int i) { return float(lookup_[size_t(i)]) / 255.0f; });
    }

    Colour BrightnessContrast(Colour c, float mask) const
    {
        c.r = c.r * (1.0f - mask) + Lookup(c.r) * mask;
        c.g = c.g * (1.0f - mask) + Lookup(c.g) * mask;
        c.b = c.b * (1.0f - mask) + Lookup(c.b) * mask;
        return c;
    }

    Colour ApplyColourLookup(Colour c) const
    {
        if (!in_.colourLookup)
            return c;
        constexpr int n = 32;
        float out[3];
        for (int channel = 0; channel < 3; ++channel) {
            // Three nested interpolations blend eight entries per channel. Colours are not
            // rescaled to the texel centres, so inputs up to 1/64 all take the first entry of
            // their axis.
            out[channel] = Linear(c.b, n, [&](int b) {
                return Linear(c.g, n, [&](int g) {
                    return Linear(c.r, n, [&](int r) {
                        return float(in_.colourLookup[(size_t(b) * n * n + size_t(g) * n + size_t(r)) * 3 + size_t(channel)]) / 255.0f;
                    });
                });
            });
        }
        return Colour{out[0], out[1], out[2], c.a};
    }

    static Colour Texel(const LumakPSImageCache& cache, int x, int y)
    {
        const uint8_t* p = cache.GetData(y) + size_t(x) * cache.pixelStride;
        return Colour{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, cache.extraChannels > 0 ? p[3] / 255.0f : 1.0f};
    }

    static Colour Texel(const LumakImageTile& tile, int x, int y)
    {
        // The cast is there only to call bits on a const tile; the samples are just read.
        const uint8_t* p = const_cast<LumakImageTile&>(tile).bits(y) + size_t(x) * tile.planes;
        return Colour{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, tile.planes > 3 ? p[3] / 255.0f : 1.0f};
    }

    Colour Checkerboard() const
    {
        // Squares are 8 pixels wide: pixel (0, 0) is white and (8, 0) is 0.8 grey.
        const float grey = ((x_ / 8) % 2 == 0) == ((y_ / 8) % 2 == 0) ? 1.0f : 0.8f;
        return Colour{grey, grey, grey, 1.0f};
    }

    Colour OverCheckerboard(Colour shown, float alpha) const
    {
        // Without the board the alpha is kept, and Blend lays the colour over black instead.
        if (!in_.checkerboard)
            return Colour{shown.r, shown.g, shown.b, alpha};
        const Colour board = Checkerboard();
        return Colour{board.r * (1.0f - alpha) + shown.r * alpha, board.g * (1.0f - alpha) + shown.g * alpha,
                      board.b * (1.0f - alpha) + shown.b * alpha, 1.0f};
    }

    Colour DefaultLayer() const
    {
        const Colour c = Texel(*in_.original, x_, y_);
        return OverCheckerboard(ApplyColourLookup(c), c.a);
    }

    Colour OriginalLayer() const
    {
        Colour c = Texel(*in_.original, x_, y_);
        // The vignette goes in before the colour lookup, so the lookup changes its tint too.
        c = BlendVignette(c, Selection(true), UseSelection());
        return OverCheckerboard(ApplyColourLookup(c), c.a);
    }

    Colour LensBlurLayer() const
    {
        Colour c = Texel(*in_.lensBlurred, x_, y_);
        const float s = Selection(true);
        const bool use = UseSelection();
        // Here the mask only weights brightness and contrast. Unlike in MainLayer it does not
        // scale the alpha, so the blurred pixels replace the original except where a plain
        // selection holds them back.
        const float a = Mask(s, use);
        c = BrightnessContrast(c, a);
        c = BlendVignette(c, s, use);
        c = ApplyColourLookup(c);
        c.a = c.a * (use ? 1.0f : s);
        return c;
    }

    Colour MainLayer(const LumakPSImageCache& image, float opacity) const
    {
        Colour c = Texel(image, x_, y_);
        const float s = Selection(true);
        const bool use = UseSelection();
        c.a *= Mask(s, use);
        c = BrightnessContrast(c, c.a);
        c = BlendVignette(c, s, use);
        c = ApplyColourLookup(c);
        // Opacity comes last so that it fades the layer without weakening the brightness and
        // contrast weighted by the mask.
        c.a *= opacity;
        return c;
    }

    Colour GrainLayer() const
    {
        Colour c = Texel(*in_.grain, x_, y_);
        const float s = Selection(true);
        const bool use = UseSelection();
        // Full amount under a full mask gives an opaque grain pixel an alpha of only 0.2.
        c.a = c.a * model_.GrainNoiseAmount * 0.2f * Mask(s, use);
        return BlendVignette(c, s, use);
    }

    Colour VignetteLayer() const
    {
        if (model_.VignetteBlendMode != 0)
            return Colour{0, 0, 0, 0};
        Colour v = Vignette();
        // The negated flag makes the vignette ignore a selection that already serves as focus
        // mask.
        v.a *= Selection(!UseSelection());
        return v;
    }

    const KVMainDialogModel& model_;
    // Kept by reference, like the model, so both must outlive this object. The mask parameters and
    // table below are fixed at construction and do not follow later model changes.
    const ReferenceInputs& in_;
    float width_;
    float height_;
    KVFocusMaskParams params_;
    std::array<uint8_t, 1024> lookup_{};
    // Set by the const Pixel, so one object must not be used from several threads at once.
    mutable float px_ = 0, py_ = 0;
    mutable int x_ = 0, y_ = 0;
};

// The rest of the reference's inputs from the model and the renderer, with `lensBlurred` as the
// lens-blur layer's result; false when the model cannot make one of its effect images.
inline bool GatherReferenceInputs(KVMainDialogModel& model, const KVRenderer& renderer,
                                  const LumakImageTile* lensBlurred, ReferenceInputs& inputs)
{
    // The brush and colour lookup are left as the caller set them. On failure the fields filled so
    // far keep their new values.
    inputs.original = model.originalImage;
    inputs.effectLayers = renderer.effectLayers;
    inputs.showOriginal = renderer.showOriginal;
    inputs.showMask = renderer.showMask;
    inputs.checkerboard = renderer.checkerboard;
    inputs.compiledBugs = renderer.CompiledFocusBugCount();
    if (!renderer.effectLayers)
        return true;
    inputs.lensBlurred = lensBlurred;
    LumakPSImageCache* image = nullptr;
    if (model.GetBoxBlurredImage(image) != 0)
        return false;
    inputs.boxBlurred = image;
    if (model.GetRadialBlurredImage(image) != 0)
        return false;
    inputs.radialBlurred = image;
    if (model.GetGrainNoiseImage(image) != 0)
        return false;
    inputs.grain = image;
    inputs.selection = model.selectionMask;
    return true;
}

} // namespace kvtest

/*
 * Supplies GLSL source in pieces that have to be joined into programs, since the main functions
 * call helpers that other strings define. The vertex shader turns each position into coordinates
 * relative to six focus bugs, the slot functions turn those into weights, and MaskValue combines
 * them with selection and brush. The main functions then use that mask as alpha or as the strength
 * of an adjustment. GLSL needs a function declared before its call, so the focus bug head goes
 * first, then one text for each slot, then the body, then a main function.
 */
#include "KVRendererShaderSources.h"

#include <array>
#include <string>

namespace KVShaderSources {

namespace {

// Tied to the literal 6 in the GLSL arrays and loop, the six calls in MaskValue and the six
// entries listed in SlotTexts; all must change together.
constexpr int kSlots = 6;

// Colour management through the display lookup, shared by the main functions that apply it.
#define KV_ICC_SUPPORT                                                                           \
    "uniform sampler2D u_inputSampler;\n"                                                        \
    "uniform sampler3D u_iccLUTSampler;\n"                                                       \
    "uniform bool u_bEnableICCSupport;\n"                                                        \
    "vec3 ApplyICC(vec3 rgb) {\n"                                                                \
    "    return u_bEnableICCSupport ? texture3D(u_iccLUTSampler, rgb).rgb : rgb;\n"              \
    "}\n"

// Writes the slot number into the text as a constant index: slot 2 yields _MaskValue2(), which
// reads v_modelCoord[2], u_width[2] and so on. The stub returns 1.0, which leaves the product in
// MaskValue unchanged at no cost.
std::string SlotText(int slot, bool real)
{
    const std::string name = "_MaskValue" + std::to_string(slot);
    if (!real)
        return "float " + name + "() { return 1.0; }\n";
    const std::string i = "[" + std::to_string(slot) + "]";
    return "float " + name + "() {\n"
           "    return FocusBugValue(v_modelCoord" + i + ", u_planar" + i + ", u_width" + i +
           ", u_outer_max" + i + ", u_opacity" + i + ", u_feather" + i + ", u_tiltAmount" + i +
           ", u_eccentricity" + i + ", u_tiltVector" + i + ");\n"
           "}\n";
}

// Both arrays are built on the first call, whichever is asked for, and live until the program
// exits, so the c_str() pointers handed out stay valid.
const std::array<std::string, kSlots>& SlotTexts(bool real)
{
    static const std::array<std::string, kSlots> realTexts{SlotText(0, true), SlotText(1, true), SlotText(2, true),
                                                           SlotText(3, true), SlotText(4, true), SlotText(5, true)};
    static const std::array<std::string, kSlots> stubs{SlotText(0, false), SlotText(1, false), SlotText(2, false),
                                                       SlotText(3, false), SlotText(4, false), SlotText(5, false)};
    return real ? realTexts : stubs;
}

} // namespace

// `slot` must be 0 to 5: it is not checked, and a negative value would become a huge index.
const char* KVFocusBugs(int slot)
{
    return SlotTexts(true)[static_cast<size_t>(slot)].c_str();
}

// Has the same range as KVFocusBugs. A program takes exactly one of the two texts for a slot,
// because both define the same function.
const char* KVNoFocusBugs(int slot)
{
    return SlotTexts(false)[static_cast<size_t>(slot)].c_str();
}

// Every coordinate relative to each focus bug: (+-1, 0) half an image width from the bug's centre
// along its rotated x axis, (0, +-1) half an image height along its y axis.
const char* const KVMainVertexShader =
    "uniform vec2 u_center[6];\n"
    "uniform float u_cosAngle[6];\n"
    "uniform float u_sinAngle[6];\n"
    "uniform vec2 u_imageSize;\n"
    "uniform float u_followsBug;\n"
    "varying vec2 v_modelCoord[6];\n"
    "varying vec2 v_modelCoordVignette;\n"
    "void main() {\n"
    "    gl_Position = ftransform();\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_FrontColor = gl_Color;\n"
    "    vec2 p = gl_Vertex.xy;\n"
    "    for (int i = 0; i < 6; ++i) {\n"
    "        vec2 d = p - u_center[i] * u_imageSize;\n"
    "        vec2 r = vec2(d.x * u_cosAngle[i] + d.y * u_sinAngle[i], d.y * u_cosAngle[i] - d.x * u_sinAngle[i]);\n"
    "        v_modelCoord[i] = (2.0 / u_imageSize) * (r - 0.5 * u_imageSize) + 1.0;\n"
    "    }\n"
    "    vec2 v = 2.0 * p / u_imageSize - 1.0;\n"
    "    v_modelCoordVignette = (1.0 - u_followsBug) * v + u_followsBug * v_modelCoord[0];\n"
    "}\n";

// A focus bug's value is 0 inside, 1 outside, with a smooth step between. With width 0.5, feather
// 0.1, no tilt or planar part and eccentricity (1, 1), the edges are 0.4 and 0.6, so the point
// (0.5, 0.5) has iso 0.5 and value 0.5; opacity 0.7 adds 0.3, giving 0.8. The 0.01 gap prevents a
// division by zero, and u_outer_max must not be below innerEdge + 0.01, where clamp is undefined.
const char* const KVFocusBugHead =
    "const int kMaxFocusBugs = 6;\n"
    "const float kMaskGrayValue = 127.0 / 255.0;\n"
    "const float kMaskScale = 1.0 / kMaskGrayValue;\n"
    "uniform float u_planar[6];\n"
    "uniform float u_width[6];\n"
    "uniform float u_outer_max[6];\n"
    "uniform float u_opacity[6];\n"
    "uniform float u_feather[6];\n"
    "uniform float u_tiltAmount[6];\n"
    "uniform vec2 u_eccentricity[6];\n"
    "uniform vec2 u_tiltVector[6];\n"
    "uniform sampler2D u_brushMaskSampler;\n"
    "varying vec2 v_modelCoord[6];\n"
    "float MaskSmoothStep(float e0, float e1, float x) {\n"
    "    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);\n"
    "    return t * t * (3.0 - 2.0 * t);\n"
    "}\n"
    "float FocusBugValue(vec2 m, float planar, float width, float outerMax, float opacity, float feather,\n"
    "                    float tiltAmount, vec2 eccentricity, vec2 tiltVector) {\n"
    "    float tiltContrib = 2.0 * tiltAmount * (tiltVector.x * m.x + tiltVector.y * m.y);\n"
    "    float innerEdge = width - feather;\n"
    "    float outerEdge = clamp(width + feather + tiltContrib, innerEdge + 0.01, outerMax);\n"
    "    float iso = m.x * m.x * eccentricity.x + m.y * m.y * eccentricity.y;\n"
    "    return clamp(MaskSmoothStep(innerEdge, outerEdge, iso + planar * abs(m.x)) + (1.0 - opacity), 0.0, 1.0);\n"
    "}\n";

// Brush byte 127 is neutral, 0 gives -1 and erases the mask, 254 and 255 give 1 and fill it.
// Between these, brush 0.5 lifts a mask of 0.4 to 0.4 + 0.5 - 0.2 = 0.7, and -0.5 lowers it to
// 0.2. A selection used as the mask is multiplied in before the brush, so strokes can override it;
// otherwise it comes last and limits the strokes too.
const char* const KVFocusBugBody =
    "float MaskValue(float selectionMask, bool useSelectionMask) {\n"
    "    float mask = (useSelectionMask ? selectionMask : 1.0) * _MaskValue0() * _MaskValue1() *\n"
    "                 _MaskValue2() * _MaskValue3() * _MaskValue4() * _MaskValue5();\n"
    "    float brush = clamp((texture2D(u_brushMaskSampler, gl_TexCoord[0].st).a - kMaskGrayValue) * kMaskScale,\n"
    "                        -1.0, 1.0);\n"
    "    if (brush < 0.0) mask = mask * (1.0 + brush);\n"
    "    else if (brush > 0.0) mask = mask + brush - mask * brush;\n"
    "    if (!useSelectionMask) mask = mask * selectionMask;\n"
    "    return mask;\n"
    "}\n";

// Without a selection nothing is fetched: a branch on uniforms costs less than the texture read.
const char* const KVSelectionMask =
    "uniform sampler2D u_selectionMaskSampler;\n"
    "uniform bool u_hasSelectionMask;\n"
    "uniform bool u_useSelectionMask;\n"
    "uniform bool u_invertSelectionMask;\n"
    "float SelectionMask(bool flag) {\n"
    "    float value = 1.0;\n"
    "    if (u_hasSelectionMask && flag) {\n"
    "        value = texture2D(u_selectionMaskSampler, gl_TexCoord[0].st).a;\n"
    "        if (u_useSelectionMask && u_invertSelectionMask) value = 1.0 - value;\n"
    "    }\n"
    "    return value;\n"
    "}\n";

const char* const KVVignette =
    "uniform float u_vigLightness;\n"
    "uniform float u_vigMidpoint;\n"
    "uniform int u_vigBlendMode;\n"
    "varying vec2 v_modelCoordVignette;\n"
    "vec4 Vignette() {\n"
    "    vec2 v = v_modelCoordVignette;\n"
    "    float iso = clamp(dot(v, v) - u_vigMidpoint, 0.0, 1.0);\n"
    "    float grey = u_vigLightness >= 0.5 ? 1.0 : 0.0;\n"
    "    float curve = iso * iso * (3.0 - 2.0 * iso);\n"
    "    return vec4(grey, grey, grey, clamp(curve, 0.0, 1.0) * abs(2.0 * (u_vigLightness - 1.0) + 1.0));\n"
    "}\n"
    "float BlendOverlay(float a, float b) {\n"
    "    return a <= 0.5 ? 2.0 * a * b : 2.0 * (a + b - a * b) - 1.0;\n"
    "}\n"
    "vec4 BlendVignette(vec4 inputColor, float a, bool useSelectionMask) {\n"
    "    if (u_vigBlendMode != 1) return inputColor;\n"
    "    if (useSelectionMask) a = 1.0;\n"
    "    vec4 v = Vignette();\n"
    "    v.a = v.a * a;\n"
    "    vec3 overlay = vec3(BlendOverlay(inputColor.r, v.r), BlendOverlay(inputColor.g, v.g),\n"
    "                        BlendOverlay(inputColor.b, v.b));\n"
    "    return vec4(overlay * v.a + inputColor.rgb * (1.0 - v.a), inputColor.a);\n"
    "}\n";

// Mixes by mask: 0 keeps the colour, 1 takes the table's value, and 0.25 turns 0.4 with a table
// value of 0.6 into 0.45.
const char* const KVBrigthnessContrastAdjustments =
    "uniform sampler1D u_brightnessContrastLUTSampler;\n"
    "vec3 BrightnessContrast(vec3 x, float maskValue) {\n"
    "    vec3 z = vec3(texture1D(u_brightnessContrastLUTSampler, x.r).r,\n"
    "                  texture1D(u_brightnessContrastLUTSampler, x.g).g,\n"
    "                  texture1D(u_brightnessContrastLUTSampler, x.b).b);\n"
    "    return x * (1.0 - maskValue) + z * maskValue;\n"
    "}\n";

// Squares of `checkerSize` window pixels, fixed to the window.
const char* const LumakCheckerboardFragShader =
    "vec4 GenerateCheckerboardTexel(float checkerSize, float evenColor, float oddColor) {\n"
    "    vec2 square = floor(gl_FragCoord.xy / checkerSize);\n"
    "    bool xEven = mod(square.x, 2.0) == 0.0;\n"
    "    bool yEven = mod(square.y, 2.0) == 0.0;\n"
    "    float grey = xEven == yEven ? evenColor : oddColor;\n"
    "    return vec4(grey, grey, grey, 1.0);\n"
    "}\n";

// The mask goes into alpha first, because that alpha also weights the brightness and contrast
// change. Layer opacity is multiplied in at the end, so fading the layer does not weaken the
// adjustment, and colour management comes after all colour changes.
const char* const KVMainFragShader =
    KV_ICC_SUPPORT
    "void main() {\n"
    "    vec4 c = texture2D(u_inputSampler, gl_TexCoord[0].st);\n"
    "    float s = SelectionMask(true);\n"
    "    c.a = c.a * MaskValue(s, u_useSelectionMask);\n"
    "    c.rgb = BrightnessContrast(c.rgb, c.a);\n"
    "    c = BlendVignette(c, s, u_useSelectionMask);\n"
    "    gl_FragColor = vec4(ApplyICC(c.rgb), c.a * gl_Color.a);\n"
    "}\n";

// The lens-blur texels already hold the blur the mask asks for: the mask weights the adjustments.
const char* const KVShapeBlurFragShader =
    KV_ICC_SUPPORT
    "void main() {\n"
    "    vec4 c = texture2D(u_inputSampler, gl_TexCoord[0].st);\n"
    "    float s = SelectionMask(true);\n"
    "    float a = MaskValue(s, u_useSelectionMask);\n"
    "    c.rgb = BrightnessContrast(c.rgb, a);\n"
    "    c = BlendVignette(c, s, u_useSelectionMask);\n"
    "    gl_FragColor = vec4(ApplyICC(c.rgb), gl_Color.a * c.a * (u_useSelectionMask ? 1.0 : s));\n"
    "}\n";

// Alpha is a plain product: texel 1.0, amount 0.5, mask 0.5 and opacity 1.0 give 0.25.
// BlendVignette changes only the colour.
const char* const KVGrainNoiseFragShader =
    "uniform sampler2D u_grainNoiseSampler;\n"
    "uniform float u_grainNoiseAmount;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_grainNoiseSampler, gl_TexCoord[0].st);\n"
    "    float s = SelectionMask(true);\n"
    "    c.a = c.a * u_grainNoiseAmount * MaskValue(s, u_useSelectionMask) * gl_Color.a;\n"
    "    gl_FragColor = BlendVignette(c, s, u_useSelectionMask);\n"
    "}\n";

// Passing u_useSelectionMask as the flag makes the selection count as 1.0 unless it serves as the
// focus mask, so a merely limiting selection is not shown.
const char* const KVShowMaskFragShader =
    "void main() {\n"
    "    float a = MaskValue(SelectionMask(u_useSelectionMask), u_useSelectionMask);\n"
    "    gl_FragColor = vec4(a, a, a, gl_Color.a);\n"
    "}\n";

// In overlay mode the other programs blend the vignette into their own colours instead.
const char* const KVVignetteFragShader =
    "void main() {\n"
    "    if (u_vigBlendMode == 0) {\n"
    "        vec4 v = Vignette();\n"
    "        gl_FragColor = vec4(v.rgb, v.a * SelectionMask(!u_useSelectionMask));\n"
    "    } else {\n"
    "        gl_FragColor = vec4(0.0);\n"
    "    }\n"
    "}\n";

const char* const KVOrigFragShader =
    KV_ICC_SUPPORT
    "uniform bool u_bEnableCheckerboard;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_inputSampler, gl_TexCoord[0].st);\n"
    "    c = BlendVignette(c, SelectionMask(true), u_useSelectionMask);\n"
    "    vec3 shown = ApplyICC(c.rgb);\n"
    "    if (u_bEnableCheckerboard)\n"
    "        gl_FragColor = vec4(mix(GenerateCheckerboardTexel(8.0, 1.0, 0.8).rgb, shown, c.a), gl_Color.a);\n"
    "    else\n"
    "        gl_FragColor = vec4(shown, gl_Color.a * c.a);\n"
    "}\n";

// Calls no mask, selection or vignette function, so it needs only the checkerboard text joined to
// it.
const char* const LumakDefaultMainFragShader =
    KV_ICC_SUPPORT
    "uniform bool u_bEnableCheckerboard;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_inputSampler, gl_TexCoord[0].st);\n"
    "    vec3 shown = ApplyICC(c.rgb);\n"
    "    if (u_bEnableCheckerboard)\n"
    "        gl_FragColor = vec4(mix(GenerateCheckerboardTexel(8.0, 1.0, 0.8).rgb, shown, c.a), gl_Color.a);\n"
    "    else\n"
    "        gl_FragColor = vec4(shown, gl_Color.a * c.a);\n"
    "}\n";

// Marks only the extremes, red for full alpha and green for zero, and leaves partly covered texels
// clear. Layer opacity has no effect, as gl_Color is not read.
const char* const KVAutoBrushFragShader =
    "uniform sampler2D u_inputSampler;\n"
    "void main() {\n"
    "    float a = texture2D(u_inputSampler, gl_TexCoord[0].st).a;\n"
    "    if (a >= 1.0) gl_FragColor = vec4(1.0, 0.0, 0.0, 0.5);\n"
    "    else if (a <= 0.0) gl_FragColor = vec4(0.0, 1.0, 0.0, 0.5);\n"
    "    else gl_FragColor = vec4(0.0);\n"
    "}\n";

#undef KV_ICC_SUPPORT

} // namespace KVShaderSources

// The compositor's shader programs and their uniforms.

#include "engine/KVRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>

#include "KVRendererShaderSources.h"
#include "engine/KVFocusMaskParamsFromModel.h"
#include "engine/KVMainDialogModel.h"
#include "engine/LumakGLErrors.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

namespace src = KVShaderSources;

constexpr int kSlots = KVRenderer::kMaxFocusBugs;
// Both units come from the blur layer, so a change there also reaches the samplers set below.
constexpr int kBrushUnit = KVLensBlurLayer::kBrushUnitIndex;
constexpr int kSelectionUnit = KVLensBlurLayer::kSelectionUnitIndex;
constexpr int kBrightnessContrastUnit = 3;
constexpr float kGrainAmountScale = 0.2f;

// Head, six slot texts, body, then the program's own parts and the list's end.
struct FocusBugParts {
    // Zero-filled, so the entry after the last added part is the null that ends the list. The
    // longest lists, main and lens blur, take 1 head, 6 slots, 1 body and 4 own parts: 12 of 16
    // entries.
    const char* parts[16] = {};
    int count = 0;

    void Add(const char* part) { parts[count++] = part; }
};

// Keeps the first failure of a sequence of steps that all run.
struct FirstFailure {
    int code = 0;
    // 0 counts as success, and later errors give way to the first: steps returning 0, 5 and 7
    // leave 5.
    void Keep(int error)
    {
        if (code == 0)
            code = error;
    }
};

} // namespace

// Real and neutral slot texts both pass through here, so the test variable breaks the focus-bug
// programs at each count, 0 included. It is read again at each call.
const char* KVRenderer::FocusBugSlotText(int slot, bool real) const
{
    // For the tests that drive the real programs: a focus-bug program that does not compile.
    if (std::getenv("KESTROVANE_TEST_BREAK_FOCUS_BUG_SHADERS"))
        return "a focus bug that does not compile";
    return real ? src::KVFocusBugs(slot) : src::KVNoFocusBugs(slot);
}

// --- Programs -------------------------------------------------------------------------------------

int KVRenderer::InitShaders()
{
    // This one vertex shader also serves the four focus-bug programs, so InitShaders has to run
    // before SetFocusBugCount.
    const char* const vertexParts[] = {src::KVMainVertexShader, nullptr};
    m_shaders.vertex = m_shaderManager.CreateShader(GL_VERTEX_SHADER, vertexParts);
    if (m_shaders.vertex == 0) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    if (const int error = m_shaderManager.CompileShader(m_shaders.vertex)) {
        LUMAK_LOG_ERROR(error);
        return error;
    }
    const char* const autoBrush[] = {src::KVAutoBrushFragShader, nullptr};
    const char* const vignette[] = {src::KVVignette, src::KVSelectionMask, src::KVVignetteFragShader, nullptr};
    const char* const original[] = {src::KVVignette, src::KVSelectionMask, src::LumakCheckerboardFragShader,
                                    src::KVOrigFragShader, nullptr};
    const char* const fallback[] = {src::LumakCheckerboardFragShader, src::LumakDefaultMainFragShader, nullptr};
    // The members are references, so the loops store each name straight into m_shaders and
    // m_programs. Programs without a vertex stage use the fixed-function vertex processing that
    // goes with GLSL 1.10.
    const struct {
        const char* const* parts;
        unsigned& shader;
        unsigned& program;
        bool vertexStage;
    } programs[] = {{autoBrush, m_shaders.autoBrushFragment, m_programs.autoBrush, false},
                    {vignette, m_shaders.vignetteFragment, m_programs.vignette, true},
                    {original, m_shaders.origImageFragment, m_programs.origImage, true},
                    {fallback, m_shaders.defaultFragment, m_programs.defaultProgram, false}};
    for (const auto& made : programs) {
        made.shader = m_shaderManager.CreateShader(GL_FRAGMENT_SHADER, made.parts);
        if (made.shader == 0) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
        if (const int error = m_shaderManager.CompileShader(made.shader)) {
            LUMAK_LOG_ERROR(error);
            return error;
        }
    }
    for (const auto& made : programs) {
        const unsigned program = m_shaderManager.CreateProgram();
        if (program == 0) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
        int error = made.vertexStage ? m_shaderManager.AttachShader(program, m_shaders.vertex) : 0;
        if (error == 0)
            error = m_shaderManager.AttachShader(program, made.shader);
        if (error == 0)
            error = m_shaderManager.LinkProgram(program);
        if (error != 0) {
            LUMAK_LOG_ERROR(error);
            // The name is not in m_programs yet, so it has to be freed here; the member keeps its
            // earlier value.
            glDeleteProgram(program);
            return error;
        }
        made.program = program;
        // Linking sets uniforms back to 0, so the sampler units are given after it.
        SetSamplerUnits(program);
    }
    return 0;
}

// Slots below n get the computing text and the others the constant 1.0, so each slot has its
// function at any count: n = 2 makes slots 0 and 1 real and 2 to 5 neutral. A failure ends the
// pass and can leave earlier programs built for this n; SetFocusBugCount then goes on with a
// smaller one.
int KVRenderer::UpdateFocusBugShaders(int n)
{
    FocusBugParts common;
    common.Add(src::KVFocusBugHead);
    for (int slot = 0; slot < kSlots; ++slot)
        common.Add(FocusBugSlotText(slot, slot < n));
    common.Add(src::KVFocusBugBody);

    // Copies the array and its count, so each program appends its own parts behind the same eight.
    // Order matters: GLSL needs a name declared before its use.
    FocusBugParts grain = common;
    for (const char* part : {src::KVVignette, src::KVSelectionMask, src::KVGrainNoiseFragShader})
        grain.Add(part);
    FocusBugParts main = common;
    for (const char* part : {src::KVVignette, src::KVSelectionMask, src::KVBrigthnessContrastAdjustments,
                             src::KVMainFragShader})
        main.Add(part);
    FocusBugParts lensBlur = common;
    for (const char* part : {src::KVVignette, src::KVSelectionMask, src::KVBrigthnessContrastAdjustments,
                             src::KVShapeBlurFragShader})
        lensBlur.Add(part);
    FocusBugParts showMask = common;
    for (const char* part : {src::KVSelectionMask, src::KVShowMaskFragShader})
        showMask.Add(part);

    const struct {
        unsigned& program;
        unsigned& shader;
        const char* const* parts;
    } programs[] = {{m_programs.grain, m_shaders.grainFragment, grain.parts},
                    {m_programs.main, m_shaders.mainFragment, main.parts},
                    {m_programs.lensBlur, m_shaders.lensBlurFragment, lensBlur.parts},
                    {m_programs.showMask, m_shaders.showMaskFragment, showMask.parts}};
    for (const auto& made : programs) {
        if (const int error = UpdateFocusBugShader(made.program, made.shader, made.parts)) {
            LUMAK_LOG_ERROR(error);
            return error;
        }
    }
    return 0;
}

// Swaps the fragment shader and links again, while the program object and its vertex shader stay.
// Both references are kept up to date even when a later step fails, so the next attempt starts
// from what really exists.
int KVRenderer::UpdateFocusBugShader(unsigned& program, unsigned& fragmentShader, const char* const* parts)
{
    if (program == 0) {
        program = m_shaderManager.CreateProgram();
        if (program == 0) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
            return kLumakErrOutOfMemory;
        }
        m_shaderManager.AttachShader(program, m_shaders.vertex);
    }
    if (fragmentShader != 0) {
        m_shaderManager.DetachShader(program, fragmentShader);
        // Nothing else holds it: a detached shader would only take up room.
        glDeleteShader(fragmentShader);
        // Cleared at once: if the new shader fails below, the next attempt must not detach and
        // delete this dead name again.
        fragmentShader = 0;
    }
    const unsigned shader = m_shaderManager.CreateShader(GL_FRAGMENT_SHADER, parts);
    if (shader == 0) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    int error = m_shaderManager.CompileShader(shader);
    if (error == 0)
        error = m_shaderManager.AttachShader(program, shader);
    if (error != 0) {
        // Not recorded in fragmentShader yet, so no later call could free it.
        glDeleteShader(shader);
        LUMAK_LOG_ERROR(error);
        return error;
    }
    // Recorded before linking because it is attached from here on: after a failed link the next
    // call finds it, detaches it and deletes it.
    fragmentShader = shader;
    // A failed link leaves the name in program, so a nonzero name does not prove a usable program;
    // CheckPrograms asks for the link status.
    if (const int linked = m_shaderManager.LinkProgram(program)) {
        LUMAK_LOG_ERROR(linked);
        return linked;
    }
    SetSamplerUnits(program);
    return 0;
}

// Returns the count of the last successful build, which can be less than asked. A request for 4
// where 4 and 3 fail and 2 builds returns 2. The request is remembered too, so asking for 4 again
// returns 2 without compiling.
int KVRenderer::SetFocusBugCount(int n)
{
    n = std::clamp(n, 0, kSlots);
    // The programs are built at the first call whatever the count, so that a model without focus
    // bugs still draws its layers through them.
    if (m_focusBugProgramsTried && n == m_requestedFocusBugCount)
        return m_compiledFocusBugCount;
    m_focusBugProgramsTried = true;
    m_requestedFocusBugCount = n;
    for (int k = n; k >= 0; --k) {
        if (UpdateFocusBugShaders(k) == 0) {
            m_compiledFocusBugCount = k;
            break;
        }
    }
    return m_compiledFocusBugCount;
}

// Uniform values belong to the program that is current when they are set, so the same model values
// are sent again for each program. A program not built yet has the name 0 and is passed over.
void KVRenderer::SetProgramUniforms()
{
    const KVMainDialogModel* model = m_model;
    for (unsigned program : {m_programs.main, m_programs.lensBlur}) {
        if (!UseProgram(program))
            continue;
        UVarSetFragmentShaderParams(model);
        UVarSetVertexShaderParams(model);
        UVarSetVignetteParams(model);
    }
    if (UseProgram(m_programs.grain)) {
        UVarSetFragmentShaderParams(model);
        UVarSetGrainNoiseAmount(model->GrainNoiseAmount);
        UVarSetVertexShaderParams(model);
        UVarSetVignetteParams(model);
    }
    for (unsigned program : {m_programs.vignette, m_programs.origImage}) {
        if (!UseProgram(program))
            continue;
        UVarSetVertexShaderParams(model);
        UVarSetVignetteParams(model);
    }
    if (UseProgram(m_programs.showMask)) {
        UVarSetFragmentShaderParams(model);
        UVarSetVertexShaderParams(model);
    }
    // With no program bound, later setters change nothing until one is chosen.
    m_shaderManager.UseShaderProgram(0);
}

// SetUniform works on the current program, so the given one is bound for the calls and the earlier
// one put back. Samplers a program lacks are skipped, which lets one list serve them all.
void KVRenderer::SetSamplerUnits(unsigned program)
{
    const unsigned previous = m_shaderManager.CurrentProgram();
    m_shaderManager.UseShaderProgram(program);
    SetUniform("u_inputSampler", 0);
    SetUniform("u_iccLUTSampler", int(kLookupTextureUnit));
    SetUniform("u_selectionMaskSampler", kSelectionUnit);
    SetUniform("u_brightnessContrastLUTSampler", kBrightnessContrastUnit);
    SetUniform("u_brushMaskSampler", kBrushUnit);
    SetUniform("u_grainNoiseSampler", 0);
    m_shaderManager.UseShaderProgram(previous);
}

int KVRenderer::CheckPrograms() const
{
    const struct {
        const char* name;
        unsigned program;
        bool needed;
    } used[] = {{"default", m_programs.defaultProgram, true},   {"original", m_programs.origImage, true},
                {"vignette", m_programs.vignette, effectLayers}, {"main", m_programs.main, effectLayers},
                {"lens blur", m_programs.lensBlur, effectLayers}, {"grain", m_programs.grain, effectLayers}};
    for (const auto& each : used) {
        // Starts as not linked, so the name 0 and names of no program object fail below without a
        // query, which would raise a GL error.
        GLint linked = GL_FALSE;
        if (each.needed && each.program != 0 && glIsProgram(each.program))
            glGetProgramiv(each.program, GL_LINK_STATUS, &linked);
        if (each.needed && linked != GL_TRUE) {
            LumakErrors::LogEntry("KVRenderer::CheckPrograms> the %s program (%u) is not a linked program\n",
                                  each.name, each.program);
            LUMAK_LOG_ERROR(kLumakErrGLShader);
            return kLumakErrGLShader;
        }
    }
    return 0;
}

// Binds even the name 0, which unbinds the current program; false then tells the caller to skip
// its uniforms.
bool KVRenderer::UseProgram(unsigned program)
{
    m_shaderManager.UseShaderProgram(program);
    return program != 0;
}

// --- Uniforms -------------------------------------------------------------------------------------

bool KVRenderer::ProgramHas(const char* name) const
{
    const unsigned program = m_shaderManager.CurrentProgram();
    return program != 0 && glGetUniformLocation(program, name) >= 0;
}

// A uniform the program lacks was dropped by the compiler because no code reads it: skipped.
template <class... Args>
int KVRenderer::SetUniformIfPresent(const char* name, const Args&... args)
{
    // Counts as success, because the UVarSet methods send full sets of values to programs that may
    // read just a part of them.
    if (!ProgramHas(name))
        return 0;
    const int error = m_shaderManager.SetUniformVariable(name, args...);
    if (error != 0)
        LUMAK_LOG_ERROR(error);
    return error;
}

int KVRenderer::SetUniform(const char* name, int value) { return SetUniformIfPresent(name, value); }
int KVRenderer::SetUniform(const char* name, float value) { return SetUniformIfPresent(name, value); }
int KVRenderer::SetUniform(const char* name, Vec2 value) { return SetUniformIfPresent(name, value); }

// values must point to kSlots entries; the full array is sent whatever count was compiled.
int KVRenderer::SetUniformArray(const char* name, const float* values)
{
    return SetUniformIfPresent(name, kSlots, values);
}

int KVRenderer::SetUniformArray(const char* name, const Vec2* values)
{
    return SetUniformIfPresent(name, kSlots, values);
}

// Hands the blur layer the mask settings the shaders get, derived from the model and the current
// image size. Several setters call this for one change, and the repeats end at the comparison.
void KVRenderer::CopyMaskParameters(const KVMainDialogModel& model)
{
    if (!m_lensBlurLayer)
        return;
    const KVFocusMaskParams params = KVFocusMaskParamsFromModel(model, m_imageSize);
    // Whole, and only when something changed: the layer takes its workers' lock for it.
    if (m_maskParametersCopied && params == m_copiedMaskParameters)
        return;
    m_lensBlurLayer->SetMaskParameters(params);
    // The comparison uses this copy and not the layer's own parameters, so a value the layer
    // changes for itself causes no new copy.
    m_copiedMaskParameters = params;
    m_maskParametersCopied = true;
}

int KVRenderer::UVarSetVertexShaderParams(const KVMainDialogModel* model)
{
    if (!model)
        return kLumakErrBadParameter;
    // Derived with m_imageSize, so UVarSetImageSize should come first.
    const KVFocusMaskParams params = KVFocusMaskParamsFromModel(*model, m_imageSize);
    FirstFailure failure;
    failure.Keep(SetUniformArray("u_center", params.center));
    failure.Keep(SetUniformArray("u_cosAngle", params.cosAngle));
    failure.Keep(SetUniformArray("u_sinAngle", params.sinAngle));
    CopyMaskParameters(*model);
    return failure.code;
}

int KVRenderer::UVarSetFragmentShaderParams(const KVMainDialogModel* model)
{
    if (!model)
        return kLumakErrBadParameter;
    const KVFocusMaskParams params = KVFocusMaskParamsFromModel(*model, m_imageSize);
    float planar[kSlots];
    float outerMax[kSlots];
    // These two are derived per slot instead of being read from the parameters. Each slot is
    // filled because the arrays start uninitialised and are sent whole.
    for (int slot = 0; slot < kSlots; ++slot) {
        planar[slot] = KVFocusMaskPlanar(params, slot);
        outerMax[slot] = KVFocusMaskOuterMax(params, slot);
    }
    FirstFailure failure;
    failure.Keep(SetUniformArray("u_planar", planar));
    failure.Keep(SetUniformArray("u_opacity", params.opacity));
    failure.Keep(SetUniformArray("u_feather", params.feather));
    failure.Keep(SetUniformArray("u_width", params.width));
    failure.Keep(SetUniformArray("u_eccentricity", params.eccentricity));
    failure.Keep(SetUniformArray("u_outer_max", outerMax));
    failure.Keep(SetUniformArray("u_tiltVector", params.tiltVector));
    failure.Keep(SetUniformArray("u_tiltAmount", params.tiltAmount));
    failure.Keep(SetUniform("u_brushMaskSampler", kBrushUnit));
    CopyMaskParameters(*model);
    return failure.code;
}

int KVRenderer::UVarSetVignetteParams(const KVMainDialogModel* model)
{
    if (!model)
        return kLumakErrBadParameter;
    FirstFailure failure;
    failure.Keep(SetUniform("u_vigLightness", model->VignetteLightness));
    failure.Keep(SetUniform("u_vigMidpoint", model->VignetteMidpoint));
    // The argument's type picks the SetUniform overload: 1.0f and 0.0f go as float, the blend mode
    // below as int.
    failure.Keep(SetUniform("u_followsBug", model->VignetteFollowsFocusBug ? 1.0f : 0.0f));
    failure.Keep(SetUniform("u_vigBlendMode", int(model->VignetteBlendMode)));
    return failure.code;
}

// The size is stored whatever program is current, since the mask parameters are derived from it.
// With no program bound the uniform is skipped, yet the blur layer still gets the new size.
int KVRenderer::UVarSetImageSize(float width, float height)
{
    m_imageSize = Vec2{width, height};
    const int error = SetUniform("u_imageSize", m_imageSize);
    if (m_model)
        CopyMaskParameters(*m_model);
    return error;
}

// The flags go out separately as 0 or 1 and are not combined here: useSelection is sent as given
// even when hasSelection is false.
int KVRenderer::UVarSetSelectionMaskParams(bool hasSelection, bool useSelection, bool invert)
{
    FirstFailure failure;
    failure.Keep(SetUniform("u_selectionMaskSampler", kSelectionUnit));
    failure.Keep(SetUniform("u_hasSelectionMask", hasSelection ? 1 : 0));
    failure.Keep(SetUniform("u_useSelectionMask", useSelection ? 1 : 0));
    failure.Keep(SetUniform("u_invertSelectionMask", invert ? 1 : 0));
    return failure.code;
}

int KVRenderer::UVarSetBrightnessContrastSampler()
{
    return SetUniform("u_brightnessContrastLUTSampler", kBrightnessContrastUnit);
}

int KVRenderer::UVarSetGrainNoiseSampler(int unit)
{
    return SetUniform("u_grainNoiseSampler", unit);
}

// The amount is scaled down before the shader gets it: 0.5 becomes 0.5 * 0.2 = 0.1.
int KVRenderer::UVarSetGrainNoiseAmount(float amount)
{
    return SetUniform("u_grainNoiseAmount", amount * kGrainAmountScale);
}

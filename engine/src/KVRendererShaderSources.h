#pragma once
// The compositor's GLSL 1.10 source parts. Programs concatenate them in the order the compositor
// lists; each part only declares what it uses itself or what later parts of its programs read.

namespace KVShaderSources {

extern const char* const KVMainVertexShader;
extern const char* const KVFocusBugHead;
extern const char* const KVFocusBugBody;
extern const char* const KVSelectionMask;
extern const char* const KVVignette;
extern const char* const KVBrigthnessContrastAdjustments;
extern const char* const LumakCheckerboardFragShader;

extern const char* const KVMainFragShader;
extern const char* const KVShapeBlurFragShader;
extern const char* const KVGrainNoiseFragShader;
extern const char* const KVShowMaskFragShader;
extern const char* const KVVignetteFragShader;
extern const char* const KVOrigFragShader;
extern const char* const LumakDefaultMainFragShader;
extern const char* const KVAutoBrushFragShader;

// `_MaskValue<slot>()`: the slot's focus-bug value (KVFocusBugs), or 1.0 (KVNoFocusBugs).
const char* KVFocusBugs(int slot);
const char* KVNoFocusBugs(int slot);

} // namespace KVShaderSources

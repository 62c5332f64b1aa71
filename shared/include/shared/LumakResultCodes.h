#pragma once
// Result codes of the support library, shared by the whole system. Functions answer 0 for success.

inline constexpr int kLumakErrMemFull = -108;         // an image cache could not obtain its memory
inline constexpr int kLumakErrFailed = -1;            // an operation failed or refused its inputs
inline constexpr int kLumakNoErr = 0;
inline constexpr int kLumakErrUnexpected = 1001;     // an unexpected failure (a caught exception, an unusable host suite, an unhandled depth)
inline constexpr int kLumakErrOutOfMemory = 1002;     // memory could not be obtained
inline constexpr int kLumakErrUnavailable = 1003;     // a file, folder or object needed is not there
inline constexpr int kLumakErrUnsupported = 1004;     // a form of data the operation does not handle
inline constexpr int kLumakErrBadParameter = 1005;    // an argument or a stored value is invalid
inline constexpr int kLumakErrAborted = 1007;         // the work was stopped by its abort flag
inline constexpr int kLumakErrPrefsSync = 1008;       // preferences could not be synchronised
inline constexpr int kLumakErrPrefsMissing = 1009;    // a preferences key is missing (never logged)
inline constexpr int kLumakErrPrefsRead = 1010;       // a preferences value could not be read
inline constexpr int kLumakErrPrefsWrite = 1011;      // a preferences value could not be written
inline constexpr int kLumakErrGLShader = 1012;        // a shader source, compile or link failure
inline constexpr int kLumakErrGLUniform = 1013;       // the current program has no such uniform
inline constexpr int kLumakErrPrerequisite = 1016;    // a file, level or object needed first is missing
inline constexpr int kLumakErrNotTransferred = 1017;  // an image transfer that never reported its result
inline constexpr int kLumakErrNotATexture = 1019;    // a texture name that should be a texture is not
inline constexpr int kLumakErrTileNotReady = 1023;    // a texture tile's pixels are not computed yet
inline constexpr int kLumakErrColorProfile = 1025;    // an ICC profile cannot be read or joined
inline constexpr int kLumakErrParam = 0x5041524D;     // 'PARM': a parameter the operation cannot take

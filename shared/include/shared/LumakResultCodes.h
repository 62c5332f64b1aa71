#pragma once
// Result codes of the support library, shared by the whole system. Functions answer 0 for success.

inline constexpr int kLumakNoErr = 0;
inline constexpr int kLumakErrFileOperation = -1;    // a file or folder operation failed
inline constexpr int kLumakErrOutOfMemory = 1002;     // memory could not be obtained
inline constexpr int kLumakErrUnavailable = 1003;     // a file, folder or object needed is not there
inline constexpr int kLumakErrBadParameter = 1005;    // an argument or a stored value is invalid
inline constexpr int kLumakErrPrefsSync = 1008;       // preferences could not be synchronised
inline constexpr int kLumakErrPrefsMissing = 1009;    // a preferences key is missing (never logged)
inline constexpr int kLumakErrPrefsRead = 1010;       // a preferences value could not be read
inline constexpr int kLumakErrPrefsWrite = 1011;      // a preferences value could not be written

#pragma once
// The host layer's 16-bit result codes, and the throwing of them where an operation cannot go on.
// The host catches the thrown int16_t at its load, start and buffer operations.

#include <cstdint>

inline constexpr int16_t kHostErrPixelsDoNotFit = -1;  // pixels and loaded image do not fit
inline constexpr int16_t kHostErrSaveRefused = 1;      // a save refused or failed; every export
inline constexpr int16_t kHostErrNoImage = 17400;      // no image loaded, or not offered
inline constexpr int16_t kHostErrImageLoad = 17401;    // the image could not be loaded
inline constexpr int16_t kHostErrImageMode = 17404;    // the image's mode is not one the host takes
inline constexpr int16_t kHostErrFileNotFound = 19005; // missing file, volume or folder
inline constexpr int16_t kHostErrFileOpen = 19006;     // the file cannot be opened otherwise
inline constexpr int16_t kHostErrFileDelete = 19008;
inline constexpr int16_t kHostErrFileClose = 19009;
inline constexpr int16_t kHostErrFileRead = 19010;
inline constexpr int16_t kHostErrFileWrite = 19011;    // also setting the length
inline constexpr int16_t kHostErrFileOther = 20002;    // also a short read while moving data
inline constexpr int16_t kHostErrTooManyFiles = 20013; // folder full or too many files open
inline constexpr int16_t kHostErrDiskFull = 20014;
inline constexpr int16_t kHostErrVolumeLocked = 20015; // locked, write-protected or off line
inline constexpr int16_t kHostErrFileLocked = 20016;   // locked, open for writing, access refused
inline constexpr int16_t kHostErrFilterFailed = 0x7F00; // any non-zero plug-in result of a run

inline void ThrowOSErr(int16_t code)
{
    if (code != 0)
        throw code;
}

inline void ThrowNil(const void* pointer, int16_t code)
{
    if (!pointer)
        throw code;
}

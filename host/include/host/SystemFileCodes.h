#pragma once
// The system file codes that the host's file layer tells apart. The file object keeps them in
// gFileErr; File::GetFileError sorts them into the host's classes.

#include <cstdint>

inline constexpr int16_t kSysFolderFull = -33;
inline constexpr int16_t kSysDiskFull = -34;
inline constexpr int16_t kSysNoSuchVolume = -35;
inline constexpr int16_t kSysIOError = -36;
inline constexpr int16_t kSysTooManyFilesOpen = -42;
inline constexpr int16_t kSysFileNotFound = -43;
inline constexpr int16_t kSysWriteProtected = -44;
inline constexpr int16_t kSysFileLocked = -45;
inline constexpr int16_t kSysVolumeLocked = -46;
inline constexpr int16_t kSysOpenForWriting = -49;
inline constexpr int16_t kSysBadParameter = -50;
inline constexpr int16_t kSysVolumeOffLine = -53;
inline constexpr int16_t kSysPermission = -54;
inline constexpr int16_t kSysWritePermission = -61;
inline constexpr int16_t kSysFolderNotFound = -120;
inline constexpr int16_t kSysAccessDenied = -5000;

// The system code of an errno value; errors without a class of their own give kSysIOError.
int16_t SystemFileCodeFromErrno(int error);

// True for the codes of a missing file, volume or folder.
bool IsMissingFileCode(int16_t code);

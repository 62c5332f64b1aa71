/*
 * Translates errno values into the host's 16-bit file codes and tells which codes mean that
 * something is missing.
 */
#include "host/SystemFileCodes.h"

#include <cerrno>

int16_t SystemFileCodeFromErrno(int error)
{
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
        return kSysFileNotFound;
    case ENOTDIR:
        return kSysFolderNotFound;
    case ENOSPC:
    case EDQUOT:
        return kSysDiskFull;
    case EROFS:
        return kSysVolumeLocked;
    case EACCES:
        return kSysAccessDenied;
    case EPERM:
        return kSysPermission;
    case ETXTBSY:
        return kSysOpenForWriting;
    case EMFILE:
    case ENFILE:
        return kSysTooManyFilesOpen;
    default:
        return kSysIOError;
    }
}

bool IsMissingFileCode(int16_t code)
{
    // No errno above maps to kSysNoSuchVolume; it is accepted for codes that come from elsewhere.
    return code == kSysFileNotFound || code == kSysNoSuchVolume || code == kSysFolderNotFound;
}

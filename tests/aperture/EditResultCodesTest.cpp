// The result codes that the edit plug-in's C interface names are the emulated host's own.

#include "host/HostErrors.h"

namespace edit_interface {
// Plain C without includes, so it can be read into a namespace beside the host's names it repeats.
#include "aperture/ApertureEditResults.h"
} // namespace edit_interface

static_assert(edit_interface::kHostErrPixelsDoNotFit == kHostErrPixelsDoNotFit);
static_assert(edit_interface::kHostErrSaveRefused == kHostErrSaveRefused);
static_assert(edit_interface::kHostErrNoImage == kHostErrNoImage);
static_assert(edit_interface::kHostErrImageLoad == kHostErrImageLoad);
static_assert(edit_interface::kHostErrImageMode == kHostErrImageMode);
static_assert(edit_interface::kHostErrFileNotFound == kHostErrFileNotFound);
static_assert(edit_interface::kHostErrFileOpen == kHostErrFileOpen);
static_assert(edit_interface::kHostErrFileDelete == kHostErrFileDelete);
static_assert(edit_interface::kHostErrFileClose == kHostErrFileClose);
static_assert(edit_interface::kHostErrFileRead == kHostErrFileRead);
static_assert(edit_interface::kHostErrFileWrite == kHostErrFileWrite);
static_assert(edit_interface::kHostErrFileOther == kHostErrFileOther);
static_assert(edit_interface::kHostErrTooManyFiles == kHostErrTooManyFiles);
static_assert(edit_interface::kHostErrDiskFull == kHostErrDiskFull);
static_assert(edit_interface::kHostErrVolumeLocked == kHostErrVolumeLocked);
static_assert(edit_interface::kHostErrFileLocked == kHostErrFileLocked);
static_assert(edit_interface::kHostErrFilterFailed == kHostErrFilterFailed);

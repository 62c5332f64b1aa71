#ifndef KV_APERTURE_EDIT_RESULTS_H
#define KV_APERTURE_EDIT_RESULTS_H
/* The emulated host's result codes, which a failing image run answers (and
 * KVApertureEditFailure's code holds): the application tells failures apart by them without
 * reaching into the host. Plain C with no includes of its own; the values are the host's, which a
 * test checks. */

enum {
    kHostErrPixelsDoNotFit = -1,   /* pixels and loaded image do not fit */
    kHostErrSaveRefused = 1,       /* a save refused or failed */
    kHostErrNoImage = 17400,       /* no image loaded, or not offered */
    kHostErrImageLoad = 17401,     /* the image could not be loaded */
    kHostErrImageMode = 17404,     /* the image's mode is not one the host takes */
    kHostErrFileNotFound = 19005,  /* missing file, volume or folder */
    kHostErrFileOpen = 19006,      /* the file cannot be opened otherwise */
    kHostErrFileDelete = 19008,
    kHostErrFileClose = 19009,
    kHostErrFileRead = 19010,
    kHostErrFileWrite = 19011,     /* also setting the length */
    kHostErrFileOther = 20002,     /* also a short read while moving data */
    kHostErrTooManyFiles = 20013,  /* folder full or too many files open */
    kHostErrDiskFull = 20014,
    kHostErrVolumeLocked = 20015,  /* locked, write-protected or off line */
    kHostErrFileLocked = 20016,    /* locked, open for writing, access refused */
    kHostErrFilterFailed = 0x7F00  /* any non-zero plug-in result of a run */
};

#endif

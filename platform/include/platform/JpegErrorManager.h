#pragma once
// The error manager for every use of the IJG JPEG interface. The library reports errors by calling
// a function that must not return: this one jumps back to the caller's setjmp, so that a corrupt
// file or a failed compression is an error, never an exit. Only C frames of the library and
// frames without destructors may lie between the jump and its target.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace plat {

struct JpegErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX]; // the first warning that was read past, or empty
};

// Fills `error` and answers the manager to store in the library's `err` field. A warning about
// the pixels (a premature end, corrupt entropy data) fails like an error; a warning about the
// file's structure only (stray bytes between segments, an unknown marker revision) is kept in
// `warning` and decoding goes on; trace messages stay quiet. The caller does setjmp(error.jump)
// next.
jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& error);

} // namespace plat

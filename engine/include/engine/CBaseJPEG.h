#pragma once
// A baseline JPEG compressor that writes into a growing in-memory buffer, 4096 bytes at a time.
// Errors of the library come back as a failed Compress, never as an exit.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/PropertyList.h"

class CBaseJPEG {
public:
    static constexpr size_t kWindowBytes = 4096;

    CBaseJPEG();
    virtual ~CBaseJPEG() = default;
    CBaseJPEG(const CBaseJPEG&) = delete;
    CBaseJPEG& operator=(const CBaseJPEG&) = delete;

    // The output becomes the JPEG of `height` rows of `width` RGB pixels (`components` must be 3), rows
    // `rowBytes` apart from `pixels`. False, logged, when the input is refused or the library fails;
    // the output is then empty.
    bool Compress(unsigned char* pixels, int quality, unsigned long width, unsigned long height,
                  unsigned long components, unsigned long rowBytes);

    // The output: exactly the JPEG bytes after a successful Compress.
    const std::vector<uint8_t>& Output() const { return output_; }
    // The output as a new data object.
    plat::Plist CopyOutputData() const { return plat::Plist::data(output_); }

private:
    // The library hands the callbacks only its compress structure: the pointer right behind the
    // manager leads back to the object.
    struct Destination {
        jpeg_destination_mgr manager;
        CBaseJPEG* owner;
    };

    static void InitDestProc(j_compress_ptr info);
    static boolean EmptyOutputBufferProc(j_compress_ptr info);
    static void TermDestProc(j_compress_ptr info);
    static CBaseJPEG& Owner(j_compress_ptr info);

    void InitDest(j_compress_ptr info);
    boolean EmptyOutputBuffer(j_compress_ptr info);
    void TermDest(j_compress_ptr info);
    // Sets the output's length and points the window at its last kWindowBytes; errors out through
    // the library when memory runs short.
    void OpenWindow(j_compress_ptr info);
    bool Resize(size_t length) noexcept;

    Destination destination_;
    std::vector<uint8_t> output_;
    size_t committed_ = 0;
};

/*
 * Compresses an RGB pixel buffer to JPEG in memory, with libjpeg writing straight into output_.
 * Compress checks its arguments and calls RunCompression; the library then calls back through the
 * static procedures, which find the object from the destination and grow output_ one window at a
 * time. committed_ counts the bytes of the windows already filled. A library error jumps back to
 * RunCompression, after which Compress empties output_ and logs the message.
 */
#include "engine/CBaseJPEG.h"

#include <new>

#include <jerror.h>

#include "platform/JpegErrorManager.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr unsigned long kRGBComponents = 3;

// Only C objects live in this frame, so that the error jump skips no destructor.
bool RunCompression(jpeg_compress_struct& info, plat::JpegErrorManager& error,
                    jpeg_destination_mgr* destination, unsigned char* pixels, int quality,
                    unsigned long width, unsigned long height, unsigned long rowBytes)
{
    info.err = plat::InstallJpegErrorManager(error);
    // Must be set before jpeg_create_compress, which can already raise an error; the struct's
    // memory is released on this path too.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // Set after jpeg_create_compress, which zeroes the struct apart from its error manager.
    info.dest = destination;
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = int(kRGBComponents);
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW row = pixels;
    while (info.next_scanline < info.image_height) {
        jpeg_write_scanlines(&info, &row, 1);
        row += rowBytes;
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

CBaseJPEG::CBaseJPEG() : destination_{}
{
    destination_.manager.init_destination = InitDestProc;
    destination_.manager.empty_output_buffer = EmptyOutputBufferProc;
    destination_.manager.term_destination = TermDestProc;
    destination_.owner = this;
}

bool CBaseJPEG::Compress(unsigned char* pixels, int quality, unsigned long width,
                         unsigned long height, unsigned long components, unsigned long rowBytes)
{
    // Dividing rowBytes avoids an overflow in width times 3: 300 bytes serve 100 pixels, 299 give
    // 99 and are refused.
    const bool acceptable = pixels && components == kRGBComponents && width > 0 && height > 0 &&
                            width <= JPEG_MAX_DIMENSION && height <= JPEG_MAX_DIMENSION &&
                            rowBytes / components >= width;
    if (!acceptable) {
        LUMAK_LOG_ERROR(kLumakErrParam);
        return false;
    }
    jpeg_compress_struct info{};
    plat::JpegErrorManager error{};
    if (RunCompression(info, error, &destination_.manager, pixels, quality, width, height,
                       rowBytes))
        return true;
    output_.clear();
    LUMAK_LOG_ERROR(kLumakErrFailed);
    LumakErrors::LogEntry("JPEG compression failed: %s\n", error.message);
    return false;
}

CBaseJPEG& CBaseJPEG::Owner(j_compress_ptr info)
{
    // The cast holds only while manager stays at the start of Destination.
    return *reinterpret_cast<Destination*>(info->dest)->owner;
}

void CBaseJPEG::InitDestProc(j_compress_ptr info) { Owner(info).InitDest(info); }

boolean CBaseJPEG::EmptyOutputBufferProc(j_compress_ptr info)
{
    return Owner(info).EmptyOutputBuffer(info);
}

void CBaseJPEG::TermDestProc(j_compress_ptr info) { Owner(info).TermDest(info); }

void CBaseJPEG::InitDest(j_compress_ptr info)
{
    committed_ = 0;
    OpenWindow(info);
}

boolean CBaseJPEG::EmptyOutputBuffer(j_compress_ptr info)
{
    // libjpeg calls this with the window full, so all of it counts, whatever free_in_buffer says.
    committed_ += kWindowBytes;
    OpenWindow(info);
    return TRUE;
}

void CBaseJPEG::TermDest(j_compress_ptr info)
{
    committed_ += kWindowBytes - info->dest->free_in_buffer;
    output_.resize(committed_); // shrinking never allocates
}

void CBaseJPEG::OpenWindow(j_compress_ptr info)
{
    // Growing may move the vector, so both pointers are set again. Resize turns bad_alloc into
    // false because no exception may cross the C library; ERREXIT jumps instead.
    if (!Resize(committed_ + kWindowBytes))
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    info->dest->next_output_byte = output_.data() + committed_;
    info->dest->free_in_buffer = kWindowBytes;
}

bool CBaseJPEG::Resize(size_t length) noexcept
{
    try {
        output_.resize(length);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

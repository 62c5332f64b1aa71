#pragma once
// The host's image file: a file object joined with the image it holds. The host constructs it,
// tests the file's existence, reads the image's description and pixels and its colour profile, and
// later saves its document buffer back into the file in the file's own format.

#include <cstdint>

#include "host/File.h"
#include "host/ImageIO.h"
#include "host/ImageInfo.h"
#include "platform/FileRef.h"
#include "pluginapi/PITypes.h"

class ImageFile {
public:
    ImageFile();
    ImageFile(const char* path, uint32_t fileType);
    ImageFile(const plat::FileRef& ref, uint32_t fileType);
    // Releases the image, then closes the file object.
    ~ImageFile();

    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Loads the file and copies its description into this object and into `out` (when given).
    // 0; kHostErrImageMode for an image of a mode or depth the host does not take;
    // kHostErrNoImage for a file that cannot be loaded.
    int16_t GetImageInfo(ImageInfo* out);

    // Interleaved pixels into `buffer`; kHostErrNoImage when nothing is loaded. The flag is unused.
    int16_t ReadImage(void* buffer, int16_t flag);

    // A new handle with the embedded profile, owned by the caller; null without one.
    Handle GetICCProfile() const;

    int16_t SetImageInfo(const ImageInfo& info);

    // `buffer` holds a TiffHeader and the interleaved pixels; `format` must be kImageFormatTIFF.
    // kHostErrSaveRefused when nothing is loaded; otherwise ImageIO::SaveImage's result. The file
    // is replaced only when the whole new file could be written.
    int16_t SaveImage(Handle buffer, uint32_t format);

    // Not offered: ExportImage answers kHostErrSaveRefused, the others kHostErrNoImage.
    int16_t ExportImage(void* window, Handle buffer, uint32_t format);
    int16_t GetPreviewInfo(ImageInfo* out);
    int16_t ReadPreview(void* buffer);
    int16_t WriteImage(const void* buffer);

    File file;       // the host sets its creator before saving and tests the file's existence
    ImageInfo info;  // set by the host or by GetImageInfo

private:
    ImageIO io_;
};

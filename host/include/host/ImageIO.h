#pragma once
// The host's image in memory: the file's image 0 transcoded into a layered document whose fixed
// header and planar image data are read here directly, and written back into the file's own
// format when the host saves.

#include <cstdint>
#include <string>
#include <vector>

#include "host/ImageInfo.h"
#include "platform/FileRef.h"
#include "platform/PropertyList.h"
#include "pluginapi/PITypes.h"

class TiffHeader;

// The format code of a document buffer that starts with a TiffHeader.
inline constexpr uint32_t kImageFormatTIFF = 0x54494646; // 'TIFF'

class ImageIO {
public:
    ImageIO() = default;
    ~ImageIO() = default;
    ImageIO(const ImageIO&) = delete;
    ImageIO& operator=(const ImageIO&) = delete;

    // 0 when the file was read, transcoded and accepted; kHostErrImageMode when it decoded but its
    // colour mode or depth is not one the host takes; kHostErrNoImage otherwise. Every failure is
    // logged and leaves this object empty.
    int16_t LoadImageFile(const plat::FileRef& ref);

    int16_t GetImageInfo(ImageInfo& out) const;

    // Interleaved host pixels (16-bit samples in native order) from and into the document;
    // kHostErrPixelsDoNotFit when nothing is loaded or the document is too short.
    int16_t ReadImage(void* buffer) const;
    int16_t WriteImage(const void* buffer);

    // `h` holds a TiffHeader followed by the interleaved pixels. 0 saved; kHostErrSaveRefused when
    // refused or when encoding or replacing the file failed (the file is then unchanged);
    // kHostErrPixelsDoNotFit when the pixels do not fit the document.
    // This system keeps no file type or creator on files: `creator` and `fileType` are unused.
    int16_t SaveImage(Handle h, uint32_t format, const plat::FileRef& ref, uint32_t creator,
                      uint32_t fileType);

    // A new handle holding a copy of the embedded colour profile, owned by the caller; null when
    // there is none.
    Handle GetICCProfile() const;

    void Release();
    bool IsLoaded() const { return !document_.empty(); }

    // PackBits over `count` bytes. Both answer the number of bytes written into `destination`,
    // which holds `capacity` bytes; the decoder stops at `count` produced bytes, at the end of the
    // source and at the end of the destination.
    static size_t PackBits(const uint8_t* source, size_t count, uint8_t* destination,
                           size_t capacity);
    static size_t UnpackBits(const uint8_t* source, size_t sourceSize, uint8_t* destination,
                             size_t count);

    const std::string& GetSourceType() const { return sourceType_; }
    const plat::Plist& GetProperties() const { return properties_; }

private:
    int16_t LoadDocument(const std::string& path);
    bool ParseHeader(std::string& why);
    bool SettleMode();
    bool DecodePackBits(std::string& why);
    bool DocumentHoldsImage() const;
    void ResizeDocument(int16_t width, int16_t height);
    void AdjustProperties(const TiffHeader& header);
    bool ResolutionChanged(const TiffHeader& header) const;
    int16_t SaveLocked(const uint8_t* bytes, int64_t size, const plat::FileRef& ref);

    std::string sourceType_;
    plat::Plist properties_;
    std::vector<uint8_t> document_;
    size_t dataOffset_ = 0;
    size_t resourcesLength_ = 0;
    size_t resourcesOffset_ = 0;
    ImageInfo info_;
    int depth_ = 0; // bits per sample of the document
};

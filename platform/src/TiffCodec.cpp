// TIFF through libtiff, over bytes in memory. Messages of the library are kept per file (the
// first error becomes the reason) instead of going to the console.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <tiffio.h>

#include "ImageCodecs.h"

namespace plat {
namespace {

constexpr double kCentimetresPerInch = 2.54;
// 256 MiB, the most libtiff may request in one allocation for a file.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(256) << 20;

// The state behind the client handle. Either `bytes` and `size` are set for reading or `out` for
// writing, and the procedures tell the two apart by whether `out` is null. ReadTiffHeader uses
// only `message`, since its data comes from a FILE.
struct TiffMemory {
    const uint8_t* bytes = nullptr;    // reading
    std::vector<uint8_t>* out = nullptr; // writing
    uint64_t position = 0;
    std::string message;

    uint64_t Size() const { return out ? out->size() : size; }
    size_t size = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* memory = static_cast<TiffMemory*>(handle);
    // SeekProc permits a position past the end, so this must be caught before the subtraction
    // below, which would wrap.
    if (count < 0 || memory->out || memory->position >= memory->size)
        return 0;
    const size_t n = std::min<uint64_t>(uint64_t(count), memory->size - memory->position);
    std::memcpy(buffer, memory->bytes + memory->position, n);
    memory->position += n;
    return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* memory = static_cast<TiffMemory*>(handle);
    if (count < 0 || !memory->out)
        return -1;
    const uint64_t end = memory->position + uint64_t(count);
    // Caps the output at twice kMaxImageBytes; the -1 makes libtiff report a failed write.
    if (end > kMaxImageBytes * 2)
        return -1;
    // A write after a seek past the end leaves a gap, which resize fills with zeros. A write
    // inside the existing data, such as a header being patched, must not shrink the vector.
    if (end > memory->out->size())
        memory->out->resize(size_t(end));
    std::memcpy(memory->out->data() + memory->position, buffer, size_t(count));
    memory->position = end;
    return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* memory = static_cast<TiffMemory*>(handle);
    uint64_t base = whence == SEEK_CUR ? memory->position : whence == SEEK_END ? memory->Size() : 0;
    // Both terms are bounded before they are added, so a huge offset cannot wrap round to a small
    // position. toff_t is unsigned, so a negative offset arrives as a huge one and is refused too.
    if (offset > kMaxImageBytes * 2 || base > kMaxImageBytes * 2)
        return toff_t(-1);
    memory->position = base + offset;
    return memory->position;
}

// The buffers and the FILE belong to the callers, so closing the TIFF releases neither.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TiffMemory*>(handle)->Size(); }
// Returning 0 says that no mapping is available, which leaves libtiff with the read procedure.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Text beyond 511 characters is cut off. The nonzero return tells libtiff that the message has
// been handled, so it does not go on to the global handler, which would print it.
int KeepFirstError(TIFF*, void* user, const char* module, const char* format, va_list arguments)
{
    auto* memory = static_cast<TiffMemory*>(user);
    if (memory->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        memory->message = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// TIFFClose may still flush output and report errors, so the TiffMemory in use must outlive the
// pointer. The callers ensure this by declaring the memory first.
struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, CloseTiff>;

// `memory` keeps the library's first error in any case; `handle` is what the procedures read.
TiffPtr OpenWith(TiffMemory& memory, const char* mode, thandle_t handle, TIFFReadWriteProc read,
                 TIFFReadWriteProc write, TIFFSeekProc seek, TIFFSizeProc size)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    // Handlers set through the options belong to this TIFF alone, so files decoded at the same
    // time do not mix their messages, and errors raised while opening are caught as well.
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFF* tiff = TIFFClientOpenExt("memory", mode, handle, read, write, seek, CloseProc, size,
                                   MapProc, UnmapProc, options);
    // libtiff copies what it needs from the options while opening, so they are freed whether or
    // not that succeeded.
    TIFFOpenOptionsFree(options);
    return TiffPtr(tiff);
}

TiffPtr Open(TiffMemory& memory, const char* mode)
{
    return OpenWith(memory, mode, &memory, ReadProc, WriteProc, SeekProc, SizeProc);
}

// A file read in place, for its directories only.
tmsize_t FileReadProc(thandle_t handle, void* buffer, tmsize_t count)
{
    // A negative count would become an enormous size_t. A short read is passed on as it is.
    return count < 0 ? 0 : tmsize_t(std::fread(buffer, 1, size_t(count), static_cast<std::FILE*>(handle)));
}

// Fails each write, since the FILE is opened here only to read its directories.
tmsize_t NoWriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t FileSeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<std::FILE*>(handle);
    // off_t is signed, so an offset above INT64_MAX would turn into a negative one.
    if (offset > toff_t(INT64_MAX) || fseeko(file, off_t(offset), whence) != 0)
        return toff_t(-1);
    return toff_t(ftello(file));
}

toff_t FileSizeProc(thandle_t handle)
{
    struct stat info {};
    return fstat(fileno(static_cast<std::FILE*>(handle)), &info) == 0 ? toff_t(info.st_size) : 0;
}

// The tags that decide whether and how pixels are decoded. ReadLayout fills it from the directory
// that is current at the time, so that must be chosen first.
struct Layout {
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t inkSet = INKSET_CMYK;
};

Layout ReadLayout(TIFF* tiff)
{
    Layout layout;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &layout.inkSet);
    // This tag has no library default, so the plain getter is used, and a file without the tag
    // keeps the min-is-black value that Layout starts with.
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric);
    return layout;
}

// The colour mode the layout's photometric interpretation names; 0 for one not read here.
int PhotometricMode(const Layout& layout)
{
    if (layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE)
        return kColourModeGray;
    // The sample count is a lower bound because alpha or other extra samples may follow the
    // colours: RGB with four samples is still RGB, but with two it cannot be.
    if (layout.photometric == PHOTOMETRIC_RGB && layout.samples >= 3)
        return kColourModeRGB;
    // Separated images with another ink set fall through to 0, as their inks need not be cyan,
    // magenta, yellow and black.
    if (layout.photometric == PHOTOMETRIC_SEPARATED && layout.inkSet == INKSET_CMYK && layout.samples >= 4)
        return kColourModeCMYK;
    if (layout.photometric == PHOTOMETRIC_CIELAB && layout.samples >= 3)
        return kColourModeLab;
    return 0;
}

// The colour mode of a layout, or 0 with the reason when it is not decoded here.
int ColourModeOf(const Layout& layout, std::string& unsupported)
{
    // The first obstacle found becomes the reason: a 32-bit floating-point file is reported for
    // its 32 bits, not for its format.
    if (layout.bits != 8 && layout.bits != 16)
        unsupported = std::to_string(layout.bits) + " bits per sample are not supported";
    else if (layout.format != SAMPLEFORMAT_UINT)
        unsupported = "floating-point or signed samples are not supported";
    else if (const int mode = PhotometricMode(layout))
        return mode;
    else
        unsupported = "photometric interpretation " + std::to_string(layout.photometric) +
                      " is not supported";
    return 0;
}

// Counts the images, then makes the first one current and reads its size.
bool ReadFirstDirectory(TIFF* tiff, size_t& pages, uint32_t& width, uint32_t& height, std::string& error)
{
    pages = TIFFNumberOfDirectories(tiff);
    TIFFSetDirectory(tiff, 0);
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return true;
    error = "corrupt TIFF: the image size is missing";
    return false;
}

void ReadProfileAndResolution(TIFF* tiff, RasterImage& image)
{
    uint32_t length = 0;
    void* profile = nullptr;
    // The buffer belongs to libtiff and goes away with the TIFF, so the bytes are copied.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &profile) && profile)
        image.iccProfile.assign(static_cast<uint8_t*>(profile),
                                static_cast<uint8_t*>(profile) + length);
    float x = 0;
    float y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Without a unit the two numbers give only an aspect ratio. In that case, or when either value
    // is missing or not positive, the image keeps the resolution it had.
    if (unit != RESUNIT_NONE && TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0) {
        // Dots per centimetre become dots per inch: 118.11 * 2.54 is about 300.
        const double scale = unit == RESUNIT_CENTIMETER ? kCentimetresPerInch : 1.0;
        image.dpiX = x * scale;
        image.dpiY = y * scale;
    }
}

bool ReadContiguous(TIFF* tiff, RasterImage& image)
{
    // Rows are asked for in ascending order, which compressed strips need because they can only be
    // decoded from their start.
    for (uint32_t y = 0; y < image.height; ++y)
        if (TIFFReadScanline(tiff, image.samples.data() + size_t(y) * image.RowBytes(), y, 0) < 0)
            return false;
    return true;
}

bool ReadSeparate(TIFF* tiff, RasterImage& image)
{
    const size_t bytesPerSample = image.BytesPerSample();
    std::vector<uint8_t> plane(size_t(image.width) * bytesPerSample);
    // The planes form the outer loop because each is stored on its own, with rows that must be
    // decoded in order.
    for (int sample = 0; sample < image.channels; ++sample)
        for (uint32_t y = 0; y < image.height; ++y) {
            if (TIFFReadScanline(tiff, plane.data(), y, uint16_t(sample)) < 0)
                return false;
            // Points at this plane's sample in the first pixel of the row. In 8-bit RGB, plane 1
            // starts at byte 1 and the loop below then fills bytes 1, 4, 7 and so on.
            uint8_t* out = image.samples.data() + size_t(y) * image.RowBytes() +
                           size_t(sample) * bytesPerSample;
            for (uint32_t x = 0; x < image.width; ++x, out += size_t(image.channels) * bytesPerSample)
                std::memcpy(out, plane.data() + x * bytesPerSample, bytesPerSample);
        }
    return true;
}

// Min-is-white gray: the gray samples are inverted; alpha keeps its meaning.
void InvertGray(RasterImage& image)
{
    const size_t bytesPerSample = image.BytesPerSample();
    // Each step spans a whole pixel, so only its first sample changes: with 8-bit gray and alpha,
    // bytes 0, 2, 4 and so on.
    const size_t step = size_t(image.channels) * bytesPerSample;
    for (size_t at = 0; at + bytesPerSample <= image.samples.size(); at += step) {
        if (bytesPerSample == 1) {
            image.samples[at] = uint8_t(255 - image.samples[at]);
            continue;
        }
        uint16_t sample = 0;
        // Copied out and back because the byte buffer need not be accessed as uint16_t directly.
        // libtiff delivers 16-bit samples in the machine's byte order, so plain arithmetic works:
        // 0 becomes 65535.
        std::memcpy(&sample, &image.samples[at], 2);
        sample = uint16_t(65535 - sample);
        std::memcpy(&image.samples[at], &sample, 2);
    }
}

bool ReadStrips(TIFF* tiff, const Layout& layout, RasterImage& image, std::string& error)
{
    // A scanline holds one sample per pixel with separate planes and all of them otherwise: for
    // 100 pixels of 8-bit RGB, 100 bytes against 300.
    const size_t expected = layout.planar == PLANARCONFIG_SEPARATE
                                ? size_t(image.width) * image.BytesPerSample()
                                : image.RowBytes();
    // TIFFReadScanline fills as many bytes as libtiff itself reckons, so any other size would
    // overrun the row buffer or leave part of it unset.
    if (uint64_t(TIFFScanlineSize64(tiff)) != expected) {
        error = "the TIFF rows do not match the image size";
        return false;
    }
    if (!image.Allocate(error))
        return false;
    const bool read = layout.planar == PLANARCONFIG_SEPARATE ? ReadSeparate(tiff, image)
                                                              : ReadContiguous(tiff, image);
    if (!read) {
        error = "the TIFF image data cannot be read";
        return false;
    }
    return true;
}

// The tile sizes the header promises, checked against the image before anything is allocated: a
// tile may reach past the image, but not by more than a few megabytes.
bool TileSizeFits(TIFF* tiff, const RasterImage& image, size_t pixelBytes, uint32_t& tileWidth,
                  uint32_t& tileHeight)
{
    // 16 MiB of slack lets a small image sit in an ordinary tile: 10 by 10 gray pixels take 100
    // bytes, but a 256 by 256 tile takes 65,536.
    constexpr uint64_t kSlackBytes = uint64_t(1) << 24;
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) ||
        !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) || tileWidth == 0 || tileHeight == 0)
        return false;
    const uint64_t tileBytes = uint64_t(tileWidth) * tileHeight * pixelBytes;
    const uint64_t imageBytes = uint64_t(image.width) * image.height * image.channels *
                                image.BytesPerSample();
    // TIFFReadTile writes by libtiff's own tile size, so that must equal the size from which
    // ReadTiles makes its buffer.
    return uint64_t(TIFFTileSize64(tiff)) == tileBytes && tileBytes <= imageBytes + kSlackBytes;
}

// Tiles at the right and bottom edges reach past the image; only their inside is kept.
bool ReadTiles(TIFF* tiff, const Layout& layout, RasterImage& image, std::string& error)
{
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
    const size_t sampleBytes = image.BytesPerSample();
    const size_t pixelBytes = size_t(image.channels) * sampleBytes;
    // With separate planes a tile carries a single plane, so its neighbouring samples lie
    // `sampleBytes` apart, while in the interleaved image they lie `pixelBytes` apart.
    const size_t tilePixelBytes = separate ? sampleBytes : pixelBytes;
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    if (!TileSizeFits(tiff, image, tilePixelBytes, tileWidth, tileHeight)) {
        error = "the TIFF tiles do not match the image size";
        return false;
    }
    if (!image.Allocate(error))
        return false;
    std::vector<uint8_t> tile(size_t(tileWidth) * tileHeight * tilePixelBytes);
    const int planes = separate ? image.channels : 1;
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t top = 0; top < image.height; top += tileHeight)
            for (uint32_t left = 0; left < image.width; left += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, uint16_t(plane)) < 0) {
                    error = "the TIFF image data cannot be read";
                    return false;
                }
                // With an image 300 pixels wide and tiles of 256, the second tile starts at 256
                // and gives min(256, 44) = 44 columns.
                const uint32_t columns = std::min(tileWidth, image.width - left);
                const uint32_t rows = std::min(tileHeight, image.height - top);
                for (uint32_t row = 0; row < rows; ++row) {
                    // Rows in the buffer are always a full tile width apart, even when fewer
                    // columns are kept.
                    const uint8_t* from = tile.data() + size_t(row) * tileWidth * tilePixelBytes;
                    // The last term selects the sample within the pixel: plane 2 of 8-bit RGB
                    // starts two bytes in. Interleaved tiles have only plane 0, so it adds
                    // nothing.
                    uint8_t* to = image.samples.data() + size_t(top + row) * image.RowBytes() +
                                  size_t(left) * pixelBytes + size_t(plane) * sampleBytes;
                    if (!separate) {
                        std::memcpy(to, from, size_t(columns) * pixelBytes);
                        continue;
                    }
                    for (uint32_t x = 0; x < columns; ++x)
                        std::memcpy(to + x * pixelBytes, from + x * sampleBytes, sampleBytes);
                }
            }
    return true;
}

// Uncompressed pixels need every byte in the file: a header that promises more than the file's
// strips or tiles hold is refused before the image is allocated.
bool RawDataFits(TIFF* tiff, const RasterImage& image, uint64_t fileSize)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // The byte counts of compressed data do not tell how many pixels it unpacks to, so such files
    // pass here and a shortage shows up only while reading.
    if (compression != COMPRESSION_NONE)
        return true;
    const uint64_t needed = uint64_t(image.width) * image.height * uint64_t(image.channels) *
                            image.BytesPerSample();
    const uint32_t pieces = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint64_t held = 0;
    // Stops as soon as enough bytes are found, so a long list of pieces is not walked to its end
    // without need.
    for (uint32_t piece = 0; piece < pieces && held < needed; ++piece) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, piece);
        // Only the part of a piece that lies inside the file counts: 200 bytes at offset 900 of a
        // 1,000-byte file add 100. A piece that starts beyond the end adds nothing, and the test
        // keeps the subtraction from wrapping.
        if (offset < fileSize)
            held += std::min(TIFFGetStrileByteCount(tiff, piece), fileSize - offset);
    }
    return held >= needed;
}

bool ReadPixels(TIFF* tiff, const Layout& layout, RasterImage& image, uint64_t fileSize,
                std::string& error)
{
    if (!RawDataFits(tiff, image, fileSize)) {
        error = "the TIFF promises more pixels than the file holds";
        return false;
    }
    const bool read = TIFFIsTiled(tiff) ? ReadTiles(tiff, layout, image, error)
                                        : ReadStrips(tiff, layout, image, error);
    if (!read)
        return false;
    // Both gray interpretations map to the same colour mode, so the caller could not tell them
    // apart; after this step 0 means black in either case.
    if (layout.photometric == PHOTOMETRIC_MINISWHITE)
        InvertGray(image);
    return true;
}

// 0 stands for a mode that EncodeTiff refuses, Lab among them although it can be decoded. libtiff
// gives min-is-white the same value, but this function does not choose that interpretation.
uint16_t PhotometricFor(const RasterImage& image)
{
    switch (image.colourMode) {
    case kColourModeGray:
        return PHOTOMETRIC_MINISBLACK;
    case kColourModeRGB:
        return PHOTOMETRIC_RGB;
    case kColourModeCMYK:
        return PHOTOMETRIC_SEPARATED;
    default:
        return 0;
    }
}

void WriteFields(TIFF* tiff, const RasterImage& image, bool lzw)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(image.channels));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(image.depth));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PhotometricFor(image));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    // The predictor stores differences between neighbouring samples, which LZW packs better in
    // smooth images. The tag belongs to the codec, so it can be set only after the compression.
    if (lzw)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The default strip height is worked out from the row size and the codec, so the fields above
    // must already be set.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (image.colourMode == kColourModeCMYK)
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (image.HasAlpha()) {
        // One entry for each channel after the colours. RGB with five channels gets two:
        // unassociated alpha, meaning colours not multiplied by it, and an unspecified one.
        // HasAlpha must imply at least one such channel, since the first entry is written without
        // a check.
        std::vector<uint16_t> extra(size_t(image.channels - image.ColourChannels()),
                                    EXTRASAMPLE_UNSPECIFIED);
        extra[0] = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
    }
    if (!image.iccProfile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(image.iccProfile.size()),
                     image.iccProfile.data());
    if (image.dpiX > 0 && image.dpiY > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(image.dpiX));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(image.dpiY));
    }
}

// The encoder may change the row it is given (the predictor works in place), so it gets a copy.
bool WriteRows(TIFF* tiff, const RasterImage& image)
{
    std::vector<uint8_t> row(image.RowBytes());
    for (uint32_t y = 0; y < image.height; ++y) {
        std::memcpy(row.data(), image.samples.data() + size_t(y) * row.size(), row.size());
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
            return false;
    }
    return true;
}

} // namespace

// Ends in one of three ways: false with `error` for a file that cannot be read; true with
// `out.unsupported` set and no pixels for a layout that is not decoded; or true with the pixels.
// Both true cases fill in the size, depth, channels, image count and any profile and resolution.
bool DecodeTiff(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error)
{
    TiffMemory memory;
    memory.bytes = bytes;
    memory.size = size;
    // The "m" asks libtiff not to map the file, in line with MapProc.
    TiffPtr tiff = Open(memory, "rm");
    if (!tiff) {
        error = "corrupt TIFF: " + memory.message;
        return false;
    }
    RasterImage& image = out.raster;
    if (!ReadFirstDirectory(tiff.get(), out.imageCount, image.width, image.height, error))
        return false;
    const Layout layout = ReadLayout(tiff.get());
    image.depth = layout.bits;
    image.channels = layout.samples;
    // The mode comes before the pixels because 0 ends the decoding early, after the profile and
    // resolution have been read.
    image.colourMode = ColourModeOf(layout, out.unsupported);
    ReadProfileAndResolution(tiff.get(), image);
    if (image.colourMode == 0)
        return true;
    if (!ReadPixels(tiff.get(), layout, image, size, error)) {
        if (!memory.message.empty())
            error += " (" + memory.message + ")";
        return false;
    }
    return true;
}

// Reads directories without touching pixel data and leaves `file` open. The mode rests on the
// photometric interpretation alone, so a 32-bit floating-point RGB file is RGB here, while
// DecodeTiff calls it unsupported.
bool ReadTiffHeader(std::FILE* file, uint64_t, ImageHeader& header, std::string& error)
{
    TiffMemory messages;
    TiffPtr tiff = OpenWith(messages, "rm", file, FileReadProc, NoWriteProc, FileSeekProc, FileSizeProc);
    if (!tiff) {
        error = "corrupt TIFF: " + messages.message;
        return false;
    }
    if (!ReadFirstDirectory(tiff.get(), header.pages, header.width, header.height, error))
        return false;
    const Layout layout = ReadLayout(tiff.get());
    header.depth = layout.bits;
    header.channels = layout.samples;
    header.colourMode = PhotometricMode(layout);
    return true;
}

bool EncodeTiff(const RasterImage& image, const EncodeOptions& options, std::vector<uint8_t>& out,
                std::string& error)
{
    if (PhotometricFor(image) == 0) {
        error = "TIFF is written only in gray, RGB or CMYK";
        return false;
    }
    // Writing starts at position 0 and the vector's length serves as the file size, so old
    // contents would otherwise remain behind a shorter result.
    out.clear();
    TiffMemory memory;
    memory.out = &out;
    TiffPtr tiff = Open(memory, "w");
    if (!tiff) {
        error = "cannot start a TIFF: " + memory.message;
        return false;
    }
    // The fields must be complete before the first row, because libtiff lays out the strips from
    // them and refuses to change most of them afterwards.
    WriteFields(tiff.get(), image, options.tiffLZW);
    const bool written = WriteRows(tiff.get(), image) && TIFFWriteDirectory(tiff.get());
    // Closing can still write and fail, but TIFFClose returns nothing. It therefore happens before
    // `message` is examined, which is the only place such an error shows.
    tiff.reset();
    if (!written || !memory.message.empty()) {
        error = "TIFF encoding failed: " + memory.message;
        return false;
    }
    return true;
}

} // namespace plat

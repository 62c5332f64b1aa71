/*
 * Turns a small description of an image into the bytes of an encoded file. Each format has a
 * struct, whose defaults let a test state only what matters to it, and a writer that passes the
 * fields to the library in the order it requires. TIFF goes through a temporary file that is read
 * back, PNG is appended to a vector by a callback, and JPEG collects in a buffer allocated by
 * libjpeg. For TIFF and PNG the caller supplies all rows, long enough for the stated dimensions;
 * for JPEG a single pixel is repeated.
 */
#pragma once
// Small image files written straight through libtiff, libpng and libjpeg, the way other programs
// write them, so that the decoders are tested on files our own encoders never make.

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace kvtest {

// The data needs height × width × samples × bits / 8 bytes: 2 for the defaults, 12 for a 2×1 RGB
// image of 16 bits.
struct ForeignTiff {
    uint32_t width = 2;
    uint32_t height = 1;
    // Includes the extra samples: RGB with alpha has 4 samples, 1 of them extra.
    uint16_t samples = 1;
    uint16_t bits = 8;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t extraSamples = 0; // trailing associated-alpha samples
    uint16_t resolutionUnit = 0; // 0: no resolution stated
    float resolution = 0;
    uint32_t tileSide = 0; // 0: strips; else square tiles of this side (a multiple of 16)
    // Contiguous: interleaved rows; separate: every plane's rows, one plane after the other.
    std::vector<uint8_t> data{};
};

// Contiguous tiles; those at the right and bottom edges are padded with zeros past the image.
inline void WriteTiles(TIFF* tiff, const ForeignTiff& spec, size_t rowBytes)
{
    // Needs pixels of whole bytes. For 8-bit RGB 20 pixels wide, 60 / 20 gives 3 bytes a pixel,
    // and a tile of side 16 has rows of 48 bytes.
    const size_t pixelBytes = rowBytes / spec.width;
    const size_t tileRowBytes = spec.tileSide * pixelBytes;
    std::vector<uint8_t> tile;
    for (uint32_t top = 0; top < spec.height; top += spec.tileSide)
        for (uint32_t left = 0; left < spec.width; left += spec.tileSide) {
            // Zeroed anew for each tile, or the padding at the edges would show pixels of the tile
            // before.
            tile.assign(tileRowBytes * spec.tileSide, 0);
            for (uint32_t y = top; y < std::min(spec.height, top + spec.tileSide); ++y) {
                // With width 20 and side 16, the second tile starts at 16 and takes min(4, 16) = 4
                // columns; its other 12 stay zero.
                const size_t columns = std::min(spec.width - left, spec.tileSide);
                std::copy_n(spec.data.begin() + ptrdiff_t(y * rowBytes + left * pixelBytes),
                            columns * pixelBytes, tile.begin() + ptrdiff_t((y - top) * tileRowBytes));
            }
            TIFFWriteTile(tiff, tile.data(), left, top, 0, 0);
        }
}

inline std::vector<uint8_t> WriteForeignTiff(const ForeignTiff& spec)
{
    const std::string path = MakeTempDir("tiff") + "/foreign.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.planar);
    if (spec.tileSide) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, spec.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, spec.tileSide);
    } else {
        // Puts the whole image into a single strip per plane.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.height);
    }
    if (spec.extraSamples) {
        std::vector<uint16_t> kinds(spec.extraSamples, EXTRASAMPLE_ASSOCALPHA);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, spec.extraSamples, kinds.data());
    }
    if (spec.resolutionUnit) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, spec.resolutionUnit);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, spec.resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, spec.resolution);
    }
    // Separate planes hold one sample per pixel each. For 2 pixels of 8-bit RGB that makes 3
    // planes with rows of 2 bytes, against one plane with rows of 6. A row has to come to whole
    // bytes.
    const uint16_t planes = spec.planar == PLANARCONFIG_SEPARATE ? spec.samples : 1;
    const size_t rowBytes = size_t(spec.width) * (spec.samples / planes) * spec.bits / 8;
    std::vector<uint8_t> row(rowBytes);
    for (uint16_t plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < spec.height; ++y) {
            // Planes follow one another, so with height 4 and rows of 2 bytes, row 2 of plane 1
            // starts at (4 + 2) × 2 = 12.
            const size_t at = (size_t(plane) * spec.height + y) * rowBytes;
            row.assign(spec.data.begin() + ptrdiff_t(at), spec.data.begin() + ptrdiff_t(at + rowBytes));
            // A tiled file takes no scanlines; its pixels are written after the loop.
            if (!spec.tileSide)
                TIFFWriteScanline(tiff, row.data(), y, plane);
        }
    if (spec.tileSide)
        WriteTiles(tiff, spec, rowBytes);
    // Closing writes out the directory and pending data, so the file can be read only afterwards.
    TIFFClose(tiff);
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Rows are padded to whole bytes, so 10 pixels of 1 bit take 2 bytes, and 16-bit samples are
// big-endian. An interlaced image is still given as plain full rows. The transparent key is only
// pointed to and must live until the writer returns.
struct ForeignPng {
    uint32_t width = 2;
    uint32_t height = 1;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int bits = 8;
    bool interlaced = false;
    std::vector<png_color> palette{};
    std::vector<uint8_t> paletteAlpha{};   // tRNS of a palette
    const png_color_16* transparentKey = nullptr; // tRNS of gray or RGB
    bool textAndColourChunks = false; // a tEXt, zTXt and iTXt text; gAMA, cHRM and sRGB
    std::vector<uint8_t> data{}; // packed rows as the format stores them
};

// The I/O pointer is the output vector that WriteForeignPng registers along with this callback.
inline void AppendPngBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void SetTextAndColourChunks(png_structp png, png_infop info)
{
    // libpng copies the texts, so this local array may go when the function returns. The casts are
    // there because png_text has non-const pointers.
    std::array<png_text, 3> texts{};
    texts[0] = {PNG_TEXT_COMPRESSION_NONE, const_cast<char*>("Title"),
                const_cast<char*>("Harbour"), 7, 0, nullptr, nullptr};
    texts[1] = {PNG_TEXT_COMPRESSION_zTXt, const_cast<char*>("Comment"),
                const_cast<char*>("Shot at dusk from the pier"), 26, 0, nullptr, nullptr};
    // An iTXt text is UTF-8 and uses the second length field: Z, o and two bytes for the last
    // letter make 4.
    texts[2] = {PNG_ITXT_COMPRESSION_NONE, const_cast<char*>("Author"),
                const_cast<char*>("Zo\xC3\xAB"), 0, 4, const_cast<char*>("nl"),
                const_cast<char*>("Auteur")};
    png_set_text(png, info, texts.data(), int(texts.size()));
    // These calls take values scaled by 100000: 45455 means a gamma of 0.45455, about 1/2.2.
    png_set_gAMA_fixed(png, info, 45455);
    png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
}

inline std::vector<uint8_t> WriteForeignPng(const ForeignPng& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where they become an exception once its structs
    // are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write the PNG fixture");
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bits, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    if (spec.transparentKey)
        png_set_tRNS(png, info, nullptr, 0, spec.transparentKey);
    if (spec.textAndColourChunks)
        SetTextAndColourChunks(png, info);
    // Writes the header and the chunks set so far, so palette, transparency and texts have to be
    // set before it.
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(spec.height);
    for (uint32_t y = 0; y < spec.height; ++y)
        rows[y] = const_cast<png_bytep>(spec.data.data() + y * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct ForeignJpeg {
    uint32_t width = 8;
    uint32_t height = 8;
    J_COLOR_SPACE input = JCS_CMYK;
    J_COLOR_SPACE stored = JCS_CMYK; // JCS_YCCK, or the input's
    bool adobeMarker = true;
    bool progressive = false;
    bool jfif = true;
    unsigned restartRows = 0; // MCU rows between restart markers; 0: none
    std::vector<uint8_t> pixel{}; // every pixel the same, as given to the library
};

// Replaces libjpeg's default handler, which ends the process. An error_exit handler must not
// return, and throwing meets that.
inline void ThrowOnJpegError(j_common_ptr) { throw std::runtime_error("JPEG fixture failed"); }

inline std::vector<uint8_t> WriteForeignJpeg(const ForeignJpeg& spec)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = ThrowOnJpegError;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // Starting from a null buffer, libjpeg allocates one itself; pointer and length are final only
    // after jpeg_finish_compress, and freeing it is left to the caller.
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = spec.width;
    info.image_height = spec.height;
    // The pixel's length sets the component count, so it has to fit the input colour space: four
    // values for CMYK.
    info.input_components = int(spec.pixel.size());
    info.in_color_space = spec.input;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, spec.stored);
    // jpeg_set_colorspace chooses both header flags itself, so they are overridden after it. The
    // JFIF flag can only switch the header off: for CMYK the library leaves it out anyway.
    info.write_Adobe_marker = spec.adobeMarker ? TRUE : FALSE;
    info.write_JFIF_header = spec.jfif ? info.write_JFIF_header : FALSE;
    info.restart_in_rows = int(spec.restartRows);
    if (spec.progressive)
        jpeg_simple_progression(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // All rows are alike, so one is built and passed again for each scanline.
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < spec.width; ++x)
        row.insert(row.end(), spec.pixel.begin(), spec.pixel.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + length);
    std::free(buffer);
    return bytes;
}

// Stray bytes just before the start-of-scan marker, as some writers leave them.
inline std::vector<uint8_t> WithStrayBytesBeforeScan(std::vector<uint8_t> jpeg)
{
    // Starts past the two bytes of the start-of-image marker. Without a scan marker the file comes
    // back unchanged.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            // None of the three bytes is 0xFF, so they cannot pass for a marker. The insertion
            // moves the scan marker to i + 3, where the loop would find it again without the
            // break.
            jpeg.insert(jpeg.begin() + ptrdiff_t(i), {0x12, 0x34, 0x56});
            break;
        }
    return jpeg;
}

} // namespace kvtest

// JPEG through the IJG interface; errors jump back to the call (platform/JpegErrorManager.h).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ImageCodecs.h"
#include "platform/JpegErrorManager.h"

namespace plat {
namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr uint8_t kDensityPerInch = 1;
constexpr uint8_t kDensityPerCentimetre = 2;

// CMYK JPEGs with an APP14 colour marker store inverted inks; so does what we write.
void InvertSamples(uint8_t* row, size_t count)
{
    // Applying this twice restores the row: 30 becomes 225, then 30 again.
    for (size_t i = 0; i < count; ++i)
        row[i] = uint8_t(255 - row[i]);
}

// Gray stays gray, CMYK and YCCK become CMYK, everything else RGB.
void ChooseOutputSpace(jpeg_decompress_struct& info)
{
    // jpeg_read_header has set a default output space by now, which for gray files is already
    // gray, so that case needs no assignment. The choice must be made before
    // jpeg_start_decompress, which sizes its output by it.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else if (info.jpeg_color_space != JCS_GRAYSCALE)
        info.out_color_space = JCS_RGB;
}

// Expects a space that ChooseOutputSpace has settled: of its three outcomes, the one that is
// neither gray nor CMYK is RGB.
int ColourModeOf(J_COLOR_SPACE space)
{
    return space == JCS_GRAYSCALE ? kColourModeGray : space == JCS_CMYK ? kColourModeCMYK : kColourModeRGB;
}

// Needs jpeg_start_decompress to have run, because that call settles the output size and component
// count.
bool DescribeDecoded(const jpeg_decompress_struct& info, RasterImage& image, std::string& error)
{
    image.width = info.output_width;
    image.height = info.output_height;
    image.depth = 8;
    image.channels = info.output_components;
    image.colourMode = ColourModeOf(info.out_color_space);
    // With any other unit the two densities state just a pixel aspect ratio, so the resolution is
    // not set from them. A density of 118 per centimetre becomes 118 * 2.54 = 299.72 dpi.
    if (info.density_unit == kDensityPerInch || info.density_unit == kDensityPerCentimetre) {
        const double scale = info.density_unit == kDensityPerCentimetre ? kCentimetresPerInch : 1.0;
        image.dpiX = info.X_density * scale;
        image.dpiY = info.Y_density * scale;
    }
    return image.Allocate(error);
}

// Works from the APP2 markers that DecodeJpeg asks to have saved before the header is read.
// Profile chunks that do not fit together give a warning and no profile, and the image still
// decodes. The assembled profile is malloc'ed by the library, hence the free.
void CopyProfile(jpeg_decompress_struct& info, RasterImage& image)
{
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&info, &profile, &length) && profile) {
        image.iccProfile.assign(profile, profile + length);
        std::free(profile);
    }
}

// Only C objects live in this frame, so that the error jump skips no destructor. `buffer` is
// malloc'ed by the library; the caller frees it.
bool Compress(const RasterImage& image, int quality, uint8_t* row, unsigned char*& buffer,
              unsigned long& length, JpegErrorManager& jpegError)
{
    // The zeroed struct lets jpeg_destroy_compress run even when jpeg_create_compress itself
    // fails.
    jpeg_compress_struct info{};
    info.err = InstallJpegErrorManager(jpegError);
    if (setjmp(jpegError.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = image.channels;
    info.in_color_space = image.colourMode == kColourModeGray  ? JCS_GRAYSCALE
                          : image.colourMode == kColourModeCMYK ? JCS_CMYK
                                                                : JCS_RGB;
    jpeg_set_defaults(&info);
    // The clamp keeps the quality within 1 to 100, and TRUE limits the quantization tables to
    // 8-bit entries, as baseline JPEG requires.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    if (image.dpiX > 0 && image.dpiY > 0) {
        // The density lives in the JFIF header, which CMYK files otherwise go without.
        info.write_JFIF_header = TRUE;
        info.density_unit = kDensityPerInch;
        // The fields are 16 bits wide and 0 is no usable density, so 0.3 dpi is stored as 1 and
        // 70000 dpi as 65535.
        info.X_density = UINT16(std::clamp(std::lround(image.dpiX), 1L, 65535L));
        info.Y_density = UINT16(std::clamp(std::lround(image.dpiY), 1L, 65535L));
    }
    // The profile goes out as APP2 markers, which the library accepts after jpeg_start_compress
    // and before the first scanline.
    jpeg_start_compress(&info, TRUE);
    if (!image.iccProfile.empty())
        jpeg_write_icc_profile(&info, image.iccProfile.data(), unsigned(image.iccProfile.size()));
    const size_t rowBytes = image.RowBytes();
    const bool inverted = image.colourMode == kColourModeCMYK;
    while (info.next_scanline < info.image_height) {
        // The row is copied so that the inversion leaves the const image untouched.
        std::memcpy(row, image.samples.data() + size_t(info.next_scanline) * rowBytes, rowBytes);
        if (inverted)
            InvertSamples(row, rowBytes);
        JSAMPROW rowPointer = row;
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

// Every block of a component that the file codes costs at least one bit of Huffman-coded data:
// a header that promises more blocks than the file has bits is refused before the image is
// allocated. Arithmetic coding can spend less, so its files are left to the decoder.
bool CodedDataFits(const jpeg_decompress_struct& info, size_t size)
{
    if (info.arith_code)
        return true;
    // The smallest component sets the bound, which keeps it low for subsampled files. A 1000-byte
    // file has 8000 bits, so a gray image of up to 8000 blocks, or 512000 pixels, passes.
    uint64_t fewestBlocks = UINT64_MAX;
    for (int c = 0; c < info.num_components; ++c)
        fewestBlocks = std::min(fewestBlocks, uint64_t(info.comp_info[c].width_in_blocks) *
                                                  info.comp_info[c].height_in_blocks);
    return fewestBlocks <= uint64_t(size) * 8;
}

bool DecodeJpeg(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error)
{
    jpeg_decompress_struct info{};
    JpegErrorManager jpegError{};
    info.err = InstallJpegErrorManager(jpegError);
    RasterImage& image = out.raster;
    // Control comes back here when a library call below reports an error or a warning that means
    // damaged pixels: the jump makes setjmp return 1, and the caller gets false whatever `out`
    // holds by then.
    if (setjmp(jpegError.jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("corrupt JPEG: ") + jpegError.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    // The library keeps these markers just when asked beforehand, so this precedes
    // jpeg_read_header; 0xFFFF admits a marker of full length.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (info.image_width > kMaxImageSide || info.image_height > kMaxImageSide) {
        error = "JPEG of " + std::to_string(info.image_width) + " x " +
                std::to_string(info.image_height) + " pixels is too large";
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!CodedDataFits(info, size)) {
        error = "the JPEG promises more pixels than the file holds";
        jpeg_destroy_decompress(&info);
        return false;
    }
    ChooseOutputSpace(info);
    CopyProfile(info, image);
    jpeg_start_decompress(&info);
    if (!DescribeDecoded(info, image, error)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // YCCK files come here too, since the library turns them into CMYK without undoing the
    // inversion.
    const bool inverted = info.out_color_space == JCS_CMYK && info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.samples.data() + size_t(info.output_scanline) * image.RowBytes();
        jpeg_read_scanlines(&info, &row, 1);
        if (inverted)
            InvertSamples(row, image.RowBytes());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Copied after jpeg_finish_decompress, which reads on to the end of the image and can still
    // warn.
    out.warning = jpegError.warning;
    return true;
}

// Fills the header without decoding pixels. ChooseOutputSpace runs here as well, so that the
// colour mode matches what DecodeJpeg reports for the same file. The size needs no
// jpeg_start_decompress because no scaling is requested.
bool ReadJpegHeader(std::FILE* file, uint64_t, ImageHeader& header, std::string& error)
{
    jpeg_decompress_struct info{};
    JpegErrorManager jpegError{};
    info.err = InstallJpegErrorManager(jpegError);
    if (setjmp(jpegError.jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("corrupt JPEG: ") + jpegError.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    ChooseOutputSpace(info);
    header.width = info.image_width;
    header.height = info.image_height;
    header.depth = info.data_precision;
    header.channels = info.num_components;
    header.colourMode = ColourModeOf(info.out_color_space);
    jpeg_destroy_decompress(&info);
    return true;
}

bool EncodeJpeg(const RasterImage& image, const EncodeOptions& options, std::vector<uint8_t>& out,
                std::string& error)
{
    const bool writable = image.depth == 8 && !image.HasAlpha() &&
                          (image.colourMode == kColourModeGray ||
                           image.colourMode == kColourModeRGB || image.colourMode == kColourModeCMYK);
    if (!writable) {
        error = "JPEG holds only 8-bit gray, RGB or CMYK without alpha";
        return false;
    }
    // Allocated here rather than in Compress, where an error jump would skip the vector's
    // destructor.
    std::vector<uint8_t> row(image.RowBytes());
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    JpegErrorManager jpegError{};
    const bool compressed = Compress(image, options.jpegQuality, row.data(), buffer, length, jpegError);
    if (compressed)
        out.assign(buffer, buffer + length);
    else
        error = std::string("JPEG encoding failed: ") + jpegError.message;
    std::free(buffer);
    return compressed;
}

} // namespace plat

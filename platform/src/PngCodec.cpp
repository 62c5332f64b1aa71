// PNG through libpng. Errors jump back to the call (only library frames and our plain I/O
// callbacks lie in between); warnings stay quiet.

#include <cmath>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "ImageCodecs.h"
#include "PngChunks.h"

namespace plat {
namespace {

constexpr double kMetresPerInch = 0.0254;

// Handed to libpng as its error pointer, so it has to outlive the reader or writer that was
// created with it.
struct PngMessages {
    char text[256] = {};
};

// Copies the message before jumping, since its text may lie in a stack frame that the jump
// abandons. Longer messages are cut to 255 characters. The jump lands at the setjmp of the
// decoding or encoding call, with 1 as its result.
void StoreErrorAndJump(png_structp png, png_const_charp message)
{
    auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
    std::snprintf(messages->text, sizeof messages->text, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

struct MemoryInput {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep data, size_t length)
{
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return, which keeps the copy below within the input.
    if (length > input->size - input->position)
        png_error(png, "the file is truncated");
    std::memcpy(data, input->bytes + input->position, length);
    input->position += length;
}

void AppendToVector(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng's judgement of an embedded profile is advice: a profile that older editors wrote is the
// user's, kept as it came, and no reason to refuse the file.
void AcceptProfilesAsTheyCame(png_structp png)
{
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
}

// Palettes, low bit depths and transparency keys become plain gray, RGB and alpha samples.
void RequestPlainSamples(png_structp png, png_infop info)
{
    // Until png_read_update_info runs, the getters still describe the file's own format, so these
    // tests see the stored colour type and depth whatever was requested before them. A 4-bit gray
    // image with a transparency key ends up as 8-bit gray plus alpha: two channels.
    const int colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    // PNG stores 16-bit samples high byte first; the swap gives the low byte first, as a
    // little-endian machine holds them.
    if (png_get_bit_depth(png, info) == 16)
        png_set_swap(png);
    png_set_interlace_handling(png);
    // Makes the getters report the converted format. DescribeSamples relies on that, and so do the
    // row sizes the image is allocated with.
    png_read_update_info(png, info);
}

void ReadProfileAndResolution(png_structp png, png_infop info, RasterImage& image)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    // The profile still belongs to `info` and goes away with it, so its bytes are copied.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile)
        image.iccProfile.assign(profile, profile + length);
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = 0;
    // With an unknown unit the two numbers give only the shape of a pixel, so the resolution is
    // left as it was. For 11811 pixels per metre the result is 11811 * 0.0254, about 300 dpi.
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x && y) {
        image.dpiX = x * kMetresPerInch;
        image.dpiY = y * kMetresPerInch;
    }
}

// Deflate packs at most 1032 bytes into one: image data too short for the rows the header
// promises is refused before the image is allocated.
bool ImageDataFits(png_structp png, png_infop info, const uint8_t* bytes, size_t size)
{
    constexpr uint64_t kDeflateMaxRatio = 1032;
    // Needs the stored format, so it has to run before RequestPlainSamples changes channels and
    // depth. An 8-bit RGB image of 1000 by 1000 has rows of 24000 bits, that is 3000 bytes plus
    // one filter byte, 3001000 bytes in all; at 1032 to one it takes at least 2908 bytes of image
    // data to pass.
    const uint64_t rowBits =
        uint64_t(png_get_image_width(png, info)) * png_get_channels(png, info) *
        png_get_bit_depth(png, info);
    const uint64_t filteredRows = uint64_t(png_get_image_height(png, info)) * ((rowBits + 7) / 8 + 1);
    return PngImageDataBytes(bytes, size) * kDeflateMaxRatio >= filteredRows;
}

// The samples RequestPlainSamples asked for.
template <typename Image>
void DescribeSamples(png_structp png, png_infop info, Image& image)
{
    // Serves both the full image and the bare header. After the conversion 1 or 2 channels mean
    // gray without or with alpha, and 3 or 4 mean RGB likewise.
    const int channels = png_get_channels(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.depth = png_get_bit_depth(png, info);
    image.channels = channels;
    image.colourMode = channels <= 2 ? kColourModeGray : kColourModeRGB;
}

bool Describe(png_structp png, png_infop info, RasterImage& image, std::string& error)
{
    DescribeSamples(png, info, image);
    return image.Allocate(error);
}

int ColourTypeFor(const RasterImage& image)
{
    if (image.colourMode == kColourModeGray)
        return image.HasAlpha() ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    return image.HasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
}

bool Writable(const RasterImage& image)
{
    return (image.colourMode == kColourModeGray || image.colourMode == kColourModeRGB) &&
           image.channels <= image.ColourChannels() + 1;
}

// Rounds to the nearest whole number: 72 dpi gives 2834.6 and is written as 2835. Truncation would
// make the value drift downwards over repeated saves.
png_uint_32 PixelsPerMetre(double dpi) { return png_uint_32(std::lround(dpi / kMetresPerInch)); }

} // namespace

// Larger than any profile, text or metadata chunk a photograph carries.
constexpr png_alloc_size_t kMaxPngChunkBytes = 64u << 20;

// A reader whose errors land in `messages`; false (nothing left to free) when memory runs short.
// A chunk's buffer is taken at the length the chunk claims, before its bytes are read: the limit
// keeps a few forged bytes from costing hundreds of megabytes.
bool CreateReader(PngMessages& messages, png_structp& png, png_infop& info, std::string& error)
{
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, StoreErrorAndJump, IgnoreWarning);
    info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Copes with a null `png` too, so one call covers both failures: no reader at all, or a
        // reader without its info struct.
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory for a PNG reader";
        return false;
    }
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    return true;
}

bool DecodePng(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error)
{
    // Has to come before libpng sees the file, because libpng would allocate for the claimed
    // length first.
    if (!PngChunksFitFile(bytes, size)) {
        error = "the PNG is cut short: a chunk claims more bytes than the file holds";
        return false;
    }
    PngMessages messages;
    MemoryInput input{bytes, size, 0};
    // Built before setjmp, so that a jump out of png_read_image does not skip its destructor; it
    // is destroyed normally when the function returns.
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!CreateReader(messages, png, info, error))
        return false;
    // Gives 0 when first passed and 1 when an error jumps back. It must stand in this function,
    // not in CreateReader, because a jump into a function that has returned is undefined. `png`
    // and `info` are set before it and not reassigned before a library error can occur, so their
    // values still hold after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = std::string("corrupt PNG: ") + messages.text;
        return false;
    }
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    AcceptProfilesAsTheyCame(png);
    png_set_read_fn(png, &input, ReadFromMemory);
    png_read_info(png, info);
    // Placed between reading the header and requesting conversions: the sizes are known by now,
    // still describe the stored rows, and no pixel memory has been taken.
    if (!ImageDataFits(png, info, bytes, size)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "the PNG promises more pixels than the file holds";
        return false;
    }
    RequestPlainSamples(png, info);
    ReadProfileAndResolution(png, info, out.raster);
    if (!Describe(png, info, out.raster, error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows.resize(out.raster.height);
    // libpng writes straight into the image's samples through these pointers, so the samples must
    // not be resized until the rows are read. The cast makes the offset a size_t product, which a
    // 32-bit one could overflow.
    for (uint32_t y = 0; y < out.raster.height; ++y)
        rows[y] = out.raster.samples.data() + size_t(y) * out.raster.RowBytes();
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so damage after the pixels that libpng reports as an error still
    // fails the decode. What it meets there is not stored; the chunks to keep are gathered from
    // the raw bytes below.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.formatBlocks = KeptPngChunks(bytes, size);
    return true;
}

bool ReadPngHeader(std::FILE* file, uint64_t, ImageHeader& header, std::string& error)
{
    PngMessages messages;
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!CreateReader(messages, png, info, error))
        return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = std::string("corrupt PNG: ") + messages.text;
        return false;
    }
    // The header needs none of the profile, text and metadata chunks: they are skipped unread.
    static const png_byte kSkipped[] = "iCCP\0zTXt\0iTXt\0tEXt\0eXIf\0sPLT";
    // Each name takes five bytes, four letters and a null, the last null being the literal's own.
    // The count must match the number of names in the list.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_init_io(png, file);
    png_read_info(png, info);
    // No pixels are read, but the conversions are requested all the same, so that the header
    // reports the channels and depth a full decode would give.
    RequestPlainSamples(png, info);
    DescribeSamples(png, info, header);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool EncodePng(const RasterImage& image, std::vector<uint8_t>& out, std::string& error)
{
    if (!Writable(image)) {
        error = "PNG holds only gray or RGB with at most one alpha channel";
        return false;
    }
    PngMessages messages;
    std::vector<png_bytep> rows(image.height);
    // libpng's type for rows is not const, but writing converts a copy of each row, so the image
    // stays as it is.
    for (uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.samples.data() + size_t(y) * image.RowBytes());
    // From here on a failure can leave `out` with the beginning of a file, so its content counts
    // only when the call returns true.
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages,
                                              StoreErrorAndJump, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory for a PNG writer";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = std::string("PNG encoding failed: ") + messages.text;
        return false;
    }
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    // Set before png_set_iCCP, so that it already applies when the profile is handed over.
    AcceptProfilesAsTheyCame(png);
    png_set_IHDR(png, info, image.width, image.height, image.depth, ColourTypeFor(image),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.iccProfile.empty())
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                     image.iccProfile.data(), png_uint_32(image.iccProfile.size()));
    if (image.dpiX > 0 && image.dpiY > 0)
        png_set_pHYs(png, info, PixelsPerMetre(image.dpiX), PixelsPerMetre(image.dpiY),
                     PNG_RESOLUTION_METER);
    // Stores only the pointers: `rows` and the samples must stay in place until png_write_png is
    // done.
    png_set_rows(png, info, rows.data());
    // Undoes the swap made on reading, as the file needs 16-bit samples with the high byte first.
    png_write_png(png, info, image.depth == 16 ? PNG_TRANSFORM_SWAP_ENDIAN : PNG_TRANSFORM_IDENTITY,
                  nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace plat

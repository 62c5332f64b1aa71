// The flat layered document: header, colour-mode data, image resources (the colour profile and the
// resolution), an empty layer section, and the merged image as planes, raw or PackBits. The format
// keeps CMYK inks inverted (the largest sample is no ink) where a raster holds ink amounts, so the
// four ink planes are inverted on the way in and out.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <sys/types.h>

#include "platform/ByteReader.h"
#include "ImageCodecs.h"
#include "platform/BigEndian.h"
#include "platform/LayeredDocument.h"
#include "platform/PackBits.h"

namespace plat {
namespace {

constexpr uint8_t kSignature[4] = {'8', 'B', 'P', 'S'};
constexpr uint8_t kResourceSignature[4] = {'8', 'B', 'I', 'M'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kCompressionRaw = 0;
constexpr uint16_t kCompressionPackBits = 1;
constexpr uint16_t kResolutionUnitInch = 1;
// Two groups, horizontal then vertical, of a 4-byte resolution and two 2-byte units: 2 * (4 + 2 +
// 2).
constexpr size_t kResolutionInfoSize = 16;
constexpr size_t kMaxRowCount = 0xFFFF;

// The header fields as the file orders them, with height before width. ReadHeader fills them for
// both the full decode and the header-only read.
struct Header {
    uint16_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
};

// One channel's share of a row, where RowBytes spans the interleaved channels: 100 pixels of 16
// bits take 200 bytes here whatever the channel count.
size_t PlaneRowBytes(const RasterImage& image) { return size_t(image.width) * image.BytesPerSample(); }

bool Fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

// Consumes 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes, a total that ReadLayeredDocumentHeader and
// AppendDocumentResources rely on. The version and the channel count are checked here; the size
// and the depth are left to the callers.
bool ReadHeader(ByteReader& reader, Header& header, std::string& error)
{
    const uint8_t* signature = nullptr;
    uint16_t version = 0;
    if (!reader.Take(4, signature) || std::memcmp(signature, kSignature, 4) != 0)
        return Fail(error, "not a layered document");
    if (!reader.Read16(version) || !reader.Skip(6) || !reader.Read16(header.channels) ||
        !reader.Read32(header.height) || !reader.Read32(header.width) ||
        !reader.Read16(header.depth) || !reader.Read16(header.mode))
        return Fail(error, "the document header is truncated");
    if (version != kVersion)
        return Fail(error, "document version " + std::to_string(version) + " is not read");
    if (header.channels == 0 || header.channels > kMaxImageChannels)
        return Fail(error, "the document has " + std::to_string(header.channels) + " channels");
    return true;
}

// A section: its 4-byte length, then that many bytes, all within the document.
bool TakeSection(ByteReader& reader, const uint8_t*& section, uint32_t& length, const char* name,
                 std::string& error)
{
    // `section` points into the document's own bytes, so it lives as long as they do. An empty
    // section is valid and gives a length of 0.
    if (!reader.Read32(length) || !reader.Take(length, section))
        return Fail(error, std::string("the ") + name + " section runs past the end");
    return true;
}

// One resource, as pointers into the section that is being walked. A block with an empty name and
// 5 data bytes has a `dataSize` of 5 and a `size` of 4 + 2 + 2 + 4 + 5 + 1 = 18.
struct ResourceBlock {
    uint16_t id = 0;
    const uint8_t* begin = nullptr; // the whole block, padding included
    size_t size = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
};

// Visits the blocks of an image-resources section in order until `visit` answers true (then true).
// A block that does not begin with the resource signature, or that runs past the section, ends
// the walk.
template <typename Visit>
bool WalkResources(const uint8_t* section, size_t length, Visit visit)
{
    ByteReader reader(section, length);
    while (reader.Remaining() > 0) {
        ResourceBlock block;
        const size_t start = reader.Position();
        const uint8_t* signature = nullptr;
        const uint8_t* nameLength = nullptr;
        // The name is a length byte and its text, padded so that both together are even. After the
        // length byte that leaves n | 1 bytes to skip: 1 for an empty name, 3 for a name of 3, 5
        // for a name of 4.
        if (!reader.Take(4, signature) || std::memcmp(signature, kResourceSignature, 4) != 0 ||
            !reader.Read16(block.id) || !reader.Take(1, nameLength) ||
            !reader.Skip(size_t(*nameLength) | 1) || !reader.Read32(block.dataSize) ||
            !reader.Take(block.dataSize, block.data))
            return false;
        // Odd-sized data is followed by a padding byte. When the section ends before it, the block
        // is still visited and the walk stops afterwards.
        const bool padded = block.dataSize % 2 == 0 || reader.Skip(1);
        block.begin = section + start;
        block.size = reader.Position() - start;
        if (visit(block))
            return true;
        if (!padded)
            return false;
    }
    return false;
}

// The resources that the raster (resolution, profile) and the metadata (Exif, IPTC, XMP) do not
// hold, as whole blocks.
std::vector<uint8_t> OtherResources(const uint8_t* section, size_t length)
{
    std::vector<uint8_t> blocks;
    // The visitor answers false throughout, so the walk goes on to the end of the section or to
    // the first malformed block.
    WalkResources(section, length, [&](const ResourceBlock& block) {
        switch (block.id) {
        case kDocumentResourceResolution:
        case kDocumentResourceICCProfile:
        // Channel names are dropped as well: EncodeLayeredDocument writes them from its options,
        // and a carried copy could give the document two such blocks.
        case kDocumentResourceChannelNames:
        case kDocumentResourceIPTC:
        case kDocumentResourceExif:
        case kDocumentResourceExif3:
        case kDocumentResourceXMP:
            break;
        default:
            blocks.insert(blocks.end(), block.begin, block.begin + block.size);
            // With its padding present, a block ends one byte past its data; ending exactly at the
            // data means the byte is missing. Adding it keeps a block appended later on an even
            // offset.
            if (block.dataSize % 2 != 0 && block.begin + block.size == block.data + block.dataSize)
                blocks.push_back(0); // the section's last block may lack its padding
        }
        return false;
    });
    return blocks;
}

// The value is 16.16 fixed point: 0x00480000 is 4718592, and divided by 65536 that gives 72.
double FixedToDouble(uint32_t fixed) { return double(fixed) / 65536.0; }

// The horizontal value is at offset 0 and the vertical one at offset 8, the layout that
// ResolutionInfo writes. A short block or a zero in either value leaves the image's resolution as
// it was.
void ReadResolution(const uint8_t* data, size_t size, RasterImage& image)
{
    if (size < kResolutionInfoSize)
        return;
    const double h = FixedToDouble(ReadBigEndian32(data));
    const double v = FixedToDouble(ReadBigEndian32(data + 8));
    // A resolution kept per centimetre is still stored as pixels per inch.
    if (h > 0 && v > 0) {
        image.dpiX = h;
        image.dpiY = v;
    }
}

// FindDocumentResource stops at the first block with the id, so a duplicate profile or resolution
// further on is ignored.
void ReadResources(const uint8_t* section, size_t length, RasterImage& image)
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (FindDocumentResource(section, length, kDocumentResourceICCProfile, data, size))
        image.iccProfile.assign(data, data + size);
    if (FindDocumentResource(section, length, kDocumentResourceResolution, data, size))
        ReadResolution(data, size, image);
}

// The layer section of a flat document is empty or states no layers.
bool HasLayers(const uint8_t* section, size_t length)
{
    // The section starts with the 4-byte length of the layer info, whose first 2 bytes are the
    // layer count. The count is compared with zero alone, so a negative one, read here as a large
    // unsigned number, also means layers. A section too short for these fields has no layers.
    ByteReader reader(section, length);
    uint32_t layerInfoLength = 0;
    uint16_t layerCount = 0;
    return reader.Read32(layerInfoLength) && layerInfoLength >= 2 && reader.Read16(layerCount) &&
           layerCount != 0;
}

// All ones for an ink plane of a CMYK image, which the format stores inverted; zero otherwise.
uint16_t InversionMask(const RasterImage& image, int plane)
{
    // Planes past the colour channels, such as alpha, are not ink and stay as stored. XOR with all
    // ones equals subtracting from the maximum: an 8-bit 48 becomes 207, because the callers cut
    // the 16-bit result to its low byte.
    const bool ink = image.colourMode == kColourModeCMYK && plane < image.ColourChannels();
    return ink ? 0xFFFF : 0;
}

// Plane `plane`'s row `row` from big-endian planar bytes into the interleaved samples.
void InterleaveRow(const uint8_t* row, int plane, uint32_t y, RasterImage& image)
{
    // Sample x of the plane lands at plane * bytesPerSample + x * step within the row. For plane 2
    // of a 3-channel 16-bit image that is 4 + 6x.
    const size_t bytesPerSample = image.BytesPerSample();
    uint8_t* out = image.samples.data() + size_t(y) * image.RowBytes() + size_t(plane) * bytesPerSample;
    const size_t step = size_t(image.channels) * bytesPerSample;
    const uint16_t invert = InversionMask(image, plane);
    for (uint32_t x = 0; x < image.width; ++x, out += step, row += bytesPerSample) {
        if (bytesPerSample == 1) {
            *out = uint8_t(*row ^ invert);
        } else {
            // The file is big-endian and the raster holds host order. memcpy is used because `out`
            // is a byte pointer with no promise of 16-bit alignment.
            const uint16_t sample = uint16_t(ReadBigEndian16(row) ^ invert);
            std::memcpy(out, &sample, 2);
        }
    }
}

// The largest row a PackBits row of `count` bytes can produce: a 2-byte run gives 128 bytes.
constexpr uint64_t kMaxPackBitsExpansion = 64;

// Checked before anything is allocated, so that a short file cannot claim a huge image.
bool RawDataFits(const ByteReader& reader, const RasterImage& image, std::string& error)
{
    if (uint64_t(PlaneRowBytes(image)) * image.height * uint64_t(image.channels) > reader.Remaining())
        return Fail(error, "the image data runs past the end");
    return true;
}

// Takes the reader by value, so the checks leave the caller's position at the start of the count
// table. `counts` is set to that table, which has one 2-byte entry per row, plane after plane.
bool PackBitsDataFits(ByteReader reader, const RasterImage& image, const uint8_t*& counts,
                      std::string& error)
{
    const size_t rows = size_t(image.height) * size_t(image.channels);
    if (!reader.Take(rows * 2, counts))
        return Fail(error, "the row byte counts run past the end");
    uint64_t total = 0;
    for (size_t index = 0; index < rows; ++index) {
        const uint16_t count = ReadBigEndian16(counts + 2 * index);
        // A row of 1000 bytes needs a count of at least 16, since 64 * 15 = 960 falls short. This
        // ties the size of the allocation to bytes that the file really has.
        if (uint64_t(PlaneRowBytes(image)) > kMaxPackBitsExpansion * count)
            return Fail(error, "a compressed row is too short for its image row");
        total += count;
    }
    // With the sum inside the document, ReadPackBitsPlanes can take its rows one after another
    // without checking.
    if (total > reader.Remaining())
        return Fail(error, "the compressed rows run past the end");
    return true;
}

// RawDataFits must have passed: it shows that the bytes of these rows are there, which is why the
// result of Take is not tested.
void ReadRawPlanes(ByteReader& reader, RasterImage& image)
{
    const size_t rowBytes = PlaneRowBytes(image);
    for (int plane = 0; plane < image.channels; ++plane)
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint8_t* row = nullptr;
            reader.Take(rowBytes, row);
            InterleaveRow(row, plane, y, image);
        }
}

bool ReadPackBitsPlanes(ByteReader& reader, const uint8_t* counts, RasterImage& image,
                        std::string& error)
{
    const size_t rows = size_t(image.height) * size_t(image.channels);
    // PackBitsDataFits read the table through its own copy of the reader, so this one still has to
    // step over it.
    reader.Skip(rows * 2);
    const size_t rowBytes = PlaneRowBytes(image);
    std::vector<uint8_t> row(rowBytes);
    for (size_t index = 0; index < rows; ++index) {
        const uint16_t count = ReadBigEndian16(counts + 2 * index);
        const uint8_t* packed = nullptr;
        reader.Take(count, packed);
        if (PackBitsDecode(packed, count, row.data(), rowBytes) != rowBytes)
            return Fail(error, "a compressed row is short");
        // The rows run through a whole plane before the next begins: with a height of 100, index
        // 250 is row 50 of plane 2.
        InterleaveRow(row.data(), int(index / image.height), uint32_t(index % image.height), image);
    }
    return true;
}

// The order matters: the geometry is checked first, then whether the document has enough data for
// it, and the samples are allocated after both. The planes are read last, into samples that
// already have their final size.
bool ReadImageData(ByteReader& reader, RasterImage& image, std::string& error)
{
    uint16_t compression = 0;
    if (!reader.Read16(compression))
        return Fail(error, "the compression word is missing");
    if (compression != kCompressionRaw && compression != kCompressionPackBits)
        return Fail(error, "compression " + std::to_string(compression) + " is not read");
    if (!image.CheckGeometry(error))
        return false;
    const uint8_t* counts = nullptr;
    const bool fits = compression == kCompressionRaw
                          ? RawDataFits(reader, image, error)
                          : PackBitsDataFits(reader, image, counts, error);
    if (!fits || !image.Allocate(error))
        return false;
    if (compression == kCompressionPackBits)
        return ReadPackBitsPlanes(reader, counts, image, error);
    ReadRawPlanes(reader, image);
    return true;
}

// Writes a block in the form that WalkResources reads. The stored size counts the data alone, so
// the padding byte after odd data is not part of it.
void AppendResource(std::vector<uint8_t>& out, uint16_t id, const std::vector<uint8_t>& data)
{
    out.insert(out.end(), kResourceSignature, kResourceSignature + 4);
    AppendBigEndian16(out, id);
    AppendBigEndian16(out, 0); // an empty name, padded to an even length
    AppendBigEndian32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back(0);
}

// The upper clamp keeps the result within a signed 16.16 value, and a negative input becomes 0.
// 300 dpi gives 300 * 65536 = 19660800.
uint32_t DoubleToFixed(double value)
{
    return uint32_t(std::lround(std::clamp(value, 0.0, 32767.0) * 65536.0));
}

// Two passes of 4 + 2 + 2 bytes give the 16 bytes that ReadResolution expects.
std::vector<uint8_t> ResolutionInfo(const RasterImage& image)
{
    std::vector<uint8_t> info;
    for (double dpi : {image.dpiX, image.dpiY}) {
        AppendBigEndian32(info, DoubleToFixed(dpi));
        AppendBigEndian16(info, kResolutionUnitInch);
        AppendBigEndian16(info, kResolutionUnitInch);
    }
    return info;
}

// Pascal strings, each cut to the format's 255 bytes.
std::vector<uint8_t> ChannelNames(const std::vector<std::string>& names)
{
    std::vector<uint8_t> data;
    for (const std::string& name : names) {
        // The length has to fit the single byte in front of the text. "Alpha" takes 6 bytes, a 5
        // and its letters, and the next string follows directly.
        const size_t length = std::min<size_t>(name.size(), UINT8_MAX);
        data.push_back(uint8_t(length));
        data.insert(data.end(), name.begin(), name.begin() + ptrdiff_t(length));
    }
    return data;
}

// Gathers the resources that the raster and the options supply; a missing one gets no block, so
// the result can be empty. Blocks from other sources are added to the finished document by
// AppendDocumentResources.
std::vector<uint8_t> Resources(const RasterImage& image, const std::vector<std::string>& channelNames)
{
    std::vector<uint8_t> resources;
    if (image.dpiX > 0 && image.dpiY > 0)
        AppendResource(resources, kDocumentResourceResolution, ResolutionInfo(image));
    if (!image.iccProfile.empty())
        AppendResource(resources, kDocumentResourceICCProfile, image.iccProfile);
    // Names are written when there is exactly one for each channel beyond the colour channels, for
    // example one name for RGB with alpha (4 - 3). With any other count they are left out, as they
    // could not be matched to channels.
    if (!channelNames.empty() && channelNames.size() == size_t(image.channels - image.ColourChannels()))
        AppendResource(resources, kDocumentResourceChannelNames, ChannelNames(channelNames));
    return resources;
}

// Plane `plane`'s row `y` in big-endian order.
void PlanarRow(const RasterImage& image, int plane, uint32_t y, std::vector<uint8_t>& row)
{
    // The reverse of InterleaveRow, with the same offsets and the same inversion. `row` must
    // already hold PlaneRowBytes bytes, because it is written in place and not resized.
    const size_t bytesPerSample = image.BytesPerSample();
    const size_t step = size_t(image.channels) * bytesPerSample;
    const uint8_t* in = image.samples.data() + size_t(y) * image.RowBytes() + size_t(plane) * bytesPerSample;
    uint8_t* out = row.data();
    const uint16_t invert = InversionMask(image, plane);
    for (uint32_t x = 0; x < image.width; ++x, in += step, out += bytesPerSample) {
        if (bytesPerSample == 1) {
            *out = uint8_t(*in ^ invert);
        } else {
            uint16_t sample = 0;
            std::memcpy(&sample, in, 2);
            sample ^= invert;
            out[0] = uint8_t(sample >> 8);
            out[1] = uint8_t(sample);
        }
    }
}

// Calls `visit` with the rows in the order the format stores them, plane by plane. One buffer
// serves the whole run, so a visitor that needs a row later must copy it.
template <typename Visit>
void ForEachPlanarRow(const RasterImage& image, Visit visit)
{
    std::vector<uint8_t> row(PlaneRowBytes(image));
    for (int plane = 0; plane < image.channels; ++plane)
        for (uint32_t y = 0; y < image.height; ++y) {
            PlanarRow(image, plane, y, row);
            visit(row);
        }
}

// Every packed row fits the format's 16-bit row counts.
static_assert(PackBitsBound(size_t(kMaxImageSide) * 2) <= kMaxRowCount);

// The PackBits table and rows; false, with nothing appended, when they would not be smaller than
// the raw planes (noisy images).
bool AppendPackBitsPlanes(const RasterImage& image, std::vector<uint8_t>& out)
{
    // The counts and the rows are collected apart because the complete count table precedes the
    // first row in the file.
    std::vector<uint8_t> counts;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> packed(PackBitsBound(PlaneRowBytes(image)));
    ForEachPlanarRow(image, [&](const std::vector<uint8_t>& row) {
        const size_t size = PackBitsEncode(row.data(), row.size(), packed.data(), packed.size());
        AppendBigEndian16(counts, uint16_t(size));
        rows.insert(rows.end(), packed.begin(), packed.begin() + ptrdiff_t(size));
    });
    // Both forms start with a 2-byte compression word, so that is left out of the comparison. A
    // 100 x 100 8-bit gray image has 10000 raw bytes and a table of 200, so its packed rows must
    // total less than 9800.
    if (counts.size() + rows.size() >= image.samples.size())
        return false;
    AppendBigEndian16(out, kCompressionPackBits);
    out.insert(out.end(), counts.begin(), counts.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return true;
}

void AppendRawPlanes(const RasterImage& image, std::vector<uint8_t>& out)
{
    AppendBigEndian16(out, kCompressionRaw);
    ForEachPlanarRow(image, [&](const std::vector<uint8_t>& row) {
        out.insert(out.end(), row.begin(), row.end());
    });
}

} // namespace

// On success `data` points into `section` and `size` excludes the padding; the caller copies what
// it wants to keep. When the id is not found, both are left untouched.
bool FindDocumentResource(const uint8_t* section, size_t length, uint16_t id,
                          const uint8_t*& data, uint32_t& size)
{
    return WalkResources(section, length, [&](const ResourceBlock& block) {
        if (block.id != id)
            return false;
        data = block.data;
        size = block.dataSize;
        return true;
    });
}

// Reads the sections in file order, since each length gives the start of the next section. The
// raster gets its geometry first, then the profile and resolution, and its samples at the end.
bool DecodeLayeredDocument(const uint8_t* bytes, size_t size, DecodedImage& out, std::string& error)
{
    ByteReader reader(bytes, size);
    Header header;
    if (!ReadHeader(reader, header, error))
        return false;
    RasterImage& image = out.raster;
    image.width = header.width;
    image.height = header.height;
    image.depth = header.depth;
    image.colourMode = header.mode;
    image.channels = header.channels;
    const uint8_t* section = nullptr;
    uint32_t length = 0;
    // The colour-mode data is stepped over: the second call overwrites `section` and `length`,
    // which then describe the image resources for the two readers below.
    if (!TakeSection(reader, section, length, "colour-mode data", error) ||
        !TakeSection(reader, section, length, "image resources", error))
        return false;
    ReadResources(section, length, image);
    out.formatBlocks = OtherResources(section, length);
    if (!TakeSection(reader, section, length, "layer and mask", error))
        return false;
    out.layered = HasLayers(section, length);
    // An unsupported depth is not a failure: the caller gets true with the geometry, resources and
    // layer flag filled in, the reason in `unsupported`, and no samples.
    if (header.depth != 8 && header.depth != 16) {
        out.unsupported = std::to_string(header.depth) + " bits per sample are not supported";
        return true;
    }
    return ReadImageData(reader, image, error);
}

// Reads the 26-byte header and then hops from section length to section length by seeking, so that
// neither the resources nor the pixels are loaded.
bool ReadLayeredDocumentHeader(std::FILE* file, uint64_t size, ImageHeader& header, std::string& error)
{
    constexpr size_t kHeaderBytes = 26;
    uint8_t bytes[kHeaderBytes];
    // The reader is given the number of bytes that fread delivered, so a file shorter than the
    // header fails in ReadHeader.
    ByteReader reader(bytes, std::fread(bytes, 1, sizeof bytes, file));
    Header fields;
    if (!ReadHeader(reader, fields, error))
        return false;
    header.width = fields.width;
    header.height = fields.height;
    header.depth = fields.depth;
    header.colourMode = fields.mode;
    header.channels = fields.channels;
    // Past the colour-mode data and the image resources to the start of the layer section.
    uint64_t position = kHeaderBytes;
    uint8_t word[4];
    for (const char* name : {"colour-mode data", "image resources"}) {
        // The length is read first, so 4 more bytes are known to exist when the subtraction is
        // made. With no colour-mode data the position goes from 26 to 30, and 1000 bytes of
        // resources then take it to 1034.
        if (std::fread(word, 1, 4, file) != 4 || ReadBigEndian32(word) > size - position - 4)
            return Fail(error, std::string("the ") + name + " section runs past the end");
        position += 4 + ReadBigEndian32(word);
        if (fseeko(file, off_t(position), SEEK_SET) != 0)
            return Fail(error, std::string("the ") + name + " section cannot be read");
    }
    // Ten bytes are enough: the section's length (4), the layer info's length (4) and the layer
    // count (2).
    uint8_t layers[10];
    const size_t got = std::fread(layers, 1, sizeof layers, file);
    ByteReader layerReader(layers, got);
    uint32_t length = 0;
    if (!layerReader.Read32(length) || length > size - position - 4)
        return Fail(error, "the layer and mask section runs past the end");
    // The view ends with the section or with what was read, whichever is shorter. For an empty
    // section it is 0 bytes long, so the image data that follows is not mistaken for a layer
    // count.
    header.layered = HasLayers(layers + 4, std::min<size_t>(length, got - 4));
    return true;
}

bool EncodeLayeredDocument(const RasterImage& image, const EncodeOptions& options, std::vector<uint8_t>& out,
                           std::string& error)
{
    // The planar rows are read from the samples by computed offsets, so the sample count has to
    // match the geometry before anything is written.
    if (image.samples.size() != image.RowBytes() * image.height || image.samples.empty())
        return Fail(error, "the image holds no pixels");
    out.clear();
    out.insert(out.end(), kSignature, kSignature + 4);
    AppendBigEndian16(out, kVersion);
    out.insert(out.end(), 6, 0);
    AppendBigEndian16(out, uint16_t(image.channels));
    AppendBigEndian32(out, image.height);
    AppendBigEndian32(out, image.width);
    AppendBigEndian16(out, uint16_t(image.depth));
    AppendBigEndian16(out, uint16_t(image.colourMode));
    AppendBigEndian32(out, 0); // no colour-mode data
    const std::vector<uint8_t> resources = Resources(image, options.channelNames);
    AppendBigEndian32(out, uint32_t(resources.size()));
    out.insert(out.end(), resources.begin(), resources.end());
    AppendBigEndian32(out, 0); // no layers
    // The raw form can follow directly, because a refused PackBits attempt has appended nothing,
    // not even its compression word.
    if (!AppendPackBitsPlanes(image, out))
        AppendRawPlanes(image, out);
    return true;
}

// Inserts `blocks` at the end of the resources section of a finished document and updates that
// section's length. They must be whole, padded blocks, as OtherResources returns them, because
// they are copied in as they are.
bool AppendDocumentResources(std::vector<uint8_t>& document, const std::vector<uint8_t>& blocks,
                             std::string& error)
{
    ByteReader reader(document.data(), document.size());
    uint32_t colourDataLength = 0;
    uint32_t resourcesLength = 0;
    // Steps to the end of the resources section and so fixes the insertion point. A malformed
    // document is reported here even when there is nothing to add.
    if (!reader.Skip(26) || !reader.Read32(colourDataLength) || !reader.Skip(colourDataLength) ||
        !reader.Read32(resourcesLength) || !reader.Skip(resourcesLength))
        return Fail(error, "the document's resources section runs past the end");
    if (blocks.empty())
        return true;
    // The sum is taken in 64 bits because the section's length field holds 32, and a wrapped value
    // would pass the test.
    if (uint64_t(resourcesLength) + blocks.size() > UINT32_MAX)
        return Fail(error, "the image resources are too large");
    // The length field follows the 26-byte header, the 4-byte colour-mode length and the
    // colour-mode data. It is kept as an offset because the insertion may move the document's
    // storage.
    const size_t lengthOffset = 30 + size_t(colourDataLength);
    const uint32_t newLength = resourcesLength + uint32_t(blocks.size());
    document.insert(document.begin() + ptrdiff_t(reader.Position()), blocks.begin(), blocks.end());
    const uint8_t bytes[4] = {uint8_t(newLength >> 24), uint8_t(newLength >> 16),
                              uint8_t(newLength >> 8), uint8_t(newLength)};
    std::memcpy(document.data() + lengthOffset, bytes, 4);
    return true;
}

} // namespace plat

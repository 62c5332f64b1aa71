/*
 * Walks the chunks of a PNG held in memory without decoding it, in order to pick out, measure,
 * check or insert them, and builds new ones. A walk starts just past the signature and steps by
 * whole chunk sizes until no whole chunk starts at the next offset or it has met what it looks
 * for. CRCs of chunks already in the file are stepped over, not verified. The views in a Chunk
 * point into the walked buffer, so they hold only while that buffer stays unchanged.
 */
#include "PngChunks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <zlib.h>

#include "platform/BigEndian.h"

namespace plat {
namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kChunkOverhead = 12; // length, type and CRC
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

struct Chunk {
    size_t offset = 0; // of its length field
    size_t size = 0;   // the whole chunk
    std::string_view type;
    std::string_view data;
};

// The chunk at `offset`, when a whole one starts there.
bool ChunkAt(const uint8_t* bytes, size_t size, size_t offset, Chunk& chunk)
{
    // The offset must not exceed the size, or the subtraction would wrap. The walks start at 8 in
    // a file of at least 8 bytes and move on only over chunks found to fit.
    if (size - offset < kChunkOverhead)
        return false;
    const uint32_t length = ReadBigEndian32(bytes + offset);
    // Comparing with what is left avoids a sum that could overflow. With size 100 and offset 80,
    // 20 bytes remain and 12 are overhead, so a length of 8 fits and 9 does not.
    if (length > kMaxChunkLength || size - offset - kChunkOverhead < length)
        return false;
    const auto* text = reinterpret_cast<const char*>(bytes);
    chunk = {offset, kChunkOverhead + length, std::string_view(text + offset + 4, 4),
             std::string_view(text + offset + 8, length)};
    return true;
}

bool HasSignature(const uint8_t* bytes, size_t size)
{
    static constexpr std::array<uint8_t, kSignatureSize> kSignature = {0x89, 'P', 'N', 'G',
                                                                       '\r', '\n', 0x1A, '\n'};
    return size >= kSignatureSize && std::equal(kSignature.begin(), kSignature.end(), bytes);
}

// Text chunks under these keywords hold the Exif, IPTC and XMP that the metadata carries.
bool HoldsCarriedMetadata(std::string_view data)
{
    // Without a null byte find gives npos, and the whole data counts as the keyword.
    const std::string_view keyword = data.substr(0, data.find('\0'));
    for (std::string_view carried : {"XML:com.adobe.xmp", "Raw profile type exif",
                                     "Raw profile type APP1", "Raw profile type iptc",
                                     "Raw profile type xmp"})
        if (keyword == carried)
            return true;
    return false;
}

bool Kept(const Chunk& chunk)
{
    if (chunk.type == "gAMA" || chunk.type == "cHRM" || chunk.type == "sRGB")
        return true;
    return (chunk.type == "tEXt" || chunk.type == "zTXt" || chunk.type == "iTXt") &&
           !HoldsCarriedMetadata(chunk.data);
}

} // namespace

std::vector<uint8_t> KeptPngChunks(const uint8_t* bytes, size_t size)
{
    std::vector<uint8_t> kept;
    if (!HasSignature(bytes, size))
        return kept;
    Chunk chunk;
    for (size_t at = kSignatureSize; ChunkAt(bytes, size, at, chunk) && chunk.type != "IEND";
         at += chunk.size)
        if (Kept(chunk))
            kept.insert(kept.end(), bytes + at, bytes + at + chunk.size);
    return kept;
}

bool PngChunksFitFile(const uint8_t* bytes, size_t size)
{
    if (!HasSignature(bytes, size))
        return true;
    Chunk chunk;
    size_t at = kSignatureSize;
    for (; ChunkAt(bytes, size, at, chunk); at += chunk.size)
        if (chunk.type == "IEND")
            return true;
    // Without an end chunk the file passes only if its last chunk ends exactly at the file's end;
    // a cut chunk or a few stray bytes fail it.
    return at == size;
}

uint64_t PngImageDataBytes(const uint8_t* bytes, size_t size)
{
    uint64_t total = 0;
    if (!HasSignature(bytes, size))
        return total;
    Chunk chunk;
    for (size_t at = kSignatureSize; ChunkAt(bytes, size, at, chunk); at += chunk.size)
        if (chunk.type == "IDAT")
            total += chunk.data.size();
    return total;
}

std::vector<uint8_t> PngChunk(std::string_view type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> chunk;
    AppendBigEndian32(chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence the 4 bytes skipped at the front.
    AppendBigEndian32(chunk, uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4))));
    return chunk;
}

bool InsertPngChunks(std::vector<uint8_t>& png, const std::vector<uint8_t>& chunks,
                     std::string& error)
{
    // With nothing to insert the call succeeds before the image is looked at.
    if (chunks.empty())
        return true;
    if (!HasSignature(png.data(), png.size())) {
        error = "the encoded image is no PNG";
        return false;
    }
    Chunk chunk;
    for (size_t at = kSignatureSize; ChunkAt(png.data(), png.size(), at, chunk); at += chunk.size)
        if (chunk.type == "IDAT") {
            // The insertion may move the buffer and leaves the views in `chunk` stale, so the walk
            // must end here.
            png.insert(png.begin() + ptrdiff_t(at), chunks.begin(), chunks.end());
            return true;
        }
    error = "the encoded PNG holds no image data";
    return false;
}

} // namespace plat

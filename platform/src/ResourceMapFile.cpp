// Encoding and decoding of the resource-map file; the layout is described in ResourceMap.h.

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/BigEndian.h"
#include "platform/ResourceMap.h"

namespace plat {
namespace {

constexpr uint8_t kMagic[4] = {'K', 'V', 'R', 'M'};
constexpr uint16_t kVersion = 1;
// Magic 4 bytes, version 2, a zero field 2 and the resource count 4.
constexpr size_t kHeaderSize = 12;
// Type 4 bytes, id 2, name length 2, name offset 4, data offset 4 and data length 4;
// AppendIndexEntry and DecodeEntry must agree on this order.
constexpr size_t kIndexEntrySize = 20;
// The index stores a name's length in 16 bits.
constexpr size_t kMaxNameLength = 0xFFFF;

// Returns false in every case, so that a check can report and leave in one statement; a null error
// just drops the text.
bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// Positions count from 0 in the code but from 1 in messages: position 0 with type 'TEXT' and id
// 128 gives "resource 1 ('TEXT' 128)".
std::string Describe(size_t position, const Resource& resource)
{
    return "resource " + std::to_string(position + 1) + " ('" + ResTypeText(resource.type) +
           "' " + std::to_string(resource.id) + ")";
}

// Also where the first name starts in an encoded file: three resources give 12 + 3 * 20 = 72.
size_t IndexEnd(size_t count) { return kHeaderSize + count * kIndexEntrySize; }

// False, naming the resource, when two share a type and id.
bool CheckUnique(std::span<const Resource> resources, std::string* error)
{
    std::set<std::pair<ResType, int16_t>> seen;
    for (size_t i = 0; i < resources.size(); ++i)
        if (!seen.emplace(resources[i].type, resources[i].id).second)
            return Fail(error, Describe(i, resources[i]) + ": a resource of that type and id "
                                                         "comes earlier in the map");
    return true;
}

// Runs before anything is encoded. The name limit is what lets AppendIndexEntry narrow the length
// to 16 bits without loss, and the size is summed as the file will be laid out: header, index,
// then names and data.
bool CheckEncodable(std::span<const Resource> resources, std::string* error)
{
    if (resources.size() > kMaxResourceCount)
        return Fail(error, std::to_string(resources.size()) + " resources: a map holds at most " +
                               std::to_string(kMaxResourceCount));
    size_t total = IndexEnd(resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& resource = resources[i];
        if (resource.name.size() > kMaxNameLength)
            return Fail(error, Describe(i, resource) + ": the name is longer than 65535 bytes");
        total += resource.name.size() + resource.data.size();
        if (total > kMaxResourceMapBytes)
            return Fail(error, Describe(i, resource) + ": the map would exceed " +
                                   std::to_string(kMaxResourceMapBytes) + " bytes");
    }
    return CheckUnique(resources, error);
}

void AppendIndexEntry(std::vector<uint8_t>& out, const Resource& resource, size_t nameOffset,
                      size_t dataOffset)
{
    AppendBigEndian32(out, resource.type);
    AppendBigEndian16(out, static_cast<uint16_t>(resource.id));
    AppendBigEndian16(out, static_cast<uint16_t>(resource.name.size()));
    AppendBigEndian32(out, static_cast<uint32_t>(nameOffset));
    AppendBigEndian32(out, static_cast<uint32_t>(dataOffset));
    AppendBigEndian32(out, static_cast<uint32_t>(resource.data.size()));
}

// Where a name or the data lies in the file.
struct Region {
    // Counted from the start of the file, not from the end of the index.
    uint32_t offset;
    uint32_t length;
};

// A region must lie in the file after the header and index.
bool CheckRegion(Region region, size_t indexEnd, size_t fileSize, const std::string& what,
                 std::string* error)
{
    const std::string where = what + " (offset " + std::to_string(region.offset) + ", length " +
                              std::to_string(region.length) + ")";
    // Comparing the length with what is left avoids adding two 32-bit values, which could wrap:
    // offset 0xFFFFFFF0 plus length 0x20 would come out as 0x10. The first test keeps the
    // subtraction from going below zero.
    if (region.offset > fileSize || region.length > fileSize - region.offset)
        return Fail(error, where + " runs past the end of the file (" + std::to_string(fileSize) +
                               " bytes)");
    // Empty regions are held to this as well; one of length 0 may start exactly at the end of the
    // file.
    if (region.offset < indexEnd)
        return Fail(error, where + " overlaps the header and index (" + std::to_string(indexEnd) +
                               " bytes)");
    return true;
}

// The order matters: the size test covers the fixed reads up to byte 11, and the count is bounded
// before it is used to size the index. On failure count may already hold the refused value, so use
// it only after true.
bool CheckHeader(std::span<const uint8_t> bytes, size_t& count, std::string* error)
{
    if (bytes.size() < kHeaderSize)
        return Fail(error, "too short for a resource map header (" + std::to_string(bytes.size()) +
                               " bytes)");
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
        return Fail(error, "not a resource map (wrong magic)");
    if (uint16_t version = ReadBigEndian16(&bytes[4]); version != kVersion)
        return Fail(error, "resource map version " + std::to_string(version) +
                               " is not supported");
    count = ReadBigEndian32(&bytes[8]);
    if (count > kMaxResourceCount)
        return Fail(error, "count of " + std::to_string(count) +
                               " resources is above the limit of " +
                               std::to_string(kMaxResourceCount));
    // From here on each entry below count can be read without a further size test.
    if (IndexEnd(count) > bytes.size())
        return Fail(error, "the index of " + std::to_string(count) +
                               " resources runs past the end of the file (" +
                               std::to_string(bytes.size()) + " bytes)");
    return true;
}

// Needs a header that CheckHeader has accepted and a position below its count. Type and id are
// read first because the messages about bad regions name the resource by them.
bool DecodeEntry(std::span<const uint8_t> bytes, size_t position, size_t indexEnd,
                 Resource& resource, std::string* error)
{
    const uint8_t* entry = &bytes[kHeaderSize + position * kIndexEntrySize];
    resource.type = ReadBigEndian32(entry);
    // Ids are signed: the stored 0xFFFF becomes -1.
    resource.id = static_cast<int16_t>(ReadBigEndian16(entry + 4));
    // The name's length comes before its offset in the entry, the reverse of the order in Region.
    const Region name{ReadBigEndian32(entry + 8), ReadBigEndian16(entry + 6)};
    const Region data{ReadBigEndian32(entry + 12), ReadBigEndian32(entry + 16)};
    const std::string what = Describe(position, resource);
    if (!CheckRegion(name, indexEnd, bytes.size(), what + ": name", error) ||
        !CheckRegion(data, indexEnd, bytes.size(), what + ": data", error))
        return false;
    // Both regions have passed their checks by now. The bytes are copied, so the resource does not
    // depend on the input buffer.
    resource.name.assign(bytes.begin() + name.offset, bytes.begin() + name.offset + name.length);
    resource.data.assign(bytes.begin() + data.offset, bytes.begin() + data.offset + data.length);
    return true;
}

} // namespace

// Takes the highest byte first and leaves '?' for one outside printable ASCII: 0x54455854 gives
// "TEXT" and 0x54455800 gives "TEX?".
std::string ResTypeText(ResType type)
{
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(type >> (24 - 8 * i));
        if (byte >= 0x20 && byte < 0x7F)
            text[i] = static_cast<char>(byte);
    }
    return text;
}

// The result is built aside and moved into bytes at the end, so a failed call leaves the caller's
// vector as it was. No resources at all is valid and gives a bare 12-byte header.
bool EncodeResourceMap(std::span<const Resource> resources, std::vector<uint8_t>& bytes,
                       std::string* error)
{
    if (!CheckEncodable(resources, error))
        return false;
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    AppendBigEndian16(out, kVersion);
    AppendBigEndian16(out, 0);
    AppendBigEndian32(out, static_cast<uint32_t>(resources.size()));
    // The index comes before the contents, so offsets are worked out ahead. With two resources it
    // ends at 52; a first name of 4 bytes and data of 10 lie at 52 and 56, and the second resource
    // starts at 66.
    size_t offset = IndexEnd(resources.size());
    for (const Resource& resource : resources) {
        AppendIndexEntry(out, resource, offset, offset + resource.name.size());
        offset += resource.name.size() + resource.data.size();
    }
    // Must follow the order of the loop above, name before data, or the offsets already written
    // would point to the wrong bytes.
    for (const Resource& resource : resources) {
        out.insert(out.end(), resource.name.begin(), resource.name.end());
        out.insert(out.end(), resource.data.begin(), resource.data.end());
    }
    bytes = std::move(out);
    return true;
}

// Unlike encoding, this empties the output at once, so after a failure the caller holds no
// resources rather than old or partial ones.
bool DecodeResourceMap(std::span<const uint8_t> bytes, std::vector<Resource>& resources,
                       std::string* error)
{
    resources.clear();
    size_t count = 0;
    if (!CheckHeader(bytes, count, error))
        return false;
    // Allocated only after CheckHeader has bounded the count.
    std::vector<Resource> decoded(count);
    for (size_t i = 0; i < count; ++i)
        if (!DecodeEntry(bytes, i, IndexEnd(count), decoded[i], error))
            return false;
    if (!CheckUnique(decoded, error))
        return false;
    resources = std::move(decoded);
    return true;
}

// Encoding comes first, so a map that cannot be encoded never touches the file at path.
bool WriteResourceMapFile(const std::string& path, std::span<const Resource> resources,
                          std::string* error)
{
    std::vector<uint8_t> bytes;
    return EncodeResourceMap(resources, bytes, error) &&
           WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

} // namespace plat

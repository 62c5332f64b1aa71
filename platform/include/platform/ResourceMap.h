#pragma once
// Resource maps: the typed, numbered resources of a bundle (its plug-in property lists among
// them), kept in one file "<bundle>/Contents/Resources/Resources.kvrm".
//
// File layout, every number big-endian:
//
//   offset  size  field
//   0       4     magic "KVRM"
//   4       2     format version, 1
//   6       2     reserved, 0
//   8       4     count of resources, at most 32767
//   12      20*n  index, one entry per resource, in the map's order:
//                   +0   4  type, a four-character code
//                   +4   2  id, signed
//                   +6   2  name length in bytes (0: no name)
//                   +8   4  name offset from the start of the file
//                   +12  4  data offset from the start of the file
//                   +16  4  data length in bytes
//   then the names and the data bytes.
//
// A map file comes from outside: the reader refuses, with a reason, a file of another magic or
// version, an index that runs past the end, a name or data that lies outside the file or over the
// header and index, and two resources of one type and id.
//
// Open maps are process-wide, like the bundle registry: every module sees the same open maps and
// the same current map. All functions are thread-safe.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Bundle;

using ResType = uint32_t;

// 'PiPL' as a number: the four characters big-endian; a shorter code is padded with spaces.
constexpr ResType MakeResType(std::string_view code)
{
    ResType type = 0;
    for (size_t i = 0; i < 4; ++i)
        type = (type << 8) | static_cast<uint8_t>(i < code.size() ? code[i] : ' ');
    return type;
}

// The four characters of a type, with a byte that is not printable ASCII shown as '?'.
std::string ResTypeText(ResType type);

struct Resource {
    ResType type = 0;
    int16_t id = 0;
    std::string name;
    std::vector<uint8_t> data;

    friend bool operator==(const Resource&, const Resource&) = default;
};

inline constexpr std::string_view kResourceMapFileName = "Resources.kvrm";
inline constexpr size_t kMaxResourceMapBytes = size_t{64} << 20;
inline constexpr size_t kMaxResourceCount = 32767;

// The map file in memory. False, with the reason in `error`, for what the format cannot carry:
// more than kMaxResourceCount resources, a name over 65535 bytes, a file over
// kMaxResourceMapBytes, two resources of one type and id.
bool EncodeResourceMap(std::span<const Resource> resources, std::vector<uint8_t>& bytes,
                       std::string* error = nullptr);

// The resources of a map file in their order. False, with the reason in `error` and `resources`
// empty, for a malformed file.
bool DecodeResourceMap(std::span<const uint8_t> bytes, std::vector<Resource>& resources,
                       std::string* error = nullptr);

// Encodes and replaces the file atomically; a failure leaves the old file as it was.
bool WriteResourceMapFile(const std::string& path, std::span<const Resource> resources,
                          std::string* error = nullptr);

using ResourceMapRef = int16_t;
inline constexpr ResourceMapRef kNoResourceMap = 0;
inline constexpr ResourceMapRef kResourceMapFailed = -1;

// "<bundle>/Contents/Resources/Resources.kvrm"
std::string BundleResourceMapPath(const Bundle& bundle);

// Reads the map file and keeps it open under a new reference number (> 0). Every call opens the
// file anew. kResourceMapFailed, with the reason (naming the file) in `error`, when the file is
// missing, too large or malformed, or when 32767 maps are open already. The current map is not
// changed.
ResourceMapRef OpenResourceMap(const std::string& path, std::string* error = nullptr);
ResourceMapRef OpenBundleResourceMap(const Bundle& bundle, std::string* error = nullptr);

// Forgets an open map; the views into it end. Closing the current map leaves no current map.
// False when `ref` is not an open map.
bool CloseResourceMap(ResourceMapRef ref);

// The map that the lookups below search; kNoResourceMap when there is none.
ResourceMapRef CurrentResourceMap();

// Makes an open map (or kNoResourceMap) current. False, leaving the current map as it is, for a
// reference that is not open.
bool UseResourceMap(ResourceMapRef ref);

// The number of resources of that type in the current map alone (0 without a current map).
int16_t Count1Resources(ResType type);

// The bytes of the index-th (from 1, in map order) resource of that type in the current map
// alone; nothing when there is no such resource. The view stays valid until that map is closed.
std::optional<std::span<const uint8_t>> Get1IndResource(ResType type, int16_t index);

// For the length of a call into a bundle: remembers the current map, opens the bundle's map and
// makes it current; on destruction closes it and makes the remembered map current again (none,
// if that map was closed meanwhile). A map that cannot be opened leaves the current map alone.
class ScopedResourceMap {
public:
    explicit ScopedResourceMap(const Bundle& bundle);
    ~ScopedResourceMap();
    ScopedResourceMap(const ScopedResourceMap&) = delete;
    ScopedResourceMap& operator=(const ScopedResourceMap&) = delete;

    bool isOpen() const { return ref_ > 0; }
    ResourceMapRef ref() const { return ref_; }
    const std::string& error() const { return error_; }

private:
    std::string error_; // before ref_, which is opened with it
    ResourceMapRef previous_;
    ResourceMapRef ref_;
};

} // namespace plat

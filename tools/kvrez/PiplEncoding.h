#pragma once
// The bytes of a plug-in property list ('PiPL' resource), every number big-endian:
//   version (4), count of properties (4), then per property: vendor (4), key (4), id (4),
//   length of the data (4), the data padded with zeros to a multiple of 4.
// The encoder writes what it is given, so that tests can describe malformed lists too: a declared
// length or count that does not match what follows.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ResourceMap.h"

namespace kvrez {

inline constexpr plat::ResType kPiplType = plat::MakeResType("PiPL");
// The vendor code of the host interface, on every property the loader reads.
inline constexpr plat::ResType kHostVendor = plat::MakeResType("8BIM");
inline constexpr size_t kMaxShortStringLength = 255;

struct PiplProperty {
    plat::ResType vendor = kHostVendor;
    plat::ResType key = 0;
    uint32_t id = 0;
    std::vector<uint8_t> data;
    std::optional<uint32_t> declaredLength; // the data's size when absent
};

struct PiplList {
    uint32_t version = 0;
    std::vector<PiplProperty> properties;
    std::optional<uint32_t> declaredCount; // the number of properties when absent
};

// The scripting event of a plug-in ('hstm'): the scope string is the event's name.
struct PiplEvent {
    uint32_t version = 0;
    plat::ResType classID = 0;
    plat::ResType eventID = 0;
    int16_t terminologyID = 0;
    std::string_view scope;
};

std::vector<uint8_t> EncodePipl(const PiplList& list);

// A length byte then the characters; the caller keeps the text within kMaxShortStringLength.
std::vector<uint8_t> ShortStringData(std::string_view text);

std::vector<uint8_t> CodeData(plat::ResType code);

// Version, class, event, terminology, then the scope with its NUL at offset 14.
std::vector<uint8_t> EventData(const PiplEvent& event);

} // namespace kvrez

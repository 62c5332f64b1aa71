#pragma once
// The editor's string identifiers: every string gets a type ID on first sight, from a counter,
// so the same calls give the same IDs in every run; the map answers both ways.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "pluginapi/PIActions.h"

namespace kveditor {

class StringIDMap {
public:
    // The first ID handed out; far from any four-character code of printable letters.
    static constexpr DescriptorTypeID kFirstTypeID = 0xF0000001;

    // The string's ID, made now when the string is new.
    DescriptorTypeID TypeID(std::string_view stringID);

    // The string of an ID handed out before; nullopt for any other ID.
    std::optional<std::string> StringID(DescriptorTypeID typeID) const;

private:
    std::map<std::string, DescriptorTypeID, std::less<>> toType_;
    std::map<DescriptorTypeID, std::string> toString_;
};

} // namespace kveditor

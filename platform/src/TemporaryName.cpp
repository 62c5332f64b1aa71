/*
 * Builds a dot-prefixed name, cutting only the stem to make room within NAME_MAX bytes.
 */
#include "platform/TemporaryName.h"

#include <algorithm>
#include <climits>

namespace plat {
namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

} // namespace

std::string TemporaryName(const std::string& stem, const std::string& ending)
{
    const size_t room = NAME_MAX > ending.size() + 1 ? NAME_MAX - ending.size() - 1 : 0;
    size_t kept = std::min(stem.size(), room);
    // `stem[kept]` is the first byte dropped; the cut moves back rather than split a UTF-8
    // character.
    while (kept > 0 && kept < stem.size() && IsContinuationByte(stem[kept]))
        --kept;
    return "." + stem.substr(0, kept) + ending;
}

} // namespace plat

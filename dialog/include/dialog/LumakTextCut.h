#pragma once
// Texts kept in fixed-size fields: cut to fit at a UTF-8 character boundary, so that a cut never
// leaves a broken sequence behind.

#include <string>
#include <string_view>

// The longest prefix of `text` (NUL-free) that fits `capacity` bytes with its terminator.
std::string CutToCapacity(std::string_view text, size_t capacity);

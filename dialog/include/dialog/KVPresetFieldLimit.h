#pragma once
// The length limit of the preset dialog's text fields, counted in whole characters (code points
// of UTF-8), so that a cut never splits a character.

#include <cstddef>
#include <string>
#include <string_view>

struct KVFieldCut {
    std::string text;
    long caret = 0; // in bytes, as the field counts it
    bool overLimit = false;
};

// When the text holds more than `limit` characters, removes the excess just before the caret and
// puts the caret where the removal began. When the caret stands nearer the start than the excess,
// the text and caret stay as they are (nothing the user typed earlier is lost) but the answer
// still says the limit was passed.
KVFieldCut LimitFieldText(std::string_view text, long caret, size_t limit);

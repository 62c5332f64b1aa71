#pragma once
// The text match of the preset search: a substring search that ignores case and treats composed
// and decomposed forms of a character as one, but keeps accents apart ("e" does not find "é").

#include <string>

#include <unicode/unistr.h>

class LKVPresetSearch {
public:
    explicit LKVPresetSearch(const std::string& text);

    // False for an empty search text.
    bool Finds(const std::string& text) const;

private:
    icu::UnicodeString pattern_;
};

#include "conduit/LKVPresetSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace {

// Decomposed with case folded (the canonical caseless form): the form both sides are compared in.
icu::UnicodeString Comparable(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return icu::UnicodeString::fromUTF8(text).foldCase();
    icu::UnicodeString folded = nfd->normalize(icu::UnicodeString::fromUTF8(text), status).foldCase();
    icu::UnicodeString comparable = nfd->normalize(folded, status);
    return U_SUCCESS(status) ? comparable : folded;
}

// A mark belongs to the character before it: a match must not end in front of one, or "e" would
// find an "e" that carries an accent.
bool EndsBetweenCharacters(const icu::UnicodeString& text, int32_t end)
{
    if (end >= text.length())
        return true;
    const int8_t type = u_charType(text.char32At(end));
    return type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && type != U_COMBINING_SPACING_MARK;
}

} // namespace

LKVPresetSearch::LKVPresetSearch(const std::string& text) : pattern_(Comparable(text)) {}

bool LKVPresetSearch::Finds(const std::string& text) const
{
    if (pattern_.isEmpty() || text.empty())
        return false;
    const icu::UnicodeString haystack = Comparable(text);
    for (int32_t at = haystack.indexOf(pattern_); at >= 0; at = haystack.indexOf(pattern_, at + 1)) {
        if (EndsBetweenCharacters(haystack, at + pattern_.length()))
            return true;
    }
    return false;
}

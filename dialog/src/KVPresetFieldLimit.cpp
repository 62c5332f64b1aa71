#include "dialog/KVPresetFieldLimit.h"

#include <algorithm>
#include <vector>

namespace {

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset where each character begins, and the text's end last.
std::vector<size_t> CharacterStarts(std::string_view text)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); ++at)
        if (StartsCharacter(text[at]))
            starts.push_back(at);
    starts.push_back(text.size());
    return starts;
}

} // namespace

KVFieldCut LimitFieldText(std::string_view text, long caret, size_t limit)
{
    KVFieldCut cut{std::string(text), caret, false};
    const std::vector<size_t> starts = CharacterStarts(text);
    const size_t characters = starts.size() - 1;
    if (characters <= limit)
        return cut;
    cut.overLimit = true;
    const size_t excess = characters - limit;
    const size_t caretByte = std::clamp<long>(caret, 0, static_cast<long>(text.size()));
    // The character the caret stands before; a caret inside a character counts as after it.
    const size_t caretCharacter =
        static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), caretByte) - starts.begin());
    if (caretCharacter < excess)
        return cut;
    const size_t from = starts[caretCharacter - excess];
    const size_t to = starts[caretCharacter];
    cut.text.erase(from, to - from);
    cut.caret = static_cast<long>(from);
    return cut;
}

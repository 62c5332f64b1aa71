#include "dialog/LumakTextCut.h"

std::string CutToCapacity(std::string_view text, size_t capacity)
{
    text = text.substr(0, text.find('\0'));
    if (capacity == 0)
        return {};
    size_t length = text.size() < capacity ? text.size() : capacity - 1;
    // Step back over continuation bytes to the start of the character that would be split.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    return std::string(text.substr(0, length));
}

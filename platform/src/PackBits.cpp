/*
 * Compresses bytes into PackBits packets and expands them again. Each packet starts with a signed
 * header byte: 0 to 127 announces header + 1 literal bytes, -1 to -127 one byte to be repeated 1 -
 * header times, and -128 is skipped by the decoder. The encoder returns 0 when its output does not
 * fit, while the decoder stops at the end of either buffer and returns what it has written.
 */
#include "platform/PackBits.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

constexpr size_t kMaxRun = 128;

size_t RunLength(const uint8_t* source, size_t count, size_t start)
{
    size_t length = 1;
    while (start + length < count && length < kMaxRun && source[start + length] == source[start])
        ++length;
    return length;
}

// A literal ends where a run of three begins: shorter repeats cost no more as literals.
size_t LiteralLength(const uint8_t* source, size_t count, size_t start)
{
    size_t length = 0;
    while (start + length < count && length < kMaxRun) {
        if (length > 0 && RunLength(source, count, start + length) >= 3)
            break;
        ++length;
    }
    return length;
}

} // namespace

size_t PackBitsEncode(const uint8_t* source, size_t count, uint8_t* destination, size_t capacity)
{
    size_t in = 0;
    size_t out = 0;
    while (in < count) {
        const size_t run = RunLength(source, count, in);
        if (run >= 2) {
            if (out + 2 > capacity)
                return 0;
            // A run of 5 gives 1 - 5 = -4, stored as 0xFC. The longest run, 128, gives -127, so
            // -128 is never written.
            destination[out++] = static_cast<uint8_t>(1 - static_cast<int>(run));
            destination[out++] = source[in];
            in += run;
            continue;
        }
        const size_t literal = LiteralLength(source, count, in);
        if (out + 1 + literal > capacity)
            return 0;
        destination[out++] = static_cast<uint8_t>(literal - 1);
        std::memcpy(destination + out, source + in, literal);
        out += literal;
        in += literal;
    }
    return out;
}

size_t PackBitsDecode(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t count,
                      size_t* consumed)
{
    size_t in = 0;
    size_t out = 0;
    while (out < count && in < sourceSize) {
        const auto header = static_cast<int8_t>(source[in++]);
        if (header >= 0) {
            // The copy is cut to the room left, but the input still moves past the whole literal,
            // so that consumed points behind the packet.
            const size_t length =
                std::min({size_t(header) + 1, count - out, sourceSize - in});
            std::memcpy(destination + out, source + in, length);
            out += length;
            in += std::min(size_t(header) + 1, sourceSize - in);
        } else if (header != -128 && in < sourceSize) {
            const size_t length = std::min(size_t(1 - header), count - out);
            std::memset(destination + out, source[in++], length);
            out += length;
        }
    }
    if (consumed)
        *consumed = in;
    return out;
}

} // namespace plat

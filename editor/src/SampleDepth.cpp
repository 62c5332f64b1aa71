/*
 * Reads, writes and converts image samples kept in a byte vector, one byte each at depth 8 and two
 * at depth 16. Indexes count samples, not bytes.
 */
#include "editor/SampleDepth.h"

#include <cstring>

namespace kveditor {

// Any depth other than 16 is handled as 8.
int32_t HeldDepth(int32_t depth) { return depth == 16 ? 16 : 8; }

size_t BytesPerSample(int32_t depth) { return HeldDepth(depth) == 16 ? 2 : 1; }

uint32_t MaxSample(int32_t depth) { return HeldDepth(depth) == 16 ? 65535u : 255u; }

uint32_t SampleAt(const std::vector<uint8_t>& bytes, size_t index, int32_t depth)
{
    if (HeldDepth(depth) == 8)
        return bytes[index];
    uint16_t value;
    // Copied because the bytes need not be aligned for a uint16_t; the machine's byte order
    // applies.
    std::memcpy(&value, &bytes[index * 2], 2);
    return value;
}

void PutSample(std::vector<uint8_t>& bytes, size_t index, int32_t depth, uint32_t value)
{
    if (HeldDepth(depth) == 8) {
        bytes[index] = static_cast<uint8_t>(value);
        return;
    }
    const uint16_t sample = static_cast<uint16_t>(value);
    std::memcpy(&bytes[index * 2], &sample, 2);
}

std::vector<uint8_t> ConvertedDepth(const std::vector<uint8_t>& bytes, int32_t from, int32_t to)
{
    from = HeldDepth(from);
    to = HeldDepth(to);
    if (from == to)
        return bytes;
    const size_t samples = bytes.size() / BytesPerSample(from);
    std::vector<uint8_t> converted(samples * BytesPerSample(to));
    for (size_t index = 0; index < samples; ++index) {
        const uint32_t value = SampleAt(bytes, index, from);
        // Widening maps 255 to 255 * 257 = 65535. Narrowing adds half the divisor to round to
        // nearest: 32896 gives 128.
        PutSample(converted, index, to, to == 16 ? value * 257u : (value * 255u + 32767u) / 65535u);
    }
    return converted;
}

} // namespace kveditor

#pragma once
// The samples of the editor's pixel buffers: one byte at 8 bits, two in native order at 0..65535
// at 16 bits, as the emulated host transfers them. Documents of any other depth hold 8 bits.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kveditor {

// 16 for a 16-bit depth, else 8.
int32_t HeldDepth(int32_t depth);
size_t BytesPerSample(int32_t depth);
uint32_t MaxSample(int32_t depth);
uint32_t SampleAt(const std::vector<uint8_t>& bytes, size_t index, int32_t depth);
void PutSample(std::vector<uint8_t>& bytes, size_t index, int32_t depth, uint32_t value);
// The samples rescaled from one depth to the other (8 to 16 multiplies by 257; 16 to 8 rounds).
std::vector<uint8_t> ConvertedDepth(const std::vector<uint8_t>& bytes, int32_t from, int32_t to);

} // namespace kveditor

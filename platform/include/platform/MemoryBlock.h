#pragma once
// Memory blocks that any module of the process may size and free: every block carries its size
// in a header of ours in front of the address handed out, so that a block made by one plug-in
// module can be freed by another.

#include <cstddef>

namespace plat {

// A block of `size` bytes aligned to 16 bytes (zero-filled when `clear`), or null.
void* NewBlock(size_t size, bool clear = false);

// Frees a block made by NewBlock; null is ignored.
void DisposeBlock(void* block);

// The size asked for when the block was made; 0 for null.
size_t BlockSize(const void* block);

} // namespace plat

#pragma once
// The procedures of the basic suite that need no host state: name comparison and the block
// procedures this host does not offer. Shared by the emulated host and the tests' own hosts.

#include <cstddef>

#include "pluginapi/SPBasic.h"

namespace basicsuite {

PIBoolean IsEqual(const char* a, const char* b);
SPErr AllocateBlock(size_t size, void** block);
SPErr FreeBlock(void* block);
SPErr ReallocateBlock(void* block, size_t size, void** newBlock);
SPErr Undefined();

} // namespace basicsuite

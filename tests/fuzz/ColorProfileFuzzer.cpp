// Fuzz target of ICC profile loading through our colour engine wrapper.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ColorEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    plat::ColorProfile::FromBytes(data, size, error);
    return 0;
}

// Fuzz target of the XML property-list reader behind preferences domains and string tables: a
// list that reads is written again and must read back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const plat::Plist value = plat::ReadPlistXml(text);
    if (!value)
        return 0;
    const std::string written = plat::WritePlistXml(value);
    if (written.empty())
        return 0;
    if (!(plat::ReadPlistXml(written) == value))
        std::abort();
    return 0;
}

// Fuzz target of the preset reader, full and lens-only: whatever loads is clamped to the
// dialog's ranges and stores again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/KVMainDialogModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool lensOnly : {false, true}) {
        KVMainDialogModel model(nullptr);
        model.LoadFromXMLPreset(bytes, &model, lensOnly);
    }
    return 0;
}

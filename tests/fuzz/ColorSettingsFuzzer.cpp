// Fuzz target of the host's colour-settings file: the working profile of each colour model is
// taken out of the bytes and, when one is there, loaded as a profile the way the display loads
// an image's profile.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hostbridge/PSActionsProfiles.h"
#include "platform/BigEndian.h"
#include "platform/ColorEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const int mode : {1, 3, 4}) {
        const std::vector<uint8_t> profile = WorkingProfileFromColorSettings(bytes, mode);
        if (profile.empty())
            continue;
        // The profile is whole: its size field names the bytes handed out.
        if (profile.size() < 4 || plat::ReadBigEndian32(profile.data()) != profile.size())
            std::abort();
        std::string error;
        plat::ColorProfile::FromBytes(profile.data(), profile.size(), error);
    }
    return 0;
}

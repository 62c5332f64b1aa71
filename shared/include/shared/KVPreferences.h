#pragma once
// The preferences store of the filter's own domain.

#include <string_view>

#include "shared/LumakPreferences.h"

class KVPreferences : public LumakPreferences {
public:
    static constexpr std::string_view kDomain = "com.lumakworks.Kestrovane2";

    KVPreferences();
};

#pragma once
// The host's reference-counted strings, offered to plug-ins as "AS ZString Suite". A string keeps
// its text as bytes; the Unicode operations read them as UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

#include "pluginapi/ASZStringSuite.h"

// Made with one reference; freed when Release takes the last one.
struct ASZStringRecord {
    int64_t refCount = 1;
    std::string text;
};

extern const ASZStringSuite gASZStringSuite;

// A new string holding `text` into *out, for the host's own suites: 0, or (with *out untouched)
// 'MEM ' when memory runs short and 'PARM' for a text of 2 GiB or more.
ASErr MakeZString(std::string_view text, ASZString* out);

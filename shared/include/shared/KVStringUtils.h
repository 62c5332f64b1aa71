#pragma once
// The filter's user-visible texts, from the string table "KVLocalizable" of the filter bundle.
// Main thread only.

#include <string>

#include "platform/PropertyList.h"

class KVStringUtils {
public:
    static constexpr const char* kBundleIdentifier = "com.lumakworks.Kestrovane2";
    static constexpr const char* kTable = "KVLocalizable";

    // The localised text of the key; the key itself when the table has no entry; empty when the
    // key is null or the filter bundle is not open.
    static std::string GetLocalizedString(const plat::Plist& key);

    // The localised text of the key, "<" key ">" when nothing comes back. Cached by the ADDRESS of
    // the key, so keys must live for the process (literals); the answer does too.
    static const char* GetUTF8(const char* key);
};

/*
 * Looks texts up in one bundle table and caches them as UTF-8, so callers can keep plain C
 * pointers.
 */
#include "shared/KVStringUtils.h"

#include <unordered_map>

#include "shared/LumakStringUtils.h"

std::string KVStringUtils::GetLocalizedString(const plat::Plist& key)
{
    return LumakStringUtils::GetLocalizedStringUTF8(plat::Plist::string(kBundleIdentifier),
                                                    plat::Plist::string(kTable), key);
}

const char* KVStringUtils::GetUTF8(const char* key)
{
    // Keyed by address: node-based, so the texts handed out never move.
    static std::unordered_map<const char*, std::string> cache;
    if (!key)
        return "";
    std::string& text = cache[key];
    if (text.empty()) {
        text = GetLocalizedString(plat::Plist::string(key));
        // A key without a text shows as "<key>", which also leaves the entry non-empty, so the
        // lookup runs once per address.
        if (text.empty())
            text = std::string("<") + key + ">";
    }
    return text.c_str();
}

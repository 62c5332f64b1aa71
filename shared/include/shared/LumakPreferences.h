#pragma once
// A typed key/value store over one preferences domain of the current user. Every operation
// answers 0 or a result code and logs its failures, except a missing key (1009), which callers
// that fall back to defaults treat as normal. Stores are short-lived local objects; call
// synchronize() after writing.

#include <cstdint>
#include <string_view>

#include "platform/PropertyList.h"

class LumakPreferences {
public:
    // A domain name the platform refuses leaves the store without a domain: every operation then
    // fails (logged). Construction takes in what other processes wrote. The name, which some
    // callers pass, changes nothing.
    explicit LumakPreferences(std::string_view appID, const plat::Plist& name = {});
    virtual ~LumakPreferences() = default;

    // 0, or 1011 (logged) when nothing was stored. putPropertyList with a null value removes the
    // key; putDictionary and putString refuse a value of another type, null included.
    int putPropertyList(std::string_view key, const plat::Plist& value);
    int putDictionary(std::string_view key, const plat::Plist& value);
    int putString(std::string_view key, const plat::Plist& value);
    int putBool(std::string_view key, bool value);
    int putInt(std::string_view key, int32_t value);
    int putFloat(std::string_view key, float value);
    int putDouble(std::string_view key, double value);

    // 0 found, 1009 missing, 1010 (logged) the read failed or the stored value has another type.
    // On 1009 the object readers write null, getBool false and getInt 0; getFloat and getDouble
    // leave the output alone. On 1010 every output is left alone.
    int getPropertyList(std::string_view key, plat::Plist& value) const;
    int getDictionary(std::string_view key, plat::Plist& value) const;
    int getString(std::string_view key, plat::Plist& value) const;
    int getBool(std::string_view key, bool& value) const;
    int getInt(std::string_view key, int32_t& value) const;
    int getFloat(std::string_view key, float& value) const;
    int getDouble(std::string_view key, double& value) const;

    // Writes pending changes and takes in other processes' changes. Always 0; a failure is
    // logged as 1008.
    int synchronize();

private:
    plat::Plist applicationID_; // a String, or null when the domain name was refused
};

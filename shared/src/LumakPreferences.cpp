/*
 * Reads and writes one application's preferences as property-list values, turning platform
 * failures and exceptions into result codes. The constructor stores the domain name that the other
 * methods pass on; if the name is rejected it stays null, and puts and gets then fail with a
 * logged error. Puts share one store routine, while gets divide into object, scalar and number
 * readers that treat the caller's output differently on failure. Puts do not synchronize, so the
 * caller asks for that separately.
 */
#include "shared/LumakPreferences.h"

#include <optional>

#include "platform/PreferencesDomain.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

using plat::Plist;
using plat::PlistType;

namespace {

// A platform step that throws has failed like one that answers false; nothing reaches the caller.
template <typename MakeValue>
int StoreValue(const Plist& applicationID, std::string_view key, MakeValue makeValue,
               std::optional<PlistType> requiredType = {})
{
    try {
        // The value is built inside the try, so a failure to create it is reported as a failed
        // write too.
        const Plist value = makeValue();
        // A value of the wrong type is refused before the platform sees it, so an array given to
        // putDictionary leaves the stored entry alone.
        if (applicationID && (!requiredType || value.type() == *requiredType)
            && plat::prefs::SetAppValue(key, value, applicationID.stringValue()))
            return kLumakNoErr;
    } catch (...) {
    }
    LUMAK_LOG_ERROR(kLumakErrPrefsWrite);
    return kLumakErrPrefsWrite;
}

// The stored object, or null when the key is missing; nullopt (logged) when the read failed.
std::optional<Plist> CopyValue(const Plist& applicationID, std::string_view key)
{
    try {
        if (applicationID)
            return plat::prefs::CopyAppValue(key, applicationID.stringValue());
    } catch (...) {
    }
    LUMAK_LOG_ERROR(kLumakErrPrefsRead);
    return std::nullopt;
}

// Object readers: on 1009 the output becomes null, on 1010 it is left alone.
template <typename HasUsableType>
int CopyValueOfType(const Plist& applicationID, std::string_view key, Plist& value, HasUsableType hasUsableType)
{
    const std::optional<Plist> stored = CopyValue(applicationID, key);
    // CopyValue has already logged this failure, so it is not logged twice.
    if (!stored)
        return kLumakErrPrefsRead;
    // A missing key is an ordinary outcome and gets its own code without a log entry.
    if (stored->isNull()) {
        value = Plist();
        return kLumakErrPrefsMissing;
    }
    if (!hasUsableType(*stored)) {
        LUMAK_LOG_ERROR(kLumakErrPrefsRead);
        return kLumakErrPrefsRead;
    }
    value = *stored;
    return kLumakNoErr;
}

// Boolean and integer readers: the platform reports a missing key and an unreadable value alike,
// and the output then becomes its type's zero.
template <typename T, typename Read>
int ReadScalar(const Plist& applicationID, std::string_view key, Read read, T& value)
{
    try {
        if (applicationID) {
            // The flag is what separates a stored false or 0 from no usable value. Without a
            // domain, or when the read throws, the output keeps what the caller put there.
            bool valid = false;
            const auto stored = read(key, applicationID.stringValue(), &valid);
            value = valid ? static_cast<T>(stored) : T{};
            return valid ? kLumakNoErr : kLumakErrPrefsMissing;
        }
    } catch (...) {
    }
    LUMAK_LOG_ERROR(kLumakErrPrefsRead);
    return kLumakErrPrefsRead;
}

// Number readers leave the output alone unless a number was read.
template <typename T>
int ReadNumber(const Plist& applicationID, std::string_view key, T& value)
{
    Plist stored;
    // Reading into a local object shields the caller's variable from the null that a missing key
    // produces. A default of 0.5 set beforehand therefore survives, with the missing code
    // returned.
    const int result = CopyValueOfType(applicationID, key, stored, [](const Plist& v) { return v.isNumber(); });
    double number = 0;
    if (result == kLumakNoErr && stored.getReal(number))
        value = static_cast<T>(number);
    return result;
}

} // namespace

LumakPreferences::LumakPreferences(std::string_view appID, const Plist& /*name*/)
{
    try {
        // An invalid name leaves the domain null, which every later put and get tests before
        // reaching the platform.
        if (plat::prefs::IsValidDomainName(appID))
            applicationID_ = Plist::string(std::string(appID));
    } catch (...) {
        // Construction completes; synchronize below reports a store left without a domain.
    }
    synchronize();
}

int LumakPreferences::putPropertyList(std::string_view key, const Plist& value)
{
    // Capturing by reference is enough, because StoreValue calls the lambda before it returns.
    return StoreValue(applicationID_, key, [&value] { return value; });
}

int LumakPreferences::putDictionary(std::string_view key, const Plist& value)
{
    return StoreValue(applicationID_, key, [&value] { return value; }, PlistType::Dictionary);
}

int LumakPreferences::putString(std::string_view key, const Plist& value)
{
    return StoreValue(applicationID_, key, [&value] { return value; }, PlistType::String);
}

int LumakPreferences::putBool(std::string_view key, bool value)
{
    return StoreValue(applicationID_, key, [value] { return Plist::boolean(value); });
}

int LumakPreferences::putInt(std::string_view key, int32_t value)
{
    return StoreValue(applicationID_, key, [value] { return Plist::integer(value); });
}

int LumakPreferences::putFloat(std::string_view key, float value)
{
    return StoreValue(applicationID_, key, [value] { return Plist::real(value); });
}

int LumakPreferences::putDouble(std::string_view key, double value)
{
    return StoreValue(applicationID_, key, [value] { return Plist::real(value); });
}

int LumakPreferences::getPropertyList(std::string_view key, Plist& value) const
{
    // Any type is accepted, so the caller must check what it received before using it as a
    // dictionary or string.
    return CopyValueOfType(applicationID_, key, value, [](const Plist&) { return true; });
}

int LumakPreferences::getDictionary(std::string_view key, Plist& value) const
{
    return CopyValueOfType(applicationID_, key, value, [](const Plist& v) { return v.type() == PlistType::Dictionary; });
}

int LumakPreferences::getString(std::string_view key, Plist& value) const
{
    return CopyValueOfType(applicationID_, key, value, [](const Plist& v) { return v.type() == PlistType::String; });
}

int LumakPreferences::getBool(std::string_view key, bool& value) const
{
    // A missing key overwrites the output with false, so a default set beforehand is lost; apply
    // it after checking the result. The same holds for getInt with 0.
    return ReadScalar(applicationID_, key, plat::prefs::GetAppBooleanValue, value);
}

int LumakPreferences::getInt(std::string_view key, int32_t& value) const
{
    // A stored number beyond 32 bits keeps its low 32 bits.
    return ReadScalar(applicationID_, key, plat::prefs::GetAppIntegerValue, value);
}

int LumakPreferences::getFloat(std::string_view key, float& value) const
{
    // The stored number is read as a double and narrowed, so digits beyond float precision are
    // lost.
    return ReadNumber(applicationID_, key, value);
}

int LumakPreferences::getDouble(std::string_view key, double& value) const
{
    return ReadNumber(applicationID_, key, value);
}

int LumakPreferences::synchronize()
{
    bool synchronized = false;
    try {
        // Without a domain the platform is not called at all, and that counts as not synchronized.
        synchronized = applicationID_ && plat::prefs::Synchronize(applicationID_.stringValue());
    } catch (...) {
    }
    if (!synchronized)
        LUMAK_LOG_ERROR(kLumakErrPrefsSync);
    return kLumakNoErr;
}

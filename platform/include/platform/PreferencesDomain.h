#pragma once
// Preferences domains of the current user: one XML property-list file per domain in
// $XDG_CONFIG_HOME, named "<domain>.plist". Each process keeps a cache per domain with the keys it
// changed pending; synchronize() takes an exclusive lock on "<domain>.plist.lock" beside it,
// re-reads the file, applies only this process's pending keys, writes a temporary file and
// renames it. Two processes writing different keys of one domain therefore keep both.

#include <string>
#include <string_view>

#include "platform/PropertyList.h"

namespace plat::prefs {

// A domain name becomes a file name: it must be non-empty, not start with a dot and hold no "/".
bool IsValidDomainName(std::string_view domain);

// The value of the key, or null when it is missing (or the domain name is invalid).
Plist CopyAppValue(std::string_view key, std::string_view domain);

// Sets (or, with a null value, removes) the key in the process's cache; pending until
// synchronize. The value is deep-copied. False for an invalid domain name or empty key.
bool SetAppValue(std::string_view key, const Plist& value, std::string_view domain);

// Boolean read: booleans, numbers (non-zero is true) and the strings "true"/"yes"/"false"/"no"
// (any case). `valid` is false when the key is missing or the value reads as no boolean.
bool GetAppBooleanValue(std::string_view key, std::string_view domain, bool* valid);

// Integer read: numbers (reals truncated toward zero) and strings holding a decimal integer.
int64_t GetAppIntegerValue(std::string_view key, std::string_view domain, bool* valid);

// Writes pending changes and takes in other processes' changes. On failure `error` says why and
// the pending changes stay pending. A domain file that cannot be parsed is moved aside to
// "<domain>.plist.corrupt" so that the user's new settings can still be kept.
bool Synchronize(std::string_view domain, std::string* error = nullptr);

// The file that holds the domain ("" for an invalid name).
std::string DomainFilePath(std::string_view domain);

// Forgets every cached domain (tests use it to act as a fresh process).
void ResetCacheForTesting();

} // namespace plat::prefs

#pragma once
// The automation plug-in's localised texts, from the strings table of the bundle its module was
// loaded from.

#include <string>

inline constexpr const char* kAutomationBundleIdentifier = "com.lumakworks.Kestrovane2.Automation";
inline constexpr const char* kAutomationStringsTable = "KVLocalizable";

// The text under `key`; the key itself when the table has none.
std::string AutomationText(const char* key);

#pragma once
// Preset folders for the browser's tests, written into the test's own preset folder.

#include <string>
#include <vector>

#include "platform/PropertyList.h"

namespace kvtest {

// The preset folder, emptied.
std::string FreshPresetFolder();

// A preset file holding the given author, description and preview bytes (each left out when
// null) under the keys the filter writes.
std::string PresetFileText(const char* author, const char* description,
                           const std::vector<uint8_t>* preview = nullptr);

// Writes the text to folder/category/file, creating the category folder.
void WriteInCategory(const std::string& folder, const std::string& category,
                     const std::string& file, const std::string& text);

// The names of the item's children, in order.
std::vector<std::string> ChildNames(const plat::Plist& item);

// How many entries of the code the log holds.
int LoggedCount(int code);

} // namespace kvtest

#pragma once
// The preset tree the dialog lists: an array of preset names (presets without a category) followed
// by one dictionary per category, {"name": folder name, "children": array of preset names}. A
// category dictionary is the handle of its category; a category without "children" counts as one
// with an empty list.

#include <string>
#include <string_view>

#include "platform/PropertyList.h"

namespace KVPresetTree {

inline constexpr std::string_view kNameKey = "name";
inline constexpr std::string_view kChildrenKey = "children";

plat::Plist MakeCategory(const std::string& name, const plat::Plist& children);

// True for a dictionary (a category handle).
bool IsCategory(const plat::Plist& entry);

// The category's folder name; empty for null or when it has none.
std::string CategoryName(const plat::Plist& category);

// The index of the first string equal to `name`, or -1.
long IndexOf(const plat::Plist& array, std::string_view name);

// A new array without the element at `index`; every other element shared.
plat::Plist Without(const plat::Plist& array, size_t index);

// The name appended to the category's list (created when missing) unless it is listed already.
void AddPreset(plat::Plist& category, std::string_view name);
// The first entry equal to `name` removed from the category's list.
void RemovePreset(plat::Plist& category, std::string_view name);
// After a rename within the category: when `newName` is listed already, `oldName`'s entry goes;
// otherwise `newName` takes its place (or is appended when `oldName` was not listed).
void RenamePreset(plat::Plist& category, std::string_view oldName, std::string_view newName);

} // namespace KVPresetTree

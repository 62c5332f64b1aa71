/*
 * Edits the preset tree, where a category is a dictionary holding a name and an array of children,
 * and a preset is a plain string in that array. Each edit fetches the children, builds the changed
 * array and stores it back under its key. Presets are found by name through IndexOf, and adding or
 * renaming avoids creating a second entry of the same name.
 */
#include "engine/KVPresetTree.h"

namespace KVPresetTree {
namespace {

plat::Plist Children(const plat::Plist& category)
{
    // A missing or wrongly typed child list counts as empty, so callers can iterate without
    // checking.
    const plat::Plist children = category.get(kChildrenKey);
    return children.type() == plat::PlistType::Array ? children : plat::Plist::array();
}

plat::Plist Replaced(const plat::Plist& array, size_t index, const plat::Plist& value)
{
    plat::Plist result = plat::Plist::array();
    for (size_t i = 0; i < array.count(); ++i)
        result.append(i == index ? value : array.at(i));
    return result;
}

} // namespace

plat::Plist MakeCategory(const std::string& name, const plat::Plist& children)
{
    plat::Plist category = plat::Plist::dictionary();
    category.set(kNameKey, plat::Plist::string(name));
    category.set(kChildrenKey, children);
    return category;
}

bool IsCategory(const plat::Plist& entry)
{
    return entry.type() == plat::PlistType::Dictionary;
}

std::string CategoryName(const plat::Plist& category)
{
    std::string name;
    if (IsCategory(category))
        category.get(kNameKey).getString(name);
    return name;
}

long IndexOf(const plat::Plist& array, std::string_view name)
{
    for (size_t i = 0; i < array.count(); ++i) {
        const plat::Plist entry = array.at(i);
        // Entries that are not strings, such as nested categories, are passed over, so a category
        // sharing the name is not a match.
        if (entry.type() == plat::PlistType::String && entry.stringValue() == name)
            return static_cast<long>(i);
    }
    return -1;
}

plat::Plist Without(const plat::Plist& array, size_t index)
{
    plat::Plist result = plat::Plist::array();
    for (size_t i = 0; i < array.count(); ++i)
        if (i != index)
            result.append(array.at(i));
    return result;
}

void AddPreset(plat::Plist& category, std::string_view name)
{
    plat::Plist children = Children(category);
    if (IndexOf(children, name) < 0)
        children.append(plat::Plist::string(std::string(name)));
    category.set(kChildrenKey, children);
}

void RemovePreset(plat::Plist& category, std::string_view name)
{
    const plat::Plist children = Children(category);
    const long index = IndexOf(children, name);
    if (index >= 0)
        category.set(kChildrenKey, Without(children, static_cast<size_t>(index)));
}

// With children A, B, C, renaming B to D gives A, D, C with the position kept; renaming B to C
// drops B and leaves A, C; renaming an absent X to D appends D.
void RenamePreset(plat::Plist& category, std::string_view oldName, std::string_view newName)
{
    const plat::Plist children = Children(category);
    const long index = IndexOf(children, oldName);
    // Without this exit an unchanged name would be found as its own duplicate below, and the
    // preset would be removed.
    if (oldName == newName)
        return;
    if (index < 0)
        AddPreset(category, newName);
    else if (IndexOf(children, newName) >= 0)
        category.set(kChildrenKey, Without(children, static_cast<size_t>(index)));
    else
        category.set(kChildrenKey, Replaced(children, static_cast<size_t>(index),
                                            plat::Plist::string(std::string(newName))));
}

} // namespace KVPresetTree

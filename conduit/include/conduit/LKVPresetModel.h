#pragma once
// The read-only tree of the user's presets that the conduit's palette and the edit session's
// preset window show: one level of categories (folders) holding presets (files), each preset with
// the author, description and preview read from its file, and the hits of a search gathered in a
// category of their own at the top of the tree. Items are the tree's own dictionaries, told apart
// by identity: two categories may hold presets of the same name. The browser never writes a
// preset file. Main thread only.

#include <string>

#include "platform/PropertyList.h"

class LKVPresetModel {
public:
    LKVPresetModel();
    virtual void clearAll() {}
    virtual ~LKVPresetModel();
    LKVPresetModel(const LKVPresetModel&) = delete;
    LKVPresetModel& operator=(const LKVPresetModel&) = delete;

    // Appends the categories of the preset folder.
    void LoadPresets();
    int Init();

    // The array the list serves: the categories in listing order, led by the search category while
    // a search is active. Shared, so the list sees every change.
    const plat::Plist& Categories() const { return categories_; }
    // A new array of the categories that could be listed, in tree order, never the search category.
    plat::Plist GetPresetCategories() const;

    // Gathers the presets whose name, else author, else description holds the text (case and
    // composed or decomposed forms ignored, accents kept) and puts the search category on top.
    void PerformSearch(const char* text);
    void ClearSearch();
    // The search category's name (the edit session gives its localised text).
    void SetLocalizedNames(const plat::Plist& name);

    static bool ItemIsPreset(const plat::Plist& item);
    // Empty when the item has no path.
    static std::string GetPresetPath(const plat::Plist& item);

    // Adds what the item lacks of author, description and preview from its file. 0 also when the
    // file cannot be read (nothing is added and a later call tries again); 1002 (logged) for a
    // file that is no property list with a dictionary at its root.
    static int GetMetadata(plat::Plist item);
    // Each reads the metadata first; empty text, or null, when there is none.
    static std::string GetPresetAuthor(const plat::Plist& item);
    static std::string GetPresetDescription(const plat::Plist& item);
    static plat::Plist GetPresetPreviewImageData(const plat::Plist& item);

private:
    bool SearchIsActive() const;

    plat::Plist categories_;
    plat::Plist searchCategory_;
};

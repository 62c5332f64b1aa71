/*
 * Holds the preset folder as a tree: categories_ lists one dictionary per subfolder, whose
 * children are dictionaries with a preset's name, path and metadata. Plist values act as shared
 * handles here, so metadata added through one copy of an item shows in the others. A search
 * collects the matching presets in searchCategory_, which sits at index 0 of categories_ while the
 * search is active. Its place there is the sole record of that state, so code that walks the real
 * categories goes through GetPresetCategories.
 */
#include "conduit/LKVPresetModel.h"

#include <exception>
#include <list>

#include "conduit/LKVPresetSearch.h"
#include "engine/KVPresetFiles.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"

namespace {

constexpr const char* kName = "name";
constexpr const char* kChildren = "children";
constexpr const char* kPath = "path";
constexpr const char* kAuthor = "author";
constexpr const char* kDescription = "description";
constexpr const char* kPreviewImage = "previewImage";
// The kFile keys are those inside a preset file; the short ones above are the keys of the tree's
// items.
constexpr const char* kFileAuthor = "KVMainDialogModel.Author";
constexpr const char* kFileDescription = "KVMainDialogModel.Description";
constexpr const char* kFilePreviewImage = "KVMainDialogModel.PreviewImage";
constexpr const char* kSearchResults = "Search Results";

// The codes this browser has always logged: a preset it cannot parse, and anything unexpected.
constexpr int kPresetNotADictionary = 1002;
constexpr int kMetadataFailed = 1001;

std::string PresetFolder()
{
    std::string folder;
    GetPresetFolderPath(folder);
    return folder;
}

plat::Plist MakePreset(const std::string& folder, const std::string& category, const std::string& name)
{
    plat::Plist preset = plat::Plist::dictionary();
    preset.set(kName, plat::Plist::string(name));
    // The path is also what marks an item as a preset: ItemIsPreset tests for this key alone.
    preset.set(kPath, plat::Plist::string(PresetFilePath(folder, category, name)));
    return preset;
}

plat::Plist MakeCategory(const std::string& folder, const std::string& name)
{
    plat::Plist category = plat::Plist::dictionary();
    category.set(kName, plat::Plist::string(name));
    std::string categoryFolder = folder;
    AppendPathComponent(categoryFolder, name);
    std::list<std::string> names;
    // A folder that cannot be listed yields a category without children, which GetPresetCategories
    // leaves out; an empty folder gets an empty array and stays.
    if (ListPresetFiles(categoryFolder, names, nullptr)) {
        plat::Plist children = plat::Plist::array();
        for (const std::string& presetName : names) {
            plat::Plist preset = MakePreset(folder, name, presetName);
            // Author and description are filled in now because PerformSearch reads them straight
            // from the items. The result is ignored, so a preset with unreadable metadata is still
            // listed by name.
            LKVPresetModel::GetMetadata(preset);
            children.append(preset);
        }
        category.set(kChildren, children);
    }
    return category;
}

// The value under the key when it has the type; any other type reads as missing.
plat::Plist ValueOfType(const plat::Plist& dictionary, const char* key, plat::PlistType type)
{
    plat::Plist value = dictionary.get(key);
    return value.type() == type ? value : plat::Plist();
}

void AddMissingText(plat::Plist& item, const char* key, const plat::Plist& file, const char* fileKey)
{
    // A value already in the item wins over the one in the file.
    if (item.contains(key))
        return;
    const plat::Plist text = ValueOfType(file, fileKey, plat::PlistType::String);
    // A missing text is stored as "", so the key exists and GetMetadata need not read the file
    // again on its account.
    item.set(key, text ? text : plat::Plist::string(""));
}

void AddMetadata(plat::Plist& item, const plat::Plist& file)
{
    AddMissingText(item, kAuthor, file, kFileAuthor);
    AddMissingText(item, kDescription, file, kFileDescription);
    if (!item.contains(kPreviewImage))
        item.set(kPreviewImage, ValueOfType(file, kFilePreviewImage, plat::PlistType::Data));
}

int ReadMetadata(plat::Plist& item, const std::string& path)
{
    std::string bytes;
    // A file that cannot be read is no error to the caller. The item stays without metadata, so a
    // later GetMetadata tries again.
    if (ReadPresetFile(path, bytes) != 0)
        return 0;
    std::string reason;
    const plat::Plist file = plat::ReadPlistXml(bytes, &reason, {kMaxPresetFileBytes, 16});
    // The reason is empty when the XML parsed but its root has another type, such as an array; the
    // log line then supplies its own words.
    if (file.type() != plat::PlistType::Dictionary) {
        LUMAK_LOG_ERROR(kPresetNotADictionary);
        LumakErrors::LogEntry("The preset %s is not readable: %s\n", path.c_str(),
                              reason.empty() ? "its root is not a dictionary" : reason.c_str());
        return kPresetNotADictionary;
    }
    AddMetadata(item, file);
    return 0;
}

// A missing value and one of another type both read as "", which LKVPresetSearch::Finds never
// matches.
std::string TextOf(const plat::Plist& item, const char* key)
{
    const plat::Plist value = ValueOfType(item, key, plat::PlistType::String);
    return value ? value.stringValue() : std::string();
}

} // namespace

LKVPresetModel::LKVPresetModel()
    : categories_(plat::Plist::array()), searchCategory_(plat::Plist::dictionary())
{
    // The search category is prepared here but joins categories_ at the first PerformSearch.
    searchCategory_.set(kName, plat::Plist::string(kSearchResults));
    searchCategory_.set(kChildren, plat::Plist::array());
    LoadPresets();
}

LKVPresetModel::~LKVPresetModel() = default;

void LKVPresetModel::LoadPresets()
{
    const std::string folder = PresetFolder();
    std::list<std::string> loosePresets; // not part of the tree
    std::list<std::string> folders;
    if (!ListPresetFiles(folder, loosePresets, &folders))
        return;
    for (const std::string& name : folders)
        categories_.append(MakeCategory(folder, name));
}

int LKVPresetModel::Init()
{
    LoadPresets();
    return 0;
}

bool LKVPresetModel::SearchIsActive() const
{
    // Compares the object, not the name, so a preset folder that is itself called "Search Results"
    // is not taken for the search.
    return categories_.count() > 0 && categories_.at(0).sameObject(searchCategory_);
}

plat::Plist LKVPresetModel::GetPresetCategories() const
{
    plat::Plist categories = plat::Plist::array();
    // Starting at 1 during a search keeps the old hits out of the next one; otherwise a preset
    // could be found both in its folder and among the results.
    for (size_t index = SearchIsActive() ? 1 : 0; index < categories_.count(); ++index) {
        const plat::Plist category = categories_.at(index);
        if (category.get(kChildren).type() == plat::PlistType::Array)
            categories.append(category);
    }
    return categories;
}

void LKVPresetModel::PerformSearch(const char* text)
{
    // Null counts as empty text. An empty pattern finds nothing, so the search category then
    // appears with no children.
    const LKVPresetSearch search(text ? text : "");
    plat::Plist hits = plat::Plist::array();
    const plat::Plist categories = GetPresetCategories();
    for (size_t c = 0; c < categories.count(); ++c) {
        const plat::Plist presets = categories.at(c).get(kChildren);
        for (size_t p = 0; p < presets.count(); ++p) {
            const plat::Plist preset = presets.at(p);
            // The three tests form one condition, so a preset that matches by both name and author
            // is still added once.
            if (search.Finds(TextOf(preset, kName)) || search.Finds(TextOf(preset, kAuthor)) ||
                search.Finds(TextOf(preset, kDescription)))
                hits.append(preset);
        }
    }
    searchCategory_.set(kChildren, hits);
    // A further search replaces the hits in the category already shown instead of inserting it a
    // second time.
    if (!SearchIsActive())
        categories_.insert(0, searchCategory_);
}

void LKVPresetModel::ClearSearch()
{
    if (SearchIsActive())
        categories_.removeAt(0);
    searchCategory_.set(kChildren, plat::Plist::array());
}

void LKVPresetModel::SetLocalizedNames(const plat::Plist& name)
{
    // Any other type keeps the present name. Renaming does not disturb SearchIsActive, which goes
    // by the object.
    if (name.type() == plat::PlistType::String)
        searchCategory_.set(kName, name);
}

bool LKVPresetModel::ItemIsPreset(const plat::Plist& item) { return item.contains(kPath); }

std::string LKVPresetModel::GetPresetPath(const plat::Plist& item) { return TextOf(item, kPath); }

// The item comes by value, yet the keys set on it reach the caller's item, which the getters below
// rely on.
int LKVPresetModel::GetMetadata(plat::Plist item)
{
    const std::string path = GetPresetPath(item);
    // A category has no path and ends here with 0, as nothing needs reading.
    if (path.empty())
        return 0;
    // All three keys must be present to skip the file; with one missing it is read again and just
    // the gaps are filled.
    if (item.contains(kAuthor) && item.contains(kDescription) && item.contains(kPreviewImage))
        return 0;
    try {
        return ReadMetadata(item, path);
    } catch (const std::exception& error) {
        LUMAK_LOG_ERROR(kMetadataFailed);
        LumakErrors::LogEntry("The metadata of the preset %s: %s\n", path.c_str(), error.what());
        return kMetadataFailed;
    }
}

std::string LKVPresetModel::GetPresetAuthor(const plat::Plist& item)
{
    // The returned code is dropped: when reading fails and the item has no author, the answer is
    // "".
    GetMetadata(item);
    return TextOf(item, kAuthor);
}

std::string LKVPresetModel::GetPresetDescription(const plat::Plist& item)
{
    GetMetadata(item);
    return TextOf(item, kDescription);
}

plat::Plist LKVPresetModel::GetPresetPreviewImageData(const plat::Plist& item)
{
    GetMetadata(item);
    // Gives an empty Plist when the item holds no image data.
    return ValueOfType(item, kPreviewImage, plat::PlistType::Data);
}

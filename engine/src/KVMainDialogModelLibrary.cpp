// The preset library: preset files in the user's presets folder, one level of category folders,
// listed as the preset tree. Every name that reaches a path is checked first (1005), so that no
// operation leaves the presets folder.

#include <cerrno>
#include <list>

#include "engine/KVErrorAlert.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "engine/KVPresetTree.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"

namespace {

constexpr long kPresetAlert = 16104;
// MovePreset edits the first two of these keys and GetMetadata reads all three straight in the
// file's dictionary, without loading the preset into the model.
constexpr const char* kAuthorKey = "KVMainDialogModel.Author";
constexpr const char* kDescriptionKey = "KVMainDialogModel.Description";
constexpr const char* kPreviewImageKey = "KVMainDialogModel.PreviewImage";

std::string PresetsFolder()
{
    std::string folder;
    GetPresetFolderPath(folder);
    return folder;
}

std::string TextOf(const plat::Plist& string)
{
    // A null handle or one of another kind becomes empty text, so callers can pass the result on
    // to CheckName without a type test of their own.
    return string.type() == plat::PlistType::String ? string.stringValue() : std::string();
}

// The name checked for use in a path: 1005 (logged) when it would leave its folder.
int CheckName(std::string_view name)
{
    if (IsValidPresetName(name))
        return 0;
    LUMAK_LOG_ERROR(kLumakErrBadParameter);
    return kLumakErrBadParameter;
}

// A category handle checked as CheckName checks its folder name; null means the top level.
int CheckCategory(const plat::Plist& category)
{
    if (category.isNull())
        return 0;
    return CheckName(KVPresetTree::CategoryName(category));
}

// The preset's path after both names were checked; `result` says why there is none.
std::string CheckedPresetPath(const plat::Plist& category, std::string_view name, int& result)
{
    // The category is checked first, so its code is the one reported when both names are bad.
    // `result` is overwritten in any case, which callers that build two paths must allow for.
    result = CheckCategory(category);
    if (result == 0)
        result = CheckName(name);
    return result == 0 ? PresetFilePath(PresetsFolder(), KVPresetTree::CategoryName(category), name)
                       : std::string();
}

// The category handle of an operation that needs one: 'PARM' (logged) for null.
int RequireCategory(const plat::Plist& category)
{
    if (KVPresetTree::IsCategory(category))
        return 0;
    LUMAK_LOG_ERROR(kLumakErrParam);
    return kLumakErrParam;
}

// The name of the preset file: the text behind the last "/" without the ".kvp" extension.
std::string PresetNameOfPath(const std::string& path)
{
    std::string name;
    GetFileNameFromFullPath(path, name);
    const std::string extension = std::string(".") + kPresetExtension;
    // A name that is nothing but the extension stays whole instead of becoming empty. The length
    // test also keeps the subtraction from wrapping below zero.
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return name;
}

// The preset file as a dictionary: 1003 for an unreadable file, 'PARM' (logged) for one that is no
// property list with a dictionary at its root.
int ReadPresetDictionary(const std::string& path, plat::Plist& dictionary)
{
    std::string bytes;
    if (const int result = ReadPresetFile(path, bytes))
        return result;
    std::string reason;
    dictionary = plat::ReadPlistXml(bytes, &reason, {kMaxPresetFileBytes, 16});
    if (dictionary.type() == plat::PlistType::Dictionary)
        return 0;
    LUMAK_LOG_ERROR(kLumakErrParam);
    LumakErrors::LogEntry("The preset %s is not readable: %s\n", path.c_str(), reason.c_str());
    // A root of another kind may have been read without trouble; the caller's dictionary is
    // emptied so that it holds nothing on failure.
    dictionary = {};
    return kLumakErrParam;
}

plat::Plist ValueOfType(const plat::Plist& dictionary, const char* key, plat::PlistType type)
{
    const plat::Plist value = dictionary.get(key);
    return value.type() == type ? value : plat::Plist();
}

// The system's error number of the failed call, with the alert sound.
int SystemFailure()
{
    // errno is read before the beep, which may change it. EIO stands in for an errno of 0, because
    // callers take 0 for success.
    const int error = errno != 0 ? errno : EIO;
    LumakUtils::beep();
    return error;
}

} // namespace

// Appends to presetTree_ without emptying it, so it expects an empty tree. Top-level presets come
// first as plain strings, followed by one entry for each category folder.
void KVMainDialogModel::LoadPresets()
{
    const std::string folder = PresetsFolder();
    std::list<std::string> files;
    std::list<std::string> folders;
    if (!ListPresetFiles(folder, files, &folders))
        return;
    for (const std::string& file : files)
        presetTree_.append(plat::Plist::string(file));
    for (const std::string& categoryName : folders) {
        std::string categoryFolder = folder;
        AppendPathComponent(categoryFolder, categoryName);
        std::list<std::string> names;
        // Stays null when the folder cannot be listed and becomes an array otherwise, even for an
        // empty folder. The category is listed in both cases.
        plat::Plist children;
        if (ListPresetFiles(categoryFolder, names, nullptr)) {
            children = plat::Plist::array();
            for (const std::string& name : names)
                children.append(plat::Plist::string(name));
        }
        presetTree_.append(KVPresetTree::MakeCategory(categoryName, children));
    }
}

plat::Plist KVMainDialogModel::GetPresetCategories() const
{
    // The result is a new array, so appending to it does not alter presetTree_.
    plat::Plist categories = plat::Plist::array();
    for (size_t i = 0; i < presetTree_.count(); ++i)
        if (KVPresetTree::IsCategory(presetTree_.at(i)))
            categories.append(presetTree_.at(i));
    return categories;
}

bool KVMainDialogModel::CategoryExists(const plat::Plist& name) const
{
    const std::string text = TextOf(name);
    if (CheckName(text) != 0)
        return false;
    // Asks the disk rather than the tree, so it also notices a folder that appeared after the tree
    // was filled.
    std::string path = PresetsFolder();
    AppendPathComponent(path, text);
    return FileExists(path) != 0;
}

plat::Plist KVMainDialogModel::CreateCategory(const plat::Plist& name)
{
    const std::string text = TextOf(name);
    if (CheckName(text) != 0)
        return {};
    std::string path = PresetsFolder();
    AppendPathComponent(path, text);
    // A folder that is already there is as good as a new one. errno must be looked at directly
    // after the failed call, before logging can change it.
    if (CreateFolder(path) != 0 && errno != EEXIST) {
        LUMAK_LOG_ERROR(kLumakErrUnavailable);
        LumakErrors::LogEntry("Cannot create the category folder %s\n", path.c_str());
        return {};
    }
    // An empty array, as LoadPresets gives a category that it could list; null is kept for one
    // that it could not.
    plat::Plist category = KVPresetTree::MakeCategory(text, plat::Plist::array());
    presetTree_.append(category);
    return category;
}

int KVMainDialogModel::DeleteCategory(const plat::Plist& category)
{
    // With no category selected there is nothing to delete: the user hears the beep and the caller
    // sees success.
    if (category.isNull()) {
        LumakUtils::beep();
        return 0;
    }
    if (const int result = CheckName(KVPresetTree::CategoryName(category)))
        return result;
    std::string path = PresetsFolder();
    AppendPathComponent(path, KVPresetTree::CategoryName(category));
    // The disk goes first, so the tree loses its entry only once the folder is gone. A failure is
    // told by the sound alone and the result stays 0.
    if (!DeleteFolder(path)) {
        LumakUtils::beep();
        return 0;
    }
    for (size_t i = 0; i < presetTree_.count(); ++i) {
        // Compares identity, not content: the caller must pass the handle taken from the tree, as
        // an equal category built anew would not be found.
        if (presetTree_.at(i).sameObject(category)) {
            // In place: the preset list's source holds this very tree.
            presetTree_.removeAt(i);
            break;
        }
    }
    return 0;
}

bool KVMainDialogModel::PresetExists(const plat::Plist& category, const char* name) const
{
    int result = 0;
    const std::string path = CheckedPresetPath(category, name ? name : "", result);
    // A refused name gives false just like a missing file, so false alone does not mean that the
    // name is free to use.
    return result == 0 && FileExists(path) != 0;
}

int KVMainDialogModel::LoadPreset(const std::string& path, bool /*flag*/)
{
    // Set before the file is read, so the name changes even when loading then fails.
    presetName_ = PresetNameOfPath(path);
    std::string bytes;
    if (const int result = ReadPresetFile(path, bytes))
        return result;
    // The alert belongs to a file that was read but whose content is no usable preset. An
    // unreadable file has already returned its code without it.
    if (const int result = LoadFromXMLPreset(bytes, this, false)) {
        KVErrorAlert::Show(kPresetAlert);
        LUMAK_LOG_ERROR(result);
        return result;
    }
    // Reached only after a full load, so a failed one is not pushed.
    PushModel();
    return 0;
}

int KVMainDialogModel::LoadPreset(const plat::Plist& category, const char* name)
{
    presetName_ = name ? name : "";
    int result = 0;
    const std::string path = CheckedPresetPath(category, presetName_, result);
    // The path overload sets presetName_ once more, this time from the file name. A name refused
    // by the check never gets there, but remains in presetName_ from above.
    return result != 0 ? result : LoadPreset(path, false);
}

int KVMainDialogModel::LoadLensPreset(const std::string& name)
{
    if (const int result = CheckName(name))
        return result;
    std::string folder;
    std::string bytes;
    // Lens files are optional: when the folder or the file cannot be had, the settings stay as
    // they are and the result is still 0. The `true` limits loading to the lens part, which leaves
    // the focus bugs and the blur amount alone.
    if (GetLensPresetFolderPath(folder) &&
        ReadPresetFile(PresetFilePath(folder, {}, name), bytes) == 0)
        LoadFromXMLPreset(bytes, this, true);
    return 0;
}

int KVMainDialogModel::SavePreset(const plat::Plist& category, const char* name,
                                  const char* author, const char* description,
                                  KVPreviewImageSource* preview, const char* importPath)
{
    if (const int result = RequireCategory(category))
        return result;
    int result = 0;
    const std::string path = CheckedPresetPath(category, name ? name : "", result);
    if (result != 0)
        return result;
    std::string bytes;
    // An imported file is copied byte for byte, without being parsed. Author, description and
    // preview are used only when the preset is made from the model.
    if (importPath && *importPath)
        result = ReadPresetFile(importPath, bytes);
    else if ((result = StoreToXMLPreset(bytes, author, description, this, preview)) != 0)
        LUMAK_LOG_ERROR(result);
    if (result != 0)
        return result;
    // The file is written before the tree is touched, so a failed write adds no entry to the list.
    if ((result = WritePresetFile(path, bytes)) != 0)
        return result;
    plat::Plist target = category;
    KVPresetTree::AddPreset(target, name);
    return 0;
}

int KVMainDialogModel::RenamePreset(const plat::Plist& category, const plat::Plist& oldName,
                                    const char* newName)
{
    if (const int result = RequireCategory(category))
        return result;
    const std::string from = TextOf(oldName);
    const std::string to = newName ? newName : "";
    int result = 0;
    const std::string oldPath = CheckedPresetPath(category, from, result);
    // The second path is built only if the first succeeded, because CheckedPresetPath overwrites
    // `result` and would hide the earlier failure.
    const std::string newPath = result == 0 ? CheckedPresetPath(category, to, result) : "";
    // An unchanged name counts as done, but only after both checks have passed.
    if (result != 0 || from == to)
        return result;
    // rename(2) replaces an existing target atomically: a failure loses neither file.
    if (RenameFile(oldPath, newPath) != 0)
        return SystemFailure();
    // The disk has already changed at this point; a failed rename returns above and leaves the
    // tree with the old name.
    plat::Plist target = category;
    KVPresetTree::RenamePreset(target, from, to);
    return 0;
}

int KVMainDialogModel::MovePreset(const plat::Plist& fromCategory, const plat::Plist& fromName,
                                  const plat::Plist& toCategory, const char* toName,
                                  const char* author, const char* description)
{
    // A move reads the source, edits its dictionary, writes the target and only then removes the
    // source. The tree is updated last, after all file work has succeeded.
    int result = RequireCategory(fromCategory);
    if (result == 0)
        result = RequireCategory(toCategory);
    if (result != 0)
        return result;
    const std::string from = TextOf(fromName);
    const std::string to = toName ? toName : "";
    const std::string sourcePath = CheckedPresetPath(fromCategory, from, result);
    const std::string targetPath = result == 0 ? CheckedPresetPath(toCategory, to, result) : "";
    if (result != 0)
        return result;
    plat::Plist preset;
    if ((result = ReadPresetDictionary(sourcePath, preset)) != 0)
        return result;
    // Null keeps the text that the file already has, while an empty string replaces it. The
    // remaining keys, the preview image among them, go through unchanged.
    if (author)
        preset.set(kAuthorKey, plat::Plist::string(author));
    if (description)
        preset.set(kDescriptionKey, plat::Plist::string(description));
    std::string reason;
    const std::string bytes = plat::WritePlistXml(preset, &reason);
    // Empty output is how the writer reports failure. Checking it here stops an empty file from
    // replacing the target.
    if (bytes.empty()) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        LumakErrors::LogEntry("Cannot write the preset %s: %s\n", targetPath.c_str(), reason.c_str());
        return kLumakErrOutOfMemory;
    }
    // Written before the source is removed, so a failed write still leaves the source in place.
    if ((result = WritePresetFile(targetPath, bytes)) != 0)
        return result;
    // Different paths can name one file, such as "soft" and "Soft" on a volume that ignores case.
    // Removing the source would then delete the preset just written. If the removal fails, both
    // files stay and the tree is not changed.
    if (targetPath != sourcePath && !IsSameFile(sourcePath, targetPath) &&
        RemoveFile(sourcePath) != 0)
        return SystemFailure();
    plat::Plist source = fromCategory;
    plat::Plist target = toCategory;
    // Within one category the entry is renamed; between two it is taken out of the first and added
    // to the second.
    if (source.sameObject(target)) {
        KVPresetTree::RenamePreset(target, from, to);
    } else {
        KVPresetTree::RemovePreset(source, from);
        KVPresetTree::AddPreset(target, to);
    }
    return 0;
}

int KVMainDialogModel::DeletePreset(const plat::Plist& category, const plat::Plist& name)
{
    if (category.isNull()) {
        LumakUtils::beep();
        return 0;
    }
    int result = 0;
    const std::string path = CheckedPresetPath(category, TextOf(name), result);
    if (result != 0)
        return result;
    // The entry leaves the tree whatever this call returns, so a preset whose file has already
    // gone can still be taken off the list.
    RemoveFile(path);
    plat::Plist target = category;
    KVPresetTree::RemovePreset(target, TextOf(name));
    return 0;
}

int KVMainDialogModel::GetMetadata(const plat::Plist& category, const plat::Plist& name,
                                   plat::Plist* author, plat::Plist* description,
                                   plat::Plist* preview) const
{
    // Cleared before the first return, so that on failure the caller sees null and not values of
    // an earlier preset. Each pointer may be null when its value is not wanted.
    for (plat::Plist* out : {author, description, preview})
        if (out)
            *out = {};
    int result = 0;
    const std::string path = CheckedPresetPath(category, TextOf(name), result);
    if (result != 0)
        return result;
    plat::Plist preset;
    result = ReadPresetDictionary(path, preset);
    // A file that is unavailable counts as having no metadata: the result is 0 and the outputs
    // stay null. Other failures, such as kLumakErrParam for a file that is no preset, are reported
    // under the one code below.
    if (result == kLumakErrUnavailable)
        return 0;
    if (result != 0) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    // A key of the wrong type is treated like a missing one and gives null without an error.
    if (author)
        *author = ValueOfType(preset, kAuthorKey, plat::PlistType::String);
    if (description)
        *description = ValueOfType(preset, kDescriptionKey, plat::PlistType::String);
    if (preview)
        *preview = ValueOfType(preset, kPreviewImageKey, plat::PlistType::Data);
    return 0;
}

int KVMainDialogModel::CopyAuthorAndDescription(const plat::Plist& category,
                                                const plat::Plist& name, plat::Plist* author,
                                                plat::Plist* description) const
{
    const int result = GetMetadata(category, name, author, description, nullptr);
    // GetMetadata itself is silent towards the user; this caller and CopyPreviewData add the
    // alert. An unavailable file raises none, since it is reported as 0.
    if (result != 0)
        KVErrorAlert::Show(kPresetAlert);
    return result;
}

int KVMainDialogModel::CopyPreviewData(const plat::Plist& category, const plat::Plist& name,
                                       plat::Plist* preview) const
{
    const int result = GetMetadata(category, name, nullptr, nullptr, preview);
    if (result != 0)
        KVErrorAlert::Show(kPresetAlert);
    return result;
}

void KVMainDialogModel::ShowPresetsFolder()
{
    LumakUtils::launchFile(PresetsFolder().c_str());
}

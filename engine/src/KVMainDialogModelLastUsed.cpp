// The settings of every Apply, kept as the presets "Last Used 1" (newest) to "Last Used 6" of the
// category "Recently Used". Each step of the rotation is one rename(2), so no step loses a file.

#include <string>

#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakStringUtils.h"

namespace {

constexpr int kLastUsedCount = 6;
constexpr const char* kBundleID = "com.lumakworks.Kestrovane2";
constexpr const char* kStringTable = "KVLocalizable";

// The localised text of the key, or the default when the filter's bundle is not open, the lookup
// yields nothing or the text cannot be a file name.
std::string LocalizedName(const char* key, const char* fallback)
{
    const std::string name = LumakStringUtils::GetLocalizedStringUTF8(
        plat::Plist::string(kBundleID), plat::Plist::string(kStringTable),
        plat::Plist::string(key));
    return IsValidPresetName(name) ? name : fallback;
}

std::string NumberedPath(const std::string& folder, const std::string& baseName, int number)
{
    return PresetFilePath(folder, {}, NumberedPresetName(baseName, number));
}

} // namespace

int KVMainDialogModel::SaveLastUsedPreset(KVPreviewImageSource* preview)
{
    const std::string folderName =
        LocalizedName("(STR_LAST_USED_PRESET_FOLDER)", kLastUsedCategory);
    const std::string baseName = LocalizedName("(STR_LAST_USED_PRESET_NAME)", kLastUsedBaseName);
    std::string presetsFolder;
    GetPresetFolderPath(presetsFolder);
    std::string folder = presetsFolder;
    AppendPathComponent(folder, folderName);
    CreateFolder(folder);

    const std::string description =
        LumakStringUtils::GetFormattedDateString(kLumakDateFormatterShortStyle);
    std::string bytes;
    if (const int result = StoreToXMLPreset(bytes, "", description.c_str(), this, preview)) {
        LUMAK_LOG_ERROR(result);
        return result;
    }
    // A file that cannot be written leaves the rotation as it was; the apply step goes on.
    const std::string newFile = PresetFilePath(folder, {}, baseName);
    if (WritePresetFile(newFile, bytes) != 0)
        return 0;
    for (int number = kLastUsedCount - 1; number >= 1; --number)
        RenameFile(NumberedPath(folder, baseName, number),
                   NumberedPath(folder, baseName, number + 1));
    RenameFile(newFile, NumberedPath(folder, baseName, 1));
    return 0;
}

// Fuzz target of preset import: a file the user chose is copied into a category unchanged, and
// everything the library does with an imported preset then reads it: the listing, its author,
// description and preview, loading it, and moving it with new metadata.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "shared/LumakFileUtils.h"

namespace {

// The file the user chose, outside the presets folder.
std::string ChosenFilePath()
{
    std::string folder;
    GetPresetFolderPath(folder);
    return folder + ".chosen." + kPresetExtension;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string chosen = ChosenFilePath();
    if (!SaveToFile(chosen, data, size))
        return 0;
    KVMainDialogModel model(nullptr);
    const plat::Plist category = model.CreateCategory(plat::Plist::string("Imported"));
    if (model.SavePreset(category, "Chosen", nullptr, nullptr, nullptr, chosen.c_str()) != 0)
        return 0;

    KVMainDialogModel library(nullptr);
    library.LoadPresets();
    const plat::Plist name = plat::Plist::string("Chosen");
    plat::Plist author, description, preview;
    library.CopyAuthorAndDescription(category, name, &author, &description);
    library.CopyPreviewData(category, name, &preview);
    library.LoadPreset(category, "Chosen");
    library.MovePreset(category, name, category, "Moved", "Someone", "Moved here");
    library.DeletePreset(category, plat::Plist::string("Moved"));
    library.DeletePreset(category, name);
    return 0;
}

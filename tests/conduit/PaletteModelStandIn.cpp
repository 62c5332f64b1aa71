// The palette model's operations that the palette's tests reach, for these tests alone: the
// factory values, the seven stored keys, the edit mode rule, the default preset, the flavours
// whose Paths file exists and a tree source over the preset folder.
#include "conduit/KVPaletteModel.h"

#include <filesystem>

#include "automation/KVSessionPrefs.h"
#include "conduit/KVPhotoshopFlavors.h"
#include "shared/LumakFileUtils.h"

namespace {

KVPaletteModel* gModel = nullptr;

std::string Key(const char* name) { return std::string(KVSessionPrefs::kPaletteModelPrefix) + name; }

} // namespace

KVPaletteModel* KVPaletteModel::SharedInstance()
{
    if (!gModel) {
        gModel = new KVPaletteModel();
        gModel->Init();
    }
    return gModel;
}

void KVPaletteModel::Destroy()
{
    delete gModel;
    gModel = nullptr;
}

KVPaletteModel::KVPaletteModel() = default;
KVPaletteModel::~KVPaletteModel() = default;

void KVPaletteModel::Init() { presetModel_ = std::make_unique<LKVPresetModel>(); }

int KVPaletteModel::Store()
{
    KVSessionPrefs prefs;
    prefs.putInt(Key("EditTarget"), EditTarget);
    prefs.putInt(Key("FileFormat"), FileFormat);
    prefs.putInt(Key("ColorSpace"), ColorSpace);
    prefs.putInt(Key("BitDepth"), BitDepth);
    prefs.putInt(Key("EditWithApp"), EditWithApp);
    prefs.putBool(Key("StackWithOriginal"), StackWithOriginal);
    prefs.putBool(Key("EditAsSmartObject"), EditAsSmartObject);
    return prefs.synchronize();
}

void KVPaletteModel::SetEditMode(int mode)
{
    EditTarget = mode;
    if (mode == 2)
        FileFormat = 0;
}

void KVPaletteModel::SetPreset(const char* path) { presetPath_ = path ? path : ""; }

bool KVPaletteModel::PhotoshopFlavorExists(int flavour)
{
    const std::string paths = KVPhotoshopFlavors::PathsFile(flavour);
    return !paths.empty() && std::filesystem::exists(paths);
}

std::string KVPaletteModel::GetDefaultPreset()
{
    std::string path;
    GetPresetFolderPath(path);
    AppendPathComponent(path, "Recently Used");
    AppendPathComponent(path, "Last Used 1.kvp");
    return path;
}

std::unique_ptr<LKVPresetDataSource> KVPaletteModel::NewPresetDataSource() const
{
    return std::make_unique<LKVPresetDataSource>(presetModel_->Categories());
}

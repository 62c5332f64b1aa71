#pragma once
// The conduit's settings for how the catalogue hands an image to the image editor and how the
// effect is applied, kept between requests in the conduit session domain; the editor flavours
// installed; the read-only preset tree; and the two XML answers the catalogue reads. One
// process-wide instance. Main thread only.

#include <memory>
#include <string>

#include "conduit/LKVPresetDataSource.h"
#include "conduit/LKVPresetModel.h"

class KVPaletteModel {
public:
    // The first call makes the model with the factory values and runs Init.
    static KVPaletteModel* SharedInstance();
    static void Destroy();

    void Init();
    int Load();
    int Store();
    void FactoryDefaults();

    // Mode 2 also sets FileFormat to 0.
    void SetEditMode(int mode);
    void SetPreset(const char* path);
    void SetSessionID(const char* id);
    const std::string& SessionID() const { return sessionID_; }
    const std::string& PresetPath() const { return presetPath_; }

    static bool PhotoshopFlavorExists(int flavour);

    static std::string GetDefaultPreset();
    static std::string GetPresetBasePath();
    static std::string GetPathSeparator() { return "/"; }

    // The settings answer and the preset-list answer, at the argument list's XML output path:
    // 0; 1016 without an argument list; 1002 when the answer cannot be written (logged, and the
    // file at the path is left as it was).
    int SaveAsXMLFile();
    int SavePresetListToXMLFile();

    LKVPresetModel* PresetModel() const { return presetModel_.get(); }
    // A tree source over the preset model's categories, for a list wrapper to own (a wrapper owns
    // its source, so each list gets its own over the one shared category array).
    std::unique_ptr<LKVPresetDataSource> NewPresetDataSource() const;

    int EditTarget = 1;
    int FileFormat = 0;
    int ColorSpace = 0;
    int BitDepth = 0;
    int EditWithApp = 4;
    bool StackWithOriginal = true;
    bool UsePreset = true;
    bool ShowUI = false;
    bool EditAsSmartObject = false;

private:
    KVPaletteModel();
    ~KVPaletteModel();

    std::string presetPath_;
    std::string sessionID_;
    std::unique_ptr<LKVPresetModel> presetModel_;
};

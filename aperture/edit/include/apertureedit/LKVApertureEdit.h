#pragma once
// The edit plug-in's principal object: one per creation by the photo application, which starts an
// edit session on the selected versions; the user applies the selected preset silently to every
// version (Apply) or opens the filter's dialog on the first and gives the others the settings used
// there (Open). Every call of the application goes through its edit manager. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aperture/ApertureEditAPI.h"

class LKVPresetModel;
namespace plat {
class Bundle;
}

class LKVApertureEdit {
public:
    // The two runs on an editable file (ApplyPresetToImage and EditImageWithPreset with this
    // object's bundle paths unless replaced): image, preset or null; 0 for success.
    using ImageRun = std::function<int(const char* image, const char* preset)>;
    // A sheet on the preset window: the informative text; true for Continue.
    using Confirm = std::function<bool(const std::string& text)>;

    // initWithAPIManager: null when the API manager has no edit manager (logged as -1). The log is
    // emptied with a banner first. `bundlePath` is the plug-in's bundle folder.
    static std::unique_ptr<LKVApertureEdit> Create(const KVApertureAPIManager& apiManager,
                                                   const std::string& bundlePath);
    ~LKVApertureEdit();
    LKVApertureEdit(const LKVApertureEdit&) = delete;
    LKVApertureEdit& operator=(const LKVApertureEdit&) = delete;

    void beginEditSession();

    // The preset the window's list has selected: a preset's path, or none for a category or
    // nothing.
    void SelectPreset(std::optional<std::string> presetPath) { selectedPreset_ = std::move(presetPath); }
    const std::optional<std::string>& pathForCurrentlySelectedPreset() const { return selectedPreset_; }

    void onApplyPresetButton();
    void onOpenButton();
    void onCancelButton() { endEditSessionWithCancel(true); }

    const std::string& automationPluginPath() const { return automationPluginPath_; }
    const std::string& filterPluginPath() const { return filterPluginPath_; }
    LKVPresetModel* presetModel() const { return presetModel_.get(); }
    std::string Localized(const char* key) const;

    // Tests and the stand-in application replace the runs and answer the sheets.
    void SetRuns(ImageRun apply, ImageRun edit);
    void SetConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    // Whether the session already ended (the application's edit manager was told).
    bool SessionEnded() const { return sessionEnded_; }

private:
    LKVApertureEdit(const KVApertureAPIManager& apiManager, const KVApertureEditManager& editManager,
                    const std::string& bundlePath);
    std::vector<std::string> SelectedVersionIds() const;
    std::optional<std::string> EditableFileOfVersion(const std::string& versionId) const;
    bool ConfirmWithSheet(const std::string& text) const;
    void applySelectedPreset();
    void openPlugin();
    // Applies `preset` to the editable files of the versions from `first` on; the last result.
    int ApplyToVersions(const std::vector<std::string>& versions, size_t first, const std::string& preset,
                        int result);
    void endEditSessionWithCancel(bool cancel);

    const KVApertureAPIManager* apiManager_;
    KVApertureEditManager editManager_;
    std::shared_ptr<plat::Bundle> ourBundle_;
    std::string automationPluginPath_;
    std::string filterPluginPath_;
    std::unique_ptr<LKVPresetModel> presetModel_;
    std::optional<std::string> selectedPreset_;
    ImageRun apply_;
    ImageRun edit_;
    Confirm confirm_;
    bool sessionEnded_ = false;
};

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

class KVAutoSizeHierListViewWrapper;
class LKVPresetModel;
class LumakPreferences;
namespace ui {
class Window;
}
namespace plat {
class Bundle;
}

class LKVApertureEdit {
public:
    // The two runs on an editable file (ApplyPresetToImage and EditImageWithPreset with this
    // object's bundle paths unless replaced): image, preset or null; 0 for success.
    using ImageRun = std::function<int(const char* image, const char* preset)>;
    // A sheet on the preset window: the informative text; true for Continue (the help's sheet has
    // the default button only).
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
    // nothing. Without a window the caller selects.
    void SelectPreset(std::optional<std::string> presetPath) { selectedPreset_ = std::move(presetPath); }
    const std::optional<std::string>& pathForCurrentlySelectedPreset() const { return selectedPreset_; }

    // The preset window, built in code on first call (LKVApertureEditWindow.cpp); null when it
    // cannot be made. beginEditSession comes first.
    ui::Window* editWindow();
    // Shows the window modally until the session ends: 0 ended, 1 cancelled, -1 no window. A
    // window nobody can answer cancels.
    int RunEditWindow();
    // Once per object: the saved frame when it lies on a screen, else the built one.
    void windowDidBecomeKey();
    void onSearchStringChanged();
    void onHelpButton();
    void updateForPresetSelection();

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
    void BuildPresetWindow();
    void StoreWindowFrame();
    void EndWindowSession(bool cancel);

    const KVApertureAPIManager* apiManager_;
    KVApertureEditManager editManager_;
    std::shared_ptr<plat::Bundle> ourBundle_;
    std::string automationPluginPath_;
    std::string filterPluginPath_;
    std::unique_ptr<LKVPresetModel> presetModel_;
    std::unique_ptr<LumakPreferences> preferences_;
    std::unique_ptr<ui::Window> presetsWindow_;
    std::unique_ptr<KVAutoSizeHierListViewWrapper> presetListWrapper_;
    bool windowPositionSet_ = false;
    std::optional<std::string> selectedPreset_;
    ImageRun apply_;
    ImageRun edit_;
    Confirm confirm_;
    bool sessionEnded_ = false;
    bool sessionCancelled_ = false;
};

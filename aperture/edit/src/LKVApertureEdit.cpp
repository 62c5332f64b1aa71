/*
 * Drives one edit session: it asks the host for the selected versions, finds an editable file for
 * each, and runs the preset or the dialog on those files. Create resets the log and fetches the
 * host's edit manager, beginEditSession loads the preset model, and the button handlers then lead
 * to applySelectedPreset or openPlugin. These paths end in endEditSessionWithCancel, which reports
 * to the host once. The handlers share selectedPreset_, which the window code keeps in step with
 * the list.
 */
#include "apertureedit/LKVApertureEdit.h"

#include <cstdio>
#include <ctime>

#include "apertureedit/EditImageFunctions.h"
#include "conduit/LKVPresetModel.h"
#include "dialog/LumakConfirmationDialogController.h"
#include "dialog/KVAutoSizeHierListViewWrapper.h"
#include "engine/KVPresetFiles.h"
#include "platform/Bundle.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPreferences.h"
#include "ui/Window.h"

namespace {

// The limit is inclusive: 10 selected versions are processed at once, 11 bring up the question.
constexpr size_t kMaxVersionsWithoutSheet = 10;
constexpr char kApertureEditPreferencesDomain[] = "com.lumakworks.apertureedit.kestrovane2.conduit";

void ResetLogWithBanner()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &local);
    char banner[160];
    std::snprintf(banner, sizeof banner, "============ Kestrovane2ApertureEdit (Release) Launched %s", when);
    LumakErrors::ResetErrorLog(banner);
}

} // namespace

std::unique_ptr<LKVApertureEdit> LKVApertureEdit::Create(const KVApertureAPIManager& apiManager,
                                                         const std::string& bundlePath)
{
    // The log is reset before the host is asked, so a missing edit manager is recorded in the new
    // log.
    ResetLogWithBanner();
    const void* table = apiManager.apiForProtocol
                            ? apiManager.apiForProtocol(apiManager.context, KV_APERTURE_EDIT_MANAGER_PROTOCOL)
                            : nullptr;
    if (!table) {
        LUMAK_LOG_ERROR(-1);
        return nullptr;
    }
    return std::unique_ptr<LKVApertureEdit>(
        new LKVApertureEdit(apiManager, *static_cast<const KVApertureEditManager*>(table), bundlePath));
}

// The address of apiManager is kept, so the caller's object must outlive this one.
LKVApertureEdit::LKVApertureEdit(const KVApertureAPIManager& apiManager, const KVApertureEditManager& editManager,
                                 const std::string& bundlePath)
    : apiManager_(&apiManager), editManager_(editManager), ourBundle_(plat::Bundle::Open(bundlePath)),
      preferences_(std::make_unique<LumakPreferences>(kApertureEditPreferencesDomain))
{
    const std::string plugIns = bundlePath + "/Contents/PlugIns";
    // The plug-in names are looked up like display texts. Without a bundle the key itself is used,
    // giving bundlePath + "/Contents/PlugIns/Kestrovane2ApertureAutomation.plugin".
    automationPluginPath_ = plugIns + Localized("/Kestrovane2ApertureAutomation.plugin");
    filterPluginPath_ = plugIns + Localized("/Kestrovane2ApertureFilter.plugin");
    SetRuns({}, {});
}

// Defaulted here, where the includes supply the full types that the owning pointers need for
// deletion.
LKVApertureEdit::~LKVApertureEdit() = default;

std::string LKVApertureEdit::Localized(const char* key) const
{
    return ourBundle_ ? ourBundle_->localizedString(key, "", "") : std::string(key);
}

// An empty function selects the built-in run. The built-in lambdas capture this and read the
// plug-in paths at call time, so the object must stay at its address while they can be called.
void LKVApertureEdit::SetRuns(ImageRun apply, ImageRun edit)
{
    apply_ = apply ? std::move(apply) : [this](const char* image, const char* preset) {
        return ApplyPresetToImage(image, preset, automationPluginPath_.c_str(), filterPluginPath_.c_str());
    };
    edit_ = edit ? std::move(edit) : [this](const char* image, const char* preset) {
        return EditImageWithPreset(image, preset, automationPluginPath_.c_str(), filterPluginPath_.c_str());
    };
}

void LKVApertureEdit::beginEditSession()
{
    presetModel_ = std::make_unique<LKVPresetModel>();
    presetModel_->SetLocalizedNames(plat::Plist::string(Localized("Search Results")));
}

std::vector<std::string> LKVApertureEdit::SelectedVersionIds() const
{
    const char* const* ids = nullptr;
    size_t count = 0;
    editManager_.selectedVersionIds(editManager_.context, &ids, &count);
    std::vector<std::string> versions;
    // A null ID becomes an empty string instead of being dropped, so the count and positions still
    // match the host's selection.
    for (size_t i = 0; ids && i < count; ++i)
        versions.emplace_back(ids[i] ? ids[i] : "");
    return versions;
}

std::optional<std::string> LKVApertureEdit::EditableFileOfVersion(const std::string& versionId) const
{
    const char* ids[] = {versionId.c_str()};
    const KVApertureDictionary* versions = nullptr;
    size_t count = 0;
    // One ID goes in and one editable version is asked for, so only the first dictionary is read.
    editManager_.editableVersionsOfVersions(editManager_.context, ids, 1, 1, &versions, &count);
    if (!versions || count == 0)
        return std::nullopt;
    const KVApertureDictionary& first = versions[0];
    std::string uniqueId;
    for (size_t i = 0; first.entries && i < first.count; ++i)
        if (first.entries[i].key && std::string_view(first.entries[i].key) == KV_EXPORT_KEY_UNIQUE_ID &&
            first.entries[i].value)
            uniqueId = first.entries[i].value;
    // The path is looked up under the ID found in the returned dictionary, not under versionId,
    // because the host may answer with a different version to edit.
    const char* path = nullptr;
    if (editManager_.pathOfEditableFileForVersion(editManager_.context, uniqueId.c_str(), &path) !=
            kKVApertureValueString ||
        !path)
        return std::nullopt;
    return std::string(path);
}

bool LKVApertureEdit::ConfirmWithSheet(const std::string& text) const
{
    // A callback, if set, answers in place of the sheet.
    if (confirm_)
        return confirm_(text);
    LumakConfirmationDialogController sheet;
    sheet.SetDialogTitle(Localized("Kestrovane").c_str());
    sheet.SetDescription(text.c_str());
    sheet.SetDefaultButtonTitle(Localized("Continue").c_str());
    sheet.SetAlternateButtonTitle(Localized("Cancel").c_str());
    // Only the default button counts as consent; any other outcome is a refusal.
    return sheet.DoModal() == LumakConfirmationDialogController::kDefault;
}

void LKVApertureEdit::onApplyPresetButton()
{
    const size_t count = SelectedVersionIds().size();
    if (count <= kMaxVersionsWithoutSheet) {
        applySelectedPreset();
        return;
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  Localized("You have %d images selected. Are you sure you want to continue?").c_str(),
                  static_cast<int>(count));
    // Refusing ends the whole session as cancelled; it does not lead back to the preset window.
    if (ConfirmWithSheet(text))
        applySelectedPreset();
    else
        endEditSessionWithCancel(true);
}

void LKVApertureEdit::onOpenButton()
{
    if (SelectedVersionIds().size() < 2 ||
        ConfirmWithSheet(Localized("Only the first selected image will be opened in Kestrovane. All subsequent "
                                   "images will have the same effect as the first image applied.")))
        openPlugin();
    else
        endEditSessionWithCancel(true);
}

// Processes the versions from index first on and stops at the first failure. Versions without an
// editable file are skipped and leave result as it was, so the caller's starting value decides
// what an entirely skipped list means. With files for versions 0 and 2 only, and both runs
// returning 0, the answer is 0.
int LKVApertureEdit::ApplyToVersions(const std::vector<std::string>& versions, size_t first,
                                     const std::string& preset, int result)
{
    for (size_t i = first; i < versions.size(); ++i) {
        const std::optional<std::string> file = EditableFileOfVersion(versions[i]);
        if (!file)
            continue;
        result = apply_(file->c_str(), preset.c_str());
        if (result != 0)
            break;
    }
    return result;
}

void LKVApertureEdit::applySelectedPreset()
{
    if (!selectedPreset_) {
        endEditSessionWithCancel(true);
        return;
    }
    // Starting from -1 makes the session end as cancelled when there was no file to process.
    const int result = ApplyToVersions(SelectedVersionIds(), 0, *selectedPreset_, -1);
    endEditSessionWithCancel(result != 0);
}

void LKVApertureEdit::openPlugin()
{
    const std::vector<std::string> versions = SelectedVersionIds();
    int result = -1;
    // A null preset is allowed here: the edit run then opens without one, while
    // applySelectedPreset needs a selection.
    if (!versions.empty())
        if (const std::optional<std::string> file = EditableFileOfVersion(versions[0]))
            result = edit_(file->c_str(), selectedPreset_ ? selectedPreset_->c_str() : nullptr);
    // The remaining versions follow only after a successful edit of the first. The preset path is
    // asked for after edit_ has returned, so it can reflect what was used in the dialog. Starting
    // from 0 keeps the session successful if the others have no editable file.
    if (result == 0 && versions.size() >= 2)
        result = ApplyToVersions(versions, 1, GetLastUsedPresetPath(), result);
    endEditSessionWithCancel(result != 0);
}

void LKVApertureEdit::endEditSessionWithCancel(bool cancel)
{
    if (sessionEnded_)
        return;
    // Set before the calls below, so a call that comes back here during them returns at once and
    // the host is told only once.
    sessionEnded_ = true;
    sessionCancelled_ = cancel;
    // The frame is stored while the window is still up, and the host is told last, after the modal
    // loop was asked to stop.
    StoreWindowFrame();
    EndWindowSession(cancel);
    if (cancel)
        editManager_.cancelEditSession(editManager_.context);
    else
        editManager_.endEditSession(editManager_.context);
}

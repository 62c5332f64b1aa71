/*
 * Runs the modal dialog that asks for the name of a new category. Init builds the window and binds
 * the wrappers; Run shows it, keeps the typed name and destroys the window, so another Run needs
 * another Init. While it is open the window sends its questions to HandleMessage, where the name
 * check answers 1 for a name that cannot be used.
 */
#include "dialog/KVCreateCategoryDialogController.h"

#include "dialog/KV2CreateCategoryDialogMac.h"
#include "dialog/KVPresetDialogTexts.h"
#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {
constexpr int kShowPresetsFolder = 86;
constexpr int kCheckCategoryName = 126;
constexpr int kCancel = 2;
} // namespace

KVCreateCategoryDialogController::KVCreateCategoryDialogController(KVMainDialogModel* model) : model_(model) {}

KVCreateCategoryDialogController::~KVCreateCategoryDialogController() = default;

long KVCreateCategoryDialogController::HandleMessage(int message, long, double)
{
    if (!enabled)
        return 0;
    switch (message) {
    case kCheckCategoryName:
        return OnCheckCategoryName();
    case kShowPresetsFolder:
        KVMainDialogModel::ShowPresetsFolder();
        return 0;
    default:
        return 0;
    }
}

long KVCreateCategoryDialogController::OnCheckCategoryName()
{
    const std::string name = nameField_.StringValue();
    // An invalid name gets its message here, while one that is already taken only returns 1.
    // Without a model there is nothing to compare with, and the name passes.
    if (!IsValidPresetName(name)) {
        KVPresetDialogTexts::RefuseName(true, name);
        return 1;
    }
    return model_ && model_->CategoryExists(plat::Plist::string(name)) ? 1 : 0;
}

int KVCreateCategoryDialogController::Init()
{
    window_ = KV2CreateCategoryDialogMac::init();
    if (!window_) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    window_->setEventHandler(this);
    nameField_.Init(window_->categoryNameTextField());
    okButton_.Init(window_->okButton());
    return 0;
}

int KVCreateCategoryDialogController::Run()
{
    enabled = true;
    if (!window_)
        return kCancel;
    const int result = window_->doModal();
    // The text has to be read before the window goes, and the wrappers are unbound because their
    // controls go with it. The name is stored after a cancel as well, so the result decides
    // whether it counts.
    name_ = nameField_.StringValue();
    nameField_.Init(nullptr);
    okButton_.Init(nullptr);
    window_.reset();
    return result;
}

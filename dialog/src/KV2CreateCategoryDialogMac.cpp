/*
 * Asks for the name of a new category in a modal window and answers 1 for OK or 2 for cancel. OK
 * first sends message 126 to the event handler, which can refuse the name; both buttons end in
 * Close, which stores the result, hides the window and stops the session that doModal waits in.
 */
#include "dialog/KV2CreateCategoryDialogMac.h"

#include "dialog/KVPresetDialogNibs.h"
#include "shared/LumakErrors.h"
#include "shared/LumakUtils.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {
constexpr int kOK = 1;
constexpr int kCancel = 2;
constexpr int kCheckCategoryName = 126;
} // namespace

std::unique_ptr<KV2CreateCategoryDialogMac> KV2CreateCategoryDialogMac::init()
{
    KVPresetDialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(KVPresetDialogNibs::kCreateCategoryDialog);
    // The constructor uses these outlets without checking them, so a window lacking one is
    // rejected here.
    if (!window || !window->Outlet("_categoryNameTextField") || !window->Outlet("_okButton") ||
        !window->Outlet("_cancelButton")) {
        LumakErrors::LogEntry("Could not load KVCreateCategoryDialog nib\n");
        return nullptr;
    }
    return std::unique_ptr<KV2CreateCategoryDialogMac>(new KV2CreateCategoryDialogMac(std::move(window)));
}

KV2CreateCategoryDialogMac::KV2CreateCategoryDialogMac(std::unique_ptr<ui::Window> window)
    : _window(std::move(window)),
      _categoryNameTextField(_window->Outlet("_categoryNameTextField")),
      _okButton(_window->Outlet("_okButton"))
{
    _okButton->SetAction([this](ui::Control&) { onOKButton(); });
    _window->Outlet("_cancelButton")->SetAction([this](ui::Control&) { onCancelButton(); });
    _window->SetCancelAction([this] { onCancelButton(); });
    // With nobody to answer, the dialog counts as cancelled.
    _window->SetUnattendedAction([this] { onCancelButton(); });
}

int KV2CreateCategoryDialogMac::doModal()
{
    // Preset so that a session ending without Close reports cancel, not the result of an earlier
    // run.
    _drc = kCancel;
    _window->Center();
    ui::runModal(*_window);
    return _drc;
}

void KV2CreateCategoryDialogMac::onOKButton()
{
    // A non-zero answer keeps the window open for another try. With no handler, or one not
    // enabled, Send answers 0 and the name is accepted.
    if (LumakMessageHandler::Send(_eventHandler, kCheckCategoryName) != 0) {
        LumakUtils::beep();
        return;
    }
    Close(kOK);
}

void KV2CreateCategoryDialogMac::onCancelButton() { Close(kCancel); }

void KV2CreateCategoryDialogMac::Close(int result)
{
    _drc = result;
    _window->OrderOut();
    ui::stopModal(result);
}

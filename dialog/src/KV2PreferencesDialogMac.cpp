/*
 * Runs the preferences window modally and reports which button closed it. The factory checks the
 * outlets, the constructor wires them, and doModal blocks until a handler reaches Close, whose
 * stored result it returns. Cancel button, cancel action and unattended action all take the same
 * path.
 */
#include "dialog/KV2PreferencesDialogMac.h"

#include "dialog/DialogNibs.h"
#include "shared/LumakErrors.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {
constexpr int kOK = 1;
constexpr int kCancel = 2;
} // namespace

std::unique_ptr<KV2PreferencesDialogMac> KV2PreferencesDialogMac::init()
{
    DialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(DialogNibs::kPreferences);
    if (!window || !window->Outlet("_applyToPopUpButton") || !window->Outlet("_ok") || !window->Outlet("_cancel")) {
        LumakErrors::LogEntry("Could not load KVPreferencesDialog nib\n");
        return nullptr;
    }
    return std::unique_ptr<KV2PreferencesDialogMac>(new KV2PreferencesDialogMac(std::move(window)));
}

// Outlets are used unchecked here, so init must have verified them first. Since members initialize
// in declaration order, _window has to be declared before _applyToPopUpButton.
KV2PreferencesDialogMac::KV2PreferencesDialogMac(std::unique_ptr<ui::Window> window)
    : _window(std::move(window)), _applyToPopUpButton(_window->Outlet("_applyToPopUpButton"))
{
    _window->Outlet("_ok")->SetAction([this](ui::Control&) { onOKButton(); });
    _window->Outlet("_cancel")->SetAction([this](ui::Control&) { onCancelButton(); });
    _window->SetCancelAction([this] { onCancelButton(); });
    _window->SetUnattendedAction([this] { onCancelButton(); });
}

int KV2PreferencesDialogMac::doModal()
{
    _window->Center();
    ui::runModal(*_window);
    return _drc;
}

void KV2PreferencesDialogMac::onOKButton() { Close(kOK); }

void KV2PreferencesDialogMac::onCancelButton() { Close(kCancel); }

// The result is stored before the modal loop stops because doModal returns _drc, not what runModal
// gives back.
void KV2PreferencesDialogMac::Close(int result)
{
    _drc = result;
    _window->OrderOut();
    ui::stopModal(result);
}

#include "dialog/KV2MainDialogMac.h"

#include "dialog/KVMainDialogNibs.h"
#include "shared/LumakErrors.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {

constexpr int kCancelMessage = 1;
constexpr int kCancelResult = 2;

} // namespace

std::unique_ptr<KV2MainDialogMac> KV2MainDialogMac::init()
{
    KVMainDialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(KVMainDialogNibs::kMainDialog);
    if (!window) {
        LumakErrors::LogEntry("Could not load %s nib\n", KVMainDialogNibs::kMainDialog);
        return nullptr;
    }
    return std::unique_ptr<KV2MainDialogMac>(new KV2MainDialogMac(std::move(window)));
}

KV2MainDialogMac::KV2MainDialogMac(std::unique_ptr<ui::Window> window)
    : _window(std::move(window)), _collapsiblePanesView(_window->Outlet("_collapsiblePanesView"))
{
    _window->SetCancelAction([this] { onCancelButton(); });
    appendPanes();
}

void KV2MainDialogMac::appendPanes()
{
    for (const char* pane : KVMainDialogNibs::kPanes) {
        if (!_collapsiblePanesView.appendCollapsibleViewFromNibNamed(pane, this))
            LumakErrors::LogEntry("Could not load %s nib\n", pane);
    }
}

ui::Control* KV2MainDialogMac::Outlet(std::string_view name) const
{
    if (ui::Control* control = _window->Outlet(name))
        return control;
    for (int index = 0; index < _collapsiblePanesView.numberOfPanes(); ++index) {
        if (ui::Control* control = _collapsiblePanesView.collapsibleViewAtIndex(index)->content().Outlet(name))
            return control;
    }
    return nullptr;
}

void KV2MainDialogMac::onCancelButton()
{
    if (LumakMessageHandler::Send(_eventHandler, kCancelMessage) != 1)
        return;
    _drc = kCancelResult;
    ui::stopModal(kCancelResult);
    _window->OrderOut();
}

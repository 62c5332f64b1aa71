/*
 * Runs an invisible, empty modal window that closes itself as soon as it has become the key
 * window. doModal starts a repeating timer and enters the modal session, and the timer's callback
 * ends that session.
 */
#include "dialog/KV2AcknowledgeDialog.h"

#include <cstdio>

#include "dialog/DialogNibs.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {
constexpr int kAcknowledged = 1;
}

std::unique_ptr<KV2AcknowledgeDialog> KV2AcknowledgeDialog::init()
{
    DialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(DialogNibs::kAcknowledge);
    if (!window) {
        std::fprintf(stderr, "failed to load KVAcknowledgeDialogMac.nib\n");
        return nullptr;
    }
    return std::unique_ptr<KV2AcknowledgeDialog>(new KV2AcknowledgeDialog(std::move(window)));
}

int KV2AcknowledgeDialog::doModal()
{
    _window->SetOpacity(0.0);
    // Queued without waiting: the check runs once the session's loop turns.
    _dismiss = std::make_unique<ui::Timer>(0.0, true, [this] { dismiss(); });
    return ui::runModal(*_window);
}

void KV2AcknowledgeDialog::dismiss()
{
    // Not key yet: the timer stays alive and the next tick checks again.
    if (!_window->IsKey())
        return;
    _dismiss.reset();
    ui::stopModal(kAcknowledged);
    _window->OrderOut();
}

int DoAcknowledgeDialog()
{
    // A window that failed to load is skipped, and the answer is 0 either way.
    if (std::unique_ptr<KV2AcknowledgeDialog> dialog = KV2AcknowledgeDialog::init())
        dialog->doModal();
    return 0;
}

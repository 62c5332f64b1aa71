#include "dialog/KVProgressDialog.h"

#include "dialog/KV2ProgressDialogMac.h"
#include "ui/Clock.h"
#include "ui/Modal.h"

namespace {
constexpr long kPollMilliseconds = 100;
}

KVProgressDialog::KVProgressDialog() : startTime_(ui::CurrentClock().WholeSeconds()) {}

KVProgressDialog::~KVProgressDialog() = default;

int KVProgressDialog::RunDialog(long delaySeconds, KVIdleProc idle, void* context)
{
    ui::Clock& clock = ui::CurrentClock();
    double fraction = 0.0;
    // A job that is done ends the wait at once, without a last poll interval.
    while (clock.WholeSeconds() < startTime_ + delaySeconds) {
        const int result = idle(context, &fraction);
        if (result != 0)
            return result;
        if (fraction >= 1.0)
            return 0;
        clock.Sleep(kPollMilliseconds);
    }
    int result = 0;
    // Without a window, or with nobody to answer it, the wait goes on by polling alone.
    if (fraction < 1.0 && ui::CanAnswerSessions()) {
        window_ = KV2ProgressDialogMac::initWithIdleProc(idle, context);
        if (window_)
            result = window_->RunModal();
    }
    while (result == 0 && fraction < 1.0) {
        result = idle(context, &fraction);
        if (result == 0 && fraction < 1.0)
            clock.Sleep(kPollMilliseconds);
    }
    return result;
}

/*
 * Shows a modal progress window whose state comes from a caller-supplied idle procedure. RunModal
 * prepares the window, polls once, starts a repeating timer and then enters the modal loop. Each
 * tick polls again and stops the loop once the procedure returns nonzero or the fraction reaches
 * 1.0. Cancelling stops the same loop with kKVProgressCanceled.
 */
#include "dialog/KV2ProgressDialogMac.h"

#include <cstdio>

#include "dialog/DialogNibs.h"
#include "dialog/KV2TimerMac.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {
constexpr double kPollSeconds = 1.0;
}

std::unique_ptr<KV2ProgressDialogMac> KV2ProgressDialogMac::initWithIdleProc(KVIdleProc idle, void* context)
{
    DialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(DialogNibs::kProgressDialog);
    // The constructor and awakeFromNib use these three outlets without a check, so a window
    // lacking one is refused here.
    if (!window || !window->Outlet("_title") || !window->Outlet("_progress") || !window->Outlet("_cancel")) {
        std::fprintf(stderr, "failed to load KVProgressDialogMac.nib\n");
        return nullptr;
    }
    return std::unique_ptr<KV2ProgressDialogMac>(new KV2ProgressDialogMac(std::move(window), idle, context));
}

// Members are initialized in the order of their declaration, so _window has to be declared ahead
// of _title and _progress, which read it.
KV2ProgressDialogMac::KV2ProgressDialogMac(std::unique_ptr<ui::Window> window, KVIdleProc idle, void* context)
    : _window(std::move(window)), _title(_window->Outlet("_title")), _progress(_window->Outlet("_progress")),
      _idleProc(idle), _idleContext(context)
{
    _window->Outlet("_cancel")->SetAction([this](ui::Control&) { onCancel(); });
    _window->SetCancelAction([this] { onCancel(); });
}

KV2ProgressDialogMac::~KV2ProgressDialogMac()
{
    // The tick captures this and draws in the window, so the timer goes first.
    _timer.reset();
    _window->OrderOut();
}

int KV2ProgressDialogMac::RunModal()
{
    awakeFromNib();
    return ui::runModal(*_window);
}

void KV2ProgressDialogMac::awakeFromNib()
{
    _progress->SetRange(0.0, 1.0);
    _progress->SetValue(0.0);
    // The title's text from the nib is the format for ProgressLine, so it is kept before the label
    // is blanked.
    _progressText = _title->Text();
    _title->SetText("");
    _window->SetLevel(ui::WindowLevel::Status);
    _window->Center();
    _window->MakeKeyAndOrderFront();
    double fraction = 0.0;
    // This poll only paints the starting state; its result is dropped because the modal loop that
    // onTimer would stop has not begun.
    Poll(fraction);
    _timer = KV2TimerMac::scheduledTimer(kPollSeconds, true, [this] { onTimer(); });
}

int KV2ProgressDialogMac::Poll(double& fraction)
{
    // Without a procedure the result is 0 and the caller's fraction stands, so the window stays up
    // until it is cancelled.
    const int result = _idleProc ? _idleProc(_idleContext, &fraction) : 0;
    setProgress(fraction);
    return result;
}

std::string KV2ProgressDialogMac::ProgressLine(double fraction) const
{
    char line[256];
    // Adding 0.5 rounds to the nearest percent: 0.426 gives 43.1, shown as 43. The format gets one
    // int, and a longer line is cut to 255 characters.
    std::snprintf(line, sizeof line, _progressText.c_str(), static_cast<int>(fraction * 100.0 + 0.5));
    return line;
}

void KV2ProgressDialogMac::setProgress(double fraction)
{
    _progress->SetValue(fraction);
    _title->SetText(ProgressLine(fraction));
    _window->DisplayNow();
}

void KV2ProgressDialogMac::onTimer()
{
    double fraction = 0.0;
    const int result = Poll(fraction);
    if (result != 0 || fraction >= 1.0) {
        _timer.reset();
        ui::stopModal(result);
    }
}

void KV2ProgressDialogMac::onCancel()
{
    _timer.reset();
    ui::stopModal(kKVProgressCanceled);
}

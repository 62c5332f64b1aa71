/*
 * Shows a small status window with a line of text during launch. Create loads and checks the nib,
 * SetMessage replaces the text and draws it at once, and MoveBack drops the window to the normal
 * level until Show raises it again. Closing or destroying the object takes the window off the
 * screen.
 */
#include "dialog/KV2LaunchProgressMac.h"

#include <cstdio>

#include "dialog/DialogNibs.h"
#include "ui/Builders.h"

std::unique_ptr<KV2LaunchProgressMac> KV2LaunchProgressMac::Create()
{
    DialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(DialogNibs::kLaunchProgress);
    // SetMessage uses _text unchecked, so it is required; a missing _progress does not fail the
    // load.
    if (!window || !window->Outlet("_text")) {
        std::fprintf(stderr, "failed to load KVLaunchProgressMac.nib\n");
        return nullptr;
    }
    return std::unique_ptr<KV2LaunchProgressMac>(new KV2LaunchProgressMac(std::move(window)));
}

KV2LaunchProgressMac::KV2LaunchProgressMac(std::unique_ptr<ui::Window> window)
    : _window(std::move(window)), _progress(_window->Outlet("_progress")), _text(_window->Outlet("_text"))
{
    awakeFromNib();
}

KV2LaunchProgressMac::~KV2LaunchProgressMac() { _window->OrderOut(); }

void KV2LaunchProgressMac::awakeFromNib()
{
    _window->SetLevel(ui::WindowLevel::Status);
    _window->Center();
    _window->SetOpacity(0.99);
}

void KV2LaunchProgressMac::Show()
{
    _window->SetLevel(ui::WindowLevel::Status);
    _window->MakeKeyAndOrderFront();
}

void KV2LaunchProgressMac::MoveBack() { _window->SetLevel(ui::WindowLevel::Normal); }

int KV2LaunchProgressMac::SetMessage(const char* text)
{
    _text->SetText(text);
    // The launch steps that follow keep the main thread busy: the text is drawn now.
    _window->Center();
    _window->DisplayNow();
    return 0;
}

void KV2LaunchProgressMac::Close() { _window->OrderOut(); }

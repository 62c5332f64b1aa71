#pragma once
// The launch progress window: a spinner and one line of text, floating at the status level while
// the filter starts. The launch sequence reaches it as its KVLaunchProgressWindow.

#include <memory>

#include "launch/KVLaunchProgressWindow.h"
#include "ui/Window.h"

class KV2LaunchProgressMac final : public KVLaunchProgressWindow {
public:
    // Null when the window cannot be loaded (a line on standard error says so).
    static std::unique_ptr<KV2LaunchProgressMac> Create();
    ~KV2LaunchProgressMac() override;

    void Show() override;
    void MoveBack() override;
    int SetMessage(const char* text) override;
    void Close() override;

    ui::Window& window() { return *_window; }

private:
    explicit KV2LaunchProgressMac(std::unique_ptr<ui::Window> window);
    void awakeFromNib();

    std::unique_ptr<ui::Window> _window;
    ui::Control* _progress;
    ui::Control* _text;
};

#pragma once
// An invisible modal window that ends its session as soon as it has become the key window.

#include <memory>

#include "ui/Timer.h"
#include "ui/Window.h"

class KV2AcknowledgeDialog {
public:
    // Null when the window cannot be loaded (a line on standard error says so).
    static std::unique_ptr<KV2AcknowledgeDialog> init();

    // Runs the fully transparent window modally until it has become key; its session's code.
    int doModal();

    ui::Window& window() { return *_window; }

private:
    explicit KV2AcknowledgeDialog(std::unique_ptr<ui::Window> window) : _window(std::move(window)) {}
    // Asks again on the next turn of the loop until the window is key.
    void dismiss();

    std::unique_ptr<ui::Window> _window;
    std::unique_ptr<ui::Timer> _dismiss;
};

// Shows and dismisses one acknowledge window; 0.
int DoAcknowledgeDialog();

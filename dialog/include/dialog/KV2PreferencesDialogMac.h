#pragma once
// The preferences window: the "Apply to" pop-up, OK and Cancel.

#include <memory>

#include "dialog/LumakMessageHandler.h"
#include "ui/Window.h"

class KV2PreferencesDialogMac {
public:
    // Null when the window cannot be loaded; the log says so.
    static std::unique_ptr<KV2PreferencesDialogMac> init();

    void setEventHandler(LumakMessageHandler* handler) { _eventHandler = handler; }
    // Runs the window modally: 1 OK, 2 Cancel (also the close box, Escape and a session nobody
    // can answer).
    int doModal();
    void onOKButton();
    void onCancelButton();

    ui::Control* applyToPopUpButton() const { return _applyToPopUpButton; }
    ui::Window& window() { return *_window; }

private:
    explicit KV2PreferencesDialogMac(std::unique_ptr<ui::Window> window);
    void Close(int result);

    std::unique_ptr<ui::Window> _window;
    ui::Control* _applyToPopUpButton;
    LumakMessageHandler* _eventHandler = nullptr;
    int _drc = 2;
};

#pragma once
// The new-category window: a name field, OK and Cancel. OK asks the event handler (126) whether
// the typed name is refused; a refused name beeps and keeps the window open.

#include <memory>

#include "dialog/LumakMessageHandler.h"
#include "ui/Window.h"

class KV2CreateCategoryDialogMac {
public:
    // Null when the window cannot be loaded; the log says so.
    static std::unique_ptr<KV2CreateCategoryDialogMac> init();

    void setEventHandler(LumakMessageHandler* handler) { _eventHandler = handler; }
    // 1 OK, 2 Cancel (also the close box, Escape and a session nobody can answer).
    int doModal();
    void onOKButton();
    void onCancelButton();

    ui::Control* categoryNameTextField() const { return _categoryNameTextField; }
    ui::Control* okButton() const { return _okButton; }
    ui::Window& window() { return *_window; }

private:
    explicit KV2CreateCategoryDialogMac(std::unique_ptr<ui::Window> window);
    void Close(int result);

    std::unique_ptr<ui::Window> _window;
    ui::Control* _categoryNameTextField;
    ui::Control* _okButton;
    LumakMessageHandler* _eventHandler = nullptr;
    int _drc = 2;
};

#pragma once
// The main dialog's window object: the window from the main nib with the six panes stacked
// below its navigator, in the order of KVMainDialogNibs::kPanes; a pane whose nib cannot be
// loaded is left out and the later ones move up. The window has no default button: Return
// belongs to the fields. The close box and Escape act as the Cancel button.

#include <memory>
#include <string_view>

#include "dialog/LumakMessageHandler.h"
#include "ui/CollapsibleViews.h"
#include "ui/Window.h"

class KV2MainDialogMac {
public:
    // Null when the main nib cannot be loaded; the log names the nib.
    static std::unique_ptr<KV2MainDialogMac> init();

    // Until a handler is set, no message is sent.
    void setEventHandler(LumakMessageHandler* handler) { _eventHandler = handler; }

    ui::Window& window() { return *_window; }
    LMWCollapsiblePanesView& collapsiblePanesView() { return _collapsiblePanesView; }
    // The control bound to an outlet of the main nib or of a loaded pane; null for none.
    ui::Control* Outlet(std::string_view name) const;

    // Message 1; only an answer of 1 closes the window and makes the dialog's result cancel.
    void onCancelButton();
    // 1 apply, 2 cancel; 0 until an action sets it.
    int drc() const { return _drc; }

private:
    explicit KV2MainDialogMac(std::unique_ptr<ui::Window> window);
    void appendPanes();

    std::unique_ptr<ui::Window> _window;
    LMWCollapsiblePanesView _collapsiblePanesView;
    LumakMessageHandler* _eventHandler = nullptr;
    int _drc = 0;
};

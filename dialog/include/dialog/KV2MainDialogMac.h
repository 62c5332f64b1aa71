#pragma once
// The main dialog's window object: the window from the main nib with the six panes stacked
// below its navigator, in the order of KVMainDialogNibs::kPanes; a pane whose nib cannot be
// loaded is left out and the later ones move up. The window has no default button: Return
// belongs to the fields. The close box and Escape act as the Cancel button.

#include <memory>
#include <string>
#include <string_view>

#include "dialog/KV2NavViewMac.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/LumakMessageHandler.h"
#include "engine/LumakImageUtils.h"
#include "pluginapi/PITypes.h"
#include "ui/CollapsibleViews.h"
#include "ui/Window.h"

class KV2MainDialogMac {
public:
    // Null when the main nib cannot be loaded; the log names the nib.
    static std::unique_ptr<KV2MainDialogMac> init();

    // Until a handler is set, no message is sent. The preview and navigator panes send to it too.
    void setEventHandler(LumakMessageHandler* handler);

    ui::Window& window() { return *_window; }
    // The GL panes of the preview and the navigator; null when no GL context could be made.
    KV2PreviewViewMac* previewView() const { return _previewView.get(); }
    KV2NavViewMac* navView() const { return _navView.get(); }
    LMWCollapsiblePanesView& collapsiblePanesView() { return _collapsiblePanesView; }
    // The control bound to an outlet of the main nib or of a loaded pane; null for none.
    ui::Control* Outlet(std::string_view name) const;

    // Message 1; only an answer of 1 closes the window and makes the dialog's result cancel.
    void onCancelButton();
    // 1 apply, 2 cancel; 0 until an action sets it.
    int drc() const { return _drc; }

    // What the controller drives. The window's run and menus fill these in; until then they
    // keep the state the controller set, so that it can be read back.
    int doModal();
    void doAutoPilot();
    void endModal();
    void setOpacity(float alpha);
    const std::string& windowTitle() const { return _windowTitle; }
    void setWindowTitle(const std::string& title);
    // Window coordinates with a top-left origin.
    VPoint currentMouse() const;
    int blurShapePreviewRadius() const;
    void updateBlurShapePreview(const LumakImageUtils::ShapeBlurTable* table);
    void updateMotionTitle(int versionIndex);
    void enableUndo(bool enable);
    void enableRedo(bool enable);
    void setGridModeMenuItemCheck(int gridMode);
    void setBugOpacityMenuItemCheck(int item);
    void setDocNameInMenu(const std::string& text);
    bool isNavigatorPaneExpanded() const;

private:
    explicit KV2MainDialogMac(std::unique_ptr<ui::Window> window);
    void appendPanes();
    void makeGLPanes();

    std::unique_ptr<ui::Window> _window;
    LMWCollapsiblePanesView _collapsiblePanesView;
    std::unique_ptr<KV2PreviewViewMac> _previewView;
    std::unique_ptr<KV2NavViewMac> _navView;
    LumakMessageHandler* _eventHandler = nullptr;
    int _drc = 0;
    std::string _windowTitle;
    int _motionTitleIndex = 0;
    bool _undoEnabled = false;
    bool _redoEnabled = false;
    int _gridModeCheck = -1;
    int _bugOpacityCheck = -1;
    std::string _docNameInMenu;
};

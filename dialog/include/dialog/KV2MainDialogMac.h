#pragma once
// The main dialog's window object: the window from the main nib with the preview and navigator
// panes in their wells and the six panes stacked in a scroll area below the navigator, in the
// order of KVMainDialogNibs::kPanes (a pane whose nib cannot be loaded is left out and the later
// ones move up). It forwards every control action, menu command and key equivalent as a numbered
// message to its handler (KV2MainDialogActions), runs the dialog's modal session with its own
// menu bar while the host allows one, and keeps the window frame and the panes' states in the
// filter's preferences. The window has no default button: Return belongs to the fields. The
// close box and Escape act as the Cancel button.
//
// Messages 130 and 131 answer a plat::Plist made with new (a string, the data of an image) or 0;
// the window object deletes it.

#include <memory>
#include <string>
#include <string_view>

#include "dialog/KV2MainDialogContentView.h"
#include "dialog/KV2NavViewMac.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/LumakMessageHandler.h"
#include "engine/LumakImageUtils.h"
#include "platform/PropertyList.h"
#include "platform/RasterImage.h"
#include "pluginapi/PITypes.h"
#include "ui/CollapsibleViews.h"
#include "ui/Menu.h"
#include "ui/ScrollView.h"
#include "ui/Timer.h"
#include "ui/Window.h"

struct KV2Action;

class KV2MainDialogMac : public ui::MenuTarget, public LMWCollapsibleViewDelegate {
public:
    // Null when the main nib cannot be loaded or the GL panes cannot be made; the log says which.
    static std::unique_ptr<KV2MainDialogMac> init();
    // The answer of message 130 or 131: the value made with new and passed as the long, which the
    // window object takes back and deletes; 0 is none.
    static long answerWith(plat::Plist value);
    static std::unique_ptr<plat::Plist> takeAnswer(long answer);
    ~KV2MainDialogMac() override;

    // Until a handler is set, no message is sent. The preview and navigator panes get it too.
    void setEventHandler(LumakMessageHandler* handler);

    ui::Window& window() { return *_window; }
    LMWCollapsiblePanesView& collapsiblePanesView() { return _collapsiblePanesView; }
    LMWScrollView& panesScrollView() { return _panesScrollView; }
    LMWCollapsibleView& collapsibleNavigatorPane() { return *_collapsibleNavigatorPane; }
    ui::Control* previewWell() const { return Outlet("_previewWell"); }
    KV2PreviewViewMac* previewView() const { return _previewView.get(); }
    KV2NavViewMac* navView() const { return _navView.get(); }
    ui::Menu& presetsListMenu() { return *_presetsListMenu; }
    // The own menu bar while doModal runs with it; null otherwise.
    ui::MenuBar* menuBar() const { return _menuBar.get(); }
    KV2MainDialogContentView& contentView() { return _contentView; }
    // The control bound to an outlet of the main nib or of a loaded pane; null for none.
    ui::Control* Outlet(std::string_view name) const;
    // A menu item of the own menu bar; null without it.
    ui::MenuItem* MenuOutlet(std::string_view name) const;

    // The actions (KV2MainDialogActions) by name, as a control, menu item or command sends them;
    // false when the window object does not perform it.
    bool performAction(std::string_view name, ui::Control* sender = nullptr);
    void onCancelButton() { performAction("onCancelButton:"); }
    // 1 apply, 2 cancel; 0 until an action sets it.
    int drc() const { return _drc; }

    // Menu commands by command ID: false for an ID outside the table, 'undo' while undo is not
    // enabled, 'ok  ' while the Apply button is disabled, and an action nothing performed.
    bool handleMenuCommand(const ui::MenuCommand& command);
    const KV2Action* actionForCommand(const ui::MenuCommand& command) const;
    bool validateMenuItem(const ui::MenuItem& item) override;
    bool performMenuItem(ui::MenuItem& item) override;
    int menuItemIndex() const { return _menuItemIndex; }

    // The modal run: 1 apply, 2 cancel, 0 when the session ended without either.
    int doModal();
    // Playback without a modal loop: stops the cursor timer; the window is never shown.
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
    bool undoMenuEnabled() const { return _undoMenuEnabled; }
    void setGridModeMenuItemCheck(int gridMode);
    void setBugOpacityMenuItemCheck(int item);
    void setDocNameInMenu(const std::string& text);
    bool isNavigatorPaneExpanded() const;

    // Pane 1 is the navigator, 2 to 7 the panes of the stack: message 129, then the toggle.
    void toggleCollapsiblePane(int paneNumber);
    void setFocusBugOpacity(int index);
    void setFocusBugGridState(int state);
    bool collapsibleView(LMWCollapsibleView& view, const ui::RectF& frame, bool expanding) override;

    // The presets list's hover preview and tooltips.
    void mouseEntered(int row);
    void mouseExited();
    void hidePreviewShowNavView();
    bool navViewRestorePending() const { return _navViewDisplayTimer != nullptr; }
    std::string toolTipForRow(int row);
    // Draws the focus-bug list's on/off cell of the row.
    void willDisplayOnOffCell(int row, ui::Canvas& canvas, const ui::RectF& rowRect);
    // The cursor timer's tick.
    void refreshCursor();
    bool cursorTimerRunning() const { return _cursorTimer != nullptr; }

private:
    explicit KV2MainDialogMac(std::unique_ptr<ui::Window> window);
    bool makeGLViews();
    void appendPanes();
    void stylePanes();
    void setUpLists();
    void bindControls();
    void restoreWindowFrame();
    void installMenuBar();
    void removeMenuBar();
    void restorePaneStates();
    void storePaneStates();
    void markGridMode();
    void markBugOpacity();
    void cancelNavViewDisplayTimer();
    void animateNavigator(LMWCollapsibleView& navigator, const ui::RectF& targetFrame);
    long send(int message, long value = 0, double extra = 0.0) const;
    long actionValue(const KV2Action& action, ui::Control* sender, bool& send);
    bool performEdit(long command);

    std::unique_ptr<ui::Window> _window;
    KV2MainDialogContentView _contentView{this};
    LMWCollapsiblePanesView _collapsiblePanesView;
    LMWScrollView _panesScrollView;
    std::unique_ptr<LMWCollapsibleView> _collapsibleNavigatorPane;
    std::unique_ptr<KV2PreviewViewMac> _previewView;
    std::unique_ptr<KV2NavViewMac> _navView;
    std::unique_ptr<ui::Menu> _presetsListMenu;
    std::unique_ptr<ui::MenuBar> _menuBar;
    std::unique_ptr<ui::Timer> _cursorTimer;
    std::unique_ptr<ui::Timer> _navViewDisplayTimer;
    LumakMessageHandler* _eventHandler = nullptr;
    bool _mouseRectsAreSetup = false;
    int _menuItemIndex = 0;
    int _drc = 0;
    std::string _windowTitle;
    std::string _undoMenuText;
    std::string _redoMenuText;
    bool _undoMenuEnabled = false;
    int m_selectedGridModeMenuItem = -1;
    int m_selectedBugOpacityMenuItem = -1;
    plat::RasterImage _eyeOnImage;
    plat::RasterImage _eyeOffImage;
    std::string _blurMotionTitleText;
    int _notificationToken = -1;
    int _expandToken = -1;
    // The menu outlets of "KestrovaneCocoaMenu", while the own menu bar is installed.
    ui::MenuItem* _documentMenuItem = nullptr;
    ui::MenuItem* _applyMenuItem = nullptr;
    ui::MenuItem* _undoMenuItem = nullptr;
    ui::MenuItem* _redoMenuItem = nullptr;
};

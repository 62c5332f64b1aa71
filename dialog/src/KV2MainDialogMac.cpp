/*
 * Runs the main dialog: it builds the window from nibs, ties controls and menus to named rows of
 * the action table, and turns them into numbered messages for the event handler. init makes the
 * window and then the two OpenGL views; doModal restores the pane states, runs the loop and stores
 * the states again. Control actions go straight to performAction, while menu and host commands
 * first pass the gates in actionForCommand. An answer from the handler is a long, which for some
 * messages carries an owned plist.
 */
#include "dialog/KV2MainDialogMac.h"

#include <algorithm>
#include <cstdlib>

#include "dialog/KV2FrameworkImages.h"
#include "dialog/KV2ListCells.h"
#include "dialog/KV2MainDialogActions.h"
#include "dialog/KV2MainWindowFrame.h"
#include "dialog/KV2TimerMac.h"
#include "dialog/KVAutoSizeHierListViewWrapper.h"
#include "dialog/KVMainDialogNibs.h"
#include "dialog/LumakNativeControls.h"
#include "launch/DoMainDialog.h"
#include "platform/HostCommands.h"
#include "platform/ImageSource.h"
#include "shared/KVFilterBuild.h"
#include "shared/KVPreferences.h"
#include "shared/LumakErrors.h"
#include "shared/LumakLogMark.h"
#include "ui/Builders.h"
#include "ui/Modal.h"
#include "ui/Notifications.h"
#include "ui/Painters.h"

namespace {

// These messages are sent from the code below and not through the table's message column. For
// apply, cancel and pane toggling the table shows numbers too, but performAction uses these
// constants, so changing the table alone has no effect.
constexpr int kApplyMessage = 0;
constexpr int kCancelMessage = 1;
constexpr int kCursorMessage = 2;
constexpr int kOnOffMessage = 20;
constexpr int kBecameMainMessage = 128;
constexpr int kPaneToggleMessage = 129;
constexpr int kToolTipMessage = 130;
constexpr int kPresetPreviewMessage = 131;
constexpr int kMenuInstalledMessage = 133;
// Results that doModal returns through _drc. They are a separate set from the message numbers: 1
// is the apply result here but the cancel message above.
constexpr int kApplyResult = 1;
constexpr int kCancelResult = 2;

constexpr double kCursorSeconds = 0.25;
constexpr double kNavViewRestoreSeconds = 0.25;
constexpr double kNavigatorAnimationSeconds = 0.25;
// The pane of the stack that saving a preset opens: the options pane.
constexpr int kSavePresetPaneIndex = 2;
// Serves as the open navigator's height and as the top of the panes' scroll view, so that the two
// meet.
constexpr double kNavigatorHeight = 200.0;
constexpr int kPreviewPaneWidth = 640;
constexpr int kPreviewPaneHeight = 480;
constexpr int kNavPaneWidth = 300;
constexpr int kNavPaneHeight = 180;

constexpr const char* kMainWindowFrameKey = "MainWindowFrame";
constexpr const char* kNavigatorExpandedKey = "NavigatorExpandedState";

ui::Colour Grey(int level) { return {level, level, level}; }
const ui::Colour kToolbarFill = Grey(47);
const ui::Colour kWellFill = Grey(78);
const ui::Colour kStroke = Grey(142);
const ui::Colour kToolbarText = Grey(230);

// The integer value of a control: a field's leading integer, a slider's value truncated.
long IntegerValue(const ui::Control& control)
{
    // strtol stops at the first character that is no digit and gives 0 for text without a leading
    // number: "42%" reads as 42, "abc" as 0. Other controls lose their fraction, so 7.9 reads as
    // 7.
    if (control.Kind() == ui::ControlKind::NumberField || control.Kind() == ui::ControlKind::TextField)
        return std::strtol(control.Text().c_str(), nullptr, 10);
    return static_cast<long>(control.Value());
}

// The colour channels of image-file data (JPEG, PNG, TIFF), without alpha; empty when the data is
// no 8-bit grey or RGB image.
plat::RasterImage ImageFromData(const plat::Plist* data)
{
    // A null answer becomes an empty raster, which the test below turns away with the unsuitable
    // formats.
    plat::RasterImage raster = data ? LumakNativeImageView::DecodedImage(*data) : plat::RasterImage();
    const size_t colours = size_t(raster.ColourChannels());
    if (raster.depth != 8 || raster.samples.empty() || (colours != 1 && colours != 3))
        return {};
    const size_t pixels = size_t(raster.width) * raster.height;
    std::vector<uint8_t> opaque(pixels * colours);
    // Keeps the first colour bytes of each pixel and skips the rest. For RGB with alpha, pixel 2
    // is read from byte 8 and written at byte 6.
    for (size_t pixel = 0; pixel < pixels; ++pixel)
        std::copy_n(raster.samples.begin() + pixel * size_t(raster.channels), colours, opaque.begin() + pixel * colours);
    raster.samples = std::move(opaque);
    raster.channels = int(colours);
    return raster;
}

// A square of white grey samples.
plat::RasterImage WhiteSquare(uint32_t side)
{
    plat::RasterImage image;
    image.width = image.height = side;
    image.depth = 8;
    image.colourMode = plat::kColourModeGray;
    image.channels = 1;
    image.samples.assign(size_t(side) * side, 255);
    return image;
}

} // namespace

std::unique_ptr<KV2MainDialogMac> KV2MainDialogMac::init()
{
    KVMainDialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(KVMainDialogNibs::kMainDialog);
    if (!window) {
        LumakErrors::LogEntry("Could not load %s nib\n", KVMainDialogNibs::kMainDialog);
        return nullptr;
    }
    std::unique_ptr<KV2MainDialogMac> dialog(new KV2MainDialogMac(std::move(window)));
    // The constructor leaves the OpenGL views unset, so a dialog whose views cannot be made is
    // dropped here; its destructor copes with their absence.
    if (!dialog->makeGLViews())
        return nullptr;
    return dialog;
}

// Moves the value to the heap and returns its address as a long, so that it fits a message's
// answer. The receiver has to pass it to takeAnswer exactly once: not at all leaks it, twice frees
// it twice. This needs a long as wide as a pointer.
long KV2MainDialogMac::answerWith(plat::Plist value)
{
    return reinterpret_cast<long>(new plat::Plist(std::move(value)));
}

// Takes back a plist made by answerWith and owns it from then on. An answer of 0 becomes a null
// pointer, which callers test for. Any other number is taken for an address, so this suits only
// messages that answer with a plist.
std::unique_ptr<plat::Plist> KV2MainDialogMac::takeAnswer(long answer)
{
    return std::unique_ptr<plat::Plist>(reinterpret_cast<plat::Plist*>(answer));
}

// The order of steps matters: the panes are appended before the lists and bindings, because Outlet
// can find a pane's controls only once that pane is in the stack. The OpenGL views follow later,
// in makeGLViews.
KV2MainDialogMac::KV2MainDialogMac(std::unique_ptr<ui::Window> window)
    : _window(std::move(window)), _collapsiblePanesView(_window->Outlet("_collapsiblePanesView")),
      _panesScrollView(_window->Outlet("_panesScrollView"))
{
    _windowTitle = _window->Title();
    _window->SetCancelAction([this] { onCancelButton(); });
    // Nobody can answer the session any more (a test script played to its end): it ends as is.
    _window->SetUnattendedAction([] { ui::stopModal(0); });
    _window->SetBecameMainAction([this] { send(kBecameMainMessage); });
    _window->SetKeyEquivalentHandler(
        [this](int key, int modifiers) { return _contentView.performKeyEquivalent(key, modifiers); });

    // The navigator and the panes' scroll view share the column of the panes well.
    const double column = _window->Outlet("_panesWell")->FixedWidth();
    _collapsibleNavigatorPane = std::make_unique<LMWCollapsibleView>(*_window->Outlet("_collapsibleNavigatorPane"));
    _collapsibleNavigatorPane->expandedHeight = kNavigatorHeight;
    // With 700 units of content height the navigator takes 0 to 200 and the scroll view starts at
    // 200 and is 500 high. animateNavigator later moves this border and keeps the sum.
    _collapsibleNavigatorPane->setFrame({0, 0, column, kNavigatorHeight});
    _collapsibleNavigatorPane->setName("Navigator");
    _collapsibleNavigatorPane->setDelegate(this);
    _panesScrollView.setFrame({0, kNavigatorHeight, column, _window->ContentHeight() - kNavigatorHeight});

    appendPanes();
    stylePanes();
    setUpLists();
    bindControls();
    // This hidden title supplies text: updateMotionTitle copies it into the motion title for a
    // non-zero version index. The motion title's own text is saved next, so that index 0 can bring
    // it back.
    Outlet("_irisQualityTitle")->SetHidden(true);
    _blurMotionTitleText = Outlet("_blurMotionTitle")->Text();
    Outlet("_presetImageView")->SetHidden(true);
    restoreWindowFrame();
    const plat::RasterImage logo = kv2_bundleImageNamed("logo");
    if (!logo.samples.empty()) {
        ui::Control* button = Outlet("_logoButton");
        button->SetFixedSize(int(logo.width), int(logo.height));
        button->SetImage(logo);
    }
    // Repeats until doModal's loop ends, doAutoPilot is called or the dialog is destroyed. The
    // callback captures this, so the timer must not outlive the dialog.
    _cursorTimer = KV2TimerMac::scheduledTimer(kCursorSeconds, true, [this] { refreshCursor(); });
    // The notification names its list by address, so one about another list leaves the flag alone.
    _notificationToken = ui::AddObserver(kLMNotificationMouseRectsCleared, [this](const std::string&, const void* list) {
        if (list == Outlet("_presetsList"))
            _mouseRectsAreSetup = false;
    });
    // A category that opened has its rows' rectangles set up at once.
    _expandToken = ui::AddObserver(kOutlineViewItemDidExpandNotification, [this](const std::string&, const void* list) {
        if (list == Outlet("_presetsList"))
            _mouseRectsAreSetup = true;
    });
}

KV2MainDialogMac::~KV2MainDialogMac()
{
    _cursorTimer.reset();
    // A restore left pending must not fire on a window that is gone.
    cancelNavViewDisplayTimer();
    // The observers capture this as well and would otherwise be called on a destroyed dialog.
    ui::RemoveObserver(_notificationToken);
    ui::RemoveObserver(_expandToken);
    removeMenuBar();
    // Clears the handler in both OpenGL views too, since they are destroyed after this body and
    // must not reach it on the way.
    setEventHandler(nullptr);
}

bool KV2MainDialogMac::makeGLViews()
{
    std::string error;
    std::unique_ptr<ui::GLPane> preview = ui::GLPane::Create(kPreviewPaneWidth, kPreviewPaneHeight, error);
    std::unique_ptr<ui::GLPane> navigator =
        preview ? ui::GLPane::Create(kNavPaneWidth, kNavPaneHeight, error) : nullptr;
    // The navigator is tried only after the preview has been made, so one null test covers a
    // failure of either.
    if (!navigator) {
        LumakErrors::LogEntry("KV2MainDialogMac> the dialog's OpenGL panes cannot be made: %s\n", error.c_str());
        return false;
    }
    // Placing comes first, because the moves below leave both local pointers null.
    preview->PlaceInto(*Outlet("_previewView"));
    navigator->PlaceInto(*Outlet("_navView"));
    _previewView = std::make_unique<KV2PreviewViewMac>(std::move(preview));
    _navView = std::make_unique<KV2NavViewMac>(std::move(navigator));
    _previewView->setMakeSelfFirstResponderOnMouseEntered(true);
    _previewView->Pane()->TakeFocus();
    // Passes on a handler that was set before the views existed; later changes arrive through
    // setEventHandler.
    _previewView->SetEventHandler(_eventHandler);
    _navView->SetEventHandler(_eventHandler);
    return true;
}

void KV2MainDialogMac::setEventHandler(LumakMessageHandler* handler)
{
    _eventHandler = handler;
    if (_previewView)
        _previewView->SetEventHandler(handler);
    if (_navView)
        _navView->SetEventHandler(handler);
}

void KV2MainDialogMac::appendPanes()
{
    // A nib that fails to load is logged and the others still follow. Elsewhere panes are known by
    // their place in this order, as in kSavePresetPaneIndex and the pane numbers of the menu, so
    // reordering kPanes changes what those reach.
    for (const char* name : KVMainDialogNibs::kPanes) {
        if (LMWCollapsibleView* pane = _collapsiblePanesView.appendCollapsibleViewFromNibNamed(name, this))
            pane->setDelegate(this);
        else
            LumakErrors::LogEntry("Could not load %s nib\n", name);
    }
}

void KV2MainDialogMac::stylePanes()
{
    Outlet("_toolbarView")->addPainter(LMWToolbarPainter::painterWithFillColor(kToolbarFill, kStroke));
    Outlet("_showPreviewCheckBox")->SetTextColour(kToolbarText);
    Outlet("_spacerView")->addPainter(LMWSpacerPainter::painterWithColor(kStroke));
    Outlet("_panesWell")->addPainter(LMWFrameRectPainter::painterWithColor(kStroke));
    Outlet("_collapsibleNavigatorPane")->removeAllPainters();
    Outlet("_navigatorWell")->addPainter(LMWFillRectPainter::painterWithColor(kWellFill));
    Outlet("_navigatorWell")->addPainter(LMWFrameRectPainter::painterWithColor(kStroke));
    Outlet("_previewWell")->addPainter(LMWFrameRectPainter::painterWithColor(kStroke));
    if (ui::Control* bar = Outlet("_apertureBottomMarginView")) {
        // The dividers stand at one and two bar heights, which makes square cells: a height of 24
        // puts them at x = 24 and x = 48. A bar without a fixed height counts as 24 high.
        const double h = bar->FixedHeight() > 0 ? bar->FixedHeight() : 24.0;
        bar->addPainter(LMWFrameRectPainter::painterWithColor(kStroke));
        bar->addPainter(LMWLinePainter::painterWithColor(kStroke, {h, 1}, {h, h}));
        bar->addPainter(LMWLinePainter::painterWithColor(kStroke, {2 * h, 1}, {2 * h, h}));
    }
    if (ui::Control* bar = Outlet("_presetsBottomMarginView")) {
        bar->addPainter(LMWFrameRectPainter::painterWithColor(kStroke));
        bar->addPainter(LMWLinePainter::painterWithColor(kStroke, {26, 1}, {26, 24}));
        bar->addPainter(LMWLinePainter::painterWithColor(kStroke, {52, 1}, {52, 24}));
    }
}

void KV2MainDialogMac::setUpLists()
{
    _eyeOnImage = kv2_bundleImageNamed("eye_on");
    _eyeOffImage = kv2_bundleImageNamed("eye_off");
    if (ui::Control* bugs = Outlet("_apertureList")) {
        // The column has to hold the wider of the two images, so that switching a row on or off
        // never needs another width.
        const int eyeWidth = int(std::max(_eyeOnImage.width, _eyeOffImage.width));
        bugs->SetLeadingColumnWidth(eyeWidth + KV2OnOffButtonCell::kImageInset + 4);
        bugs->SetRowPainter(
            [this](int row, ui::Canvas& canvas, const ui::RectF& rect) { willDisplayOnOffCell(row, canvas, rect); });
    }
    for (const char* list : {"_apertureList", "_presetsList"}) {
        if (ui::Control* control = Outlet(list))
            control->addPainter(LMWFillRectPainter::painterWithColor(kWellFill));
    }
    _presetsListMenu = std::make_unique<ui::Menu>("Presets");
    KVMainDialogNibs::BuildPresetsListMenu(*_presetsListMenu);
    _presetsListMenu->SetTarget(this);
    if (ui::Control* presets = Outlet("_presetsList")) {
        // The list is given a bare pointer while the dialog owns the menu, so the menu has to stay
        // alive as long as the list may open it.
        presets->SetContextMenu(_presetsListMenu.get());
        presets->SetHoverObserver([this](ui::Control&, int row, bool entered) {
            if (entered)
                mouseEntered(row);
            else
                mouseExited();
        });
        presets->SetToolTipSource([this](int row) { return toolTipForRow(row); });
    }
}

void KV2MainDialogMac::bindControls()
{
    for (const KV2ControlBinding& binding : KV2MainDialogActions::ControlBindings()) {
        ui::Control* control = Outlet(binding.outlet);
        // An outlet that no loaded nib provides is passed over, so one missing control or pane
        // does not stop the others from being wired.
        if (!control)
            continue;
        // The lambda keeps its own copy of the name, and performAction looks it up again at each
        // click.
        const std::string action(binding.action);
        control->SetAction([this, action](ui::Control& sender) { performAction(action, &sender); });
        if (!binding.doubleAction.empty()) {
            const std::string doubleAction(binding.doubleAction);
            control->SetDoubleAction(
                [this, doubleAction](ui::Control& sender) { performAction(doubleAction, &sender); });
        }
    }
}

// Searches the window first and then each pane in stack order, so a name found in both means the
// window's control. Nothing is cached: each call searches again, and null means that no nib has
// the name.
ui::Control* KV2MainDialogMac::Outlet(std::string_view name) const
{
    if (ui::Control* control = _window->Outlet(name))
        return control;
    for (int index = 0; index < _collapsiblePanesView.numberOfPanes(); ++index) {
        if (ui::Control* control = _collapsiblePanesView.collapsibleViewAtIndex(index)->content().Outlet(name))
            return control;
    }
    return nullptr;
}

ui::MenuItem* KV2MainDialogMac::MenuOutlet(std::string_view name) const
{
    return _menuBar ? _menuBar->Outlet(name) : nullptr;
}

long KV2MainDialogMac::send(int message, long value, double extra) const
{
    return LumakMessageHandler::Send(_eventHandler, message, value, extra);
}

// ---- Actions ---------------------------------------------------------------------------------

long KV2MainDialogMac::actionValue(const KV2Action& action, ui::Control* sender, bool& sendIt)
{
    // The outlet is looked up afresh each time. A missing outlet or a null sender gives the value
    // 0, and the message is still sent.
    ui::Control* outlet = action.outlet ? Outlet(action.outlet) : nullptr;
    switch (action.value) {
    case KV2ActionValue::Zero:
        return 0;
    case KV2ActionValue::Constant:
        return action.constant;
    case KV2ActionValue::SenderValue:
        return sender ? IntegerValue(*sender) : 0;
    case KV2ActionValue::SenderIndex:
        return sender ? sender->SelectedIndex() : 0;
    case KV2ActionValue::SenderOn:
        return sender && sender->Value() != 0.0 ? 1 : 0;
    case KV2ActionValue::OutletValue:
        return outlet ? IntegerValue(*outlet) : 0;
    case KV2ActionValue::OutletIndex:
    case KV2ActionValue::SelectedRow:
        return outlet ? outlet->SelectedIndex() : 0;
    case KV2ActionValue::OutletStateOn:
        // Only exactly 1.0 counts as on here, whereas SenderOn takes any value other than 0: 0.5
        // would be off here and on there.
        return outlet && outlet->Value() == 1.0 ? 1 : 0;
    case KV2ActionValue::LimitedTwin: {
        if (!outlet)
            return 0;
        const int limited = KV2MainDialogActions::LimitedTwinValue(IntegerValue(*outlet));
        const ui::Control* twin = Outlet(action.twin);
        // Typing 150 gives 100. If the twin slider already stands at 100, nothing is sent; if it
        // stands at 80, the message goes out with 100. The field is rewritten to the limited
        // number either way, and without a twin the message is always sent.
        sendIt = !twin || limited != IntegerValue(*twin);
        outlet->SetText(std::to_string(limited));
        return limited;
    }
    }
    return 0;
}

// Carries out one named action. It returns false for an unknown name, for the kind Unperformed and
// for an edit that no field took. Kinds that return inside the switch send their own messages or
// none, while those that break go on to the common send at the end. The sender may be null, as for
// a menu command.
bool KV2MainDialogMac::performAction(std::string_view name, ui::Control* sender)
{
    const KV2Action* action = KV2MainDialogActions::Find(name);
    if (!action)
        return false;
    switch (action->kind) {
    case KV2ActionKind::Apply:
        // A non-zero answer gives the apply result and 0 gives the cancel result; the dialog
        // closes in both cases.
        _drc = send(kApplyMessage) != 0 ? kApplyResult : kCancelResult;
        ui::stopModal(_drc);
        _window->OrderOut();
        return true;
    case KV2ActionKind::Cancel:
        // The handler decides whether the dialog may close: any answer other than 1 leaves it
        // open, though the action still counts as handled.
        if (send(kCancelMessage) == 1) {
            LumakErrors::LogEntry("%s\n", kLumakUserCancelledEntry);
            _drc = kCancelResult;
            ui::stopModal(_drc);
            _window->OrderOut();
        }
        return true;
    case KV2ActionKind::PanZoomDoubleClick:
        // Only the pan and zoom buttons have a message for the double click; the other mode
        // buttons bound to this action send nothing.
        if (sender == Outlet("_panModeButton"))
            send(79);
        else if (sender == Outlet("_zoomModeButton"))
            send(77);
        return true;
    case KV2ActionKind::BlurVersion:
        // The title changes at once, and the break then lets the common code send the same index.
        updateMotionTitle(sender ? sender->SelectedIndex() : 0);
        break;
    case KV2ActionKind::SavePreset:
        // Tested first because a toggle would close a pane that is already open. The message goes
        // out afterwards in either case.
        if (LMWCollapsibleView* options = _collapsiblePanesView.collapsibleViewAtIndex(kSavePresetPaneIndex);
            options && !options->isExpanded())
            _collapsiblePanesView.togglePaneAtIndex(kSavePresetPaneIndex);
        break;
    case KV2ActionKind::Opacity:
        // With constant 0 the stored menu index decides: choosing the item with index 3 sends 60
        // percent, just as "onFocusBugOpacity60:" does with its constant 3.
        setFocusBugOpacity(action->constant != 0 ? int(action->constant) : _menuItemIndex);
        return true;
    case KV2ActionKind::Grid:
        setFocusBugGridState(action->constant != 0 ? int(action->constant) : _menuItemIndex);
        return true;
    case KV2ActionKind::Pane:
        toggleCollapsiblePane(action->constant != 0 ? int(action->constant) : _menuItemIndex);
        return true;
    case KV2ActionKind::Edit:
        return performEdit(action->constant);
    case KV2ActionKind::Unperformed:
        return false;
    case KV2ActionKind::Message:
        break;
    }
    bool sendIt = true;
    const long value = actionValue(*action, sender, sendIt);
    // A list selection also passes the clicked column, so the handler can tell which part of the
    // row was hit.
    const double extra = action->value == KV2ActionValue::SelectedRow && Outlet(action->outlet)
                             ? Outlet(action->outlet)->ClickedColumn()
                             : 0.0;
    if (sendIt)
        send(action->message, value, extra);
    // The action counts as handled even when the limited value matched its twin and nothing was
    // sent.
    return true;
}

bool KV2MainDialogMac::performEdit(long command)
{
    // The window's focused control wins; otherwise the panes are asked in order until one has a
    // focused control.
    ui::Control* field = _window->FocusedControl();
    for (int index = 0; index < _collapsiblePanesView.numberOfPanes() && !field; ++index)
        field = _collapsiblePanesView.collapsibleViewAtIndex(index)->content().FocusedControl();
    return field && field->PerformEdit(static_cast<ui::EditCommand>(command));
}

// Sends the percentage, while the menu's check mark goes by the index from 1 to 5.
void KV2MainDialogMac::setFocusBugOpacity(int index) { send(8, KV2MainDialogActions::OpacityPercent(index)); }

// Sends the state unchanged, with 1 for auto, 2 for on and 3 for off, the same order that
// markGridMode uses.
void KV2MainDialogMac::setFocusBugGridState(int state) { send(10, state); }

// ---- Menus -----------------------------------------------------------------------------------

const KV2Action* KV2MainDialogMac::actionForCommand(const ui::MenuCommand& command) const
{
    const KV2Command* found = KV2MainDialogActions::FindCommand(command.commandID);
    if (!found)
        return nullptr;
    // A shut gate looks like an unknown command to the caller, so handleMenuCommand returns false
    // and performs nothing.
    if (found->gate == KV2CommandGate::UndoEnabled && !_undoMenuEnabled)
        return nullptr;
    if (found->gate == KV2CommandGate::HostPreferences && !KVFilterBuild::Current().answersPreferencesCommand)
        return nullptr;
    if (found->gate == KV2CommandGate::ApplyEnabled) {
        const ui::Control* apply = Outlet("_applyButton");
        // A missing Apply button counts as a disabled one.
        if (!apply || !apply->IsEnabled())
            return nullptr;
    }
    return KV2MainDialogActions::Find(found->action);
}

bool KV2MainDialogMac::handleMenuCommand(const ui::MenuCommand& command)
{
    const KV2Action* action = actionForCommand(command);
    if (!action)
        return false;
    // Has to be stored before performAction, which reads it for the rows whose constant is 0.
    _menuItemIndex = command.menuItemIndex;
    return performAction(action->name);
}

bool KV2MainDialogMac::validateMenuItem(const ui::MenuItem& item)
{
    // The item is known by its address. Without a menu bar _applyMenuItem is null and no item
    // matches.
    if (&item == _applyMenuItem) {
        const ui::Control* apply = Outlet("_applyButton");
        return apply && apply->IsEnabled();
    }
    return true;
}

bool KV2MainDialogMac::performMenuItem(ui::MenuItem& item)
{
    // An item with a command code passes the gates; one without a code runs its action directly by
    // name.
    if (item.Command().commandID != 0)
        return handleMenuCommand(item.Command());
    return !item.Action().empty() && performAction(item.Action());
}

void KV2MainDialogMac::installMenuBar()
{
    _menuBar = ui::LoadMenuNib(KVMainDialogNibs::kMenu);
    if (!_menuBar) {
        LumakErrors::LogEntry("Could not load %s nib\n", KVMainDialogNibs::kMenu);
        return;
    }
    _menuBar->SetTarget(this);
    _documentMenuItem = _menuBar->Outlet("_documentMenuItem");
    _applyMenuItem = _menuBar->Outlet("_applyMenuItem");
    _undoMenuItem = _menuBar->Outlet("_undoMenuItem");
    _redoMenuItem = _menuBar->Outlet("_redoMenuItem");
    // The titles are kept because one item shows both texts: enableUndo and enableRedo put the
    // saved ones back.
    if (_undoMenuItem)
        _undoMenuText = _undoMenuItem->Title();
    if (_redoMenuItem) {
        _redoMenuText = _redoMenuItem->Title();
        // The Undo item serves both.
        _redoMenuItem->Owner().RemoveItem(*_redoMenuItem);
        _redoMenuItem = nullptr;
    }
    _window->SetMenuBar(_menuBar.get());
    // The two calls below then set the check marks from the stored choices, including those made
    // before there was a menu bar.
    send(kMenuInstalledMessage);
    markGridMode();
    markBugOpacity();
}

void KV2MainDialogMac::removeMenuBar()
{
    if (!_menuBar)
        return;
    // The window holds a plain pointer to the bar, and the item pointers lead into it, so all of
    // them are cleared before the bar is destroyed.
    _window->SetMenuBar(nullptr);
    _documentMenuItem = _applyMenuItem = _undoMenuItem = _redoMenuItem = nullptr;
    _menuBar.reset();
}

// Shares both the menu item and the enabled flag with enableRedo, so whichever is called last
// decides. enableUndo(true) followed by enableRedo(true) leaves the item enabled under the redo
// title.
void KV2MainDialogMac::enableUndo(bool enable)
{
    if (!_undoMenuText.empty() && _undoMenuItem)
        _undoMenuItem->SetTitle(_undoMenuText);
    _undoMenuEnabled = enable;
}

void KV2MainDialogMac::enableRedo(bool enable)
{
    if (!_redoMenuText.empty() && _undoMenuItem)
        _undoMenuItem->SetTitle(_redoMenuText);
    _undoMenuEnabled = enable;
}

void KV2MainDialogMac::setGridModeMenuItemCheck(int gridMode)
{
    // Stored even without a menu bar, where the marking finds no items and does nothing.
    m_selectedGridModeMenuItem = gridMode;
    markGridMode();
}

void KV2MainDialogMac::setBugOpacityMenuItemCheck(int item)
{
    m_selectedBugOpacityMenuItem = item;
    markBugOpacity();
}

void KV2MainDialogMac::markGridMode()
{
    static constexpr const char* kItems[] = {"_focusBugGridAutoMenuItem", "_focusBugGridOnMenuItem",
                                             "_focusBugGridOffMenuItem"};
    // Modes count from 1 and the array from 0, so mode 2 checks the item for on and unchecks the
    // other two. A mode outside 1 to 3 unchecks all three.
    for (int mode = 1; mode <= 3; ++mode) {
        if (ui::MenuItem* item = MenuOutlet(kItems[mode - 1]))
            item->SetChecked(m_selectedGridModeMenuItem == mode);
    }
}

void KV2MainDialogMac::markBugOpacity()
{
    static constexpr const char* kItems[] = {"_focusBugOpacity100MenuItem", "_focusBugOpacity80MenuItem",
                                             "_focusBugOpacity60MenuItem", "_focusBugOpacity40MenuItem",
                                             "_focusBugOpacity20MenuItem"};
    // Every item is visited, so the earlier check mark goes away as the new one is set.
    for (int index = 1; index <= 5; ++index) {
        if (ui::MenuItem* item = MenuOutlet(kItems[index - 1]))
            item->SetChecked(m_selectedBugOpacityMenuItem == index);
    }
}

void KV2MainDialogMac::setDocNameInMenu(const std::string& text)
{
    if (_documentMenuItem)
        _documentMenuItem->SetTitle(text);
}

// ---- Modal run and preferences --------------------------------------------------------------

void KV2MainDialogMac::restoreWindowFrame()
{
    KVPreferences preferences;
    plat::Plist value;
    std::string text;
    // The saved frame is used only if the preference is read, holds a string and is accepted by
    // Parse for the present screen; otherwise the window is centred.
    const std::optional<ui::RectF> frame =
        preferences.getString(kMainWindowFrameKey, value) == 0 && value.getString(text)
            ? KV2MainWindowFrame::Parse(text, ui::Window::ScreenRect())
            : std::nullopt;
    if (frame)
        _window->SetFrame(*frame);
    else
        _window->Center();
}

void KV2MainDialogMac::restorePaneStates()
{
    KVPreferences preferences;
    bool expanded = true;
    // Only a stored false on an open pane toggles it, so without a saved value the navigator stays
    // as it was built.
    if (preferences.getBool(kNavigatorExpandedKey, expanded) == 0 && !expanded && isNavigatorPaneExpanded())
        _collapsibleNavigatorPane->toggleExpanded();
    for (int index = 0; index < _collapsiblePanesView.numberOfPanes(); ++index) {
        const LMWCollapsibleView* pane = _collapsiblePanesView.collapsibleViewAtIndex(index);
        // Set again on each pass, because getBool may have written the previous pane's state into
        // it.
        expanded = true;
        if (preferences.getBool(pane->name(), expanded) == 0 && !expanded && pane->isExpanded())
            _collapsiblePanesView.togglePaneAtIndex(index);
    }
}

void KV2MainDialogMac::storePaneStates()
{
    KVPreferences preferences;
    preferences.putString(kMainWindowFrameKey,
                          plat::Plist::string(KV2MainWindowFrame::Format(_window->Frame(), ui::Window::ScreenRect())));
    preferences.putBool(kNavigatorExpandedKey, isNavigatorPaneExpanded());
    for (int index = 0; index < _collapsiblePanesView.numberOfPanes(); ++index) {
        const LMWCollapsibleView* pane = _collapsiblePanesView.collapsibleViewAtIndex(index);
        // The pane's name is the preference key and restorePaneStates reads the same one, so
        // renaming a pane loses its saved state.
        preferences.putBool(pane->name(), pane->isExpanded());
    }
    preferences.synchronize();
}

int KV2MainDialogMac::doModal()
{
    // Worked out once, so that installing the menu bar before the loop and removing it afterwards
    // always go together.
    const bool ownMenuBar = gFilterHostVersion > KVFilterBuild::Current().lastHostVersionWithoutOwnMenuBar;
    if (ownMenuBar)
        installMenuBar();
    restorePaneStates();
    // The host's own menu commands reach the dialog while it is in front.
    const plat::HostCommandHandler hostCommands(
        [this](uint32_t commandID) { return handleMenuCommand(ui::MenuCommand{commandID, 0}); });
    // Blocks until stopModal is called. The apply and cancel actions have set _drc by then; the
    // unattended end leaves it as it was.
    ui::runModal(*_window);
    _window->OrderOut();
    _cursorTimer.reset();
    // A restore left pending must not fire on a window that is gone.
    cancelNavViewDisplayTimer();
    storePaneStates();
    if (ownMenuBar)
        removeMenuBar();
    return _drc;
}

// Playback stays out of sight: transparency alone hides nothing on a display without a
// compositing manager, and the panes' contexts render without the window on the screen.
void KV2MainDialogMac::doAutoPilot() { _cursorTimer.reset(); }

void KV2MainDialogMac::endModal()
{
    // Drops a pending restore and hides the window; stopping the modal loop is done by the
    // actions.
    cancelNavViewDisplayTimer();
    _window->OrderOut();
}

void KV2MainDialogMac::setOpacity(float alpha) { _window->SetOpacity(alpha); }

void KV2MainDialogMac::setWindowTitle(const std::string& title) { _window->SetTitle(title); }

// ---- Panes -----------------------------------------------------------------------------------

bool KV2MainDialogMac::isNavigatorPaneExpanded() const { return _collapsibleNavigatorPane->isExpanded(); }

void KV2MainDialogMac::toggleCollapsiblePane(int paneNumber)
{
    // Pane 1 is the navigator, and higher numbers are stack panes at two less: 4 means index 2,
    // the options pane. The message goes out before the toggle, so its last value is 1.0 when the
    // pane is about to open.
    if (paneNumber == 1) {
        send(kPaneToggleMessage, 1, isNavigatorPaneExpanded() ? 0.0 : 1.0);
        _collapsibleNavigatorPane->toggleExpanded();
        return;
    }
    if (const LMWCollapsibleView* pane = _collapsiblePanesView.collapsibleViewAtIndex(paneNumber - 2))
        send(kPaneToggleMessage, paneNumber, pane->isExpanded() ? 0.0 : 1.0);
    _collapsiblePanesView.togglePaneAtIndex(paneNumber - 2);
}

bool KV2MainDialogMac::collapsibleView(LMWCollapsibleView& view, const ui::RectF& frame, bool)
{
    // The navigator is moved from here because the scroll view below it has to move too; false
    // tells the view that its frame has been dealt with.
    if (&view == _collapsibleNavigatorPane.get()) {
        animateNavigator(view, frame);
        return false;
    }
    // A pane of the stack animates itself on screen; headless its frame applies at once.
    if (view.onScreen())
        return true;
    view.setFrame(frame);
    return false;
}

void KV2MainDialogMac::animateNavigator(LMWCollapsibleView& navigator, const ui::RectF& targetFrame)
{
    // The height gained by the navigator, negative when it closes. Going from 200 to 20 gives
    // -180, so the scroll view starts 180 higher and grows by 180, and its bottom edge stays where
    // it was.
    const double taken = targetFrame.height - navigator.frame().height;
    ui::RectF scrollFrame = _panesScrollView.frame();
    scrollFrame.y += taken;
    scrollFrame.height -= taken;
    LMWCollapsibleViewsAnimation animation({{&navigator, targetFrame}, {&_panesScrollView, scrollFrame}});
    // Headless there is nothing to watch: the frames apply at once.
    animation.setDuration(navigator.onScreen() ? kNavigatorAnimationSeconds : 0.0);
    animation.startAnimation();
}

// ---- Presets list: hover preview and tooltips ------------------------------------------------

void KV2MainDialogMac::mouseEntered(int row)
{
    _mouseRectsAreSetup = true;
    const ui::Control* presets = Outlet("_presetsList");
    // Rows at level 0 are the categories, which have no preview to ask for.
    if (row < 0 || !presets || presets->ItemLook(row).level == 0)
        return;
    const std::unique_ptr<plat::Plist> data = takeAnswer(send(kPresetPreviewMessage, row));
    const plat::RasterImage image = ImageFromData(data.get());
    if (image.samples.empty())
        return;
    // Reached only with a usable image. A row without one leaves a pending restore running, so the
    // navigator still comes back after the row before it.
    cancelNavViewDisplayTimer();
    Outlet("_presetImageView")->SetImage(image);
    Outlet("_presetImageView")->SetHidden(false);
    Outlet("_navView")->SetHidden(true);
}

void KV2MainDialogMac::mouseExited()
{
    // Starts the wait again from zero. If the pointer reaches another row with a preview in time,
    // mouseEntered cancels the timer and the images change without the navigator showing in
    // between.
    cancelNavViewDisplayTimer();
    _navViewDisplayTimer =
        KV2TimerMac::scheduledTimer(kNavViewRestoreSeconds, false, [this] { hidePreviewShowNavView(); });
}

void KV2MainDialogMac::hidePreviewShowNavView()
{
    Outlet("_presetImageView")->SetHidden(true);
    Outlet("_navView")->SetHidden(false);
    // Comes last because the timer's own callback may be what is running here, and this drops that
    // timer.
    cancelNavViewDisplayTimer();
}

void KV2MainDialogMac::cancelNavViewDisplayTimer() { _navViewDisplayTimer.reset(); }

std::string KV2MainDialogMac::toolTipForRow(int row)
{
    if (row < 0)
        return {};
    const std::unique_ptr<plat::Plist> text = takeAnswer(send(kToolTipMessage, row));
    std::string tip;
    // With no answer, or one that is not a string, the tip stays empty.
    if (text)
        text->getString(tip);
    return tip;
}

// ---- Focus-bug list, iris preview, cursor and pointer ----------------------------------------

void KV2MainDialogMac::willDisplayOnOffCell(int row, ui::Canvas& canvas, const ui::RectF& r)
{
    // The handler is asked each time the row is painted, so no copy of the on or off state has to
    // be kept here.
    const plat::RasterImage& image = send(kOnOffMessage, row) != 0 ? _eyeOnImage : _eyeOffImage;
    const ui::RectF cell{r.x, r.y, Outlet("_apertureList")->LeadingColumnWidth(), r.height};
    if (!image.samples.empty()) {
        // The list is a flipped view, where the frame's y is the image's bottom edge; the canvas
        // draws from the top-left corner.
        LumakRect frame = KV2OnOffButtonCell::ImageFrame(cell, {double(image.width), double(image.height)}, true);
        // A row at y = 40 and 20 high with an image 10 high gets 55 from ImageFrame; taking off 10
        // gives 45, the top edge that centres it.
        frame.y -= frame.height;
        canvas.DrawImage(frame, image);
    }
    canvas.SetLineWidth(0.5);
    // The divider stands 7 units past the image's width, cut to a whole number: width 16 and r.x =
    // 0.5 give 23.5, so 23.
    const double x = static_cast<int>(static_cast<int>(image.width) + r.x + 7.0);
    canvas.Line({x, r.y}, {x, r.y + r.height}, kStroke);
    // The first row alone draws this thicker line, which gives the list one rule along its top
    // edge.
    if (row == 0) {
        canvas.SetLineWidth(2.0);
        canvas.Line({r.x, r.y}, {r.x + r.width, r.y}, kStroke);
    }
}

int KV2MainDialogMac::blurShapePreviewRadius() const
{
    const ui::Control* preview = Outlet("_irisShapePreview");
    const double side = std::min(preview->FixedWidth(), preview->FixedHeight());
    // A side of 41 gives radius 20 and a side of 40 gives 19. The square of 2 * radius + 1 is then
    // 41 or 39, odd so that it has a middle pixel, and never larger than the rounded side.
    return (static_cast<int>(side + 0.5) - 1) / 2;
}

void KV2MainDialogMac::updateBlurShapePreview(const LumakImageUtils::ShapeBlurTable* table)
{
    ui::Control* preview = Outlet("_irisShapePreview");
    // An image already shown is reused at its own size; a white square is made only when there is
    // none.
    plat::RasterImage bitmap = preview->Image();
    if (bitmap.samples.empty())
        bitmap = WhiteSquare(uint32_t(2 * blurShapePreviewRadius() + 1));
    // Without a table or a positive largest weight the bitmap is shown as it is, and the division
    // below never meets 0.
    if (table && table->largestWeight > 0) {
        const int n = int(bitmap.width);
        // The middle pixel is the table's origin: with n = 41, c is 20 and the coordinates run
        // from -20 to 20.
        const int c = n / 2;
        const float peak = table->largestWeight;
        for (int y = 0; y < n; ++y) {
            uint8_t* line = bitmap.samples.data() + size_t(y) * bitmap.RowBytes();
            for (int x = 0; x < n; ++x) {
                const float w = table->GetValue(y - c, x - c, 0);
                // The largest weight gives 0, black, and weight 0 gives 255, white. Half the
                // largest gives 127.5, which rounds to 128 and leaves 127. One byte is written per
                // pixel, which fits a one-channel bitmap.
                line[x] = static_cast<uint8_t>(255 - static_cast<int>(static_cast<float>(w / peak * 255.0f) + 0.5));
            }
        }
    }
    // The loop changed a local copy, so the control has to be given the result.
    preview->SetImage(bitmap);
}

void KV2MainDialogMac::updateMotionTitle(int versionIndex)
{
    Outlet("_blurMotionTitle")->SetText(versionIndex == 0 ? _blurMotionTitleText : Outlet("_irisQualityTitle")->Text());
}

void KV2MainDialogMac::refreshCursor()
{
    // Ticks are ignored while another window is main, so the handler is not asked about a cursor
    // that is not over to this dialog.
    if (_eventHandler && _window->IsMain())
        send(kCursorMessage);
}

VPoint KV2MainDialogMac::currentMouse() const
{
    const ui::PointF mouse = _window->MouseLocation();
    // The mouse's y counts up from the bottom, while the result counts down from the top: at a
    // content height of 700, y = 650 becomes 50. The vertical value comes first.
    return VPoint{static_cast<int>(_window->ContentHeight() - mouse.y), static_cast<int>(mouse.x)};
}

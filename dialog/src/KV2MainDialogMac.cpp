#include "dialog/KV2MainDialogMac.h"

#include "dialog/KVMainDialogNibs.h"
#include "shared/LumakErrors.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {

constexpr int kCancelMessage = 1;
constexpr int kCancelResult = 2;
constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 480;
constexpr int kNavigatorWidth = 200;
constexpr int kNavigatorHeight = 134;

template <class View>
std::unique_ptr<View> MakeGLPane(int width, int height, const char* outlet)
{
    std::string error;
    std::unique_ptr<ui::GLPane> pane = ui::GLPane::Create(width, height, error);
    if (!pane) {
        LumakErrors::LogEntry("No GL pane for %s: %s\n", outlet, error.c_str());
        return nullptr;
    }
    return std::make_unique<View>(std::move(pane));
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
    return std::unique_ptr<KV2MainDialogMac>(new KV2MainDialogMac(std::move(window)));
}

KV2MainDialogMac::KV2MainDialogMac(std::unique_ptr<ui::Window> window)
    : _window(std::move(window)), _collapsiblePanesView(_window->Outlet("_collapsiblePanesView"))
{
    _windowTitle = _window->Title();
    _window->SetCancelAction([this] { onCancelButton(); });
    appendPanes();
    makeGLPanes();
}

void KV2MainDialogMac::makeGLPanes()
{
    _previewView = MakeGLPane<KV2PreviewViewMac>(kPreviewWidth, kPreviewHeight, "_previewView");
    _navView = MakeGLPane<KV2NavViewMac>(kNavigatorWidth, kNavigatorHeight, "_navView");
}

void KV2MainDialogMac::appendPanes()
{
    for (const char* pane : KVMainDialogNibs::kPanes) {
        if (!_collapsiblePanesView.appendCollapsibleViewFromNibNamed(pane, this))
            LumakErrors::LogEntry("Could not load %s nib\n", pane);
    }
}

void KV2MainDialogMac::setEventHandler(LumakMessageHandler* handler)
{
    _eventHandler = handler;
    if (_previewView)
        _previewView->SetEventHandler(handler);
    if (_navView)
        _navView->SetEventHandler(handler);
}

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

void KV2MainDialogMac::onCancelButton()
{
    if (LumakMessageHandler::Send(_eventHandler, kCancelMessage) != 1)
        return;
    _drc = kCancelResult;
    ui::stopModal(kCancelResult);
    _window->OrderOut();
}

int KV2MainDialogMac::doModal()
{
    _window->MakeKeyAndOrderFront();
    const int code = ui::runModal(*_window);
    _window->OrderOut();
    return _drc != 0 ? _drc : (code == 1 ? 1 : 2);
}

void KV2MainDialogMac::doAutoPilot()
{
    _window->MakeKeyAndOrderFront();
}

void KV2MainDialogMac::endModal()
{
    _window->OrderOut();
}

void KV2MainDialogMac::setOpacity(float alpha)
{
    _window->SetOpacity(alpha);
}

void KV2MainDialogMac::setWindowTitle(const std::string& title)
{
    _window->SetTitle(title);
}

VPoint KV2MainDialogMac::currentMouse() const
{
    return VPoint{0, 0};
}

int KV2MainDialogMac::blurShapePreviewRadius() const
{
    return 20;
}

void KV2MainDialogMac::updateBlurShapePreview(const LumakImageUtils::ShapeBlurTable*) {}

void KV2MainDialogMac::updateMotionTitle(int versionIndex)
{
    _motionTitleIndex = versionIndex;
}

void KV2MainDialogMac::enableUndo(bool enable)
{
    _undoEnabled = enable;
}

void KV2MainDialogMac::enableRedo(bool enable)
{
    _redoEnabled = enable;
}

void KV2MainDialogMac::setGridModeMenuItemCheck(int gridMode)
{
    _gridModeCheck = gridMode;
}

void KV2MainDialogMac::setBugOpacityMenuItemCheck(int item)
{
    _bugOpacityCheck = item;
}

void KV2MainDialogMac::setDocNameInMenu(const std::string& text)
{
    _docNameInMenu = text;
}

bool KV2MainDialogMac::isNavigatorPaneExpanded() const
{
    return true;
}

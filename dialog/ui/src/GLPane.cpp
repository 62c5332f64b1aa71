/*
 * Picks a Qt or a headless GL pane when one is created, and holds what both share: placing the
 * pane's widget in a control, telling the listener that the pane is going, and asking whether the
 * application is active.
 */
#include "ui/GLPane.h"

#include <QLayout>

#include "QtControlWidget.h"
#include "QtGLPane.h"
#include "ui/Control.h"
#include "ui/QtApplication.h"

namespace ui {

namespace {
bool (*sApplicationActive)() = nullptr;
} // namespace

GLPane::~GLPane() = default;

void GLPane::NotifyDestroyed()
{
    if (GLPaneListener* listener = listener_) {
        // Cleared before the call, so the listener hears of the end once, even if this runs again.
        listener_ = nullptr;
        listener->PaneDestroyed();
    }
}

void GLPane::PlaceInto(Control& view)
{
    QWidget* pane = Widget();
    QWidget* host = view.Widget();
    QLayout* layout = host ? ContentLayout(*host) : nullptr;
    if (!pane || !layout)
        return;
    pane->setParent(host);
    layout->addWidget(pane);
    pane->show();
}

std::unique_ptr<GLPane> GLPane::Create(int width, int height, std::string& error)
{
    if (UsesQt())
        return QtGLPane::New(width, height, error);
    return CreateHeadless(width, height, error);
}

std::unique_ptr<GLPane> GLPane::CreateHeadless(int width, int height, std::string& error)
{
    return HeadlessGLPane::New(width, height, error);
}

bool GLPane::ApplicationActive()
{
    // A source that has been set takes precedence over Qt's answer; setting null brings Qt's back.
    if (sApplicationActive)
        return sApplicationActive();
    return QtGLPane::QtApplicationActive();
}

void GLPane::SetApplicationActiveSource(bool (*source)())
{
    sApplicationActive = source;
}

} // namespace ui

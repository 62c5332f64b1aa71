/*
 * Turns each scripted gesture into Qt input events on the widget of the named control, or on the
 * window's widget when there is none. Play picks a helper by gesture kind and checks the widget's
 * class first, so a gesture that does not fit its widget does nothing. Events are sent
 * synchronously, and Play then drains the queue so that their effects are in place when it
 * returns.
 */
#include "QtGesturePlayer.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include "QtListRows.h"

namespace ui {
namespace {

void ChooseInPopUp(QComboBox& popUp, int index)
{
    popUp.showPopup();
    QAbstractItemView* view = popUp.view();
    // Home makes the result independent of the current choice: index 2 is Home, Down, Down,
    // Return.
    QTest::keyClick(view, Qt::Key_Home);
    for (int step = 0; step < index; ++step)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
}

void ChooseInList(QListWidget& list, int row, bool twice)
{
    QListWidgetItem* item = list.item(row);
    if (!item)
        return;
    // Item rectangles are in viewport coordinates, so the clicks go to the viewport and not to the
    // list.
    const QPoint at = list.visualItemRect(item).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

void ClickDisclosure(QListWidget& list, int row)
{
    QListWidgetItem* item = list.item(row);
    const auto* rows = dynamic_cast<const QtListRows*>(list.itemDelegate());
    if (!item || !rows)
        return;
    // An empty rectangle means there is no triangle to click in this row.
    const QRect triangle = rows->DisclosureRect(row, list.visualItemRect(item));
    if (!triangle.isEmpty())
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, triangle.center());
}

// Arrow keys move the slider a step at a time, one action each.
void MoveSlider(QSlider& slider, double steps)
{
    // Rounded to whole key presses: 2.6 gives three, 0.4 gives none.
    const int count = static_cast<int>(std::lround(std::fabs(steps)));
    for (int step = 0; step < count; ++step)
        QTest::keyClick(&slider, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
}

void TypeInto(QLineEdit& field, const std::string& text)
{
    field.setFocus();
    // Selecting all and deleting first makes the text replace the old content; an empty text just
    // clears the field. Return is not pressed.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QString::fromStdString(text));
}

void SendKey(QWidget& target, int key, bool down, bool autoRepeat)
{
    // Built by hand to carry the auto-repeat flag. sendEvent passes through the application's
    // event filters, so the window's key handling sees it like a real key.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(&target, &event);
}

} // namespace

void QtGesturePlayer::Play(const Gesture& gesture, Window& window)
{
    Control* control = window.Outlet(gesture.outlet);
    QWidget* target = control && control->Widget() ? control->Widget() : window.Widget();
    // A headless window has no widget to play on.
    if (!target)
        return;
    switch (gesture.kind) {
    case Gesture::Kind::Click:
        // A check box or radio button takes clicks on its box and title only, at its left.
        if (control && (control->Kind() == ControlKind::CheckBox || control->Kind() == ControlKind::RadioButton))
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->height() / 2, target->height() / 2));
        else
            QTest::mouseClick(target, Qt::LeftButton);
        break;
    case Gesture::Kind::Choose:
        if (auto* popUp = qobject_cast<QComboBox*>(target))
            ChooseInPopUp(*popUp, gesture.index);
        else if (auto* list = qobject_cast<QListWidget*>(target))
            ChooseInList(*list, gesture.index, false);
        break;
    case Gesture::Kind::DoubleClick:
        if (auto* list = qobject_cast<QListWidget*>(target))
            ChooseInList(*list, gesture.index, true);
        break;
    case Gesture::Kind::Disclose:
        if (auto* list = qobject_cast<QListWidget*>(target))
            ClickDisclosure(*list, gesture.index);
        break;
    case Gesture::Kind::SetValue:
        if (auto* slider = qobject_cast<QSlider*>(target))
            MoveSlider(*slider, gesture.value - control->Value());
        break;
    case Gesture::Kind::Type:
        if (auto* field = qobject_cast<QLineEdit*>(target))
            TypeInto(*field, gesture.text);
        break;
    case Gesture::Kind::Key:
        SendKey(*target, gesture.index, true, false);
        SendKey(*target, gesture.index, false, false);
        break;
    case Gesture::Kind::KeyRelease:
        SendKey(*target, gesture.index, false, gesture.autoRepeat);
        break;
    case Gesture::Kind::CloseBox:
        // close() sends the close event that QtWindow answers by running the cancel callback.
        window.Widget()->close();
        break;
    default:
        break;
    }
    QCoreApplication::processEvents();
}

} // namespace ui

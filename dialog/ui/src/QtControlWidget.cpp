#include "QtControlWidget.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QToolTip>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QTextBrowser>
#include <QUrl>

#include "QtCanvas.h"
#include "QtEventHook.h"
#include "QtListRows.h"
#include "QtRasterImage.h"
#include "ui/Control.h"
#include "ui/ControlLooks.h"
#include "ui/Menu.h"

namespace ui {
namespace {

int Scaled(double value) { return static_cast<int>(std::lround(value * kPositionScale)); }

// Beyond int a whole count stops at its ends.
int Whole(double value)
{
    return static_cast<int>(std::clamp<long>(std::lround(value), INT_MIN, INT_MAX));
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The widget of the control's look when its maker makes one of the kind's class; else Qt's own.
template <class Widget>
Widget* Made(const Control& control, QWidget* parent)
{
    if (QWidget* made = MakeLookWidget(control.Look(), control.Kind(), parent)) {
        if (auto* widget = qobject_cast<Widget*>(made))
            return widget;
        delete made;
    }
    return new Widget(parent);
}

// A wheel turned over a setting the user has not chosen (by a click or Tab) goes on to what holds
// it, so that scrolling a column of settings passes over them and changes none.
QWidget* WheelOnlyWithFocus(QWidget* widget)
{
    widget->setFocusPolicy(Qt::StrongFocus);
    new EventHook(widget, [widget](QEvent* event) {
        if (event->type() != QEvent::Wheel || widget->hasFocus())
            return false;
        event->ignore(); // an ignored wheel event goes to the parent
        return true;
    });
    return widget;
}

QWidget* MakeButton(Control& control, QWidget* parent)
{
    auto* button = Made<QPushButton>(control, parent);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [&control] { control.UserClick(); });
    new EventHook(button, [&control](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick)
            control.UserDoubleClick(0);
        return false;
    });
    return button;
}

QWidget* MakeCheckBox(Control& control, QWidget* parent)
{
    auto* box = Made<QCheckBox>(control, parent);
    QObject::connect(box, &QCheckBox::clicked, [&control] { control.UserClick(); });
    return box;
}

QWidget* MakeRadioButton(Control& control, QWidget* parent)
{
    auto* radio = Made<QRadioButton>(control, parent);
    // The controller keeps one button of a group on: Qt's own exclusivity would answer first.
    radio->setAutoExclusive(false);
    QObject::connect(radio, &QRadioButton::clicked, [&control] { control.UserClick(); });
    return radio;
}

QWidget* MakePopUp(Control& control, QWidget* parent)
{
    auto* popUp = Made<QComboBox>(control, parent);
    QObject::connect(popUp, &QComboBox::activated, [&control](int index) { control.UserChoose(index); });
    return popUp;
}

QWidget* MakeSlider(Control& control, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setSingleStep(Scaled(1.0));
    slider->setPageStep(Scaled(10.0));
    QObject::connect(slider, &QSlider::valueChanged,
                     [&control](int position) { control.UserSetValue(position / kPositionScale); });
    return slider;
}

QWidget* MakeField(Control& control, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // The control counts the caret in bytes of UTF-8, the field in UTF-16 units.
    QObject::connect(field, &QLineEdit::textEdited, [&control, field](const QString& text) {
        control.UserType(text.toStdString(), text.left(field->cursorPosition()).toUtf8().size());
    });
    QObject::connect(field, &QLineEdit::editingFinished, [&control] { control.UserCommit(); });
    return field;
}

QWidget* MakeList(Control& control, QWidget* parent);

// The list's painters under its rows.
void PaintListBackground(const Control& control, QWidget& viewport)
{
    QPainter painter(&viewport);
    QtCanvas canvas(painter);
    control.Paint(canvas, {0, 0, static_cast<double>(viewport.width()), static_cast<double>(viewport.height())});
}

// A press on a row's disclosure triangle toggles the row and goes no further: it neither selects
// nor counts towards a double click.
bool PressedDisclosure(Control& control, QListWidget& list, QEvent* event)
{
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = list.indexAt(at);
    const auto* rows = static_cast<const QtListRows*>(list.itemDelegate());
    if (!index.isValid() || !rows->DisclosureRect(index.row(), list.visualRect(index)).contains(at))
        return false;
    control.UserToggleDisclosure(index.row());
    return true;
}

// The pointer, tooltips, clicks by column, disclosure triangles, the background and the context
// menu of a list's rows.
bool ListViewportEvent(Control& control, QListWidget& list, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        PaintListBackground(control, *list.viewport());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && PressedDisclosure(control, list, event);
    case QEvent::MouseMove:
        control.UserPointAt(list.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
        return false;
    case QEvent::Leave:
        control.UserPointAt(-1);
        return false;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string tip = control.ToolTipAt(list.indexAt(help->pos()).row());
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), &list);
        return true;
    }
    case QEvent::ContextMenu:
        if (Menu* menu = control.ContextMenu()) {
            if (QMenu* qtMenu = menu->QtMenu())
                qtMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    default:
        return false;
    }
}

QWidget* MakeList(Control& control, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Row texts are cut in the middle, keeping the ends of long names readable.
    list->setTextElideMode(Qt::ElideMiddle);
    list->setMouseTracking(true);
    list->setItemDelegate(new QtListRows(control, list));
    QObject::connect(list, &QListWidget::clicked, [&control, list](const QModelIndex& index) {
        const int x = list->viewport()->mapFromGlobal(QCursor::pos()).x();
        const bool leading = control.LeadingColumnWidth() > 0 && x >= list->visualRect(index).left() &&
                             x < list->visualRect(index).left() + control.LeadingColumnWidth();
        control.UserChooseCell(index.row(), leading || control.LeadingColumnWidth() <= 0 ? 0 : 1);
    });
    // A row reached with the keyboard becomes the choice without a clicked column; rows the list
    // makes current for other reasons (focus, selection from code) are not choices.
    auto keyNavigating = std::make_shared<bool>(false);
    new EventHook(list, [&control, keyNavigating](QEvent* event) {
        if (event->type() == QEvent::KeyPress && control.UserDisclosureKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            *keyNavigating = event->type() == QEvent::KeyPress;
        return false;
    });
    QObject::connect(list, &QListWidget::currentRowChanged, [&control, keyNavigating](int row) {
        if (*keyNavigating && row >= 0 && row != control.SelectedIndex())
            control.UserChooseCell(row, 1);
    });
    QObject::connect(list, &QListWidget::doubleClicked,
                     [&control](const QModelIndex& index) { control.UserDoubleClick(index.row()); });
    new EventHook(list->viewport(), [&control, list](QEvent* event) { return ListViewportEvent(control, *list, event); });
    return list;
}

// A scroll view: its content widget stacks the controls placed inside, from the top.
QWidget* MakeScrollView(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    // As wide as the viewport beside the scroll bar, whatever the controls inside would like: the
    // area never scrolls sideways, so anything wider would lie under the scroll bar.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    return scroll;
}

class ViewWidget final : public QWidget {
public:
    ViewWidget(const Control& control, QWidget* parent) : QWidget(parent), control_(control)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
    }

    // At least the room of what is placed inside; an empty view keeps a usable size.
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint().expandedTo(QSize(160, 24)); }

    // The control's image is converted when the control changes, not at every paint.
    void Sync()
    {
        image_ = ToQImage(control_.Image());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QtCanvas canvas(painter);
        const RectF bounds{0, 0, static_cast<double>(width()), static_cast<double>(height())};
        // A picture keeps its shape: fitted and centred in the view.
        if (!image_.isNull())
            canvas.DrawImage(FittedRect(bounds, image_.width(), image_.height()), image_);
        control_.Paint(canvas, bounds);
    }

private:
    const Control& control_;
    QImage image_;
};

QWidget* MakeProgressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    return bar;
}

// Rebuilding the items of a widget that a user is clicking loses the click: only a change of
// the items rebuilds them.
template <typename ItemWidget>
bool SameItems(const Control& control, const ItemWidget& widget)
{
    if (widget.count() != control.ItemCount())
        return false;
    for (int index = 0; index < control.ItemCount(); ++index) {
        if (widget.itemText(index) != Text(control.ItemTitle(index)))
            return false;
    }
    return true;
}

// The list's items as the template above reads them.
class ListItems {
public:
    explicit ListItems(QListWidget& list) : list_(list) {}
    int count() const { return list_.count(); }
    QString itemText(int index) const { return list_.item(index)->text(); }

private:
    QListWidget& list_;
};

void SyncItems(const Control& control, QComboBox& popUp)
{
    if (!SameItems(control, popUp)) {
        popUp.clear();
        for (int index = 0; index < control.ItemCount(); ++index)
            popUp.addItem(Text(control.ItemTitle(index)));
    }
    if (auto* model = qobject_cast<QStandardItemModel*>(popUp.model())) {
        for (int index = 0; index < control.ItemCount(); ++index)
            model->item(index)->setEnabled(control.ItemEnabled(index));
    }
    popUp.setCurrentIndex(control.SelectedIndex());
}

void SyncItems(const Control& control, QListWidget& list)
{
    if (!SameItems(control, ListItems(list))) {
        list.clear();
        for (int index = 0; index < control.ItemCount(); ++index)
            list.addItem(Text(control.ItemTitle(index)));
    }
    // The rows draw their looks from the control.
    list.viewport()->update();
    list.setCurrentRow(control.SelectedIndex());
}

// A button may narrow to the width that shows its title and picture whole, below the style's
// wider floor for buttons with a title: a row of buttons fits a narrow pane.
void SetLeastButtonWidth(QPushButton& button)
{
    const QStyle& style = *button.style();
    const int chrome =
        2 * (style.pixelMetric(QStyle::PM_ButtonMargin) + style.pixelMetric(QStyle::PM_DefaultFrameWidth));
    int content = button.fontMetrics().horizontalAdvance(button.text());
    if (!button.icon().isNull())
        content += button.iconSize().width() + (button.text().isEmpty() ? 0 : chrome / 2);
    button.setMinimumWidth(std::min(button.minimumSizeHint().width(), content + chrome));
}

void SyncState(const Control& control, QWidget& widget)
{
    switch (control.Kind()) {
    case ControlKind::Button: {
        auto& button = static_cast<QPushButton&>(widget);
        button.setText(Text(control.Text()));
        const QImage image = ToQImage(control.Image());
        button.setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        button.setIconSize(image.size());
        SetLeastButtonWidth(button);
        // A button selected from code (a tool or a zoom stop) shows as pressed in; a click
        // changes only what the code sets.
        if (control.Value() != 0.0)
            button.setCheckable(true);
        button.setChecked(control.Value() != 0.0);
        break;
    }
    case ControlKind::CheckBox: {
        auto& box = static_cast<QCheckBox&>(widget);
        box.setText(Text(control.Text()));
        box.setChecked(control.Value() != 0.0);
        break;
    }
    case ControlKind::RadioButton: {
        auto& radio = static_cast<QRadioButton&>(widget);
        radio.setText(Text(control.Text()));
        radio.setChecked(control.Value() != 0.0);
        break;
    }
    case ControlKind::PopUp:
        SyncItems(control, static_cast<QComboBox&>(widget));
        break;
    case ControlKind::Slider: {
        auto& slider = static_cast<QSlider&>(widget);
        slider.setRange(Scaled(control.Minimum()), Scaled(control.Maximum()));
        slider.setValue(Scaled(control.Value()));
        break;
    }
    case ControlKind::NumberField:
    case ControlKind::TextField: {
        auto& field = static_cast<QLineEdit&>(widget);
        if (field.text() != Text(control.Text()))
            field.setText(Text(control.Text()));
        field.setCursorPosition(
            static_cast<int>(QString::fromStdString(control.Text().substr(0, control.InsertionPoint())).size()));
        break;
    }
    case ControlKind::Label:
        static_cast<QLabel&>(widget).setText(Text(control.Text()));
        break;
    case ControlKind::ProgressBar: {
        auto& bar = static_cast<QProgressBar&>(widget);
        const auto position = control.CountsWholeUnits() ? Whole : Scaled;
        bar.setRange(position(control.Minimum()), position(control.Maximum()));
        bar.setValue(position(control.Value()));
        break;
    }
    case ControlKind::Spinner:
        static_cast<QProgressBar&>(widget).setRange(0, 0);
        break;
    case ControlKind::List:
        SyncItems(control, static_cast<QListWidget&>(widget));
        break;
    case ControlKind::View:
        static_cast<ViewWidget&>(widget).Sync();
        break;
    case ControlKind::ScrollView:
        widget.update();
        break;
    case ControlKind::Page: {
        auto& page = static_cast<QTextBrowser&>(widget);
        const QUrl url(Text(control.Text()));
        if (page.source() != url)
            page.setSource(url);
        break;
    }
    }
}

} // namespace

QWidget* MakeControlWidget(Control& control, QWidget* parent)
{
    switch (control.Kind()) {
    case ControlKind::Button:
        return MakeButton(control, parent);
    case ControlKind::CheckBox:
        return MakeCheckBox(control, parent);
    case ControlKind::RadioButton:
        return MakeRadioButton(control, parent);
    case ControlKind::PopUp:
        return WheelOnlyWithFocus(MakePopUp(control, parent));
    case ControlKind::Slider:
        return WheelOnlyWithFocus(MakeSlider(control, parent));
    case ControlKind::NumberField:
        return WheelOnlyWithFocus(MakeField(control, parent));
    case ControlKind::TextField:
        return MakeField(control, parent);
    case ControlKind::Label:
        return Made<QLabel>(control, parent);
    case ControlKind::ProgressBar:
    case ControlKind::Spinner:
        return MakeProgressBar(parent);
    case ControlKind::List:
        return MakeList(control, parent);
    case ControlKind::View:
        return new ViewWidget(control, parent);
    case ControlKind::ScrollView:
        return MakeScrollView(parent);
    case ControlKind::Page: {
        auto* page = new QTextBrowser(parent);
        page->setOpenExternalLinks(true);
        return page;
    }
    }
    return nullptr;
}

void SyncControlWidget(const Control& control, QWidget& widget)
{
    const QSignalBlocker blocker(&widget);
    SyncState(control, widget);
    widget.setEnabled(control.IsEnabled());
    widget.setVisible(!control.IsHidden());
    widget.setObjectName(Text(control.Name()));
    if (const std::optional<Colour>& colour = control.TextColour()) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::WindowText, QColor(colour->red, colour->green, colour->blue));
        widget.setPalette(palette);
    }
    if (control.FixedWidth() > 0)
        widget.setFixedWidth(control.FixedWidth());
    if (control.FixedHeight() > 0)
        widget.setFixedHeight(control.FixedHeight());
}

QLayout* ContentLayout(QWidget& widget)
{
    if (auto* scroll = qobject_cast<QScrollArea*>(&widget))
        return scroll->widget() ? scroll->widget()->layout() : nullptr;
    return widget.layout();
}

bool PerformWidgetEdit(QWidget& widget, EditCommand command)
{
    auto* field = qobject_cast<QLineEdit*>(&widget);
    if (!field)
        return false;
    switch (command) {
    case EditCommand::Cut:
        field->cut();
        break;
    case EditCommand::Copy:
        field->copy();
        break;
    case EditCommand::Paste:
        field->paste();
        break;
    case EditCommand::Delete:
        field->del();
        break;
    case EditCommand::SelectAll:
        field->selectAll();
        break;
    }
    return true;
}

} // namespace ui

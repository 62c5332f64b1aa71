#include "QtControlWidget.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QTextBrowser>
#include <QUrl>

#include "ui/Control.h"
#include "ui/ControlLooks.h"

namespace ui {
namespace {

int Scaled(double value) { return static_cast<int>(std::lround(value * kPositionScale)); }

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

QWidget* MakeButton(Control& control, QWidget* parent)
{
    auto* button = Made<QPushButton>(control, parent);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [&control] { control.UserClick(); });
    return button;
}

QWidget* MakeCheckBox(Control& control, QWidget* parent)
{
    auto* box = Made<QCheckBox>(control, parent);
    QObject::connect(box, &QCheckBox::clicked, [&control] { control.UserClick(); });
    return box;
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

QWidget* MakeList(Control& control, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Row texts are cut in the middle, keeping the ends of long names readable.
    list->setTextElideMode(Qt::ElideMiddle);
    QObject::connect(list, &QListWidget::clicked,
                     [&control](const QModelIndex& index) { control.UserChoose(index.row()); });
    QObject::connect(list, &QListWidget::doubleClicked,
                     [&control](const QModelIndex& index) { control.UserDoubleClick(index.row()); });
    return list;
}

// Draws a view's painters through Qt's painter.
class QtCanvas final : public Canvas {
public:
    explicit QtCanvas(QPainter& painter) : painter_(painter) {}
    void FillRect(const RectF& r, const Colour& c) override
    {
        painter_.fillRect(QRectF(r.x, r.y, r.width, r.height), QColor(c.red, c.green, c.blue));
    }
    void FrameRect(const RectF& r, const Colour& c) override
    {
        painter_.setPen(QColor(c.red, c.green, c.blue));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRectF(r.x, r.y, r.width - 1, r.height - 1));
    }
    void Line(const PointF& from, const PointF& to, const Colour& c) override
    {
        painter_.setPen(QColor(c.red, c.green, c.blue));
        painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    }

private:
    QPainter& painter_;
};

class ViewWidget final : public QWidget {
public:
    ViewWidget(const Control& control, QWidget* parent) : QWidget(parent), control_(control)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        setMinimumSize(160, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QtCanvas canvas(painter);
        control_.Paint(canvas, {0, 0, static_cast<double>(width()), static_cast<double>(height())});
    }

private:
    const Control& control_;
};

QWidget* MakeProgressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    return bar;
}

// The list keeps each row's own title beside the text it shows.
constexpr int kTitleRole = Qt::UserRole + 1;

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
    QString itemText(int index) const { return list_.item(index)->data(kTitleRole).toString(); }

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

QColor RowColour(RowLook::Colour colour)
{
    switch (colour) {
    case RowLook::Colour::Grey:
        return QColor(175, 175, 175);
    case RowLook::Colour::SystemGrey:
        return QColor(128, 128, 128);
    case RowLook::Colour::Black:
        break;
    }
    return QColor(0, 0, 0);
}

void SyncItems(const Control& control, QListWidget& list)
{
    if (!SameItems(control, ListItems(list))) {
        list.clear();
        for (int index = 0; index < control.ItemCount(); ++index)
            list.addItem(Text(control.ItemTitle(index)));
    }
    for (int index = 0; index < control.ItemCount(); ++index) {
        const RowLook look = control.ItemLook(index);
        QListWidgetItem* item = list.item(index);
        item->setForeground(RowColour(look.colour));
        item->setData(kTitleRole, Text(control.ItemTitle(index)));
        // A tree's depth shows as indentation.
        item->setText(QString(look.level * 4, QLatin1Char(' ')) + Text(control.ItemTitle(index)));
    }
    list.setCurrentRow(control.SelectedIndex());
}

void SyncState(const Control& control, QWidget& widget)
{
    switch (control.Kind()) {
    case ControlKind::Button:
        static_cast<QPushButton&>(widget).setText(Text(control.Text()));
        break;
    case ControlKind::CheckBox: {
        auto& box = static_cast<QCheckBox&>(widget);
        box.setText(Text(control.Text()));
        box.setChecked(control.Value() != 0.0);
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
        bar.setRange(Scaled(control.Minimum()), Scaled(control.Maximum()));
        bar.setValue(Scaled(control.Value()));
        break;
    }
    case ControlKind::Spinner:
        static_cast<QProgressBar&>(widget).setRange(0, 0);
        break;
    case ControlKind::List:
        SyncItems(control, static_cast<QListWidget&>(widget));
        break;
    case ControlKind::View:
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
    case ControlKind::PopUp:
        return MakePopUp(control, parent);
    case ControlKind::Slider:
        return MakeSlider(control, parent);
    case ControlKind::NumberField:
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
}

} // namespace ui

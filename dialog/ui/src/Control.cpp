/*
 * Holds the state of a control of any kind apart from its widget, so that it also works with none
 * attached. Setters store a value and, where it shows, pass the whole control to SyncWidget, which
 * does nothing without a widget. The User methods stand for what a person does and, unlike the
 * setters, report to observers and actions. PerformEdit hands editing commands to the widget, or
 * imitates them on the stored text.
 */
#include "ui/Control.h"

#include <algorithm>
#include <cstdio>

#include <Qt>

#include "QtControlWidget.h"

namespace ui {
namespace {

// The clipboard of the headless fields.
std::string& HeadlessClipboard()
{
    static std::string clipboard;
    return clipboard;
}

bool IsField(ControlKind kind) { return kind == ControlKind::NumberField || kind == ControlKind::TextField; }

} // namespace

Control::Control(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name))
{
    // Sliders and progress bars start with an upper bound of 100, which stays until SetRange
    // replaces it.
    if (kind_ == ControlKind::Slider || kind_ == ControlKind::ProgressBar)
        maximum_ = 100.0;
}

Control::~Control() = default;

void Control::SetText(const std::string& text)
{
    text_ = text;
    // A shorter text pulls the caret back to its end: caret 8 with the new text "abc" becomes 3.
    // Clearing edited_ means that text set by code does not count as an edit, so a following
    // UserCommit fires nothing.
    caret_ = std::min(caret_, static_cast<long>(text_.size()));
    edited_ = false;
    SyncWidget();
}

void Control::SetValue(double value)
{
    // The value is stored as given, without the clamping that UserSetValue does. The %g format
    // keeps six significant digits, so 1234567 shows as 1.23457e+06.
    value_ = value;
    if (formatsNumbers_) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        text_ = text;
    }
    SyncWidget();
}

void Control::SetInsertionPoint(long position)
{
    caret_ = std::clamp(position, 0L, static_cast<long>(text_.size()));
    SyncWidget();
}

void Control::SetRange(double minimum, double maximum)
{
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, because std::clamp in UserSetValue needs
    // ordered bounds.
    maximum_ = std::max(minimum, maximum);
    SyncWidget();
}

void Control::SetCountsWholeUnits(bool whole)
{
    countsWholeUnits_ = whole;
    SyncWidget();
}

void Control::AddItem(const std::string& title) { InsertItem(ItemCount(), title); }

void Control::InsertItem(int index, const std::string& title)
{
    if (index < 0 || index > ItemCount())
        return;
    Item item;
    item.title = title;
    items_.insert(items_.begin() + index, std::move(item));
    // The selection stays with its item, not its number: with row 2 selected, an insert at 0, 1 or
    // 2 moves it to 3. A pop-up with nothing selected takes its first item, while other kinds stay
    // unselected.
    if (selected_ >= index)
        ++selected_;
    if (selected_ < 0 && kind_ == ControlKind::PopUp)
        selected_ = 0;
    SyncWidget();
}

void Control::RemoveItem(int index)
{
    if (!ValidIndex(index))
        return;
    items_.erase(items_.begin() + index);
    // Losing the selected item sends a pop-up back to its first one and leaves other kinds with
    // none. Removing an item above the selection moves the number down by one, so the same item
    // stays selected.
    if (selected_ == index)
        selected_ = kind_ == ControlKind::PopUp && !items_.empty() ? 0 : -1;
    else if (selected_ > index)
        --selected_;
    SyncWidget();
}

void Control::RemoveAllItems()
{
    items_.clear();
    selected_ = -1;
    SyncWidget();
}

void Control::SetItemTitle(int index, const std::string& title)
{
    if (!ValidIndex(index))
        return;
    items_[index].title = title;
    SyncWidget();
}

std::string Control::ItemTitle(int index) const { return ValidIndex(index) ? items_[index].title : std::string(); }

void Control::SetItemEnabled(int index, bool enabled)
{
    if (!ValidIndex(index))
        return;
    items_[index].enabled = enabled;
    SyncWidget();
}

bool Control::ItemEnabled(int index) const { return ValidIndex(index) && items_[index].enabled; }

void Control::SetItemTag(int index, int tag)
{
    if (ValidIndex(index))
        items_[index].tag = tag;
}

int Control::ItemTag(int index) const { return ValidIndex(index) ? items_[index].tag : 0; }

void Control::SetItemLook(int index, const RowLook& look)
{
    if (!ValidIndex(index))
        return;
    items_[index].look = look;
    SyncWidget();
}

RowLook Control::ItemLook(int index) const { return ValidIndex(index) ? items_[index].look : RowLook{}; }

void Control::SetItemObject(int index, const void* object)
{
    if (ValidIndex(index))
        items_[index].object = object;
}

const void* Control::ItemObject(int index) const { return ValidIndex(index) ? items_[index].object : nullptr; }

void Control::Select(int index)
{
    // An index out of range clears the selection, in a pop-up too.
    selected_ = ValidIndex(index) ? index : -1;
    SyncWidget();
}

bool Control::SelectTag(int tag)
{
    // The first item with the tag wins. When none has it, the selection stays as it was.
    for (int index = 0; index < ItemCount(); ++index) {
        if (items_[index].tag == tag) {
            Select(index);
            return true;
        }
    }
    return false;
}

void Control::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    SyncWidget();
}

void Control::SetHidden(bool hidden)
{
    hidden_ = hidden;
    SyncWidget();
}

void Control::addPainter(PainterRef painter)
{
    if (painter)
        painters_.push_back(std::move(painter));
    SyncWidget();
}

void Control::removeAllPainters()
{
    painters_.clear();
    SyncWidget();
}

void Control::Paint(Canvas& canvas, const RectF& bounds) const
{
    // Painters run in the order they were added, so a later one draws over the earlier ones.
    for (const PainterRef& painter : painters_)
        painter->Paint(canvas, bounds);
}

void Control::UserClick()
{
    if (!TakesUserChanges())
        return;
    // Any nonzero value counts as checked and turns to 0. A radio button can only be turned on by
    // a click; other buttons are not touched here.
    if (kind_ == ControlKind::CheckBox)
        value_ = value_ != 0.0 ? 0.0 : 1.0;
    else if (kind_ == ControlKind::RadioButton)
        value_ = 1.0;
    SyncWidget();
    Fire(action_);
}

void Control::UserChoose(int index)
{
    if (!TakesUserChanges() || !ValidIndex(index) || !items_[index].enabled)
        return;
    // The new row is stored before the calls, so both callbacks see it, the selection observer
    // first. Choosing the row that is already selected fires them again.
    selected_ = index;
    SyncWidget();
    Fire(selectionObserver_);
    Fire(action_);
}

void Control::UserDoubleClick(int index)
{
    if (!TakesUserChanges())
        return;
    // A button's double click has no row.
    if (kind_ == ControlKind::Button) {
        Fire(doubleAction_);
        return;
    }
    if (!ValidIndex(index))
        return;
    selected_ = index;
    SyncWidget();
    Fire(selectionObserver_);
    Fire(doubleAction_);
}

void Control::SetTextColour(const Colour& colour)
{
    textColour_ = colour;
    SyncWidget();
}

void Control::UserToggleDisclosure(int row)
{
    // The look is only read here: the observer is told which state is wanted, and nothing in this
    // method records it.
    const RowLook look = ItemLook(row);
    if (TakesUserChanges() && disclosureObserver_ && look.expandable)
        disclosureObserver_(*this, row, !look.expanded);
}

bool Control::UserDisclosureKey(int key)
{
    const bool open = key == Qt::Key_Right || key == Qt::Key_Plus;
    // True means that the key was used, not that a row changed: Right on a row already expanded
    // returns true without calling the observer. Without an observer, or for other keys, false
    // lets the caller handle the key.
    if (!disclosureObserver_ || !(open || key == Qt::Key_Left || key == Qt::Key_Minus))
        return false;
    const RowLook look = ItemLook(selected_);
    if (TakesUserChanges() && look.expandable && look.expanded != open)
        disclosureObserver_(*this, selected_, open);
    return true;
}

void Control::UserChooseCell(int index, int column)
{
    // The column is stored first so that callbacks fired by UserChoose can read it. It stays
    // stored even if the row is then refused.
    clickedColumn_ = column;
    UserChoose(index);
}

void Control::UserPointAt(int row)
{
    // Every invalid row becomes -1, so moving about outside the rows counts as no change and is
    // reported once, as leaving the old row.
    if (!ValidIndex(row))
        row = -1;
    if (row == hovered_)
        return;
    const int old = hovered_;
    // Set before the observer runs, so that a nested call from it compares against the new row.
    // The old row is reported as left before the new one is entered.
    hovered_ = row;
    if (!hoverObserver_)
        return;
    // The observer may replace itself: call a copy.
    const HoverObserver observer = hoverObserver_;
    if (old >= 0)
        observer(*this, old, false);
    if (row >= 0)
        observer(*this, row, true);
}

std::string Control::ToolTipAt(int row) const
{
    return toolTips_ && ValidIndex(row) ? toolTips_(row) : std::string();
}

void Control::SetRowPainter(RowPainter painter)
{
    rowPainter_ = std::move(painter);
    SyncWidget();
}

void Control::PaintRow(int row, Canvas& canvas, const RectF& rowRect) const
{
    if (rowPainter_ && ValidIndex(row))
        rowPainter_(row, canvas, rowRect);
}

void Control::SetImage(const plat::RasterImage& image)
{
    image_ = image;
    SyncWidget();
}

void Control::SetFixedSize(int width, int height)
{
    fixedWidth_ = width;
    fixedHeight_ = height;
    SyncWidget();
}

bool Control::PerformEdit(EditCommand command)
{
    if (!IsField(kind_) || !TakesUserChanges())
        return false;
    // An attached widget does its own editing. The code below imitates a field without one, on a
    // clipboard shared by all controls in the process.
    if (widget_)
        return PerformWidgetEdit(*widget_, command);
    std::string& clipboard = HeadlessClipboard();
    switch (command) {
    case EditCommand::SelectAll:
        allSelected_ = true;
        return true;
    case EditCommand::Copy:
        if (allSelected_)
            clipboard = text_;
        return true;
    case EditCommand::Cut:
    case EditCommand::Delete:
        // The imitated selection is all or nothing: without a preceding SelectAll, cut and delete
        // change nothing, yet still count as handled.
        if (allSelected_) {
            if (command == EditCommand::Cut)
                clipboard = text_;
            allSelected_ = false;
            UserType({});
        }
        return true;
    case EditCommand::Paste: {
        std::string text = allSelected_ ? std::string() : text_;
        const long caret = allSelected_ ? 0 : caret_;
        // Pasting "XY" into "abcd" at caret 2 gives "abXYcd" with the caret at 4. After SelectAll
        // the clipboard replaces the whole text.
        text.insert(static_cast<size_t>(caret), clipboard);
        allSelected_ = false;
        UserType(text, caret + static_cast<long>(clipboard.size()));
        return true;
    }
    }
    return false;
}

void Control::UserSetValue(double value)
{
    if (!TakesUserChanges())
        return;
    value_ = std::clamp(value, minimum_, maximum_);
    SyncWidget();
    Fire(action_);
}

void Control::UserType(const std::string& text, long caret)
{
    if (!TakesUserChanges())
        return;
    text_ = text;
    // A negative caret means the end of the text, and one past the end is cut back to it.
    caret_ = caret < 0 ? static_cast<long>(text_.size()) : std::min(caret, static_cast<long>(text_.size()));
    edited_ = true;
    SyncWidget();
    Fire(editObserver_);
}

void Control::UserCommit()
{
    if (!edited_)
        return;
    // Cleared before firing, so each run of typing is committed once, even if the action calls
    // UserCommit again.
    edited_ = false;
    Fire(action_);
}

void Control::Fire(const Action& action)
{
    // The action may replace itself: call a copy.
    if (Action copy = action)
        copy(*this);
}

void Control::AttachWidget(QWidget* widget)
{
    // Syncing at once brings a newly attached widget up to the state gathered so far.
    widget_ = widget;
    SyncWidget();
}

void Control::SyncWidget()
{
    if (widget_)
        SyncControlWidget(*this, *widget_);
}

} // namespace ui

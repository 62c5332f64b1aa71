#pragma once
// One control of a window: a C++ object holding the control's state (title or text, number and
// range, items, selection, enabled, hidden) and its action. In a Qt window it drives a widget;
// headless it has none. Every set from code only changes the state (and the widget, under a
// signal blocker): the action fires on a user change alone, which reaches the control through its
// User* operations, from the widget's user-only signals or from a test script. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/RasterImage.h"
#include "ui/Painters.h"

class QWidget;

namespace ui {

class Menu;

enum class ControlKind {
    Button,      // a push button: Click; a value of 1 set from code shows it pressed in
    CheckBox,    // value 0 or 1: Click toggles
    RadioButton, // value 0 or 1: Click turns it on; its group's others are turned off from code
    PopUp,       // items, one selected: Choose, also of the item already selected
    Slider,      // value within min..max: SetValue
    NumberField, // text holding a number, committed by Return or leaving the field: Type, Return
    TextField,   // editable text, committed likewise
    Label,       // text only
    ProgressBar, // value within min..max
    Spinner,     // an indeterminate busy indicator
    List,        // rows of text (items), one selected: Choose, DoubleClick
    View,        // draws its painters; may hold the panes of other windows
    Page,        // shows the document at the URL in its text
    ScrollView,  // a view whose content (the controls placed inside it) scrolls
};

// The standard edit commands a text field takes from a menu.
enum class EditCommand { Cut, Copy, Paste, Delete, SelectAll };

// How a list row is drawn: its text colour, whether the text casts a shadow, its depth in a tree,
// and whether it opens (its disclosure triangle points down while it is open).
struct RowLook {
    enum class Colour { Black, Grey, SystemGrey };
    Colour colour = Colour::Black;
    bool shadow = false;
    int level = 0;
    bool expandable = false;
    bool expanded = false;

    bool operator==(const RowLook&) const = default;
};

class Control {
public:
    using Action = std::function<void(Control&)>;

    Control(ControlKind kind, std::string name);
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }

    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    void SetValue(double value);
    double Value() const { return value_; }
    void SetRange(double minimum, double maximum);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    // Items of pop-ups and lists; an index out of range changes nothing and reads as empty.
    void AddItem(const std::string& title);
    void InsertItem(int index, const std::string& title);
    void RemoveItem(int index);
    void RemoveAllItems();
    void SetItemTitle(int index, const std::string& title);
    std::string ItemTitle(int index) const;
    int ItemCount() const { return static_cast<int>(items_.size()); }
    void SetItemEnabled(int index, bool enabled);
    bool ItemEnabled(int index) const;
    void SetItemTag(int index, int tag);
    int ItemTag(int index) const;
    void SetItemLook(int index, const RowLook& look);
    RowLook ItemLook(int index) const;
    void SetItemObject(int index, const void* object);
    const void* ItemObject(int index) const;
    // -1 selects nothing; an index past the end selects nothing too.
    void Select(int index);
    int SelectedIndex() const { return selected_; }
    // The first item with that tag; false when none has it.
    bool SelectTag(int tag);

    // The caret of an editable field, with nothing selected; clamped to the text.
    void SetInsertionPoint(long position);
    long InsertionPoint() const { return caret_; }
    // A field with a number formatter shows the number given to SetValue in its own format.
    void SetFormatsNumbers(bool formats) { formatsNumbers_ = formats; }
    bool FormatsNumbers() const { return formatsNumbers_; }
    // Progress bars: the Qt bar counts in whole units of the range, so that a count up to the int
    // limit fits, instead of in hundredths of a unit.
    void SetCountsWholeUnits(bool whole);
    bool CountsWholeUnits() const { return countsWholeUnits_; }

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    void SetHidden(bool hidden);
    bool IsHidden() const { return hidden_; }
    void SetTag(int tag) { tag_ = tag; }
    int Tag() const { return tag_; }

    // The colour of a title or label on a background of its own (dark panes and bars).
    void SetTextColour(const Colour& colour);
    const std::optional<Colour>& TextColour() const { return textColour_; }
    // A view shows its image scaled into its bounds, below its painters; a button shows it as is.
    void SetImage(const plat::RasterImage& image);
    const plat::RasterImage& Image() const { return image_; }
    // A size the layout keeps; 0 leaves that dimension to the layout.
    void SetFixedSize(int width, int height);
    int FixedWidth() const { return fixedWidth_; }
    int FixedHeight() const { return fixedHeight_; }
    // The view or scroll view this control was placed in; null for the window's rows.
    Control* Container() const { return container_; }
    void SetContainer(Control* container) { container_ = container; }

    // Lists: the row under the pointer. The observer hears the old row's exit before the new
    // row's enter; -1 is no row.
    using HoverObserver = std::function<void(Control&, int row, bool entered)>;
    void SetHoverObserver(HoverObserver observer) { hoverObserver_ = std::move(observer); }
    int HoveredRow() const { return hovered_; }
    // Lists: the tooltip of a row; empty for none.
    void SetToolTipSource(std::function<std::string(int row)> source) { toolTips_ = std::move(source); }
    std::string ToolTipAt(int row) const;
    // Lists: drawn over each row after its text, in the row's rectangle.
    using RowPainter = std::function<void(int row, Canvas&, const RectF& rowRect)>;
    void SetRowPainter(RowPainter painter);
    void PaintRow(int row, Canvas& canvas, const RectF& rowRect) const;
    // Tree lists: asked to open (true) or close a row by a click on its disclosure triangle or by
    // a key; the observer changes the rows.
    using DisclosureObserver = std::function<void(Control&, int row, bool expand)>;
    void SetDisclosureObserver(DisclosureObserver observer) { disclosureObserver_ = std::move(observer); }
    bool IsTree() const { return static_cast<bool>(disclosureObserver_); }
    // Lists: a click left of this width is in column 0, else in column 1.
    void SetLeadingColumnWidth(double width) { leadingColumnWidth_ = width; }
    double LeadingColumnWidth() const { return leadingColumnWidth_; }
    // Lists: the column of the last user click; 0 without a leading column.
    int ClickedColumn() const { return clickedColumn_; }
    // The menu a right click opens; not owned.
    void SetContextMenu(Menu* menu) { contextMenu_ = menu; }
    Menu* ContextMenu() const { return contextMenu_; }

    // Text fields: performs a standard edit command; false when the control takes none.
    bool PerformEdit(EditCommand command);

    // Painters of a view, drawn in the order added.
    void addPainter(PainterRef painter);
    void removeAllPainters();
    void Paint(Canvas& canvas, const RectF& bounds) const;

    void SetAction(Action action) { action_ = std::move(action); }
    void SetDoubleAction(Action action) { doubleAction_ = std::move(action); }
    // Told first when the user changes a list's selection (the list restyles its rows).
    void SetSelectionObserver(Action observer) { selectionObserver_ = std::move(observer); }
    // Told after each user edit of a field's text (typing or pasting), before any commit.
    void SetEditObserver(Action observer) { editObserver_ = std::move(observer); }

    // User changes: each changes the state and fires the action once. A disabled or hidden
    // control takes none.
    void UserClick();
    void UserChoose(int index);
    // A click in a cell of a list's row.
    void UserChooseCell(int index, int column);
    // Lists: the pointer moved over the row (-1 for none).
    void UserPointAt(int row);
    void UserDoubleClick(int index);
    // Tree lists: a click on the row's disclosure triangle toggles it.
    void UserToggleDisclosure(int row);
    // Tree lists: Right or + opens the selected row, Left or − closes it; false for other keys
    // and in lists that do not open.
    bool UserDisclosureKey(int key);
    void UserSetValue(double value);
    // Typing edits the text without committing it; Return or leaving the field commits it.
    // The caret stays where the typing left it (at the end when not told).
    void UserType(const std::string& text, long caret = -1);
    void UserCommit();

    // The registered look (ControlLooks.h) its widget is made with; empty for Qt's own widget.
    void SetLook(std::string look) { look_ = std::move(look); }
    const std::string& Look() const { return look_; }

    // The widget in a Qt window; null headless. Set by the window that made it.
    QWidget* Widget() const { return widget_; }
    void AttachWidget(QWidget* widget);

private:
    struct Item {
        std::string title;
        bool enabled = true;
        int tag = 0;
        const void* object = nullptr;
        RowLook look;
    };

    bool TakesUserChanges() const { return enabled_ && !hidden_; }
    void Fire(const Action& action);
    void SyncWidget();
    bool ValidIndex(int index) const { return index >= 0 && index < ItemCount(); }

    ControlKind kind_;
    std::string name_;
    std::string text_;
    double value_ = 0.0;
    double minimum_ = 0.0;
    double maximum_ = 1.0;
    std::vector<Item> items_;
    int selected_ = -1;
    bool enabled_ = true;
    bool hidden_ = false;
    bool edited_ = false;
    bool formatsNumbers_ = false;
    bool countsWholeUnits_ = false;
    long caret_ = 0;
    int tag_ = 0;
    std::optional<Colour> textColour_;
    plat::RasterImage image_;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    Control* container_ = nullptr;
    int hovered_ = -1;
    HoverObserver hoverObserver_;
    std::function<std::string(int)> toolTips_;
    RowPainter rowPainter_;
    DisclosureObserver disclosureObserver_;
    double leadingColumnWidth_ = 0;
    int clickedColumn_ = 0;
    Menu* contextMenu_ = nullptr;
    bool allSelected_ = false;
    Action action_;
    Action doubleAction_;
    Action selectionObserver_;
    Action editObserver_;
    std::vector<PainterRef> painters_;
    std::string look_;
    QWidget* widget_ = nullptr;
};

} // namespace ui

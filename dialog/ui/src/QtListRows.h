#pragma once
// How a list's rows are drawn in Qt: indented by their depth in a tree, with a disclosure
// triangle where a row opens, the text in the row's colour with its shadow and cut in the
// middle, the selected row on the highlight, and the control's row painter over it all, the
// leading column kept free for what that painter draws.

#include <QStyledItemDelegate>

namespace ui {

class Control;

class QtListRows final : public QStyledItemDelegate {
public:
    QtListRows(const Control& control, QObject* parent) : QStyledItemDelegate(parent), control_(control) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the row's disclosure triangle lies; empty for a row that does not open.
    QRect DisclosureRect(int row, const QRect& rowRect) const;

private:
    QRect IndentedRect(int row, const QRect& rowRect) const;

    const Control& control_;
};

} // namespace ui

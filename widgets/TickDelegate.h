#pragma once
// Draws the cells of a table of ticks (a sheet choice, a row of key columns) without the focus frame: beside a tick
// in a cell with no text, that frame reads as an empty box to type into. Space still ticks the current cell.
#include <QStyledItemDelegate>

class TickDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

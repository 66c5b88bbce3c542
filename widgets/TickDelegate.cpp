/*
 * Clears the focus state from the option that cells are painted from.
 */
#include "widgets/TickDelegate.h"

void TickDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
}

#pragma once
// Draws date, time and date-time cells of the table views in fixed formats, booleans as TRUE and FALSE, and long
// whole numbers written out, aligned as the cell asks like every other cell of its row; every other value is drawn
// by the standard delegate.
#include <QItemDelegate>

class DateTimeDelegate : public QItemDelegate
{
public:
    explicit DateTimeDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The size the drawn text needs, so columns fitted to their contents show dates whole.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text drawn for a value, or a null text for values left to the standard delegate.
    static QString displayText(const QVariant &value);
    // The text drawn for a cell, or a null text for cells left to the standard delegate: displayText of its value
    // here; a delegate that knows more of its cells (their number formats) gives their text itself.
    virtual QString cellText(const QModelIndex &index) const;
};

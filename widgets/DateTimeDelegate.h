#pragma once
// Draws date, time and date-time cells of the table views in fixed formats, centred; every other value is drawn
// by the standard delegate.
#include <QItemDelegate>

class DateTimeDelegate : public QItemDelegate
{
public:
    explicit DateTimeDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text drawn for a value, or a null text for values left to the standard delegate.
    static QString displayText(const QVariant &value);
};

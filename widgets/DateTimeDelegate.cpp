#include "widgets/DateTimeDelegate.h"

#include <QBrush>
#include <QDateTime>
#include <QPainter>

#include <cmath>

DateTimeDelegate::DateTimeDelegate(QObject *parent) : QItemDelegate(parent) {}

QString DateTimeDelegate::displayText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool: // as the sheet writes them
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        QDateTime dateTime = value.toDateTime();
        // A stored value a hair below the next second (12:30:05.950) reads as that second.
        if (dateTime.time().msec() > 899)
            dateTime = dateTime.addMSecs(100);
        if (dateTime.time() == QTime(0, 0))
            return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
        if (dateTime.date() == QDate(1900, 1, 1))
            return dateTime.toString(QStringLiteral("hh:mm:ss"));
        return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Double: {
        // A whole number (a phone number, an ID kept as a number) is written out in full; the standard delegate
        // would turn 13912345678 into "1.391234568e+10".
        const double number = value.toDouble();
        if (std::abs(number) >= 1e10 && std::abs(number) < 1e15 && std::floor(number) == number)
            return QString::number(qint64(number));
        return QString();
    }
    default:
        return QString();
    }
}

QString DateTimeDelegate::cellText(const QModelIndex &index) const
{
    return displayText(index.data(Qt::DisplayRole));
}

void DateTimeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = cellText(index);
    if (text.isNull()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    // A cell draws within itself only, as the standard delegate does.
    painter->setClipRect(option.rect);
    // Models hold the background as a brush; a cell without one (no brush, or no valid colour) is not filled, so
    // it keeps the view's own ground instead of turning black.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.userType() == QMetaType::QBrush)
        painter->fillRect(option.rect, background.value<QBrush>());
    else if (background.value<QColor>().isValid())
        painter->fillRect(option.rect, background.value<QColor>());
    // The cell's own alignment, font and colours, as the other cells of its row are drawn; a text wider than the
    // cell keeps its beginning (the year) and ends in an ellipsis.
    QStyleOptionViewItem cell = setOptions(index, option);
    cell.textElideMode = Qt::ElideRight;
    drawDisplay(painter, cell, cell.rect, text);
    drawFocus(painter, cell, cell.rect);
    painter->restore();
}

QSize DateTimeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = cellText(index);
    if (text.isNull())
        return QItemDelegate::sizeHint(option, index);
    // Laid out as the standard delegate lays out a text cell.
    const QStyleOptionViewItem cell = setOptions(index, option);
    QRect check;
    QRect decoration;
    QRect display = textRectangle(nullptr, QRect(0, 0, 1 << 20, 0), cell.font, text);
    doLayout(cell, &check, &decoration, &display, true);
    return (decoration | display | check).size();
}

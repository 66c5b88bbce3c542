#include "widgets/DateTimeDelegate.h"

#include <QBrush>
#include <QDateTime>
#include <QPainter>

DateTimeDelegate::DateTimeDelegate(QObject *parent) : QItemDelegate(parent) {}

QString DateTimeDelegate::displayText(const QVariant &value)
{
    switch (value.userType()) {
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
    default:
        return QString();
    }
}

void DateTimeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Models hold the background as a brush; a cell without one (no brush, or no valid colour) is not filled, so
    // it keeps the view's own ground instead of turning black.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.userType() == QMetaType::QBrush)
        painter->fillRect(option.rect, background.value<QBrush>());
    else if (background.value<QColor>().isValid())
        painter->fillRect(option.rect, background.value<QColor>());
    const QVariant font = index.data(Qt::FontRole);
    painter->setFont(font.userType() == QMetaType::QFont ? font.value<QFont>() : QFont());

    const QString text = displayText(index.data(Qt::DisplayRole));
    if (text.isNull()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    painter->drawText(option.rect, Qt::AlignCenter, text);
}

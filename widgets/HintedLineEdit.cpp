#include "widgets/HintedLineEdit.h"

#include <QEvent>
#include <QFontMetrics>

HintedLineEdit::HintedLineEdit(const QString &placeholder, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
}

QSize HintedLineEdit::minimumSizeHint() const
{
    const QSize base = QLineEdit::minimumSizeHint();
    // The line edit's own width for 17 "x" is that text plus every margin, frame, padding and side button: the
    // same room is kept around the hint.
    const QFontMetrics metrics(font());
    const int room = QLineEdit::sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
    const int hint = metrics.horizontalAdvance(placeholderText()) + qMax(room, 0) + 2;
    return {qMax(base.width(), hint), base.height()};
}

void HintedLineEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

#include "widgets/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText); // worker texts are shown literally
    // A long step text ("正在处理：<a long file name>") must not widen the window for the rest of the task; the
    // row gives the label its free width instead. One line high: the row never takes the page's spare height.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(1);
    followText();
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(1, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(1, QLabel::minimumSizeHint().height());
}

void ElidedLabel::setLeastText(const QString &least)
{
    m_least = least;
    followFont();
}

void ElidedLabel::followFont()
{
    if (m_least.isEmpty())
        return;
    const QMargins margins = contentsMargins();
    setMinimumWidth(fontMetrics().horizontalAdvance(m_least) + margins.left() + margins.right() + 2 * margin() + 2);
}

void ElidedLabel::followText()
{
    if (text() == m_syncedText)
        return;
    if (toolTip() == m_syncedTip)
        setToolTip(text());
    m_syncedText = text();
    m_syncedTip = toolTip();
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        followText();
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::Polish)
        followFont(); // a style sheet's font arrives after construction
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    followText();
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text().simplified(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextSingleLine,
                          option.palette, isEnabled(), shown, foregroundRole());
}

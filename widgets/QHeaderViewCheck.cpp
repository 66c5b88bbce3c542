/*
 * Keeps one state per section in m_checkStates and paints and toggles the boxes from it. The list
 * is resized on sectionCountChanged, so a state can be set only once the header has its sections.
 * A left press stores the new state, asks for a repaint and then tells listeners; setCheckState()
 * does the first two only.
 */
#include "widgets/QHeaderViewCheck.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

QHeaderViewCheck::QHeaderViewCheck(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionCountChanged, this, &QHeaderViewCheck::slotOnSectionCountChanged);
}

void QHeaderViewCheck::slotOnSectionCountChanged(int oldCount, int newCount)
{
    Q_UNUSED(oldCount);
    // Cut or extended at the end: from 5 sections to 3, the states of 0 to 2 stay and the rest are
    // dropped.
    m_checkStates.resize(qMax(0, newCount)); // new entries are 0, unchecked
}

void QHeaderViewCheck::setCheckState(int column, int state)
{
    if (column < 0 || column >= m_checkStates.size()) {
        qWarning() << "QHeaderViewCheck::setCheckState column out of range, column =" << column
                   << ", size =" << m_checkStates.size();
        return;
    }
    m_checkStates[column] = state;
    updateSection(column);
}

int QHeaderViewCheck::checkState(int column) const
{
    // An index outside the list gives 0, the same as Qt::Unchecked.
    return m_checkStates.value(column);
}

QVector<int> QHeaderViewCheck::getCheckedColumns() const
{
    QVector<int> columns;
    for (int i = 0; i < m_checkStates.size(); ++i) {
        if (m_checkStates.at(i) == Qt::Checked)
            columns.append(i);
    }
    return columns;
}

void QHeaderViewCheck::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();

    if (logicalIndex >= m_checkStates.size()) {
        qWarning() << "m_checkStates.size()" << m_checkStates.size() << "logicalIndex" << logicalIndex;
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    const int centre = rect.top() + (rect.bottom() - rect.top() + 1) / 2;
    // QRect corners are inclusive, so the box is 18 by 18 pixels: a section with top 0 and height
    // 30 has centre 15 and a box from 6 to 23.
    option.rect = QRect(QPoint(rect.left() + 20, centre - 9), QPoint(rect.left() + 37, centre + 8));
    // A partly checked section is drawn unchecked.
    option.state |= m_checkStates.at(logicalIndex) == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style()->drawControl(QStyle::CE_CheckBox, &option, painter, &m_checkBox);
}

void QHeaderViewCheck::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    const int position = orientation() == Qt::Horizontal ? qRound(event->localPos().x()) : qRound(event->localPos().y());
    const int index = logicalIndexAt(position);
    if (index < 0 || index >= m_checkStates.size()) {
        qWarning() << "m_checkStates.size()" << m_checkStates.size() << "index" << index;
        return;
    }
    // Anything but Checked becomes Checked, a partly checked section too.
    m_checkStates[index] = m_checkStates.at(index) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    updateSection(index);
    // Sent after the state is stored, so a slot calling getCheckedColumns() already sees the
    // change.
    emit checkStateChanged(index);
    QHeaderView::mousePressEvent(event);
}

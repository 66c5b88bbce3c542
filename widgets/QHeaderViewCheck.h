#pragma once
// A table header with a check box in every section; a left press anywhere in a section toggles its box. States
// belong to logical indices and follow the section count: new sections start unchecked.
#include <QCheckBox>
#include <QHeaderView>
#include <QVector>

class QHeaderViewCheck : public QHeaderView
{
    Q_OBJECT

public:
    explicit QHeaderViewCheck(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Stores a Qt::CheckState value for a section without emitting checkStateChanged.
    void setCheckState(int column, int state);
    int checkState(int column) const;
    // The logical indices that are fully checked, ascending.
    QVector<int> getCheckedColumns() const;

signals:
    void checkStateChanged(int column);

public slots:
    void slotOnSectionCountChanged(int oldCount, int newCount);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QVector<int> m_checkStates;
    // Never shown: the style takes it as the widget it draws the boxes for.
    QCheckBox m_checkBox;
};

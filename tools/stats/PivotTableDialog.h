#pragma once
// The layout of a pivot: the titles of the shown table are dragged from "未使用" into the lists 行, 列 and 值;
// the statistic and, for sums and counts, the row and column totals.
#include "tools/stats/PivotTableInfo.h"

#include <QDialog>

class PivotTableDialog : public QDialog
{
    Q_OBJECT

public:
    PivotTableDialog(const QStringList &titles, QWidget *parent = nullptr);
    ~PivotTableDialog() override;

signals:
    void signalOnDialogAccept(PivotTableInfo info);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    void onStatChanged(const QString &text);

    struct Form;
    Form *ui = nullptr;
    QStringList m_titles;
};

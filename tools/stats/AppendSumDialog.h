#pragma once
// The settings of the totals tool: a total row over the columns listed in its table, or a total column with one
// statistic, the first row and column taking part, and the look of the total cells.
#include "tools/stats/AppendSumInfo.h"

#include <QDialog>

class QButtonGroup;

class AppendSumDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AppendSumDialog(const AppendSumInfo &appendSumInfo, QWidget *parent = nullptr);
    ~AppendSumDialog() override;

signals:
    void signalOnDialogAccept(AppendSumInfo appendSumInfo);

public slots:
    // Shows the controls and the example picture of a total row (1) or a total column (any other value).
    void slotToChangeAppendType(int appeType);
    // Appends a table row showing the column and its statistic.
    void slotToAddRows(StatInfo info);
    void slotOnPushButtonAcceptClicked();

private:
    void addNextColumn();
    void chooseColor();
    void removeRowOf(QWidget *button);

    struct Form;
    Form *ui = nullptr;
    QButtonGroup *m_typeGroup = nullptr;
    int m_shownType = 2; // the type whose controls are shown; the first size is a total column's
    AppendSumInfo m_info;
};

#pragma once
// "二维转一维": a block of columns of the shown table turned into rows. Every data row gives one row per block
// column, carrying the row's other cells, that column's titles (one per title row) and its value; the result goes
// to a new workbook and the shown table stays as it is. The result is written on the page's loader thread, with
// progress and 取消.
#include "Base/ExcelBaseView.h"
#include "Base/TableRun.h"
#include "tools/stats/PivotCancelInfo.h"

class PivotCancel : public ExcelBaseView
{
    Q_OBJECT

public:
    PivotCancel(const AppInfo &info, QWidget *parent = nullptr);
    ~PivotCancel() override;

    // Writes the result of `info` over the shown table, with its header, into the open sheet of `doc` (not saved);
    // false when the workbook has no sheet to take it, or when `steps` tells of a cancel.
    bool writeUnpivoted(const PivotCancelInfo &info, SheetDoc *doc, TableRun::Steps *steps = nullptr) const;
    // True while the result is written.
    bool isBusy() const;

    PivotCancelInfo m_pivotCancelInfo;

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(PivotCancelInfo info);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    TableRun *m_run = nullptr;
};

#pragma once
// "二维转一维": a block of columns of the shown table turned into rows. Every data row gives one row per block
// column, carrying the row's other cells, that column's titles (one per title row) and its value; the result goes
// to a new workbook and the shown table stays as it is.
#include "Base/ExcelBaseView.h"
#include "tools/stats/PivotCancelInfo.h"

class PivotCancel : public ExcelBaseView
{
    Q_OBJECT

public:
    PivotCancel(const AppInfo &info, QWidget *parent = nullptr);
    ~PivotCancel() override;

    // Writes the result of `info` over the shown table, with its header, into the open sheet of `doc` (not saved);
    // false when the workbook has no sheet to take it.
    bool writeUnpivoted(const PivotCancelInfo &info, SheetDoc *doc) const;

    PivotCancelInfo m_pivotCancelInfo;

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(PivotCancelInfo info);
};

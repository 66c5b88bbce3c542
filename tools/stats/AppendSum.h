#pragma once
// Totals in many workbooks: a total row or a total column of spreadsheet formulas appended to the chosen sheets.
#include "Base/ExcelBaseList.h"
#include "tools/stats/AppendSumInfo.h"
#include "workers/SheetFilterInfo.h"

class AppendSum : public ExcelBaseList
{
    Q_OBJECT

public:
    AppendSum(const AppInfo &info, QWidget *parent = nullptr);
    ~AppendSum() override;

    // The last accepted choices; the dialogs open with them.
    SheetFilterInfo sheetFilter;
    AppendSumInfo appendSumInfo;

signals:
    void signalToAppendSum(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter, AppendSumInfo appendSumInfo);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnSheetFilterAccept(SheetFilterInfo sheetFilter);
    void slotOnDialogAccept(AppendSumInfo appendSumInfo);
};

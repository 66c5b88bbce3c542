#pragma once
// Batch printing (批量打印表格): the chosen sheets of many workbooks printed on the office suite's printer, whole
// or a page range of each, optionally numbered on across the whole task. Call mode only; every workbook is opened
// read-only and closed unsaved, so the task writes no file.
#include "Base/ExcelBaseList.h"
#include "tools/print/PrintExcelInfo.h"

class PrintExcel : public ExcelBaseList
{
    Q_OBJECT

public:
    PrintExcel(const AppInfo &info, QWidget *parent = nullptr);

    // The options accepted last; the dialog opens with them. Kept while the page is open.
    PrintExcelInfo printExcelInfo;

signals:
    void signalToPrintExcel(QStringList filePathList, PrintExcelInfo info);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(PrintExcelInfo info);
};

#pragma once
// Hiding sheets in many workbooks: the page asks which sheets of each file to hide and where to export; the
// workers hide the chosen sheets of every working copy, never the last shown sheet of a workbook.
#include "Base/ExcelBaseList.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class HideSheet : public ExcelBaseList
{
    Q_OBJECT

public:
    HideSheet(const AppInfo &info, QWidget *parent = nullptr);
    ~HideSheet() override;

    // The last accepted choice; the dialog opens with it.
    SheetFilterInfo sheetFilter;

signals:
    void signalToHideSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter);
};

// Call mode: writes each chosen sheet's "Visible" to 0 (a very hidden sheet becomes merely hidden).
class WorkerHideSheetCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerHideSheetCom(QObject *parent = nullptr);

public slots:
    void slotToHideSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, SheetFilterInfo sheetFilter);
};

// Normal mode: the same through SheetDoc; the working copies are xlsx workbooks.
class WorkerHideSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerHideSheetXlsx(QObject *parent = nullptr);

public slots:
    void slotToHideSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, SheetFilterInfo sheetFilter);
};

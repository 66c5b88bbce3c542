#pragma once
// Removing sheets from many workbooks: the page asks which sheets of each file to remove and where to export; the
// workers remove the chosen sheets of every working copy, never all sheets of a workbook.
#include "Base/ExcelBaseList.h"
#include "dialogs/SheetFilterDialog.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class RemoveSheet : public ExcelBaseList
{
    Q_OBJECT

public:
    RemoveSheet(const AppInfo &info, QWidget *parent = nullptr);

signals:
    void signalToRemoveSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                             bool isCover, SheetFilterInfo sheetFilter);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter);
};

// The sheet dialog of the tool: it never offers "所有工作表" and always opens on 工作表名称, 等于, no keyword.
class RemoveSheetDialog : public SheetFilterDialog
{
    Q_OBJECT

public:
    explicit RemoveSheetDialog(QWidget *parent = nullptr);
};

// Call mode: deletes the chosen sheets with "Delete()"; a deletion the suite refuses stops the task.
class WorkerRemoveSheetCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerRemoveSheetCom(QObject *parent = nullptr);

public slots:
    void slotToRemoveSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter);
};

// Normal mode: deletes the chosen sheets by name through the xlsx document of SheetDoc.
class WorkerRemoveSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerRemoveSheetXlsx(QObject *parent = nullptr);

public slots:
    void slotToRemoveSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter);
};

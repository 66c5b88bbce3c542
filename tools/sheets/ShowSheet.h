#pragma once
// Showing hidden sheets again in many workbooks: the page asks which sheets of each file to show and where to
// export; the workers show the chosen sheets of every working copy and make the first chosen sheet the active one.
#include "Base/ExcelBaseList.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class ShowSheet : public ExcelBaseList
{
    Q_OBJECT

public:
    ShowSheet(const AppInfo &info, QWidget *parent = nullptr);
    ~ShowSheet() override;

    // The last accepted choice; the dialog opens with it.
    SheetFilterInfo sheetFilter;

signals:
    void signalToShowSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter);
};

// Call mode: writes each chosen hidden or very hidden sheet's "Visible" to -1.
class WorkerShowSheetCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerShowSheetCom(QObject *parent = nullptr);

public slots:
    void slotToShowSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, SheetFilterInfo sheetFilter);
};

// Normal mode: the same through SheetDoc; the working copies are xlsx workbooks.
class WorkerShowSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerShowSheetXlsx(QObject *parent = nullptr);

public slots:
    void slotToShowSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, SheetFilterInfo sheetFilter);
};

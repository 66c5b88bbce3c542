#pragma once
// Showing hidden rows or columns in many workbooks: the page asks which sheets of each file and which rows or
// columns to show, and where to export; the workers locate the rule's runs in every chosen sheet and show each run.
#include "Base/ExcelBaseList.h"
#include "workers/RowTeamRange.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class ShowCell : public ExcelBaseList
{
    Q_OBJECT

public:
    ShowCell(const AppInfo &info, QWidget *parent = nullptr);
    ~ShowCell() override;

    // The last accepted choices; the dialog opens with them.
    SheetFilterInfo sheetFilter;
    RowTeamRange set;

signals:
    void signalToShowCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                          bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, RowTeamRange set);
};

// Call mode: "Hidden" written false on the whole rows or columns of each run.
class WorkerShowCellCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerShowCellCom(QObject *parent = nullptr);

public slots:
    void slotToShowCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                        bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);
};

// Normal mode: the same through SheetDoc; the working copies are xlsx workbooks.
class WorkerShowCellXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerShowCellXlsx(QObject *parent = nullptr);

public slots:
    void slotToShowCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                        bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);
};

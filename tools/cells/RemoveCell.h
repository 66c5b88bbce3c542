#pragma once
// Deleting rows or columns in many workbooks through the office suite: the page asks which sheets of each file and
// which rows or columns to delete, and where to export; the worker locates the rule's runs in every chosen sheet
// and deletes them all in one call, or from the last to the first where the suite refuses that.
#include "Base/ExcelBaseList.h"
#include "workers/RowTeamRange.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class RemoveCell : public ExcelBaseList
{
    Q_OBJECT

public:
    RemoveCell(const AppInfo &info, QWidget *parent = nullptr);
    ~RemoveCell() override;

    // The last accepted choices; the dialog opens with them.
    SheetFilterInfo sheetFilter;
    RowTeamRange set;

signals:
    void signalToRemoveCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                            bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, RowTeamRange set);
};

class WorkerRemoveCell : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerRemoveCell(QObject *parent = nullptr);

public slots:
    void slotToRemoveCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                          bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);
};

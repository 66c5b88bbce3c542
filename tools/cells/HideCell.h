#pragma once
// Hiding rows or columns in many workbooks: the page asks which sheets of each file and which rows or columns to
// hide, and where to export; the workers locate the rule's runs in every chosen sheet and hide each run.
#include "Base/ExcelBaseList.h"
#include "workers/RowTeamRange.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class HideCell : public ExcelBaseList
{
    Q_OBJECT

public:
    HideCell(const AppInfo &info, QWidget *parent = nullptr);
    ~HideCell() override;

    // The last accepted choices; the dialog opens with them.
    SheetFilterInfo sheetFilter;
    RowTeamRange set;

signals:
    void signalToHideCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                          bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, RowTeamRange set);
};

// Call mode: "Hidden" written true on the whole rows or columns of each run.
class WorkerHideCellCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerHideCellCom(QObject *parent = nullptr);

public slots:
    void slotToHideCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                        bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);
};

// Normal mode: the same through SheetDoc; the working copies are xlsx workbooks.
class WorkerHideCellXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerHideCellXlsx(QObject *parent = nullptr);

public slots:
    void slotToHideCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                        bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set);
};

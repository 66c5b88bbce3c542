#pragma once
// The page of the extract-rows-or-columns tool: the rows or columns that a rule locates in the chosen sheets of
// the dropped workbooks are gathered, one run after another, into one new workbook. Normal mode only.
#include "Base/ExcelBaseList.h"
#include "workers/RowTeamRange.h"
#include "workers/SheetFilterInfo.h"

class ExtrCell : public ExcelBaseList
{
    Q_OBJECT

public:
    ExtrCell(const AppInfo &info, QWidget *parent = nullptr);
    ~ExtrCell() override;

    // The choices accepted last, offered again by the next dialog while the page is open.
    SheetFilterInfo sheetFilter;
    RowTeamRange set;

signals:
    void signalToExtrCell(QStringList filePathListImport, QString filePathExport, SheetFilterInfo sheetFilter,
                          RowTeamRange set);

public slots:
    // Cancels a running task, or checks the list and asks which sheets and which rows or columns.
    void slotOnPushButtonExportClicked() override;
    // Keeps the choices, asks for the output file and starts the task.
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, RowTeamRange set);
};

#pragma once
// The page of the split-workbooks tool: every listed sheet of the dropped workbooks becomes an xlsx workbook of its
// own in a folder the user picks, named after the sheet, in a sub-folder per workbook or behind the workbook's
// name. Call mode lets the office suite copy whole sheets; normal mode copies each sheet's row and column range
// itself, so only normal mode lets the user adjust the ranges.
#include "Base/ExcelBaseSheet.h"
#include "dialogs/NameType.h"

class SplitBook : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitBook(const AppInfo &info, QWidget *parent = nullptr);

signals:
    void signalToSplitBook(const QList<WorkBookInfo *> *workBookList, QString directory, NameType nameType);

public slots:
    // Cancels a running task, or checks the list and asks how to name the outputs.
    void slotOnPushButtonExportClicked() override;
    // Asks for the export folder and starts the task.
    void slotOnDialogAccept(NameType nameType);
};

#pragma once
// The page of the merge-workbooks tool: every listed sheet of the dropped workbooks becomes one sheet of a new
// xlsx workbook, in the order of the list. Call mode lets the office suite copy whole sheets; normal mode copies
// each sheet's row and column range itself, so only normal mode lets the user adjust the ranges.
#include "Base/ExcelBaseSheet.h"
#include "dialogs/NameType.h"

class UnionBook : public ExcelBaseSheet
{
    Q_OBJECT

public:
    UnionBook(const AppInfo &info, QWidget *parent = nullptr);
    ~UnionBook() override;

signals:
    void signalToUnionBook(const QList<WorkBookInfo *> *workBookList, QString filePathExport, NameType nameType);

public slots:
    // Cancels a running task, or checks the list and asks how to name the merged sheets.
    void slotOnPushButtonExportClicked() override;
    // Asks for the output file and starts the task.
    void slotOnDialogAccept(NameType nameType);
};

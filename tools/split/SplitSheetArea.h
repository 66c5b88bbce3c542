#pragma once
// The page of the split at start and end markers ("按行区域拆分"): every listed sheet is cut into areas of rows found
// by a start rule and an end rule, each written into a workbook of its own or into one sheet of a workbook per
// split sheet. The rules and the formula choice last accepted open the next dialog.
#include "Base/ExcelBaseSheet.h"
#include "tools/split/BeginEndInfo.h"

class SplitSheetArea : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitSheetArea(const AppInfo &info, QWidget *parent = nullptr);

    BeginEndInfo set;
    bool copyFormula = false;

signals:
    void signalToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory, BeginEndInfo set,
                                bool copyFormula);

public slots:
    // Cancels a running task, or checks the list and opens the rules dialog.
    void slotOnPushButtonExportClicked() override;
    // Keeps the rules, asks for the export folder and starts the task.
    void slotOnDialogAccept(BeginEndInfo set, bool copyFormula);
};

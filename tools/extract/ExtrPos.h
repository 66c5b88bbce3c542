#pragma once
// The page of the cell-extraction tool: the cells that the rules find in the chosen sheets of the dropped
// workbooks become the rows of one new table, one column per rule. Normal mode only.
#include "Base/ExcelBaseList.h"
#include "tools/extract/ExtrPosInfo.h"
#include "workers/SheetFilterInfo.h"

class ExtrPos : public ExcelBaseList
{
    Q_OBJECT

public:
    ExtrPos(const AppInfo &info, QWidget *parent = nullptr);
    ~ExtrPos() override;

    // The choices accepted last, offered again while the page is open.
    SheetFilterInfo sheetFilter;
    QList<ExtrPosInfo> cellInfoList;
    bool showSource = true;
    bool ignoreEmpty = true;
    bool ignoreCase = false;
    bool ignoreSpace = true;
    bool ignoreLine = true;

signals:
    void signalToExtrPos(QStringList filePathListImport, QString filePathExport, SheetFilterInfo sheetFilter,
                         QList<ExtrPosInfo> cellInfoList, bool showSource, bool ignoreEmpty, bool ignoreCase,
                         bool ignoreSpace, bool ignoreLine);

public slots:
    // Cancels a running task, or checks the list and asks which sheets, then which cells.
    void slotOnPushButtonExportClicked() override;
    // Keeps the rules, asks for the output file and starts the task.
    void slotOnDialogAccept(QList<ExtrPosInfo> cellInfoList, bool showSource, bool ignoreEmpty, bool ignoreCase,
                            bool ignoreSpace, bool ignoreLine);

private:
    void slotOnSheetFilterAccept(SheetFilterInfo sheetFilter);
};

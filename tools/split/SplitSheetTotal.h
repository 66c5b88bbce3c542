#pragma once
// The page that takes the data rows of all listed sheets, in list order, as one run and cuts it into pieces of a
// fixed number of rows ("汇总行数拆分"), each piece starting with the head rows of the first sheet that has data,
// and its worker. Normal mode only.
#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitInfo.h"
#include "workers/Worker.h"

class SplitSheetTotal : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitSheetTotal(const AppInfo &info, QWidget *parent = nullptr);

    // The settings last accepted on this page.
    SplitInfo splitInfo;

signals:
    // The second argument is the output file chosen, whose folder and base name name the pieces.
    void signalToSplitSheetTotal(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo);

public slots:
    // Cancels a running task, or checks the list and opens the settings.
    void slotOnPushButtonExportClicked() override;
    // Keeps the settings, asks for a folder and then the output file, and starts the task.
    void slotOnDialogAccept(SplitInfo spInfo);
};

class WorkerSplitSheetTotalXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetTotalXlsx(QObject *parent = nullptr) : Worker(parent) {}

public slots:
    void slotToSplitSheetTotal(const QList<WorkBookInfo *> *workBookList, QString exportPath, SplitInfo spInfo);
};

#pragma once
// The page that splits every listed sheet of the dropped workbooks into pieces of a fixed number of data columns
// ("按列数拆分"), framed by each sheet's head columns on the left and tail columns on the right, and its two workers.
#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitInfo.h"
#include "workers/WorkerCom.h"

class SplitSheetCol : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitSheetCol(const AppInfo &info, QWidget *parent = nullptr);

    // The settings last accepted on this page.
    SplitInfo splitInfo;

signals:
    void signalToSplitSheetCol(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo);

public slots:
    // Cancels a running task, or checks the list and opens the settings.
    void slotOnPushButtonExportClicked() override;
    // Keeps the settings, asks for the export folder and starts the task.
    void slotOnDialogAccept(SplitInfo spInfo);
};

class WorkerSplitSheetColXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetColXlsx(QObject *parent = nullptr) : Worker(parent) {}

public slots:
    void slotToSplitSheetCol(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo);
};

class WorkerSplitSheetColCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetColCom(QObject *parent = nullptr) : WorkerCom(parent) {}

public slots:
    void slotToSplitSheetCol(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo);
};

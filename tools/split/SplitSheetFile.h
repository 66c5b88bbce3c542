#pragma once
// The page that splits every listed sheet of the dropped workbooks into a fixed number of pieces of nearly equal size ("按个数拆分"), framed by each sheet's head and tail
// rows, and its two workers.
#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitInfo.h"
#include "workers/WorkerCom.h"

class SplitSheetFile : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitSheetFile(const AppInfo &info, QWidget *parent = nullptr);

    // The settings last accepted on this page.
    SplitInfo splitInfo;

signals:
    void signalToSplitSheetFile(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo);

public slots:
    // Cancels a running task, or checks the list and opens the settings.
    void slotOnPushButtonExportClicked() override;
    // Keeps the settings, asks for the export folder and starts the task.
    void slotOnDialogAccept(SplitInfo spInfo);
};

class WorkerSplitSheetFileXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetFileXlsx(QObject *parent = nullptr) : Worker(parent) {}

public slots:
    void slotToSplitSheetFile(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo);
};

class WorkerSplitSheetFileCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetFileCom(QObject *parent = nullptr) : WorkerCom(parent) {}

public slots:
    void slotToSplitSheetFile(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo);
};

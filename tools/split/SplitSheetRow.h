#pragma once
// The page that splits every listed sheet of the dropped workbooks into pieces of a fixed number of data rows ("按行数拆分"), framed by each sheet's head and tail
// rows, and its two workers.
#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitInfo.h"
#include "workers/WorkerCom.h"

class SplitSheetRow : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitSheetRow(const AppInfo &info, QWidget *parent = nullptr);

    // The settings last accepted on this page.
    SplitInfo splitInfo;

signals:
    void signalToSplitSheetRow(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo);

public slots:
    // Cancels a running task, or checks the list and opens the settings.
    void slotOnPushButtonExportClicked() override;
    // Keeps the settings, asks for the export folder and starts the task.
    void slotOnDialogAccept(SplitInfo spInfo);
};

class WorkerSplitSheetRowXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetRowXlsx(QObject *parent = nullptr) : Worker(parent) {}

public slots:
    void slotToSplitSheetRow(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo);
};

class WorkerSplitSheetRowCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetRowCom(QObject *parent = nullptr) : WorkerCom(parent) {}

public slots:
    void slotToSplitSheetRow(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo);
};

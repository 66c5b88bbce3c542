#pragma once
// The page that splits every listed sheet of the dropped workbooks by the values of chosen columns ("按列内容拆分"):
// one piece per distinct combination of values, each with the sheet's head and tail rows, written as a workbook of
// its own or as a sheet of one workbook per split sheet; and its two workers.
#include "Base/ExcelBaseSheet.h"
#include "dialogs/NameType.h"
#include "tools/split/SplitInfo.h"
#include "workers/WorkerCom.h"

class SplitSheetField : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitSheetField(const AppInfo &info, QWidget *parent = nullptr);

    // The settings and the naming rule last accepted on this page.
    SplitInfo splitInfo;
    NameType nameType = NameType::CellText;

signals:
    void signalToSplitSheetField(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo,
                                 NameType nameType);

public slots:
    // Cancels a running task, or checks the list and opens the settings.
    void slotOnPushButtonExportClicked() override;
    // Keeps the settings and asks for the naming rule; its confirmation asks for the folder and starts the task.
    void slotOnDialogAccept(SplitInfo spInfo);
};

class WorkerSplitSheetFieldXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetFieldXlsx(QObject *parent = nullptr) : Worker(parent) {}

public slots:
    void slotToSplitSheetField(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo,
                               NameType nameType);
};

class WorkerSplitSheetFieldCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetFieldCom(QObject *parent = nullptr) : WorkerCom(parent) {}

public slots:
    void slotToSplitSheetField(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo,
                               NameType nameType);
};

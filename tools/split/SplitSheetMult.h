#pragma once
// The page that splits workbooks of several like sheets by the values of chosen columns ("一簿多表拆分"): one
// workbook per distinct combination of values, holding one sheet per input sheet that has rows of it, in the
// input's order and under its name; and its two workers.
#include "Base/ExcelBaseSheet.h"
#include "dialogs/NameType.h"
#include "tools/split/SplitInfo.h"
#include "workers/WorkerCom.h"

class SplitSheetMult : public ExcelBaseSheet
{
    Q_OBJECT

public:
    SplitSheetMult(const AppInfo &info, QWidget *parent = nullptr);

    // The settings and the naming rule last accepted on this page.
    SplitInfo splitInfo;
    NameType nameType = NameType::CellText;

signals:
    void signalToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo spInfo,
                                NameType nameType);

public slots:
    // Cancels a running task, or checks the list and opens the settings.
    void slotOnPushButtonExportClicked() override;
    // Keeps the settings and asks for the naming rule; its confirmation asks for the folder, checks it and starts
    // the task.
    void slotOnDialogAccept(SplitInfo spInfo);
};

class WorkerSplitSheetMultXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetMultXlsx(QObject *parent = nullptr) : Worker(parent) {}

public slots:
    void slotToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo,
                              NameType nameType);
};

class WorkerSplitSheetMultCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetMultCom(QObject *parent = nullptr) : WorkerCom(parent) {}

public slots:
    void slotToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory, SplitInfo splitInfo,
                              NameType nameType);
};

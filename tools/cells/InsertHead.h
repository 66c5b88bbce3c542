#pragma once
// Inserting a table head (批量添加表头): the head file is the page's template, the workbooks to change its batch.
// The used range of the head file's first sheet goes above, below, left or right of the used range of every chosen
// sheet, with its sizes, "{文件名}" in it becoming each workbook's base name. Call mode only.
#include "Base/DirectType.h"
#include "Base/ExcelBaseMult.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class InsertHead : public ExcelBaseMult
{
    Q_OBJECT

public:
    InsertHead(const AppInfo &info, QWidget *parent = nullptr);

    // The choices of the last accepted dialog.
    SheetFilterInfo sheetFilter;
    DirectType direct = DirectType::Top;
    bool sysWidth = true;

signals:
    void signalToInsertHead(QString filePathHead, QStringList filePathListImport, QStringList filePathListExport,
                            QString directory, bool isCover, SheetFilterInfo sheetFilter, DirectType direct,
                            bool sysWidth);

public slots:
    void slotOnPushButtonStartClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, DirectType direct, bool sysWidth);
};

// The head file stays open for the whole task; each chosen sheet gets a copy of the head, its sizes and its
// filled placeholders.
class WorkerInsertHead : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerInsertHead(QObject *parent = nullptr);

    QAxObject *headBook = nullptr;
    QAxObject *headRange = nullptr;

public slots:
    void slotToInsertHead(QString filePathHead, QStringList filePathListImport, QStringList filePathListExport,
                          QString directory, bool isCover, SheetFilterInfo sheetFilter, DirectType direct,
                          bool sysWidth);
};

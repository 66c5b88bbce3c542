#pragma once
// Deleting empty rows and columns in many workbooks through the office suite: the page asks which sheets of each
// file and which empty lines go (RemoveEmptyInfo), and where to export; the worker compares each chosen sheet's
// used range with its valid area read from the file and deletes the blank rows below it and the blank columns
// right of it as one block each, and on request every empty row and column before and inside it.
#include "Base/ExcelBaseList.h"
#include "tools/cells/RemoveEmptyInfo.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class RemoveEmpty : public ExcelBaseList
{
    Q_OBJECT

public:
    RemoveEmpty(const AppInfo &info, QWidget *parent = nullptr);
    ~RemoveEmpty() override;

    // The last accepted choice; the dialog opens with it. The sheet choice is not kept.
    RemoveEmptyInfo rmInfo;

signals:
    void signalToRemoveEmpty(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                             bool isCover, SheetFilterInfo sheetFilter, RemoveEmptyInfo rmInfo);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, RemoveEmptyInfo rmInfo);
};

class WorkerRemoveEmptyCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerRemoveEmptyCom(QObject *parent = nullptr);

public slots:
    void slotToRemoveEmpty(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter, RemoveEmptyInfo rmInfo);
};

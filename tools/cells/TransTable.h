#pragma once
// "行列互换": the chosen sheets of every listed workbook are transposed (rows become columns) into one output per
// input in an export folder the page asks for; the inputs are never changed.
#include "Base/ExcelBaseList.h"
#include "workers/SheetFilterInfo.h"

class TransTable : public ExcelBaseList
{
    Q_OBJECT

public:
    TransTable(const AppInfo &info, QWidget *parent = nullptr);
    ~TransTable() override;

    SheetFilterInfo sheetFilter;

signals:
    void signalToTransTable(QStringList filePathListImport, QString directory, SheetFilterInfo info);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo info);
};

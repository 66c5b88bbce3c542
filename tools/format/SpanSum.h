#pragma once
// Sums of merged areas in many workbooks: every merged area that starts in the result column gets, in its
// top-left cell, a statistic formula over its rows in the calculation columns.
#include "Base/ExcelBaseList.h"
#include "tools/format/SpanSumInfo.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class SpanSum : public ExcelBaseList
{
    Q_OBJECT

public:
    SpanSum(const AppInfo &info, QWidget *parent = nullptr);
    ~SpanSum() override;

    // The last accepted choices; the dialog opens with them.
    SheetFilterInfo sheetFilter;
    SpanSumInfo spanSumInfo;

signals:
    void siganlToSpanSum(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, SheetFilterInfo sheetFilter, SpanSumInfo spanSumInfo);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, SpanSumInfo spanSumInfo);
};

// Call mode: the formula goes into "Formula" of the area's top-left cell and is read back; a formula the suite
// did not take is reported and the task goes on.
class WorkerSpanSumCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSpanSumCom(QObject *parent = nullptr);

public slots:
    void slotToSpanSum(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                       bool isCover, SheetFilterInfo sheetFilter, SpanSumInfo spanSumInfo);
};

// Normal mode: the formula is written with 0 as its stored result, only when it parses as a formula.
class WorkerSpanSumXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSpanSumXlsx(QObject *parent = nullptr);

public slots:
    void slotToSpanSum(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                       bool isCover, SheetFilterInfo sheetFilter, SpanSumInfo spanSumInfo);
};

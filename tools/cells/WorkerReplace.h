#pragma once
// The workers of the replace-cells tool. Both walk the batch on the per-workbook loop and, on every chosen sheet,
// put each cell of the chosen ranges (cut at the sheet's used area, each cell once) through the replacement rule:
// pairs in table order; a value equal to a before value takes the after value and ends the pairs; otherwise,
// unless whole cells are matched, every before text inside the cell's text is replaced, later pairs working on the
// text so changed, which is written once at the end. "{文件名}" and "{工作表名}" (either brace width) in an after
// value become the workbook's base name and the sheet's name.
#include "workers/WorkerCom.h"
#include "workers/SheetFilterInfo.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QVariantList>

// Call mode: cells read and written one by one through the office suite.
class WorkerReplaceCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerReplaceCom(QObject *parent = nullptr);

public slots:
    void slotToReplaceCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList,
                           QList<QVariantList> valueList, bool fullCell);
};

// Normal mode: cells read and written through SheetDoc.
class WorkerReplaceXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerReplaceXlsx(QObject *parent = nullptr);

public slots:
    void slotToReplaceCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList,
                           QList<QVariantList> valueList, bool fullCell);
};

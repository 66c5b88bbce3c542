#pragma once
// Totals in normal mode: each workbook is copied (or converted from xls) into the export folder and the formulas
// are written with the results they compute to, in one cell format.
#include "tools/stats/AppendSumInfo.h"
#include "workers/SheetFilterInfo.h"
#include "workers/Worker.h"

#include <xlsxformat.h>

class SheetDoc;

class WorkerAppendSumXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerAppendSumXlsx(QObject *parent = nullptr);

public slots:
    void slotToAppendSum(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, SheetFilterInfo sheetFilter, AppendSumInfo appendSumInfo);

private:
    void totalRow(SheetDoc *doc, int lastRow);
    void totalColumn(SheetDoc *doc, int lastRow, int lastCol);
    // Writes the formula in the total format with its computed result; a formula the parser refuses is reported
    // and nothing is written.
    void writeTotal(SheetDoc *doc, int row, int column, const QString &formula);

    AppendSumInfo m_info;
    Xlsx::Format totalFormat;
};

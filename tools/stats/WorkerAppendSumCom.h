#pragma once
// Totals in call mode: the office suite writes the formulas, formats the total row or column and computes it; an
// xls workbook stays xls.
#include "tools/stats/AppendSumInfo.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class FileValueAreas;

class WorkerAppendSumCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerAppendSumCom(QObject *parent = nullptr);

public slots:
    void slotToAppendSum(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, SheetFilterInfo sheetFilter, AppendSumInfo appendSumInfo);

private:
    // The steps of one sheet; each gives the text of the failure that stops the task, empty when it went through.
    QString totalRow(QAxObject *sheet, const QString &fileName, const QString &sheetName, int lastRow, int lastCol);
    // `values` (the workbook's file as it was, none for an xls) tells the rows holding data on sheet `index`.
    QString totalColumn(QAxObject *sheet, const QString &fileName, const QString &sheetName, int lastRow, int lastCol,
                        FileValueAreas *values, int index);
    // Borders, bold, colour and alignment of the total range; the failure when borders or bold fail.
    QString formatTotals(QAxObject *range, const QString &what, const QString &fileName, const QString &sheetName,
                         const QString &rangeText);

    AppendSumInfo m_info;
};

#pragma once
// Filling formulas, fixed texts or empty cells into chosen ranges of chosen sheets of many workbooks, through the
// office suite, which computes the formulas: each cell of each row's ranges is checked against the row's rules,
// its placeholders expanded, and written.
#include "tools/format/FormulaInfo.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

#include <QList>

class WorkerFormulaEditCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerFormulaEditCom(QObject *parent = nullptr);

public slots:
    void slotToFormulaEdit(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, SheetFilterInfo sheetFilter, QList<FormulaInfo> set, bool writeFormula);

private:
    struct Place
    {
        QString baseName;
        QString sheetName;
        int lastRow = 0;
        int lastColumn = 0;
    };
    // One table row's ranges on a fetched sheet; false when the task ends, with the reason in `error`.
    bool fillRow(QAxObject *sheet, const Place &place, const FormulaInfo &info, bool writeFormula, QString &error);
    // One cell; false when the task ends, with the reason in `error`.
    bool fillCell(QAxObject *sheet, const Place &place, const FormulaInfo &info, bool writeFormula, int row,
                  int column, QString &error);
};

#pragma once
// Formula cells the office reads as nothing: a formula whose file holds no result and that the office cannot
// compute. A copy by value would leave them empty, a copy of the sheet keeps them as formulas; either way the log
// names each one.
#include <xlsxcellrange.h>
#include <xlsxcellreference.h>

#include <QList>
#include <QString>

class QAxObject;
class WorkerCom;

namespace ComFormulas {

struct Uncomputed
{
    Xlsx::CellReference cell;
    QString formula; // with its "="
};

// Such cells of `area` on `sheet`: the formulas are read only when some cell of the area holds one.
QList<Uncomputed> uncomputed(WorkerCom *worker, QAxObject *sheet, const Xlsx::CellRange &area);
// The log line for one of them in `sheetName` of `fileName`, `kept` as the formula or copied as an empty cell.
QString warning(const QString &fileName, const QString &sheetName, const Uncomputed &cell, bool kept);

} // namespace ComFormulas

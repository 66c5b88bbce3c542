/*
 * Reads an area's formulas and values as two parallel grids and reports each formula cell whose
 * value comes back invalid, with its sheet position. The values are fetched only after the first
 * formula turns up, so an area of plain constants costs a single read through the office.
 */
#include "workers/ComFormulas.h"

#include "workers/WorkerCom.h"

#include <QAxObject>

#include <memory>

namespace ComFormulas {

QList<Uncomputed> uncomputed(WorkerCom *worker, QAxObject *sheet, const Xlsx::CellRange &area)
{
    QList<Uncomputed> found;
    std::unique_ptr<QAxObject> range(sheet && area.isValid() ? worker->getRange(sheet, area) : nullptr);
    if (!range)
        return found;
    // One cell gives its formula and value as such, a block rows of them.
    const auto grid = [&area](const QVariant &read) {
        if (area.rowCount() == 1 && area.columnCount() == 1)
            return QList<QVariantList>{QVariantList{read}};
        QList<QVariantList> rows;
        for (const QVariant &row : read.toList())
            rows.append(row.toList());
        return rows;
    };
    const QList<QVariantList> formulas = grid(range->dynamicCall("Formula"));
    QList<QVariantList> values;
    for (int i = 0; i < formulas.size(); ++i) {
        for (int j = 0; j < formulas.at(i).size(); ++j) {
            const QString formula = formulas.at(i).at(j).toString();
            if (!formula.startsWith(QLatin1Char('=')))
                continue;
            if (values.isEmpty())
                values = grid(worker->getValue(range.get()));
            // Grid indexes count from 0 and are offset by the area's first cell: in an area
            // starting at C5, i = 2 and j = 1 mean D7. A position absent from `values` yields an
            // invalid QVariant and is reported too.
            if (!values.value(i).value(j).isValid())
                found.append({Xlsx::CellReference(area.firstRow() + i, area.firstColumn() + j), formula});
        }
    }
    return found;
}

QString warning(const QString &fileName, const QString &sheetName, const Uncomputed &cell, bool kept)
{
    // All texts go in through one arg call, so a "%1" inside a file name or formula is not
    // substituted in turn.
    return QStringLiteral("文件【%1】工作表【%2】单元格%3的公式“%4”没有保存的结果，也无法计算，")
               .arg(fileName, sheetName, cell.cell.toString(), cell.formula)
        + (kept ? QStringLiteral("保留公式") : QStringLiteral("复制为空单元格"));
}

} // namespace ComFormulas

#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QFileInfo>

#include <algorithm>

ValueArea valueArea(const SheetDoc &doc)
{
    if (doc.m_xlsx)
        return {doc.m_xlsx->lastValidRow(), doc.m_xlsx->lastValidCol()};
    return {doc.m_rows, doc.m_cols};
}

QVector<int> rowsWithValues(const SheetDoc &doc, const Xlsx::CellRange &block)
{
    QVector<int> rows;
    if (!block.isValid())
        return rows;
    if (const Xlsx::Worksheet *sheet = doc.m_xlsx ? doc.currentWorksheet() : nullptr) {
        for (const Xlsx::CellReference &ref : sheet->storedCells(block)) {
            if (!rows.isEmpty() && rows.last() == ref.row())
                continue;
            const Xlsx::Cell *cell = sheet->cellAt(ref.row(), ref.column());
            if (!cell)
                continue;
            const QVariant value = cell->value();
            if (cell->hasFormula() || (value.isValid() && !(value.userType() == QMetaType::QString && value.toString().isEmpty())))
                rows.append(ref.row());
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    // An xls or csv sheet holds no more than its rectangle of values.
    for (int row = block.firstRow(); row <= std::min(block.lastRow(), doc.m_rows); ++row)
        for (int column = block.firstColumn(); column <= std::min(block.lastColumn(), doc.m_cols); ++column)
            if (!doc.readText(row, column).isEmpty()) {
                rows.append(row);
                break;
            }
    return rows;
}

FileValueAreas::FileValueAreas(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only the formats that keep formatted blanks need the second read.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
        m_doc = std::make_unique<SheetDoc>(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
}

FileValueAreas::~FileValueAreas() = default;

bool FileValueAreas::area(int index, ValueArea &area)
{
    if (!m_doc || !m_doc->m_xlsx || index < 0 || index >= m_doc->sheetCount() || !m_doc->openSheet(index))
        return false;
    area = valueArea(*m_doc);
    return true;
}

void boundToValues(FileValueAreas *file, int index, int &rows, int &columns)
{
    ValueArea values;
    if (!file || !file->area(index, values))
        return;
    rows = std::min(rows, values.rows);
    columns = std::min(columns, values.columns);
}

bool FileValueAreas::rowsWithValues(int index, const Xlsx::CellRange &block, QVector<int> &rows)
{
    if (!m_doc || !m_doc->m_xlsx || index < 0 || index >= m_doc->sheetCount() || !m_doc->openSheet(index))
        return false;
    rows = ::rowsWithValues(*m_doc, block);
    return true;
}

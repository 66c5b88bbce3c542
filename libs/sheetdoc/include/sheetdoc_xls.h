#pragma once
// Excel 97-2003 (xls) files for the office engine: a workbook model read from one with everything it carries, and
// a workbook model written as one.
#include "sheetdoc_global.h"

#include "xlsxdocument.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

namespace SheetDocXls {

// A cell position (1-based) as one number.
inline qint64 cellKey(int row, int column) { return (qint64(row) << 16) | column; }

// What an xls file holds beyond what the workbook model keeps, by sheet index.
struct Extras {
    // Formula cells: the model holds their cached results.
    QVector<QSet<qint64>> formulaCells;
    // Error cells (#N/A, #DIV/0!...): the model holds their texts.
    QVector<QSet<qint64>> errorCells;
    // Pictures, charts, shapes, notes or macros.
    bool objects = false;
};

// Reads the xls file at `path` into the empty `document`: values, every format of each cell (font, fill, borders,
// alignment, number format), merges, row heights, column widths, hidden rows and columns, sheet states, the active
// sheet and the date system. False when the file does not read.
SHEETDOC_EXPORT bool xls_to_document(const QString &path, Xlsx::Document &document, Extras &extras);

// Writes `document` as an xls file through a temporary file renamed over `path`. Texts at the positions of
// `errorCells` (by sheet index) that are error texts are written as error values. Formulas, pictures, comments,
// charts, macros and the format's limits (65,536 rows, 256 columns, 32,767 characters a text, 4,000 cell formats)
// refuse the save with `path` untouched; `reason` then says why.
SHEETDOC_EXPORT bool xlsx_to_xls(const Xlsx::Document &document, const QString &path, QString *reason = nullptr,
                                 const QHash<int, QSet<qint64>> &errorCells = {});

} // namespace SheetDocXls

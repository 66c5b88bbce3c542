#pragma once
// The sheets of an xlsx workbook and how far each one's cells reach, read without loading the workbook: the
// workbook part gives names and states, and one streaming pass over each sheet's rows and cell references gives
// the sizes. No cell is stored, and shared strings and styles are not read.
#include "xlsx_global.h"

#include <QString>
#include <QVector>

namespace Xlsx {

struct XLSX_EXPORT ListedSheet
{
    QString name;
    QString state;          // as the workbook part writes it: empty or "visible", "hidden", "veryHidden"
    bool isWorksheet = true; // false for chart and dialog sheets, which hold no cells here
    // The last row and column (1-based) of the cells that hold a value or a formula, as
    // Worksheet::lastValidRow() and lastValidCol() give them; 0 when no cell does.
    int valueLastRow = 0;
    int valueLastColumn = 0;
    // The last row and column of any cell, empty ones with a format included, as Worksheet::dimension() gives
    // them; 0 when the sheet has no cells.
    int cellLastRow = 0;
    int cellLastColumn = 0;
    // The sheet has a drawing (pictures, charts, shapes) or a legacy drawing (the boxes of its notes).
    bool objects = false;
};

// Lists the sheets of the workbook at `path` in workbook order. False when the package, its workbook part or a
// sheet part cannot be read; `error` then says why.
XLSX_EXPORT bool listSheets(const QString &path, QVector<ListedSheet> *sheets, QString *error = nullptr);

} // namespace Xlsx

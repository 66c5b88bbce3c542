#pragma once
// What formulas name beyond cells, as the workbook holds it: defined names, tables (list objects) and the cached
// values of other workbooks it links to. Read from the parts the workbook keeps; nothing here changes them.
#include "xlsx_global.h"
#include "xlsxcellrange.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace Xlsx {

class Workbook;
class Worksheet;

struct DefinedNameInfo
{
    QString name;
    QString formula; // without "=", as stored ("Sheet1!$A$1:$B$4", "0.17", "OFFSET(...)")
    int sheetIndex = -1; // the sheet a local name belongs to; -1 for a workbook-wide name
    bool hidden = false;
};
// Every defined name of the workbook, built-in ones (_xlnm.Print_Area...) included, in the order stored.
XLSX_EXPORT QVector<DefinedNameInfo> definedNames(const Workbook &workbook);

struct TableInfo
{
    QString name; // the table's name (its displayName), as formulas use it
    int sheetIndex = -1;
    CellRange range; // the whole table: header row, data, totals row
    int headerRows = 1; // 0 when the table shows no header row
    int totalsRows = 0;
    QStringList columns; // the column names, left to right
};
// The tables of every sheet.
XLSX_EXPORT QVector<TableInfo> tables(const Workbook &workbook);

struct ExternalBook
{
    QString target; // the file the link points at, as stored
    QStringList sheetNames;
    // The cached values by sheet index into sheetNames, then by (row << 16 | column): numbers as double, texts,
    // bools, errors as their texts.
    QHash<int, QHash<qint64, QVariant>> cells;
    QVector<DefinedNameInfo> names; // the other workbook's names as the link caches them
};
// The workbooks the formulas reference as [1], [2]...: index 0 stands for [1].
XLSX_EXPORT QVector<ExternalBook> externalBooks(const Workbook &workbook);

// Where the formula evaluator keeps what it worked out for the workbook (names read, results computed): it lives
// as long as the workbook, and a copy of the workbook starts without it. The evaluator guards its use.
XLSX_EXPORT std::shared_ptr<void> &evaluatorSlot(const Workbook &workbook);

} // namespace Xlsx

#pragma once
// The part of a sheet a cell or format tool works on: the rows and columns up to the last value. Formatted blanks
// beyond it (a single one at XFD1048576 is enough) widen the sheet's used area but hold nothing to work on, and
// walking them cell by cell would not end.
#include <QString>
#include <QVector>

#include <memory>

class SheetDoc;

namespace Xlsx {
class CellRange;
}

struct ValueArea
{
    int rows = 0;    // the last row holding a value; 0 when the sheet holds none
    int columns = 0; // the last column holding a value
    bool isEmpty() const { return rows < 1 || columns < 1; }
};

// The value area of the sheet open in `doc`. For a workbook read without formats (xls, csv) it is the used area.
ValueArea valueArea(const SheetDoc &doc);

// The rows of `block` (ascending) holding a value or a formula in the sheet open in `doc`: a lone value far below
// a table is one row, not every row down to it. Walks the stored cells of an xlsx sheet.
QVector<int> rowsWithValues(const SheetDoc &doc, const Xlsx::CellRange &block);

// Call mode: the value areas of a workbook file as it is on disk, read once. The suite's used area counts
// formatted blanks too; a tool bounds it by this area.
class FileValueAreas
{
public:
    explicit FileValueAreas(const QString &path);
    ~FileValueAreas();
    // The value area of the sheet at the 0-based `index`; false when the file could not be read that far, and
    // then the caller keeps the suite's own area.
    bool area(int index, ValueArea &area);
    // rowsWithValues of `block` on that sheet; false as for area().
    bool rowsWithValues(int index, const Xlsx::CellRange &block, QVector<int> &rows);

private:
    std::unique_ptr<SheetDoc> m_doc;
};

// The suite's used size bounded by a value area read from the file, when there is one.
void boundToValues(FileValueAreas *file, int index, int &rows, int &columns);

#pragma once
#include "xlsx_global.h"
#include "xlsxabstractsheet.h"
#include "xlsxcell.h"
#include "xlsxcellformula.h"
#include "xlsxcellrange.h"
#include "xlsxcellreference.h"
#include "xlsxformat.h"
#include "xlsxpagesetup.h"
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace Xlsx {

class WorksheetData;

// A work sheet: cells, merged ranges, row and column sizes, formulas and images. Rows and columns count from 1.
class XLSX_EXPORT Worksheet : public AbstractSheet
{
public:
    ~Worksheet() override;

    // Cells. write(): a string is stored as a string (never a formula, never a hyperlink); an invalid value makes a
    // blank cell carrying the format; an invalid Format keeps the cell's existing format; a date or time gets a
    // date/time number format when the format has none. Positions outside the sheet limits are refused, and so is
    // a date the workbook's date system cannot hold (see Workbook::serialFromDateTime): the cell then stays as it
    // was. A time of day (a QTime, or a QDateTime on 1900-01-01 as read() gives it) is stored below 1.
    bool write(int row, int column, const QVariant &value, const Format &format = Format());
    bool write(const CellReference &ref, const QVariant &value, const Format &format = Format());
    bool writeBlank(int row, int column, const Format &format = Format());
    // Makes room for `rows` more rows, to be written below the last one (a bulk write of a table): saves the
    // growth of the row list. Changes nothing that is read.
    void reserveRows(int rows);
    // Writes `cell` (of this or another workbook) as a copy keeps it: its stored value of the same kind (a text
    // stays a text, an error the same error, a boolean a boolean), a date-formatted number moved into this
    // workbook's date system so that it shows the same date. The formula is not copied, its stored result is.
    // An invalid Format keeps the cell's existing format, as write() does.
    bool writeCopy(int row, int column, const Cell &cell, const Format &format = Format());
    // Writes an error value ("#N/A", "#DIV/0!"... as listed at writeFormula); false, writing nothing, for any
    // other text.
    bool writeError(int row, int column, const QString &error, const Format &format = Format());
    bool writeFormula(int row, int column, const CellFormula &formula, const Format &format = Format(),
                      double result = 0);
    bool writeFormula(const CellReference &ref, const CellFormula &formula, const Format &format = Format(),
                      double result = 0);
    // The cached result may be a number, a bool or a text; a text that is an error value ("#N/A", "#DIV/0!",
    // "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!", "#GETTING_DATA", "#SPILL!", "#CALC!") is cached as that
    // error. Invalid: none.
    bool writeFormula(int row, int column, const CellFormula &formula, const Format &format, const QVariant &result);
    // Changes only the cached result of a formula cell (a number, a bool, a text or an error text as above); the
    // formula and the format stay. False for a cell without a formula, an invalid result or a date.
    bool setFormulaResult(int row, int column, const QVariant &result);
    // Changes only the format: the value, its kind (rich text, error...) and the formula stay. A missing cell
    // becomes a blank one carrying the format. An invalid Format is refused.
    bool setCellFormat(int row, int column, const Format &format);
    // Gives the cell the workbook's default format, keeping its value; nothing to do when there is no cell.
    bool resetCellFormat(int row, int column);
    // Removes the entries of the blank cells of `range` (no value, no formula) that show nothing of their own: the
    // default format, in a row and column without a format of their own (there a missing cell would show the
    // line's). A cleared block then no longer counts for dimension().
    void removeBlankCells(const CellRange &range);
    // Gives every stored cell inside `range` the format `change` makes of its own (an invalid one: the default),
    // keeping its value; empty positions stay empty. `change` may depend on the position only through whether it
    // lies on the range's first or last row or column: it is asked once per format and such place, so that a
    // block of any size takes a change at the cost of reading its cells.
    bool changeStoredFormats(const CellRange &range,
                             const std::function<Format(const Format &format, int row, int column)> &change);
    // The value as a reader sees it (dates as QDateTime); invalid when there is no cell.
    QVariant read(int row, int column) const;
    QVariant read(const CellReference &ref) const;
    Cell *cellAt(int row, int column) const; // null when there is no cell
    Cell *cellAt(const CellReference &ref) const;
    Format cellFormat(int row, int column) const; // invalid when there is no cell
    bool hasCell(int row, int column) const;
    // The positions of the stored cells inside `range` (of the whole sheet when it is invalid), row by row and
    // left to right; empty positions are never visited.
    QList<CellReference> storedCells(const CellRange &range = CellRange()) const;
    // A stored cell as visitStoredRows() hands it out: what cellAt() tells of it, without building a Cell. `text`
    // is the value of a SharedStringType, StringType or ErrorType cell (null for the others); cells with equal
    // `formatKey`s have equal cellFormat()s.
    struct StoredCell {
        int column = 0;
        Cell::CellType type = Cell::EmptyType;
        bool hasFormula = false;
        double number = 0; // NumberType; 1 or 0 for BooleanType
        const QString *text = nullptr;
        quint32 formatKey = 0;
    };
    // Calls visit(row, cells, count) for each row holding stored cells, top down, its cells left to right, until
    // it returns false. The cells are valid during the call; the sheet must not change during the walk.
    void visitStoredRows(const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const;
    // The same for the rows from firstRow to lastRow only.
    void visitStoredRows(int firstRow, int lastRow,
                         const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const;
    // The same for share `share` (0 to shares - 1) of the rows the sheet keeps, cut in `shares` parts of about as many
    // rows each, top down: the shares together visit every row once. Walks of several shares may run on threads of
    // their own at once while nothing changes the workbook. rowRecordCount() tells how many rows the sheet keeps
    // (rows without cells among them), without walking them.
    void visitStoredRowShare(int share, int shares,
                             const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const;
    int rowRecordCount() const;
    // Whether some cell holds a formula (cellAt(...)->hasFormula() for some cell), found without visiting cells.
    bool hasFormulas() const;
    // For a reader that takes the rows once, top down, and then lets the workbook go: gives back the memory of the
    // cells of the rows up to `row`, which read as empty from then on (the rows' heights and hidden marks stay).
    // Only a sheet without formulas (whose results may read any cell) does; false, nothing dropped, otherwise.
    bool dropCellsUpTo(int row);

    // Rows and columns that hold cells (blank formatted cells included); invalid for a sheet without cells.
    CellRange dimension() const;
    // The last row / column holding a value or a formula (cells with only a format do not count); 0 when none.
    int lastValidRow() const;
    int lastValidCol() const;

    // Merged ranges in the order the sheet keeps them: as loaded, then as added.
    QList<CellRange> mergedCells() const;
    // Refuses one-cell and invalid ranges and ranges overlapping an existing merge; an exact duplicate is ignored
    // (true). The top-left cell keeps its value and takes the format; the other cells become blank with it.
    bool mergeCells(const CellRange &range, const Format &format = Format());
    bool unmergeCells(const CellRange &range); // only that exact range

    // The format of a whole row or column (`<row s= customFormat="1">`, `<col style=>`): its empty cells show it
    // and a cell written there later takes it, the row's before the column's. Invalid when the line has none.
    // Setting an invalid Format takes the lines' own format away; the cells already there keep theirs.
    Format rowFormat(int row) const;
    Format columnFormat(int column) const;
    bool setRowFormat(int firstRow, int lastRow, const Format &format);
    // The rows from firstRow to lastRow that carry a format of their own, in order.
    QVector<int> formattedRows(int firstRow, int lastRow) const;
    bool setColumnFormat(int firstColumn, int lastColumn, const Format &format);

    // Row heights in points, column widths in characters; 0 when the row or column has none of its own.
    double rowHeight(int row) const;
    // The height of rows and the width of columns without their own, as the sheet states them (15 points and
    // 8.43 characters when it states none; a base width alone gives that base plus the usual cell padding).
    double defaultRowHeight() const;
    double defaultColumnWidth() const;
    bool setRowHeight(int row, double height);
    bool setRowHeight(int firstRow, int lastRow, double height);
    // The rows lose their own height and take the sheet's default again; no row is added.
    bool resetRowHeight(int firstRow, int lastRow);
    bool isRowHidden(int row) const;
    // Calls visit(row, height, hidden) for the rows from firstRow to lastRow that have a height of their own or are
    // hidden, top down, with rowHeight(row) and isRowHidden(row); the other rows have neither.
    void visitSizedRows(int firstRow, int lastRow,
                        const std::function<void(int row, double height, bool hidden)> &visit) const;
    bool setRowHidden(int row, bool hidden);
    bool setRowHidden(int firstRow, int lastRow, bool hidden);
    double columnWidth(int column) const;
    bool setColumnWidth(int column, double width);
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    bool isColumnHidden(int column) const;
    // Calls visit(first, last) for each run of hidden columns between firstColumn and lastColumn (clipped to them),
    // left to right: the columns isColumnHidden() tells hidden, without asking column by column.
    void visitHiddenColumns(int firstColumn, int lastColumn, const std::function<void(int first, int last)> &visit) const;
    bool setColumnHidden(int column, bool hidden);
    bool setColumnHidden(int firstColumn, int lastColumn, bool hidden);

    // The selection the sheet opens with, in its first view's active pane: the selected block and its active
    // cell (A1 and A1 when the file states none). setSelection refuses an active cell outside the block.
    CellRange selection() const;
    CellReference activeCell() const;
    bool setSelection(const CellRange &selected, const CellReference &activeCell);

    // Images, counted from 0 in the order the sheet's drawing lists them. The anchor is the cell range the
    // picture covers (first row, first column, last row, last column).
    int imageCount() const;
    bool image(int index, QImage &image, CellRange &anchor) const;
    bool getImage(int index, QImage &image, int &firstRow, int &firstColumn, int &lastRow, int &lastColumn) const;
    // The encoded bytes (PNG, JPEG...) exactly as stored.
    QByteArray imageData(int index) const;
    // Inserts a picture over the range; PNG or JPEG bytes are stored as given, a QImage as PNG.
    bool insertImage(const CellRange &anchor, const QByteArray &encoded);
    bool insertImage(const CellRange &anchor, const QImage &image);
    bool insertImage(int firstRow, int firstColumn, int lastRow, int lastColumn, const QImage &image);

    // How the sheet prints (see xlsxpagesetup.h). setPageSetup rewrites only the elements whose values change and
    // keeps what they hold beyond the model (printer settings, header pictures); a sheet left alone is written as
    // it was read. The manual breaks are not written.
    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup &setup);
    // The print area (the sheet's name _xlnm.Print_Area): its blocks in order, empty when there is none. An empty
    // list removes it; an invalid block is refused.
    QList<CellRange> printArea() const;
    bool setPrintArea(const QList<CellRange> &areas);
    // The rows and the columns printed on every page (_xlnm.Print_Titles): whole rows ("1:2") and whole columns
    // ("A:B"); invalid when there are none. setPrintTitles refuses other blocks; invalid ones leave that part out.
    CellRange printTitleRows() const;
    CellRange printTitleColumns() const;
    bool setPrintTitles(const CellRange &rows, const CellRange &columns);

private:
    Worksheet(Workbook *workbook, SheetData *data);
    WorksheetData *ws() const;
    // visitStoredRows() over the row records from index first up to last.
    void visitRowRecords(size_t first, size_t last,
                         const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const;
    friend class Workbook;
    friend struct SheetAccess;
};

} // namespace Xlsx

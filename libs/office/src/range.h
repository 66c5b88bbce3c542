#pragma once
// A block of cells of one sheet: a cell, a block, whole rows or whole columns. Its kind says what its items and its
// count are: cells, rows or columns (a sheet's Rows(...) gives a row range, Range.Rows the same block as rows).
#include "object.h"
#include "session.h"

#include <xlsxcellrange.h>
#include <xlsxworksheet.h>

#include <QVector>

#include <functional>
#include <utility>
#include <vector>

namespace Xlsx {
class Worksheet;
class Format;
} // namespace Xlsx

namespace Office {

class Range : public Object
{
public:
    enum Kind { Cells, Rows, Columns };

    Range(BookPtr book, Xlsx::Worksheet *sheet, const Xlsx::CellRange &area, Kind kind)
        : m_book(std::move(book)), m_sheet(sheet), m_area(area), m_kind(kind)
    {
    }
    const char *typeName() const override { return "Range"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return Office::takesWpsForm(m_book); }
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    const BookPtr &book() const { return m_book; }
    Xlsx::Worksheet *sheet() const { return alive() ? m_sheet : nullptr; }
    const Xlsx::CellRange &area() const { return m_area; }

    // The cells a change of format reaches: the block, or the used part of whole rows or columns. False when the
    // range is gone or its empty cells are too many to be given a format each (the cells that exist always can).
    bool forEachFormattedCell(const std::function<bool(int row, int column)> &visit) const;
    // Changes the format of the block, keeping the content. Whole rows and whole columns (the whole sheet too)
    // keep the format on the lines themselves: their cells take it in place, a cell written there later takes
    // it, and no cell is made for their empty part. `change` may depend on the place only through whether it lies
    // on the block's first or last row or column.
    bool changeFormat(const std::function<void(Xlsx::Format &format, int row, int column)> &change) const;
    // The format of the top-left cell, which the suites report for the block.
    Xlsx::Format topLeftFormat() const;
    bool takesWpsForm() const { return Office::takesWpsForm(m_book); }

    // One value for one cell; rows of values (QVariantList of QVariantList) for a block. Dates as dates.
    Reply value(const QVariantList &args);
    // The same with dates as serial numbers.
    Reply value2(const QVariantList &args);
    // A single value fills every cell; rows of values fill the block from its top-left cell.
    bool setValue(const QVariant &value);
    // What the cells show: the common text of all cells, or nothing (an invalid value) when they differ.
    Reply text(const QVariantList &args);
    Reply formula(const QVariantList &args);
    // True when every cell of the block holds a formula, false when none does, nothing (invalid) when some do.
    Reply hasFormula(const QVariantList &args);
    // A formula (with "=") is placed in every cell with its relative references moved; other texts are constants.
    bool setFormula(const QVariant &value);
    Reply numberFormat(const QVariantList &args);
    bool setNumberFormat(const QVariant &value);
    Reply row(const QVariantList &args);
    Reply column(const QVariantList &args);
    Reply count(const QVariantList &args);
    Reply rows(const QVariantList &args);
    Reply columns(const QVariantList &args);
    Reply cells(const QVariantList &args);
    Reply item(const QVariantList &args);
    // Whether the block lies in merged areas: true, false, or nothing (invalid) when partly.
    Reply mergeCells(const QVariantList &args);
    // true merges the block (the top-left value stays, alerts are never asked); false unmerges what it touches.
    bool setMergeCells(const QVariant &value);
    Reply mergeArea(const QVariantList &args);
    // "HorizontalAlignment" by the suites' constants (1 general, -4131 left, -4108 centre, -4152 right, 5 fill,
    // -4130 justify, 7 centre across the selection, -4117 distributed); read from the top-left cell.
    Reply horizontalAlignment(const QVariantList &args);
    bool setHorizontalAlignment(const QVariant &value);
    // "VerticalAlignment" by the suites' constants (-4160 top, -4108 centre, -4107 bottom, -4130 justify, -4117
    // distributed); read from the top-left cell.
    Reply verticalAlignment(const QVariantList &args);
    bool setVerticalAlignment(const QVariant &value);
    // "WrapText": whether the cells' text wraps; read from the top-left cell.
    Reply wrapText(const QVariantList &args);
    bool setWrapText(const QVariant &value);
    Reply font(const QVariantList &args);
    Reply interior(const QVariantList &args);
    Reply borders(const QVariantList &args);
    Reply rowHeight(const QVariantList &args);
    bool setRowHeight(const QVariant &value);
    Reply columnWidth(const QVariantList &args);
    bool setColumnWidth(const QVariant &value);
    // "Width": the points the block's columns take on the page (a hidden column none).
    Reply width(const QVariantList &args);
    // Whole rows or whole columns only: true when every line is hidden, false when none is, nothing (an invalid
    // value) when some are. Any other block fails, as in the suites.
    Reply hidden(const QVariantList &args);
    bool setHidden(const QVariant &value);
    // Delete: whole rows (those below move up) or whole columns (those to the right move left), with everything
    // that refers to them; any other block fails.
    Reply remove(const QVariantList &args);
    // Insert(shift, origin): as many whole rows (or columns) as the range has, before it; shift -4121 or -4161,
    // origin 0 (formats of the line before, the default) or 1 (of the line after). Answers false when the
    // insertion would push filled cells off the sheet.
    Reply insert(const QVariantList &args);
    // AutoFit on whole rows: each row as high as its tallest cell (its font's line, times its lines when it wraps
    // at its column's width; the sheet's default height when nothing shows); on whole columns: each column as
    // wide as its widest shown text in its font, never below the sheet's default width. Merged cells do not
    // count. Any other block fails.
    Reply autoFit(const QVariantList &args);
    // Copy(destination): values, formulas (references moved), formats and merges to the destination's top-left
    // cell, in this or another workbook; whole rows take their heights, whole columns their widths.
    // Copy() without a destination puts the block on the application's clipboard.
    Reply copy(const QVariantList &args);
    // The block becomes the sheet's selection with its top-left cell active. Only on the active sheet.
    Reply select(const QVariantList &args);
    // A cell inside the selection becomes its active cell; any other block becomes the selection, as by Select.
    // Only on the active sheet.
    Reply activate(const QVariantList &args);
    // Clear: values, formulas, formats and merges of the block (its used part) go.
    Reply clear(const QVariantList &args);
    // ClearContents: values and formulas of the block (its used part) go; formats and merges stay.
    Reply clearContents(const QVariantList &args);
    // Address(row absolute, column absolute): "$B$2", "B2", "$A$1:$C$4"; whole columns "$A:$B", whole rows "$1:$3".
    Reply address(const QVariantList &args);
    // PasteSpecial(paste, operation, skipBlanks, transpose) of the clipboard's block at this range's top-left cell:
    // everything (-4104) without arithmetic (-4142), not skipping blanks; values, formulas, formats and merges,
    // mirrored at the diagonal when transpose is true. Values (-4163) replace the values and formulas and leave the
    // formats; values and number formats (12) also give each cell its source's number format. False when nothing
    // can be pasted (no block on the clipboard, its workbook closed, the result past the sheet's edge, options not
    // supported).
    Reply pasteSpecial(const QVariantList &args);
    // ClearNotes: the notes of the block's cells go. An xls workbook's notes are only remembered, so it fails there.
    Reply clearNotes(const QVariantList &args);
    // ClearOutline: the outline levels of the block's rows and columns go.
    Reply clearOutline(const QVariantList &args);

private:
    bool alive() const { return sheetAlive(m_book, m_sheet); }
    bool wholeRows() const;
    bool wholeColumns() const;
    bool onActiveSheet() const;
    // Rows or Columns when the block is made of whole rows or of whole columns; Cells otherwise.
    Kind lineKind() const;
    Reply cellsValue(bool dates) const;
    Reply subRange(const Xlsx::CellRange &area, Kind kind) const;
    Reply copyToClipboard();
    bool changeLineFormats(const std::function<void(Xlsx::Format &format, int row, int column)> &change) const;

    BookPtr m_book;
    Xlsx::Worksheet *m_sheet;
    Xlsx::CellRange m_area;
    Kind m_kind;
};

// After `count` rows or columns of `sheet` were inserted at `first` (deleted, when count < 0): what the engine
// keeps about the sheet's cells besides the sheet follows them.
void linesMoved(Book &book, Xlsx::Worksheet *sheet, bool rows, int first, int count);
// The same after several blocks (first line, count; ascending, apart) were deleted at once, in one pass.
void linesRemoved(Book &book, Xlsx::Worksheet *sheet, bool rows, const std::vector<std::pair<int, int>> &blocks);

// Several blocks of one sheet, as Range("3:3,6:8") or Application.Union(...) name them. Blocks of whole rows, or of
// whole columns, are deleted together (every line and every formula moved once); nothing else is done with them
// here.
class RangeAreas : public Object
{
public:
    RangeAreas(BookPtr book, Xlsx::Worksheet *sheet, QVector<Xlsx::CellRange> areas)
        : m_book(std::move(book)), m_sheet(sheet), m_areas(std::move(areas))
    {
    }
    const char *typeName() const override { return "Range"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return Office::takesWpsForm(m_book); }
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    // Delete: all blocks whole rows (those below each move up) or all whole columns; any other mix fails.
    Reply remove(const QVariantList &args);

    // Application.Union(range, range, ...): two to thirty ranges (single or of several blocks) of one sheet as one
    // range of all their blocks; fails for fewer, for other objects and for ranges of different sheets.
    static Reply unionOf(const QVariantList &args);

private:
    BookPtr m_book;
    Xlsx::Worksheet *m_sheet;
    QVector<Xlsx::CellRange> m_areas;
};

} // namespace Office

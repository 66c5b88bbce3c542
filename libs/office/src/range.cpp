#include "range.h"

#include "borders.h"
#include "cells.h"
#include "clipboard.h"
#include "font.h"
#include "formula.h"
#include "interior.h"
#include "measure.h"
#include "pagelayout.h"
#include "seam.h"
#include "xlsobjects.h"

#include <sheetdoc_merges.h>
#include <xlsxformulatext.h>
#include <xlsxcell.h>
#include <xlsxchanges.h>
#include <xlsxdocument.h>
#include <xlsxformat.h>
#include <xlsxhyperlinks.h>
#include <xlsxplaincopy.h>
#include <xlsxsheetobjects.h>
#include <xlsxworksheet.h>

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace Office {

namespace {

// The most cells one call reads or fills; beyond it the call fails instead of exhausting memory.
constexpr qint64 maxCells = 4 * 1024 * 1024;

qint64 cellCount(const Xlsx::CellRange &area)
{
    return qint64(area.rowCount()) * area.columnCount();
}

Xlsx::CellRange intersection(const Xlsx::CellRange &a, const Xlsx::CellRange &b)
{
    return Xlsx::CellRange(std::max(a.firstRow(), b.firstRow()), std::max(a.firstColumn(), b.firstColumn()),
                           std::min(a.lastRow(), b.lastRow()), std::min(a.lastColumn(), b.lastColumn()));
}

// The size the lines from first to last share (a line's own, else the default; 0 for a hidden line, as the
// suites report it), or nothing when they differ.
template<typename Size, typename Hidden>
Reply commonSize(int first, int last, Size sizeOf, Hidden isHidden, double fallback)
{
    double common = -1;
    for (int line = first; line <= last; ++line) {
        const double own = sizeOf(line);
        const double size = isHidden(line) ? 0 : own > 0 ? own : fallback;
        if (common < 0)
            common = size;
        else if (size != common)
            return Reply(QVariant());
    }
    return Reply(common);
}

// Removes the links lying inside the area, as clearing or pasting over their cells does.
bool dropHyperlinks(Xlsx::Worksheet *sheet, const Xlsx::CellRange &area)
{
    const QList<Xlsx::Hyperlink> links = Xlsx::hyperlinks(*sheet);
    QList<Xlsx::Hyperlink> kept;
    for (const Xlsx::Hyperlink &link : links) {
        if (!area.contains(link.range))
            kept.append(link);
    }
    return kept.size() == links.size() || Xlsx::setHyperlinks(*sheet, kept);
}

// A copied constant as the copy keeps it: from the stored cell (its kind and its date kept), or, for a formula
// copied as its value, that value, an error result staying that error.
bool writeConstant(Xlsx::Worksheet *sheet, int row, int column, const Xlsx::Cell &stored, const QVariant &value)
{
    if (!stored.hasFormula())
        return sheet->writeCopy(row, column, stored);
    if (value.userType() == QMetaType::QString && sheet->writeError(row, column, value.toString()))
        return true;
    return sheet->write(row, column, value);
}

} // namespace

const Member *Range::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Value", OFFICE_GET(Range, value), OFFICE_SET(Range, setValue)},
        {"Value2", OFFICE_GET(Range, value2), OFFICE_SET(Range, setValue)},
        {"Text", OFFICE_GET(Range, text), nullptr},
        {"Formula", OFFICE_GET(Range, formula), OFFICE_SET(Range, setFormula)},
        {"HasFormula", OFFICE_GET(Range, hasFormula), nullptr},
        {"NumberFormat", OFFICE_GET(Range, numberFormat), OFFICE_SET(Range, setNumberFormat)},
        {"NumberFormatLocal", OFFICE_GET(Range, numberFormat), OFFICE_SET(Range, setNumberFormat)},
        {"Row", OFFICE_GET(Range, row), nullptr},
        {"Column", OFFICE_GET(Range, column), nullptr},
        {"Count", OFFICE_GET(Range, count), nullptr},
        {"Rows", OFFICE_GET(Range, rows), nullptr},
        {"Columns", OFFICE_GET(Range, columns), nullptr},
        {"Cells", OFFICE_GET(Range, cells), nullptr},
        {"Item", OFFICE_GET(Range, item), nullptr},
        {"MergeCells", OFFICE_GET(Range, mergeCells), OFFICE_SET(Range, setMergeCells)},
        {"MergeArea", OFFICE_GET(Range, mergeArea), nullptr},
        {"HorizontalAlignment", OFFICE_GET(Range, horizontalAlignment), OFFICE_SET(Range, setHorizontalAlignment)},
        {"VerticalAlignment", OFFICE_GET(Range, verticalAlignment), OFFICE_SET(Range, setVerticalAlignment)},
        {"WrapText", OFFICE_GET(Range, wrapText), OFFICE_SET(Range, setWrapText)},
        {"Font", OFFICE_GET(Range, font), nullptr},
        {"Interior", OFFICE_GET(Range, interior), nullptr},
        {"Borders", OFFICE_GET(Range, borders), nullptr},
        {"RowHeight", OFFICE_GET(Range, rowHeight), OFFICE_SET(Range, setRowHeight)},
        {"ColumnWidth", OFFICE_GET(Range, columnWidth), OFFICE_SET(Range, setColumnWidth)},
        {"Width", OFFICE_GET(Range, width), nullptr},
        {"Hidden", OFFICE_GET(Range, hidden), OFFICE_SET(Range, setHidden)},
        {"Delete", OFFICE_GET(Range, remove), nullptr},
        {"Insert", OFFICE_GET(Range, insert), nullptr},
        {"AutoFit", OFFICE_GET(Range, autoFit), nullptr},
        {"Copy", OFFICE_GET(Range, copy), nullptr},
        {"Select", OFFICE_GET(Range, select), nullptr},
        {"Activate", OFFICE_GET(Range, activate), nullptr},
        {"Clear", OFFICE_GET(Range, clear), nullptr},
        {"ClearContents", OFFICE_GET(Range, clearContents), nullptr},
        {"Address", OFFICE_GET(Range, address), nullptr},
        {"PasteSpecial", OFFICE_GET(Range, pasteSpecial), nullptr},
        {"ClearNotes", OFFICE_GET(Range, clearNotes), nullptr},
        {"ClearOutline", OFFICE_GET(Range, clearOutline), nullptr},
    };
    return findMember(table, name);
}

bool Range::wholeRows() const
{
    return m_area.firstColumn() == 1 && m_area.lastColumn() == Xlsx::MaxColumns;
}

bool Range::wholeColumns() const
{
    return m_area.firstRow() == 1 && m_area.lastRow() == Xlsx::MaxRows;
}

bool Range::forEachFormattedCell(const std::function<bool(int, int)> &visit) const
{
    if (!alive())
        return false;
    Xlsx::CellRange area = m_area;
    if (wholeRows() || wholeColumns()) {
        const Xlsx::CellRange used = m_sheet->dimension();
        if (!used.isValid())
            return true;
        area = intersection(area, used);
        if (!area.isValid())
            return true;
    }
    // Cells that exist take the format in place; a blank one is made for every empty cell, and those are what
    // the bound counts.
    WalkCheck walk;
    if (cellCount(area) > maxCells) {
        qint64 blanks = 0;
        for (int r = area.firstRow(); r <= area.lastRow(); ++r) {
            for (int c = area.firstColumn(); c <= area.lastColumn(); ++c) {
                if ((!m_sheet->hasCell(r, c) && ++blanks > maxCells) || walk.stopped())
                    return false;
            }
        }
    }
    for (int r = area.firstRow(); r <= area.lastRow(); ++r)
        for (int c = area.firstColumn(); c <= area.lastColumn(); ++c)
            if (!visit(r, c) || walk.stopped())
                return false;
    return true;
}

bool Range::changeFormat(const std::function<void(Xlsx::Format &, int, int)> &change) const
{
    if (alive() && (wholeRows() || wholeColumns()))
        return changeLineFormats(change);
    return forEachFormattedCell([&](int r, int c) {
        return changeCellFormat(m_sheet, r, c, [&](Xlsx::Format &format) { change(format, r, c); });
    });
}

// Whole rows and columns take the format as the suites write it (`<row s= customFormat="1">`, `<col style=>`): the
// cells there change in place, the lines' own formats change, and a blank cell is made only where an empty cell
// would otherwise show something other than the change gives it: where a formatted row crosses the changed
// columns (a row's format shows before its column's), where a formatted column crosses the changed rows, and on
// the block's outer edges when the change differs there (outer borders). Nothing changes when those blank cells
// would be more than the bound.
bool Range::changeLineFormats(const std::function<void(Xlsx::Format &, int, int)> &change) const
{
    using Xlsx::Format;
    const bool rows = wholeRows(), columns = wholeColumns(); // both: the whole sheet
    const int r1 = m_area.firstRow(), r2 = m_area.lastRow(), c1 = m_area.firstColumn(), c2 = m_area.lastColumn();
    const auto changed = [&](Format format, int row, int column) {
        change(format, row, column);
        return format;
    };
    // A row and a column of the block away from its edges (whole lines have them).
    const int innerRow = 2, innerColumn = 2;

    // The block's columns in runs alike: the same own format and the same place on the block's edges.
    struct Run {
        int first, last;
        Format own, after;
    };
    QVector<Run> runs;
    for (int c = c1; c <= c2;) {
        const Format own = m_sheet->columnFormat(c);
        int last = c;
        if (c != c1 && c != c2)
            while (last + 1 < c2 && m_sheet->columnFormat(last + 1) == own)
                ++last;
        runs.append({c, last, own, columns ? changed(own, innerRow, c) : own});
        c = last + 1;
    }

    // What a row shows after the change: its own format, when it has one then.
    struct RowPlan {
        bool ownBefore = false, ownAfter = false;
        Format after;
        QVector<int> blankRuns; // runs of `runs` whose empty cells need a blank cell of their own
    };
    const auto planOf = [&](int r, const Format &own) {
        RowPlan plan;
        plan.ownBefore = own.isValid();
        plan.after = rows && (!columns || own.isValid()) ? changed(own, r, innerColumn) : own;
        plan.ownAfter = plan.after.isValid(); // a change leaving nothing set leaves the row without a format
        for (int i = 0; i < runs.size(); ++i) {
            const Run &run = runs.at(i);
            const Format shown = changed(own.isValid() ? own : run.own, r, run.first);
            if (shown != (plan.ownAfter ? plan.after : run.after))
                plan.blankRuns.append(i);
        }
        return plan;
    };
    // Rows without a format of their own plan alike but for their place on the block's edges.
    QHash<int, RowPlan> plainPlans;
    const auto plainPlan = [&](int r) -> const RowPlan & {
        const int place = (r == r1 ? 1 : 0) | (r == r2 ? 2 : 0);
        auto found = plainPlans.constFind(place);
        if (found == plainPlans.constEnd())
            found = plainPlans.insert(place, planOf(r, Format()));
        return found.value();
    };

    // The rows to look at: every row of whole rows; of whole columns, the formatted rows and the edge rows (any
    // other row shows its column's new format as it is).
    const QVector<int> formatted = m_sheet->formattedRows(r1, r2);
    QVector<int> visited;
    if (!rows || columns) {
        visited = formatted;
        for (int edge : {r1, r2})
            if (!std::binary_search(formatted.cbegin(), formatted.cend(), edge))
                visited.insert(std::lower_bound(visited.begin(), visited.end(), edge), edge);
        visited.erase(std::unique(visited.begin(), visited.end()), visited.end());
    }
    const auto forEachRow = [&](const std::function<void(int r, const RowPlan &plan)> &visit) {
        auto own = formatted.cbegin();
        const auto step = [&](int r) {
            while (own != formatted.cend() && *own < r)
                ++own;
            if (own != formatted.cend() && *own == r)
                visit(r, planOf(r, m_sheet->rowFormat(r)));
            else
                visit(r, plainPlan(r));
        };
        if (rows && !columns)
            for (int r = r1; r <= r2; ++r)
                step(r);
        else
            for (int r : visited)
                step(r);
    };

    // Blank cells first counted, so that a refusal changes nothing.
    qint64 blanks = 0;
    forEachRow([&](int, const RowPlan &plan) {
        for (int i : plan.blankRuns)
            blanks += runs.at(i).last - runs.at(i).first + 1;
    });
    if (blanks > maxCells)
        return false;

    // The cells there, then blank cells where needed (from what they show before the lines change), then the lines.
    m_sheet->changeStoredFormats(m_area, changed);
    bool done = true;
    forEachRow([&](int r, const RowPlan &plan) {
        for (int i : plan.blankRuns)
            for (int c = runs.at(i).first; c <= runs.at(i).last; ++c)
                if (!m_sheet->hasCell(r, c))
                    done = changeCellFormat(m_sheet, r, c, [&](Format &format) { change(format, r, c); }) && done;
    });
    if (columns)
        for (const Run &run : runs)
            done = m_sheet->setColumnFormat(run.first, run.last, run.after) && done;
    if (rows) {
        int runFirst = 0;
        Format runFormat;
        const auto flush = [&](int last) {
            if (runFirst)
                done = m_sheet->setRowFormat(runFirst, last, runFormat) && done;
            runFirst = 0;
        };
        int previous = 0;
        forEachRow([&](int r, const RowPlan &plan) {
            if (!plan.ownAfter) {
                if (plan.ownBefore)
                    done = m_sheet->setRowFormat(r, r, Format()) && done;
                return;
            }
            if (runFirst && (r != previous + 1 || plan.after != runFormat))
                flush(previous);
            if (!runFirst) {
                runFirst = r;
                runFormat = plan.after;
            }
            previous = r;
        });
        flush(previous);
    }
    return done;
}

Xlsx::Format Range::topLeftFormat() const
{
    return alive() ? shownFormat(m_sheet, m_area.firstRow(), m_area.firstColumn()) : Xlsx::Format();
}

Reply Range::subRange(const Xlsx::CellRange &area, Kind kind) const
{
    if (!alive() || !area.isValid())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Range>(m_book, m_sheet, area, kind)));
}

Reply Range::cellsValue(bool dates) const
{
    if (!alive())
        return Reply::failed();
    const auto logCircular = qScopeGuard([this] { m_book->logCircularReferences(); });
    // Without formulas the store's own read gives what the suites show, dates included.
    const bool plain = dates && !m_book->mayHoldFormulas(m_sheet);
    const bool keepStored = m_book->keepsStoredResults();
    auto valueAt = [&](int r, int c) {
        return plain ? m_sheet->read(r, c) : cellValue(m_sheet, r, c, 0, dates, keepStored);
    };
    if (m_area.rowCount() == 1 && m_area.columnCount() == 1) {
        const QVariant value = valueAt(m_area.firstRow(), m_area.firstColumn());
        // A formula the engine cannot compute, without a result from its file, has no value to give.
        if (cellLacksResult(m_sheet, m_area.firstRow(), m_area.firstColumn(), value))
            return Reply::failed();
        return Reply(value);
    }
    if (cellCount(m_area) > maxCells)
        return Reply::failed();
    const Xlsx::CellRange used = m_sheet->dimension();
    QVariantList rows;
    rows.reserve(m_area.rowCount());
    WalkCheck walk;
    for (int r = m_area.firstRow(); r <= m_area.lastRow(); ++r) {
        if (walk.stopped())
            return Reply::failed();
        QVariantList row;
        row.reserve(m_area.columnCount());
        const bool rowUsed = used.isValid() && r >= used.firstRow() && r <= used.lastRow();
        for (int c = m_area.firstColumn(); c <= m_area.lastColumn(); ++c)
            row.append(rowUsed ? valueAt(r, c) : QVariant());
        rows.append(QVariant(row));
    }
    return Reply(QVariant(rows));
}

Reply Range::value(const QVariantList &)
{
    return cellsValue(true);
}

Reply Range::value2(const QVariantList &)
{
    return cellsValue(false);
}

bool Range::setValue(const QVariant &value)
{
    if (!alive())
        return false;
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList rows = value.toList();
        // A flat list is one row.
        if (!rows.isEmpty() && rows.first().userType() != QMetaType::QVariantList)
            rows = QVariantList{QVariant(rows)};
        const int rowCount = std::min(m_area.rowCount(), int(rows.size()));
        for (int i = 0; i < rowCount; ++i) {
            const QVariantList row = rows.at(i).toList();
            const int columnCount = std::min(m_area.columnCount(), int(row.size()));
            for (int j = 0; j < columnCount; ++j) {
                m_book->cellWritten(m_sheet, m_area.firstRow() + i, m_area.firstColumn() + j);
                if (!writeCellValue(m_sheet, m_area.firstRow() + i, m_area.firstColumn() + j, row.at(j)))
                    return false;
            }
        }
        return true;
    }
    if (cellCount(m_area) > maxCells)
        return false;
    WalkCheck walk;
    for (int r = m_area.firstRow(); r <= m_area.lastRow(); ++r) {
        for (int c = m_area.firstColumn(); c <= m_area.lastColumn(); ++c) {
            if (walk.stopped())
                return false;
            m_book->cellWritten(m_sheet, r, c);
            if (!writeCellValue(m_sheet, r, c, value))
                return false;
        }
    }
    return true;
}

Reply Range::text(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const auto logCircular = qScopeGuard([this] { m_book->logCircularReferences(); });
    if (m_area.rowCount() == 1 && m_area.columnCount() == 1)
        return Reply(cellText(m_sheet, m_area.firstRow(), m_area.firstColumn(), m_book->keepsStoredResults()));
    // Only the stored cells need reading: every other cell shows nothing. They are taken a few rows at a time, as
    // computing a formula may write its result while a walk must see the sheet unchanged; the answer is known as
    // soon as two texts differ, so a block of any size costs no more than its stored cells.
    constexpr int batchCells = 65536;
    const bool keepStored = m_book->keepsStoredResults();
    const int columns = m_area.columnCount();
    QVector<QPair<int, int>> batch;
    batch.reserve(batchCells);
    bool gap = false; // some cell of the block is not stored, so shows nothing
    int nextRow = m_area.firstRow();
    QString common;
    bool first = true;
    WalkCheck walk;
    while (nextRow <= m_area.lastRow()) {
        batch.clear();
        int expected = nextRow;
        int resumeAt = m_area.lastRow() + 1;
        m_sheet->visitStoredRows(nextRow, m_area.lastRow(), [&](int row, const Xlsx::Worksheet::StoredCell *cells,
                                                                int count) {
            const auto begin = std::lower_bound(cells, cells + count, m_area.firstColumn(),
                                                [](const Xlsx::Worksheet::StoredCell &cell, int column) {
                return cell.column < column;
            });
            int inBlock = 0;
            for (auto cell = begin; cell != cells + count && cell->column <= m_area.lastColumn(); ++cell) {
                batch.append({row, cell->column});
                ++inBlock;
            }
            gap = gap || row != expected || inBlock < columns;
            expected = row + 1;
            if (batch.size() >= batchCells || runStopped()) {
                resumeAt = row + 1;
                return false;
            }
            return true;
        });
        if (runStopped())
            return Reply::failed();
        if (resumeAt > m_area.lastRow() && expected <= m_area.lastRow())
            gap = true; // rows below the last stored one
        for (const QPair<int, int> &place : qAsConst(batch)) {
            if (walk.stopped())
                return Reply::failed();
            const QString shown = cellText(m_sheet, place.first, place.second, keepStored);
            if (first) {
                common = shown;
                first = false;
            } else if (shown != common) {
                return Reply(QVariant());
            }
            if (gap && !common.isEmpty())
                return Reply(QVariant());
        }
        nextRow = resumeAt;
    }
    if (first || gap) {
        if (!common.isEmpty())
            return Reply(QVariant());
        common.clear();
    }
    return Reply(common);
}

Reply Range::formula(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    if (m_area.rowCount() == 1 && m_area.columnCount() == 1)
        return Reply(cellFormula(m_sheet, m_area.firstRow(), m_area.firstColumn()));
    if (cellCount(m_area) > maxCells)
        return Reply::failed();
    QVariantList rows;
    WalkCheck walk;
    for (int r = m_area.firstRow(); r <= m_area.lastRow(); ++r) {
        if (walk.stopped())
            return Reply::failed();
        QVariantList row;
        for (int c = m_area.firstColumn(); c <= m_area.lastColumn(); ++c)
            row.append(cellFormula(m_sheet, r, c));
        rows.append(QVariant(row));
    }
    return Reply(QVariant(rows));
}

Reply Range::hasFormula(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // Formulas an xls file kept as results are not cells of the model's own: some may lie in the block.
    if (!m_book->xlsFormulas.value(m_sheet).isEmpty())
        return Reply(QVariant());
    qint64 formulas = 0;
    for (const Xlsx::CellReference &at : m_sheet->storedCells(m_area)) {
        const Xlsx::Cell *cell = m_sheet->cellAt(at.row(), at.column());
        if (cell && cell->hasFormula())
            ++formulas;
    }
    if (formulas == 0)
        return Reply(QVariant(false));
    return formulas == cellCount(m_area) ? Reply(QVariant(true)) : Reply(QVariant());
}

bool Range::setFormula(const QVariant &value)
{
    if (!alive())
        return false;
    const QString text = value.toString();
    if (!text.trimmed().startsWith(QLatin1Char('=')))
        return setValue(value);
    if (!isValidFormula(text) || cellCount(m_area) > maxCells)
        return false;
    m_book->formulasWritten(m_sheet);
    const QString trimmed = text.trimmed();
    WalkCheck walk;
    for (int r = m_area.firstRow(); r <= m_area.lastRow(); ++r) {
        for (int c = m_area.firstColumn(); c <= m_area.lastColumn(); ++c) {
            if (walk.stopped())
                return false;
            // The top-left cell takes the text as checked; a moved copy may have lost a reference.
            const bool first = r == m_area.firstRow() && c == m_area.firstColumn();
            const QString moved = first ? trimmed : shiftFormula(trimmed, r - m_area.firstRow(), c - m_area.firstColumn());
            m_book->cellWritten(m_sheet, r, c);
            if (!writeCellFormula(m_sheet, r, c, moved, first))
                return false;
        }
    }
    return true;
}

Reply Range::numberFormat(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Xlsx::Format format = topLeftFormat();
    const QString code = format.hasNumFmtData() ? format.numberFormat() : QString();
    return Reply(code.isEmpty() ? QStringLiteral("General") : code);
}

bool Range::setNumberFormat(const QVariant &value)
{
    if (!alive() || !isTextArgument(value))
        return false;
    const QString code = value.toString();
    // The general format goes by its English and its Chinese name.
    const bool general = code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
        || code == QStringLiteral("G/通用格式");
    return changeFormat([&](Xlsx::Format &format, int, int) {
        if (general)
            format.setNumberFormatIndex(0);
        else
            format.setNumberFormat(code);
    });
}

Reply Range::row(const QVariantList &)
{
    return alive() ? Reply(m_area.firstRow()) : Reply::failed();
}

Reply Range::column(const QVariantList &)
{
    return alive() ? Reply(m_area.firstColumn()) : Reply::failed();
}

Reply Range::count(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    switch (m_kind) {
    case Rows: return Reply(m_area.rowCount());
    case Columns: return Reply(m_area.columnCount());
    case Cells: break;
    }
    return Reply(double(cellCount(m_area)));
}

Reply Range::rows(const QVariantList &args)
{
    const QVariant &which = argument(args, 0);
    if (!which.isValid())
        return subRange(m_area, Rows);
    int index = 0;
    if (!toInteger(which, index) || index < 1)
        return Reply::failed();
    const int row = m_area.firstRow() + index - 1;
    return subRange(Xlsx::CellRange(row, m_area.firstColumn(), row, m_area.lastColumn()), Rows);
}

Reply Range::columns(const QVariantList &args)
{
    const QVariant &which = argument(args, 0);
    if (!which.isValid())
        return subRange(m_area, Columns);
    int index = 0;
    if (!toInteger(which, index) || index < 1)
        return Reply::failed();
    const int column = m_area.firstColumn() + index - 1;
    return subRange(Xlsx::CellRange(m_area.firstRow(), column, m_area.lastRow(), column), Columns);
}

Reply Range::cells(const QVariantList &args)
{
    if (!argument(args, 0).isValid())
        return subRange(m_area, Cells);
    return item(args);
}

Reply Range::item(const QVariantList &args)
{
    int first = 0;
    if (!toInteger(argument(args, 0), first))
        return Reply::failed();
    int second = 0;
    if (argument(args, 1).isValid()) {
        if (!toInteger(argument(args, 1), second))
            return Reply::failed();
        const int row = m_area.firstRow() + first - 1, column = m_area.firstColumn() + second - 1;
        return subRange(Xlsx::CellRange(row, column, row, column), Cells);
    }
    if (first < 1)
        return Reply::failed();
    switch (m_kind) {
    case Rows:
        return rows(args);
    case Columns:
        return columns(args);
    case Cells:
        break;
    }
    // One index counts the cells row by row.
    const int width = m_area.columnCount();
    const int row = m_area.firstRow() + (first - 1) / width, column = m_area.firstColumn() + (first - 1) % width;
    return subRange(Xlsx::CellRange(row, column, row, column), Cells);
}

namespace {

// The suites' horizontal alignment constants and the format's alignments, in one table.
const QList<QPair<int, Xlsx::Format::HorizontalAlignment>> &horizontalAlignments()
{
    static const QList<QPair<int, Xlsx::Format::HorizontalAlignment>> table = {
        {1, Xlsx::Format::AlignHGeneral},     {-4131, Xlsx::Format::AlignLeft},
        {-4108, Xlsx::Format::AlignHCenter},  {-4152, Xlsx::Format::AlignRight},
        {5, Xlsx::Format::AlignHFill},        {-4130, Xlsx::Format::AlignHJustify},
        {7, Xlsx::Format::AlignHMerge},       {-4117, Xlsx::Format::AlignHDistributed},
    };
    return table;
}

const QList<QPair<int, Xlsx::Format::VerticalAlignment>> &verticalAlignments()
{
    static const QList<QPair<int, Xlsx::Format::VerticalAlignment>> table = {
        {-4160, Xlsx::Format::AlignTop},      {-4108, Xlsx::Format::AlignVCenter},
        {-4107, Xlsx::Format::AlignBottom},   {-4130, Xlsx::Format::AlignVJustify},
        {-4117, Xlsx::Format::AlignVDistributed},
    };
    return table;
}

} // namespace

Reply Range::horizontalAlignment(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Xlsx::Format::HorizontalAlignment alignment = topLeftFormat().horizontalAlignment();
    for (const auto &entry : horizontalAlignments())
        if (entry.second == alignment)
            return Reply(entry.first);
    return Reply(1);
}

bool Range::setHorizontalAlignment(const QVariant &value)
{
    bool ok = false;
    const int constant = value.toInt(&ok);
    if (!alive() || !ok)
        return false;
    for (const auto &entry : horizontalAlignments()) {
        if (entry.first == constant)
            return changeFormat([&](Xlsx::Format &format, int, int) { format.setHorizontalAlignment(entry.second); });
    }
    return false;
}

Reply Range::verticalAlignment(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Xlsx::Format::VerticalAlignment alignment = topLeftFormat().verticalAlignment();
    for (const auto &entry : verticalAlignments())
        if (entry.second == alignment)
            return Reply(entry.first);
    return Reply(-4107);
}

bool Range::setVerticalAlignment(const QVariant &value)
{
    bool ok = false;
    const int constant = value.toInt(&ok);
    if (!alive() || !ok)
        return false;
    for (const auto &entry : verticalAlignments()) {
        if (entry.first == constant)
            return changeFormat([&](Xlsx::Format &format, int, int) { format.setVerticalAlignment(entry.second); });
    }
    return false;
}

Reply Range::wrapText(const QVariantList &)
{
    return alive() ? Reply(topLeftFormat().textWrap()) : Reply::failed();
}

bool Range::setWrapText(const QVariant &value)
{
    if (!alive() || !value.canConvert<bool>())
        return false;
    const bool wrap = value.toBool();
    return changeFormat([&](Xlsx::Format &format, int, int) { format.setTextWrap(wrap); });
}

Reply Range::mergeCells(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const QList<Xlsx::CellRange> merges = m_sheet->mergedCells();
    qint64 covered = 0;
    for (const Xlsx::CellRange &merge : merges) {
        if (merge.intersects(m_area))
            covered += cellCount(intersection(merge, m_area));
    }
    if (covered == 0)
        return Reply(false);
    return covered == cellCount(m_area) ? Reply(true) : Reply(QVariant());
}

bool Range::setMergeCells(const QVariant &value)
{
    if (!alive() || !value.canConvert<bool>())
        return false;
    const QList<Xlsx::CellRange> merges = m_sheet->mergedCells();
    if (!value.toBool()) {
        for (const Xlsx::CellRange &merge : merges) {
            if (merge.intersects(m_area))
                m_sheet->unmergeCells(merge);
        }
        return true;
    }
    if (m_area.rowCount() == 1 && m_area.columnCount() == 1)
        return true;
    for (const Xlsx::CellRange &merge : merges) {
        if (merge == m_area)
            return true;
        // An area reaching out of the block cannot be merged into it.
        if (merge.intersects(m_area) && !m_area.contains(merge))
            return false;
    }
    for (const Xlsx::CellRange &merge : merges) {
        if (m_area.contains(merge))
            m_sheet->unmergeCells(merge);
    }
    if (!m_sheet->mergeCells(m_area))
        return false;
    // The covered cells were emptied.
    for (const Xlsx::CellReference &at : m_sheet->storedCells(m_area)) {
        if (at.row() != m_area.firstRow() || at.column() != m_area.firstColumn())
            m_book->cellWritten(m_sheet, at.row(), at.column());
    }
    return true;
}

Reply Range::mergeArea(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    for (const Xlsx::CellRange &merge : m_sheet->mergedCells()) {
        if (merge.contains(m_area.firstRow(), m_area.firstColumn()))
            return subRange(merge, Cells);
    }
    return subRange(m_area, Cells);
}

Reply Range::font(const QVariantList &)
{
    return alive() ? Reply(ObjectPtr(std::make_shared<Font>(std::static_pointer_cast<Range>(shared_from_this()))))
                   : Reply::failed();
}

Reply Range::interior(const QVariantList &)
{
    return alive()
        ? Reply(ObjectPtr(std::make_shared<Interior>(std::static_pointer_cast<Range>(shared_from_this()))))
        : Reply::failed();
}

Reply Range::borders(const QVariantList &)
{
    return alive() ? Reply(ObjectPtr(std::make_shared<Borders>(std::static_pointer_cast<Range>(shared_from_this()))))
                   : Reply::failed();
}

Reply Range::rowHeight(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return commonSize(m_area.firstRow(), m_area.lastRow(), [&](int row) { return m_sheet->rowHeight(row); },
                      [&](int row) { return m_sheet->isRowHidden(row); }, m_sheet->defaultRowHeight());
}

// A height of 0 hides the rows, as in the suites; any other height shows them at that height.
bool Range::setRowHeight(const QVariant &value)
{
    bool ok = false;
    const double height = value.toDouble(&ok);
    constexpr int maxRows = 65536;
    if (!alive() || !ok || m_area.rowCount() > maxRows)
        return false;
    if (height == 0)
        return m_sheet->setRowHidden(m_area.firstRow(), m_area.lastRow(), true);
    return m_sheet->setRowHeight(m_area.firstRow(), m_area.lastRow(), height)
        && m_sheet->setRowHidden(m_area.firstRow(), m_area.lastRow(), false);
}

Reply Range::columnWidth(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return commonSize(m_area.firstColumn(), m_area.lastColumn(), [&](int column) { return m_sheet->columnWidth(column); },
                      [&](int column) { return m_sheet->isColumnHidden(column); }, m_sheet->defaultColumnWidth());
}

Reply Range::width(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const int digitWidth = maxDigitWidth();
    double points = 0;
    for (int column = m_area.firstColumn(); column <= m_area.lastColumn(); ++column)
        points += columnPoints(m_sheet, column, digitWidth);
    return Reply(QVariant(points));
}

// A width of 0 hides the columns, as in the suites; any other width shows them at that width.
bool Range::setColumnWidth(const QVariant &value)
{
    bool ok = false;
    const double width = value.toDouble(&ok);
    if (!alive() || !ok || width < 0 || width > 255)
        return false;
    if (width == 0)
        return m_sheet->setColumnHidden(m_area.firstColumn(), m_area.lastColumn(), true);
    return m_sheet->setColumnWidth(m_area.firstColumn(), m_area.lastColumn(), width)
        && m_sheet->setColumnHidden(m_area.firstColumn(), m_area.lastColumn(), false);
}

Reply Range::copy(const QVariantList &args)
{
    if (args.isEmpty())
        return copyToClipboard();
    const auto destination = objectAs<Range>(argument(args, 0));
    if (!alive() || !destination || !destination->sheet())
        return Reply::failed();
    Xlsx::Worksheet *target = destination->sheet();
    // Only the stored cells of the source's used part are read, however large the block.
    const Xlsx::CellRange used = m_sheet->dimension();
    const Xlsx::CellRange source = used.isValid() ? intersection(m_area, used) : Xlsx::CellRange();
    // A destination that is a whole multiple of the source in both directions takes the source that many times,
    // like the suites' paste; any other destination takes it once at its top-left corner.
    const Xlsx::CellRange wanted = destination->area();
    const int rowTimes = wanted.rowCount() % m_area.rowCount() == 0 ? wanted.rowCount() / m_area.rowCount() : 1;
    const int columnTimes =
        wanted.columnCount() % m_area.columnCount() == 0 ? wanted.columnCount() / m_area.columnCount() : 1;
    const bool repeated = (rowTimes > 1 || columnTimes > 1) && !wholeRows() && !wholeColumns();
    const int rowShift = wanted.firstRow() - m_area.firstRow();
    const int columnShift = wanted.firstColumn() - m_area.firstColumn();
    const int landingRows = m_area.rowCount() * (repeated ? rowTimes : 1);
    const int landingColumns = m_area.columnCount() * (repeated ? columnTimes : 1);
    // Nothing can be pasted when the block would reach past the sheet's edge.
    if (qint64(wanted.firstRow()) + landingRows - 1 > Xlsx::MaxRows
        || qint64(wanted.firstColumn()) + landingColumns - 1 > Xlsx::MaxColumns)
        return Reply::failed();
    const Xlsx::CellRange landing(wanted.firstRow(), wanted.firstColumn(), wanted.firstRow() + landingRows - 1,
                                  wanted.firstColumn() + landingColumns - 1);
    QVector<QPair<int, int>> shifts;
    for (int i = 0; i < (repeated ? rowTimes : 1); ++i)
        for (int j = 0; j < (repeated ? columnTimes : 1); ++j)
            shifts.append({rowShift + i * m_area.rowCount(), columnShift + j * m_area.columnCount()});
    struct Copied
    {
        int row, column;
        QVariant value;
        Xlsx::Format format;
        Xlsx::CellFormula formula;
        int xlsMarks;
        // The cell as stored, which a constant is written from: it keeps its kind and its date.
        Xlsx::Cell stored;
    };
    const auto read = [this](int r, int c) {
        const Xlsx::Cell *cell = m_sheet->cellAt(r, c);
        QVariant stored = cell->cellType() == Xlsx::Cell::EmptyType ? QVariant() : cell->value();
        Xlsx::CellFormula formula = cell->formula();
        // A member of a shared group is copied with its own formula, as the suites move it.
        if (cell->hasFormula() && formula.formulaText().isEmpty()) {
            const QString own = Xlsx::formulaTextAt(m_sheet, r, c);
            if (own.isEmpty())
                stored = cellValue(m_sheet, r, c, 0, false, m_book->keepsStoredResults());
            formula = own.isEmpty() ? Xlsx::CellFormula() : Xlsx::CellFormula(own);
        }
        return Copied{r, c, stored, cell->format(), formula, m_book->xlsMarks(m_sheet, r, c), *cell};
    };
    const auto write = [&](const Copied &cell, const QPair<int, int> &shift) {
        const int r = cell.row + shift.first, c = cell.column + shift.second;
        if (r > Xlsx::MaxRows || c > Xlsx::MaxColumns)
            return true;
        bool ok = true;
        destination->book()->setXlsMarks(target, r, c, cell.xlsMarks);
        if (cell.formula.isValid()) {
            const QString moved = shiftFormula(cell.formula.formulaText(), shift.first, shift.second);
            ok = target->writeFormula(r, c, Xlsx::CellFormula(moved), Xlsx::Format(), cell.value);
        } else {
            ok = writeConstant(target, r, c, cell.stored, cell.value);
        }
        // The source's default format replaces the one the destination cell had.
        return ok
            && (cell.format.isValid() ? target->setCellFormat(r, c, cell.format) : target->resetCellFormat(r, c));
    };
    // A block without formulas into an empty sheet, once: its common cells go record by record, each style and
    // each text mapped once for the whole block (what the cell by cell writes below would store); rows holding
    // other cells go cell by cell.
    const auto marked = [](const Book &book, const Xlsx::Worksheet *sheet) {
        return !book.xlsFormulas.value(sheet).isEmpty() || !book.xlsErrors.value(sheet).isEmpty();
    };
    const bool plain = shifts.size() == 1 && source.isValid() && target != m_sheet && Xlsx::plainCopyTarget(*target)
        && !m_book->mayHoldFormulas(m_sheet) && !marked(*m_book, m_sheet) && !marked(*destination->book(), target);
    // Read everything first: source and destination may overlap.
    QVector<Copied> copied;
    QSet<quint64> copiedAt;
    const auto positionKey = [](int r, int c) { return (quint64(r) << 16) | quint64(c); };
    if (source.isValid() && !plain) {
        for (const Xlsx::CellReference &at : m_sheet->storedCells(source)) {
            copied.append(read(at.row(), at.column()));
            for (const auto &shift : qAsConst(shifts))
                copiedAt.insert(positionKey(at.row() + shift.first, at.column() + shift.second));
        }
    }
    if (qint64(copied.size()) * shifts.size() > maxCells)
        return Reply::failed();
    // A merged area reaching past the block is clipped to it, as normal-mode copies clip it.
    QList<Xlsx::CellRange> merges;
    for (const Xlsx::CellRange &merge : m_sheet->mergedCells()) {
        const Xlsx::CellRange part = SheetDocMerges::clipMergedRange(merge, m_area);
        if (part.isValid())
            merges.append(part);
    }
    QVector<QPair<int, double>> heights, widths;
    if (wholeRows()) {
        for (int r = m_area.firstRow(); r <= m_area.lastRow() && r <= (used.isValid() ? used.lastRow() : 0); ++r)
            if (m_sheet->rowHeight(r) > 0)
                heights.append({r + rowShift, m_sheet->rowHeight(r)});
    }
    if (wholeColumns()) {
        for (int c = m_area.firstColumn(); c <= m_area.lastColumn(); ++c)
            if (m_sheet->columnWidth(c) > 0)
                widths.append({c + columnShift, m_sheet->columnWidth(c)});
    }

    // Into another workbook the formulas keep the results they had where they came from, when those stand there
    // and nothing in the destination but earlier such copies could read the block.
    const bool settled = destination->book() != m_book && m_book->unchangedSinceRead()
        && destination->book()->takesSettledCopies();
    destination->book()->formulasWritten(target);
    // The destination block gives up its merges and its old content.
    for (const Xlsx::CellRange &merge : target->mergedCells()) {
        if (merge.intersects(landing))
            target->unmergeCells(merge);
    }
    // Cells of the block that the source leaves empty end up empty and unformatted.
    for (const Xlsx::CellReference &at : target->storedCells(landing)) {
        if (!copiedAt.contains(positionKey(at.row(), at.column()))) {
            destination->book()->cellWritten(target, at.row(), at.column());
            target->write(at.row(), at.column(), QVariant());
            target->resetCellFormat(at.row(), at.column());
        }
    }
    if (plain) {
        const QPair<int, int> shift = shifts.constFirst();
        const auto formatFor = [this](int r, int c) { return m_sheet->cellFormat(r, c); };
        const auto otherRow = [&](int r) {
            const Xlsx::CellRange line(r, source.firstColumn(), r, source.lastColumn());
            for (const Xlsx::CellReference &at : m_sheet->storedCells(line))
                if (!write(read(at.row(), at.column()), shift))
                    return false;
            return true;
        };
        if (!Xlsx::copyPlainCells(*m_sheet, *target, source, shift.first, shift.second, formatFor, otherRow, true))
            return Reply::failed();
    }
    for (const auto &shift : qAsConst(shifts)) {
        for (const Copied &cell : copied) {
            if (!write(cell, shift))
                return Reply::failed();
        }
        for (const Xlsx::CellRange &merge : merges) {
            const Xlsx::CellRange moved(merge.firstRow() + shift.first, merge.firstColumn() + shift.second,
                                        merge.lastRow() + shift.first, merge.lastColumn() + shift.second);
            if (moved.isValid())
                target->mergeCells(moved);
        }
    }
    if (settled) {
        Xlsx::forgetChanges(*target, landing);
        destination->book()->settledCopyWritten(target);
    }
    for (const auto &height : heights)
        target->setRowHeight(height.first, height.second);
    for (const auto &width : widths)
        target->setColumnWidth(width.first, width.second);
    // Into another workbook an xls sheet's pictures and notes go with the cells they sit on, as the suites paste
    // them, and its charts once their cells are there; what cannot is logged.
    if (destination->book() != m_book && m_sheetCopy)
        carryXlsObjects(*m_book, m_sheet, *target, &destination->book()->saveNotes);
    else if (destination->book() != m_book)
        for (const auto &shift : qAsConst(shifts))
            carryXlsObjects(*m_book, m_sheet, m_area, shift.first, shift.second, *destination->book(), *target);
    // So do the model's own pictures, notes and charts, into an xls file's own sheets too (a save in xls adds them
    // to the file's drawings).
    Book &into = *destination->book();
    if (&into != m_book.get() && !(wholeRows() && wholeColumns()))
        for (const auto &shift : qAsConst(shifts))
            carryModelObjects(*m_book, m_sheet, m_area, shift.first, shift.second, into, *target);
    return Reply(true);
}

bool Range::onActiveSheet() const
{
    return alive() && m_book->document->workbook()->activeSheet() == m_sheet;
}

Reply Range::select(const QVariantList &)
{
    if (!onActiveSheet())
        return Reply::failed();
    return m_sheet->setSelection(m_area, m_area.topLeft()) ? Reply(true) : Reply::failed();
}

Reply Range::activate(const QVariantList &)
{
    if (!onActiveSheet())
        return Reply::failed();
    const Xlsx::CellReference cell = m_area.topLeft();
    const Xlsx::CellRange selected = m_sheet->selection();
    // A cell inside the selection only moves the active cell; anything else becomes the selection.
    const bool inside = m_area.rowCount() == 1 && m_area.columnCount() == 1 && selected.contains(cell.row(), cell.column());
    return m_sheet->setSelection(inside ? selected : m_area, cell) ? Reply(true) : Reply::failed();
}

Reply Range::copyToClipboard()
{
    const SessionPtr session = alive() ? m_book->session.lock() : nullptr;
    if (!session)
        return Reply::failed();
    Clipboard &clipboard = threadClipboard();
    clipboard.clear();
    clipboard.book = m_book;
    clipboard.sheet = m_sheet;
    clipboard.area[0] = m_area.firstRow();
    clipboard.area[1] = m_area.firstColumn();
    clipboard.area[2] = m_area.lastRow();
    clipboard.area[3] = m_area.lastColumn();
    return Reply(true);
}

Reply Range::clear(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // Whole lines lose the format they carry too.
    if (wholeRows())
        m_sheet->setRowFormat(m_area.firstRow(), m_area.lastRow(), Xlsx::Format());
    if (wholeColumns())
        m_sheet->setColumnFormat(m_area.firstColumn(), m_area.lastColumn(), Xlsx::Format());
    if (!dropHyperlinks(m_sheet, m_area))
        return Reply::failed();
    const Xlsx::CellRange used = m_sheet->dimension();
    if (!used.isValid())
        return Reply(true);
    const Xlsx::CellRange area = intersection(m_area, used);
    if (!area.isValid())
        return Reply(true);
    for (const Xlsx::CellRange &merge : m_sheet->mergedCells()) {
        if (area.contains(merge))
            m_sheet->unmergeCells(merge);
    }
    for (const Xlsx::CellReference &at : m_sheet->storedCells(area)) {
        m_book->cellWritten(m_sheet, at.row(), at.column());
        m_sheet->write(at.row(), at.column(), QVariant());
        m_sheet->resetCellFormat(at.row(), at.column());
    }
    // Cleared cells leave no entries behind: the used range shrinks back to what still holds something.
    m_sheet->removeBlankCells(area);
    return Reply(true);
}

Reply Range::clearContents(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Xlsx::CellRange used = m_sheet->dimension();
    const Xlsx::CellRange area = used.isValid() ? intersection(m_area, used) : Xlsx::CellRange();
    if (!area.isValid())
        return Reply(true);
    for (const Xlsx::CellReference &at : m_sheet->storedCells(area)) {
        const Xlsx::Cell *cell = m_sheet->cellAt(at.row(), at.column());
        if (!cell || (cell->cellType() == Xlsx::Cell::EmptyType && !cell->hasFormula()))
            continue;
        const Xlsx::Format format = cell->format();
        m_book->cellWritten(m_sheet, at.row(), at.column());
        if (!m_sheet->writeBlank(at.row(), at.column(), format))
            return Reply::failed();
    }
    // A cell left with nothing but the default format is no entry any more; a formatted one stays.
    m_sheet->removeBlankCells(area);
    return Reply(true);
}

Reply Range::address(const QVariantList &args)
{
    if (!alive())
        return Reply::failed();
    const bool rowAbsolute = argument(args, 0).isValid() ? argument(args, 0).toBool() : true;
    const bool columnAbsolute = argument(args, 1).isValid() ? argument(args, 1).toBool() : true;
    const QString rowMark = rowAbsolute ? QStringLiteral("$") : QString();
    const QString columnMark = columnAbsolute ? QStringLiteral("$") : QString();
    const auto columnText = [&](int column) { return columnMark + Xlsx::CellReference::columnName(column); };
    const auto rowText = [&](int row) { return rowMark + QString::number(row); };
    if (wholeColumns())
        return Reply(columnText(m_area.firstColumn()) + QLatin1Char(':') + columnText(m_area.lastColumn()));
    if (wholeRows())
        return Reply(rowText(m_area.firstRow()) + QLatin1Char(':') + rowText(m_area.lastRow()));
    QString text = columnText(m_area.firstColumn()) + rowText(m_area.firstRow());
    if (m_area.rowCount() > 1 || m_area.columnCount() > 1)
        text += QLatin1Char(':') + columnText(m_area.lastColumn()) + rowText(m_area.lastRow());
    return Reply(text);
}

Reply Range::clearNotes(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // The notes of an xls file's sheet are its records: those in the range are left out when it is written.
    const XlsObjectsHeld held = xlsObjectsHeld(*m_book, m_sheet);
    if (held.failed)
        return Reply::failed();
    QSet<int> gone;
    for (const SheetDocXls::ObjectList::Note &note : held.notes)
        if (m_area.contains(note.row, note.column))
            gone.insert(note.id);
    dropXlsObjects(*m_book, m_sheet, gone);
    return Xlsx::clearNotes(m_sheet, m_area) ? Reply::done() : Reply::failed();
}

Reply Range::clearOutline(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Xlsx::clearOutline(m_sheet, m_area) ? Reply::done() : Reply::failed();
}

Reply Range::pasteSpecial(const QVariantList &args)
{
    constexpr int PasteAll = -4104;
    constexpr int PasteValues = -4163;
    constexpr int PasteValuesAndNumberFormats = 12;
    constexpr int NoOperation = -4142;
    const SessionPtr session = alive() ? m_book->session.lock() : nullptr;
    if (!session)
        return Reply::failed();
    const Clipboard &clipboard = threadClipboard();
    const BookPtr sourceBook = clipboard.book.lock();
    Xlsx::Worksheet *source = const_cast<Xlsx::Worksheet *>(clipboard.sheet);
    if (!sourceBook || !sheetAlive(sourceBook, source))
        return Reply(false);
    const QVariant paste = argument(args, 0), operation = argument(args, 1);
    const bool numberFormats = paste.isValid() && paste.toInt() == PasteValuesAndNumberFormats;
    const bool valuesOnly = paste.isValid() && (paste.toInt() == PasteValues || numberFormats);
    if ((paste.isValid() && paste.toInt() != PasteAll && !valuesOnly)
        || (operation.isValid() && operation.toInt() != NoOperation) || argument(args, 2).toBool())
        return Reply(false);
    const bool transpose = argument(args, 3).toBool();
    Xlsx::CellRange block(clipboard.area[0], clipboard.area[1], clipboard.area[2], clipboard.area[3]);
    // A merged area the block reaches into travels whole, as the suites' used range holds it whole; values alone
    // go for the block as it is.
    for (const Xlsx::CellRange &merge : valuesOnly ? QList<Xlsx::CellRange>() : source->mergedCells()) {
        if (merge.intersects(block))
            block = Xlsx::CellRange(std::min(block.firstRow(), merge.firstRow()),
                                    std::min(block.firstColumn(), merge.firstColumn()),
                                    std::max(block.lastRow(), merge.lastRow()),
                                    std::max(block.lastColumn(), merge.lastColumn()));
    }
    const int top = m_area.firstRow(), left = m_area.firstColumn();
    // Where a source cell lands.
    const auto landing = [&](int r, int c) {
        const int dr = r - block.firstRow(), dc = c - block.firstColumn();
        return transpose ? qMakePair(top + dc, left + dr) : qMakePair(top + dr, left + dc);
    };
    const QPair<int, int> farthest = landing(block.lastRow(), block.lastColumn());
    if (farthest.first > Xlsx::MaxRows || farthest.second > Xlsx::MaxColumns)
        return Reply(false);
    // Values of common cells onto the same cells of another sheet (a copy's formulas turned into their values)
    // are taken record by record.
    if (valuesOnly && !numberFormats && !transpose && source != m_sheet && m_book->xlsFormulas.value(m_sheet).isEmpty()
        && m_book->xlsErrors.value(m_sheet).isEmpty()
        && Xlsx::pastePlainValues(*source, *m_sheet, block, top - block.firstRow(), left - block.firstColumn()))
        return Reply(true);

    // Read everything first: the clipboard's block may lie on this very sheet.
    struct Copied
    {
        int row, column;
        QVariant value;
        Xlsx::Format format;
        QString formula;
        int xlsMarks;
        Xlsx::Cell stored;
    };
    QVector<Copied> copied;
    const Xlsx::CellRange used = source->dimension();
    const Xlsx::CellRange area = used.isValid() ? intersection(block, used) : Xlsx::CellRange();
    const bool keepStored = sourceBook->keepsStoredResults();
    if (area.isValid()) {
        for (const Xlsx::CellReference &at : source->storedCells(area)) {
            const Xlsx::Cell *cell = source->cellAt(at.row(), at.column());
            QVariant stored = cell->cellType() == Xlsx::Cell::EmptyType ? QVariant() : cell->value();
            QString formula = cell->hasFormula() ? cell->formula().formulaText() : QString();
            // A member of a shared group is pasted with its own formula; every formula is pasted as the value it
            // has where it stands when only values are pasted.
            if (cell->hasFormula() && formula.isEmpty() && !valuesOnly)
                formula = Xlsx::formulaTextAt(source, at.row(), at.column());
            if (cell->hasFormula() && (formula.isEmpty() || valuesOnly)) {
                stored = cellValue(source, at.row(), at.column(), 0, false, keepStored);
                formula.clear();
            }
            copied.append({at.row(), at.column(), stored, cell->format(), formula,
                           sourceBook->xlsMarks(source, at.row(), at.column()), *cell});
        }
    }
    QList<Xlsx::CellRange> merges;
    for (const Xlsx::CellRange &merge : source->mergedCells()) {
        if (block.contains(merge))
            merges.append(merge);
    }
    QList<Xlsx::Hyperlink> links;
    for (const Xlsx::Hyperlink &link : valuesOnly ? QList<Xlsx::Hyperlink>() : Xlsx::hyperlinks(*source)) {
        if (block.contains(link.range))
            links.append(link);
    }

    const Xlsx::CellRange target(top, left, farthest.first, farthest.second);
    // Values only: the block's formats and merges stay, its values are replaced (a blank clears one).
    if (valuesOnly) {
        QSet<quint64> pastedAt;
        for (const Copied &cell : qAsConst(copied)) {
            const QPair<int, int> to = landing(cell.row, cell.column);
            pastedAt.insert((quint64(to.first) << 16) | quint64(to.second));
        }
        for (const Xlsx::CellReference &at : m_sheet->storedCells(target)) {
            if (pastedAt.contains((quint64(at.row()) << 16) | quint64(at.column())))
                continue;
            m_book->cellWritten(m_sheet, at.row(), at.column());
            m_sheet->write(at.row(), at.column(), QVariant());
        }
        for (const Copied &cell : qAsConst(copied)) {
            const QPair<int, int> to = landing(cell.row, cell.column);
            m_book->cellWritten(m_sheet, to.first, to.second);
            if (!writeConstant(m_sheet, to.first, to.second, cell.stored, cell.value))
                return Reply(false);
            if (numberFormats) {
                Xlsx::Format format = m_sheet->cellFormat(to.first, to.second);
                const QString code = cell.format.isValid() ? cell.format.numberFormat() : QString();
                if (format.numberFormat() != code) {
                    format.setNumberFormat(code);
                    if (!m_sheet->setCellFormat(to.first, to.second, format))
                        return Reply(false);
                }
            }
        }
        return Reply(true);
    }
    for (const Xlsx::CellRange &merge : m_sheet->mergedCells()) {
        if (merge.intersects(target))
            m_sheet->unmergeCells(merge);
    }
    for (const Xlsx::CellReference &at : m_sheet->storedCells(target)) {
        m_book->cellWritten(m_sheet, at.row(), at.column());
        m_sheet->write(at.row(), at.column(), QVariant());
        m_sheet->resetCellFormat(at.row(), at.column());
    }
    m_book->formulasWritten(m_sheet);
    for (const Copied &cell : copied) {
        const QPair<int, int> to = landing(cell.row, cell.column);
        bool ok = true;
        m_book->setXlsMarks(m_sheet, to.first, to.second, cell.xlsMarks);
        if (!cell.formula.isEmpty()) {
            // Transposed, a reference follows the cell it names when that cell is in the block (and so moves
            // too); a reference to a cell outside it keeps naming that cell, which stays where it is.
            const QString moved = transpose
                ? Formula::transposeBlockFormula(cell.formula, block.firstRow(), block.firstColumn(), block.lastRow(),
                                                 block.lastColumn(), top, left)
                : shiftFormula(cell.formula, to.first - cell.row, to.second - cell.column);
            ok = m_sheet->writeFormula(to.first, to.second, Xlsx::CellFormula(moved), Xlsx::Format(), cell.value);
        } else {
            ok = writeConstant(m_sheet, to.first, to.second, cell.stored, cell.value);
        }
        ok = ok && (cell.format.isValid() ? m_sheet->setCellFormat(to.first, to.second, cell.format)
                                          : m_sheet->resetCellFormat(to.first, to.second));
        if (!ok)
            return Reply(false);
    }
    for (const Xlsx::CellRange &merge : merges) {
        const QPair<int, int> first = landing(merge.firstRow(), merge.firstColumn());
        const QPair<int, int> last = landing(merge.lastRow(), merge.lastColumn());
        m_sheet->mergeCells(Xlsx::CellRange(first.first, first.second, last.first, last.second));
    }
    // The links travel with their cells; those of the cells pasted over go.
    if (links.isEmpty())
        return Reply(dropHyperlinks(m_sheet, target));
    QList<Xlsx::Hyperlink> kept;
    for (const Xlsx::Hyperlink &link : Xlsx::hyperlinks(*m_sheet)) {
        if (!target.contains(link.range))
            kept.append(link);
    }
    for (Xlsx::Hyperlink link : qAsConst(links)) {
        const QPair<int, int> first = landing(link.range.firstRow(), link.range.firstColumn());
        const QPair<int, int> last = landing(link.range.lastRow(), link.range.lastColumn());
        link.range = Xlsx::CellRange(first.first, first.second, last.first, last.second);
        kept.append(link);
    }
    return Reply(Xlsx::setHyperlinks(*m_sheet, kept));
}

} // namespace Office

#include "pagelayout.h"

#include "measure.h"
#include "pagesetup.h"

#include <xlsxformat.h>
#include <xlsxworksheet.h>

#include <QHash>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Office {

namespace {

constexpr double PointsPerPixel = 0.75;
constexpr double PointsPerInch = 72;
constexpr int DefaultPaper = 9; // A4
// Sizes add up in floating point: a line that fits to within this many points fits.
constexpr double Slack = 1e-6;

// The lines (rows or columns) of a block that print, with their sizes.
struct Lines
{
    QVector<int> numbers;
    QVector<double> sizes;
};

Lines shownLines(const Xlsx::Worksheet *sheet, int first, int last, bool rows, int digitWidth)
{
    Lines lines;
    for (int line = first; line <= last; ++line) {
        const double size = rows ? rowPoints(sheet, line) : columnPoints(sheet, line, digitWidth);
        if (size <= 0)
            continue;
        lines.numbers.append(line);
        lines.sizes.append(size);
    }
    return lines;
}

// The bands of lines that share a page along one direction: greedy, at least one line a page; titles take their
// space on pages whose first line lies past them; a manual break after a line ends its band (`breaks` sorted).
QVector<QPair<int, int>> bandsOf(const Lines &lines, double available, const Lines &titles, int titlesLast,
                                 const QList<int> &breaks)
{
    QVector<QPair<int, int>> bands; // [first, last] indexes into lines
    double titleSize = 0;
    for (const double size : titles.sizes)
        titleSize += size;
    const int count = lines.numbers.size();
    int i = 0;
    while (i < count) {
        const int start = i;
        double used = (titles.numbers.isEmpty() || lines.numbers.at(i) <= titlesLast) ? 0 : titleSize;
        used += lines.sizes.at(i++);
        while (i < count && used + lines.sizes.at(i) <= available + Slack) {
            const int before = lines.numbers.at(i - 1), next = lines.numbers.at(i);
            const auto after = std::lower_bound(breaks.cbegin(), breaks.cend(), before);
            const bool broken = after != breaks.cend() && *after < next;
            if (broken)
                break;
            used += lines.sizes.at(i++);
        }
        bands.append({start, i - 1});
    }
    return bands;
}

Lines titleLines(const Xlsx::Worksheet *sheet, const Xlsx::CellRange &titles, bool rows, int digitWidth, int *last)
{
    *last = 0;
    if (!titles.isValid())
        return Lines();
    const int first = rows ? titles.firstRow() : titles.firstColumn();
    *last = rows ? titles.lastRow() : titles.lastColumn();
    return shownLines(sheet, first, *last, rows, digitWidth);
}

// The titles a band starting at `firstLine` repeats: all of them when the band starts past them.
void addTitles(const Lines &titles, int titlesLast, int firstLine, QVector<int> &numbers, QVector<double> &sizes,
               int &count)
{
    count = 0;
    if (titles.numbers.isEmpty() || firstLine <= titlesLast)
        return;
    numbers += titles.numbers;
    sizes += titles.sizes;
    count = titles.numbers.size();
}

// The band of `bands` (index ranges into `lines`, in order) holding line `number`; -1 when the line does not
// print (hidden, or outside the block).
int bandOf(const Lines &lines, const QVector<QPair<int, int>> &bands, int number)
{
    const auto line = std::lower_bound(lines.numbers.cbegin(), lines.numbers.cend(), number);
    if (line == lines.numbers.cend() || *line != number)
        return -1;
    const int index = int(line - lines.numbers.cbegin());
    const auto after = std::upper_bound(bands.cbegin(), bands.cend(), index,
                                        [](int value, const QPair<int, int> &band) { return value < band.first; });
    return int(after - bands.cbegin()) - 1;
}

// The bands whose lines reach into [first, last]: [from, to], or to < from for none.
QPair<int, int> bandsWithin(const Lines &lines, const QVector<QPair<int, int>> &bands, int first, int last)
{
    const auto begin = std::lower_bound(lines.numbers.cbegin(), lines.numbers.cend(), first);
    const auto end = std::upper_bound(lines.numbers.cbegin(), lines.numbers.cend(), last);
    if (begin >= end)
        return {0, -1};
    return {bandOf(lines, bands, *begin), bandOf(lines, bands, *(end - 1))};
}

// Whether an empty cell of this format leaves a mark on paper: a fill or a border line.
bool printsOnItsOwn(const Xlsx::Format &format)
{
    return format.fillPattern() != Xlsx::Format::PatternNone || format.leftBorderStyle() != Xlsx::Format::BorderNone
        || format.rightBorderStyle() != Xlsx::Format::BorderNone
        || format.topBorderStyle() != Xlsx::Format::BorderNone
        || format.bottomBorderStyle() != Xlsx::Format::BorderNone;
}

quint64 pageKey(int down, int across)
{
    return quint64(quint32(down)) << 32 | quint32(across);
}

// The pages of a block (down band, across band) that show something of their own: a value, a fill, a border, a
// merged area whose first cell shows one, a picture. The stored cells are walked once, never the block's
// rectangle, so that a formatted cell far out costs one page, not the pages up to it.
QSet<quint64> pagesShowing(const Xlsx::Worksheet *sheet, const Xlsx::CellRange &block, const Lines &rows,
                           const Lines &columns, const QVector<QPair<int, int>> &down,
                           const QVector<QPair<int, int>> &across)
{
    QSet<quint64> pages;
    QHash<quint32, bool> formatShows; // by format key
    const auto showsFormat = [&](int row, int column, quint32 key) {
        auto known = formatShows.constFind(key);
        if (known == formatShows.constEnd())
            known = formatShows.insert(key, printsOnItsOwn(sheet->cellFormat(row, column)));
        return known.value();
    };
    sheet->visitStoredRows(block.firstRow(), block.lastRow(),
                           [&](int row, const Xlsx::Worksheet::StoredCell *cells, int count) {
        const int band = bandOf(rows, down, row);
        if (band < 0)
            return true;
        for (int k = 0; k < count; ++k) {
            const Xlsx::Worksheet::StoredCell &cell = cells[k];
            if (cell.column < block.firstColumn() || cell.column > block.lastColumn())
                continue;
            const bool value = cell.hasFormula
                || (cell.type != Xlsx::Cell::EmptyType && !(cell.text && cell.text->isEmpty()));
            if (!value && !showsFormat(row, cell.column, cell.formatKey))
                continue;
            const int other = bandOf(columns, across, cell.column);
            if (other >= 0)
                pages.insert(pageKey(band, other));
        }
        return true;
    });
    const auto markArea = [&](const Xlsx::CellRange &area) {
        const QPair<int, int> downs = bandsWithin(rows, down, area.firstRow(), area.lastRow());
        const QPair<int, int> acrosses = bandsWithin(columns, across, area.firstColumn(), area.lastColumn());
        for (int i = downs.first; i <= downs.second; ++i)
            for (int j = acrosses.first; j <= acrosses.second; ++j)
                pages.insert(pageKey(i, j));
    };
    for (const Xlsx::CellRange &area : sheet->mergedCells()) {
        const Xlsx::Cell *first = sheet->cellAt(area.firstRow(), area.firstColumn());
        if (!first)
            continue;
        if (first->hasFormula() || !first->value().toString().isEmpty()
            || printsOnItsOwn(sheet->cellFormat(area.firstRow(), area.firstColumn())))
            markArea(area);
    }
    for (int k = 0; k < sheet->imageCount(); ++k) {
        QImage image;
        Xlsx::CellRange anchor;
        if (sheet->image(k, image, anchor) && anchor.isValid())
            markArea(anchor);
    }
    return pages;
}

} // namespace

double columnPoints(const Xlsx::Worksheet *sheet, int column, int digitWidth)
{
    if (sheet->isColumnHidden(column))
        return 0;
    const double own = sheet->columnWidth(column);
    double pixels = 0;
    if (own > 0) {
        // A stored width holds the cell padding already.
        pixels = std::trunc(((256 * own + std::trunc(128.0 / digitWidth)) / 256) * digitWidth);
    } else {
        // The sheet's default counts characters: the padding comes on top.
        pixels = std::trunc(sheet->defaultColumnWidth() * digitWidth + 5);
    }
    return std::max(0.0, pixels) * PointsPerPixel;
}

double rowPoints(const Xlsx::Worksheet *sheet, int row)
{
    if (sheet->isRowHidden(row))
        return 0;
    const double own = sheet->rowHeight(row);
    if (own > 0)
        return own;
    const double fallback = sheet->defaultRowHeight();
    return fallback > 0 ? fallback : 15;
}

double PageLayout::printableWidth() const
{
    return paper.width() - (setup.leftMargin + setup.rightMargin) * PointsPerInch;
}

double PageLayout::printableHeight() const
{
    return paper.height() - (setup.topMargin + setup.bottomMargin) * PointsPerInch;
}

PageLayout layOutPages(const Xlsx::Worksheet *sheet)
{
    PageLayout layout;
    if (!sheet)
        return layout;
    layout.setup = sheet->pageSetup();
    const Xlsx::PageSetup &setup = layout.setup;
    layout.digitWidth = maxDigitWidth();
    double width = 0, height = 0;
    if (!PageSetup::paperSize(setup.paperSize, &width, &height))
        PageSetup::paperSize(DefaultPaper, &width, &height);
    layout.paper = setup.orientation == Xlsx::PageSetup::Landscape ? QSizeF(height, width) : QSizeF(width, height);

    // What prints: the print area's blocks, else the used range. Whole rows or columns stop at the used range.
    const Xlsx::CellRange used = sheet->dimension();
    QList<Xlsx::CellRange> blocks;
    for (const Xlsx::CellRange &block : sheet->printArea()) {
        Xlsx::CellRange clipped = block;
        if (block.lastRow() == Xlsx::MaxRows || block.lastColumn() == Xlsx::MaxColumns) {
            if (!used.isValid())
                continue;
            clipped = Xlsx::CellRange(block.firstRow(), block.firstColumn(),
                                      block.lastRow() == Xlsx::MaxRows ? std::max(block.firstRow(), used.lastRow())
                                                                       : block.lastRow(),
                                      block.lastColumn() == Xlsx::MaxColumns
                                          ? std::max(block.firstColumn(), used.lastColumn())
                                          : block.lastColumn());
        }
        blocks.append(clipped);
    }
    if (blocks.isEmpty() && used.isValid())
        blocks.append(used);
    if (blocks.isEmpty())
        return layout;

    const int digitWidth = layout.digitWidth;
    if (setup.headings) {
        layout.headingHeight = sheet->defaultRowHeight() > 0 ? sheet->defaultRowHeight() : 15;
        int lastRow = 1;
        for (const Xlsx::CellRange &block : blocks)
            lastRow = std::max(lastRow, block.lastRow());
        const int digits = std::max(1, int(QString::number(lastRow).size()));
        layout.headingWidth = (digits * digitWidth + 2 * 4) * PointsPerPixel;
    }
    int titleRowsLast = 0, titleColumnsLast = 0;
    const Lines titleRows = titleLines(sheet, sheet->printTitleRows(), true, digitWidth, &titleRowsLast);
    const Lines titleColumns = titleLines(sheet, sheet->printTitleColumns(), false, digitWidth, &titleColumnsLast);
    const double pageWidth = layout.printableWidth() - layout.headingWidth;
    const double pageHeight = layout.printableHeight() - layout.headingHeight;

    for (const Xlsx::CellRange &block : blocks) {
        const Lines rows = shownLines(sheet, block.firstRow(), block.lastRow(), true, digitWidth);
        const Lines columns = shownLines(sheet, block.firstColumn(), block.lastColumn(), false, digitWidth);
        if (rows.numbers.isEmpty() || columns.numbers.isEmpty())
            continue;
        // Fitting to a number of pages in a direction leaves out the manual breaks of that direction.
        QList<int> rowBreaks = setup.fitToPage && setup.fitToHeight > 0 ? QList<int>() : setup.rowBreaks;
        QList<int> columnBreaks = setup.fitToPage && setup.fitToWidth > 0 ? QList<int>() : setup.columnBreaks;
        std::sort(rowBreaks.begin(), rowBreaks.end());
        std::sort(columnBreaks.begin(), columnBreaks.end());
        const auto bandsAt = [&](double scale, QVector<QPair<int, int>> &down, QVector<QPair<int, int>> &across) {
            down = bandsOf(rows, pageHeight / scale, titleRows, titleRowsLast, rowBreaks);
            across = bandsOf(columns, pageWidth / scale, titleColumns, titleColumnsLast, columnBreaks);
        };
        QVector<QPair<int, int>> down, across;
        double scale = 1;
        if (setup.fitToPage) {
            // The largest whole percent from 10 to 100 at which the block fits the pages asked for.
            int percent = 100;
            for (; percent >= 10; --percent) {
                bandsAt(percent / 100.0, down, across);
                if ((setup.fitToWidth <= 0 || across.size() <= setup.fitToWidth) &&
                    (setup.fitToHeight <= 0 || down.size() <= setup.fitToHeight))
                    break;
            }
            percent = std::max(percent, 10);
            scale = percent / 100.0;
            bandsAt(scale, down, across);
        } else {
            scale = std::clamp(setup.scale, 10, 400) / 100.0;
            bandsAt(scale, down, across);
        }
        const auto pageOf = [&](const QPair<int, int> &rowBand, const QPair<int, int> &columnBand) {
            PageLayout::Page page;
            page.scale = scale;
            addTitles(titleRows, titleRowsLast, rows.numbers.at(rowBand.first), page.rows, page.rowHeights,
                      page.titleRows);
            addTitles(titleColumns, titleColumnsLast, columns.numbers.at(columnBand.first), page.columns,
                      page.columnWidths, page.titleColumns);
            page.rows += rows.numbers.mid(rowBand.first, rowBand.second - rowBand.first + 1);
            page.rowHeights += rows.sizes.mid(rowBand.first, rowBand.second - rowBand.first + 1);
            page.columns += columns.numbers.mid(columnBand.first, columnBand.second - columnBand.first + 1);
            page.columnWidths += columns.sizes.mid(columnBand.first, columnBand.second - columnBand.first + 1);
            return page;
        };
        // Pages that show nothing are left out, as the suites leave them out.
        const QSet<quint64> showing = pagesShowing(sheet, block, rows, columns, down, across);
        QVector<quint64> order(showing.cbegin(), showing.cend());
        const auto across0 = [](quint64 key) { return quint32(key); };
        const auto down0 = [](quint64 key) { return quint32(key >> 32); };
        std::sort(order.begin(), order.end(), [&](quint64 a, quint64 b) {
            return setup.overThenDown ? a < b
                                      : std::make_pair(across0(a), down0(a)) < std::make_pair(across0(b), down0(b));
        });
        for (const quint64 key : qAsConst(order))
            layout.pages.append(pageOf(down.at(int(down0(key))), across.at(int(across0(key)))));
    }
    return layout;
}

} // namespace Office

// Fitting whole rows to their tallest cell and whole columns to their widest shown text, as the suites do.
#include "cells.h"
#include "measure.h"
#include "range.h"
#include "seam.h"

#include <xlsxworksheet.h>

#include <QtMath>

#include <algorithm>
#include <map>

namespace Office {

namespace {

constexpr double CellPadding = 5; // pixels a column keeps beside its text

// The cells whose text counts for fitting: shown, and not inside a merged area. False when the task was cancelled
// during the walk.
template <typename Visit>
bool eachShownCell(const Xlsx::Worksheet *sheet, const Xlsx::CellRange &line, Visit visit)
{
    const QList<Xlsx::CellRange> merges = sheet->mergedCells();
    WalkCheck walk;
    for (const Xlsx::CellReference &at : sheet->storedCells(line)) {
        if (walk.stopped())
            return false;
        const bool merged = std::any_of(merges.cbegin(), merges.cend(), [&at](const Xlsx::CellRange &m) {
            return m.contains(at.row(), at.column());
        });
        if (merged)
            continue;
        const QString shown = cellText(sheet, at.row(), at.column());
        if (!shown.isEmpty())
            visit(at, shown);
    }
    return true;
}

double columnPixels(const Xlsx::Worksheet *sheet, int column, double digitWidth)
{
    const double own = sheet->columnWidth(column);
    const double width = own > 0 ? own : sheet->defaultColumnWidth();
    return width * digitWidth + CellPadding;
}

} // namespace

Reply Range::autoFit(const QVariantList &)
{
    const Kind kind = alive() ? lineKind() : Cells;
    if (kind == Cells)
        return Reply::failed();
    constexpr double MaxHeight = 409.5;
    constexpr double MaxWidth = 255;
    Measures measures;
    const double digitWidth = measures.of(Xlsx::Format()).digitWidth();
    if (kind == Rows) {
        // Only rows that hold cells can grow; every other row of the range takes the default height again.
        std::map<int, double> heights;
        const bool walked = eachShownCell(m_sheet, Xlsx::CellRange(m_area.firstRow(), 1, m_area.lastRow(), Xlsx::MaxColumns),
                      [&](const Xlsx::CellReference &at, const QString &shown) {
                          const Xlsx::Format format = m_sheet->cellFormat(at.row(), at.column());
                          const Measure &measure = measures.of(format);
                          const int lines =
                              format.textWrap()
                                  ? measure.wrappedLines(shown, columnPixels(m_sheet, at.column(), digitWidth))
                                  : 1;
                          double &height = heights[at.row()];
                          height = std::max(height, lines * measure.lineHeight());
                      });
        if (!walked || !m_sheet->resetRowHeight(m_area.firstRow(), m_area.lastRow()))
            return Reply::failed();
        for (const auto &[row, height] : heights)
            if (!m_sheet->setRowHeight(row, std::min(height, MaxHeight)))
                return Reply::failed();
        return Reply::done();
    }
    // One walk over the cells of all the columns, not one per column: whole columns reach to the sheet's end.
    std::map<int, double> widest;
    const bool walked = eachShownCell(m_sheet, Xlsx::CellRange(1, m_area.firstColumn(), Xlsx::MaxRows, m_area.lastColumn()),
                                      [&](const Xlsx::CellReference &at, const QString &shown) {
                                          const Measure &measure = measures.of(m_sheet->cellFormat(at.row(), at.column()));
                                          double &pixels = widest[at.column()];
                                          for (const QString &line : shown.split(QLatin1Char('\n')))
                                              pixels = std::max(pixels, measure.width(line));
                                      });
    if (!walked)
        return Reply::failed();
    for (int column = m_area.firstColumn(); column <= m_area.lastColumn(); ++column) {
        const auto found = widest.find(column);
        const double pixels = found == widest.end() ? 0 : found->second;
        const double characters = pixels > 0 ? (pixels + CellPadding) / digitWidth : 0;
        // Whole 1/256 parts of a character, as the files store widths.
        const double fitted = qCeil(characters * 256 - 1e-9) / 256.0;
        if (!m_sheet->setColumnWidth(column, std::min(MaxWidth, std::max(fitted, m_sheet->defaultColumnWidth()))))
            return Reply::failed();
    }
    return Reply::done();
}

} // namespace Office

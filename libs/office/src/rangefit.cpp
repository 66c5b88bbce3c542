// Fitting whole rows to their tallest cell and whole columns to their widest shown text, as the suites do.
#include "cells.h"
#include "range.h"

#include <xlsxworksheet.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtMath>

#include <algorithm>
#include <map>
#include <optional>

namespace Office {

namespace {

constexpr double DefaultFontSize = 11;
constexpr double CellPadding = 5; // pixels a column keeps beside its text
constexpr double PixelsPerPoint = 96.0 / 72.0;

// How a cell's font measures texts: with Qt's font metrics when a GUI application (and so the font database)
// exists, else by a count of narrow and wide characters.
class Measure
{
public:
    explicit Measure(const Xlsx::Format &format)
        : m_size(format.fontSize() > 0 ? format.fontSize() : DefaultFontSize)
    {
        if (!QGuiApplication::instance())
            return;
        QFont font = format.font();
        if (format.fontName().isEmpty())
            font.setFamily(QStringLiteral("Calibri"));
        font.setPixelSize(std::max(1, qRound(m_size * PixelsPerPoint)));
        m_metrics.emplace(font);
    }

    double width(const QString &text) const
    {
        if (m_metrics)
            return m_metrics->horizontalAdvance(text);
        double units = 0;
        for (const QChar c : text)
            units += c.unicode() >= 0x2E80 ? 1.0 : 0.55;
        return units * m_size * PixelsPerPoint;
    }

    // The widest digit: the unit column widths are counted in.
    double digitWidth() const
    {
        if (!m_metrics)
            return 7.0 * m_size / DefaultFontSize;
        double widest = 1;
        for (char digit = '0'; digit <= '9'; ++digit)
            widest = std::max(widest, m_metrics->horizontalAdvance(QLatin1Char(digit)));
        return widest;
    }

    // Points one line of text takes in a row: 15 for the default 11-point font, growing with the size, rounded
    // up to whole pixels.
    double lineHeight() const { return qCeil(m_size * 15.0 / DefaultFontSize / 0.75 - 1e-9) * 0.75; }

    // The lines a text takes when wrapped at `pixels`: at spaces where it can, else between characters.
    int wrappedLines(const QString &text, double pixels) const
    {
        int lines = 0;
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            ++lines;
            double used = 0;
            int lastBreak = -1;
            double sinceBreak = 0;
            for (int i = 0; i < paragraph.size(); ++i) {
                const double w = width(paragraph.mid(i, 1));
                if (used + w > pixels && used > 0) {
                    ++lines;
                    // Carry the word begun after the last space onto the new line when it fits there.
                    used = (lastBreak >= 0 && sinceBreak + w <= pixels) ? sinceBreak : 0;
                    lastBreak = -1;
                    sinceBreak = used;
                }
                used += w;
                sinceBreak += w;
                if (paragraph.at(i) == QLatin1Char(' ')) {
                    lastBreak = i;
                    sinceBreak = 0;
                }
            }
        }
        return std::max(1, lines);
    }

private:
    double m_size;
    std::optional<QFontMetricsF> m_metrics;
};

// One Measure per font of the cells fitted.
class Measures
{
public:
    const Measure &of(const Xlsx::Format &format)
    {
        const QString key = format.fontName() + QLatin1Char('/') + QString::number(format.fontSize()) +
                            QLatin1Char(format.fontBold() ? 'b' : '-') + QLatin1Char(format.fontItalic() ? 'i' : '-');
        auto at = m_known.find(key);
        if (at == m_known.end())
            at = m_known.emplace(key, Measure(format)).first;
        return at->second;
    }

private:
    std::map<QString, Measure> m_known;
};

// The cells whose text counts for fitting: shown, and not inside a merged area.
template <typename Visit>
void eachShownCell(const Xlsx::Worksheet *sheet, const Xlsx::CellRange &line, Visit visit)
{
    const QList<Xlsx::CellRange> merges = sheet->mergedCells();
    for (const Xlsx::CellReference &at : sheet->storedCells(line)) {
        const bool merged = std::any_of(merges.cbegin(), merges.cend(), [&at](const Xlsx::CellRange &m) {
            return m.contains(at.row(), at.column());
        });
        if (merged)
            continue;
        const QString shown = cellText(sheet, at.row(), at.column());
        if (!shown.isEmpty())
            visit(at, shown);
    }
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
        for (int row = m_area.firstRow(); row <= m_area.lastRow(); ++row) {
            double height = 0;
            eachShownCell(m_sheet, Xlsx::CellRange(row, 1, row, Xlsx::MaxColumns),
                          [&](const Xlsx::CellReference &at, const QString &shown) {
                              const Xlsx::Format format = m_sheet->cellFormat(at.row(), at.column());
                              const Measure &measure = measures.of(format);
                              const int lines =
                                  format.textWrap()
                                      ? measure.wrappedLines(shown, columnPixels(m_sheet, at.column(), digitWidth))
                                      : 1;
                              height = std::max(height, lines * measure.lineHeight());
                          });
            if (!m_sheet->setRowHeight(row, height > 0 ? std::min(height, MaxHeight) : m_sheet->defaultRowHeight()))
                return Reply::failed();
        }
        return Reply::done();
    }
    for (int column = m_area.firstColumn(); column <= m_area.lastColumn(); ++column) {
        double pixels = 0;
        eachShownCell(m_sheet, Xlsx::CellRange(1, column, Xlsx::MaxRows, column),
                      [&](const Xlsx::CellReference &at, const QString &shown) {
                          const Measure &measure = measures.of(m_sheet->cellFormat(at.row(), at.column()));
                          for (const QString &line : shown.split(QLatin1Char('\n')))
                              pixels = std::max(pixels, measure.width(line));
                      });
        const double characters = pixels > 0 ? (pixels + CellPadding) / digitWidth : 0;
        // Whole 1/256 parts of a character, as the files store widths.
        const double fitted = qCeil(characters * 256 - 1e-9) / 256.0;
        if (!m_sheet->setColumnWidth(column, std::min(MaxWidth, std::max(fitted, m_sheet->defaultColumnWidth()))))
            return Reply::failed();
    }
    return Reply::done();
}

} // namespace Office

#pragma once
// How a cell's font measures texts, shared by fitting rows and columns and by the page layout.
#include <xlsxformat.h>

#include <QFontMetricsF>
#include <QString>

#include <map>
#include <optional>

namespace Office {

constexpr double DefaultFontSize = 11;
constexpr double PixelsPerPoint = 96.0 / 72.0;

// How a cell's font measures texts: with Qt's font metrics when a GUI application (and so the font database)
// exists, else by a count of narrow and wide characters. Pixels at 96 dpi.
class Measure
{
public:
    explicit Measure(const Xlsx::Format &format);

    double width(const QString &text) const;
    // The widest digit: the unit column widths are counted in.
    double digitWidth() const;
    // Points one line of text takes in a row: 15 for the default 11-point font, growing with the size, rounded
    // up to whole pixels.
    double lineHeight() const;
    // The lines a text takes when wrapped at `pixels`: at spaces where it can, else between characters.
    int wrappedLines(const QString &text, double pixels) const;

private:
    double m_size;
    std::optional<QFontMetricsF> m_metrics;
};

// One Measure per font of the cells measured.
class Measures
{
public:
    const Measure &of(const Xlsx::Format &format);

private:
    std::map<QString, Measure> m_known;
};

// The max digit width in whole pixels of the workbook's default font: the unit of column widths on the page.
int maxDigitWidth();

} // namespace Office

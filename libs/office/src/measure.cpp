/*
 * Measures texts in the font of a cell format. The constructor settles whether font metrics can be
 * used; width and digitWidth rely on them or else on fixed proportions, and wrappedLines adds up
 * single widths. Measures keeps one finished object per font, so repeated cells do not set it up
 * again.
 */
#include "measure.h"

#include <QGuiApplication>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Office {

Measure::Measure(const Xlsx::Format &format)
    : m_size(format.fontSize() > 0 ? format.fontSize() : DefaultFontSize)
{
    if (!QGuiApplication::instance())
        return;
    QFont font = format.font();
    if (format.fontName().isEmpty())
        font.setFamily(QStringLiteral("Calibri"));
    // At least one pixel, because QFont does not accept a pixel size of zero.
    font.setPixelSize(std::max(1, qRound(m_size * PixelsPerPoint)));
    m_metrics.emplace(font);
}

double Measure::width(const QString &text) const
{
    if (m_metrics)
        return m_metrics->horizontalAdvance(text);
    double units = 0;
    // Characters from U+2E80 on, where the East Asian scripts begin, count as a full em.
    for (const QChar c : text)
        units += c.unicode() >= 0x2E80 ? 1.0 : 0.55;
    return units * m_size * PixelsPerPoint;
}

double Measure::digitWidth() const
{
    if (!m_metrics)
        return 7.0 * m_size / DefaultFontSize;
    double widest = 1;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, m_metrics->horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

double Measure::lineHeight() const
{
    // A pixel is 0.75 points. Size 11 gives exactly 20 pixels, so 15 points; size 10 gives 18.18,
    // rounded up to 19, so 14.25. The small subtraction keeps rounding noise from adding a pixel.
    return qCeil(m_size * 15.0 / DefaultFontSize / 0.75 - 1e-9) * 0.75;
}

int Measure::wrappedLines(const QString &text, double pixels) const
{
    int lines = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        ++lines;
        double used = 0;
        int lastBreak = -1;
        double sinceBreak = 0;
        for (int i = 0; i < paragraph.size(); ++i) {
            const double w = width(paragraph.mid(i, 1));
            // A character wider than the whole line still goes on an empty one, so no blank lines
            // arise.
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

// The reference stays valid as further fonts are added, since a std::map does not move its
// elements.
const Measure &Measures::of(const Xlsx::Format &format)
{
    const QString key = format.fontName() + QLatin1Char('/') + QString::number(format.fontSize()) +
                        QLatin1Char(format.fontBold() ? 'b' : '-') + QLatin1Char(format.fontItalic() ? 'i' : '-');
    auto at = m_known.find(key);
    if (at == m_known.end())
        at = m_known.emplace(key, Measure(format)).first;
    return at->second;
}

int maxDigitWidth()
{
    return std::max(1, int(std::floor(Measure(Xlsx::Format()).digitWidth() + 1e-9)));
}

} // namespace Office

/*
 * Offers the fill colour of a range as the member Color, read from the top-left cell and written
 * through changeFormat on the shared range.
 */
#include "interior.h"

#include "cells.h"
#include "range.h"

#include <xlsxformat.h>

namespace Office {

const Member *Interior::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Color", OFFICE_GET(Interior, color), OFFICE_SET(Interior, setColor)},
    };
    return findMember(table, name);
}

Reply Interior::color(const QVariantList &)
{
    if (!m_range->sheet())
        return Reply::failed();
    const Xlsx::Format format = m_range->topLeftFormat();
    // The background colour counts only under a solid pattern; other patterns read as no fill.
    const QColor color = format.fillPattern() == Xlsx::Format::PatternSolid ? format.patternBackgroundColor() : QColor();
    // No fill shows white.
    return Reply(colorNumber(color.isValid() ? color : QColor(Qt::white)));
}

bool Interior::setColor(const QVariant &value)
{
    QColor color;
    if (!colorFromVariant(value, color))
        return false;
    return m_range->changeFormat([&](Xlsx::Format &format, int, int) {
        // Without the solid pattern color() would ignore the new background.
        format.setFillPattern(Xlsx::Format::PatternSolid);
        format.setPatternBackgroundColor(color);
    });
}

} // namespace Office

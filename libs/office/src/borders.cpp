/*
 * Maps the border members of a range onto the cell formats of the Xlsx library. Borders::item()
 * checks the index and pairs it with the shared range in a Border. Reads ask the range for its
 * top-left format, while writes go through changeSides(), where the range visits its cells and
 * sidesOf() tells which sides of each one the border covers. Style numbers and colours are
 * converted before a cell is touched, so a refused value changes nothing.
 */
#include "borders.h"

#include "cells.h"
#include "range.h"

#include <xlsxformat.h>

namespace Office {

namespace {

// Kept contiguous with Left lowest and InsideHorizontal highest, because item() checks an index
// against these two ends alone.
enum BorderIndex { Left = 7, Top = 8, Bottom = 9, Right = 10, InsideVertical = 11, InsideHorizontal = 12 };

// An unlisted number gives false and leaves `style` as it was, which makes setLineStyle() refuse
// the value.
bool styleOfLine(int lineStyle, Xlsx::Format::BorderStyle &style)
{
    switch (lineStyle) {
    case 1: style = Xlsx::Format::BorderThin; return true;
    case -4142: style = Xlsx::Format::BorderNone; return true;
    case -4115: style = Xlsx::Format::BorderDashed; return true;
    case -4118: style = Xlsx::Format::BorderDotted; return true;
    case -4119: style = Xlsx::Format::BorderDouble; return true;
    case 4: style = Xlsx::Format::BorderDashDot; return true;
    case 5: style = Xlsx::Format::BorderDashDotDot; return true;
    case 13: style = Xlsx::Format::BorderSlantDashDot; return true;
    default: return false;
    }
}

// Not an exact inverse of styleOfLine(): several styles share a number, so a medium dashed line
// reads as -4115 and writing that back makes it plain dashed. A style without a case, such as
// thin, reads as 1.
int lineOfStyle(Xlsx::Format::BorderStyle style)
{
    switch (style) {
    case Xlsx::Format::BorderNone: return -4142;
    case Xlsx::Format::BorderDashed:
    case Xlsx::Format::BorderMediumDashed: return -4115;
    case Xlsx::Format::BorderDotted:
    case Xlsx::Format::BorderHair: return -4118;
    case Xlsx::Format::BorderDouble: return -4119;
    case Xlsx::Format::BorderDashDot:
    case Xlsx::Format::BorderMediumDashDot: return 4;
    case Xlsx::Format::BorderDashDotDot:
    case Xlsx::Format::BorderMediumDashDotDot: return 5;
    case Xlsx::Format::BorderSlantDashDot: return 13;
    default: return 1;
    }
}

// The sides of one cell that a border of the block reaches, as bits: 1 left, 2 top, 4 right, 8 bottom.
int sidesOf(int index, const Xlsx::CellRange &area, int row, int column)
{
    switch (index) {
    case Left: return column == area.firstColumn() ? 1 : 0;
    case Right: return column == area.lastColumn() ? 4 : 0;
    case Top: return row == area.firstRow() ? 2 : 0;
    case Bottom: return row == area.lastRow() ? 8 : 0;
    // An inside line belongs to both cells it separates. For columns 2 to 4, column 2 gives 4
    // (right), column 3 gives 1 | 4 = 5 and column 4 gives 1 (left). A block one column wide has
    // no inside line and gives 0.
    case InsideVertical: return (column > area.firstColumn() ? 1 : 0) | (column < area.lastColumn() ? 4 : 0);
    case InsideHorizontal: return (row > area.firstRow() ? 2 : 0) | (row < area.lastRow() ? 8 : 0);
    default: return 0;
    }
}

} // namespace

const Member *Borders::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Item", OFFICE_GET(Borders, item), nullptr},
    };
    return findMember(table, name);
}

Reply Borders::item(const QVariantList &args)
{
    int index = 0;
    if (!m_range->sheet() || !toInteger(argument(args, 0), index) || index < Left || index > InsideHorizontal)
        return Reply::failed();
    // The border shares ownership of the range, so it stays usable after this Borders object is
    // gone.
    return Reply(ObjectPtr(std::make_shared<Border>(m_range, index)));
}

const Member *Border::member(QLatin1String name) const
{
    static const Member table[] = {
        {"LineStyle", OFFICE_GET(Border, lineStyle), OFFICE_SET(Border, setLineStyle)},
        {"Color", OFFICE_GET(Border, color), OFFICE_SET(Border, setColor)},
    };
    return findMember(table, name);
}

Reply Border::lineStyle(const QVariantList &)
{
    if (!m_range->sheet())
        return Reply::failed();
    const Xlsx::Format format = m_range->topLeftFormat();
    const Xlsx::Format::BorderStyle style = m_index == Left || m_index == InsideVertical ? format.leftBorderStyle()
        : m_index == Right ? format.rightBorderStyle()
        : m_index == Top || m_index == InsideHorizontal ? format.topBorderStyle()
                           : format.bottomBorderStyle();
    return Reply(lineOfStyle(style));
}

bool Border::setLineStyle(const QVariant &value)
{
    int lineStyle = 0;
    Xlsx::Format::BorderStyle style = Xlsx::Format::BorderNone;
    if (!toInteger(value, lineStyle) || !styleOfLine(lineStyle, style))
        return false;
    // The callback receives one side per call, and `style` is captured by reference, so it must
    // not be kept beyond this call.
    return changeSides([&](Xlsx::Format &format, int side) {
        switch (side) {
        case 1: format.setLeftBorderStyle(style); break;
        case 2: format.setTopBorderStyle(style); break;
        case 4: format.setRightBorderStyle(style); break;
        default: format.setBottomBorderStyle(style); break;
        }
    });
}

bool Border::changeSides(const std::function<void(Xlsx::Format &, int side)> &change) const
{
    // Taken once before the visit, so that all cells are measured against the same bounds.
    const Xlsx::CellRange area = m_range->area();
    return m_range->changeFormat([&](Xlsx::Format &format, int row, int column) {
        const int sides = sidesOf(m_index, area, row, column);
        // Splits the mask into single sides: 5 calls `change` for 1 and then for 4. A mask of 0,
        // as for an inner cell under an edge index, leaves the format unchanged here.
        for (int side : {1, 2, 4, 8})
            if (sides & side)
                change(format, side);
    });
}

Reply Border::color(const QVariantList &)
{
    if (!m_range->sheet())
        return Reply::failed();
    const Xlsx::Format format = m_range->topLeftFormat();
    const QColor color = m_index == Left || m_index == InsideVertical ? format.leftBorderColor()
        : m_index == Right ? format.rightBorderColor()
        : m_index == Top || m_index == InsideHorizontal ? format.topBorderColor()
                           : format.bottomBorderColor();
    // A border without a colour of its own reads as black, number 0.
    return Reply(colorNumber(color.isValid() ? color : QColor(Qt::black)));
}

bool Border::setColor(const QVariant &value)
{
    QColor color;
    // Numbers carry red in the low byte, so 255 is pure red and 65280 pure green. Texts, negative
    // numbers and those above 0xFFFFFF are refused.
    if (!colorFromVariant(value, color))
        return false;
    // Sets the colour alone; the line style is left to setLineStyle().
    return changeSides([&](Xlsx::Format &format, int side) {
        switch (side) {
        case 1: format.setLeftBorderColor(color); break;
        case 2: format.setTopBorderColor(color); break;
        case 4: format.setRightBorderColor(color); break;
        default: format.setBottomBorderColor(color); break;
        }
    });
}

} // namespace Office

/*
 * Reads and writes the font attributes of a range by member name. The getters answer from the
 * format of the range's top-left cell and fail when the range has no sheet. The setters check the
 * value first, then pass changeFormat a function that alters a single attribute, so the others
 * keep their values. No font data is stored here; everything goes through the shared range.
 */
#include "font.h"

#include "cells.h"
#include "range.h"

#include <xlsxformat.h>

namespace Office {

const Member *Font::member(QLatin1String name) const
{
    // Built once, on the first call, and shared by all fonts; the pointers handed out stay valid.
    static const Member table[] = {
        {"Name", OFFICE_GET(Font, name), OFFICE_SET(Font, setName)},
        {"Bold", OFFICE_GET(Font, bold), OFFICE_SET(Font, setBold)},
        {"Italic", OFFICE_GET(Font, italic), OFFICE_SET(Font, setItalic)},
        {"Size", OFFICE_GET(Font, size), OFFICE_SET(Font, setSize)},
        {"Color", OFFICE_GET(Font, color), OFFICE_SET(Font, setColor)},
    };
    return findMember(table, name);
}

// What a cell without a font of its own shows.
static const char defaultFontName[] = "Calibri";
constexpr double defaultFontSize = 11;

Reply Font::name(const QVariantList &)
{
    if (!m_range->sheet())
        return Reply::failed();
    const QString name = m_range->topLeftFormat().fontName();
    return Reply(name.isEmpty() ? QString::fromLatin1(defaultFontName) : name);
}

bool Font::setName(const QVariant &value)
{
    if (!isTextArgument(value) || value.toString().isEmpty())
        return false;
    return m_range->changeFormat([&](Xlsx::Format &format, int, int) { format.setFontName(value.toString()); });
}

Reply Font::bold(const QVariantList &)
{
    return m_range->sheet() ? Reply(m_range->topLeftFormat().fontBold()) : Reply::failed();
}

bool Font::setBold(const QVariant &value)
{
    // This tests the type, not the content. Text converts too: an empty text, "0" and "false" give
    // false, other texts true.
    if (!value.canConvert<bool>())
        return false;
    return m_range->changeFormat([&](Xlsx::Format &format, int, int) { format.setFontBold(value.toBool()); });
}

Reply Font::italic(const QVariantList &)
{
    return m_range->sheet() ? Reply(m_range->topLeftFormat().fontItalic()) : Reply::failed();
}

bool Font::setItalic(const QVariant &value)
{
    if (!value.canConvert<bool>())
        return false;
    return m_range->changeFormat([&](Xlsx::Format &format, int, int) { format.setFontItalic(value.toBool()); });
}

Reply Font::size(const QVariantList &)
{
    if (!m_range->sheet())
        return Reply::failed();
    const double size = m_range->topLeftFormat().fontSize();
    // A size of zero or less stands for a format that sets none.
    return Reply(size > 0 ? size : defaultFontSize);
}

bool Font::setSize(const QVariant &value)
{
    bool ok = false;
    const double size = value.toDouble(&ok);
    // Both limits are allowed, so 409 passes and 409.5 is refused. Numeric text such as "12" is
    // accepted as well.
    if (!ok || size < 1 || size > 409)
        return false;
    return m_range->changeFormat([&](Xlsx::Format &format, int, int) { format.setFontSize(size); });
}

Reply Font::color(const QVariantList &)
{
    if (!m_range->sheet())
        return Reply::failed();
    // An invalid colour means the format sets none, which reads as black.
    const QColor color = m_range->topLeftFormat().fontColor();
    return Reply(colorNumber(color.isValid() ? color : QColor(Qt::black)));
}

bool Font::setColor(const QVariant &value)
{
    QColor color;
    if (!colorFromVariant(value, color))
        return false;
    return m_range->changeFormat([&](Xlsx::Format &format, int, int) { format.setFontColor(color); });
}

} // namespace Office

#include "shapes.h"

#include "clipboard.h"
#include "range.h"

#include <xlsxsheetobjects.h>
#include <xlsxworksheet.h>

namespace Office {

const Member *Shapes::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(Shapes, count), nullptr},
        {"Item", OFFICE_GET(Shapes, item), nullptr},
    };
    return findMember(table, name);
}

Reply Shapes::count(const QVariantList &)
{
    if (!sheetAlive(m_book, m_sheet))
        return Reply::failed();
    return Reply(Xlsx::drawingObjectCount(m_sheet));
}

Reply Shapes::item(const QVariantList &args)
{
    int index = 0;
    if (!sheetAlive(m_book, m_sheet) || !toInteger(argument(args, 0), index) || index < 1
        || index > Xlsx::drawingObjectCount(m_sheet))
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Shape>(m_book, m_sheet, index - 1)));
}

const Member *Shape::member(QLatin1String name) const
{
    static const Member table[] = {
        {"BottomRightCell", OFFICE_GET(Shape, bottomRightCell), nullptr},
        {"Copy", OFFICE_GET(Shape, copy), nullptr},
        {"Delete", OFFICE_GET(Shape, remove), nullptr},
        {"TopLeftCell", OFFICE_GET(Shape, topLeftCell), nullptr},
        {"Type", OFFICE_GET(Shape, type), nullptr},
    };
    return findMember(table, name);
}

Reply Shape::remove(const QVariantList &)
{
    if (!sheetAlive(m_book, m_sheet) || !Xlsx::deleteDrawingObject(m_sheet, m_index))
        return Reply::failed();
    return Reply::done();
}

Reply Shape::type(const QVariantList &)
{
    constexpr int Picture = 13, Chart = 3, AutoShape = 1;
    if (!sheetAlive(m_book, m_sheet))
        return Reply::failed();
    const QString kind = Xlsx::drawingObjectKinds(m_sheet).value(m_index);
    if (kind.isEmpty())
        return Reply::failed();
    return Reply(kind == QLatin1String("picture") ? Picture : kind == QLatin1String("chart") ? Chart : AutoShape);
}

int Shape::pictureIndex() const
{
    if (!sheetAlive(m_book, m_sheet))
        return -1;
    // The sheet's pictures are read in the drawing's order; they match its picture objects one to one unless a
    // shape is filled with a picture or a picture is only linked.
    const QStringList kinds = Xlsx::drawingObjectKinds(m_sheet);
    if (kinds.value(m_index) != QLatin1String("picture")
        || kinds.count(QStringLiteral("picture")) != m_sheet->imageCount())
        return -1;
    return int(kinds.mid(0, m_index).count(QStringLiteral("picture")));
}

Reply Shape::corner(bool topLeft) const
{
    const int picture = pictureIndex();
    QImage image;
    Xlsx::CellRange anchor;
    if (picture < 0 || !m_sheet->image(picture, image, anchor) || !anchor.isValid())
        return Reply::failed();
    const Xlsx::CellRange cell = topLeft ? Xlsx::CellRange(anchor.firstRow(), anchor.firstColumn(), anchor.firstRow(),
                                                           anchor.firstColumn())
                                         : Xlsx::CellRange(anchor.lastRow(), anchor.lastColumn(), anchor.lastRow(),
                                                           anchor.lastColumn());
    return Reply(ObjectPtr(std::make_shared<Range>(m_book, m_sheet, cell, Range::Cells)));
}

Reply Shape::copy(const QVariantList &)
{
    const int picture = pictureIndex();
    QImage image;
    Xlsx::CellRange anchor;
    if (picture < 0 || !m_sheet->image(picture, image, anchor) || !anchor.isValid())
        return Reply::failed();
    const QByteArray bytes = m_sheet->imageData(picture);
    if (bytes.isEmpty())
        return Reply::failed();
    Clipboard &clipboard = threadClipboard();
    clipboard.clear();
    clipboard.holdsPicture = true;
    clipboard.picture = bytes;
    clipboard.pictureRows = anchor.rowCount();
    clipboard.pictureColumns = anchor.columnCount();
    return Reply::done();
}

} // namespace Office

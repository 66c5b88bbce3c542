#include "shapes.h"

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
        {"Delete", OFFICE_GET(Shape, remove), nullptr},
    };
    return findMember(table, name);
}

Reply Shape::remove(const QVariantList &)
{
    if (!sheetAlive(m_book, m_sheet) || !Xlsx::deleteDrawingObject(m_sheet, m_index))
        return Reply::failed();
    return Reply::done();
}

} // namespace Office

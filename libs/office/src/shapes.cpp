/*
 * Lists a sheet's objects from two sources, those still held from an xls file and those in the
 * sheet model's drawing, as one run with the xls objects first. Shapes::item turns a number into a
 * Shape that keeps either a copy of the xls object (m_index -1) or a zero-based drawing index.
 * Shape's answers branch on the sign of m_index: the xls side finds its object by id in a freshly
 * fetched list, the drawing side goes by position.
 */
#include "shapes.h"

#include "clipboard.h"
#include "range.h"
#include "xlsobjects.h"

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
    const XlsObjectsHeld held = xlsObjectsHeld(*m_book, m_sheet);
    if (held.failed)
        return Reply::failed();
    return Reply(int(held.shapes.size()) + Xlsx::drawingObjectCount(m_sheet));
}

// With 3 xls objects held and 2 in the drawing, Item(3) is the last xls object; Item(5) becomes 5
// - 3 = 2 and yields drawing index 1. Item(6) becomes 3, past the drawing's 2, and fails. The
// bounds are the two counts that count() adds up.
Reply Shapes::item(const QVariantList &args)
{
    int index = 0;
    if (!sheetAlive(m_book, m_sheet) || !toInteger(argument(args, 0), index) || index < 1)
        return Reply::failed();
    const XlsObjectsHeld held = xlsObjectsHeld(*m_book, m_sheet);
    if (held.failed)
        return Reply::failed();
    if (index <= held.shapes.size())
        return Reply(ObjectPtr(std::make_shared<Shape>(m_book, m_sheet, held.shapes.at(index - 1))));
    index -= int(held.shapes.size());
    if (index > Xlsx::drawingObjectCount(m_sheet))
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Shape>(m_book, m_sheet, index - 1)));
}

const Member *Shape::member(QLatin1String name) const
{
    static const Member table[] = {
        {"BottomRightCell", OFFICE_GET(Shape, bottomRightCell), nullptr},
        {"Copy", OFFICE_GET(Shape, copy), nullptr},
        {"Delete", OFFICE_GET(Shape, remove), nullptr},
        {"Name", OFFICE_GET(Shape, name), nullptr},
        {"TopLeftCell", OFFICE_GET(Shape, topLeftCell), nullptr},
        {"Type", OFFICE_GET(Shape, type), nullptr},
    };
    return findMember(table, name);
}

// Looks the id up in a new list because m_xls is a copy taken when the Shape was made and can't
// tell whether the object has been deleted since. A drawing object answers false too.
bool Shape::xlsHeld() const
{
    if (m_index >= 0 || !sheetAlive(m_book, m_sheet))
        return false;
    const XlsObjectsHeld held = xlsObjectsHeld(*m_book, m_sheet);
    return std::any_of(held.shapes.cbegin(), held.shapes.cend(),
                       [this](const SheetDocXls::ObjectList::Shape &shape) { return shape.id == m_xls.id; });
}

// Deleting from the drawing goes by position, and no other Shape's m_index is adjusted: once index
// 1 is gone, a Shape holding 2 refers to what was at 3.
Reply Shape::remove(const QVariantList &)
{
    if (m_index < 0) {
        // An object inside a group goes only with its group.
        if (!xlsHeld() || m_xls.grouped)
            return Reply::failed();
        dropXlsObjects(*m_book, m_sheet, {m_xls.id});
        return Reply::done();
    }
    if (!sheetAlive(m_book, m_sheet) || !Xlsx::deleteDrawingObject(m_sheet, m_index))
        return Reply::failed();
    return Reply::done();
}

Reply Shape::name(const QVariantList &)
{
    if (m_index < 0) {
        if (!xlsHeld())
            return Reply::failed();
        const char *kind = m_xls.kind == SheetDocXls::ObjectList::Picture ? "Picture"
            : m_xls.kind == SheetDocXls::ObjectList::Chart              ? "Chart"
                                                                          : "Object";
        return Reply(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(m_xls.id));
    }
    // value() gives an empty string past the end of the list, so a dead sheet and a vanished
    // object end in the same failure.
    const QString kind = sheetAlive(m_book, m_sheet) ? Xlsx::drawingObjectKinds(m_sheet).value(m_index) : QString();
    if (kind.isEmpty())
        return Reply::failed();
    const QString named = kind == QLatin1String("picture") ? QStringLiteral("Picture")
        : kind == QLatin1String("chart")                   ? QStringLiteral("Chart")
                                                           : QStringLiteral("Object");
    // Counts places in the drawing alone: with 3 xls objects ahead, Item(5) has drawing index 1
    // and is named with a 2.
    return Reply(QStringLiteral("%1 %2").arg(named).arg(m_index + 1));
}

Reply Shape::type(const QVariantList &)
{
    constexpr int Picture = 13, Chart = 3, AutoShape = 1;
    if (m_index < 0) {
        if (!xlsHeld())
            return Reply::failed();
        return Reply(m_xls.kind == SheetDocXls::ObjectList::Picture ? Picture
                     : m_xls.kind == SheetDocXls::ObjectList::Chart ? Chart
                                                                    : AutoShape);
    }
    if (!sheetAlive(m_book, m_sheet))
        return Reply::failed();
    const QString kind = Xlsx::drawingObjectKinds(m_sheet).value(m_index);
    if (kind.isEmpty())
        return Reply::failed();
    return Reply(kind == QLatin1String("picture") ? Picture : kind == QLatin1String("chart") ? Chart : AutoShape);
}

// Turns a place among all drawing objects into one among the pictures by counting the pictures
// ahead of it: for picture, chart, picture and m_index 2, one comes before, so the answer is 1.
int Shape::pictureIndex() const
{
    if (m_index < 0 || !sheetAlive(m_book, m_sheet))
        return -1;
    // The sheet's pictures are read in the drawing's order; they match its picture objects one to one unless a
    // shape is filled with a picture or a picture is only linked.
    const QStringList kinds = Xlsx::drawingObjectKinds(m_sheet);
    // When the counts differ the two lists can't be paired by position, and a wrong picture could
    // be answered.
    if (kinds.value(m_index) != QLatin1String("picture")
        || kinds.count(QStringLiteral("picture")) != m_sheet->imageCount())
        return -1;
    return int(kinds.mid(0, m_index).count(QStringLiteral("picture")));
}

Reply Shape::xlsCorner(bool topLeft) const
{
    if (!xlsHeld())
        return Reply::failed();
    // Where the lines inserted and deleted since put it.
    const XlsObjectsHeld held = xlsObjectsHeld(*m_book, m_sheet);
    // The anchor comes from this new list, not from m_xls, whose copy keeps the old place.
    // xlsHeld() has just found the id, so the result is used without a test against cend().
    const auto at = std::find_if(held.shapes.cbegin(), held.shapes.cend(),
                                 [this](const SheetDocXls::ObjectList::Shape &shape) { return shape.id == m_xls.id; });
    const Xlsx::CellRange anchor = at->anchor;
    if (!anchor.isValid())
        return Reply::failed();
    const int row = topLeft ? anchor.firstRow() : anchor.lastRow();
    const int column = topLeft ? anchor.firstColumn() : anchor.lastColumn();
    return Reply(ObjectPtr(std::make_shared<Range>(m_book, m_sheet, Xlsx::CellRange(row, column, row, column),
                                                   Range::Cells)));
}

// An anchor over rows 2 to 6 and columns 3 to 5 gives cell (2, 3) for the top left and (6, 5) for
// the bottom right.
Reply Shape::corner(bool topLeft) const
{
    if (m_index < 0)
        return xlsCorner(topLeft);
    const int picture = pictureIndex();
    QImage image;
    Xlsx::CellRange anchor;
    // pictureIndex() is -1 for a dead sheet, so testing it first keeps m_sheet from being used
    // then. The image itself is not needed; image() hands out the anchor with it.
    if (picture < 0 || !m_sheet->image(picture, image, anchor) || !anchor.isValid())
        return Reply::failed();
    const Xlsx::CellRange cell = topLeft ? Xlsx::CellRange(anchor.firstRow(), anchor.firstColumn(), anchor.firstRow(),
                                                           anchor.firstColumn())
                                         : Xlsx::CellRange(anchor.lastRow(), anchor.lastColumn(), anchor.lastRow(),
                                                           anchor.lastColumn());
    return Reply(ObjectPtr(std::make_shared<Range>(m_book, m_sheet, cell, Range::Cells)));
}

// Both branches finish their checks before clearing the clipboard, so a refused copy leaves its
// earlier content in place.
Reply Shape::copy(const QVariantList &)
{
    if (m_index < 0) {
        // A picture of the xls file's sheet, over the cells it covers now.
        const XlsObjectsHeld held = xlsObjectsHeld(*m_book, m_sheet);
        const auto at = std::find_if(held.shapes.cbegin(), held.shapes.cend(),
                                     [this](const SheetDocXls::ObjectList::Shape &shape) { return shape.id == m_xls.id; });
        if (at == held.shapes.cend() || at->image.isEmpty() || !at->anchor.isValid())
            return Reply::failed();
        Clipboard &clipboard = threadClipboard();
        clipboard.clear();
        clipboard.holdsPicture = true;
        clipboard.picture = at->image;
        clipboard.pictureRows = at->anchor.rowCount();
        clipboard.pictureColumns = at->anchor.columnCount();
        return Reply::done();
    }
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
    // The span in cells goes along with the bytes: an anchor over rows 2 to 6 gives 5.
    clipboard.pictureRows = anchor.rowCount();
    clipboard.pictureColumns = anchor.columnCount();
    return Reply::done();
}

} // namespace Office

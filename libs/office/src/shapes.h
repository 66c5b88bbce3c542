#pragma once
// The objects of a sheet's drawing (pictures, charts, shapes): the Shapes collection and one Shape, counted from 1
// in the order the drawing lists them. A Shape names its place in the list, so deleting from the last to the first
// leaves the places still to come as they were. A sheet read from xls lists the objects its file's sheet still
// holds first (each named by its id there), then those added to the model.
#include "object.h"
#include "session.h"

#include <sheetdoc_xls.h>

namespace Xlsx {
class Worksheet;
}

namespace Office {

class Shapes : public Object
{
public:
    Shapes(BookPtr book, Xlsx::Worksheet *sheet) : m_book(std::move(book)), m_sheet(sheet) {}
    const char *typeName() const override { return "Shapes"; }
    const Member *member(QLatin1String name) const override;
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    Reply count(const QVariantList &args);
    Reply item(const QVariantList &args);

private:
    BookPtr m_book;
    Xlsx::Worksheet *m_sheet;
};

class Shape : public Object
{
public:
    Shape(BookPtr book, Xlsx::Worksheet *sheet, int index) : m_book(std::move(book)), m_sheet(sheet), m_index(index) {}
    // An object of the xls file's sheet.
    Shape(BookPtr book, Xlsx::Worksheet *sheet, const SheetDocXls::ObjectList::Shape &object)
        : m_book(std::move(book)), m_sheet(sheet), m_index(-1), m_xls(object)
    {
    }
    const char *typeName() const override { return "Shape"; }
    const Member *member(QLatin1String name) const override;
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    // Deletes the object with whatever only it refers to (its picture, its chart).
    Reply remove(const QVariantList &args);
    // 13 a picture, 3 a chart, 1 any other shape (as the suites number them).
    Reply type(const QVariantList &args);
    // "Picture 3", "Chart 2", "Object 5": its kind and its id in the sheet, as the suites name objects of an xls
    // file; an object of the model has its place in the list instead.
    Reply name(const QVariantList &args);
    // The cells under a picture's top-left and bottom-right corners; other objects answer nothing.
    Reply topLeftCell(const QVariantList &) { return corner(true); }
    Reply bottomRightCell(const QVariantList &) { return corner(false); }
    // Puts a picture on the thread's clipboard, to be pasted by a sheet's Paste(Destination); other objects are
    // refused.
    Reply copy(const QVariantList &args);

private:
    // The picture's place among the sheet's pictures; -1 when the object is none, or the pictures cannot be told
    // apart from the drawing's other objects.
    int pictureIndex() const;
    Reply corner(bool topLeft) const;

    BookPtr m_book;
    Xlsx::Worksheet *m_sheet;
    int m_index; // from 0; -1 for an object of the xls file
    SheetDocXls::ObjectList::Shape m_xls;

    // The xls file's object is still on the sheet.
    bool xlsHeld() const;
    Reply xlsCorner(bool topLeft) const;
};

} // namespace Office

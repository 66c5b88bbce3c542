#pragma once
// The objects of a sheet's drawing (pictures, charts, shapes): the Shapes collection and one Shape, counted from 1
// in the order the drawing lists them. A Shape names its place in the list, so deleting from the last to the first
// leaves the places still to come as they were.
#include "object.h"
#include "session.h"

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
    const char *typeName() const override { return "Shape"; }
    const Member *member(QLatin1String name) const override;
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    // Deletes the object with whatever only it refers to (its picture, its chart).
    Reply remove(const QVariantList &args);
    // 13 a picture, 3 a chart, 1 any other shape (as the suites number them).
    Reply type(const QVariantList &args);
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
    int m_index; // from 0
};

} // namespace Office

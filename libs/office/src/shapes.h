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

private:
    BookPtr m_book;
    Xlsx::Worksheet *m_sheet;
    int m_index; // from 0
};

} // namespace Office

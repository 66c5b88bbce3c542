#pragma once
// A workbook's sheet collection: count, items by position (from 1) or name, adding sheets. "Sheets" holds every
// sheet, chart sheets among them; "Worksheets" only the sheets of cells, numbered among themselves.
#include "object.h"
#include "session.h"

namespace Office {

class Sheets : public Object
{
public:
    explicit Sheets(BookPtr book, bool worksheetsOnly = false) : m_book(std::move(book)), m_worksheetsOnly(worksheetsOnly)
    {
    }
    const char *typeName() const override { return m_worksheetsOnly ? "Worksheets" : "Sheets"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return takesWpsForm(m_book); }
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    Reply count(const QVariantList &args);
    Reply item(const QVariantList &args);
    // Add([before [, after]]): a new empty sheet "SheetN" before the given sheet (after it with the second
    // argument; before the active sheet without either); it becomes the active sheet.
    Reply add(const QVariantList &args);

private:
    bool open() const { return m_book && !m_book->closed; }
    // The collection's sheets, in tab order.
    QVector<Xlsx::AbstractSheet *> members() const;
    BookPtr m_book;
    bool m_worksheetsOnly = false;
};

} // namespace Office

#pragma once
// One open workbook: its sheets, its active sheet, saving and closing.
#include "object.h"
#include "session.h"

namespace Office {

class Workbook : public Object
{
public:
    explicit Workbook(BookPtr book) : m_book(std::move(book)) {}
    const char *typeName() const override { return "Workbook"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return takesWpsForm(m_book); }
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    Reply sheets(const QVariantList &args);
    Reply worksheets(const QVariantList &args);
    Reply activeSheet(const QVariantList &args);
    Reply name(const QVariantList &args);
    Reply fullName(const QVariantList &args);
    Reply path(const QVariantList &args);
    // FileFormat: 56 for a workbook read from or saved as xls, 6 for one read from csv, 52 for a macro-enabled
    // package, else 51.
    Reply fileFormat(const QVariantList &args);
    // Save(): to the file it came from, in its format (xls for a workbook read from or saved as xls, csv of the
    // active sheet for one read from csv); a new workbook has none and fails.
    Reply save(const QVariantList &args);
    // SaveAs(path [, file format, password, write-reservation password]): xlsx or xlsm (51 or 52: the package as
    // it is, also when no format is given) or xls (56), or the active sheet as
    // text: 6 csv in GBK with CRLF, 62 csv in UTF-8 with LF, -4158 tab-separated in GBK with CRLF, 42 tab-separated
    // in UTF-8 with LF. Other formats fail. A text save leaves the workbook's own format as it was. A non-empty
    // password encrypts the package, a non-empty write-reservation password stores its hash; empty ones remove
    // them, left out they stay. An xls workbook takes no password. A failed save changes nothing.
    Reply saveAs(const QVariantList &args);
    // SaveAs of the workbook, or of one sheet (a worksheet's "SaveAs"): a text format then holds that sheet's
    // cells, shown or hidden, where the workbook's writes its active sheet.
    static Reply saveBookAs(const BookPtr &book, const QVariantList &args, const Xlsx::AbstractSheet *sheet);
    // Close([save changes]): closes without saving unless the argument is true. A workbook opened read-only fails
    // Save, SaveAs onto its own file and Close(true).
    Reply close(const QVariantList &args);

private:
    bool open() const { return m_book && !m_book->closed; }
    BookPtr m_book;
};

} // namespace Office

#pragma once
// One sheet of an open workbook: its name, position and visibility, its cells, rows, columns and ranges.
#include "object.h"
#include "session.h"

namespace Xlsx {
class AbstractSheet;
class Worksheet;
class CellRange;
} // namespace Xlsx

namespace Office {

class Worksheet : public Object
{
public:
    Worksheet(BookPtr book, Xlsx::AbstractSheet *sheet) : m_book(std::move(book)), m_sheet(sheet) {}
    const char *typeName() const override { return "Worksheet"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return takesWpsForm(m_book); }
    std::shared_ptr<Book> owningBook() const override { return m_book; }

    const BookPtr &book() const { return m_book; }
    // Position in the workbook counted from 0; -1 when the sheet is gone.
    int position() const;

    Reply name(const QVariantList &args);
    bool setName(const QVariant &value);
    Reply index(const QVariantList &args);
    // -1 shown, 0 hidden, 2 very hidden.
    Reply visible(const QVariantList &args);
    bool setVisible(const QVariant &value);
    Reply usedRange(const QVariantList &args);
    // Cells(row, column), or every cell without arguments.
    Reply cells(const QVariantList &args);
    // Range("B2:C3"), also "B2", "C:E" and "1:5"; several blocks, "3:3,6:8", only to be deleted (RangeAreas).
    Reply range(const QVariantList &args);
    // Rows(5), Rows("2:5"), or every row without arguments; Columns likewise (Columns("C:E"), Columns(3)).
    Reply rows(const QVariantList &args) { return lines(args, true); }
    Reply columns(const QVariantList &args) { return lines(args, false); }
    // Makes the sheet the workbook's active one (the one that is saved as active).
    Reply activate(const QVariantList &args);
    // Writes the Word table on the thread's clipboard at the selection's top-left cell: a text that is a decimal
    // number of at most 15 significant digits without a leading zero becomes a number, any other stays text.
    // A picture on the clipboard lands at the top-left cell of Paste(Destination) (else of the selection),
    // covering as many rows and columns as it did where it was copied.
    Reply paste(const QVariantList &args);
    // Move(before) or Move(missing, after), within the workbook.
    Reply move(const QVariantList &args);
    // Copy(before): a copy of the whole sheet in front of `before`, which may belong to another open workbook. The
    // copy is named "Name (2)" (the first free number) and becomes its workbook's active sheet.
    Reply copy(const QVariantList &args);
    // Removes the sheet; the last shown sheet of a workbook stays.
    Reply remove(const QVariantList &args);
    // Whether the autofilter hides rows by its criteria; ShowAllData clears the criteria and shows the rows (it
    // fails when nothing is filtered, as in the suites).
    Reply filterMode(const QVariantList &args);
    Reply showAllData(const QVariantList &args);
    // How the sheet prints (pagesetup.h).
    Reply pageSetup(const QVariantList &args);
    // PrintOut() prints every page on the default printer; PrintOut(From, To) pages From to To (those that exist:
    // nothing, and success, when From is past the last). False when there is no printer.
    Reply printOut(const QVariantList &args);
    // SaveAs(file, format) as the workbook's, a text format writing this sheet, shown or hidden.
    Reply saveAs(const QVariantList &args);
    // -4167 a worksheet, -4109 a chart sheet, -4116 a dialog sheet, 3 a macro sheet.
    Reply type(const QVariantList &args);
    // The objects of the sheet's drawing.
    Reply shapes(const QVariantList &args);

private:
    Xlsx::Worksheet *workSheet() const;
    bool alive() const { return sheetAlive(m_book, m_sheet); }
    Reply rangeOf(const Xlsx::CellRange &area, int kind) const;
    Reply lines(const QVariantList &args, bool rows) const;
    Reply copyChartSheet(const Worksheet &before);
    Reply pastePicture(Xlsx::Worksheet &sheet, const QVariant &destination);

    BookPtr m_book;
    Xlsx::AbstractSheet *m_sheet;
};

} // namespace Office

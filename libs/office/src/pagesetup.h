#pragma once
// How one sheet prints: its paper, orientation, scaling, margins, centring, headers and footers, print area and
// titles, gridlines, headings, page order and first page number. Lengths are in points.
#include "object.h"
#include "session.h"

namespace Xlsx {
class AbstractSheet;
class Worksheet;
} // namespace Xlsx

namespace Office {

class PageSetup : public Object
{
public:
    PageSetup(BookPtr book, Xlsx::AbstractSheet *sheet) : m_book(std::move(book)), m_sheet(sheet) {}
    const char *typeName() const override { return "PageSetup"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return takesWpsForm(m_book); }
    // Page setup changes no cell: the workbook's formulas keep the results the file stored.
    std::shared_ptr<Book> owningBook() const override { return nullptr; }

    enum Property {
        PaperSize, Orientation, Zoom, FitToPagesWide, FitToPagesTall, PrintQuality, TopMargin, BottomMargin,
        LeftMargin, RightMargin, HeaderMargin, FooterMargin, CenterHorizontally, CenterVertically, LeftHeader,
        CenterHeader, RightHeader, LeftFooter, CenterFooter, RightFooter, AlignMarginsHeaderFooter,
        ScaleWithDocHeaderFooter, PrintArea, PrintTitleRows, PrintTitleColumns, PrintGridlines, PrintHeadings,
        Order, FirstPageNumber
    };
    Reply read(Property property) const;
    // False, changing nothing, for a value the suites refuse: an unknown paper code, an orientation other than 1
    // or 2, a zoom outside 10-400 (false turns fitting on), a negative page count or margin, an address that is
    // none.
    bool write(Property property, const QVariant &value);

    // "Pages": the sheet's printed pages.
    Reply pages(const QVariantList &args);

    // The paper codes whose size is known, with their portrait size in points.
    static bool paperSize(int code, double *width, double *height);

private:
    Xlsx::Worksheet *workSheet() const;

    BookPtr m_book;
    Xlsx::AbstractSheet *m_sheet;
};

// The printed pages of one sheet ("Count"), as printing lays them out.
class Pages : public Object
{
public:
    Pages(BookPtr book, Xlsx::AbstractSheet *sheet) : m_book(std::move(book)), m_sheet(sheet) {}
    const char *typeName() const override { return "Pages"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return takesWpsForm(m_book); }
    std::shared_ptr<Book> owningBook() const override { return nullptr; }

    // How many pages print; 0 when nothing does.
    Reply count(const QVariantList &args);

private:
    BookPtr m_book;
    Xlsx::AbstractSheet *m_sheet;
};

} // namespace Office

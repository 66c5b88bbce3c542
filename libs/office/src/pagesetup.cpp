/*
 * Exposes the print settings of one worksheet as named properties that can be read and written. A
 * name is looked up in a static table whose entries lead to a shared read or write switch, and
 * both fetch the live worksheet again on every call. The worksheet keeps margins in inches, while
 * callers give and get points; other values are likewise translated between the caller's numbers
 * or false and the stored fields. Writing edits a copy of the page setup and stores it only once
 * the value has been accepted, whereas print area and print titles go straight to the worksheet's
 * own setters. A separate small object reports how many pages the sheet lays out to.
 */
#include "pagesetup.h"

#include "pagelayout.h"

#include <xlsxdocument.h>
#include <xlsxpagesetup.h>
#include <xlsxworksheet.h>

#include <QRegularExpression>

#include <cmath>

namespace Office {

namespace {

constexpr int defaultPaper = 9; // A4, what a sheet stating no paper prints on
// Reported as print quality when the sheet stores no positive horizontal resolution; it is never
// written back by reading.
constexpr int defaultQuality = 600;
// Sentinel for a first page number that is not set explicitly: reading returns it while
// useFirstPageNumber is off, and writing it turns that flag off.
constexpr int automaticNumber = -4105;
// Converts between the inches stored in the page setup and the points callers see, so 0.75 inches
// reads as 54.
constexpr double pointsPerInch = 72;

// Tests the stored type itself, not whether the value converts: QVariant would turn the integers 0
// and 1 into a bool too, and the setters must tell false from 0.
bool isBool(const QVariant &value)
{
    return value.userType() == QMetaType::Bool;
}

// A number given as a number or as a text of one.
bool numberOf(const QVariant &value, double &number)
{
    // Stays false for a value that is neither number nor text, so such input is refused without a
    // branch of its own.
    bool ok = false;
    if (isNumberArgument(value))
        number = value.toDouble(&ok);
    else if (isTextArgument(value))
        number = value.toString().trimmed().toDouble(&ok);
    // The finiteness test is needed because Qt also parses texts such as "inf" and "nan"
    // successfully.
    return ok && std::isfinite(number);
}

// A whole number: an integer, or a number without a fraction.
bool wholeOf(const QVariant &value, int &whole)
{
    double number = 0;
    // The 1e9 limit lies below the largest 32-bit int (2147483647), so the cast that follows
    // cannot overflow. 12.0 passes as 12, while 12.5 differs from its floor and is refused.
    if (!numberOf(value, number) || number != std::floor(number) || std::fabs(number) > 1e9)
        return false;
    whole = int(number);
    return true;
}

// Takes a real boolean or a number, where anything but zero means true. Text is refused even when
// it spells a number, unlike in numberOf.
bool flagOf(const QVariant &value, bool &flag)
{
    if (isBool(value)) {
        flag = value.toBool();
        return true;
    }
    double number = 0;
    if (!isNumberArgument(value) || !numberOf(value, number))
        return false;
    flag = number != 0;
    return true;
}

// One block address ("B3:E12", "$A$1", "1:2", "A:B"); with `rows`/`columns` whole lines are asked for.
bool addressOf(const QString &text, Xlsx::CellRange &range)
{
    const QString trimmed = text.trimmed();
    // Accepts a cell or a block of cells, whole rows, or whole columns, each with optional dollar
    // signs. A sheet prefix or a comma does not match, so lists must be split before they get
    // here. Being static, the pattern is built once.
    static const QRegularExpression address(
        QStringLiteral("^(\\$?[A-Za-z]{1,3}\\$?\\d{1,7}(:\\$?[A-Za-z]{1,3}\\$?\\d{1,7})?|\\$?\\d{1,7}:\\$?\\d{1,7}"
                       "|\\$?[A-Za-z]{1,3}:\\$?[A-Za-z]{1,3})$"));
    if (!address.match(trimmed).hasMatch())
        return false;
    range = Xlsx::CellRange(trimmed);
    // "B3:A1" is the block A1:B3.
    if (!range.isValid()) {
        // Reached when the corners may be given in reverse. Each side of the colon is parsed alone
        // and the smaller and larger row and column are taken: "B3:A1" gives rows 1 to 3 and
        // columns 1 to 2. Without a colon there is nothing to reorder and the address is refused.
        const int colon = trimmed.indexOf(QLatin1Char(':'));
        const Xlsx::CellRange first(trimmed.left(colon)), second(trimmed.mid(colon + 1));
        if (colon < 0 || !first.isValid() || !second.isValid())
            return false;
        range = Xlsx::CellRange(qMin(first.firstRow(), second.firstRow()), qMin(first.firstColumn(), second.firstColumn()),
                                qMax(first.lastRow(), second.lastRow()), qMax(first.lastColumn(), second.lastColumn()));
    }
    return range.isValid();
}

// Writes a range with absolute references in its shortest form: rows 1 to 2 over all columns
// become "$1:$2", columns A to B over all rows "$A:$B", a single cell "$B$3". A range covering the
// entire sheet meets neither whole-line test, since each excludes the other, and is written by its
// two corners.
QString blockText(const Xlsx::CellRange &range)
{
    const bool allColumns = range.firstColumn() == 1 && range.lastColumn() == Xlsx::MaxColumns;
    const bool allRows = range.firstRow() == 1 && range.lastRow() == Xlsx::MaxRows;
    if (allColumns && !allRows)
        return QStringLiteral("$%1:$%2").arg(range.firstRow()).arg(range.lastRow());
    if (allRows && !allColumns)
        return QStringLiteral("$%1:$%2").arg(Xlsx::CellReference::columnName(range.firstColumn()),
                                              Xlsx::CellReference::columnName(range.lastColumn()));
    const QString first = range.topLeft().toString(true, true);
    if (range.rowCount() == 1 && range.columnCount() == 1)
        return first;
    return first + QLatin1Char(':') + range.bottomRight().toString(true, true);
}

// Index 0 is left, 1 is center and anything else is right; setSection must keep the same order, as
// both get their index from the same enumerator arithmetic.
QString sectionOf(const Xlsx::HeaderFooterSections &sections, int which)
{
    return which == 0 ? sections.left : which == 1 ? sections.center : sections.right;
}

void setSection(Xlsx::HeaderFooterSections &sections, int which, const QString &text)
{
    (which == 0 ? sections.left : which == 1 ? sections.center : sections.right) = text;
}

} // namespace

// Builds one table entry from a single token, which serves both as the text name and as the
// enumerator, so the two cannot drift apart. The static_cast is unchecked and relies on the entry
// being used only with a PageSetup object, which holds as long as the table is handed out by
// PageSetup::member alone.
#define OFFICE_PAGE_PROPERTY(name)                                                                                 \
    {#name,                                                                                                        \
     [](Object &self, const QVariantList &) -> Reply { return static_cast<PageSetup &>(self).read(PageSetup::name); }, \
     [](Object &self, const QVariant &value) -> bool { return static_cast<PageSetup &>(self).write(PageSetup::name, value); }}

// Maps a property name to its getter and setter. Adding a property takes an entry here plus a case
// in both read and write. Pages has a null setter because it yields an object computed from the
// sheet, not a stored value.
const Member *PageSetup::member(QLatin1String name) const
{
    static const Member table[] = {
        OFFICE_PAGE_PROPERTY(PaperSize),
        OFFICE_PAGE_PROPERTY(Orientation),
        OFFICE_PAGE_PROPERTY(Zoom),
        OFFICE_PAGE_PROPERTY(FitToPagesWide),
        OFFICE_PAGE_PROPERTY(FitToPagesTall),
        OFFICE_PAGE_PROPERTY(PrintQuality),
        OFFICE_PAGE_PROPERTY(TopMargin),
        OFFICE_PAGE_PROPERTY(BottomMargin),
        OFFICE_PAGE_PROPERTY(LeftMargin),
        OFFICE_PAGE_PROPERTY(RightMargin),
        OFFICE_PAGE_PROPERTY(HeaderMargin),
        OFFICE_PAGE_PROPERTY(FooterMargin),
        OFFICE_PAGE_PROPERTY(CenterHorizontally),
        OFFICE_PAGE_PROPERTY(CenterVertically),
        OFFICE_PAGE_PROPERTY(LeftHeader),
        OFFICE_PAGE_PROPERTY(CenterHeader),
        OFFICE_PAGE_PROPERTY(RightHeader),
        OFFICE_PAGE_PROPERTY(LeftFooter),
        OFFICE_PAGE_PROPERTY(CenterFooter),
        OFFICE_PAGE_PROPERTY(RightFooter),
        OFFICE_PAGE_PROPERTY(AlignMarginsHeaderFooter),
        OFFICE_PAGE_PROPERTY(ScaleWithDocHeaderFooter),
        OFFICE_PAGE_PROPERTY(PrintArea),
        OFFICE_PAGE_PROPERTY(PrintTitleRows),
        OFFICE_PAGE_PROPERTY(PrintTitleColumns),
        OFFICE_PAGE_PROPERTY(PrintGridlines),
        OFFICE_PAGE_PROPERTY(PrintHeadings),
        OFFICE_PAGE_PROPERTY(Order),
        OFFICE_PAGE_PROPERTY(FirstPageNumber),
        {"Pages", OFFICE_GET(PageSetup, pages), nullptr},
    };
    return findMember(table, name);
}

#undef OFFICE_PAGE_PROPERTY

// Looks up a paper code and gives its portrait size in points; for code 9, 210 mm comes to about
// 595.3 and 297 mm to about 841.9. Either pointer may be null, and write passes both as null just
// to test whether a code is known. For an unknown code the outputs are left untouched.
bool PageSetup::paperSize(int code, double *width, double *height)
{
    constexpr double mm = pointsPerInch / 25.4;
    struct Paper
    {
        int code;
        double width, height;
    };
    static const Paper papers[] = {
        {1, 8.5 * pointsPerInch, 11 * pointsPerInch},   // Letter
        {3, 11 * pointsPerInch, 17 * pointsPerInch},    // Tabloid
        {5, 8.5 * pointsPerInch, 14 * pointsPerInch},   // Legal
        {7, 7.25 * pointsPerInch, 10.5 * pointsPerInch}, // Executive
        {8, 297 * mm, 420 * mm},                        // A3
        {9, 210 * mm, 297 * mm},                        // A4
        {11, 148 * mm, 210 * mm},                       // A5
        {12, 257 * mm, 364 * mm},                       // B4 (JIS)
        {13, 182 * mm, 257 * mm},                       // B5 (JIS)
    };
    for (const Paper &paper : papers) {
        if (paper.code == code) {
            if (width)
                *width = paper.width;
            if (height)
                *height = paper.height;
            return true;
        }
    }
    return false;
}

// The returned object holds the book and sheet, not a count, so it does its own check that the
// sheet is still there when asked later.
Reply PageSetup::pages(const QVariantList &)
{
    if (!workSheet())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Pages>(m_book, m_sheet)));
}

const Member *Pages::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(Pages, count), nullptr},
    };
    return findMember(table, name);
}

// Lays out the sheet anew on each call, so the result follows changes made to the settings or
// cells since the object was obtained; a caller looping over pages does better to keep the number.
Reply Pages::count(const QVariantList &)
{
    const Xlsx::Worksheet *sheet =
        sheetAlive(m_book, m_sheet) ? dynamic_cast<const Xlsx::Worksheet *>(m_sheet) : nullptr;
    if (!sheet)
        return Reply::failed();
    return Reply(QVariant(int(layOutPages(sheet).pages.size())));
}

// Gives null when the sheet is gone or is not a worksheet. The liveness test must come first,
// because a dynamic_cast on a deleted object is undefined behaviour.
Xlsx::Worksheet *PageSetup::workSheet() const
{
    return sheetAlive(m_book, m_sheet) ? dynamic_cast<Xlsx::Worksheet *>(m_sheet) : nullptr;
}

// Fetches a fresh copy of the page setup and translates the one field asked for. Fails if the
// worksheet is gone.
Reply PageSetup::read(Property property) const
{
    const Xlsx::Worksheet *sheet = workSheet();
    if (!sheet)
        return Reply::failed();
    const Xlsx::PageSetup setup = sheet->pageSetup();
    const auto points = [](double inches) { return QVariant(inches * pointsPerInch); };
    // A stored count of 0 means no limit in that direction and is shown as false; pageCount in
    // write does the reverse.
    const auto pages = [](int count) { return count == 0 ? QVariant(false) : QVariant(count); };
    switch (property) {
    // A positive stored code is returned as it is, even one that paperSize does not list and write
    // would refuse.
    case PaperSize: return Reply(QVariant(setup.paperSize > 0 ? setup.paperSize : defaultPaper));
    case Orientation: return Reply(QVariant(setup.orientation == Xlsx::PageSetup::Landscape ? 2 : 1));
    // While fitting to pages is on, the scale has no say and false is returned; the stored scale
    // itself is kept.
    case Zoom: return Reply(setup.fitToPage ? QVariant(false) : QVariant(setup.scale));
    case FitToPagesWide: return Reply(pages(setup.fitToWidth));
    case FitToPagesTall: return Reply(pages(setup.fitToHeight));
    case PrintQuality: return Reply(QVariant(setup.horizontalDpi > 0 ? setup.horizontalDpi : defaultQuality));
    case TopMargin: return Reply(points(setup.topMargin));
    case BottomMargin: return Reply(points(setup.bottomMargin));
    case LeftMargin: return Reply(points(setup.leftMargin));
    case RightMargin: return Reply(points(setup.rightMargin));
    case HeaderMargin: return Reply(points(setup.headerMargin));
    case FooterMargin: return Reply(points(setup.footerMargin));
    case CenterHorizontally: return Reply(QVariant(setup.horizontalCentered));
    case CenterVertically: return Reply(QVariant(setup.verticalCentered));
    case LeftHeader:
    case CenterHeader:
    case RightHeader:
        // The subtraction yields 0, 1 or 2 and so depends on the left, center and right
        // enumerators being consecutive in that order. The footers below rely on the same.
        return Reply(sectionOf(Xlsx::HeaderFooterSections::split(setup.oddHeader), property - LeftHeader));
    case LeftFooter:
    case CenterFooter:
    case RightFooter:
        return Reply(sectionOf(Xlsx::HeaderFooterSections::split(setup.oddFooter), property - LeftFooter));
    case AlignMarginsHeaderFooter: return Reply(QVariant(setup.alignWithMargins));
    case ScaleWithDocHeaderFooter: return Reply(QVariant(setup.scaleWithDoc));
    // Blocks are joined by commas, the separator write splits on; a sheet without a print area
    // gives an empty text.
    case PrintArea: {
        QStringList blocks;
        for (const Xlsx::CellRange &block : sheet->printArea())
            blocks.append(blockText(block));
        return Reply(blocks.join(QLatin1Char(',')));
    }
    case PrintTitleRows: {
        const Xlsx::CellRange rows = sheet->printTitleRows();
        return Reply(rows.isValid() ? blockText(rows) : QString());
    }
    case PrintTitleColumns: {
        const Xlsx::CellRange columns = sheet->printTitleColumns();
        return Reply(columns.isValid() ? blockText(columns) : QString());
    }
    case PrintGridlines: return Reply(QVariant(setup.gridLines));
    case PrintHeadings: return Reply(QVariant(setup.headings));
    case Order: return Reply(QVariant(setup.overThenDown ? 2 : 1));
    case FirstPageNumber:
        return Reply(QVariant(setup.useFirstPageNumber ? setup.firstPageNumber : automaticNumber));
    }
    return Reply::failed();
}

// Returns false for a refused value. Since all edits go to a local copy until the end, an early
// return leaves the worksheet as it was.
bool PageSetup::write(Property property, const QVariant &value)
{
    Xlsx::Worksheet *sheet = workSheet();
    if (!sheet || !value.isValid())
        return false;
    Xlsx::PageSetup setup = sheet->pageSetup();
    int whole = 0;
    double number = 0;
    bool flag = false;
    // Turns points into inches, 36 becoming 0.5, and refuses booleans and negative numbers. The
    // field is assigned only after the checks pass.
    const auto margin = [&](double &inches) {
        if (isBool(value) || !numberOf(value, number) || number < 0)
            return false;
        inches = number / pointsPerInch;
        return true;
    };
    // Both false and 0 store 0, meaning no limit; true is refused because it names no count.
    // Fitting itself is not switched on here: only Zoom changes fitToPage.
    const auto pageCount = [&](int &count) {
        if (isBool(value) && !value.toBool()) {
            count = 0;
            return true;
        }
        if (isBool(value) || !wholeOf(value, whole) || whole < 0)
            return false;
        count = whole;
        return true;
    };
    // The three sections are stored as one string, so it is split, one part replaced and the whole
    // joined again; this way the other two sections survive.
    const auto header = [&](QString &text, int which) {
        if (!value.canConvert<QString>())
            return false;
        Xlsx::HeaderFooterSections sections = Xlsx::HeaderFooterSections::split(text);
        setSection(sections, which, value.toString());
        text = sections.join();
        return true;
    };
    switch (property) {
    case PaperSize:
        // Only codes with a known size are accepted.
        if (isBool(value) || !wholeOf(value, whole) || !paperSize(whole, nullptr, nullptr))
            return false;
        setup.paperSize = whole;
        break;
    case Orientation:
        if (isBool(value) || !wholeOf(value, whole) || (whole != 1 && whole != 2))
            return false;
        setup.orientation = whole == 2 ? Xlsx::PageSetup::Landscape : Xlsx::PageSetup::Portrait;
        break;
    case Zoom:
        // False turns on fitting to pages and leaves the scale alone, while true has no meaning
        // and is refused. A whole number from 10 to 400 sets the scale and must also turn fitting
        // off, or reading would go on returning false.
        if (isBool(value)) {
            if (value.toBool())
                return false;
            setup.fitToPage = true;
            break;
        }
        if (!wholeOf(value, whole) || whole < 10 || whole > 400)
            return false;
        setup.scale = whole;
        setup.fitToPage = false;
        break;
    case FitToPagesWide:
        if (!pageCount(setup.fitToWidth))
            return false;
        break;
    case FitToPagesTall:
        if (!pageCount(setup.fitToHeight))
            return false;
        break;
    case PrintQuality:
        if (isBool(value) || !wholeOf(value, whole) || whole <= 0)
            return false;
        // Both resolutions are kept equal, although read reports the horizontal one only.
        setup.horizontalDpi = setup.verticalDpi = whole;
        break;
    case TopMargin:
        if (!margin(setup.topMargin))
            return false;
        break;
    case BottomMargin:
        if (!margin(setup.bottomMargin))
            return false;
        break;
    case LeftMargin:
        if (!margin(setup.leftMargin))
            return false;
        break;
    case RightMargin:
        if (!margin(setup.rightMargin))
            return false;
        break;
    case HeaderMargin:
        if (!margin(setup.headerMargin))
            return false;
        break;
    case FooterMargin:
        if (!margin(setup.footerMargin))
            return false;
        break;
    case CenterHorizontally:
        if (!flagOf(value, flag))
            return false;
        setup.horizontalCentered = flag;
        break;
    case CenterVertically:
        if (!flagOf(value, flag))
            return false;
        setup.verticalCentered = flag;
        break;
    case LeftHeader:
    case CenterHeader:
    case RightHeader:
        if (!header(setup.oddHeader, property - LeftHeader))
            return false;
        break;
    case LeftFooter:
    case CenterFooter:
    case RightFooter:
        if (!header(setup.oddFooter, property - LeftFooter))
            return false;
        break;
    case AlignMarginsHeaderFooter:
        if (!flagOf(value, flag))
            return false;
        setup.alignWithMargins = flag;
        break;
    case ScaleWithDocHeaderFooter:
        if (!flagOf(value, flag))
            return false;
        setup.scaleWithDoc = flag;
        break;
    case PrintArea: {
        // "" (or false) removes it; else one or more blocks joined by commas.
        if (isBool(value) && !value.toBool())
            return sheet->setPrintArea({});
        if (!isTextArgument(value))
            return false;
        const QString text = value.toString().trimmed();
        QList<Xlsx::CellRange> blocks;
        // An empty text yields no parts and so clears the area like false does. Splitting it
        // directly would give one empty part, which addressOf refuses; for the same reason
        // "A1:B2," with its trailing comma fails. Nothing is stored unless every block parses.
        for (const QString &part : text.isEmpty() ? QStringList() : text.split(QLatin1Char(','))) {
            Xlsx::CellRange block;
            if (!addressOf(part, block))
                return false;
            blocks.append(block);
        }
        return sheet->setPrintArea(blocks);
    }
    case PrintTitleRows:
    case PrintTitleColumns: {
        const bool rows = property == PrintTitleRows;
        // Stays a default range when the value is false or an empty text, which removes these
        // titles.
        Xlsx::CellRange lines;
        if (!(isBool(value) && !value.toBool())) {
            if (!isTextArgument(value))
                return false;
            const QString text = value.toString().trimmed();
            Xlsx::CellRange block;
            if (!text.isEmpty()) {
                if (!addressOf(text, block))
                    return false;
                // The lines the block spans, whole.
                lines = rows ? Xlsx::CellRange(block.firstRow(), 1, block.lastRow(), Xlsx::MaxColumns)
                             : Xlsx::CellRange(1, block.firstColumn(), Xlsx::MaxRows, block.lastColumn());
            }
        }
        // The setter takes rows and columns together, so the kind not being changed is read back
        // and passed along; otherwise it would be lost.
        return rows ? sheet->setPrintTitles(lines, sheet->printTitleColumns())
                    : sheet->setPrintTitles(sheet->printTitleRows(), lines);
    }
    case PrintGridlines:
        if (!flagOf(value, flag))
            return false;
        setup.gridLines = flag;
        break;
    case PrintHeadings:
        if (!flagOf(value, flag))
            return false;
        setup.headings = flag;
        break;
    case Order:
        if (isBool(value) || !wholeOf(value, whole) || (whole != 1 && whole != 2))
            return false;
        setup.overThenDown = whole == 2;
        break;
    case FirstPageNumber:
        if (isBool(value) || !wholeOf(value, whole))
            return false;
        // The sentinel only clears the flag and keeps the stored number; any other whole number is
        // stored and switched on.
        if (whole == automaticNumber) {
            setup.useFirstPageNumber = false;
        } else {
            setup.firstPageNumber = whole;
            setup.useFirstPageNumber = true;
        }
        break;
    }
    // The single point where an edited copy reaches the sheet. Cases that end in break rely on it;
    // print area and titles have already returned.
    sheet->setPageSetup(setup);
    return true;
}

} // namespace Office

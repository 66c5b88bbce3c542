// Page layout and printing through the office layer, under both suites: page counts of sheets written by openpyxl
// (paper, margins, scaling, fitting, order, titles, print areas, manual breaks), column widths in points, and the
// pages printed to PDF through the print seam, read back with pdfinfo and pdftotext.
#include <QAxObject>
#include <officetestseam.h>

#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One workbook per case: Sheet1 on A4 with margins 0.7 in at the sides and 0.75 in at top and bottom, eight
// columns of width 12, rows of 15 points, every cell holding its own address ("C17").
const char *fixtureScript = R"PY(
import os, sys, openpyxl
from openpyxl.worksheet.pagebreak import Break, RowBreak
from openpyxl.worksheet.page import PageMargins

def book(name, rows=100, change=None):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    ws.page_setup.paperSize = 9
    ws.page_margins = PageMargins(left=0.7, right=0.7, top=0.75, bottom=0.75, header=0.3, footer=0.3)
    ws.sheet_format.defaultRowHeight = 15
    for c in range(1, 9):
        ws.column_dimensions[openpyxl.utils.get_column_letter(c)].width = 12
    for r in range(1, rows + 1):
        for c in range(1, 9):
            ws.cell(row=r, column=c, value=openpyxl.utils.get_column_letter(c) + str(r))
    if change:
        change(ws)
    wb.save(os.path.join(sys.argv[1], name + ".xlsx"))

def fit(wide, tall):
    def change(ws):
        ws.sheet_properties.pageSetUpPr.fitToPage = True
        ws.page_setup.fitToWidth = wide
        ws.page_setup.fitToHeight = tall
    return change

def setter(**values):
    def change(ws):
        for k, v in values.items():
            setattr(ws.page_setup, k, v)
    return change

def titles(ws):
    ws.print_title_rows = "1:1"

def area(ws):
    ws.print_area = "B3:E12"

def broken(ws):
    fit(1, 0)(ws)
    ws.row_breaks.append(Break(id=20))

def columnBreaks(ws):
    ws.col_breaks.append(Break(id=5))
    ws.col_breaks.append(Break(id=1))

def hidden(ws):
    ws.column_dimensions["C"].hidden = True

def footer(ws):
    ws.oddFooter.center.text = "第 &P 页 共 &N 页"
    ws.page_setup.firstPageNumber = 10
    ws.page_setup.useFirstPageNumber = True
    ws["A2"] = "中文文本"
    ws["A3"] = 1234.5
    ws["A3"].number_format = "#,##0.00"
    ws["A4"] = 0.15
    ws["A4"].number_format = "0%"
    import datetime
    ws["A5"] = datetime.date(2024, 5, 3)
    ws["A5"].number_format = "yyyy-mm-dd"

def styled(ws):
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    from openpyxl.drawing.image import Image
    from PIL import Image as Picture
    ws.merge_cells("A1:C1")
    ws["A1"] = "标题 & 合并"
    ws["A1"].font = Font(bold=True, size=16, color="FF0000FF")
    ws["A1"].alignment = Alignment(horizontal="center")
    ws["A1"].fill = PatternFill("solid", fgColor="FFFFFF00")
    thin = Side(style="thin", color="FF000000")
    ws["B3"].border = Border(left=thin, right=thin, top=thin, bottom=thin)
    ws["B3"] = "alpha beta gamma delta epsilon zeta"
    ws["B3"].alignment = Alignment(wrap_text=True)
    ws.row_dimensions[3].height = 60
    ws["D3"] = 12345
    path = os.path.join(sys.argv[1], "red.png")
    Picture.new("RGB", (120, 80), (255, 0, 0)).save(path)
    picture = Image(path)
    picture.anchor = "E5"
    ws.add_image(picture)
    ws.print_options.gridLines = True
    ws.print_options.headings = True
    ws.print_options.horizontalCentered = True
    ws.oddHeader.left.text = "&F"
    ws.oddHeader.right.text = "&A && &Z"
    ws.oddFooter.left.text = "&D"

def sections():
    from openpyxl.styles import Font
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for title, value, code in (("Red", -12345, "0;[Red]-0"), ("Blue", 67890, "[Blue]0"), ("Plain", 12345, "0;[Red]-0")):
        ws = wb.create_sheet(title)
        ws["A1"] = value
        ws["A1"].number_format = code
        ws["A1"].font = Font(bold=True, size=28)
        ws.row_dimensions[1].height = 40
        ws.column_dimensions["A"].width = 30
    wb.save(os.path.join(sys.argv[1], "sections.xlsx"))

sections()
book("plain")
book("overThenDown", change=setter(pageOrder="overThenDown"))
book("fitWide", change=fit(1, 0))
book("fitOne", change=fit(1, 1))
book("zoom50", change=setter(scale=50))
book("landscape", change=setter(orientation="landscape"))
book("titles", change=titles)
book("area", change=area)
book("broken", rows=40, change=broken)
book("columnBreaks", change=columnBreaks)
book("empty", rows=0)
book("hidden", rows=3, change=hidden)
book("footer", change=footer)
book("styled", rows=12, change=styled)
)PY";

// Any program id but Excel's counts as WPS. The tests use the answer to name their folders and to
// choose how PageSetup values are written.
bool isWps(const QString &progId)
{
    return progId != QLatin1String("Excel.Application");
}

using TestSupport::pdfPageSize;
using TestSupport::pdfPages;
using TestSupport::pdfText;
using TestSupport::runTool;

// The text without its spaces: pdftotext spaces CJK texts as it measures them.
QString squeezed(const QString &text)
{
    // remove() changes the string it is called on, hence the copy of the const argument.
    return QString(text).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The texts of cells printed on a page, as pdftotext reads them.
QStringList words(const QString &text)
{
    // Whole words let a test look for "A4" without finding it inside "A49". Empty parts are
    // skipped because the text of a page can begin or end with white space, such as the form feed
    // pdftotext puts after a page.
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

// The workbooks are written once, in initTestCase. A test then opens one through openSheet and
// either asks pageCount for its pages or points the print seam at a folder with printFolder, calls
// PrintOut and inspects the PDFs that pdfs() finds there. Most tests run once for each suite's
// program id with the same expected results.
class TestOfficePrint : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString books;

    QString book(const QString &name) const { return QDir(books).filePath(name + QStringLiteral(".xlsx")); }

    // Opens the workbook and gives its first sheet, counted from 1. A step that yields no object
    // ends the chain in nullptr, so the tests check the result before using it.
    static QAxObject *openSheet(QAxObject &app, const QString &path)
    {
        QAxObject *workbooks = app.querySubObject("Workbooks");
        QAxObject *opened = workbooks ? workbooks->querySubObject("Open(const QString &)", path) : nullptr;
        QAxObject *sheets = opened ? opened->querySubObject("Sheets") : nullptr;
        return sheets ? sheets->querySubObject("Item(int)", 1) : nullptr;
    }

    // Gives -1 when the objects cannot be reached, which keeps a failed lookup apart from the 0
    // pages of an empty sheet.
    static int pageCount(QAxObject *sheet)
    {
        QAxObject *setup = sheet->querySubObject("PageSetup");
        QAxObject *pages = setup ? setup->querySubObject("Pages") : nullptr;
        return pages ? pages->property("Count").toInt() : -1;
    }

    // Has to run before PrintOut, since it tells the seam where the PDFs go. Each test row passes
    // a name of its own, so the number of files found in a folder is the number that row printed.
    QString printFolder(const QString &name)
    {
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        Office::TestSeam::printToFolder(folder);
        return folder;
    }

    // Sorted by name. Tests that print several times index into this list, so they count on the
    // file names sorting in the order of printing.
    static QStringList pdfs(const QString &folder)
    {
        QStringList found;
        for (const QString &file : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            found.append(QDir(folder).filePath(file));
        return found;
    }

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them. The script goes through
    // fromUtf8 because it holds Chinese text.
    void initTestCase()
    {
        books = dir.filePath(QStringLiteral("books"));
        QDir().mkpath(books);
        TABULON_PYTHON(write, QString::fromUtf8(fixtureScript), {books});
        for (const char *tool : {"pdfinfo", "pdftotext"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }
    // Called before every data row as well as every test, and cleanup() after it. The tests count
    // print jobs from zero, and noPrinter switches the printer off without switching it on again,
    // so no seam state may pass from one row to the next.
    void init() { Office::TestSeam::reset(); }
    void cleanup() { Office::TestSeam::reset(); }

    void pageCounts_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        // A4 less its margins leaves about 494 x 734 points: 7 columns of 63 points and 48 rows of
        // 15. Eight columns by 100 rows thus take 2 pages across and 3 down, 6 in all. Landscape
        // has room for all eight columns but only 32 rows, hence 4. At 50 % the columns fit and 97
        // rows go on a page, hence 2. The repeated title row leaves 47 rows on later pages, 48 +
        // 47 + 5, which is still 3 down.
        const QList<QPair<const char *, int>> cases = {
            {"plain", 6},   {"overThenDown", 6}, {"fitWide", 3}, {"fitOne", 1},  {"zoom50", 2},
            {"landscape", 4}, {"titles", 6},     {"area", 1},    {"broken", 2}, {"empty", 0},
            {"columnBreaks", 9}, // A, B-E, F-H across
        };
        for (const char *progId : {"Excel.Application", "ket.Application"}) {
            for (const auto &c : cases)
                QTest::addRow("%s %s", progId, c.first) << progId << c.first << c.second;
        }
    }
    void pageCounts()
    {
        QFETCH(QString, progId);
        QFETCH(QString, name);
        QFETCH(int, count);
        QAxObject app(progId);
        QAxObject *sheet = openSheet(app, book(name));
        QVERIFY(sheet);
        QCOMPARE(pageCount(sheet), count);
    }

    // Set through the engine, the way the tools set page setup, the count follows.
    void countFollowsChanges_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }
    void countFollowsChanges()
    {
        QFETCH(QString, progId);
        QAxObject app(progId);
        QAxObject *sheet = openSheet(app, book(QStringLiteral("plain")));
        QVERIFY(sheet);
        QAxObject *setup = sheet->querySubObject("PageSetup");
        // Excel takes the values as properties, WPS through setter methods: "Zoom" becomes a call
        // of SetZoom(const QVariant &). A failed QVERIFY2 leaves only this lambda, so the test
        // function itself runs on to the next count.
        const auto write = [&](const char *name, const QVariant &value) {
            if (isWps(progId))
                setup->dynamicCall(QByteArray("Set") + name + "(const QVariant &)", value);
            else
                QVERIFY2(setup->setProperty(name, value), name);
        };
        write("Zoom", 50);
        QCOMPARE(pageCount(sheet), 2);
        // Zoom has to be false for the fit settings to count. One page wide with the height left
        // open shrinks the 504 points of the eight columns to the 494 available, and the 100 rows
        // still need 3 pages.
        write("Zoom", false);
        write("FitToPagesWide", 1);
        write("FitToPagesTall", false);
        QCOMPARE(pageCount(sheet), 3);
        write("FitToPagesTall", 1);
        QCOMPARE(pageCount(sheet), 1);
        // A number in Zoom ends the fitting to one page, otherwise the count after the turn to
        // landscape would stay at 1 instead of 4.
        write("Zoom", 100);
        write("Orientation", 2);
        QCOMPARE(pageCount(sheet), 4);
        write("Orientation", 1);
        write("PrintArea", QStringLiteral("B3:E12"));
        QCOMPARE(pageCount(sheet), 1);
        // Without the print area the count covers the whole sheet again, which the check on hidden
        // rows below needs.
        write("PrintArea", QString());
        // Hidden rows take no space: 52 rows shown print on 2 pages down.
        QAxObject *rows = sheet->querySubObject("Range(const QString&)", QStringLiteral("60:107"));
        QVERIFY(rows);
        rows->setProperty("Hidden", true);
        QCOMPARE(pageCount(sheet), 4);
    }

    // Which cells land on page 2 under each order, and titles repeated on the pages after the first.
    void pageContents_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        for (const char *progId : {"Excel.Application", "ket.Application"}) {
            // Down then over, page 2 continues below page 1 with columns A to G and rows 49 to 96.
            // The absent cells are the neighbours just outside: the rows before and after, and
            // column H.
            QTest::addRow("%s down then over", progId)
                << progId << "plain" << QStringList{"A49", "G49", "A96", "G96"}
                << QStringList{"A48", "A97", "H49", "H1"};
            // Over then down, page 2 is what lies to the right of page 1: column H alone, rows 1
            // to 48.
            QTest::addRow("%s over then down", progId)
                << progId << "overThenDown" << QStringList{"H1", "H48"} << QStringList{"A1", "G1", "H49", "A49"};
            // Row 1 is repeated at the top of page 2 and takes the place of one row, so the page
            // ends at row 95 and not at 96.
            QTest::addRow("%s titles", progId)
                << progId << "titles" << QStringList{"A1", "G1", "A49", "A95"} << QStringList{"A48", "A96", "H1"};
        }
    }
    void pageContents()
    {
        QFETCH(QString, progId);
        QFETCH(QString, name);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString folder = printFolder(QStringLiteral("contents-%1-%2").arg(name, isWps(progId) ? "wps" : "excel"));
        QAxObject app(progId);
        QAxObject *sheet = openSheet(app, book(name));
        QVERIFY(sheet);
        // Only the second page is printed, so page 1 of the PDF is page 2 of the sheet.
        QCOMPARE(sheet->dynamicCall("PrintOut(Variant, Variant)", 2, 2), QVariant(true));
        const QStringList files = pdfs(folder);
        QCOMPARE(files.size(), 1);
        QCOMPARE(pdfPages(files.first()), 1);
        const QStringList printed = words(pdfText(files.first(), 1));
        for (const QString &cell : present)
            QVERIFY2(printed.contains(cell), qPrintable(cell + QStringLiteral(" missing: ") + printed.join(' ')));
        for (const QString &cell : absent)
            QVERIFY2(!printed.contains(cell), qPrintable(cell + QStringLiteral(" printed")));
    }

    void widths_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }
    void widths()
    {
        QFETCH(QString, progId);
        QAxObject app(progId);
        QAxObject *sheet = openSheet(app, book(QStringLiteral("hidden")));
        QVERIFY(sheet);
        // Width 12 is 12 x 7 = 84 pixels, at 96 dpi 84 x 0.75 = 63 points.
        QCOMPARE(sheet->querySubObject("Columns(int)", 1)->property("Width").toDouble(), 63.0);
        QCOMPARE(sheet->querySubObject("Columns(int)", 3)->property("Width").toDouble(), 0.0);
        // Column C is hidden and adds nothing: A, B and D give 3 x 63 = 189.
        QCOMPARE(sheet->querySubObject("Range(const QString&)", QStringLiteral("A1:D2"))->property("Width").toDouble(),
                 189.0);
        // A column of the default width: 64 pixels.
        QCOMPARE(sheet->querySubObject("Columns(int)", 10)->property("Width").toDouble(), 48.0);
        // The used range starts at A1, so its second column is B. The signature is spelled
        // differently here and has to reach the same method.
        QAxObject *used = sheet->querySubObject("UsedRange");
        QVERIFY(used);
        QCOMPARE(used->querySubObject("Columns(const int )", 2)->property("Width").toDouble(), 63.0);
        // Reading widths changes nothing: the workbook keeps its stored state.
        QCOMPARE(sheet->querySubObject("Columns(int)", 2)->dynamicCall("Width").toDouble(), 63.0);
    }

    // Borrows the two program ids of widths_data, as the other tests that run under both suites do
    // below.
    void printOut_data() { widths_data(); }
    void printOut()
    {
        QFETCH(QString, progId);
        const QString folder = printFolder(isWps(progId) ? QStringLiteral("wps") : QStringLiteral("excel"));
        QAxObject app(progId);
        QAxObject *sheet = openSheet(app, book(QStringLiteral("plain")));
        QVERIFY(sheet);
        QCOMPARE(sheet->dynamicCall("PrintOut()"), QVariant(true));
        // Unsigned page numbers have to work like the signed ones in the calls that follow.
        QCOMPARE(sheet->dynamicCall("PrintOut(Variant, Variant)", 2u, 3u), QVariant(true));
        // Past the last page: nothing prints, and that is no failure.
        QCOMPARE(sheet->dynamicCall("PrintOut(Variant, Variant)", 7, 8), QVariant(true));
        // To beyond the last page prints to the last.
        QCOMPARE(sheet->dynamicCall("PrintOut(Variant, Variant)", 5, 99), QVariant(true));
        const QStringList files = pdfs(folder);
        // Four calls succeeded and the one for pages 7 to 8 left no file: pages 1 to 6, 2 to 3 and
        // 5 to 6 remain.
        QCOMPARE(files.size(), 3);
        QCOMPARE(pdfPages(files.at(0)), 6);
        QVERIFY2(pdfPageSize(files.at(0)).contains(QLatin1String("(A4)")), qPrintable(pdfPageSize(files.at(0))));
        QCOMPARE(pdfPages(files.at(1)), 2);
        QCOMPARE(pdfPages(files.at(2)), 2);
        QVERIFY(words(pdfText(files.at(0), 1)).contains(QStringLiteral("A1")));
        // Page 2 of the sheet begins at row 49, so this shows that the range starts at the page
        // asked for and not merely that it has two pages.
        QVERIFY(words(pdfText(files.at(1), 1)).contains(QStringLiteral("A49")));

        // A job is recorded for each PDF, none for the range past the end. The pages in it are
        // those really printed: 1 to 6 for the call without arguments, 5 to 6 for the one that
        // asked for 5 to 99.
        const QList<Office::TestSeam::PrintJob> jobs = Office::TestSeam::takePrintJobs();
        QCOMPARE(jobs.size(), 3);
        QCOMPARE(jobs.at(0).workbook, QStringLiteral("plain.xlsx"));
        QCOMPARE(jobs.at(0).sheet, QStringLiteral("Sheet1"));
        QCOMPARE(jobs.at(0).from, 1);
        QCOMPARE(jobs.at(0).to, 6);
        QCOMPARE(jobs.at(1).from, 2);
        QCOMPARE(jobs.at(1).to, 3);
        QCOMPARE(jobs.at(2).from, 5);
        QCOMPARE(jobs.at(2).to, 6);
        QCOMPARE(jobs.at(0).firstPageNumber, 1);
        QCOMPARE(jobs.at(1).file, files.at(1));
    }

    // The footer's page numbers count from the first page number in force, the total is the sheet's page count.
    void footerAndChineseText_data() { widths_data(); }
    void footerAndChineseText()
    {
        QFETCH(QString, progId);
        const QString folder = printFolder(isWps(progId) ? QStringLiteral("footer-wps") : QStringLiteral("footer-excel"));
        QAxObject app(progId);
        QAxObject *sheet = openSheet(app, book(QStringLiteral("footer")));
        QVERIFY(sheet);
        // Two of six pages are printed, so the total in the footer can be told apart from the
        // number of pages in the file.
        QCOMPARE(sheet->dynamicCall("PrintOut(Variant, Variant)", 1, 2), QVariant(true));
        const QStringList files = pdfs(folder);
        QCOMPARE(files.size(), 1);
        const QString first = squeezed(pdfText(files.first(), 1));
        // The workbook sets the first page number to 10, so its pages 1 and 2 show 10 and 11. The
        // text is squeezed because pdftotext may put spaces between the Chinese characters.
        QVERIFY2(first.contains(QStringLiteral("第10页共6页")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("中文文本")), qPrintable(first));
        // Numbers print as their formats show them.
        for (const char *shown : {"1,234.50", "15%", "2024-05-03"})
            QVERIFY2(first.contains(QLatin1String(shown)), shown);
        QVERIFY(squeezed(pdfText(files.first(), 2)).contains(QStringLiteral("第11页共6页")));
        // value(0) gives an empty job if none was recorded, so the comparison fails cleanly where
        // at(0) would abort.
        QCOMPARE(Office::TestSeam::takePrintJobs().value(0).firstPageNumber, 10);

        // The number set through the engine, as continuous numbering does, is the one in force.
        QAxObject *setup = sheet->querySubObject("PageSetup");
        if (isWps(progId))
            setup->dynamicCall("SetFirstPageNumber(const QVariant &)", 4);
        else
            QVERIFY(setup->setProperty("FirstPageNumber", 4));
        // Numbers count from the sheet's first page, not from the first one printed: page 3 with a
        // start of 4 shows 4 + 2 = 6.
        QCOMPARE(sheet->dynamicCall("PrintOut(Variant, Variant)", 3, 3), QVariant(true));
        QCOMPARE(pdfs(folder).size(), 2);
        const QString third = squeezed(pdfText(pdfs(folder).at(1), 1));
        QVERIFY2(third.contains(QStringLiteral("第6页共6页")), qPrintable(third));
    }

    void noPrinter_data() { widths_data(); }
    void noPrinter()
    {
        QFETCH(QString, progId);
        const QString folder = printFolder(isWps(progId) ? QStringLiteral("none-wps") : QStringLiteral("none-excel"));
        // The output folder is set all the same, so a PDF would have a place to land, and its
        // absence below comes from the missing printer.
        Office::TestSeam::setPrinterAvailable(false);
        QAxObject app(progId);
        QAxObject *sheet = openSheet(app, book(QStringLiteral("plain")));
        QVERIFY(sheet);
        // A missing printer answers false, unlike a page range past the end or an empty sheet,
        // where nothing prints either but the answer is true.
        QCOMPARE(sheet->dynamicCall("PrintOut()"), QVariant(false));
        QCOMPARE(sheet->dynamicCall("PrintOut(Variant, Variant)", 1, 1), QVariant(false));
        QVERIFY(pdfs(folder).isEmpty());
        QVERIFY(Office::TestSeam::takePrintJobs().isEmpty());
    }

    // Texts, merged areas, wrapping, fills, pictures, headings and header codes reach the page.
    void drawing()
    {
        const QString folder = printFolder(QStringLiteral("styled"));
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *sheet = openSheet(app, book(QStringLiteral("styled")));
        QVERIFY(sheet);
        QCOMPARE(sheet->dynamicCall("PrintOut()"), QVariant(true));
        const QStringList files = pdfs(folder);
        QCOMPARE(files.size(), 1);
        const QString text = pdfText(files.first(), 1);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY2(squeezed(text).contains(QStringLiteral("标题&合并")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("styled.xlsx")), qPrintable(text));
        // The right header is "&A && &Z": the sheet name, then a doubled ampersand that prints as
        // a single one, then the path. Only the part that does not depend on the folder is
        // compared.
        QVERIFY2(squeezed(text).contains(QStringLiteral("Sheet1&")), qPrintable(text));
        // The &D code prints the date without leading zeros, 3 May 2024 as 2024/5/3.
        QVERIFY2(text.contains(QDate::currentDate().toString(QStringLiteral("yyyy/M/d"))), qPrintable(text));
        // The wrapped text takes several lines inside its column.
        const auto lineOf = [&](const QString &word) {
            for (int i = 0; i < lines.size(); ++i)
                if (words(lines.at(i)).contains(word))
                    return i;
            return -1;
        };
        // The first half is needed: if "alpha" were missing, its -1 would let any line with "zeta"
        // pass the second.
        QVERIFY2(lineOf(QStringLiteral("alpha")) >= 0 && lineOf(QStringLiteral("zeta")) > lineOf(QStringLiteral("alpha")),
                 qPrintable(text));
        // Headings: the column letters and row numbers.
        QVERIFY(lineOf(QStringLiteral("G")) >= 0 && lineOf(QStringLiteral("12")) >= 0);

        // The picture's red and the title's yellow fill on the rendered page.
        const QString image = dir.filePath(QStringLiteral("styled"));
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), files.first(), image});
        const QImage page(image + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        int red = 0, yellow = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // The narrow limits leave out pixels blended with their neighbours at an edge.
                // Those 45 x 30 pixels of picture make about 1350, so the 800 asked for below
                // leaves room for such edges.
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
                yellow += c.red() > 200 && c.green() > 200 && c.blue() < 60 ? 1 : 0;
            }
        }
        // 120 x 80 pixels at 96 dpi print as 90 x 60 points: about 45 x 30 pixels at 36 dpi.
        QVERIFY2(red > 800, qPrintable(QString::number(red)));
        // The fill covers the merged A1:C1, 3 x 63 = 189 points or about 94 pixels wide. Even at
        // the default row height of 15 points that is over 600 pixels, from which the title's
        // letters take their share.
        QVERIFY2(yellow > 300, qPrintable(QString::number(yellow)));
    }

    // A number format's section colour ([Red], [Blue]) is the colour the number prints in; a section without one
    // keeps the font's black.
    void sectionColours_data()
    {
        QTest::addColumn<int>("sheetNumber");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("colour");
        // The format is "0;[Red]-0", whose second section serves negative numbers. The third case
        // has the same format with a positive number, so it shows that the colour of one section
        // does not spill over to the other.
        QTest::newRow("negative in [Red]") << 1 << "-12345" << "red";
        QTest::newRow("[Blue]") << 2 << "67890" << "blue";
        QTest::newRow("positive section without colour") << 3 << "12345" << "black";
    }
    void sectionColours()
    {
        QFETCH(int, sheetNumber);
        QFETCH(QString, shown);
        QFETCH(QString, colour);
        const QString folder = printFolder(QStringLiteral("sections%1").arg(sheetNumber));
        QAxObject app(QStringLiteral("Excel.Application"));
        // openSheet gives only the first sheet, while this workbook has one for each case.
        QAxObject *sheets = app.querySubObject("Workbooks")->querySubObject("Open(const QString &)", book(QStringLiteral("sections")))
                                ->querySubObject("Sheets");
        QAxObject *sheet = sheets ? sheets->querySubObject("Item(int)", sheetNumber) : nullptr;
        QVERIFY(sheet);
        QCOMPARE(sheet->dynamicCall("PrintOut()"), QVariant(true));
        const QStringList files = pdfs(folder);
        QCOMPARE(files.size(), 1);
        QVERIFY2(words(pdfText(files.first(), 1)).contains(shown), qPrintable(pdfText(files.first(), 1)));
        const QString image = dir.filePath(QStringLiteral("sections%1").arg(sheetNumber));
        // At 72 dpi one pixel is one point.
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), files.first(), image});
        const QImage page(image + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        // The three ranges do not overlap, and a pixel in none of them, such as the white paper or
        // a blended edge, is not counted.
        QHash<QString, int> counts;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    ++counts[QStringLiteral("red")];
                else if (c.blue() > 180 && c.red() < 80 && c.green() < 80)
                    ++counts[QStringLiteral("blue")];
                else if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                    ++counts[QStringLiteral("black")];
            }
        }
        // Bold 28-point digits cover some hundreds of pixels at 72 dpi; the other colours none.
        for (const char *name : {"red", "blue", "black"}) {
            // A colour that never occurred has no entry, and value() then gives 0.
            const int count = counts.value(QLatin1String(name));
            // The other two colours are checked as well, so a number printed partly in the font's
            // black would fail. Fewer than 10 pixels are let through as stray ones.
            if (colour == QLatin1String(name))
                QVERIFY2(count > 200, qPrintable(QStringLiteral("%1: %2").arg(name).arg(count)));
            else
                QVERIFY2(count < 10, qPrintable(QStringLiteral("%1: %2").arg(name).arg(count)));
        }
    }

    // An empty sheet prints nothing and succeeds.
    void emptySheet()
    {
        const QString folder = printFolder(QStringLiteral("empty"));
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *sheet = openSheet(app, book(QStringLiteral("empty")));
        QVERIFY(sheet);
        // The sheet has 0 pages, as pageCounts expects of the same workbook, yet the call answers
        // true; false is the answer when there is no printer.
        QCOMPARE(sheet->dynamicCall("PrintOut()"), QVariant(true));
        QVERIFY(pdfs(folder).isEmpty());
    }
};

// Creates a GUI application, where the paste tests make do with QTEST_GUILESS_MAIN and its plain
// QCoreApplication.
QTEST_MAIN(TestOfficePrint)
#include "tst_officeprint.moc"

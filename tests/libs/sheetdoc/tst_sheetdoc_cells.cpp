// Reading and writing cells by role, the text of a value, cell formats and the colour tables.
#include "sheetdoctest.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using SheetDocTest::ErrorLog;

namespace {

const char *FixtureScript = R"(
import sys, datetime, openpyxl, xlwt
from openpyxl.styles import Font, PatternFill, Alignment
d = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
ws["A1"] = 42; ws["A1"].alignment = Alignment(vertical="center")
ws["A2"] = "left"; ws["A2"].alignment = Alignment(horizontal="left", vertical="top")
ws["A3"] = "c"; ws["A3"].alignment = Alignment(horizontal="center", vertical="bottom")
ws["A4"] = 3.5; ws["A4"].alignment = Alignment(horizontal="right", vertical="center")
ws["A5"] = "j"; ws["A5"].alignment = Alignment(horizontal="justify", vertical="justify")
ws["A6"] = "text"; ws["A6"].alignment = Alignment(vertical="center")
ws["B1"] = "styled"
ws["B1"].font = Font(name="Courier New", size=14, bold=True, italic=True, color="FF0000")
ws["B1"].fill = PatternFill("solid", fgColor="00FF00")
ws["C1"] = datetime.datetime(2023, 5, 1, 0, 0)
ws["C2"] = datetime.datetime(2023, 5, 1, 8, 30)
ws["C3"] = datetime.time(8, 30)
ws["C4"] = True
ws["C5"] = datetime.datetime(2023, 5, 1, 8, 29, 59, 999000)
ws["B2"] = "white"; ws["B2"].fill = PatternFill("solid", fgColor="FFFFFF")
wb.save(d + "/styled.xlsx")

x = xlwt.Workbook()
s = x.add_sheet("S")
s.write(0, 0, "text")
s.write(1, 0, 12.5)
s.write(2, 0, "centred", xlwt.easyxf("align: horiz center, vert center"))
f = xlwt.easyxf("font: name Times New Roman, height 210, bold on, italic on, underline single, colour red")
s.write(3, 0, "font", f)
s.write(4, 0, "yellow", xlwt.easyxf("pattern: pattern solid, fore_colour yellow"))
s.write(5, 0, "unreadable", xlwt.easyxf("font: colour blue; pattern: pattern solid, fore_colour blue"))
s.write(6, 0, 7, xlwt.easyxf("align: horiz right, vert top"))
s.write(7, 0, xlwt.Formula("A2*2"))
s.write(8, 0, True)
s.write(9, 0, datetime.date(2023, 5, 1), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
s.write(10, 0, "")
s.write(11, 0, "white", xlwt.easyxf("pattern: pattern solid, fore_colour white"))
x.save(d + "/styled.xls")

# Texts of the shared-string table on two sheets, each written in 40 columns (a text many cells show): one-byte
# (Latin-1) and two-byte characters, a character beyond the plane (a surrogate pair), an empty text, a long one that
# runs into CONTINUE records and one beginning with U+FEFF (a character of the text, not a byte-order mark).
texts = ["caf\u00e9 \u00fcber", "\u5ba2\u6237\u5317\u4eac", "mixed \u00e9 \u884c", "\U0001F600 smile", "",
         "\u957f" * 5000 + "end", "\ufeffID 007"]
x = xlwt.Workbook(encoding="utf-8")
for name in ("First", "Second"):
    s = x.add_sheet(name)
    for r, t in enumerate(texts):
        for c in range(40):
            s.write(r, c, t)
x.save(d + "/shared.xls")
)";

// Unsigned on purpose: a QVariant made from it has the type UInt, which makes sameRoleValue
// compare alignment flags as numbers. It is what cells that do not exist are expected to report.
const unsigned Center = Qt::AlignCenter;

} // namespace

// Checks SheetDoc on real xlsx and xls files and, where the behaviour differs, on csv names. The
// fixtures are written once and then shared by the tests, each of which opens its own SheetDoc on
// them and saves changes under another name, so that no test depends on what another one wrote.
// Functions ending in _data fill the table for the test of the same name, whose QFETCH calls must
// repeat the column names and types. Colours, fonts and alignments are compared through
// SHEETDOC_COMPARE_ROLE, and results that matter to other programs are read back with openpyxl.
class TestSheetDocCells : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

private:

private slots:
    // Qt Test calls this once before the tests; when it fails, they are not run, so a missing
    // Python package shows up here with the script's error text instead of as many unrelated
    // failures.
    void initTestCase()
    {
        const QString error = makeFixtures(FixtureScript);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Each row pairs a value with the text expected after it was written to a cell and read again.
    // The time part appears just when it carries information, and seconds are rounded, not cut.
    void readText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");

        const QDate day(2023, 5, 1);
        // A time of 00:00 is dropped, so a plain date and a date-time at midnight read the same.
        QTest::newRow("date-time at midnight") << QVariant(QDateTime(day, QTime(0, 0))) << "2023-05-01";
        QTest::newRow("date-time") << QVariant(QDateTime(day, QTime(8, 30))) << "2023-05-01 08:30:00";
        // A time without a date is carried as a date-time on 1900-01-01; the text must leave that
        // day out.
        QTest::newRow("time on 1900-01-01") << QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 30))) << "08:30:00";
        // Times held as fractions of a day can land slightly under the intended second.
        // 08:29:59.999 must therefore carry over into the minute and give 08:30:00, while the next
        // row, at .400, stays on second 59.
        QTest::newRow("a hair below a second")
            << QVariant(QDateTime(day, QTime(8, 29, 59, 999))) << "2023-05-01 08:30:00";
        QTest::newRow("less than half a second over") << QVariant(QDateTime(day, QTime(8, 29, 59, 400)))
                                                      << "2023-05-01 08:29:59";
        QTest::newRow("true") << QVariant(true) << "true";
        QTest::newRow("false") << QVariant(false) << "false";
        QTest::newRow("fraction") << QVariant(0.1) << "0.1";
        QTest::newRow("whole number") << QVariant(3.0) << "3";
        QTest::newRow("large number") << QVariant(1e20) << "1e+20";
        // Text that begins with an equals sign must come back as text, not be taken for a formula.
        QTest::newRow("text") << QVariant(QStringLiteral("=A1 文字")) << "=A1 文字";
        QTest::newRow("blank") << QVariant() << "";
    }

    // Values go through a workbook and come back as the text a user sees.
    void readText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);

        // The fixture script writes no texts.xlsx, so the document starts without an existing
        // file; nothing is saved here, and the value is read from the same open document.
        SheetDoc doc(path("texts.xlsx"));
        QVERIFY(doc.openSheet(0));
        // This overload of write takes a cell format in place of a role. Rows and columns count
        // from 1, so the cell is C2.
        QVERIFY(doc.write(2, 3, value, doc.m_bodyFormat));
        QCOMPARE(doc.readText(2, 3), text);
    }

    // A formula that brought no result of its own reads as what it computes: keys made by UPPER, a product, a
    // total, a date. One the evaluator cannot compute reads empty, and the
    // document says so once, however often it is read.
    void readComputesFormulasWithoutResults_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("unknown"); // a function the evaluator does not know
        // openpyxl stores formulas without results. The data rows start at sheet row 2, so C2 is
        // =UPPER(A2) and D2 is =B2*2. F4 adds 1.5 and 2 to 3.5, and H3 is the day after
        // 2024-02-28, which in a leap year is 2024-02-29 and not 1 March.
        QTest::newRow("xlsx by openpyxl")
            << "noresults.xlsx"
            << "import sys, datetime, openpyxl\n"
               "b = openpyxl.Workbook(); s = b.active; s.title = 'S'\n"
               "s.append(['k', 'v', 'key', 'x2'])\n"
               "for r, (k, v) in enumerate([('ab', 1.5), ('cd', 2)], start=2):\n"
               "    s.append([k, v, '=UPPER(A%d)' % r, '=B%d*2' % r])\n"
               "s['F4'] = '=SUM(B2:B3)'; s['G2'] = '=NOSUCHFUNCTION(A2)'\n"
               "s['H2'] = datetime.date(2024, 2, 28); s['H2'].number_format = 'yyyy-mm-dd'\n"
               "s['H3'] = '=H2+1'; s['H3'].number_format = 'yyyy-mm-dd'\n"
               "b.save(sys.argv[1])\n"
            << "NOSUCHFUNCTION(A2)";
        // Lays out the same cells as the xlsx row, so that one list of expected texts serves both.
        // With rows counted from 0, the loop starts at 1 and the formulas use r + 1 to point at
        // their own row; write(3, 5) is F4 and write(1, 6) is G2.
        QTest::newRow("xls by xlwt")
            << "noresults.xls"
            << "import sys, datetime, xlwt\n"
               "b = xlwt.Workbook(); s = b.add_sheet('S')\n"
               "for c, t in enumerate(['k', 'v', 'key', 'x2']): s.write(0, c, t)\n"
               "for r, (k, v) in enumerate([('ab', 1.5), ('cd', 2)], start=1):\n"
               "    s.write(r, 0, k); s.write(r, 1, v)\n"
               "    for c, f in enumerate(['UPPER(A%d)', 'B%d*2'], start=2):\n"
               "        s.write(r, c, xlwt.Formula(f % (r + 1)))\n"
               "s.write(3, 5, xlwt.Formula('SUM(B2:B3)')); s.write(1, 6, xlwt.Formula('GETPIVOTDATA(\"x\",A2)'))\n"
               "day = xlwt.easyxf(num_format_str='yyyy-mm-dd')\n"
               "s.write(1, 7, datetime.date(2024, 2, 28), day); s.write(2, 7, xlwt.Formula('H2+1'), day)\n"
               "b.save(sys.argv[1])\n"
            << "GETPIVOTDATA(\"x\",A2)";
    }

    void readComputesFormulasWithoutResults()
    {
        QFETCH(QString, file);
        QFETCH(QString, script);
        QFETCH(QString, unknown);
        // The script saves to the path it is given, so it has to run before the document is opened
        // on that path.
        TABULON_PYTHON(made, script, {path(file)});
        SheetDoc doc(path(file));
        // The spy must be connected before the sheet is opened and read, or a warning emitted
        // early would be missed and the count below would be wrong.
        QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
        QVERIFY(doc.openSheet(0));
        QStringList texts;
        // Collects C to H of rows 2 to 4, six texts a row. In row 2 that is AB, 3, two blank
        // cells, the formula in G2 that cannot be computed, and the date in H2; in row 4 the one
        // text is the total in F4, fourth of its six.
        for (int row = 2; row <= 4; ++row)
            for (int col = 3; col <= 8; ++col)
                texts.append(doc.readText(row, col));
        QCOMPARE(texts, (QStringList{"AB", "3", "", "", "", "2024-02-28", "CD", "4", "", "", "", "2024-02-29",
                                     "", "", "", "3.5", "", ""}));
        // Read by value, D2 gives the number 1.5 * 2 = 3.0 and not its text.
        QCOMPARE(doc.read(2, 4), QVariant(3.0));
        // This is the second read of G2 after the loop above. It must give an invalid value again,
        // without adding a second warning to the one counted next.
        QVERIFY(!doc.read(2, 7).isValid());
        QCOMPARE(warnings.size(), 1);
        // The warning names the file, the sheet, the cell and the formula. The equals sign belongs
        // to the message, which is why the column "unknown" holds the formula without it.
        QCOMPARE(warnings.at(0).at(0).toString(),
                 QStringLiteral("文件【%1】工作表【S】单元格G2的公式“=%2”没有保存的结果，也无法计算，按空值读取")
                     .arg(file, unknown));
    }

    void readTextOfOtherTypes()
    {
        // Values that a table model may hold and that no workbook cell gives.
        SheetDoc csv(path("texts.csv"));
        QVERIFY(csv.openSheet(0));
        // The row goes straight into the document's csv data, so no csv file is needed on disk.
        csv.m_csvData.addRow(QStringList{"x"});
        QCOMPARE(csv.readText(1, 1), QStringLiteral("x"));
        // The row has one field; a column past its end reads as empty text.
        QCOMPARE(csv.readText(1, 2), QString());
    }

    // The role numbers are Qt's item data roles: 0 display, 2 edit, 6 font, 7 text alignment, 8
    // background, 9 foreground. Alignments are expected as unsigned and colours as QColor, because
    // the type of the expected value decides how the comparison is made.
    void readXlsxByRole_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");

        // A cell with general horizontal alignment is reported by its content, as Excel shows it:
        // A1 holds a number and goes right, A6 below holds text and goes left.
        QTest::newRow("general number") << "A1" << 7 << QVariant(unsigned(Qt::AlignRight | Qt::AlignVCenter));
        QTest::newRow("left top") << "A2" << 7 << QVariant(unsigned(Qt::AlignLeft | Qt::AlignTop));
        QTest::newRow("centre bottom") << "A3" << 7 << QVariant(unsigned(Qt::AlignHCenter | Qt::AlignBottom));
        QTest::newRow("right") << "A4" << 7 << QVariant(unsigned(Qt::AlignRight | Qt::AlignVCenter));
        // Justified cells are reported as centred in both directions, not with Qt::AlignJustify.
        QTest::newRow("justify") << "A5" << 7 << QVariant(unsigned(Qt::AlignHCenter | Qt::AlignVCenter));
        QTest::newRow("general text") << "A6" << 7 << QVariant(unsigned(Qt::AlignLeft | Qt::AlignVCenter));
        QTest::newRow("fill") << "B1" << 8 << QVariant(QColor(0x00, 0xFF, 0x00));
        QTest::newRow("font colour") << "B1" << 9 << QVariant(QColor(0xFF, 0x00, 0x00));
        // A cell without a fill gives an invalid colour, which differs from the real white fill of
        // B2 in the next row. A missing font colour, by contrast, reads as black.
        QTest::newRow("no fill") << "A1" << 8 << QVariant(QColor());
        QTest::newRow("white fill") << "B2" << 8 << QVariant(QColor(Qt::white));
        QTest::newRow("no font colour") << "A1" << 9 << QVariant(QColor(Qt::black));
        // The fixture has no cell D9. Its value and fill are unset, but alignment, font colour and
        // font still give usable defaults: centred, black, Arial 11.
        QTest::newRow("empty: value") << "D9" << 0 << QVariant();
        QTest::newRow("empty: alignment") << "D9" << 7 << QVariant(Center);
        QTest::newRow("empty: fill") << "D9" << 8 << QVariant(QColor());
        QTest::newRow("empty: font colour") << "D9" << 9 << QVariant(QColor(Qt::black));
        QTest::newRow("empty: font") << "D9" << 6 << QVariant(QFont("Arial", 11));
        // Role 10 is Qt's check state, which a cell does not have; the answer is an invalid value
        // even though B1 itself exists.
        QTest::newRow("unknown role") << "B1" << 10 << QVariant();
        QTest::newRow("number") << "A1" << 2 << QVariant(42.0);
        QTest::newRow("date") << "C1" << 0 << QVariant(QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
        QTest::newRow("time only") << "C3" << 0 << QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 30)));
        QTest::newRow("boolean") << "C4" << 0 << QVariant(true);
    }

    void readXlsxByRole()
    {
        QFETCH(QString, cell);
        QFETCH(int, role);
        QFETCH(QVariant, expected);

        SheetDoc doc(path("styled.xlsx"));
        QVERIFY(doc.openSheet(0));
        // Turns a name such as "B1" into row 1, column 2, the order that read expects.
        const Xlsx::CellReference ref(cell);
        SHEETDOC_COMPARE_ROLE(doc.read(ref.row(), ref.column(), role), expected);
    }

    void readXlsxFontAndTexts()
    {
        SheetDoc doc(path("styled.xlsx"));
        QVERIFY(doc.openSheet(0));
        const QFont font = doc.read(1, 2, Qt::FontRole).value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Courier New"));
        QCOMPARE(font.pointSizeF(), 14.0);
        QVERIFY(font.bold());
        QVERIFY(font.italic());
        QCOMPARE(doc.readText(1, 3), QStringLiteral("2023-05-01"));
        QCOMPARE(doc.readText(2, 3), QStringLiteral("2023-05-01 08:30:00"));
        QCOMPARE(doc.readText(3, 3), QStringLiteral("08:30:00"));
        QCOMPARE(doc.readText(4, 3), QStringLiteral("true"));
        // C5 was written as 08:29:59.999, so this checks the rounding on a file from another
        // program, where readText checks it on a value of our own.
        QCOMPARE(doc.readText(5, 3), QStringLiteral("2023-05-01 08:30:00"));
    }

    // Everything is read from column 1, and a row number here is one more than in the xlwt script:
    // the yellow cell written at row 4 is row 5.
    void readXlsByRole_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");

        // The xls cells that set no vertical alignment are expected at the bottom, unlike the xlsx
        // fixtures, whose alignment is set explicitly.
        QTest::newRow("general text") << 1 << 7 << QVariant(unsigned(Qt::AlignLeft | Qt::AlignBottom));
        QTest::newRow("general number") << 2 << 7 << QVariant(unsigned(Qt::AlignRight | Qt::AlignBottom));
        QTest::newRow("centred") << 3 << 7 << QVariant(unsigned(Qt::AlignHCenter | Qt::AlignVCenter));
        QTest::newRow("right top") << 7 << 7 << QVariant(unsigned(Qt::AlignRight | Qt::AlignTop));
        // This formula cell, A8, keeps to the left like text because of the empty text result
        // stored with it, although its value is computed as 12.5 * 2 = 25, as a later row expects.
        // Alignment and value thus do not follow the same source.
        QTest::newRow("formula with a text result") << 8 << 7 << QVariant(unsigned(Qt::AlignLeft | Qt::AlignBottom));
        QTest::newRow("font colour red") << 4 << 9 << QVariant(QColor(Qt::red));
        QTest::newRow("automatic font colour") << 5 << 9 << QVariant(QColor(Qt::black));
        QTest::newRow("yellow fill") << 5 << 8 << QVariant(QColor(Qt::yellow));
        QTest::newRow("no fill") << 1 << 8 << QVariant(QColor());
        QTest::newRow("white fill") << 12 << 8 << QVariant(QColor(Qt::white));
        QTest::newRow("number") << 2 << 0 << QVariant(12.5);
        // xlwt stores an empty text result: the formula =A2*2 is computed
        QTest::newRow("formula without a result") << 8 << 0 << QVariant(25.0);
        // An xls date is stored as a plain number; the cell's format yyyy-mm-dd is what makes it
        // read as a date-time at midnight.
        QTest::newRow("a number with a date format is a date")
            << 10 << 0 << QVariant(QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
        QTest::newRow("text") << 1 << 2 << QVariant(QStringLiteral("text"));
        QTest::newRow("boolean") << 9 << 0 << QVariant(true);
        // The sheet's last written row is 12, so row 30 has no record at all and must still give
        // the same defaults as an empty xlsx cell.
        QTest::newRow("row without cells: value") << 30 << 0 << QVariant();
        QTest::newRow("row without cells: alignment") << 30 << 7 << QVariant(Center);
        QTest::newRow("row without cells: font") << 30 << 6 << QVariant(QFont("Arial", 11));
    }

    void readXlsByRole()
    {
        QFETCH(int, row);
        QFETCH(int, role);
        QFETCH(QVariant, expected);

        SheetDoc doc(path("styled.xls"));
        QVERIFY(doc.openSheet(0));
        SHEETDOC_COMPARE_ROLE(doc.read(row, 1, role), expected);
    }

    // Texts of the shared-string table read alike wherever they stand, however often and in whatever order they are
    // read, on every sheet of the workbook.
    void xlsSharedTextsReadAlike()
    {
        // Must stay in the order of the Python list, as the text of row r is taken from index r -
        // 1. The sixth text has 5003 characters, or 10006 bytes at two bytes each, more than the
        // 8224 bytes one BIFF8 record can hold, hence the CONTINUE records.
        const QStringList texts = {QStringLiteral("café über"), QStringLiteral("客户北京"), QStringLiteral("mixed é 行"),
                                   QString::fromUcs4(U"\U0001F600 smile"), QString(),
                                   QString(5000, QChar(0x957F)) + QStringLiteral("end"),
                                   QString(QChar(0xFEFF)) + QStringLiteral("ID 007")};
        // One document serves all three passes, so whatever it remembers about the shared strings
        // lives on from sheet to sheet.
        SheetDoc doc(path("shared.xls"));
        // Opens the second sheet first and returns to it after the first, so a text must not
        // depend on which sheet asked for it earlier.
        for (const int sheet : {1, 0, 1}) {
            QVERIFY(doc.openSheet(sheet));
            // Going from the last row to the first asks for texts that stand late in the table
            // before the earlier ones.
            for (int row = texts.size(); row >= 1; --row) {
                // Column 2 comes twice, so a repeated read is compared with the first; 40 is the
                // last column written.
                for (const int col : {2, 1, 40, 2}) {
                    const QString expected = texts.at(row - 1);
                    QCOMPARE(doc.readText(row, col), expected);
                    const QVariant value = doc.read(row, col);
                    // An empty text may come back as no value or as an empty string; either is
                    // accepted, while the other texts must match as values.
                    if (expected.isEmpty())
                        QVERIFY(!value.isValid() || value.toString().isEmpty());
                    else
                        QCOMPARE(value, QVariant(expected));
                }
            }
        }
    }

    void xlsFontAndFormat()
    {
        SheetDoc doc(path("styled.xls"));
        QVERIFY(doc.openSheet(0));
        // The fixture gives the font height as 210 in twentieths of a point, that is 10.5 points.
        // QFont's whole-number size shows 10, while the cell format below keeps the half point.
        const QFont font = doc.read(4, 1, Qt::FontRole).value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(font.pointSize(), 10); // 10.5 points, cut
        QVERIFY(font.bold());
        QVERIFY(font.italic());
        QVERIFY(font.underline());

        const Xlsx::Format styled = doc.getCellFormat(4, 1);
        QCOMPARE(styled.fontSize(), 10.5);
        QCOMPARE(styled.fontName(), QStringLiteral("Times New Roman"));
        QVERIFY(styled.fontBold());
        QVERIFY(styled.fontItalic());
        QCOMPARE(styled.fontUnderline(), Xlsx::Format::FontUnderlineSingle);
        QCOMPARE(styled.fontColor(), QColor(Qt::red));
        // What the XF does not hold stays unset: no borders, no fill, a general alignment.
        QCOMPARE(styled.leftBorderStyle(), Xlsx::Format::BorderNone);
        QCOMPARE(styled.bottomBorderStyle(), Xlsx::Format::BorderNone);
        QCOMPARE(styled.fillPattern(), Xlsx::Format::PatternNone);
        QCOMPARE(styled.horizontalAlignment(), Xlsx::Format::AlignHGeneral);
        QCOMPARE(styled.verticalAlignment(), Xlsx::Format::AlignBottom);

        const Xlsx::Format centred = doc.getCellFormat(3, 1);
        QCOMPARE(centred.horizontalAlignment(), Xlsx::Format::AlignHCenter);
        QCOMPARE(centred.verticalAlignment(), Xlsx::Format::AlignVCenter);
        QCOMPARE(centred.fontName(), QStringLiteral("Arial")); // the cell's XF names no font of its own

        const Xlsx::Format yellow = doc.getCellFormat(5, 1);
        QCOMPARE(yellow.patternBackgroundColor(), QColor(Qt::yellow));
        // The format leaves the colour unset, whereas reading the same cell by the foreground role
        // gives black, as readXlsByRole expects.
        QVERIFY(!yellow.fontColor().isValid()); // the automatic colour, shown black

        // Text in the colour of its fill could not be read: it becomes black on white.
        const Xlsx::Format unreadable = doc.getCellFormat(6, 1);
        QCOMPARE(unreadable.fontColor(), QColor(Qt::black));
        QCOMPARE(unreadable.patternBackgroundColor(), QColor(Qt::white));

        SheetDoc csv(path("styled.csv"));
        // A csv document has no cell formats, so an invalid one is returned, here even without a
        // sheet being opened.
        QVERIFY(!csv.getCellFormat(1, 1).isValid());
    }

    // A row writes one role and may read another, which lets the table check both the effect of a
    // write and that the rest of the cell survives it.
    void writeByRole_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("readRole");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("fill from a colour name") << "A6" << 8 << QVariant("red") << 8 << QVariant(QColor(Qt::red));
        // The write itself still has to succeed; a value that is no colour leaves A6 without a
        // fill.
        QTest::newRow("fill from a number is no colour") << "A6" << 8 << QVariant(5) << 8 << QVariant(QColor());
        QTest::newRow("font colour") << "A6" << 9 << QVariant(QColor(Qt::blue)) << 9 << QVariant(QColor(Qt::blue));
        // A1 holds 42, and numbers are kept on the right whatever the flags ask for. As the flags
        // name no vertical side either, the centre is used, which matches the rows of
        // horizontalAlignment and verticalAlignment below.
        QTest::newRow("left on a number stays right") << "A1" << 7 << QVariant(unsigned(Qt::AlignLeft)) << 7
                                                      << QVariant(unsigned(Qt::AlignRight | Qt::AlignVCenter));
        QTest::newRow("left on text") << "A3" << 7 << QVariant(unsigned(Qt::AlignLeft | Qt::AlignTop)) << 7
                                      << QVariant(unsigned(Qt::AlignLeft | Qt::AlignTop));
        // Text that is no number converts to 0, meaning no flags: left and vertically centred. The
        // former centre and bottom alignment of A3 is replaced, not kept.
        QTest::newRow("alignment from junk") << "A3" << 7 << QVariant("junk") << 7
                                             << QVariant(unsigned(Qt::AlignLeft | Qt::AlignVCenter));
        QTest::newRow("value keeps the fill") << "B1" << 0 << QVariant(99) << 8 << QVariant(QColor(0x00, 0xFF, 0x00));
        QTest::newRow("value keeps the font colour") << "B1" << 2 << QVariant("new") << 9
                                                     << QVariant(QColor(0xFF, 0x00, 0x00));
        QTest::newRow("fill keeps the value") << "A4" << 8 << QVariant(QColor(Qt::cyan)) << 0 << QVariant(3.5);
        // F9 does not exist in the fixture, so writing a property has to create the cell.
        QTest::newRow("new cell") << "F9" << 9 << QVariant(QColor(Qt::green)) << 9 << QVariant(QColor(Qt::green));
    }

    void writeByRole()
    {
        QFETCH(QString, cell);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(int, readRole);
        QFETCH(QVariant, expected);

        SheetDoc doc(path("styled.xlsx"));
        ErrorLog errors(&doc);
        QVERIFY(doc.openSheet(0));
        const Xlsx::CellReference ref(cell);
        QVERIFY(doc.write(ref.row(), ref.column(), value, role));
        SHEETDOC_COMPARE_ROLE(doc.read(ref.row(), ref.column(), readRole), expected);
        QVERIFY(errors.messages().isEmpty());

        // The row's name becomes part of the file name, with spaces turned into dashes, as in
        // written-new-cell.xlsx. Each row gets its own file and the shared fixture stays as it
        // was.
        const QString out = path(QStringLiteral("written-%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(doc.saveAs(out));
        TABULON_VERIFY_LINT(out);
    }

    void writeFontAndWritesRereadByOpenpyxl()
    {
        const QString out = path("roles.xlsx");
        {
            // The inner block destroys the document before openpyxl opens the saved file.
            SheetDoc doc(path("styled.xlsx"));
            QVERIFY(doc.openSheet(0));
            QFont font(QStringLiteral("Courier New"), 15);
            font.setItalic(true);
            QVERIFY(doc.write(2, 1, font, Qt::FontRole));
            QVERIFY(doc.write(1, 2, QColor(Qt::blue), Qt::BackgroundRole));
            // The edit role stores text beginning with an equals sign as a string; the type "s"
            // read back below confirms it, as openpyxl would give "f" for a formula.
            QVERIFY(doc.write(3, 1, QStringLiteral("=not a formula"), Qt::EditRole));
            // A property written to a formula cell changes its format only: the formula stays.
            QVERIFY(doc.m_xlsx->writeFormula(1, 5, Xlsx::CellFormula(QStringLiteral("A1*2")), Xlsx::Format(), 84));
            QVERIFY(doc.write(1, 5, QColor(Qt::yellow), Qt::BackgroundRole));
            QVERIFY(!doc.write(1, 1, 1, 42)); // not a role of a cell
            QVERIFY(doc.saveAs(out));
        }
        // The macro declares both the named object and an error string in the current scope, so it
        // can be used once per scope and needs braces when placed under a condition.
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb.active\n"
                           "print(json.dumps({'font': ws['A2'].font.name, 'size': ws['A2'].font.sz,\n"
                           " 'italic': ws['A2'].font.i, 'top': ws['A2'].alignment.vertical,\n"
                           " 'fill': rgb(ws['B1'].fill.fgColor), 'fontColor': rgb(ws['B1'].font.color),\n"
                           " 'text': ws['A3'].value, 'type': ws['A3'].data_type,\n"
                           " 'formula': ws['E1'].value, 'formulaFill': rgb(ws['E1'].fill.fgColor)}))");
        QCOMPARE(book.value("font").toString(), QStringLiteral("Courier New"));
        QCOMPARE(book.value("size").toDouble(), 15.0);
        QVERIFY(book.value("italic").toBool());
        QCOMPARE(book.value("top").toString(), QStringLiteral("top")); // the rest of the format stays
        QCOMPARE(book.value("fill").toString(), QStringLiteral("0000FF"));
        // B1 was red on green in the fixture; changing the fill to blue must not touch the font
        // colour.
        QCOMPARE(book.value("fontColor").toString(), QStringLiteral("FF0000"));
        QCOMPARE(book.value("text").toString(), QStringLiteral("=not a formula"));
        QCOMPARE(book.value("type").toString(), QStringLiteral("s"));
        // The formula was written without the equals sign, which openpyxl puts in front when it
        // reads one.
        QCOMPARE(book.value("formula").toString(), QStringLiteral("=A1*2"));
        QCOMPARE(book.value("formulaFill").toString(), QStringLiteral("FFFF00"));
    }

    void writeNeedsAnXlsxDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("xls") << "styled.xls" << "当前文件类型(xls)不支持write方法";
        QTest::newRow("csv") << "styled.csv" << "当前文件类型(csv)不支持write方法";
    }

    void writeNeedsAnXlsxDocument()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        SheetDoc doc(path(name));
        ErrorLog errors(&doc);
        // The result is not checked, since the refusal to write is what matters here and no
        // styled.csv is written by the fixture script.
        doc.openSheet(0);
        // Writing by role reports the refusal and writing with a format does not, so the two
        // failed calls together must leave exactly one message.
        QVERIFY(!doc.write(1, 1, QColor(Qt::red), Qt::BackgroundRole));
        QVERIFY(!doc.write(1, 1, 5, doc.m_bodyFormat)); // silently
        QCOMPARE(errors.messages(), QStringList{message});
    }

    // Numbers go right and dates and times to the centre whatever the flags say; text, booleans
    // and missing values follow the flags.
    void horizontalAlignment_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");

        const unsigned left = Qt::AlignLeft, right = Qt::AlignRight;
        QTest::newRow("integer") << left << QVariant(5) << int(Xlsx::Format::AlignRight);
        QTest::newRow("64-bit integer") << left << QVariant(qint64(5)) << int(Xlsx::Format::AlignRight);
        QTest::newRow("double") << left << QVariant(2.5) << int(Xlsx::Format::AlignRight);
        QTest::newRow("date") << right << QVariant(QDate(2023, 1, 1)) << int(Xlsx::Format::AlignHCenter);
        QTest::newRow("time") << left << QVariant(QTime(1, 0)) << int(Xlsx::Format::AlignHCenter);
        QTest::newRow("date-time") << left << QVariant(QDateTime::currentDateTime()) << int(Xlsx::Format::AlignHCenter);
        QTest::newRow("text right") << right << QVariant("t") << int(Xlsx::Format::AlignRight);
        // Qt::AlignVCenter is one of the two bits of Qt::AlignCenter, and alone it counts as
        // horizontally centred, as the next row shows. An explicit left therefore has to win over
        // it.
        QTest::newRow("text left before centre") << unsigned(Qt::AlignLeft | Qt::AlignVCenter) << QVariant("t")
                                                 << int(Xlsx::Format::AlignLeft);
        QTest::newRow("vertical centre alone") << unsigned(Qt::AlignVCenter) << QVariant("t")
                                               << int(Xlsx::Format::AlignHCenter);
        QTest::newRow("justify") << unsigned(Qt::AlignJustify) << QVariant("t") << int(Xlsx::Format::AlignHJustify);
        QTest::newRow("no flags") << 0u << QVariant("t") << int(Xlsx::Format::AlignLeft);
        QTest::newRow("boolean") << unsigned(Qt::AlignHCenter) << QVariant(true) << int(Xlsx::Format::AlignHCenter);
        QTest::newRow("no value") << right << QVariant() << int(Xlsx::Format::AlignRight);
    }

    void horizontalAlignment()
    {
        QFETCH(unsigned, flags);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        // Compared as int because the table column holds the enum values as int.
        QCOMPARE(int(SheetDoc::getHorAlignment(flags, value)), expected);
    }

    void verticalAlignment()
    {
        // The vertical centre wins when combined with another side, and it is also the result when
        // no vertical flag is given, as in the last check.
        QCOMPARE(SheetDoc::getVerAlignment(Qt::AlignVCenter | Qt::AlignTop), Xlsx::Format::AlignVCenter);
        QCOMPARE(SheetDoc::getVerAlignment(Qt::AlignTop), Xlsx::Format::AlignTop);
        QCOMPARE(SheetDoc::getVerAlignment(Qt::AlignBottom | Qt::AlignLeft), Xlsx::Format::AlignBottom);
        QCOMPARE(SheetDoc::getVerAlignment(Qt::AlignLeft), Xlsx::Format::AlignVCenter);
    }

    void xlsPaletteMatchesOpenpyxl()
    {
        // openpyxl's entries are aRGB texts, so c[2:] drops the alpha digits. Indexes 8 to 63 give
        // the 56 colours expected here; the eight before them repeat the first ones. Entry 0 of
        // xls_theme_colors is thus colour index 8, and the order matters as much as the colours.
        TABULON_PYTHON(result, "from openpyxl.styles.colors import COLOR_INDEX\n"
                               "print(' '.join(c[2:] for c in COLOR_INDEX[8:64]))");
        const QStringList expected = result.output.trimmed().split(' ');
        QCOMPARE(SheetDoc::xls_theme_colors.size(), 56);
        QStringList ours;
        // QColor::name() gives "#rrggbb" in lower case; the hash is cut off and the letters raised
        // to match openpyxl's form.
        for (const QColor &color : SheetDoc::xls_theme_colors)
            ours.append(color.name().mid(1).toUpper());
        QCOMPARE(ours, expected);

        QCOMPARE(SheetDoc::xlsx_theme_colors.size(), 10);
        // The table is ten rows of six colours, so code that indexes it by row and column can rely
        // on these bounds. The values are checked by one sample, the first colour of the fifth
        // row.
        for (const QVector<QColor> &row : SheetDoc::xlsx_theme_colors)
            QCOMPARE(row.size(), 6);
        QCOMPARE(SheetDoc::xlsx_theme_colors.at(4).at(0), QColor(0x5B9BD5));
    }
};

// QTEST_MAIN creates the application object that QFont needs. The moc file has to be included at
// the end because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSheetDocCells)
#include "tst_sheetdoc_cells.moc"

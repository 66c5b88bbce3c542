// What the office layer shows of a cell, under both suites, on workbooks written by openpyxl: "Text" through the
// cell's number format (1900 and 1904 workbooks), the same text in a csv save, and AutoFit on all rows of a sheet
// touching only the rows that hold text.
#include <QAxObject>
#include <officetestseam.h>

#include "farcellbook.h"
#include "testsupport.h"

#include <QColor>
#include <QJsonArray>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Column A: values with their formats; column B: the text a suite shows for each (read by the test, never by the
// engine). A12 is a formula without a stored result.
QString formatsScript()
{
    return QStringLiteral(R"PY(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
rows = [
    (1234.5, "#,##0.00", "1,234.50"),
    (0.15, "0%", "15%"),
    (datetime.date(2024, 5, 3), "yyyy-mm-dd", "2024-05-03"),
    (1234.5, "General", "1234.5"),
    (-1234.5, "#,##0.00;[Red](#,##0.00)", "(1,234.50)"),
    (datetime.datetime(2024, 5, 3, 18, 30), "yyyy/m/d h:mm", "2024/5/3 18:30"),
    ("00123", "@", "00123"),
    (12345, "0.00E+00", "1.23E+04"),
    (45415, 'yyyy"年"m"月"d"日"', "2024年5月3日"),
    (0.5, "h:mm AM/PM", "12:00 PM"),
    (True, "General", "TRUE"),
    ("=A1*2", "#,##0.00", "2,469.00"),
    ("abc", '0;-0;0;"<"@">"', "<abc>"),
    (3, '0.00"元"', "3.00元"),
]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r, (value, code, shown) in enumerate(rows, 1):
    ws.cell(r, 1, value).number_format = code
    ws.cell(r, 2, shown)
wb.save(sys.argv[1])
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws["A1"] = datetime.date(2024, 5, 3)
ws["A1"].number_format = "yyyy-mm-dd"
ws["A2"] = 45415
ws["A2"].number_format = "General"
wb.save(sys.argv[2])
)PY");
}

// 2,000 rows of three short texts; B1000 holds a text that wraps into three lines in its column. Row 1500 is empty
// but 40 points high, row 5000 is 30 points high without cells.
QString rowsScript()
{
    return QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.styles import Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r in range(1, 2001):
    for c in range(1, 4):
        if r != 1500:
            ws.cell(r, c, "r%dc%d" % (r, c))
ws.column_dimensions["B"].width = 10
ws["B1000"] = "aaaaaaa bbbbbbb ccccccc"
ws["B1000"].alignment = Alignment(wrap_text=True)
ws.row_dimensions[1500].height = 40
ws.row_dimensions[5000].height = 30
wb.save(sys.argv[1])
)PY");
}

// The row elements of the saved sheet: their count, the last row, the rows with a custom height and the height of
// rows 1, 1000 and 1500.
QString rowsReadScript()
{
    return QStringLiteral(R"PY(
import sys, json, re, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml").decode()
rows = re.findall(r"<row [^>]*>", xml)
numbers = [int(re.search(r' r="(\d+)"', r).group(1)) for r in rows]
custom = [n for n, r in zip(numbers, rows) if 'customHeight="1"' in r]
def height(n):
    for m, r in zip(numbers, rows):
        if m == n:
            h = re.search(r' ht="([\d.]+)"', r)
            return float(h.group(1)) if h else None
    return None
print(json.dumps({"count": len(rows), "last": max(numbers), "custom": len(custom),
                  "customWithoutText": [n for n in custom if n in (1500, 5000)],
                  "h1": height(1), "h1000": height(1000), "h1500": height(1500)}))
)PY");
}

} // namespace

class TestOfficeText : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString formats;
    QString formats1904;
    QString rows;
    QString far;
    int made = 0;

    QString copyOf(const QString &fixture)
    {
        const QString file = dir.filePath(QStringLiteral("work%1.xlsx").arg(++made));
        return QFile::copy(fixture, file) ? file : QString();
    }

    static void bothFlavours()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("Excel") << "Excel.Application";
        QTest::newRow("WPS") << "ket.Application";
    }

    static QAxObject *firstSheet(QAxObject *book)
    {
        return book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
    }

private slots:
    void initTestCase()
    {
        formats = dir.filePath(QStringLiteral("formats.xlsx"));
        formats1904 = dir.filePath(QStringLiteral("formats1904.xlsx"));
        rows = dir.filePath(QStringLiteral("rows.xlsx"));
        TABULON_PYTHON(write, formatsScript(), {formats, formats1904});
        TABULON_PYTHON(writeRows, rowsScript(), {rows});
        far = dir.filePath(QStringLiteral("far.xlsx"));
        QVERIFY(FarCellBook::write(far, QStringLiteral("XFD1048576")));
    }

    void init() { Office::TestSeam::reset(); }

    void textFollowsTheNumberFormat_data() { bothFlavours(); }

    // "Text" of every cell reads as column B says, a 1904 workbook counts its own days, and a csv save writes the
    // same texts.
    void textFollowsTheNumberFormat()
    {
        QFETCH(QString, progId);
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", copyOf(formats));
        QVERIFY(book);
        QAxObject *sheet = firstSheet(book);
        QStringList expected;
        for (int row = 1; row <= 14; ++row) {
            const QString shown = sheet->querySubObject("Cells(int, int)", row, 2)->property("Value").toString();
            QCOMPARE(sheet->querySubObject("Cells(int, int)", row, 1)->property("Text").toString(), shown);
            expected << shown;
        }
        const QString csv = dir.filePath(QStringLiteral("texts%1.csv").arg(++made));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", csv, 62).toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_PYTHON(read, QStringLiteral("import sys, csv, json\n"
                                            "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))\n"
                                            "print(json.dumps([r[0] for r in rows]))\n"),
                       {csv});
        QStringList written;
        for (const QJsonValue &field : QJsonDocument::fromJson(read.output.toUtf8()).array())
            written << field.toString();
        QCOMPARE(written, expected);

        QAxObject *old = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", copyOf(formats1904));
        QVERIFY(old);
        QCOMPARE(firstSheet(old)->querySubObject("Range(const QString &)", "A1")->property("Text").toString(),
                 QStringLiteral("2024-05-03"));
        QCOMPARE(firstSheet(old)->querySubObject("Range(const QString &)", "A2")->property("Text").toString(),
                 QStringLiteral("45415"));
        old->dynamicCall("Close(Variant)", 0);
    }

    // "Text" of a block reads the cells it holds, never its empty rectangle: on a table with a formatted blank at
    // XFD1048576 the blocks beside and below the data read as empty, at once; a cancelled task's read gives up.
    void blockTextOnASheetWithAFarFormattedCell_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QVariant>("text"); // invalid: no common text, or the read gave up
        QTest::newRow("right of the data") << "G1:XFD2001" << false << QVariant(QString());
        QTest::newRow("below the data") << "A2002:XFD1048576" << false << QVariant(QString());
        QTest::newRow("the far cell alone") << "XFD1048576" << false << QVariant(QString());
        QTest::newRow("an empty part of a row") << "G5:Z5" << false << QVariant(QString());
        QTest::newRow("empty notes inside the data") << "F3:F11" << false << QVariant(QString());
        QTest::newRow("texts that differ") << "A1:F2001" << false << QVariant();
        QTest::newRow("text and blanks") << "F1:G1" << false << QVariant();
        // The read of a cancelled task gives up, as a refused call does.
        QTest::newRow("cancelled") << "G1:XFD2001" << true << QVariant();
    }

    void blockTextOnASheetWithAFarFormattedCell()
    {
        QFETCH(QString, address);
        QFETCH(bool, cancelled);
        QFETCH(QVariant, text);
        const std::atomic<bool> running{!cancelled};
        Office::watchRunFlag(&running);
        const auto unwatch = qScopeGuard([] { Office::watchRunFlag(nullptr); });
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", copyOf(far));
        QVERIFY(book);
        const QVariant shown = firstSheet(book)->querySubObject("Range(const QString &)", address)->property("Text");
        QCOMPARE(shown.isValid(), text.isValid());
        QCOMPARE(shown.toString(), text.toString());
        book->dynamicCall("Close(Variant)", 0);
    }

    // "Text" of a block holding more stored cells than one call may fill still answers from them: blank cells with
    // a fill show nothing, cells of one text show it, one other text among them gives no common text.
    void blockTextOverMillionsOfStoredCells_data()
    {
        QTest::addColumn<QString>("fill"); // what the two halves get: "blank" (a fill), "同" (that text)
        QTest::addColumn<QString>("odd");  // a text written into one cell afterwards, empty for none
        QTest::addColumn<QVariant>("text");
        QTest::newRow("filled blanks") << "blank" << "" << QVariant(QString());
        QTest::newRow("filled blanks and one text") << "blank" << "x" << QVariant();
        QTest::newRow("one text everywhere") << "同" << "" << QVariant(QStringLiteral("同"));
        QTest::newRow("one text and another") << "同" << "异" << QVariant();
    }

    void blockTextOverMillionsOfStoredCells()
    {
        QFETCH(QString, fill);
        QFETCH(QString, odd);
        QFETCH(QVariant, text);
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QVERIFY(book);
        QAxObject *sheet = firstSheet(book);
        // 26 x 170,000 cells: more than one call fills, so the halves go in two.
        for (const char *half : {"A1:Z90000", "A90001:Z170000"}) {
            QAxObject *range = sheet->querySubObject("Range(const QString &)", QString::fromLatin1(half));
            QVERIFY(fill == "blank" ? range->querySubObject("Interior")->setProperty("Color", QColor(Qt::yellow))
                                    : range->setProperty("Value", fill));
        }
        if (!odd.isEmpty())
            QVERIFY(sheet->querySubObject("Range(const QString &)", QStringLiteral("M169999"))->setProperty("Value", odd));
        const QVariant shown = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1:Z170000"))->property("Text");
        QCOMPARE(shown.isValid(), text.isValid());
        QCOMPARE(shown.toString(), text.toString());
        book->dynamicCall("Close(Variant)", 0);
    }

    void autoFitRowsTouchesOnlyRowsWithText_data() { bothFlavours(); }

    // AutoFit on all rows fits the rows holding text; the others keep (or go back to) the default height without a
    // custom one, and no row is added.
    void autoFitRowsTouchesOnlyRowsWithText()
    {
        QFETCH(QString, progId);
        const QString file = copyOf(rows);
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QVERIFY(firstSheet(book)->querySubObject("Rows")->dynamicCall("AutoFit").isValid());
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);

        TABULON_VERIFY_LINT(file);
        TABULON_PYTHON(read, rowsReadScript(), {file});
        const QJsonObject seen = QJsonDocument::fromJson(read.output.toUtf8()).object();
        QCOMPARE(seen.value("last").toInt(), 2000);
        QCOMPARE(seen.value("count").toInt(), 1999); // the empty rows keep nothing to write
        QCOMPARE(seen.value("customWithoutText").toArray().size(), 0);
        QCOMPARE(seen.value("custom").toInt(), 1999); // every row of text but the empty row 1500
        QCOMPARE(seen.value("h1").toDouble(), 15.0);
        QCOMPARE(seen.value("h1000").toDouble(), 45.0);
        QVERIFY(seen.value("h1500").isNull());
    }
};

QTEST_MAIN(TestOfficeText)
#include "tst_officetext.moc"

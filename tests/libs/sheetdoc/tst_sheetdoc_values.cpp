// What a cell holds survives every path that writes it back: a property written by role changes only that part
// of the format; clearing formulas, filling unmerged ranges and copying through a table model keep the exact
// serial number of dates and times, in workbooks of both date systems.
#include "sheetdoctest.h"

#include <QJsonArray>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Both workbooks hold the same cells; kinds1904.xlsx counts its dates from 1904.
const char *FixtureScript = R"(
import sys, openpyxl
from openpyxl.styles import PatternFill, Border, Side, Font
from openpyxl.utils.datetime import CALENDAR_MAC_1904
d = sys.argv[1]
for name, mac in (("kinds.xlsx", False), ("kinds1904.xlsx", True)):
    wb = openpyxl.Workbook()
    if mac:
        wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "K"
    ws["A1"] = "=1+1"                      # a formula without a cached result, as openpyxl writes every one
    ws["A2"] = "#N/A"                      # an error value
    ws["A3"] = "p"
    ws["A3"].fill = PatternFill("darkGrid", fgColor="FF0000", bgColor="00FF00")
    ws["A3"].border = Border(left=Side(style="thick"))
    ws["A3"].font = Font(name="Courier New", strike=True)
    ws["A4"] = 0.354; ws["A4"].number_format = "hh:mm"              # a time of day
    ws["A5"] = 1.354; ws["A5"].number_format = "yyyy-mm-dd hh:mm"   # the first day the system holds, 08:30
    ws["A6"] = 45352.25; ws["A6"].number_format = "yyyy-mm-dd hh:mm"
    wb.save(d + "/" + name)
)";

// Prints, for the cells named in sys.argv[2] (comma-separated), what openpyxl sees: the value (dates and times as
// the serial number they stand for, to 12 digits), the kind, the number format, the fill pattern, the left border,
// the font's strike-out and name, and last the number as the sheet's XML stores it (null for other kinds), as one
// JSON object keyed by cell.
const char *SignatureScript = R"(
import datetime, zipfile, xml.etree.ElementTree as ET
from openpyxl.utils.datetime import to_excel
name = sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if n.startswith("xl/worksheets/sheet"))[0]
stored = {}
for c in ET.fromstring(zipfile.ZipFile(sys.argv[1]).read(name)).iter():
    if not c.tag.endswith("}c") or c.get("t", "n") != "n":
        continue
    v = c.find("{*}v")
    text = None if v is None else v.text
    try:
        text = float(text)
    except (TypeError, ValueError):
        pass
    stored[c.get("r")] = text
out = {}
for ref in sys.argv[2].split(","):
    c = wb.active[ref]
    v = c.value
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        v = "serial %.12g" % to_excel(v, wb.epoch)
    out[ref] = [v, c.data_type, c.number_format, c.fill.patternType, c.border.left.style, bool(c.font.strike),
                c.font.name, stored.get(ref)]
print(json.dumps(out))
)";

const QStringList Cells = {"A1", "A2", "A3", "A4", "A5", "A6"};

} // namespace

class TestSheetDocValues : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

    QJsonObject signature(const QString &file, const QStringList &cells, QString *error)
    {
        return SheetDocTest::pythonJson(SheetDocTest::openpyxlReader(QString::fromUtf8(SignatureScript)),
                                        {file, cells.join(',')}, error);
    }

private slots:
    void initTestCase()
    {
        const QString error = makeFixtures(FixtureScript);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void roleWritesChangeOnlyTheirPart_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        // Which entry of the signature the write may change (-1: none).
        QTest::addColumn<int>("changes");

        for (const char *book : {"kinds.xlsx", "kinds1904.xlsx"}) {
            QTest::addRow("%s fill", book) << book << int(Qt::BackgroundRole) << QVariant(QColor(Qt::blue)) << 3;
            QTest::addRow("%s text colour", book) << book << int(Qt::ForegroundRole) << QVariant(QColor(Qt::red))
                                                  << -1;
            QTest::addRow("%s alignment", book) << book << int(Qt::TextAlignmentRole)
                                                << QVariant(unsigned(Qt::AlignRight | Qt::AlignTop)) << -1;
            QTest::addRow("%s font", book) << book << int(Qt::FontRole) << QVariant(QFont("Arial", 13)) << 6;
        }
    }

    void roleWritesChangeOnlyTheirPart()
    {
        QFETCH(QString, book);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(int, changes);

        const QString out = path(QStringLiteral("role-%1-%2").arg(role).arg(book));
        {
            SheetDoc doc(path(book));
            QVERIFY(doc.openSheet(0));
            for (const QString &cell : Cells) {
                const Xlsx::CellReference ref(cell);
                QVERIFY2(doc.write(ref.row(), ref.column(), value, role), qPrintable(cell));
            }
            QVERIFY(doc.saveAs(out));
        }
        TABULON_VERIFY_LINT(out);
        QString error;
        const QJsonObject before = signature(path(book), Cells, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonObject after = signature(out, Cells, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &cell : Cells) {
            QJsonArray expected = before.value(cell).toArray();
            QJsonArray actual = after.value(cell).toArray();
            // A fill colour on a cell without a fill makes it solid; a pattern stays the pattern it was.
            if (changes == 3 && expected.at(3).isNull())
                expected[3] = QStringLiteral("solid");
            if (changes == 6) { // the whole font: its name, and the strike-out it does not have
                expected[5] = false;
                expected[6] = QStringLiteral("Arial");
            }
            QCOMPARE(QJsonDocument(actual).toJson(QJsonDocument::Compact),
                     QJsonDocument(expected).toJson(QJsonDocument::Compact));
        }
        if (role == Qt::BackgroundRole) {
            SheetDoc reread(out);
            QVERIFY(reread.openSheet(0));
            SHEETDOC_COMPARE_ROLE(reread.read(3, 1, Qt::BackgroundRole), QVariant(QColor(Qt::blue)));
        }
    }

    // Formulas replaced by their results, and an unmerged range filled from its first cell, keep the stored
    // serial numbers exactly.
    void valueWriteBacksKeepSerials_data()
    {
        QTest::addColumn<QString>("book");
        QTest::newRow("1900") << "kinds.xlsx";
        QTest::newRow("1904") << "kinds1904.xlsx";
    }

    void valueWriteBacksKeepSerials()
    {
        QFETCH(QString, book);
        const QString prepared = path(QStringLiteral("prepared-") + book);
        const QString cleared = path(QStringLiteral("cleared-") + book);
        {
            SheetDoc doc(path(book));
            QVERIFY(doc.openSheet(0));
            Xlsx::Worksheet *sheet = doc.currentWorksheet();
            // Formulas whose cached results are the dates and times of column A, with the same formats.
            for (int row = 4; row <= 6; ++row) {
                const Xlsx::Cell *cell = doc.m_xlsx->cellAt(row, 1);
                QVERIFY(cell);
                QVERIFY(sheet->writeFormula(row, 2, Xlsx::CellFormula(QStringLiteral("A%1").arg(row)), cell->format(),
                                            cell->value()));
            }
            // Column C: each date and time merged over two columns.
            for (int row = 4; row <= 6; ++row) {
                QVERIFY(doc.write(row, 3, doc.m_xlsx->cellAt(row, 1)->value(), doc.m_xlsx->cellAt(row, 1)->format()));
                QVERIFY(doc.mergeCells(row, 3, row, 4));
            }
            QVERIFY(doc.saveAs(prepared));
        }
        {
            SheetDoc doc(prepared);
            QVERIFY(doc.openSheet(0));
            doc.clearFormula();
            QVERIFY(doc.openSheet(0));
            QVERIFY(doc.clearMergeCells(true));
            QVERIFY(doc.saveAs(cleared));
        }
        const QStringList cells = {"A4", "B4", "C4", "D4", "A5", "B5", "C5", "D5", "A6", "B6", "C6", "D6"};
        QString error;
        const QJsonObject result = signature(cleared, cells, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (int row = 4; row <= 6; ++row) {
            const QJsonArray original = result.value(QStringLiteral("A%1").arg(row)).toArray();
            QVERIFY2(original.at(0).toString().startsWith(QLatin1String("serial")), qPrintable(original.at(0).toString()));
            for (const char *column : {"B", "C", "D"}) {
                const QJsonArray copy = result.value(QStringLiteral("%1%2").arg(QLatin1String(column)).arg(row)).toArray();
                QCOMPARE(copy.at(0).toString(), original.at(0).toString());
                QCOMPARE(copy.at(1).toString(), QStringLiteral("d")); // a date, no longer a formula
                QCOMPARE(QByteArray::number(copy.at(7).toDouble(), 'g', 17), // the very same serial number
                         QByteArray::number(original.at(7).toDouble(), 'g', 17));
            }
        }
        QVERIFY(result.value(QStringLiteral("A4")).toArray().at(7).toDouble() == 0.354);
        QVERIFY(result.value(QStringLiteral("A5")).toArray().at(7).toDouble() == 1.354);

        // Through a shown table and back, a time of day stays a time of day, below one day.
        const QString shown = path(QStringLiteral("shown-") + book);
        {
            SheetDoc doc(cleared);
            QVERIFY(doc.openSheet(0));
            QStandardItemModel model(doc.m_rows - 1, doc.m_cols);
            doc.copySheetToModel(&model);
            SheetDoc out(shown);
            QVERIFY(out.openSheet(0));
            QVERIFY(out.copySheetFromModel(&model, true));
            QVERIFY(out.save());
        }
        const QJsonObject back = signature(shown, {"A4"}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.value(QStringLiteral("A4")).toArray().at(7).toDouble(), 0.354);
    }
};

QTEST_MAIN(TestSheetDocValues)
#include "tst_sheetdoc_values.moc"

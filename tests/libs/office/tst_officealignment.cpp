// The engine's range alignment members "HorizontalAlignment" and "WrapText": what a saved file holds for each
// constant, as openpyxl reads it back, in both call forms of the two suites.
#include <QAxObject>

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

// Sets alignment and wrapping on a block through the office layer and checks the saved file with
// openpyxl, a reader independent of the engine. Each data row runs the test slot once: openpyxl
// writes a workbook, the engine changes it and saves it in place, and openpyxl reads it back. The
// rows share only the temporary folder.
class TestOfficeAlignment : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void alignmentAndWrap_data()
    {
        QTest::addColumn<int>("constant");
        QTest::addColumn<QString>("saved"); // openpyxl's horizontal alignment
        QTest::newRow("centre") << -4108 << "center";
        QTest::newRow("left") << -4131 << "left";
        QTest::newRow("right") << -4152 << "right";
        QTest::newRow("general") << 1 << "general";
        QTest::newRow("distributed") << -4117 << "distributed";
    }

    void alignmentAndWrap()
    {
        QFETCH(int, constant);
        QFETCH(QString, saved);
        // The constant keeps the rows' files apart, as in "align--4108.xlsx".
        const QString file = dir.filePath(QStringLiteral("align-%1.xlsx").arg(constant));
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "x"; ws["B2"] = 2
ws["B2"].font = Font(bold=True)
wb.save(sys.argv[1])
)"),
                       {file});
        QAxObject app(QStringLiteral("Excel.Application"));
        // Objects from querySubObject are children of their source, so they all go with `app` and
        // need no delete.
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *range = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1:B2"));
        QVERIFY(range->setProperty("HorizontalAlignment", constant));
        QVERIFY(range->setProperty("WrapText", true));
        QCOMPARE(range->property("HorizontalAlignment").toInt(), constant);
        QCOMPARE(range->property("WrapText").toBool(), true);
        // An unknown constant changes nothing.
        QVERIFY(!range->setProperty("HorizontalAlignment", 12345));
        // Saving after the refused constant lets the read below also show that 12345 left the
        // earlier alignment in place.
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", file, 51).toBool());
        book->dynamicCall("Close(Variant)", 0);

        TABULON_VERIFY_LINT(file);
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in ("A1", "B2", "C3"):
    c = ws[ref]
    print(ref, c.alignment.horizontal or "general", bool(c.alignment.wrap_text), bool(c.font.b), c.value)
)"),
                       {file});
        // For -4108 the first line is "A1 center True False x". B2 must keep its bold font and its
        // number, and C3, outside the block, must stay unformatted.
        QCOMPARE(read.output.trimmed().split('\n'),
                 (QStringList{QStringLiteral("A1 %1 True False x").arg(saved),
                              QStringLiteral("B2 %1 True True 2").arg(saved), "C3 general False False None"}));
    }
};

QTEST_MAIN(TestOfficeAlignment)
#include "tst_officealignment.moc"

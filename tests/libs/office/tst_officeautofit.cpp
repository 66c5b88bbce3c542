// AutoFit on whole rows and whole columns through the office layer, under both suites, on a workbook written by
// openpyxl: the saved heights and widths read back by openpyxl.
#include <QAxObject>
#include <officetestseam.h>

#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Row 1: 11-point texts; row 2: a 20-point text; row 3: a long text wrapped in column B (10 characters wide);
// row 4: nothing. Row 6, column C: 26 letters; D: one letter; E: a long text in a merged area; F: ten Chinese
// characters; G: ten latin letters; H: 26 letters in 20-point bold.
QString fixtureScript()
{
    return QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.styles import Alignment, Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
ws["A1"] = "x"
ws["A2"] = "big"
ws["A2"].font = Font(size=20)
ws.column_dimensions["B"].width = 10
ws["B3"] = "one two three four five six seven eight nine ten eleven twelve"
ws["B3"].alignment = Alignment(wrap_text=True)
ws["C6"] = "abcdefghijklmnopqrstuvwxyz"
ws["D6"] = "a"
ws["E5"] = "a long text that only the merged area shows"
ws.merge_cells("E5:F5")
ws["F6"] = "中文中文中文中文中文"
ws["G6"] = "abcdefghij"
ws["H6"] = "abcdefghijklmnopqrstuvwxyz"
ws["H6"].font = Font(size=20, bold=True)
wb.save(sys.argv[1])
)PY");
}

QString readScript()
{
    return QStringLiteral(R"PY(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = {}
for r in range(1, 5):
    h = ws.row_dimensions[r].height
    out["row%d" % r] = h if h is not None else 15
for c in "CDEFGH":
    index = openpyxl.utils.column_index_from_string(c)
    spans = [d for d in ws.column_dimensions.values() if d.min and d.min <= index <= d.max and d.customWidth]
    out[c] = spans[0].width if spans else 8.43
print(json.dumps(out))
)PY");
}

} // namespace

class TestOfficeAutoFit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString fixture;
    int made = 0;

private slots:
    void initTestCase()
    {
        fixture = dir.filePath(QStringLiteral("fit.xlsx"));
        TABULON_PYTHON(write, fixtureScript(), {fixture});
    }

    void init() { Office::TestSeam::reset(); }

    void fitsRowsAndColumns_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("Excel") << "Excel.Application";
        QTest::newRow("WPS") << "ket.Application";
    }

    void fitsRowsAndColumns()
    {
        QFETCH(QString, progId);
        const QString file = dir.filePath(QStringLiteral("work%1.xlsx").arg(++made));
        QVERIFY(QFile::copy(fixture, file));
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        for (int row = 1; row <= 4; ++row)
            QVERIFY(sheet->querySubObject("Rows(int)", row)->dynamicCall("AutoFit").isValid());
        for (int column = 3; column <= 8; ++column)
            QVERIFY(sheet->querySubObject("Columns(int)", column)->dynamicCall("AutoFit").isValid());
        // Only whole rows and whole columns fit.
        QVERIFY(!sheet->querySubObject("Range(const QString &)", "A1:B2")->dynamicCall("AutoFit").toBool());
        book->dynamicCall("Save()");
        book->dynamicCall("Close(Variant)", 0);

        TABULON_VERIFY_LINT(file);
        TABULON_PYTHON(read, readScript(), {file});
        const QJsonObject fit = QJsonDocument::fromJson(read.output.toUtf8()).object();
        QCOMPARE(fit.value("row1").toDouble(), 15.0);
        QCOMPARE(fit.value("row2").toDouble(), 27.75);
        const double wrapped = fit.value("row3").toDouble();
        QVERIFY2(wrapped >= 45 && std::fmod(wrapped, 15) == 0, qPrintable(QString::number(wrapped)));
        QCOMPARE(fit.value("row4").toDouble(), 15.0);

        const double letters26 = fit.value("C").toDouble();
        const double letters10 = fit.value("G").toDouble();
        QVERIFY2(letters26 > 20 && letters26 < 40, qPrintable(QString::number(letters26)));
        QVERIFY2(letters10 > 8.43 && letters10 < letters26 / 2, qPrintable(QString::number(letters10)));
        QCOMPARE(fit.value("D").toDouble(), 8.43); // never below the default
        QCOMPARE(fit.value("E").toDouble(), 8.43); // merged cells do not count
        const double chinese = fit.value("F").toDouble();
        QVERIFY2(chinese > letters10 * 1.5, qPrintable(QString::number(chinese)));
        const double large = fit.value("H").toDouble();
        QVERIFY2(large > letters26 * 1.5, qPrintable(QString::number(large)));
    }
};

QTEST_MAIN(TestOfficeAutoFit)
#include "tst_officeautofit.moc"

// The engine's range copy onto a destination of another size, as the suites paste: a destination that is a whole
// multiple of the source in both directions takes the source repeated, any other one takes it once at its
// top-left corner, and a block that would reach past the sheet's edge is refused. Read back by openpyxl.
#include <QAxObject>
#include <xlsxcellformula.h>
#include <xlsxdocument.h>

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestOfficePaste : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void pastesRepeatedOrOnce_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("cells"); // every filled cell right of column C, as openpyxl reads it

        QTest::newRow("twice each way") << "D1:G4" << true
                                        << "D1=1 E1=b F1=1 G1=b D2=3 E2==D2*2 F2=3 G2==F2*2 "
                                           "D3=1 E3=b F3=1 G3=b D4=3 E4==D4*2 F4=3 G4==F4*2";
        QTest::newRow("three times down") << "D1:E6" << true
                                          << "D1=1 E1=b D2=3 E2==D2*2 D3=1 E3=b F3=old D4=3 E4==D4*2 D5=1 E5=b "
                                             "D6=3 E6==D6*2";
        QTest::newRow("not a multiple: once") << "D1:F3" << true << "D1=1 E1=b D2=3 E2==D2*2 F3=old";
        QTest::newRow("one cell: once") << "D1" << true << "D1=1 E1=b D2=3 E2==D2*2 F3=old";
        QTest::newRow("past the last column") << "XFD1" << false << "F3=old";
    }

    void pastesRepeatedOrOnce()
    {
        QFETCH(QString, destination);
        QFETCH(bool, answer);
        QFETCH(QString, cells);

        Xlsx::Document document;
        document.addSheet(QStringLiteral("S"));
        document.write(1, 1, 1.0);
        document.write(1, 2, QStringLiteral("b"));
        document.write(2, 1, 3.0);
        document.writeFormula(2, 2, Xlsx::CellFormula(QStringLiteral("A2*2")));
        document.write(3, 6, QStringLiteral("old"));
        const QString file = dir.filePath(QStringLiteral("paste.xlsx"));
        QVERIFY(document.saveAs(file));

        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("ActiveSheet");
        QAxObject *source = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1:B2"));
        QAxObject *target = sheet->querySubObject("Range(const QString &)", destination);
        QVERIFY(source && target);
        const QVariant reply = source->dynamicCall("Copy(const QVariant &)", target->asVariant());
        QCOMPARE(reply.toBool(), answer);
        const QString saved = dir.filePath(QStringLiteral("pasted.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(" ".join("%s=%s" % (c.coordinate, c.value) for row in ws.iter_rows(min_col=4) for c in row
               if c.value is not None))
)"),
                       {saved});
        QCOMPARE(result.output.trimmed(), cells);
    }
};

QTEST_GUILESS_MAIN(TestOfficePaste)
#include "tst_officepaste.moc"

// Whole rows and whole columns in the office engine, under both suites' call forms: hiding and showing them, on
// workbooks saved for real and read back by openpyxl and the xlsx lint tool.
#include <QAxObject>
#include <officetestseam.h>
#include <xlsxdocument.h>

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestOfficeLines : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    int made = 0;

    // A workbook of one sheet "Data" with 20 x 6 numbers and rows 10 and 11 hidden.
    QString makeWorkbook()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("Data"));
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 6; ++c)
                document.write(r, c, r * 100 + c);
        document.setRowHidden(10, 11, true);
        const QString file = dir.filePath(QStringLiteral("lines%1.xlsx").arg(++made));
        return document.saveAs(file) ? file : QString();
    }

    // Writes "Hidden" as the flavour's code does: a property write (Microsoft) or "SetHidden(Variant)" (WPS, whose
    // answer tells nothing), and reads it back.
    static bool writeHidden(QAxObject *range, bool wps, bool hidden)
    {
        if (wps)
            range->dynamicCall("SetHidden(Variant)", hidden);
        else if (!range->setProperty("Hidden", hidden))
            return false;
        return range->property("Hidden") == QVariant(hidden);
    }

private slots:
    void init() { Office::TestSeam::reset(); }

    void hiddenOnWholeLines_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }

    // Rows by text and by number, columns by letters: written, read back (all, none, or some: no value), saved.
    void hiddenOnWholeLines()
    {
        QFETCH(QString, progId);
        const bool wps = progId != QLatin1String("Excel.Application");
        const QString file = makeWorkbook();
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);

        QVERIFY(writeHidden(sheet->querySubObject("Rows(const QString&)", "3:7"), wps, true));
        QVERIFY(writeHidden(sheet->querySubObject("Columns(const QString&)", "C:E"), wps, true));
        QVERIFY(writeHidden(sheet->querySubObject("Rows(int)", 11), wps, false));
        QVERIFY(writeHidden(sheet->querySubObject("Columns(const QString&)", "AA:AC"), wps, true));

        QCOMPARE(sheet->querySubObject("Rows(const QString&)", "3:7")->property("Hidden"), QVariant(true));
        QCOMPARE(sheet->querySubObject("Rows(const QString&)", "8:9")->property("Hidden"), QVariant(false));
        QVERIFY(!sheet->querySubObject("Rows(const QString&)", "2:7")->property("Hidden").isValid());
        QCOMPARE(sheet->querySubObject("Columns(const QString&)", "D:D")->property("Hidden"), QVariant(true));
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "10:10")->property("Hidden"), QVariant(true));

        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(file);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                       "rows = sorted(r for r, d in ws.row_dimensions.items() if d.hidden)\n"
                       "cols = sorted({c for d in ws.column_dimensions.values() if d.hidden"
                       " for c in range(d.min, d.max + 1)})\n"
                       "print(rows, cols, ws['D5'].value)\n",
                       {file});
        QCOMPARE(result.output.trimmed(), QString("[3, 4, 5, 6, 7, 10] [3, 4, 5, 27, 28, 29] 504"));
    }

    // Only whole rows or whole columns hide: a block of cells refuses both the read and the write, as do values
    // that are no truth value.
    void hiddenNeedsWholeLines()
    {
        const QString file = makeWorkbook();
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *block = sheet->querySubObject("Range(const QString &)", "B2:C3");
        QVERIFY(!block->setProperty("Hidden", true));
        QVERIFY(!block->property("Hidden").isValid());
        QAxObject *rows = sheet->querySubObject("Rows(const QString&)", "2:3");
        QVERIFY(!rows->setProperty("Hidden", QStringLiteral("yes")));
        QCOMPARE(rows->property("Hidden"), QVariant(false));
        QVERIFY(rows->setProperty("Hidden", 1));
        QCOMPARE(rows->property("Hidden"), QVariant(true));
    }
};

QTEST_GUILESS_MAIN(TestOfficeLines)
#include "tst_officelines.moc"

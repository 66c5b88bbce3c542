// The engine's range copy onto a destination of another size, as the suites paste: a destination that is a whole
// multiple of the source in both directions takes the source repeated, any other one takes it once at its
// top-left corner, and a block that would reach past the sheet's edge is refused. Read back by openpyxl.
#include <QAxObject>
#include <xlsxcellformula.h>
#include <xlsxdocument.h>

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

// Two data-driven tests of the range copy. Each drives the copy through QAxObject calls, saves the
// workbook and lets a Python script read the saved file, so the comparison rests on what reached
// the disk and not on what the engine says of its own state.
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
        // The script prints row by row from left to right, and the order counts because the whole
        // line is compared as one string. A formula shows two equals signs, as in E2==D2*2: one
        // from the script's pattern, one that opens the formula.
        QTest::addColumn<QString>("cells"); // every filled cell right of column C, as openpyxl reads it

        // Four by four cells for a two by two source: the block lands at D1, F1, D3 and F3. The
        // old text in F3 gives way to a 1, and each formula refers to the cell on its own left.
        QTest::newRow("twice each way") << "D1:G4" << true
                                        << "D1=1 E1=b F1=1 G1=b D2=3 E2==D2*2 F2=3 G2==F2*2 "
                                           "D3=1 E3=b F3=1 G3=b D4=3 E4==D4*2 F4=3 G4==F4*2";
        QTest::newRow("three times down") << "D1:E6" << true
                                          << "D1=1 E1=b D2=3 E2==D2*2 D3=1 E3=b F3=old D4=3 E4==D4*2 D5=1 E5=b "
                                             "D6=3 E6==D6*2";
        // Three rows and three columns do not divide by two, so only D1:E2 is written. F3 lies
        // inside the destination but outside that block and has to keep its text.
        QTest::newRow("not a multiple: once") << "D1:F3" << true << "D1=1 E1=b D2=3 E2==D2*2 F3=old";
        QTest::newRow("one cell: once") << "D1" << true << "D1=1 E1=b D2=3 E2==D2*2 F3=old";
        // XFD is the last column, so a block two columns wide does not fit. The refusal has to
        // leave the sheet untouched, without even the column that would fit.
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
        // The reference is relative: in the block copied to D1 it becomes D2, in the one at F3 it
        // becomes F4.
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
        // Saved after a refused copy too, so that the script can show nothing was written.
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


    // A block copied into an empty sheet of another workbook, then pasted over with its values (formulas to
    // results, as the split tools do), gives what the same copy gives into a sheet that already holds a cell.
    void copyIntoEmptySheetAsIntoUsedOne_data()
    {
        QTest::addColumn<bool>("mac");
        QTest::newRow("1900 dates") << false;
        QTest::newRow("1904 dates") << true;
    }

    void copyIntoEmptySheetAsIntoUsedOne()
    {
        QFETCH(bool, mac);
        const QString file = dir.filePath(QStringLiteral("block-%1.xlsx").arg(mac));
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, datetime, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
if sys.argv[2] == "1":
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
ws = wb.active
ws.title = "明细"
ws.append(["编号", "身份证号", "日期", "金额", "通过", "备注"])
for c in ws[1]:
    c.font = Font(bold=True)
ws.append(["00123", "110101199003077777", datetime.date(2024, 3, 1), 1234.5, True, "nan"])
ws.append(["00124", "110101199003078888", datetime.date(1999, 12, 31), 0.1, False, None])
ws["C2"].number_format = "yyyy-mm-dd"
ws["C3"].number_format = "yyyy-mm-dd"
ws["D2"].number_format = "0.00"
ws["F3"].fill = PatternFill("solid", fgColor="DDEBF7")
ws["F4"] = "#N/A"
ws["F4"].data_type = "e"
ws["A5"] = "外面"
wb.save(sys.argv[1])
)"),
                       {file, mac ? "1" : "0"});
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *sheet = books->querySubObject("Open(Variant)", file)->querySubObject("Sheets")->querySubObject(
            "Item(int)", 1);
        QStringList dumps;
        // The unused target comes first, so dumps.first() is the copy into the empty sheet and
        // dumps.last() the one into the used sheet.
        for (const bool used : {false, true}) {
            QAxObject *book = books->querySubObject("Add");
            QAxObject *target = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            // Z40 lies outside the H10 corner where the dump below stops, so the extra cell makes
            // the sheet a used one without showing up as a difference.
            if (used)
                target->querySubObject("Range(const QString &)", QStringLiteral("Z40"))->setProperty("Value", 1);
            QAxObject *from = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1:F4"));
            QAxObject *to = target->querySubObject("Range(const QString &)", QStringLiteral("B3:G6"));
            QVERIFY(from->dynamicCall("Copy(const QVariant &)", to->asVariant()).toBool());
            // Copy without a destination only marks the block for pasting; PasteSpecial on the
            // next line depends on it.
            QVERIFY(from->dynamicCall("Copy()").toBool());
            QVERIFY(to->dynamicCall("PasteSpecial(Variant,Variant,Variant,Variant)", -4163, -4142, false, false).toBool());
            const QString saved = dir.filePath(QStringLiteral("copied-%1-%2.xlsx").arg(mac).arg(used));
            QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
            TABULON_VERIFY_LINT(saved);
            // Cells with a style but no value are listed as well, which brings in the filled F3 of
            // the source, now at G5.
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(max_col=8, max_row=10):
    for c in row:
        if c.value is not None or c.has_style:
            print(c.coordinate, repr(c.value), c.data_type, c.number_format, c.font.b, c.fill.fgColor.rgb)
)"),
                           {saved});
            dumps.append(read.output);
        }
        // Two equal dumps could be wrong in the same way, so two cells are checked by themselves.
        // The block moves one column right and two rows down: B2 arrives at C4 still as text, F4
        // at G6 still as an error.
        QVERIFY(dumps.first().contains(QStringLiteral("C4 '110101199003077777' s")));
        QVERIFY(dumps.first().contains(QStringLiteral("G6 '#N/A' e")));
        QCOMPARE(dumps.first(), dumps.last());
    }
};

QTEST_GUILESS_MAIN(TestOfficePaste)
#include "tst_officepaste.moc"

// The engine's range Select and Activate: the sheet's saved selection and active cell, as a spreadsheet program
// and openpyxl read them back, also in a sheet with frozen panes, and the refusal off the active sheet.
#include <QAxObject>

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

// Drives the engine through QAxObject calls, saves the workbook as xlsx and compares the selection
// and active cell that openpyxl finds in the file. selectAndActivate runs once per data row on a
// workbook made by openpyxl, with sheet S active and T behind it, while everySheetKeepsItsOwn
// starts from a new workbook. Both go through selections, which reads only the saved file, so a
// test must save before calling it. The files lie in one temporary directory shared by the tests,
// hence the distinct names.
class TestOfficeSelection : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Sheet, selection and active cell of every sheet, as openpyxl reads them: "name sqref active" lines.
    QString selections(const QString &file)
    {
        // A view may hold one selection per pane. The script prefers that of the active pane,
        // counting a missing pane name as topLeft, and falls back to the first selection when none
        // matches. When Python fails, its error text is returned, so the comparison in the caller
        // shows it.
        const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    view = ws.sheet_view
    pane = view.pane.activePane if view.pane is not None else None
    chosen = [s for s in view.selection if (s.pane or "topLeft") == (pane or "topLeft")] or view.selection
    print(ws.title, chosen[0].sqref, chosen[0].activeCell)
)"),
                                                                       {file});
        return read.ok() ? read.output.trimmed() : QStringLiteral("python failed: ") + read.errors;
    }

private slots:
    void selectAndActivate_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("activate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("select a block") << false << "B2:C4" << "" << "S B2:C4 B2";
        // C3 lies within B2:C4, so the block stays and only the active cell moves.
        QTest::newRow("activate inside it") << false << "B2:C4" << "C3" << "S B2:C4 C3";
        // E7 lies outside the block, so the selection shrinks to that one cell.
        QTest::newRow("activate outside it") << false << "B2:C4" << "E7" << "S E7 E7";
        // Freezing at B3 fixes rows 1 to 2 and column A, so A1 and D9 lie in different panes; the
        // result must stand in the pane that scrolls both ways.
        QTest::newRow("frozen panes, active pane") << true << "A1" << "D9" << "S D9 D9";
    }

    void selectAndActivate()
    {
        QFETCH(bool, frozen);
        QFETCH(QString, select);
        QFETCH(QString, activate);
        QFETCH(QString, expected);
        const QString file = dir.filePath(QStringLiteral("sel-%1.xlsx").arg(QTest::currentDataTag()));
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
ws["A1"] = 1
if sys.argv[2] == "1":
    ws.freeze_panes = "B3"
wb.create_sheet("T")
wb.save(sys.argv[1])
)"),
                       {file, frozen ? "1" : "0"});
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *range = sheet->querySubObject("Range(const QString &)", select);
        QVERIFY(range->dynamicCall("Select()").toBool());
        // An empty string leaves the step out: Select alone must make the block's first cell, B2,
        // active.
        if (!activate.isEmpty())
            QVERIFY(sheet->querySubObject("Range(const QString &)", activate)->dynamicCall("Activate()").toBool());
        // Another sheet than the active one has no selection to change.
        QAxObject *other = book->querySubObject("Sheets")->querySubObject("Item(int)", 2);
        QVERIFY(!other->querySubObject("Range(const QString &)", "B2")->dynamicCall("Select()").toBool());
        QVERIFY(!other->querySubObject("Cells(int, int)", 2, 2)->dynamicCall("Activate()").toBool());
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", file, 51).toBool());
        book->dynamicCall("Close(Variant)", 0);

        TABULON_VERIFY_LINT(file);
        QCOMPARE(selections(file).split('\n').first(), expected);
        // Had either refused call on T taken effect, B2 would stand here.
        QCOMPARE(selections(file).split('\n').last(), QStringLiteral("T A1 A1"));
    }

    // Each sheet, made active in turn, keeps the selection given to it.
    void everySheetKeepsItsOwn()
    {
        const QString file = dir.filePath(QStringLiteral("each.xlsx"));
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheets = book->querySubObject("Sheets");
        sheets->querySubObject("Add");
        const QStringList cells{"C5", "F2"};
        // Counts down, so sheet 2 gets F2 first and sheet 1 gets C5 last; the later step must not
        // disturb the earlier selection.
        for (int k = 2; k >= 1; --k) {
            QAxObject *sheet = sheets->querySubObject("Item(int)", k);
            // Needed before Select, which is refused off the active sheet.
            sheet->dynamicCall("Activate");
            QAxObject *cell = sheet->querySubObject("Range(const QString &)", cells.at(k - 1));
            QVERIFY(cell->dynamicCall("Select()").toBool());
            QVERIFY(cell->dynamicCall("Activate()").toBool());
        }
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", file, 51).toBool());
        TABULON_VERIFY_LINT(file);
        const QStringList lines = selections(file).split('\n');
        QCOMPARE(lines.size(), 2);
        // The leading space rules out a block: "B2:C5 C5" would not match.
        QVERIFY2(lines.at(0).endsWith(QStringLiteral(" C5 C5")), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).endsWith(QStringLiteral(" F2 F2")), qPrintable(lines.at(1)));
    }
};

QTEST_MAIN(TestOfficeSelection)
#include "tst_officeselection.moc"

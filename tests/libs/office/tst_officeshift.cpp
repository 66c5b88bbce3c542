// Inserting and deleting whole rows and columns through the office layer, under both suites' call forms, on
// workbooks written by openpyxl and on Excel-made workbooks: the saved files read back by openpyxl with everything
// that refers to the moved cells at its moved place, and checked by the xlsx lint tool.
#include <QAxObject>
#include <officetestseam.h>
#include <xlsxcellreference.h>

#include "crosssheetbook.h"
#include "shiftscripts.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Facts = QMap<QString, QString>;

// What openpyxl reads of a workbook (readScript), as keys and values.
Facts readFacts(const QString &path)
{
    // On success the map holds one entry per line the script prints. On failure it holds the
    // single key "error" with the script's error output, so a caller has to test for that key
    // before it trusts a missing fact.
    Facts facts;
    const TestSupport::ProcessResult read = TestSupport::runPython(readScript(), {path});
    if (!read.ok()) {
        facts.insert(QStringLiteral("error"), read.errors);
        return facts;
    }
    // Splits at the first equals sign only, because formulas carry their own: a line
    // "B1==SUM(A3:A8)" gives the key "B1" and the value "=SUM(A3:A8)".
    for (const QString &line : read.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int equals = line.indexOf(QLatin1Char('='));
        facts.insert(line.left(equals), line.mid(equals + 1));
    }
    return facts;
}

} // namespace

// Each data-driven test works on a file of its own: open it through QAxObject, change lines, Save,
// Close, and only then let Python read the file. What is judged is therefore what reached the
// disk, not what the open workbook would answer. The fixtures are written once and only copied
// afterwards, so the data rows do not depend on each other's changes.
class TestOfficeShift : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString plain;
    QString edge;
    // Shared by every test that needs a fresh file name, xlsx and xls alike. It only counts up, so
    // two data rows never get the same path inside the temporary folder.
    int made = 0;

    // Returns the path of a numbered copy, or an empty string when the copy fails. QFile::copy
    // does not overwrite an existing file, which is why the counter has to move before each copy.
    QString copyOf(const QString &source)
    {
        const QString target = dir.filePath(QStringLiteral("work%1.xlsx").arg(++made));
        return QFile::copy(source, target) ? target : QString();
    }

private slots:
    // Qt Test runs this once, before the first test. The two fixtures come from one script; the
    // extra argument "edge" selects the variant used by the rows that set atEdge.
    void initTestCase()
    {
        plain = dir.filePath(QStringLiteral("plain.xlsx"));
        edge = dir.filePath(QStringLiteral("edge.xlsx"));
        TABULON_PYTHON(first, fixtureScript(), {plain});
        TABULON_PYTHON(second, fixtureScript(), {edge, QStringLiteral("edge")});
    }

    // Qt Test calls this before each data row, not just once per test function.
    void init() { Office::TestSeam::reset(); }

    // One change on a fresh copy, under each suite: its answer, then the facts openpyxl reads that it changed.
    void changeMovesWhatRefers_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("atEdge");
        QTest::addColumn<QString>("lines");   // "Rows:2:3", "Columns:A:A", "Range:2:2,5:5" or "Union:5:5,2:2"
        QTest::addColumn<QVariantList>("insert"); // empty: delete; else the arguments of "Insert(...)"
        QTest::addColumn<bool>("answer");
        QTest::addColumn<Facts>("expected");

        for (const QString progId : {"Excel.Application", "ket.Application"}) {
            // Starts a data row with progId already filled in, so the values streamed after it
            // begin at the atEdge column. The tag takes the part before the dot, "Excel" or "ket",
            // which keeps the tags of the two passes apart.
            const auto row = [&progId](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(progId.section('.', 0, 0)), name) << progId;
            };
            // Two rows go above the data, so A5:A10 becomes A3:A8 and the link moves from F12 to
            // F10. C1 refers to a cell in the deleted rows and has nothing left to follow, hence
            // #REF!.
            row("delete rows 2:3") << false << "Rows:2:3" << QVariantList() << true
                                   << Facts{{"A", "None,None,5,6,7,8,9,10,None,None,None,None"},
                                            {"B1", "=SUM(A3:A8)"},
                                            {"C1", "=#REF!*2"},
                                            {"Sheet2!A1", "=Sheet1!B5"},
                                            {"merges", "B2:C4"},
                                            {"cf", "D3:D7"},
                                            {"dv", "D3:D7"},
                                            {"picture", "E8"},
                                            {"heights", "5:30"},
                                            {"hidden", "6"},
                                            {"links", "F10"},
                                            {"names", "Data=Sheet1!$A$3:$A$8"}};
            // Both addresses mean rows as numbered before the call. Row 5 is the first row of the
            // sum, so A5:A10 loses one cell and the rest moves up by two: A6:A10 becomes A4:A8.
            // Deleting row 2 first and then the new row 5 would remove the wrong line. The red row
            // is row 5 itself, so no red is left.
            row("delete rows 2 and 5 in one call") << false << "Range:2:2,5:5" << QVariantList() << true
                                                   << Facts{{"A", "None,None,None,6,7,8,9,10,None,None,None,None"},
                                                            {"B1", "=SUM(A4:A8)"},
                                                            {"C1", "=#REF!*2"},
                                                            {"Sheet2!A1", "=Sheet1!B5"},
                                                            {"merges", "B3:C4"},
                                                            {"cf", "D4:D7"},
                                                            {"dv", "D4:D7"},
                                                            {"picture", "E8"},
                                                            {"heights", "5:30"},
                                                            {"hidden", "6"},
                                                            {"links", "F10"},
                                                            {"names", "Data=Sheet1!$A$4:$A$8"},
                                                            {"red", ""}};
            // The same two rows, named from the bottom up and joined by Union, must give the same
            // result as the single address above: the order of the areas may not matter.
            row("delete rows 5 and 2 joined by Union") << false << "Union:5:5,2:2" << QVariantList() << true
                                                       << Facts{{"A", "None,None,None,6,7,8,9,10,None,None,None,None"},
                                                                {"B1", "=SUM(A4:A8)"},
                                                                {"merges", "B3:C4"},
                                                                {"names", "Data=Sheet1!$A$4:$A$8"}};
            // Columns are named right to left here. The merge B4:C6 loses column C and slides left
            // over the deleted A, leaving A4:A6; the link passes two deleted columns, F12 to D12.
            // The name pointed wholly into column A and turns into #REF!.
            row("delete columns A and C in one call") << false << "Range:C:C,A:A" << QVariantList() << true
                                                      << Facts{{"Sheet2!A1", "=Sheet1!A7"}, {"links", "D12"},
                                                               {"merges", "A4:A6"}, {"cf", "B5:B9"}, {"dv", "B5:B9"},
                                                               {"picture", "C10"}, {"names", "Data=Sheet1!#REF!"}};
            row("delete row 2") << false << "Rows:2:2" << QVariantList() << true
                                << Facts{{"C1", "=#REF!*2"}, {"heights", "6:30"}, {"hidden", "7"},
                                         {"merges", "B3:C5"}};
            // The formula cells move too: the formula that stood in C1 is now read in B1, and it
            // still loses its reference because that pointed into column A.
            row("delete column A") << false << "Columns:A:A" << QVariantList() << true
                                   << Facts{{"Sheet2!A1", "=Sheet1!A7"}, {"B1", "=#REF!*2"}, {"links", "E12"},
                                            {"merges", "A4:B6"}, {"cf", "C5:C9"}, {"names", "Data=Sheet1!#REF!"}};
            // A deletion inside a range shrinks it instead of breaking it: B4:C6 becomes B4:C5.
            // The sum starts on the deleted row, so its start stays at A5 while its end moves from
            // A10 to A9.
            row("delete row 5 through the merge") << false << "Rows:5:5" << QVariantList() << true
                                                  << Facts{{"merges", "B4:C5"}, {"B1", "=SUM(A5:A9)"},
                                                           {"cf", "D5:D8"}};
            // Inserting at row 5 tells two cases apart. The merge B4:C6 begins above the new rows
            // and is stretched to B4:C8, while ranges that begin at row 5 move as a whole, such as
            // D5:D9 to D7:D11. The red format travels with its row from 5 to 7 and does not spread
            // to the new rows.
            row("insert rows 5:6") << false << "Rows:5:6" << QVariantList{-4121} << true
                                   << Facts{{"A", "None,None,None,None,None,None,5,6,7,8,9,10"},
                                            {"B1", "=SUM(A7:A12)"},
                                            {"merges", "B4:C8"},
                                            {"cf", "D7:D11"},
                                            {"dv", "D7:D11"},
                                            {"picture", "E12"},
                                            {"heights", "9:30"},
                                            {"hidden", "10"},
                                            {"names", "Data=Sheet1!$A$7:$A$12"},
                                            {"red", "7"}};
            // With the second argument, the new rows take their format from the row below them.
            // The red row 5 moves to 8, and the new rows 5, 6 and 7 turn red as well.
            row("insert rows 5:7 formatted from below") << false << "Rows:5:7" << QVariantList{-4121, 1} << true
                                                        << Facts{{"red", "5 6 7 8"}};
            row("insert a column at C") << false << "Columns:C:C" << QVariantList{-4161} << true
                                        << Facts{{"merges", "B4:D6"}, {"Sheet2!A1", "=Sheet1!B7"}, {"cf", "E5:E9"},
                                                 {"picture", "F10"}, {"links", "G12"}};
            // The insert would push the value in the last row off the sheet, so it must answer
            // false. The expected facts are the untouched ones, which shows that a refusal leaves
            // nothing half moved.
            row("insert with a value in the last row") << true << "Rows:5:5" << QVariantList{-4121} << false
                                                       << Facts{{"B1", "=SUM(A5:A10)"}, {"last", "edge"},
                                                                {"merges", "B4:C6"}};
        }
    }

    void changeMovesWhatRefers()
    {
        QFETCH(QString, progId);
        QFETCH(bool, atEdge);
        QFETCH(QString, lines);
        QFETCH(QVariantList, insert);
        QFETCH(bool, answer);
        QFETCH(Facts, expected);

        const QString file = copyOf(atEdge ? edge : plain);
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        // The text before the first colon picks the call form and everything after it is the
        // address, colons included: "Range:2:2,5:5" gives "Range" and "2:2,5:5".
        const QString kind = lines.section(':', 0, 0);
        const QString text = lines.section(':', 1);
        QAxObject *range = nullptr;
        // Union takes range objects, not an address, so each part is first fetched as rows of the
        // sheet and handed over as a variant.
        if (kind == "Union") {
            QList<QVariant> parts;
            for (const QString &part : text.split(','))
                parts.append(sheet->querySubObject("Rows(const QString&)", part)->asVariant());
            range = app.querySubObject("Union(QVariant, QVariant)", parts);
        } else {
            range = sheet->querySubObject(kind == "Rows"      ? "Rows(const QString&)"
                                          : kind == "Columns" ? "Columns(const QString&)"
                                                              : "Range(const QString&)",
                                          text);
        }
        QVERIFY(range);
        QVariant result;
        // An empty list stands for Delete; otherwise the number of arguments chooses the Insert
        // signature, so both the one-argument and the two-argument form are exercised.
        if (insert.isEmpty())
            result = range->dynamicCall("Delete()");
        else if (insert.size() == 1)
            result = range->dynamicCall("Insert(const int )", insert.at(0));
        else
            result = range->dynamicCall("Insert(const int , const int )", insert.at(0), insert.at(1));
        QCOMPARE(result.toBool(), answer);
        // Only under Excel.Application must Save answer true. The call stands on the left of the
        // || so that it runs for both suites; with the operands swapped, ket would skip the save
        // and the checks below would read the unchanged file.
        QVERIFY(book->dynamicCall("Save()").toBool() || progId != "Excel.Application");
        book->dynamicCall("Close(Variant)", 0);

        TABULON_VERIFY_LINT(file);
        const Facts facts = readFacts(file);
        QVERIFY2(!facts.contains("error"), qPrintable(facts.value("error")));
        // Walks the expected facts, not the ones read. The key is part of both strings so that a
        // failure names the fact. A fact that was not read compares as empty, which is also how
        // "red" with an empty value passes.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(it.key() + "=" + facts.value(it.key()), it.key() + "=" + it.value());
    }

    // Excel-made workbooks with conditional formats, validations, links, tables, pictures, charts, notes and names:
    // each of four changes on its first sheet, saved through the office layer; lint-clean, with every feature at its
    // moved place.
    void excelMadeFeaturesMove_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("remove");
        const QStringList files{"cond_format01", "data_validation01", "hyperlink01", "table01", "image01",
                                "chart_bar01", "comment01", "defined_name01", "merge_range01", "autofilter01"};
        // Four changes per workbook cover both directions, each with a delete and an insert; the
        // tag carries the file name so that a failing feature can be told at once.
        for (const QString &file : files) {
            QTest::addRow("%s: delete rows 2:3", qPrintable(file)) << file << "Rows:2:3" << true;
            QTest::addRow("%s: insert rows 5:6", qPrintable(file)) << file << "Rows:5:6" << false;
            QTest::addRow("%s: delete column B", qPrintable(file)) << file << "Columns:B:B" << true;
            QTest::addRow("%s: insert column C", qPrintable(file)) << file << "Columns:C:C" << false;
        }
    }

    void excelMadeFeaturesMove()
    {
        QFETCH(QString, file);
        QFETCH(QString, lines);
        QFETCH(bool, remove);
        // The corpus file itself is never opened for a change. It stays as the reference that the
        // check script compares the changed copy with.
        const QString original = TestSupport::excelCorpusDir() + "/" + file + ".xlsx";
        const QString work = copyOf(original);
        QVERIFY(!work.isEmpty());
        const bool rows = lines.startsWith("Rows");
        const QString text = lines.section(':', 1);
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", work);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *range = sheet->querySubObject(rows ? "Rows(const QString&)" : "Columns(const QString&)", text);
        QVERIFY(range);
        // The insert argument has to fit the lines: -4121 goes with rows and -4161 with columns,
        // as in the other tests.
        const QVariant done = remove ? range->dynamicCall("Delete()")
                                     : range->dynamicCall("Insert(const int )", rows ? -4121 : -4161);
        QVERIFY(done.toBool());
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);

        TABULON_VERIFY_LINT(work);
        // The script wants a first line and a count, both as numbers. "Rows:2:3" gives first 2 and
        // count 2; "Columns:B:B" goes through columnNumber and gives first 2 and count 1.
        const int first = rows ? text.section(':', 0, 0).toInt() : Xlsx::CellReference::columnNumber(text.section(':', 0, 0));
        const int last = rows ? text.section(':', 1).toInt() : Xlsx::CellReference::columnNumber(text.section(':', 1));
        TABULON_PYTHON(check, corpusCheckScript(),
                       {original, work, rows ? QStringLiteral("rows") : QStringLiteral("columns"),
                        QString::number(first), QString::number(last - first + 1),
                        remove ? QStringLiteral("1") : QStringLiteral("0")});
        // The script's output must be blank: whatever it prints fails the test and shows up in the
        // failure message.
        QCOMPARE(check.output.trimmed(), QString());
    }

    // An xls workbook's error cells stay errors at their moved places, and texts that merely look like errors, moved
    // onto the old places, stay texts.
    void xlsErrorsFollowLines_data()
    {
        // All rows start from one layout: an error in B5 and error-like texts in C5 and B6.
        // Deleting row 2 lifts them to B4, C4 and B5, so a text now stands where the error was.
        // Deleting row 5 takes the error away and moves the text from B6 onto its place, which
        // must not turn into an error.
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QVariantList>("insert");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delete row 2") << "Rows:2:2" << QVariantList() << "errors=B4 texts=C4,B5";
        QTest::newRow("insert rows 2:3") << "Rows:2:3" << QVariantList{-4121} << "errors=B7 texts=C7,B8";
        QTest::newRow("delete column A") << "Columns:A:A" << QVariantList() << "errors=A5 texts=B5,A6";
        QTest::newRow("insert a column at B") << "Columns:B:B" << QVariantList{-4161} << "errors=C5 texts=D5,C6";
        QTest::newRow("delete row 5 with the error") << "Rows:5:5" << QVariantList() << "errors= texts=B5";
        QTest::newRow("delete rows 2 and 4 in one call") << "Range:2:2,4:4" << QVariantList() << "errors=B3 texts=C3,B4";
    }

    void xlsErrorsFollowLines()
    {
        QFETCH(QString, lines);
        QFETCH(QVariantList, insert);
        QFETCH(QString, expected);
        const QString file = dir.filePath(QStringLiteral("marks%1.xls").arg(++made));
        // One script serves both ends: with the path alone it writes the workbook, and with the
        // extra argument "read" it reports where the errors and texts are after the save.
        TABULON_PYTHON(write, xlsErrorsScript(), {file});
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        const QString kind = lines.section(':', 0, 0);
        QAxObject *range = sheet->querySubObject(kind == "Rows"      ? "Rows(const QString&)"
                                                 : kind == "Columns" ? "Columns(const QString&)"
                                                                     : "Range(const QString&)",
                                                 lines.section(':', 1));
        QVERIFY(range);
        const QVariant done = insert.isEmpty() ? range->dynamicCall("Delete()")
                                               : range->dynamicCall("Insert(const int )", insert.at(0));
        QVERIFY(done.toBool());
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_PYTHON(read, xlsErrorsScript(), {file, QStringLiteral("read")});
        QCOMPARE(read.output.trimmed(), expected);
    }

    void otherSheetsFollowTheLines_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("insert");
        for (const QString progId : {"Excel.Application", "ket.Application"}) {
            for (const bool insert : {true, false})
                QTest::addRow("%s: %s", qPrintable(progId.section('.', 0, 0)), insert ? "insert" : "delete")
                    << progId << insert;
        }
    }

    // A row inserted or deleted on the sheet the others point at: their formulas, the name, the list validation,
    // the conditional format, the print area and the chart follow its cells.
    void otherSheetsFollowTheLines()
    {
        QFETCH(QString, progId);
        QFETCH(bool, insert);
        const QString file = dir.filePath(QStringLiteral("lists%1.xlsx").arg(++made));
        QVERIFY(CrossSheetBook::make(file));
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        // The lists that the rest of the workbook refers to are on the second sheet, so the change
        // is made there and not on the first sheet as elsewhere.
        QAxObject *lists = book->querySubObject("Sheets")->querySubObject("Item(int)", 2);
        QAxObject *row = lists->querySubObject("Rows(const QString&)", QStringLiteral("1:1"));
        // Insert is called without a direction here, unlike in the other tests; for a whole row it
        // must still succeed.
        QVERIFY((insert ? row->dynamicCall("Insert()") : row->dynamicCall("Delete()")).toBool());
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(file);
        // The same flag picks the change and the expected places. An empty string means no
        // difference; otherwise the text becomes the failure message.
        const QString wrong =
            CrossSheetBook::differences(CrossSheetBook::readBack(file), CrossSheetBook::linesOfLists(insert));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // An xls whose other sheet refers to a deleted row saves: the reference is written as the suites write a
    // reference to deleted cells of another sheet, and reads back as one.
    void xlsCrossSheetReferenceToDeletedRow()
    {
        const QString file = dir.filePath(QStringLiteral("cross%1.xls").arg(++made));
        TABULON_PYTHON(write,
                       "import sys, xlwt\n"
                       "b = xlwt.Workbook()\n"
                       "one = b.add_sheet('Sheet1')\n"
                       "two = b.add_sheet('Sheet2')\n"
                       "for r in range(3): one.write(r, 0, r + 1)\n"
                       "two.write(0, 0, xlwt.Formula('Sheet1!A2*2'))\n"
                       "two.write(1, 0, xlwt.Formula('SUM(Sheet1!A1:A3)'))\n"
                       "b.save(sys.argv[1])\n",
                       {file});
        // Both suites work on the same file in turn, so the second opens what the first saved. The
        // first pass deletes the row holding 2 and breaks Sheet1!A2; the second deletes the row
        // holding 3 and must save a formula that is already broken. The sum shrinks from A1:A3 to
        // A1:A2 and then to A1:A1.
        for (const QString office : {"Excel.Application", "ket.Application"}) {
            QAxObject app(office);
            QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
            QVERIFY(book);
            QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            QVERIFY(sheet->querySubObject("Rows(const QString&)", QStringLiteral("2:2"))->dynamicCall("Delete()").toBool());
            QVERIFY(book->dynamicCall("Save()").toBool());
            book->dynamicCall("Close(Variant)", 0);
        }
        // Opened once more so that the formulas come from the saved file and not from the workbook
        // that was changed in memory.
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *other = book->querySubObject("Sheets")->querySubObject("Item(int)", 2);
        QCOMPARE(other->querySubObject("Range(const QString &)", "A1")->property("Formula").toString(),
                 QStringLiteral("=Sheet1!#REF!*2"));
        QCOMPARE(other->querySubObject("Range(const QString &)", "A2")->property("Formula").toString(),
                 QStringLiteral("=SUM(Sheet1!A1:A1)"));
        book->dynamicCall("Close(Variant)", 0);
        // A second reader confirms it without the office layer: one row is left on the first
        // sheet, and xlrd reports the broken formula's cell as type 5, its error type.
        TABULON_PYTHON(read, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                             "print(b.sheet_by_index(0).nrows, b.sheet_by_index(1).cell(0, 0).ctype)\n", {file});
        QCOMPARE(read.output.trimmed(), QStringLiteral("1 5"));
    }

    // Only whole rows and whole columns are inserted or deleted; a block of cells refuses and nothing changes, and
    // so do blocks named together that are not all whole rows or all whole columns. An address of several blocks
    // longer than the suites take (255 characters) names nothing. Union takes two to thirty ranges of one sheet.
    void blocksAreRefused()
    {
        const QString file = copyOf(plain);
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *block = sheet->querySubObject("Range(const QString &)", "A2:B3");
        QVERIFY(!block->dynamicCall("Delete()").toBool());
        QVERIFY(!block->dynamicCall("Insert(const int )", -4121).toBool());
        QAxObject *rows = sheet->querySubObject("Rows(const QString&)", "2:3");
        // Whole rows alone are not enough: an Insert with an argument that is no accepted
        // direction is refused too.
        QVERIFY(!rows->dynamicCall("Insert(const int )", 7).toBool());
        // Mixed areas can be named, so the range must exist; it is the Delete that refuses. This
        // differs from the overlong address below, where no range is returned at all.
        for (const char *mixed : {"A2:B3,5:5", "2:2,B:B", "2:2,A1"}) {
            QAxObject *areas = sheet->querySubObject("Range(const QString &)", mixed);
            QVERIFY2(areas && !areas->dynamicCall("Delete()").toBool(), mixed);
        }
        // Fifty parts of seven characters with 49 commas make 399 characters, above the limit of
        // 255. The first 28 make 28 * 7 + 27 = 223 and are accepted, so it is the length that
        // refuses and not the use of several areas.
        QStringList many;
        for (int row = 100; row < 200; row += 2)
            many.append(QStringLiteral("%1:%1").arg(row));
        QVERIFY(!sheet->querySubObject("Range(const QString &)", many.join(',')));
        QVERIFY(sheet->querySubObject("Range(const QString &)", many.mid(0, 28).join(',')));
        QAxObject *other = book->querySubObject("Sheets")->querySubObject("Item(int)", 2);
        const QVariant row7 = sheet->querySubObject("Rows(const QString&)", "7:7")->asVariant();
        QList<QVariant> one{row7};
        QList<QVariant> twoSheets{row7, other->querySubObject("Rows(const QString&)", "7:7")->asVariant()};
        QList<QVariant> notARange{row7, other->asVariant()};
        // Tests the upper bound from both sides: 31 ranges are refused, and after one is removed
        // the remaining 30 are accepted. They are all the same row, so repeated ranges are no
        // reason to refuse.
        QList<QVariant> tooMany;
        for (int i = 0; i < 31; ++i)
            tooMany.append(row7);
        QVERIFY(!app.querySubObject("Union(QVariant)", one));
        QVERIFY(!app.querySubObject("Union(QVariant, QVariant)", twoSheets));
        QVERIFY(!app.querySubObject("Union(QVariant, QVariant)", notARange));
        QVERIFY(!app.querySubObject("Union", tooMany));
        tooMany.removeLast();
        QVERIFY(app.querySubObject("Union", tooMany));
        // A5 held 5 at the start. Had one of the refused calls still removed row 2, for example,
        // the 6 from A6 would stand here.
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "A5")->property("Value"), QVariant(5.0));
    }
};


// Runs the tests with a QCoreApplication, so they need no display; a test that brings in GUI
// classes would need another main macro.
QTEST_GUILESS_MAIN(TestOfficeShift)
#include "tst_officeshift.moc"

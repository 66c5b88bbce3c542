// Merged ranges, formulas, images, title rows and sizes.
#include "sheetdoctest.h"

#include <QTemporaryDir>
#include <QtTest>

using SheetDocTest::ErrorLog;

namespace {

// Python source that makeFixtures runs; its first argument is the directory for ranges.xlsx and
// merged.xls. Sheet order matters, because tests open "Merge" as sheet 0. openpyxl counts rows and
// columns from 1, xlwt from 0, so write_merge(1, 2, 0, 3) covers A2:D3 and col(1) is column B.
// xlwt takes row heights in twentieths of a point (600 is 30 points) and column widths in 1/256 of
// a character (256 * 20 is 20 characters). Changing a cell or size here changes expected values in
// several tests.
const char *FixtureScript = R"(
import sys, openpyxl, xlwt
from openpyxl.styles import Font, PatternFill, Alignment, Border, Side
d = sys.argv[1]

wb = openpyxl.Workbook()
m = wb.active
m.title = "Merge"
m["B2"] = "top"
m["B2"].font = Font(name="Courier New", bold=True)
m["B2"].fill = PatternFill("solid", fgColor="FFFF00")
m["B2"].alignment = Alignment(horizontal="center", vertical="center")
thin = Side(style="thin")
m["B2"].border = Border(left=thin, right=thin, top=thin, bottom=thin)
m["C3"] = "inner"

u = wb.create_sheet("Unmerge")
u["B2"] = "v"
u["B2"].font = Font(bold=True)
u.merge_cells("B2:D4")
u["F1"] = "w"
u.merge_cells("F1:G1")

t = wb.create_sheet("Titles")
for c, text in enumerate(["ID", "Name", "ID", "A", "A", "A"], 1):
    t.cell(1, c, text)
t["B3"] = "Sales"; t.merge_cells("B3:D3")
t["F3"] = "Q"; t.merge_cells("F3:F5")
t["A6"] = "Q1"; t["A7"] = "Sales"
t["B6"] = "Q1"; t["B7"] = "Sales"
t["C6"] = "Q2"; t["C7"] = "Sales"
t.row_dimensions[2].height = 25
t.column_dimensions["C"].width = 18

wb.create_sheet("Empty")
z = wb.create_sheet("Sized")
z["A1"] = 1
z.sheet_format.defaultRowHeight = 21
z.sheet_format.customHeight = True
z.sheet_format.defaultColWidth = 13.5
z.row_dimensions[2].height = 30
z.column_dimensions["B"].width = 4
wb.save(d + "/ranges.xlsx")

x = xlwt.Workbook()
s = x.add_sheet("S")
s.write_merge(1, 2, 0, 3, "wide")
s.write(0, 0, "head")
s.write(5, 5, "corner")
s.row(1).height_mismatch = True
s.row(1).height = 600
s.col(1).width = 256 * 20
x.save(d + "/merged.xls")
)";

} // namespace

// Checks SheetDoc against workbooks written by other libraries: a test opens a fixture, calls
// SheetDoc, saves under another name and has openpyxl read the result back, so a mistake shared by
// SheetDoc's reader and writer cannot hide. The two fixtures are built once and used by many
// tests, which is why changes go to new files instead of being saved over them. Documents that
// write sit in inner blocks that end before the read-back.
class TestSheetDocRanges : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

private:

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails, so the tests
    // may rely on both fixtures. An empty string from makeFixtures means success; otherwise its
    // text becomes the failure message.
    void initTestCase()
    {
        const QString error = makeFixtures(FixtureScript);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Each row pairs a range that must be refused with the tail of its report, in the order first
    // row, first column, last row, last column. A single cell is refused too, since there is
    // nothing to merge. Reversed corners are reported as given, not swapped: (3, 1, 2, 2) reads as
    // row 3 to row 2.
    void refusedRanges_data()
    {
        QTest::addColumn<Xlsx::CellRange>("range");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("one cell") << Xlsx::CellRange(1, 1, 1, 1) << "第1行第1列至第1行第1列";
        QTest::newRow("row 0") << Xlsx::CellRange(0, 1, 2, 2) << "第0行第1列至第2行第2列";
        QTest::newRow("column 0") << Xlsx::CellRange(1, 0, 2, 2) << "第1行第0列至第2行第2列";
        QTest::newRow("rows reversed") << Xlsx::CellRange(3, 1, 2, 2) << "第3行第1列至第2行第2列";
        QTest::newRow("columns reversed") << Xlsx::CellRange(1, 3, 2, 2) << "第1行第3列至第2行第2列";
    }

    void refusedRanges()
    {
        QFETCH(Xlsx::CellRange, range);
        QFETCH(QString, numbers);
        SheetDoc doc(path("ranges.xlsx"));
        // Attached before the sheet is opened, so the comparison below also proves that opening it
        // reports nothing.
        ErrorLog errors(&doc);
        QVERIFY(doc.openSheet(0));
        QVERIFY(doc.mergeCells(range)); // the refusal shows only in the report
        QCOMPARE(errors.messages(), QStringList{"合并单元格的范围无效：" + numbers});
        // The "Merge" sheet starts without merges despite its name, so an empty list shows that
        // the refused range was not recorded.
        QVERIFY(doc.mergedCells().isEmpty());
    }

    void mergeKeepsTheTopLeftFormat()
    {
        const QString out = path("merged.xlsx");
        {
            SheetDoc doc(path("ranges.xlsx"));
            ErrorLog errors(&doc);
            QVERIFY(doc.openSheet(0));
            // B2:D4 includes C3, which holds "inner", so this merge covers a cell that has text of
            // its own. The read-back expects the value and format of B2 to survive.
            QVERIFY(doc.mergeCells(2, 2, 4, 4));
            QCOMPARE(doc.mergedCells(), QList<Xlsx::CellRange>{Xlsx::CellRange(2, 2, 4, 4)});
            // The two ranges share C3:D4. An overlap returns false and reports nothing, the
            // reverse of an invalid range, which returns true and is reported.
            QVERIFY(!doc.mergeCells(3, 3, 5, 5)); // overlaps the first
            // The two ranges of the list overlap each other at B6. The call still succeeds: A6:C6
            // is merged and B6:B7 is left out without a report, so the sheet has two merges, B2:D4
            // and A6:C6.
            QVERIFY(doc.mergeCells(QList<Xlsx::CellRange>{Xlsx::CellRange(6, 1, 6, 3), Xlsx::CellRange(6, 2, 7, 2)}));
            QCOMPARE(doc.mergedCells().size(), 2);
            QVERIFY(errors.messages().isEmpty());
            QVERIFY(doc.saveAs(out));
        }
        // Runs the Python lines on the saved file and puts the JSON object they print into book.
        // The snippet finds the workbook in wb, loaded so that formula cells give their formula
        // text. The merge names are sorted so that the comparison does not depend on the order in
        // which openpyxl lists them.
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb['Merge']\n"
                           "c = ws['B2']\n"
                           "print(json.dumps({'merges': sorted(str(r) for r in ws.merged_cells.ranges),\n"
                           " 'value': c.value, 'font': c.font.name, 'bold': c.font.b, 'fill': rgb(c.fill.fgColor),\n"
                           " 'h': c.alignment.horizontal, 'border': c.border.left.style}))");
        QCOMPARE(book.value("merges").toVariant().toStringList(), QStringList({"A6:C6", "B2:D4"}));
        QCOMPARE(book.value("value").toString(), QStringLiteral("top"));
        QCOMPARE(book.value("font").toString(), QStringLiteral("Courier New"));
        QVERIFY(book.value("bold").toBool());
        QCOMPARE(book.value("fill").toString(), QStringLiteral("FFFF00"));
        QCOMPARE(book.value("h").toString(), QStringLiteral("center"));
        QCOMPARE(book.value("border").toString(), QStringLiteral("thin"));
    }

    // With fill, every cell of a former merge gets the value and format of its top-left cell;
    // without it, the covered cells stay empty.
    void unmerge_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::newRow("filled") << true;
        QTest::newRow("left empty") << false;
    }

    void unmerge()
    {
        QFETCH(bool, fill);
        // The flag becomes part of the name, so neither data row can read the file the other one
        // left behind.
        const QString out = path(QStringLiteral("unmerged-%1.xlsx").arg(fill));
        {
            SheetDoc doc(path("ranges.xlsx"));
            QVERIFY(doc.openSheet(QStringLiteral("Unmerge")));
            QVERIFY(doc.clearMergeCells(fill));
            QVERIFY(doc.mergedCells().isEmpty());
            QVERIFY(doc.saveAs(out));
        }
        // Lists the nine cells of B2:D4 row by row and then G1, ten in all. Index 0 is B2, 1 to 8
        // are the cells it covered, and 9 is G1, covered by F1:G1.
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb['Unmerge']\n"
                           "cells = [ws.cell(r, c) for r in range(2, 5) for c in range(2, 5)] + [ws['G1']]\n"
                           "print(json.dumps({'merges': len(ws.merged_cells.ranges),\n"
                           " 'values': [c.value for c in cells], 'bold': [bool(c.font.b) for c in cells]}))");
        QCOMPARE(book.value("merges").toInt(), 0);
        const QVariantList values = book.value("values").toVariant().toList();
        const QVariantList bold = book.value("bold").toVariant().toList();
        QCOMPARE(values.size(), 10);
        QCOMPARE(values.first().toString(), QStringLiteral("v"));
        // G1 belongs to a second merge, so this shows that clearMergeCells handles more than one
        // range and fills each from its own top-left cell.
        QCOMPARE(values.last().toString(), fill ? QStringLiteral("w") : QString());
        // Stops before index 9, because G1 takes after F1, which holds "w" and is not bold.
        for (int i = 1; i < 9; ++i) {
            QCOMPARE(values.at(i).toString(), fill ? QStringLiteral("v") : QString());
            if (fill)
                QVERIFY(bold.at(i).toBool());
        }
    }

    // The merges of an xls can be read but not changed: each changing call returns false and
    // reports nothing, so a caller has to look at the return value.
    void mergesNeedAnXlsxDocument()
    {
        SheetDoc doc(path("merged.xls"));
        ErrorLog errors(&doc);
        QVERIFY(doc.openSheet(0));
        // xlwt's zero-based rows 1 to 2 and columns 0 to 3 become rows 2 to 3 and columns 1 to 4
        // here.
        QCOMPARE(doc.mergedCells(), QList<Xlsx::CellRange>{Xlsx::CellRange(2, 1, 3, 4)});
        QVERIFY(!doc.mergeCells(Xlsx::CellRange(5, 1, 6, 2)));
        QVERIFY(!doc.mergeCells(QList<Xlsx::CellRange>{Xlsx::CellRange(5, 1, 6, 2)}));
        QVERIFY(!doc.unMergeCells(doc.mergedCells(), true));
        QVERIFY(!doc.clearMergeCells(true));
        QVERIFY(errors.messages().isEmpty());
    }

    void clearFormula()
    {
        const QString file = path("formulas.xlsx");
        QVERIFY(SheetDoc::createXlsx(file, {"One", "Two", "Three"}));
        {
            SheetDoc doc(file);
            // Gives each sheet 2 in A1 and =A1*3 in A2, stored with its result 6. The loop leaves
            // the last sheet, index 2, open, which the check after clearFormula relies on.
            for (int i = 0; i < 3; ++i) {
                QVERIFY(doc.openSheet(i));
                QVERIFY(doc.write(1, 1, 2, doc.m_bodyFormat));
                QVERIFY(doc.m_xlsx->writeFormula(2, 1, Xlsx::CellFormula(QStringLiteral("A1*3")), doc.m_bodyFormat, 6));
            }
            // Works on the whole workbook, not just the open sheet: the read-back finds 6 in A2 of
            // all three.
            doc.clearFormula();
            QCOMPARE(doc.m_sheetIndex, 2); // the last sheet stays open
            QVERIFY(doc.save());
        }
        SHEETDOC_READ_BACK(book, file,
                           "print(json.dumps({'values': [ws['A2'].value for ws in wb.worksheets],\n"
                           " 'borders': [ws['A2'].border.left.style for ws in wb.worksheets]}))");
        // A cell that still had its formula would read back as the text "=A1*3", so the number 6
        // proves that the formula was replaced by its result.
        QCOMPARE(book.value("values").toVariant().toList(), QVariantList({6, 6, 6}));
        // The thin border comes from m_bodyFormat, so clearing a formula must leave the cell's
        // format alone.
        QCOMPARE(book.value("borders").toVariant().toStringList(), QStringList({"thin", "thin", "thin"}));
    }

    // Formulas without stored results (as scripts write them) where formulas turn into values: clearing them in
    // place and copying a sheet by value into another workbook. What the evaluator computes is written; what it
    // cannot compute stays a formula in place, arrives empty in a copy, and is reported either way.
    void formulasWithoutResults_data()
    {
        // The formula is written to B5 of sheet "One", where A1:A3 hold 1, 2 and 3; A1 of sheet
        // "Two" holds 7. So SUM(A1:A3) gives 6, A1*2+1 gives 3 and Two!A1*10 gives 70.
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value"); // as openpyxl reads it back, JSON; empty: not computed
        // Not computed, the whole-sheet copy keeps a formula that reads only its own sheet, which goes with it.
        QTest::addColumn<bool>("copiedAsFormula");
        QTest::newRow("SUM") << "SUM(A1:A3)" << "6" << false;
        QTest::newRow("arithmetic") << "A1*2+1" << "3" << false;
        QTest::newRow("another sheet") << "Two!A1*10" << "70" << false;
        QTest::newRow("text") << "CONCATENATE(\"n\",A1)" << "\"n1\"" << false;
        QTest::newRow("error") << "1/0" << "\"#DIV/0!\"" << false;
        QTest::newRow("TEXT") << "TEXT(A1,\"0.00\")" << "\"1.00\"" << false;
        // The lookup finds 2 in A2 and returns B2, which is empty, and a formula that yields an
        // empty cell shows 0.
        QTest::newRow("VLOOKUP") << "VLOOKUP(2,A1:B3,2,FALSE)" << "0" << false;
        QTest::newRow("unknown function") << "NOSUCH(A1)" << "" << true;
        QTest::newRow("unknown function of another sheet") << "NOSUCH(Two!A1)" << "" << false;
        // A sheet prefix alone does not rule out keeping the formula: One! is the sheet being
        // copied, so the reference still holds in the copy.
        QTest::newRow("unknown function naming its own sheet") << "NOSUCH(One!A1)" << "" << true;
        // A defined name belongs to the workbook, not to the sheet, so the copied sheet cannot
        // count on it and the cell arrives empty.
        QTest::newRow("defined name") << "SUM(prices)" << "" << false;
        // The exclamation mark is inside a quoted text and names no sheet, so the formula still
        // counts as reading only its own sheet.
        QTest::newRow("sheet mark inside a text") << "NOSUCH(\"Two!A1\",A1)" << "" << true;
        // 1E5 and true look much like a cell reference and a name. Taking either for a defined
        // name would wrongly leave the copied cell empty.
        QTest::newRow("exponent, boolean, columns of a range") << "NOSUCH(1E5,true,SUM($A:A),$B$2)" << "" << true;
        // One name is enough to drop the formula, even next to a plain cell reference.
        QTest::newRow("defined name beside a cell") << "NOSUCH(A1,price_2)" << "" << false;
        // Every form an argument takes: the formula is named whatever it reads, and kept when it reads nothing
        // but its own sheet. B5 lies in $A:B and 5:5, which makes those formulas read themselves.
        const struct
        {
            const char *name, *formula;
            // Becomes the copiedAsFormula column. The value column is empty for all these rows,
            // since each formula contains a function the evaluator does not know.
            bool kept;
        } unknownCalls[] = {
            {"all forms together", "NOSUCH(1E5,true,$A$1,$A:B)", true},
            {"exponent with sign", "NOSUCH(1.5E+3,2e-1)", true},
            {"boolean", "NOSUCH(FALSE)", true},
            {"absolute block", "NOSUCH($A$1:$A$3)", true},
            {"whole columns around itself", "NOSUCH($A:B)", true},
            {"whole rows", "NOSUCH($1:$3)", true},
            {"whole row around itself", "NOSUCH(5:5)", true},
            {"block of another sheet", "NOSUCH(Two!A1:B2)", false},
            {"quoted other sheet, whole column", "NOSUCH('Two'!$A:$A)", false},
            {"text with commas and parentheses", "NOSUCH(\"a,b(c)\",A1)", true},
            {"nested calls", "NOSUCH(SUM(A1,MAX(A2:A3)))", true},
            {"inside a known function", "SUM(A1,NOSUCH(A2))", true},
            {"array constant", "NOSUCH({1,2;3,4})", true},
            {"array constant of every kind", "NOSUCH({1,\"a\";TRUE,#N/A})", true},
            {"name", "NOSUCH(prices)", false},
            {"errors", "NOSUCH(#N/A,#DIV/0!,#REF!)", true},
        };
        // The table's names and formulas are string literals, so the data rows do not depend on
        // the local array after this function returns.
        for (const auto &call : unknownCalls)
            QTest::newRow(call.name) << call.formula << "" << call.kept;
    }

    void formulasWithoutResults()
    {
        QFETCH(QString, formula);
        QFETCH(QString, value);
        QFETCH(bool, copiedAsFormula);
        const QString file = path("noresult.xlsx");
        // Every data row uses the same three file names, so the files of the previous row are
        // removed first.
        QFile::remove(file);
        QVERIFY(SheetDoc::createXlsx(file, {"One", "Two"}));
        {
            SheetDoc doc(file);
            // "Two" is filled first so that "One" is the open sheet afterwards; the A1:A3 values
            // and the formula below go to the current sheet.
            QVERIFY(doc.openSheet(1));
            QVERIFY(doc.write(1, 1, 7, doc.m_bodyFormat));
            QVERIFY(doc.openSheet(0));
            for (int row = 1; row <= 3; ++row)
                QVERIFY(doc.write(row, 1, row, doc.m_bodyFormat));
            // Goes through the worksheet to pass an invalid QVariant as the result, which leaves
            // the formula without a stored one. Row 5, column 2 is B5, the cell the warnings name.
            QVERIFY(doc.m_xlsx->currentWorksheet()->writeFormula(5, 2, Xlsx::CellFormula(formula), Xlsx::Format(),
                                                                 QVariant()));
            QVERIFY(doc.save());
        }
        // An empty expected value marks a formula the evaluator cannot compute; warnings and
        // read-backs below branch on it.
        const bool computed = !value.isEmpty();
        const QString cleared = path("cleared.xlsx");
        const QString copied = path("copied.xlsx");
        QFile::remove(cleared);
        QFile::remove(copied);
        QVERIFY(SheetDoc::createXlsx(copied, {"Base"}));
        {
            SheetDoc doc(file);
            QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
            SheetDoc target(copied);
            QSignalSpy copyWarnings(&target, &SheetDoc::signExcelWarning);
            // The copy has to come before clearFormula, which changes the same source document and
            // would leave no computable formula to copy. The warnings about the copy come from the
            // target, although their text names the source file.
            QVERIFY(target.addSheetCopy(&doc, QStringLiteral("One"), QStringLiteral("One")));
            QVERIFY(target.save());
            // A formula kept without a result is also named by the save, which asks for a recalculation on opening.
            QCOMPARE(copyWarnings.size(), computed ? 0 : copiedAsFormula ? 2 : 1);
            // The copy warns first and the save second, so index 1 is the save's message; it names
            // the target file and the cell as One!B5.
            if (!computed && copiedAsFormula)
                QCOMPARE(copyWarnings.at(1).at(0).toString(),
                         QStringLiteral("【copied.xlsx】的公式无法计算，结果可能已过期：One!B5"));
            if (!computed)
                QCOMPARE(copyWarnings.at(0).at(0).toString(),
                         QStringLiteral("文件【noresult.xlsx】工作表【One】单元格B5的公式“=%1”没有保存的结果，也无法计算，")
                                 .arg(formula)
                             + (copiedAsFormula ? QStringLiteral("保留公式") : QStringLiteral("复制为空单元格")));
            // Drops anything the source document signalled so far, so that the next count belongs
            // to clearFormula alone.
            warnings.clear();
            doc.clearFormula();
            QCOMPARE(warnings.size(), computed ? 0 : 1);
            // In place the formula is kept whatever it reads, so even NOSUCH(Two!A1), which
            // arrives empty in the copy, ends with the "kept" wording here.
            if (!computed)
                QVERIFY(warnings.at(0).at(0).toString().endsWith(QStringLiteral("保留公式")));
            QVERIFY(doc.saveAs(cleared));
        }
        {
        SHEETDOC_READ_BACK(inPlace, cleared,
                           "print(json.dumps({'B5': wb['One']['B5'].value, 'type': wb['One']['B5'].data_type}))");
        // An error result is an error value, not its text.
        QCOMPARE(inPlace.value("type").toString() == QLatin1String("e"), value.startsWith(QLatin1String("\"#")));
        // Comparing JSON text keeps types apart: the number 6 gives {"B5":6}, the text 6 would
        // give {"B5":"6"}. Quotes inside a kept formula are escaped to match. QString(formula)
        // makes a copy because replace() changes its string, and formula is needed again below.
        QCOMPARE(QJsonDocument(QJsonObject{{"B5", inPlace.value("B5")}}).toJson(QJsonDocument::Compact),
                 QStringLiteral("{\"B5\":%1}").arg(computed ? value : QStringLiteral("\"=") + QString(formula).replace("\"", "\\\"") + "\"").toUtf8());
        }
        SHEETDOC_READ_BACK(copy, copied,
                           "print(json.dumps({'B5': wb['One']['B5'].value, 'type': wb['One']['B5'].data_type}))");
        QCOMPARE(copy.value("type").toString() == QLatin1String("e"), value.startsWith(QLatin1String("\"#")));
        const QString kept = QStringLiteral("\"=") + QString(formula).replace("\"", "\\\"") + "\"";
        // The copy has three outcomes: the computed value, the formula if it reads only its own
        // sheet, or null for an empty cell. For SUM(prices) the expected text is {"B5":null}.
        QCOMPARE(QJsonDocument(QJsonObject{{"B5", copy.value("B5")}}).toJson(QJsonDocument::Compact),
                 QStringLiteral("{\"B5\":%1}")
                     .arg(computed ? value : copiedAsFormula ? kept : QStringLiteral("null"))
                     .toUtf8());
    }

    // The xlsx working copy of an xls written by xlwt (which stores no results) keeps the formulas, each with the
    // result the evaluator computes; one it cannot compute keeps its formula and is reported.
    void xlsWorkingCopyKeepsFormulas()
    {
        const QString xls = path("xlwt-formulas.xls");
        // A1:A3 of S hold 1, 2 and 3, and A1 of T holds 10. B1 therefore computes to 6, B2 to 2 *
        // 10 = 20 and B3 to "n3", while GETPIVOTDATA in B4 is the one the evaluator cannot
        // compute.
        TABULON_PYTHON(made, QStringLiteral("import sys, xlwt\n"
                                            "b = xlwt.Workbook(); s = b.add_sheet('S'); t = b.add_sheet('T')\n"
                                            "for r in range(3): s.write(r, 0, r + 1)\n"
                                            "t.write(0, 0, 10)\n"
                                            "s.write(0, 1, xlwt.Formula('SUM(A1:A3)'))\n"
                                            "s.write(1, 1, xlwt.Formula('A2*T!A1'))\n"
                                            "s.write(2, 1, xlwt.Formula('\"n\"&A3'))\n"
                                            "s.write(3, 1, xlwt.Formula('GETPIVOTDATA(\"x\",A1:A3)'))\n"
                                            "b.save(sys.argv[1])\n"),
                       {xls});
        const QString xlsx = path("xlwt-formulas.xlsx");
        QFile::remove(xlsx);
        {
            SheetDoc doc(xls);
            QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
            // Saving the xls under an xlsx name converts it; the formulas are evaluated on the
            // way, and the single warning is for B4.
            QVERIFY(doc.saveAs(xlsx));
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.at(0).at(0).toString().contains(QStringLiteral("单元格B4的公式“=GETPIVOTDATA(\"x\",A1:A3)”")));
        }
        // openpyxl gives either formulas or stored results, depending on how a file is loaded, so
        // the file is opened a second time with data_only. Each pair is the formula followed by
        // its stored result; null for B4 means that no result was stored.
        SHEETDOC_READ_BACK(book, xlsx,
                           "values = openpyxl.load_workbook(sys.argv[1], data_only=True)['S']\n"
                           "ws = wb['S']\n"
                           "print(json.dumps({'cells': [[ws.cell(r, 2).value, values.cell(r, 2).value] "
                           "for r in range(1, 5)]}, ensure_ascii=False))");
        QCOMPARE(QString::fromUtf8(QJsonDocument(book.value("cells").toArray()).toJson(QJsonDocument::Compact)),
                 QStringLiteral("[[\"=SUM(A1:A3)\",6],[\"=A2*T!A1\",20],[\"=\\\"n\\\"&A3\",\"n3\"],"
                                "[\"=GETPIVOTDATA(\\\"x\\\",A1:A3)\",null]]"));
    }

    // An xls read directly, whose formulas xlwt stored with an empty text result, copied into an xlsx workbook: each
    // formula arrives as the value it computes (from another sheet too; an error as that error). One the evaluator
    // cannot compute arrives as the formula when its whole sheet is copied in place and it reads only that sheet,
    // else empty; each of those is a warning.
    void xlsSourceCopiesComputeFormulas()
    {
        const QString xls = path("xlwt-copy.xls");
        // B4, B5 and B6 cannot be computed and differ in what they read: the own sheet without a
        // prefix, the other sheet T, and the own sheet by its name S.
        TABULON_PYTHON(made, QStringLiteral("import sys, xlwt\n"
                                            "b = xlwt.Workbook(); s = b.add_sheet('S'); t = b.add_sheet('T')\n"
                                            "for r in range(3): s.write(r, 0, r + 1)\n"
                                            "t.write(0, 0, 10)\n"
                                            "s.write(0, 1, xlwt.Formula('SUM(A1:A3)'))\n"
                                            "s.write(1, 1, xlwt.Formula('A2*T!A1'))\n"
                                            "s.write(2, 1, xlwt.Formula('1/0'))\n"
                                            "s.write(3, 1, xlwt.Formula('GETPIVOTDATA(\"x\",A1:A3)'))\n"
                                            "s.write(4, 1, xlwt.Formula('GETPIVOTDATA(\"x\",T!A1:A3)'))\n"
                                            "s.write(5, 1, xlwt.Formula('GETPIVOTDATA(\"x\",S!A1:A3)'))\n"
                                            "b.save(sys.argv[1])\n"),
                       {xls});
        const QString out = path("xlwt-copy.xlsx");
        QFile::remove(out);
        QVERIFY(SheetDoc::createXlsx(out, {"part"}));
        QStringList said;
        {
            SheetDoc source(xls);
            QVERIFY(source.openSheet(QStringLiteral("S")));
            SheetDoc target(out);
            QSignalSpy warnings(&target, &SheetDoc::signExcelWarning);
            QVERIFY(target.openSheet(0));
            // Copies A1:B6 to row 2, column 1, so everything lands one row lower: B1 arrives in B2
            // and B6 in B7.
            QVERIFY(target.copyPartFromExcel(&source, Xlsx::CellRange(1, 1, 6, 2), 2, 1, true));
            QVERIFY(target.addSheetCopy(&source, QStringLiteral("S"), QStringLiteral("S")));
            QVERIFY(target.save());
            for (const QList<QVariant> &warning : warnings) {
                const QString text = warning.at(0).toString();
                // Cuts off the text before the cell name. section() runs from field 1 to the end,
                // so the second 单元格 in 复制为空单元格 stays in the result. The save's warning does not
                // contain that word and is taken whole.
                said.append(text.contains(QStringLiteral("单元格")) ? text.section(QStringLiteral("单元格"), 1) : text);
            }
        }
        // Three messages come from the part copy, three from the sheet copy and one from the save.
        // The part copy empties all three cells, even those that read only S, because their cells
        // move. The names are those of the source: B4 is reported although its copy lands in B5.
        // The save lists the two formulas that were kept.
        QCOMPARE(said, (QStringList{"B4的公式“=GETPIVOTDATA(\"x\",A1:A3)”没有保存的结果，也无法计算，复制为空单元格",
                                    "B5的公式“=GETPIVOTDATA(\"x\",T!A1:A3)”没有保存的结果，也无法计算，复制为空单元格",
                                    "B6的公式“=GETPIVOTDATA(\"x\",S!A1:A3)”没有保存的结果，也无法计算，复制为空单元格",
                                    "B4的公式“=GETPIVOTDATA(\"x\",A1:A3)”没有保存的结果，也无法计算，保留公式",
                                    "B5的公式“=GETPIVOTDATA(\"x\",T!A1:A3)”没有保存的结果，也无法计算，复制为空单元格",
                                    "B6的公式“=GETPIVOTDATA(\"x\",S!A1:A3)”没有保存的结果，也无法计算，保留公式",
                                    "【xlwt-copy.xlsx】的公式无法计算，结果可能已过期：S!B4 S!B6"}));
        // The part is read from row 2 to row 7 because of its shift, the sheet copy from row 1 to
        // row 6. openpyxl gives an empty cell the type "n", so ["n", null] below means empty.
        SHEETDOC_READ_BACK(book, out,
                           "def cells(ws, rows):\n"
                           "    return [[ws.cell(r, 2).data_type, ws.cell(r, 2).value] for r in rows]\n"
                           "print(json.dumps({'part': cells(wb['part'], range(2, 8)), 'S': cells(wb['S'], range(1, 7))}))");
        QCOMPARE(QString::fromUtf8(QJsonDocument(book.value("part").toArray()).toJson(QJsonDocument::Compact)),
                 QStringLiteral("[[\"n\",6],[\"n\",20],[\"e\",\"#DIV/0!\"],[\"n\",null],[\"n\",null],[\"n\",null]]"));
        QCOMPARE(QString::fromUtf8(QJsonDocument(book.value("S").toArray()).toJson(QJsonDocument::Compact)),
                 QStringLiteral("[[\"n\",6],[\"n\",20],[\"e\",\"#DIV/0!\"],"
                                "[\"f\",\"=GETPIVOTDATA(\\\"x\\\",A1:A3)\"],[\"n\",null],"
                                "[\"f\",\"=GETPIVOTDATA(\\\"x\\\",S!A1:A3)\"]]"));
    }

    void images()
    {
        SheetDoc source(TestSupport::testDataDir() + QStringLiteral("/sheetdoc/pictures.xlsx"));
        // Without an open sheet the list is empty; it does not fall back to the first sheet.
        QVERIFY(source.getImageInfoList().isEmpty()); // no sheet open
        QVERIFY(source.openSheet(QStringLiteral("Pictures")));
        const QList<ImageInfo> found = source.getImageInfoList();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).image.size(), QSize(20, 10));
        QCOMPARE(found.at(0).image.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(found.at(0).anchor[0], 2); // from B2
        QCOMPARE(found.at(0).anchor[1], 2);
        QCOMPARE(found.at(1).image.size(), QSize(8, 8));
        QCOMPARE(found.at(1).anchor[0], 5);
        QCOMPARE(found.at(1).anchor[1], 5);

        const QString out = path("pictures.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"A", "B"}));
        {
            SheetDoc target(out);
            // The pictures end up on sheet index 1, "B", as the counts 0 and 2 below show. No
            // sheet of the target was opened before, yet the list in the next line is filled, so
            // the copy leaves one open.
            QVERIFY(target.copyImagesFromXlsx(&source, 1, 1));
            QCOMPARE(target.getImageInfoList().size(), 2);
            SheetDoc xls(path("merged.xls"));
            // An xls cannot serve as the source of pictures; the call returns false.
            QVERIFY(!target.copyImagesFromXlsx(&xls, 0, 0));
        }
        // The test calls no save on the target, so these counts also show that the copied pictures
        // reach the file without one.
        SHEETDOC_READ_BACK(book, out, "print(json.dumps({'counts': [len(ws._images) for ws in wb.worksheets]}))");
        QCOMPARE(book.value("counts").toVariant().toList(), QVariantList({0, 2}));
    }

    void titles()
    {
        SheetDoc doc(path("ranges.xlsx"));
        QVERIFY(doc.openSheet(QStringLiteral("Titles")));
        QCOMPARE(doc.headList(), QStringList({"ID", "Name", "ID", "A", "A", "A"}));
        // The column comes first, then the row: column 2 of row 1 is "Name".
        QCOMPARE(doc.headText(2, 1), QStringLiteral("Name"));
        // Of several equal titles the first column wins: "ID" is in columns 1 and 3 and gives 1.
        // The match is case-sensitive, so "id" gives -1.
        QCOMPARE(doc.headNumb(QStringLiteral("ID")), 1);
        QCOMPARE(doc.headNumb(QStringLiteral("id")), -1);
        QCOMPARE(doc.headNumb(QStringLiteral("Sales"), 3), 2);
        // The arguments are first row, last row, first column, last column. A repeated title gets
        // a number that starts at 3: the second "ID" becomes "ID3", and of three "A" titles the
        // later two become "A3" and "A4".
        QCOMPARE(doc.getHorHeadList(1, 1, 1, 3), QList<QStringList>({{"ID"}, {"Name"}, {"ID3"}}));
        QCOMPARE(doc.getHorHeadList(1, 1, QVector<int>{4, 5, 6}), QList<QStringList>({{"A"}, {"A3"}, {"A4"}}));
        // With two title rows, a column repeats only if both texts do. Column 2 equals column 1,
        // so both its parts get the number. Column 3 shares "Sales" but has "Q2" above it and
        // stays as it is.
        QCOMPARE(doc.getHorHeadList(6, 7, 1, 3),
                 QList<QStringList>({{"Q1", "Sales"}, {"Q13", "Sales3"}, {"Q2", "Sales"}}));
        // Merged titles repeat in every column they cover.
        QCOMPARE(doc.getHorHeadList(3, 3, 2, 4), QList<QStringList>({{"Sales"}, {"Sales3"}, {"Sales4"}}));
    }

    // readBeforeSpan gives the text of the merge's top-left cell from anywhere in the merge.
    // readBeforeColSpan finds it only in the same column: in B3:D3 column 3 gives nothing, while
    // F5 in F3:F5 still gives "Q". Cells outside merges give their own text, or an empty one.
    void readThroughMerges_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("colSpan");
        QTest::newRow("inside a row merge") << 3 << 3 << "Sales" << "";
        QTest::newRow("top-left of a row merge") << 3 << 2 << "Sales" << "Sales";
        QTest::newRow("inside a column merge") << 5 << 6 << "Q" << "Q";
        QTest::newRow("outside every merge") << 9 << 9 << "" << "";
        QTest::newRow("own text") << 1 << 2 << "Name" << "Name";
    }

    void readThroughMerges()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, span);
        QFETCH(QString, colSpan);
        SheetDoc doc(path("ranges.xlsx"));
        QVERIFY(doc.openSheet(QStringLiteral("Titles")));
        QCOMPARE(doc.readBeforeSpan(row, col).toString(), span);
        QCOMPARE(doc.readBeforeColSpan(row, col).toString(), colSpan);
    }

    void xlsReadThroughMergesAndSizes()
    {
        SheetDoc doc(path("merged.xls"));
        QVERIFY(doc.openSheet(0));
        // D3 lies in the merge A2:D3, whose text is in A2. Column 4 does not hold that cell, so
        // the column-only read in the next line is empty.
        QCOMPARE(doc.readBeforeSpan(3, 4).toString(), QStringLiteral("wide"));
        QCOMPARE(doc.readBeforeColSpan(3, 4).toString(), QString());
        QCOMPARE(doc.rowHeight(2), 30.0);
        QCOMPARE(doc.rowHeight(4), 12.75); // the sheet's default height
        QCOMPARE(doc.columnWidth(2), 20.0);
        QVERIFY(doc.columnWidth(1) >= 6);
        // As with merges, sizes and titles of an xls can be read but not set.
        QVERIFY(!doc.setRowHeight(2, 40));
        QVERIFY(!doc.setColumnWidth(2, 40));
        QVERIFY(!doc.setHead(QStringList{"x"}));
    }

    // Rows and columns without a size of their own have the sheet's default size; sizes of their own are kept,
    // but never below 12 points and 6 characters.
    void defaultSizes_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        // Index 20 serves as both row and column; neither has a size of its own on this sheet, so
        // both fall back to the sheet's defaults.
        QTest::newRow("sheet defaults") << "Sized" << 20 << 21.0 << 13.5;
        // Row 2 keeps its 30 points, while column B, stated as 4 wide, is raised to the minimum of
        // 6.
        QTest::newRow("sizes of their own") << "Sized" << 2 << 30.0 << 6.0;
        QTest::newRow("no defaults stated") << "Empty" << 3 << 15.0 << 8.43;
    }

    void defaultSizes()
    {
        QFETCH(QString, sheet);
        QFETCH(int, index);
        QFETCH(double, height);
        QFETCH(double, width);
        SheetDoc doc(path("ranges.xlsx"));
        QVERIFY(doc.openSheet(sheet));
        QCOMPARE(doc.rowHeight(index), height);
        QCOMPARE(doc.columnWidth(index), width);
    }

    void sizes()
    {
        const QString out = path("sizes.xlsx");
        {
            SheetDoc doc(path("ranges.xlsx"));
            QVERIFY(doc.openSheet(QStringLiteral("Titles")));
            QCOMPARE(doc.rowHeight(2), 25.0);
            QCOMPARE(doc.rowHeight(9), 15.0); // no height of its own: the sheet's default
            QCOMPARE(doc.columnWidth(3), 18.0);
            QVERIFY(doc.columnWidth(9) >= 6.0);
            QVERIFY(doc.setRowHeight(9, 33));
            // A width below the minimum is not refused: the call succeeds and 6 is what reads
            // back.
            QVERIFY(doc.setColumnWidth(9, 3));
            QCOMPARE(doc.columnWidth(9), 6.0); // never narrower than 6
            // Writes the titles to row 10 from column 1 on. The overload in the next line sets a
            // single title, column first and row last, so column 4 between them stays empty and
            // reads back as an empty string.
            QVERIFY(doc.setHead(QStringList{"x", "y", "z"}, 10));
            QVERIFY(doc.setHead(5, QStringLiteral("w"), 10));
            QVERIFY(doc.saveAs(out));
        }
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb['Titles']\n"
                           "c = ws['A10']\n"
                           "print(json.dumps({'height': ws.row_dimensions[9].height,\n"
                           " 'titles': [ws.cell(10, i).value for i in range(1, 6)], 'font': c.font.name,\n"
                           " 'bold': c.font.b, 'size': c.font.sz, 'h': c.alignment.horizontal,\n"
                           " 'v': c.alignment.vertical, 'border': c.border.top.style}))");
        // The height set on row 9 must be in the file, not just in the open document.
        QCOMPARE(book.value("height").toDouble(), 33.0);
        QCOMPARE(book.value("titles").toVariant().toStringList(), QStringList({"x", "y", "z", "", "w"}));
        QCOMPARE(book.value("font").toString(), QStringLiteral("宋体"));
        QVERIFY(book.value("bold").toBool());
        QCOMPARE(book.value("size").toDouble(), 11.0);
        QCOMPARE(book.value("h").toString(), QStringLiteral("center"));
        QCOMPARE(book.value("v").toString(), QStringLiteral("center"));
        QCOMPARE(book.value("border").toString(), QStringLiteral("thin"));

        SheetDoc csv(path("sizes.csv"));
        // A csv has no place for sizes, so the reads give the minimums, 12 points and 6
        // characters, and setting one fails.
        QCOMPARE(csv.rowHeight(1), 12.0);
        QCOMPARE(csv.columnWidth(1), 6.0);
        QVERIFY(!csv.setRowHeight(1, 20));

        SheetDoc empty(path("ranges.xlsx"));
        QVERIFY(empty.openSheet(QStringLiteral("Empty")));
        // A sheet without cells has no titles, so the list is empty and a search for a column
        // gives -1.
        QVERIFY(empty.headList().isEmpty());
        QCOMPARE(empty.headNumb(QString()), -1);
    }
};

// Supplies main(), which creates the application object and runs the slots. The .moc include has
// to follow the class: Q_OBJECT is used in a .cpp file here, so the code moc generates for it must
// be compiled as part of this source.
QTEST_MAIN(TestSheetDocRanges)
#include "tst_sheetdoc_ranges.moc"

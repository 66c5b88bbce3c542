// Inserting and deleting whole rows and columns in the xlsx library: how formula texts are rewritten (quoted text,
// function names, sheet names, whole lines, absolute parts, other sheets), shared formulas split into their
// members' own texts, the refusal of an insertion that would push a value off the sheet, and several blocks deleted
// at once leaving the workbook that deleting them one by one leaves; formula texts under a copy that rearranges
// lines.
#include "testsupport.h"

#include <xlsxcell.h>
#include <xlsxdocument.h>
#include <xlsxformulatext.h>
#include <xlsxlines.h>
#include <xlsxworksheet.h>

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Each value fixes both the kind of change and its lines: rows 2 and 3 deleted, two rows inserted
// at row 5, column B deleted, one column inserted at C. The expected texts in formulaTexts_data
// and the cell offsets in formulaTexts are worked out from these numbers, so they have to change
// together with apply.
enum class Change { DeleteRows23, InsertRows5x2, DeleteColumnB, InsertColumnC };

bool apply(Xlsx::Worksheet *sheet, Change change)
{
    // The arguments after the sheet are a first line and a count, not a first and last line: (2,
    // 2) removes rows 2 and 3.
    switch (change) {
    case Change::DeleteRows23:
        return Xlsx::removeRows(sheet, 2, 2);
    case Change::InsertRows5x2:
        return Xlsx::insertRows(sheet, 5, 2);
    case Change::DeleteColumnB:
        return Xlsx::removeColumns(sheet, 2, 1);
    case Change::InsertColumnC:
        return Xlsx::insertColumns(sheet, 3, 1);
    }
    // Every enumerator returns above, so this is reached only by a value outside them; false then
    // fails the caller's QVERIFY.
    return false;
}

// The index is the sheet's position in the workbook, counted from 0, so it depends on the order of
// the addSheet calls. The cast gives null for a sheet that is not a worksheet.
Xlsx::Worksheet *sheetOf(Xlsx::Document &document, int index)
{
    return dynamic_cast<Xlsx::Worksheet *>(document.workbook()->sheet(index));
}

// A sheet of numbers and formulas with what follows lines: formulas on both sheets naming cells, blocks, whole rows
// and whole columns, merges across the blocks deleted, conditional formats and validations on several ranges, a
// link, a filter with criteria, a frozen pane and a selection, page breaks, sizes and hidden lines, a defined
// name, notes, a picture, a chart and a table.
const char *const MakeLinesBook = R"PY(
import sys, io
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.pagebreak import Break
from openpyxl.worksheet.table import Table
from PIL import Image as Picture
wb = Workbook()
ws = wb.active
ws.title = "Data"
for r in range(1, 31):
    for c in range(1, 9):
        ws.cell(r, c, r * 100 + c)
for r in range(1, 31, 3):
    ws.cell(r, 10, "=A%d+$B$%d+SUM(C%d:D%d)+SUM(%d:%d)+SUM(E:F)" % (r, r + 1, r, r + 4, r + 1, r + 2))
ws["K1"] = "=SUM(A2:A12)+SUM(A5:H5)+COUNT(3:9)+$A$30"
ws.merge_cells("B4:C7")
ws.merge_cells("E9:F9")
ws.merge_cells("G12:H14")
ws.conditional_formatting.add("A2:A9 C11:D20", CellIsRule(operator="greaterThan", formula=["$A$6"],
                              fill=PatternFill("solid", fgColor="FFFF00")))
dv = DataValidation(type="whole", operator="between", formula1="$A$3", formula2="$A$20")
dv.add("D2:D6")
dv.add("F9:F9")
ws.add_data_validation(dv)
ws["H20"].hyperlink = "#Data!A5"
ws.auto_filter.ref = "A1:H25"
ws.auto_filter.add_filter_column(1, ["302"])
ws.auto_filter.add_filter_column(4, ["505"])
ws.freeze_panes = "C4"
ws.sheet_view.selection[-1].activeCell = "E6"
ws.sheet_view.selection[-1].sqref = "E6:F9"
ws.row_breaks.append(Break(id=5)); ws.row_breaks.append(Break(id=12))
ws.col_breaks.append(Break(id=2)); ws.col_breaks.append(Break(id=5))
ws.row_dimensions[6].height = 30
ws.row_dimensions[10].hidden = True
ws.column_dimensions["D"].width = 25
ws.column_dimensions["F"].hidden = True
ws["C9"].comment = Comment("note", "me")
ws["A3"].comment = Comment("gone", "me")
png = io.BytesIO()
Picture.new("RGB", (20, 10), (0, 128, 255)).save(png, "PNG")
png.seek(0)
picture = Image(png)
picture.anchor = "D10"
ws.add_image(picture)
chart = BarChart()
chart.add_data(Reference(ws, min_col=2, min_row=2, max_row=12))
ws.add_chart(chart, "M3")
other = wb.create_sheet("Other")
other["A1"] = "=Data!A5*Data!$B$9+SUM(Data!A3:B12)+SUM(Data!4:6)+SUM(Data!C:C)"
other["A2"] = "=Data!C3"
other.add_table(Table(displayName="Near", ref="B1:C3"))
other["B1"], other["C1"] = "k", "v"
tabled = wb.create_sheet("Tabled")
for r in range(1, 12):
    for c in range(1, 6):
        tabled.cell(r, c, "h%d" % c if r == 1 else r * c)
tabled.add_table(Table(displayName="Items", ref="A1:E11"))
wb.defined_names.append(DefinedName("picked", attr_text="Data!$A$4:$C$12"))
wb.save(sys.argv[1])
)PY";

// The parts of two packages that differ (the document's times aside).
const char *const CompareBooks = R"PY(
import sys, zipfile
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
names = sorted(set(a.namelist()) | set(b.namelist()))
print(" ".join(n for n in names if n != "docProps/core.xml"
               and (n not in a.namelist() or n not in b.namelist() or a.read(n) != b.read(n))))
)PY";

using Blocks = std::vector<std::pair<int, int>>;

} // namespace

// QTest columns carry values by meta type, so addColumn and QFETCH need both types declared. The
// macro has to stand at global scope, hence after the anonymous namespace closes.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Blocks)

class TestXlsxShift : public QObject
{
    Q_OBJECT

private slots:
    // A formula in Z20 of "My Sheet" (or of "Other" when `onOther`), after a change of "My Sheet".
    void formulaTexts_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("onOther");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const Change del = Change::DeleteRows23;
        // Only the end moves: row 1 lies above the deleted rows, while row 10 becomes 10 - 2 = 8.
        QTest::newRow("block shrinks") << del << false << "SUM(A1:A10)" << "SUM(A1:A8)";
        // A2 is itself deleted and turns into #REF!, while A4 moves up to A2, so the result holds
        // an A2 that is not the original one.
        QTest::newRow("cell in deleted rows") << del << false << "A2+A4" << "#REF!+A2";
        QTest::newRow("block wholly deleted") << del << false << "SUM(B2:C3)" << "SUM(#REF!)";
        QTest::newRow("absolute parts move too") << del << false << "$A$5*A$6" << "$A$3*A$4";
        QTest::newRow("quoted text stays") << del << false << "\"A5\"&A5" << "\"A5\"&A3";
        // LOG10 also reads as a cell address, column LOG and row 10; taken for a cell it would
        // come out as LOG8. The parenthesis that follows marks it as a function.
        QTest::newRow("function names stay") << del << false << "LOG10(A5)+ATAN2(A5,1)" << "LOG10(A3)+ATAN2(A3,1)";
        QTest::newRow("whole columns stay") << del << false << "SUM(A:A)" << "SUM(A:A)";
        // Rows 4:6 move up by two; 2:3 vanish entirely, so that block becomes #REF! inside its own
        // SUM.
        QTest::newRow("whole rows shrink") << del << false << "SUM(4:6)+SUM(2:3)" << "SUM(2:4)+SUM(#REF!)";
        // The formula stands on Other, so the bare A5 means Other's own cell and stays, while the
        // one naming My Sheet moves.
        QTest::newRow("named by quotes from another sheet") << del << true << "'My Sheet'!A5+A5" << "'My Sheet'!A3+A5";
        QTest::newRow("another sheet's cells stay") << del << false << "Other!A5" << "Other!A5";
        // A reference that is rewritten comes out in capitals; the function name around it keeps
        // its case.
        QTest::newRow("lower case reference") << del << false << "sum(a5:a6)" << "sum(A3:A4)";
        QTest::newRow("absolute block named by quotes") << del << true << "'My Sheet'!$A$5:$B$6" << "'My Sheet'!$A$3:$B$4";
        // A span of sheets and a sheet of another workbook both contain the changed sheet's name,
        // yet neither is a plain reference to it, so the texts come back as they were.
        QTest::newRow("several sheets and other workbooks stay")
            << del << true << "SUM('My Sheet:Other'!A5)+[1]'My Sheet'!A5" << "SUM('My Sheet:Other'!A5)+[1]'My Sheet'!A5";
        // XFD is the last column, so XFE5 is no cell, and TAXES2024 has too many letters for a
        // column. Only the final A5 is a reference.
        QTest::newRow("names and columns past the sheet stay") << del << false << "A5B+TAXES2024+_A5+XFE5+A5"
                                                                << "A5B+TAXES2024+_A5+XFE5+A3";
        // A doubled quote is a quote inside the text, not its end; a scan that stopped there would
        // go wrong about which A5 is quoted.
        QTest::newRow("doubled quotes inside text") << del << false << "\"x\"\"A5\"&A5" << "\"x\"\"A5\"&A3";
        // The insertion at row 5 falls inside A1:A10, so the end goes to 12. A5 is pushed to A7,
        // and A4, above the insertion, stays.
        QTest::newRow("insertion widens") << Change::InsertRows5x2 << false << "SUM(A1:A10)+A5+A4" << "SUM(A1:A12)+A7+A4";
        QTest::newRow("column deleted") << Change::DeleteColumnB << false << "C1+B1+SUM(A1:C1)" << "B1+#REF!+SUM(A1:B1)";
        QTest::newRow("column inserted") << Change::InsertColumnC << false << "SUM(B:D)+C1" << "SUM(B:E)+D1";
    }

    // Writes the formula, applies the change to My Sheet and reads the text back from wherever the
    // formula's cell now is. With onOther the host sheet is not the changed one, so its cell stays
    // at Z20.
    void formulaTexts()
    {
        QFETCH(Change, change);
        QFETCH(bool, onOther);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Xlsx::Document document;
        document.addSheet(QStringLiteral("My Sheet"));
        document.addSheet(QStringLiteral("Other"));
        Xlsx::Worksheet *changed = sheetOf(document, 0);
        Xlsx::Worksheet *host = onOther ? sheetOf(document, 1) : changed;
        // Row 20 and column 26 (Z) lie beyond every line the four changes touch, so the formula's
        // own cell is moved but not deleted.
        QVERIFY(host->writeFormula(20, 26, Xlsx::CellFormula(before)));
        QVERIFY(apply(changed, change));
        int row = 20, column = 26;
        // On the changed sheet the cell travels too: Z20 becomes Z18 or Z22 for the row changes,
        // Y20 or AA20 for the column changes.
        if (!onOther) {
            row += change == Change::DeleteRows23 ? -2 : change == Change::InsertRows5x2 ? 2 : 0;
            column += change == Change::DeleteColumnB ? -1 : change == Change::InsertColumnC ? 1 : 0;
        }
        const Xlsx::Cell *cell = host->cellAt(row, column);
        QVERIFY(cell);
        QCOMPARE(cell->formula().formulaText(), after);
    }

    // A copy that rearranges lines: rows 2, 3, 4 swap to 4, 2, 3 wherever they are written, "$" or not; other rows
    // move by 10 when relative and stay when fixed; columns move by 1. A block takes the span of its rows' places
    // and is flagged when they landed apart.
    void linesRearranged_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("apart");
        // The row map applies to fixed rows as well: A$3 gives B$2 because row 3 goes to 2. The
        // "$" signs are kept where they stood.
        QTest::newRow("cells, fixed or not") << "A2/A$3+$A$4" << "B4/B$2+$B$3" << false;
        QTest::newRow("rows outside the rearranged ones") << "A1+A$1+$A$9" << "B11+B$1+$B$9" << false;
        // Rows 2, 3 and 4 land on 4, 2 and 3, which together are still 2 to 4 without a gap, so
        // nothing is flagged.
        QTest::newRow("block of rearranged rows stays whole") << "SUM(A2:B4)" << "SUM(B2:C4)" << false;
        // Rows 2 and 3 land on 4 and 2. The span 2:4 now also takes in row 3, where old row 4
        // landed, which is why the block is flagged.
        QTest::newRow("block whose rows landed apart") << "SUM(A2:A3)" << "SUM(B2:B4)" << true;
        // Row 1 is relative and goes to 11, rows 2 to 4 go to 4, 2 and 3. The span starts at 2
        // because of row 3 inside the block; the two ends alone would give 3 and 11. The "$" signs
        // stay with the first and second corner.
        QTest::newRow("block with rows outside") << "SUM($A1:A$4)" << "SUM($B2:B$11)" << true;
        QTest::newRow("whole rows") << "SUM(3:4)" << "SUM(2:3)" << false;
        QTest::newRow("other sheets and text stay") << "Other!A2&\"A2\"" << "Other!A2&\"A2\"" << false;
        // 1048570 + 10 is past the last row, 1048576, so the reference is lost; that is not the
        // same as landing apart.
        QTest::newRow("moved off the sheet") << "A1048570" << "#REF!" << false;
    }

    void linesRearranged()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, apart);
        const QMap<int, int> rows{{2, 4}, {3, 2}, {4, 3}};
        // The order of the tests matters: a rearranged row takes its mapped place even when fixed,
        // and only rows outside the map look at the "$".
        const Xlsx::LineMove row = [&](int line, bool fixed) {
            return rows.contains(line) ? rows.value(line) : fixed ? line : line + 10;
        };
        // The fixed flag is ignored, so $A becomes $B just as A becomes B.
        const Xlsx::LineMove column = [](int line, bool) { return line + 1; };
        bool landedApart = false;
        QCOMPARE(Xlsx::formulaWithLinesMoved(before, row, column, &landedApart), after);
        QCOMPARE(landedApart, apart);
    }

    // Several blocks of rows or columns deleted in one change: the workbook saved is the one deleting the same
    // blocks one by one from the last gives, on a workbook made here and on Excel-made ones.
    void blocksAtOnceAsOneByOne_data()
    {
        QTest::addColumn<QString>("file"); // empty: the workbook made here
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<Blocks>("blocks"); // first line and count, as given
        // Rows 5 and 6 are cut from the middle of the merge B4:C7, while E9:F9 and G12:H14
        // disappear whole. Row 2 is one of the three frozen rows.
        QTest::newRow("rows through merges, names and the frozen pane")
            << QString() << "Data" << true << Blocks{{2, 1}, {5, 2}, {9, 1}, {12, 3}};
        // Sorted, these are 2-3, 3-5, 6, 9 and 20-21, which join into the spans 2-6, 9-9 and
        // 20-21.
        QTest::newRow("rows given out of order, overlapping and touching")
            << QString() << "Data" << true << Blocks{{9, 1}, {3, 3}, {2, 2}, {6, 1}, {20, 2}};
        // The last block asks for ten rows where six remain. A count that runs past the sheet's
        // end is accepted and cut there, unlike a first line past the end, which blocksRefused
        // covers.
        QTest::newRow("the frozen rows and the sheet's last rows")
            << QString() << "Data" << true << Blocks{{1, 1}, {3, 1}, {Xlsx::MaxRows - 5, 10}};
        // The filter's criteria sit on columns B and E and the picture is anchored in D; all three
        // are among the deleted columns.
        QTest::newRow("a filter's and a picture's columns") << QString() << "Data" << false << Blocks{{2, 1}, {4, 2}, {8, 1}};
        // Row 11 is the table's last row, so its end has to move in as well; the header in row 1
        // is kept.
        QTest::newRow("table rows and columns") << QString() << "Tabled" << true << Blocks{{3, 1}, {6, 2}, {11, 1}};
        QTest::newRow("table columns") << QString() << "Tabled" << false << Blocks{{2, 1}, {4, 1}};
        // The sheet name is left empty for these files, which makes the test take the document's
        // current worksheet.
        for (const char *file : {"table01", "chart_bar01", "comment01", "image01", "cond_format01", "data_validation01",
                                 "hyperlink01", "autofilter01", "merge_range01", "defined_name01", "panes01",
                                 "page_breaks01", "array_formula01"}) {
            QTest::addRow("%s: rows", file) << file << QString() << true << Blocks{{2, 1}, {4, 2}, {9, 1}};
            QTest::addRow("%s: columns", file) << file << QString() << false << Blocks{{1, 1}, {3, 1}, {5, 2}};
        }
    }

    // Deletes the same lines from two fresh copies of the source, once with the whole list in a
    // single call and once span by span, then compares the saved packages part by part.
    void blocksAtOnceAsOneByOne()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(bool, rows);
        QFETCH(Blocks, blocks);
        QTemporaryDir dir;
        QString source = TestSupport::excelCorpusDir() + QLatin1Char('/') + file + QStringLiteral(".xlsx");
        if (file.isEmpty()) {
            source = dir.filePath(QStringLiteral("lines.xlsx"));
            TABULON_PYTHON(made, QString::fromUtf8(MakeLinesBook), {source});
        }
        // One by one: the blocks joined where they overlap or touch, the last first.
        Blocks spans;
        // Joining looks only at the last span built, so the blocks have to come in order of their
        // first line.
        Blocks sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        // The pairs in spans hold first and last line, although they share the type of blocks,
        // whose pairs hold first line and count.
        for (const auto &[first, count] : sorted) {
            const int last = std::min(first + count - 1, rows ? Xlsx::MaxRows : Xlsx::MaxColumns);
            // The + 1 joins blocks that merely touch: after a span ending at 5, a block starting
            // at 6 extends it.
            if (!spans.empty() && first <= spans.back().second + 1)
                spans.back().second = std::max(spans.back().second, last);
            else
                spans.emplace_back(first, last);
        }
        const QString atOnce = dir.filePath(QStringLiteral("at-once.xlsx"));
        const QString oneByOne = dir.filePath(QStringLiteral("one-by-one.xlsx"));
        // The source is loaded again for each target, so the second deletion does not start from
        // the first one's result.
        for (const QString &target : {atOnce, oneByOne}) {
            Xlsx::Document document(source);
            QVERIFY(document.isLoadPackage());
            auto *changed = sheet.isEmpty() ? document.currentWorksheet()
                                            : dynamic_cast<Xlsx::Worksheet *>(document.workbook()->sheet(
                                                  document.sheetNames().indexOf(sheet)));
            QVERIFY(changed);
            if (target == atOnce) {
                // The list goes in as the row gives it, unsorted and possibly overlapping, so
                // putting it in order is left to the library.
                QVERIFY(rows ? Xlsx::removeRows(changed, blocks) : Xlsx::removeColumns(changed, blocks));
            } else {
                // Going from the last span to the first keeps the remaining line numbers valid.
                // Deleting row 2 first would turn a later span 5-6 into 4-5.
                for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
                    const int count = it->second - it->first + 1;
                    QVERIFY(rows ? Xlsx::removeRows(changed, it->first, count)
                                 : Xlsx::removeColumns(changed, it->first, count));
                }
            }
            QVERIFY(document.saveAs(target));
        }
        TABULON_VERIFY_LINT(atOnce);
        TABULON_PYTHON(compared, QString::fromUtf8(CompareBooks), {atOnce, oneByOne});
        // The script prints the names of the parts that differ or exist in one package alone, so
        // an empty output means equal, and a failure names the parts to look at.
        QCOMPARE(compared.output.trimmed(), QString());
    }

    // Blocks that cannot be deleted change nothing.
    void blocksRefused()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("S"));
        Xlsx::Worksheet *sheet = sheetOf(document, 0);
        for (int row = 1; row <= 6; ++row)
            sheet->write(row, 1, row);
        // In turn: no blocks at all, a count of 0, a first row of 0, and a first row past the
        // sheet. The last three also hold a block that could be deleted alone, so the whole list
        // has to be checked before any row goes.
        for (const Blocks &blocks : {Blocks{}, Blocks{{2, 1}, {4, 0}}, Blocks{{0, 2}, {4, 1}}, Blocks{{3, 1}, {Xlsx::MaxRows + 1, 1}}})
            QVERIFY(!Xlsx::removeRows(sheet, blocks));
        QVERIFY(!Xlsx::removeColumns(sheet, Blocks{{2, 1}, {Xlsx::MaxColumns + 1, 1}}));
        // Had the good block {2, 1} been carried out before the refusal, 6 would now stand in row
        // 5. Numbers are read back as doubles.
        QCOMPARE(sheet->read(6, 1), QVariant(6.0));
        QCOMPARE(sheet->read(1, 1), QVariant(1.0));
    }

    // A shared formula whose members move apart: each member keeps what it computed.
    void sharedFormulasSplit()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("S"));
        Xlsx::Worksheet *sheet = sheetOf(document, 0);
        // The anchor in B1 holds the text and the range B1:B4. The other members carry just the
        // shared index, and their formulas follow from their distance to the anchor, so B3 stands
        // for A3*2.
        Xlsx::CellFormula anchor(QStringLiteral("A1*2"), Xlsx::CellRange(1, 2, 4, 2), Xlsx::CellFormula::SharedType);
        anchor.setSharedIndex(0);
        QVERIFY(sheet->writeFormula(1, 2, anchor));
        for (int row = 2; row <= 4; ++row) {
            Xlsx::CellFormula member(QString(), Xlsx::CellFormula::SharedType);
            member.setSharedIndex(0);
            QVERIFY(sheet->writeFormula(row, 2, member));
        }
        // Takes out B2, a member in the middle, so those below it are no longer at their old
        // distance from the anchor.
        QVERIFY(Xlsx::removeRows(sheet, 2, 1));
        QCOMPARE(sheet->cellAt(1, 2)->formula().formulaText(), QStringLiteral("A1*2"));
        // This cell was B3 with A3*2; both it and the cell it names moved up by one. Old B4
        // likewise goes from A4*2 to A3*2.
        QCOMPARE(sheet->cellAt(2, 2)->formula().formulaText(), QStringLiteral("A2*2"));
        QCOMPARE(sheet->cellAt(3, 2)->formula().formulaText(), QStringLiteral("A3*2"));
        QVERIFY(!sheet->cellAt(4, 2));
    }

    // Values, sizes and the refusal at the sheet's edge.
    void cellsMoveAndEdgesHold()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("S"));
        Xlsx::Worksheet *sheet = sheetOf(document, 0);
        for (int row = 1; row <= 6; ++row)
            sheet->write(row, 1, row);
        sheet->setRowHeight(4, 30);
        sheet->setColumnWidth(2, 20);
        sheet->setColumnHidden(3, true);
        QVERIFY(Xlsx::removeRows(sheet, 2, 2));
        // Rows 2 and 3 are gone, so the value and the height of old row 4 are both found at row 2.
        QCOMPARE(sheet->read(2, 1), QVariant(4.0));
        QCOMPARE(sheet->rowHeight(2), 30.0);
        // Column A goes with all the values in it. The width set on column 2 moves to 1 and the
        // hidden mark from 3 to 2; the insertion below moves them on to 3 and 4.
        QVERIFY(Xlsx::removeColumns(sheet, 1, 1));
        QCOMPARE(sheet->columnWidth(1), 20.0);
        QVERIFY(sheet->isColumnHidden(2));
        QVERIFY(Xlsx::insertColumns(sheet, 1, 2));
        QCOMPARE(sheet->columnWidth(3), 20.0);
        QVERIFY(sheet->isColumnHidden(4));

        // A value in the very last row has nowhere to go, so inserting even one row must be
        // refused and the value left where it is.
        sheet->write(Xlsx::MaxRows, 1, QStringLiteral("edge"));
        QVERIFY(!Xlsx::insertRows(sheet, 1, 1));
        QCOMPARE(sheet->read(Xlsx::MaxRows, 1), QVariant(QStringLiteral("edge")));
        // With the last row deleted the same insertion succeeds, which shows that the value at the
        // edge was the reason for the refusal.
        QVERIFY(Xlsx::removeRows(sheet, Xlsx::MaxRows, 1));
        QVERIFY(Xlsx::insertRows(sheet, 1, 1));
        // Lines count from 1 and a count has to be at least 1; a call that breaks either rule
        // returns false.
        QVERIFY(!Xlsx::insertRows(sheet, 0, 1));
        QVERIFY(!Xlsx::removeColumns(sheet, 1, 0));
    }
};

// The tests need no windows, so this main sets up a core application without a GUI.
QTEST_GUILESS_MAIN(TestXlsxShift)
#include "tst_xlsxshift.moc"

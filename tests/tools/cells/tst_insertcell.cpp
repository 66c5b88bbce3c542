// The insert rows and columns tool: its worker under both suites' call forms (the office engine answering as
// Microsoft Excel and as WPS), with the values, borders, number formats and sizes read back by openpyxl, the
// office calls made and the warnings; and its page and dialog as a user drives them offscreen.
#include "tools/cells/InsertCell.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <officetestseam.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using TablePageTest::onNextModal;

namespace {

// The data-driven tests below cross each case with these names. A name is streamed as the row's
// first column, prefixes the row's title and ends up in WorkerCom::defaultOffice, so a failure in
// one suite only shows in the row name.
const QStringList Suites{QStringLiteral("Excel"), QStringLiteral("WPS")};

// Sheets "Sheet1" and "Sheet2", each with "r<row>c<column>" in C1:F20 and a bold blank A1, so that the used range
// is A1:F20 while the data starts in column C. With "edge", Sheet1 also holds a value in its last row.
QString fixtureScript()
{
    // Each text records the cell's original row and column, which lets a test prove a move: "r5c3"
    // found in C8 means row 5 went down by three. The default sheet is removed first, so sheet
    // numbers 1 and 2 are Sheet1 and Sheet2. Only the presence of a second argument matters, not
    // its wording.
    return QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
wb.remove(wb.active)
for name in ("Sheet1", "Sheet2"):
    ws = wb.create_sheet(name)
    ws["A1"].font = Font(bold=True)
    for r in range(1, 21):
        for c in range(3, 7):
            ws.cell(r, c, "r%dc%d" % (r, c))
if len(sys.argv) > 2:
    wb["Sheet1"]["A1048576"] = "edge"
wb.save(sys.argv[1])
)PY");
}

// What openpyxl reads of one sheet of the output: every filled cell as "A5=text", the number format of the cells
// holding the inserted text, the cells with thin black borders on all four sides, and the custom heights and
// widths.
QString readScript()
{
    // The walk stops at row 40 because the "edge" fixture fills row 1048576, and openpyxl would
    // otherwise visit every row down to it. Text formats are gathered for filled cells only,
    // borders for blank cells as well. One column dimension can span several columns, so min to
    // max is expanded into letters and sorted by length first, which puts Z before AA.
    return QStringLiteral(R"PY(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
out = {"cells": {}, "formats": [], "borders": [], "heights": [], "widths": []}
for row in ws.iter_rows(max_row=min(ws.max_row, 40)):
    for cell in row:
        if cell.value is not None:
            out["cells"][cell.coordinate] = str(cell.value)
            if cell.number_format == "@":
                out["formats"].append(cell.coordinate)
        sides = [cell.border.left, cell.border.right, cell.border.top, cell.border.bottom]
        if all(s.style == "thin" and s.color is not None and s.color.rgb in ("FF000000", "00000000") for s in sides):
            out["borders"].append(cell.coordinate)
out["heights"] = sorted(r for r, d in ws.row_dimensions.items() if d.customHeight)
out["widths"] = sorted({openpyxl.utils.get_column_letter(i) for d in ws.column_dimensions.values()
                       if d.customWidth and d.min for i in range(d.min, d.max + 1)}, key=lambda c: (len(c), c))
print(json.dumps(out, ensure_ascii=False))
)PY");
}

// The JSON printed by readScript() in Qt types. A coordinate absent from cells was blank in the
// sheet, and cells.value() then gives an empty string, which the tests use to assert that a cell
// holds nothing.
struct Seen
{
    QMap<QString, QString> cells;
    QStringList formats;
    QStringList borders;
    // Row numbers as text, not the heights themselves, so that rows and columns can be compared
    // with the same kind of list.
    QStringList heights;
    QStringList widths;
};

// Turns a JSON array into strings. The row numbers in "heights" arrive as JSON numbers, which Qt
// reports as doubles, and go through toInt(), so 5 becomes "5" and not an empty string.
QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        texts.append(item.isDouble() ? QString::number(item.toInt()) : item.toString());
    return texts;
}

Seen readSheet(const QString &path, const QString &sheet)
{
    // The script's whole standard output has to be one JSON object. Output that does not parse
    // yields an empty object and therefore a Seen without any entries.
    const TestSupport::ProcessResult read = TestSupport::runPython(readScript(), {path, sheet});
    const QJsonObject object = QJsonDocument::fromJson(read.output.toUtf8()).object();
    Seen seen;
    const QJsonObject cells = object.value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it)
        seen.cells.insert(it.key(), it.value().toString());
    seen.formats = textsOf(object.value(QStringLiteral("formats")));
    seen.borders = textsOf(object.value(QStringLiteral("borders")));
    seen.heights = textsOf(object.value(QStringLiteral("heights")));
    seen.widths = textsOf(object.value(QStringLiteral("widths")));
    return seen;
}

// "A5:C6" -> A5, B5, C5, A6, B6, C6 (row by row, as openpyxl walks them).
QStringList cellsOf(const QString &block)
{
    QStringList names;
    // An empty block is how the data rows say "no such cells". The resulting empty list makes the
    // comparison with the formats or borders demand that there are none.
    if (block.isEmpty())
        return names;
    const Xlsx::CellRange range(block);
    // The row is the outer loop because the result is compared as an ordered list with what
    // iter_rows() collected. B1:D20 gives 60 names, starting B1, C1, D1, B2.
    for (int r = range.firstRow(); r <= range.lastRow(); ++r) {
        for (int c = range.firstColumn(); c <= range.lastColumn(); ++c)
            names.append(Xlsx::CellReference(r, c).toString());
    }
    return names;
}

// What one run of the worker leaves behind: the texts of its three signals, the filtered office
// calls and the path of the output to read back.
struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList finished;
    QStringList calls; // line and block requests, insertions and fits
    QString target;
};

// One set of tool settings for the worker. The data rows fill it by brace initialisation, so the
// order of the members is part of their meaning: Options{1, 5, 3, "x", true} is rows, at 5, three
// of them, text x, with borders.
struct Options
{
    // 1 inserts rows and 2 inserts columns; insertsAndFills() also uses it to choose between
    // comparing heights and widths.
    int type = 1;
    // Counted from 1, and the first new line takes this number: position 5 with count 3 makes rows
    // 5 to 7, and the old row 5 becomes row 8.
    int pos = 5;
    int numb = 3;
    QString text;
    bool border = true;
};

Outcome runWorker(const QString &suite, const QString &folder, const QString &input, const Options &options,
                  const SheetFilterInfo &filter)
{
    // This is shared by the whole process, so it is set before the worker is created and cleared
    // again by cleanup().
    WorkerCom::defaultOffice = suite;
    WorkerInsertCell worker;
    // The spies have to be connected before the slot is called: it runs in this thread, and its
    // signals are read as soon as it returns.
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    Outcome outcome;
    // completeBaseName() cuts at the last dot only, so 销售.2023.xlsx keeps the name 销售.2023, where
    // baseName() would leave 销售.
    outcome.target = folder + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx");
    Office::TestSeam::startTrace();
    worker.slotToInsertCell({input}, {outcome.target}, folder, false, filter, options.type, options.pos,
                            options.numb, options.text, options.border);
    for (const QString &call : Office::TestSeam::takeTrace()) {
        // The expected lists in the data rows are compared in full and in order, so only the call
        // kinds they describe are kept. A new call in the worker with one of these prefixes
        // changes those lists, while calls of other kinds do not.
        if (call.startsWith(QLatin1String("Worksheet.Range(")) || call.startsWith(QLatin1String("Range.Insert"))
            || call.startsWith(QLatin1String("Range.AutoFit()")) || call.startsWith(QLatin1String("Worksheet.Rows("))
            || call.startsWith(QLatin1String("Worksheet.Columns(")))
            outcome.calls.append(call);
    }
    outcome.errors = SheetFixtures::textsOf(errors);
    outcome.warnings = SheetFixtures::textsOf(warnings);
    outcome.finished = SheetFixtures::textsOf(finished);
    return outcome;
}

const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    // qFatal() ends the process, so a missing id stops the test run here and the return after it
    // only satisfies the function's type.
    qFatal("no tool %d", id);
    return appInfoList.first();
}

} // namespace

// Lets Options travel in a QVariant, which addColumn<Options>() and QFETCH need. The macro
// specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Options)

class TestInsertCell : public QObject
{
    Q_OBJECT

private:
    SheetFixtures::TaskFolders m_folders;

    QString input(const QString &name) const { return m_folders.in + QLatin1Char('/') + name; }

private slots:
    // QTest calls this before each data row and not just once per test function, so the rows of a
    // table do not write over one another's files.
    void init() { m_folders.next(); }

    void cleanup()
    {
        // A failed check returns from the test function at once. QTest still calls cleanup() then,
        // which is why the engine's test state and the suite choice are reset here and not at the
        // end of each test.
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // Sheet1 of 销售.2023.xlsx: where the new lines go, what they hold and the calls made.
    void insertsAndFills_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("filled");      // the block holding the text ("" for none)
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("framed");      // the block with borders ("" for none)
        QTest::addColumn<QStringList>("moved");   // "F1=r1c3": a data cell at its new place
        QTest::addColumn<QStringList>("fitted");  // custom heights (rows) or widths (columns)

        for (const QString &suite : Suites) {
            // Streams the suite as the first column, so what follows row(...) has to begin with
            // the options and keep the order of the remaining columns.
            const auto row = [&suite](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(suite), name) << suite;
            };
            // Three rows at 5 occupy 5:7, so r5c3 moves to C8 and r20c6 to F23, while r4c3 stays.
            // The new cells are A5:F7 because the used range starts at the bold blank A1, not at
            // the data in column C. With both text and borders, that block is requested twice.
            row("rows at 5, file name, borders")
                << Options{1, 5, 3, QStringLiteral("{文件名}"), true}
                << QStringList{"Worksheet.Range(5:7)", "Range.Insert(-4121,1)", "Worksheet.Range(A5:F7)",
                               "Worksheet.Range(A5:F7)", "Worksheet.Rows(5)", "Range.AutoFit()",
                               "Worksheet.Rows(6)", "Range.AutoFit()", "Worksheet.Rows(7)", "Range.AutoFit()"}
                << "A5:F7" << "销售.2023" << "A5:F7" << QStringList{"C8=r5c3", "F23=r20c6", "C4=r4c3"}
                << QStringList{"5", "6", "7"};
            // The placeholder also works without braces. Columns 2 to 4 are B:D, so column 3
            // becomes F and column 6 becomes I, and the block is 20 rows high like the used range.
            // Unlike the row case, text and borders together request the block once.
            row("columns at 2, file name, borders")
                << Options{2, 2, 3, QStringLiteral("文件名"), true}
                << QStringList{"Worksheet.Range(B:D)", "Range.Insert(-4161,1)", "Worksheet.Range(B1:D20)",
                               "Worksheet.Columns(2)", "Range.AutoFit()", "Worksheet.Columns(3)", "Range.AutoFit()",
                               "Worksheet.Columns(4)", "Range.AutoFit()"}
                << "B1:D20" << "销售.2023" << "B1:D20" << QStringList{"F1=r1c3", "I20=r20c6"}
                << QStringList{"B", "C", "D"};
            // Column 28 is AB, since 26 + 2 = 28, and lies right of the data, so C1 keeps its
            // place. Without text and borders the insertion is the only work: no block is
            // requested and nothing is fitted.
            row("columns at 28") << Options{2, 28, 2, QString(), false}
                                 << QStringList{"Worksheet.Range(AB:AC)", "Range.Insert(-4161,1)"}
                                 << "" << "" << "" << QStringList{"C1=r1c3"} << QStringList();
            // The choice 空白 counts as no text: the word itself must not appear in the cells,
            // nothing is fitted, and just the borders are drawn.
            row("blank with borders") << Options{1, 5, 3, QStringLiteral("空白"), true}
                                      << QStringList{"Worksheet.Range(5:7)", "Range.Insert(-4121,1)",
                                                     "Worksheet.Range(A5:F7)"}
                                      << "" << "" << "A5:F7" << QStringList{"C8=r5c3"} << QStringList();
            // A placeholder is replaced only when it is the entire text; inside a longer one it
            // stays literal, braces included.
            row("a placeholder inside a text") << Options{1, 2, 1, QStringLiteral("{文件名}-A"), false}
                                               << QStringList{"Worksheet.Range(2:2)", "Range.Insert(-4121,1)",
                                                              "Worksheet.Range(A2:F2)", "Worksheet.Rows(2)",
                                                              "Range.AutoFit()"}
                                               << "A2:F2" << "{文件名}-A" << "" << QStringList{"C3=r2c3"}
                                               << QStringList{"2"};
            // Row 21 is the first below the used range, so no data moves and r20c3 stays in C20,
            // yet the new row is filled across A to F.
            row("the sheet name") << Options{1, 21, 1, QStringLiteral("工作表名"), false}
                                  << QStringList{"Worksheet.Range(21:21)", "Range.Insert(-4121,1)",
                                                 "Worksheet.Range(A21:F21)", "Worksheet.Rows(21)", "Range.AutoFit()"}
                                  << "A21:F21" << "Sheet1" << "" << QStringList{"C20=r20c3"} << QStringList{"21"};
        }
    }

    void insertsAndFills()
    {
        QFETCH(QString, suite);
        QFETCH(Options, options);
        QFETCH(QStringList, calls);
        QFETCH(QString, filled);
        QFETCH(QString, text);
        QFETCH(QString, framed);
        QFETCH(QStringList, moved);
        QFETCH(QStringList, fitted);

        const QString book = input(QStringLiteral("销售.2023.xlsx"));
        TABULON_PYTHON(write, fixtureScript(), {book});
        // Only Sheet1 is selected, and it is the sheet read back below.
        const Outcome outcome = runWorker(suite, m_folders.out, book, options, SheetFixtures::byNumbers({1}));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.calls, calls);
        TABULON_VERIFY_LINT(outcome.target);
        const Seen seen = readSheet(outcome.target, QStringLiteral("Sheet1"));
        // The cell name is put on both sides of the comparison, so that a failure message tells
        // which cell of the block differs.
        for (const QString &name : cellsOf(filled))
            QCOMPARE(name + "=" + seen.cells.value(name), name + "=" + text);
        // Both comparisons are exact lists, so a text format or a border on a cell outside the
        // expected block fails as well as a missing one.
        QCOMPARE(seen.formats, cellsOf(filled));
        QCOMPARE(seen.borders, cellsOf(framed));
        // Each entry such as "C8=r5c3" is split at the equals sign: C8 is looked up, and the
        // rebuilt pair has to equal the entry.
        for (const QString &cell : moved)
            QCOMPARE(cell.section('=', 0, 0) + "=" + seen.cells.value(cell.section('=', 0, 0)), cell);
        QCOMPARE(options.type == 1 ? seen.heights : seen.widths, fitted);
    }

    // Insertions that cannot be made leave the sheet as it was and say so; the task goes on with the next sheet.
    void refusedInsertions_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<Options>("options");
        QTest::addColumn<bool>("edge");           // Sheet1 holds a value in its last row
        QTest::addColumn<QString>("failingCall"); // a member made to fail once
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("secondChanged");

        for (const QString &suite : Suites) {
            const auto row = [&suite](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(suite), name) << suite;
            };
            // The new columns would end at 9999 + 9999 - 1 = 19997, beyond the 16384 columns of an
            // xlsx sheet. This does not depend on the contents, so both sheets are skipped with a
            // warning each.
            row("past the last column") << Options{2, 9999, 9999, QStringLiteral("x"), true} << false << QString()
                                        << QStringList{"【book.xlsx】【Sheet1】插入列失败，跳过该工作表",
                                                       "【book.xlsx】【Sheet2】插入列失败，跳过该工作表"}
                                        << false;
            // Three new rows would push the value in A1048576 off the sheet. Only Sheet1 holds
            // that value, so Sheet2 takes the same insertion.
            row("filled cells pushed off the sheet") << Options{1, 5, 3, QStringLiteral("x"), true} << true
                                                     << QString()
                                                     << QStringList{"【book.xlsx】【Sheet1】插入行失败，跳过该工作表"}
                                                     << true;
            // The failure is used up by the first Insert call, made for Sheet1, and the call for
            // Sheet2 then succeeds.
            row("the insertion fails") << Options{1, 5, 3, QStringLiteral("x"), true} << false
                                       << QStringLiteral("Insert")
                                       << QStringList{"【book.xlsx】【Sheet1】插入行失败，跳过该工作表"} << true;
        }
    }

    void refusedInsertions()
    {
        QFETCH(QString, suite);
        QFETCH(Options, options);
        QFETCH(bool, edge);
        QFETCH(QString, failingCall);
        QFETCH(QStringList, warnings);
        QFETCH(bool, secondChanged);

        const QString book = input(QStringLiteral("book.xlsx"));
        TABULON_PYTHON(write, fixtureScript(), edge ? QStringList{book, QStringLiteral("edge")} : QStringList{book});
        // Has to be armed before the worker runs, and after the input file is ready.
        if (!failingCall.isEmpty())
            Office::TestSeam::failNext(failingCall);
        const Outcome outcome = runWorker(suite, m_folders.out, book, options, SheetFixtures::byNumbers({1, 2}));
        // A refused insertion is a warning and not an error, and the task still reports its finish
        // once.
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, warnings);
        QCOMPARE(outcome.finished.size(), 1);
        const Seen first = readSheet(outcome.target, QStringLiteral("Sheet1"));
        // Checks that nothing was done by halves: the data has not moved, no text was written into
        // the row that would have been new, and no borders were drawn.
        QCOMPARE(first.cells.value("C5"), QStringLiteral("r5c3"));
        QCOMPARE(first.cells.value("A5"), QString());
        QCOMPARE(first.borders, QStringList());
        const Seen second = readSheet(outcome.target, QStringLiteral("Sheet2"));
        QCOMPARE(second.cells.value("A5"), secondChanged ? QStringLiteral("x") : QString());
    }

    // The page: call mode fixed, its help first; the dialog's kinds, labels and text choices; a task run from it;
    // the accepted choices offered again, and a new page starting afresh.
    void pageAndDialog()
    {
        WorkerCom::defaultOffice = QStringLiteral("WPS");
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(41)));
        // The factory returns a plain widget. The cast gives null for any other page class, so the
        // check after it also ties id 41 to InsertCell.
        auto *page = qobject_cast<InsertCell *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("批量插入行列"));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsm", "xlsx", "xls"}));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
        QCOMPARE(page->aboutList.first().lines,
                 (QStringList{"1、本功能通过后台调用办公软件批量作业。",
                              "2、注意在填写行号（列号）时，按绝对行号填写，如果有隐藏的行也占用行号。"}));

        const QString book = input(QStringLiteral("a.xlsx"));
        TABULON_PYTHON(write, fixtureScript(), {book});
        PageTest::drop(page, {book});
        Prompt::Script script;
        QString title, labels, items, placeholder;
        bool editable = false;
        // The handler has to be in place before the export button is clicked, because the dialog
        // opens during that click. It captures by reference and only records what it sees; the
        // checks follow after the task.
        onNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            auto *combo = modal->findChild<QComboBox *>(QStringLiteral("comboBoxText"));
            editable = combo->isEditable();
            placeholder = combo->lineEdit()->placeholderText();
            for (int i = 0; i < combo->count(); ++i)
                items += combo->itemText(i) + QLatin1Char(' ');
            // Clicked before the labels are read, since their wording depends on the kind chosen.
            modal->findChild<QRadioButton *>(QStringLiteral("radioButtonCol"))->click();
            labels = modal->findChild<QLabel *>(QStringLiteral("labelPos"))->text() + QLatin1Char('|')
                + modal->findChild<QLabel *>(QStringLiteral("labelNumb"))->text();
            modal->findChild<QSpinBox *>(QStringLiteral("spinBoxPos"))->setValue(2);
            modal->findChild<QSpinBox *>(QStringLiteral("spinBoxNumb"))->setValue(2);
            combo->setCurrentText(QStringLiteral("工作表名"));
            modal->findChild<QCheckBox *>(QStringLiteral("checkBoxBorder"))->setChecked(false);
            // The output folder is asked for once the dialog is accepted, so the answer has to be
            // queued before that click.
            script.answerPath(m_folders.out);
            modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
        });
        page->pushButtonExport->click();
        // Processes events until the button reads 执行, for up to 60 seconds; the output can be read
        // only when the task is over.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(title, QStringLiteral("插入行列设置"));
        QVERIFY(editable);
        QCOMPARE(items, QStringLiteral("空白 文件名 工作表名 "));
        QCOMPARE(placeholder, QStringLiteral("此处可自由编辑或下拉选择插入的单元格内容"));
        QCOMPARE(labels, QStringLiteral("插入到列号：|列"));
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_folders.out);
        const Seen seen = readSheet(m_folders.out + "/a.xlsx", QStringLiteral("Sheet1"));
        // Two columns at 2 are B and C, so B1 holds the sheet's name and r1c3 has moved from C1 to
        // E1.
        QCOMPARE(seen.cells.value("B1"), QStringLiteral("Sheet1"));
        QCOMPARE(seen.cells.value("E1"), QStringLiteral("r1c3"));
        QCOMPARE(seen.borders, QStringList());

        // The next dialog shows the accepted choices.
        QString shown;
        onNextModal([&](QWidget *modal) {
            // A checked state prints as 1 or 0, so the expected text reads: columns chosen, label,
            // position 2, count 2, text, borders off.
            shown = QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(modal->findChild<QRadioButton *>(QStringLiteral("radioButtonCol"))->isChecked())
                        .arg(modal->findChild<QLabel *>(QStringLiteral("labelPos"))->text())
                        .arg(modal->findChild<QSpinBox *>(QStringLiteral("spinBoxPos"))->value())
                        .arg(modal->findChild<QSpinBox *>(QStringLiteral("spinBoxNumb"))->value())
                        .arg(modal->findChild<QComboBox *>(QStringLiteral("comboBoxText"))->currentText())
                        .arg(modal->findChild<QCheckBox *>(QStringLiteral("checkBoxBorder"))->isChecked());
            // Closing instead of accepting ends the click without starting a second task.
            modal->close();
        });
        page->pushButtonExport->click();
        QCOMPARE(shown, QStringLiteral("1 插入到列号： 2 2 工作表名 0"));

        // A new page starts from all sheets, rows, position 1, count 1, no text, borders.
        std::unique_ptr<QWidget> fresh(createToolPage(toolRecord(41)));
        // The first page is still alive with its accepted choices, so the defaults found here show
        // that the choices belong to a page and are not shared between pages.
        auto *second = qobject_cast<InsertCell *>(fresh.get());
        QCOMPARE(second->sheetFilter.type, SheetFilterType::AllSheets);
        QCOMPARE(QStringLiteral("%1 %2 %3 [%4] %5")
                     .arg(second->insertType)
                     .arg(second->insertPos)
                     .arg(second->insertNumb)
                     .arg(second->insertText)
                     .arg(second->border),
                 QStringLiteral("1 1 1 [] 1"));
    }
};

QTEST_MAIN(TestInsertCell)
#include "tst_insertcell.moc"

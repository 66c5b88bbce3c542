// The remove-rows-and-columns tool: its worker under both suites' call forms (the office engine answering as
// Microsoft Excel and as WPS), with the rows left read back by openpyxl, the office calls made and the log; and its
// page as a user drives it offscreen.
#include "tools/cells/RemoveCell.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/cells/LineFixtures.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <officetestseam.h>
#include <xls.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using LineFixtures::Sheet;
using TablePageTest::onNextModal;

namespace {

const QStringList Suites{QStringLiteral("Excel"), QStringLiteral("WPS")};

// What one run of the worker left behind, gathered so that a test can compare it after the worker
// itself is gone. The targets are worked out before the run, the rest is filled from the signals
// and the call trace after it.
struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList finished;
    // Only log lines that open with 【 get in, in the order they were logged, so the list also
    // shows the order of the deletions.
    QStringList done;      // the log lines of the runs
    QStringList lineCalls; // "Rows(...)" and "Columns(...)" on sheets
    int deletes = 0;       // "Delete" calls
    QStringList targets;
};

// Runs one task straight through on the calling thread and returns its Outcome. The spies must be
// connected before the slot is called, and they are read as soon as it returns, so everything the
// tests compare has to be emitted within that call.
Outcome runWorker(const QString &suite, const QString &folder, const QStringList &inputs,
                  const SheetFilterInfo &filter, const RowTeamRange &set)
{
    // A static setting that outlives this function; cleanup() clears it after each test.
    WorkerCom::defaultOffice = suite;
    WorkerRemoveCell worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    Outcome outcome;
    // As the page names them in call mode: xls and xlsm files keep their kind.
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        // The comparison is case-sensitive and looks at the last suffix only. With it a.xls stays
        // a.xls and m.xlsm stays m.xlsm, while any other name gets its last suffix replaced by
        // .xlsx.
        const bool keep = info.suffix() == QLatin1String("xls") || info.suffix() == QLatin1String("xlsm");
        outcome.targets.append(folder + QLatin1Char('/') +
                               (keep ? info.fileName() : info.completeBaseName() + QStringLiteral(".xlsx")));
    }
    // Started right before the slot, so that the trace taken after it covers this run and not the
    // preparation of the inputs.
    Office::TestSeam::startTrace();
    worker.slotToRemoveCell(inputs, outcome.targets, folder, false, filter, set);
    for (const QString &call : Office::TestSeam::takeTrace()) {
        // The opening bracket belongs to the prefix, so a member whose name merely begins the same
        // way is not counted.
        if (call.startsWith(QLatin1String("Worksheet.Rows(")) || call.startsWith(QLatin1String("Worksheet.Columns(")))
            outcome.lineCalls.append(call);
        else if (call.startsWith(QLatin1String("Range.Delete(")))
            ++outcome.deletes;
    }
    outcome.errors = SheetFixtures::textsOf(errors);
    outcome.warnings = SheetFixtures::textsOf(warnings);
    outcome.finished = SheetFixtures::textsOf(finished);
    for (const QString &line : SheetFixtures::textsOf(logs)) {
        if (line.startsWith(QStringLiteral("【")))
            outcome.done.append(line);
    }
    return outcome;
}

// A deletion set with the runs given as numbers, which is posType 1. The unit is 行 for rows or 列
// for columns. The keyword case starts from this too, with no runs, and then changes posType.
RowTeamRange rule(const QString &unit, const QList<RowTeam> &runs)
{
    RowTeamRange set;
    set.action = QStringLiteral("删除");
    set.unit = unit;
    set.posType = 1;
    set.positions = runs;
    return set;
}

// The texts expected in column A, where each cell carries its original row number: {1, 4} gives
// r1, r4. A wrong deletion therefore shows which rows went, not just how many.
QStringList rowsLeft(const QList<int> &numbers)
{
    QStringList texts;
    for (const int n : numbers)
        texts.append(QStringLiteral("r%1").arg(n));
    return texts;
}

// Returns a reference into appInfoList, not a copy. An unknown id ends the test program in qFatal,
// so the return after it only gives the function a value on every path.
const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    qFatal("no tool %d", id);
    return appInfoList.first();
}

} // namespace

// Needed before Sheet can be a test data column or be read by QFETCH. The macro has to stand at
// global scope, hence its place after the unnamed namespace and ahead of the class.
Q_DECLARE_METATYPE(Sheet)

class TestRemoveCell : public QObject
{
    Q_OBJECT

private:
    SheetFixtures::TaskFolders m_folders;

    QString input(const QString &name) const { return m_folders.in + QLatin1Char('/') + name; }

private slots:
    // Qt Test calls this before every data row, not just once per test function, so m_folders
    // moves on for each row.
    void init() { m_folders.next(); }

    // Runs after every data row, also when a failed check has left the test early, so neither the
    // seam's state nor the chosen suite reaches the next row.
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // One sheet of ten rows r1..r10 (or twenty, or thirty columns): what is left, the line calls, the log lines in
    // their order and the warnings.
    void deletesRunsLastFirst_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<QString>("file");
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<RowTeamRange>("set");
        QTest::addColumn<QStringList>("failingCalls"); // members made to fail once each, in this order
        QTest::addColumn<QStringList>("columnA");  // empty: not checked
        QTest::addColumn<int>("columns");          // the columns left
        QTest::addColumn<QStringList>("lineCalls");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QStringList>("warnings");

        const Sheet ten{QStringLiteral("Sheet1"), 10, 6};
        Sheet keywords = ten;
        // Rows 4 and 5 touch and row 9 stands alone, so the keyword case must come out as two
        // runs, 4-5 and 9, and not as three single rows.
        keywords.keywordRows = {4, 5, 9};
        keywords.keyword = QStringLiteral("删");
        Sheet wide = ten;
        wide.columns = 30;
        // No positions are given: with posType 3 the rows to delete are found through the keyword
        // and the filter index instead.
        RowTeamRange byKeyword = rule(QStringLiteral("行"), {});
        byKeyword.posType = 3;
        byKeyword.filterIndexes = {RowTeam(2, 2)};
        byKeyword.filterKeyword = QStringLiteral("删");
        const RowTeamRange twoRuns = rule(QStringLiteral("行"), {RowTeam(2, 3), RowTeam(6, 6)});
        // Every even row of 2-80 in a hundred: more runs than one Union call takes.
        const Sheet hundred{QStringLiteral("Sheet1"), 100, 6};
        // Forty single-row runs, 2 to 80. Excel's Union accepts at most 30 ranges, so joining them
        // takes more than one call, yet the test still expects a single Delete.
        RowTeamRange evenRows = rule(QStringLiteral("行"), {});
        QList<int> oddRows;
        QStringList evenCalls;
        QStringList evenDone;
        // Counting down puts the expected calls and log lines in the order last run first, while
        // prepend keeps the positions themselves ascending, as a user would give them.
        for (int row = 80; row >= 2; row -= 2) {
            evenRows.positions.prepend(RowTeam(row, row));
            evenCalls.append(QStringLiteral("Worksheet.Rows(%1:%1)").arg(row));
            evenDone.append(QStringLiteral("【Sheet1】删除第 %1 行成功").arg(row));
        }
        // What must survive: the 40 odd rows up to 79 and all 20 rows from 81 to 100, so 60 rows.
        for (int row = 1; row <= 100; ++row) {
            if (row % 2 == 1 || row > 80)
                oddRows.append(row);
        }

        for (const QString &suite : Suites) {
            // Starts a data row and fills its first two columns, suite and file. The caller
            // streams the other eight in the order of the addColumn calls above; a value left out
            // or swapped fails only at run time.
            const auto row = [&suite](const char *name, const char *file = "a.xlsx") -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(suite), name) << suite << QString::fromLatin1(file);
            };
            // For an xls file the column count is not compared, so the 6 here only fills its
            // place.
            row("rows 2-3 and 6 of an xls file", "a.xls")
                << ten << twoRuns << QStringList() << rowsLeft({1, 4, 5, 7, 8, 9, 10}) << 6
                << QStringList{"Worksheet.Rows(6:6)", "Worksheet.Rows(2:3)"}
                << QStringList{"【Sheet1】删除第 6 行成功", "【Sheet1】删除第 2-3 行成功"} << QStringList();
            row("rows 2-3 and 6") << ten << twoRuns << QStringList() << rowsLeft({1, 4, 5, 7, 8, 9, 10}) << 6
                                  << QStringList{"Worksheet.Rows(6:6)", "Worksheet.Rows(2:3)"}
                                  << QStringList{"【Sheet1】删除第 6 行成功", "【Sheet1】删除第 2-3 行成功"}
                                  << QStringList();
            row("keyword rows") << keywords << byKeyword << QStringList() << rowsLeft({1, 2, 3, 6, 7, 8, 10}) << 6
                                << QStringList{"Worksheet.Rows(9:9)", "Worksheet.Rows(4:5)"}
                                << QStringList{"【Sheet1】删除第 9 行成功", "【Sheet1】删除第 4-5 行成功"}
                                << QStringList();
            // Column 26 is Z, so 27-29 must be addressed as AA:AC. Of 30 columns 27 are left. The
            // empty list for column A skips that check, since no row goes.
            row("columns 27-29") << wide << rule(QStringLiteral("列"), {RowTeam(27, 29)}) << QStringList()
                                 << QStringList() << 27 << QStringList{"Worksheet.Columns(AA:AC)"}
                                 << QStringList{"【Sheet1】删除第 27-29 列成功"} << QStringList();
            // The right-hand run comes first, and 30 - 3 - 2 leaves 25 columns.
            row("columns 2-3 and 27-29") << wide
                                         << rule(QStringLiteral("列"), {RowTeam(2, 3), RowTeam(27, 29)}) << QStringList()
                                         << QStringList() << 25
                                         << QStringList{"Worksheet.Columns(AA:AC)", "Worksheet.Columns(B:C)"}
                                         << QStringList{"【Sheet1】删除第 27-29 列成功", "【Sheet1】删除第 2-3 列成功"}
                                         << QStringList();
            // The run reaches past the 20 rows there are, so it is cut to 15-20 and reported as a
            // warning, not an error; rows 1 to 14 stay.
            row("rows cut at the last row") << Sheet{QStringLiteral("Sheet1"), 20, 6}
                                            << rule(QStringLiteral("行"), {RowTeam(15, 30)}) << QStringList()
                                            << rowsLeft({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) << 6
                                            << QStringList{"Worksheet.Rows(15:20)"}
                                            << QStringList{"【Sheet1】删除第 15-20 行成功"}
                                            << QStringList{"要删除的行号：15-30 超过当前表格总行数：20，调整为删除：20"};
            row("every other row of 2-80") << hundred << evenRows << QStringList() << rowsLeft(oddRows) << 6
                                           << evenCalls << evenDone << QStringList();
            // The runs go in one call; when the suite refuses it, one by one, each refusal named.
            row("a refused joint deletion") << ten << twoRuns << QStringList{"Delete"}
                                            << rowsLeft({1, 4, 5, 7, 8, 9, 10}) << 6
                                            << QStringList{"Worksheet.Rows(6:6)", "Worksheet.Rows(2:3)"}
                                            << QStringList{"【Sheet1】删除第 6 行成功", "【Sheet1】删除第 2-3 行成功"}
                                            << QStringList();
            // The first failure hits the joint call, the second hits the first of the single
            // calls, which is row 6 because the last run goes first. Row 6 therefore stays and is
            // named in a warning, while 2-3 are still deleted. The line calls are the same two as
            // in a run without refusals: the retry does not ask for the rows again.
            row("a refused deletion") << ten << twoRuns << QStringList{"Delete", "Delete"}
                                      << rowsLeft({1, 4, 5, 6, 7, 8, 9, 10}) << 6
                                      << QStringList{"Worksheet.Rows(6:6)", "Worksheet.Rows(2:3)"}
                                      << QStringList{"【Sheet1】删除第 2-3 行成功"}
                                      << QStringList{"【Sheet1】删除第 6 行失败"};
        }
    }

    // An xls report with a logo, two charts and a note on B6: a deleted line holding the note takes it along, a
    // note below or right of deleted lines moves with its cell, and the file is saved with its pictures and charts.
    void notesGoWithTheirLines_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<RowTeamRange>("set");
        QTest::addColumn<QString>("notes"); // of Data, then Notes, as xlrd reads them
        for (const QString &suite : Suites) {
            const auto row = [&suite](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(suite), name) << suite;
            };
            // The note on B6 goes with row 6. The sheet Notes keeps its A1 in all four cases, as
            // only the first sheet is chosen.
            row("row of the note") << rule(QStringLiteral("行"), {RowTeam(6, 6)}) << "Data []\nNotes ['A1']";
            // Two rows fewer above it move the note from B6 to B4.
            row("rows above it") << rule(QStringLiteral("行"), {RowTeam(2, 3)}) << "Data ['B4']\nNotes ['A1']";
            row("column of the note") << rule(QStringLiteral("列"), {RowTeam(2, 2)}) << "Data []\nNotes ['A1']";
            // One column fewer to its left moves the note from B6 to A6.
            row("column left of it") << rule(QStringLiteral("列"), {RowTeam(1, 1)}) << "Data ['A6']\nNotes ['A1']";
        }
    }

    void notesGoWithTheirLines()
    {
        QFETCH(QString, suite);
        QFETCH(RowTeamRange, set);
        QFETCH(QString, notes);
        const QString file = input(QStringLiteral("report.xls"));
        // QFile::copy refuses to overwrite, so a file already under this name has to go first.
        QFile::remove(file);
        QVERIFY(QFile::copy(TestSupport::testDataDir() + QStringLiteral("/xls/lo-objects.xls"), file));
        const Outcome outcome = runWorker(suite, m_folders.out, {file}, SheetFixtures::ofType(SheetFilterType::FirstSheet), set);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        // Prints one line per sheet. The keys of xlrd's note map are zero-based row and column
        // pairs, which cellname turns into names such as B4; sorting keeps the output stable.
        TABULON_PYTHON(read, "import sys, xlrd\nfor s in xlrd.open_workbook(sys.argv[1]).sheets():\n"
                             "    print(s.name, sorted(xlrd.cellname(r, c) for (r, c) in s.cell_note_map))\n",
                       {outcome.targets.first()});
        QCOMPARE(read.output.trimmed(), notes);
        const std::unique_ptr<Xls::Workbook> book =
            Xls::Workbook::open(QFile::encodeName(outcome.targets.first()).toStdString());
        // The null check covers a workbook that did not open, so the test fails at the QVERIFY
        // below instead of crashing. The sheet has to be parsed before its objects are read.
        const std::unique_ptr<Xls::Worksheet> data = book ? book->worksheet(0) : nullptr;
        QVERIFY(data && data->parse() == Xls::ParseResult::Ok);
        // The logo and the two charts, whichever line was deleted; the note is not among them.
        QCOMPARE(int(data->objects().drawn.size()), 3);
    }

    void deletesRunsLastFirst()
    {
        QFETCH(QString, suite);
        QFETCH(QString, file);
        QFETCH(Sheet, sheet);
        QFETCH(RowTeamRange, set);
        QFETCH(QStringList, failingCalls);
        QFETCH(QStringList, columnA);
        QFETCH(int, columns);
        QFETCH(QStringList, lineCalls);
        QFETCH(QStringList, done);
        QFETCH(QStringList, warnings);

        LineFixtures::writeBook(input(file), {sheet});
        // Armed after the book is written, so the failures are left for the worker. Each entry
        // fails one call: Delete given twice refuses the first two.
        for (const QString &call : failingCalls)
            Office::TestSeam::failNext(call);
        const Outcome outcome = runWorker(suite, m_folders.out, {input(file)},
                                          SheetFixtures::ofType(SheetFilterType::ActiveSheet), set);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, warnings);
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.lineCalls, lineCalls);
        QCOMPARE(outcome.done, done);
        // Each Delete moves every line below it: a sheet's runs go in one call unless the suite refuses it.
        if (failingCalls.isEmpty())
            QCOMPARE(outcome.deletes, 1);
        // openpyxl cannot read xls files, so these are read back through LineFixtures and the test
        // ends here, before the xlsx checks.
        if (file.endsWith(QLatin1String(".xls"))) {
            QCOMPARE(outcome.targets.first(), m_folders.out + QStringLiteral("/a.xls"));
            const LineFixtures::Seen seen = LineFixtures::readBook(outcome.targets.first());
            QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
            QCOMPARE(seen.sheets.first().columnA, columnA);
            return;
        }
        TABULON_VERIFY_LINT(outcome.targets.first());
        // Prints two lines: the number of columns, then the values of column A joined by commas.
        TABULON_PYTHON(read, QStringLiteral("import sys, openpyxl\n"
                                            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "print(ws.max_column)\n"
                                            "print(','.join(str(ws.cell(r, 1).value) for r in range(1, ws.max_row + 1)))\n"),
                       {outcome.targets.first()});
        const QStringList lines = read.output.trimmed().split(QLatin1Char('\n'));
        // value() gives an empty text for a missing line, so a short output fails the comparison
        // instead of going out of range.
        QCOMPARE(lines.value(0).toInt(), columns);
        if (!columnA.isEmpty())
            QCOMPARE(lines.value(1), columnA.join(QLatin1Char(',')));
    }

    // Every chosen sheet blank: the workbook is still saved with its first chosen sheet active; an xlsm input
    // keeps its kind.
    void blankSheetsStillSaved()
    {
        const QString book = input("m.xlsm");
        LineFixtures::writeBook(book, {Sheet{QStringLiteral("S1")}, Sheet{QStringLiteral("空"), 0, 0},
                                       Sheet{QStringLiteral("空2"), 0, 0}});
        // Sheets are numbered from 1, so 2 and 3 are the two blank ones and S1 is not chosen.
        const Outcome outcome = runWorker(QStringLiteral("Excel"), m_folders.out, {book},
                                          SheetFixtures::byNumbers({2, 3}), rule(QStringLiteral("行"), {RowTeam(1, 2)}));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, (QStringList{"跳过空白的工作表【空】", "跳过空白的工作表【空2】"}));
        QCOMPARE(outcome.targets.first(), m_folders.out + QStringLiteral("/m.xlsm"));
        const LineFixtures::Seen seen = LineFixtures::readBook(outcome.targets.first());
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        // This index counts from 0, so 1 is the second sheet, the first of those chosen.
        QCOMPARE(seen.active, 1);
        // S1 keeps all its 20 rows although the rule asks for rows 1-2, because it was not chosen.
        QCOMPARE(seen.sheets.first().columnA.size(), 20);
    }

    // The page: call mode fixed, its help first, the dialog's first choices, and a task run from it.
    void pageAsAUserSeesIt()
    {
        WorkerCom::defaultOffice = QStringLiteral("WPS");
        // The unique_ptr owns the page; the cast pointer below is only a typed view of it and also
        // proves that id 42 creates this class.
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(42)));
        auto *page = qobject_cast<RemoveCell *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("批量删除行列"));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsm", "xlsx", "xls"}));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
        QCOMPARE(page->aboutList.first().lines,
                 (QStringList{"1、本功能通过后台调用办公软件批量作业。",
                              "2、如果表格内有公式，请慎用此功能，因为引用的行（列）被删除后，可能会导致原公式失效。"}));

        const QString book = input("a.xlsx");
        LineFixtures::writeBook(book, {Sheet{QStringLiteral("Sheet1"), 10, 6}});
        PageTest::drop(page, {book});
        Prompt::Script script;
        QString title, sheetChoice, positions;
        // Overlapping runs are refused by the dialog, which stays open; then the user corrects them.
        onNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            for (QRadioButton *button : modal->findChild<SheetFilterWidget *>()->findChildren<QRadioButton *>()) {
                if (button->isChecked())
                    sheetChoice = button->text();
            }
            auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("lineEditPos1"));
            positions = edit->text();
            auto *accept = modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"));
            // Both runs contain rows 2 and 3, so the first click on accept must end in a prompt
            // and leave the dialog open. That is why the same edit and button can be used again
            // below.
            edit->setText(QStringLiteral("1-3,2-4"));
            accept->click();
            edit->setText(QStringLiteral("2-3,6"));
            // The folder answer must be ready before the second click, which closes the dialog and
            // lets the export go on.
            script.answerPath(m_folders.out);
            accept->click();
        });
        page->pushButtonExport->click();
        // The button reading 执行 again marks the end of the task; the wait keeps events running for
        // up to 60 seconds. The prompts and the output file are looked at only after it.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(title, QStringLiteral("删除行列设置"));
        QCOMPARE(sheetChoice, QStringLiteral("活动工作表"));
        QCOMPARE(positions, QStringLiteral("1-10,30,50-60"));
        const QStringList prompts = PageTest::promptTexts(script);
        // The first prompt is the refusal of the overlapping runs, the last one reports the
        // finished task and its folder.
        QVERIFY2(prompts.first().startsWith(QStringLiteral("提示|")), qPrintable(prompts.first()));
        QCOMPARE(prompts.last(), QStringLiteral("提示|任务完成，导出位置：") + m_folders.out);
        // The page holds the corrected runs, not the refused ones, and the single number 6 has
        // become the run 6-6.
        QCOMPARE(page->set.positions, (QList<RowTeam>{RowTeam(2, 3), RowTeam(6, 6)}));
        const LineFixtures::Seen seen = LineFixtures::readBook(m_folders.out + "/a.xlsx");
        QCOMPARE(seen.sheets.first().columnA, rowsLeft({1, 4, 5, 7, 8, 9, 10}));
    }
};

// Supplies main() with a QApplication, which the page's widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRemoveCell)
#include "tst_removecell.moc"

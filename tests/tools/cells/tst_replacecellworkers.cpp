// The replace-cells workers in normal mode and in call mode under both suites' call forms: the replacement rule on
// one cell per case, the ranges, the placeholders, the log lines and the active sheet of the saved files; outputs
// read back by openpyxl and checked by the lint.
#include "tools/cells/WorkerReplace.h"

#include "tests/tools/sheets/SheetFixtures.h"
#include "workers/CellRangeText.h"

#include <officetestseam.h>

using namespace SheetFixtures;

namespace {

// "normal" runs the worker that needs no office program. The other two entries are used directly
// as the value of WorkerCom::defaultOffice.
const QStringList Modes{"normal", "Excel", "WPS"};

// Takes two values at a time, so {"a", "b", "b", "c"} becomes the pairs a to b and b to c. A last
// value without a partner is left out.
QList<QVariantList> pairsOf(const QVariantList &flat)
{
    QList<QVariantList> pairs;
    for (int i = 0; i + 1 < flat.size(); i += 2)
        pairs.append(QVariantList{flat.at(i), flat.at(i + 1)});
    return pairs;
}

// One task in the mode, its notices and targets.
struct Outcome
{
    // Texts of the error signal; the tests expect none from a task that went well.
    QStringList errors;
    QStringList warnings;
    QStringList logs;
    // Holds one text when a task ends as done, and stays empty when no file was processed and an
    // error was sent instead.
    QStringList finished;
    // The path for each input, in the order of the inputs.
    QStringList targets;
};

template <typename Task>
Outcome runTask(const QStringList &inputs, const QString &folder, bool callMode, const SheetFilterInfo &filter,
                const QList<Xlsx::CellRange> &ranges, const QList<QVariantList> &pairs, bool fullCell)
{
    // The slot is called directly and not through a thread, so the signals have arrived by the
    // time it returns and no waiting is needed. Both worker classes take the same arguments, which
    // lets one template serve them.
    Task worker;
    // The spies have to be attached before the slot is called, as they record only what is sent
    // from then on.
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QStringList targets;
    // The path depends on the mode as well as on the input, so the same helper flag that picks the
    // worker has to be passed here.
    for (const QString &input : inputs)
        targets.append(exportPathFor(folder, input, callMode));
    // The false is the overwrite choice: results go to the targets. inPlaceNamesOnlyTheChanged()
    // passes true there and so calls the slot itself.
    worker.slotToReplaceCell(inputs, targets, folder, false, filter, ranges, pairs, fullCell);
    return {textsOf(errors), textsOf(warnings), textsOf(logs), textsOf(finished), targets};
}

// The usual call gives only the mode, the files and the pairs, and then covers every sheet as a
// whole with matches inside a text allowed.
Outcome replace(const QString &mode, const QStringList &inputs, const QString &folder, const QList<QVariantList> &pairs,
                bool fullCell = false, const QList<Xlsx::CellRange> &ranges = {wholeSheetRange},
                const SheetFilterInfo &filter = ofType(SheetFilterType::AllSheets))
{
    // Set on every call, also to empty for normal mode, so nothing remains from an earlier call.
    WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
    return mode == "normal" ? runTask<WorkerReplaceXlsx>(inputs, folder, false, filter, ranges, pairs, fullCell)
                            : runTask<WorkerReplaceCom>(inputs, folder, true, filter, ranges, pairs, fullCell);
}

// A workbook of one sheet "Sheet1" whose cells are set from "A1=<python literal>" entries; a literal "text:..."
// is stored as a text even when it starts with "=".
void writeCells(const QString &path, const QStringList &cells, const QStringList &moreSheets = {})
{
    // The extra sheets are put after the cells, so they follow Sheet1 in the given order and can
    // be chosen by number: the first extra sheet is number 2.
    QStringList arguments = QStringList{path} + cells;
    for (const QString &name : moreSheets)
        arguments << "sheet:" + name;
    // Entries are split at the first "=" only, so "A1=text:=1+1" gives A1 and the text "=1+1". Its
    // type is set after the value because openpyxl takes a text that starts with "=" for a
    // formula. Each extra sheet gets one cell, so it does not count as blank.
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for entry in sys.argv[2:]:
    if entry.startswith("sheet:"):
        wb.create_sheet(entry[6:])["A1"] = "x"
        continue
    ref, literal = entry.split("=", 1)
    if literal.startswith("text:"):
        ws[ref] = literal[5:]
        ws[ref].data_type = "s"
    else:
        ws[ref] = eval(literal)
wb.save(sys.argv[1])
)"),
                   arguments);
}

// Each cell of Sheet1 as "<type>:<value>|<number format>".
QStringList cellsOf(const QString &path, const QStringList &refs, const QString &sheet = "Sheet1")
{
    // The number format is added to the type and value, so a change of format alone is seen too.
    // An untouched empty cell reads as "NoneType:None|General". The sheet is picked by name, so
    // the active sheet plays no part.
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
for ref in sys.argv[3:]:
    c = ws[ref]
    print("%s:%s|%s" % (type(c.value).__name__, c.value, c.number_format))
)"),
                                                                   QStringList{path, sheet} + refs);
    return read.output.trimmed().split('\n');
}

// Gives the title of the sheet the saved file would open on.
QString activeSheetOf(const QString &path)
{
    return TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
print(openpyxl.load_workbook(sys.argv[1]).active.title)
)"),
                                  {path})
        .output.trimmed();
}

} // namespace

// The tests call the workers without a page. Nearly all of them run the same data in each mode, so
// a rule that holds in normal mode has to hold under both office suites with the same values,
// counts and log lines.
class TestReplaceCellWorkers : public QObject
{
    Q_OBJECT

private:
    // The tests reuse their file names in each mode, so init() moves to the next folders before
    // every row.
    TaskFolders m_folders;

private slots:
    void init() { m_folders.next(); }

    void cleanup()
    {
        // A trace may have been started by a test that then failed before its end, so the seam is
        // put back after each test, whatever its result.
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // One cell through the rule: its value and type afterwards, and the writes counted.
    void replacesByTheRule_data()
    {
        // One row describes one cell and the outcome after one task. An empty ranges text stands
        // for the whole sheet, and writes is the number the log line has to give.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("cell");       // A1 as a python literal
        QTest::addColumn<QVariantList>("pairs"); // before, after, before, after...
        QTest::addColumn<bool>("fullCell");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QString>("expected"); // type:value
        QTest::addColumn<bool>("textWritten");
        QTest::addColumn<int>("writes");

        for (const QString &mode : Modes) {
            // Puts the mode in front of the name, so the three passes of the loop give rows that
            // can be told apart and run on their own.
            const auto row = [&mode](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(mode), name);
            };
            // The pair holds 5.0 and the cell a whole number; they are equal as numbers, so the
            // way the number is stored does not matter.
            row("number equal, text after") << mode << "5" << QVariantList{5.0, "X"} << false << ""
                                            << "str:X" << true << 1;
            // With a number as the new value the cell stays a number, and it reads back as the
            // whole number 7.
            row("number equal, number after") << mode << "5" << QVariantList{5.0, 7.0} << false << ""
                                              << "int:7" << false << 1;
            // Inside a text the number is looked for as it is written, as "5" and not "5.0", and
            // the rest of the text is kept.
            row("inside a text") << mode << "'5元'" << QVariantList{5.0, "X"} << false << ""
                                 << "str:X元" << true << 1;
            // The same cell and pair as above, but the whole text is not equal to 5, so nothing is
            // written.
            row("inside a text, whole cells only") << mode << "'5元'" << QVariantList{5.0, "X"} << true << ""
                                                   << "str:5元" << false << 0;
            row("letter case counts") << mode << "'ABC'" << QVariantList{"abc", "Z"} << false << ""
                                      << "str:ABC" << false << 0;
            // The second pair works on what the first one left: "xa" becomes "xb" and then "xc".
            // The cell is written once, so one change is counted.
            row("pairs on the running text") << mode << "'xa'" << QVariantList{"a", "b", "b", "c"} << false << ""
                                             << "str:xc" << true << 1;
            // The whole value equals the first pair, so the cell becomes "b" and the later pairs
            // are not tried. If they were, the result would be "c".
            row("an equal value ends the pairs") << mode << "'a'" << QVariantList{"a", "b", "b", "c"} << false << ""
                                                 << "str:b" << true << 1;
            // The first pair changes a part and gives "xb". The second pair's value is the cell's
            // original text, not the running one. The row fixes both results: the text stays "xb"
            // and the count is 2.
            row("equal after a part, counted twice") << mode << "'ab'" << QVariantList{"a", "x", "ab", "Y"} << false
                                                     << "" << "str:xb" << true << 2;
            // A1 lies in both ranges, and the new text contains the old one. A second visit would
            // turn "ab" into "abb", so the result shows that the cell is handled once.
            row("overlapping ranges, once") << mode << "'a'" << QVariantList{"a", "ab"} << false << "A1:B2;A1:A5"
                                            << "str:ab" << true << 1;
            // Both digits are replaced in one write. The result still begins with "=" but has to
            // be stored as a text, not as a formula.
            row("formula-like text stays text") << mode << "text:=1+1" << QVariantList{"1", "2"} << false << ""
                                                << "str:=2+2" << true << 1;
            // Whole-cell matching is on here, so the row shows that an empty value does not match
            // a filled cell in that case either.
            row("empty before changes nothing") << mode << "'abc'" << QVariantList{"", "Z"} << true << ""
                                                << "str:abc" << false << 0;
            // A boolean equals only its own value, given as a boolean or as its text, and is never changed in part.
            row("TRUE is no text") << mode << "True" << QVariantList{"abc", "Z", "true", "yes"} << false << ""
                                   << "str:yes" << true << 1;
            // The text pair does not match, and false is a boolean but not the cell's value, so
            // the cell keeps its boolean type.
            row("TRUE kept by other pairs") << mode << "True" << QVariantList{"x", "Y", false, "no"} << false << ""
                                            << "bool:True" << false << 0;
            row("FALSE not replaced in part") << mode << "False" << QVariantList{"a", "A"} << false << ""
                                              << "bool:False" << false << 0;
            row("a boolean before matches no text") << mode << "'abc'" << QVariantList{true, "Z"} << false << ""
                                                    << "str:abc" << false << 0;
            // The part "12" is replaced and the zeros in front stay. Turning the result into a
            // number would lose them and give 123.
            row("a text reading as a number stays text") << mode << "'0012'" << QVariantList{"12", "123"} << false
                                                         << "" << "str:00123" << true << 1;
        }
    }

    void replacesByTheRule()
    {
        QFETCH(QString, mode);
        QFETCH(QString, cell);
        QFETCH(QVariantList, pairs);
        QFETCH(bool, fullCell);
        QFETCH(QString, ranges);
        QFETCH(QString, expected);
        QFETCH(bool, textWritten);
        QFETCH(int, writes);

        const QString input = m_folders.in + "/case.xlsx";
        // C3 is a cell no pair matches. It also widens the used area beyond A1, so that the empty
        // B1 lies inside the area the task goes through.
        writeCells(input, {"A1=" + cell, "C3='keep'"});
        const Outcome outcome = replace(mode, {input}, m_folders.out, pairsOf(pairs), fullCell,
                                        ranges.isEmpty() ? QList<Xlsx::CellRange>{wholeSheetRange}
                                                         : parseRangeList(ranges));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        // The line is expected for a count of 0 as well, so a sheet without changes is still
        // reported.
        QVERIFY(outcome.logs.contains(QStringLiteral("【case.xlsx】【Sheet1】修改单元格%1个").arg(writes)));
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        const QStringList seen = cellsOf(target, {"A1", "B1", "C3"});
        // The format comes after the first "|", and the part before it is the type and value the
        // row expects.
        const QString format = seen.first().section('|', 1);
        QCOMPARE(seen.first().section('|', 0, 0), expected);
        // A cell written keeps its format in both modes (call mode writes a text behind an apostrophe).
        Q_UNUSED(textWritten);
        QCOMPARE(format, QString("General"));
        // The neighbours are checked too: the empty cell must not have been given a value, and the
        // unmatched text must be as it was.
        QCOMPARE(seen.mid(1), (QStringList{"NoneType:None|General", "str:keep|General"}));
    }

    // A replaced number stays a number in its own number format, whole or in part.
    void pricedCellsStayNumbers_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void pricedCellsStayNumbers()
    {
        QFETCH(QString, mode);
        const QString input = m_folders.in + "/prices.xlsx";
        // The three cells share one currency format, so the test can see whether writing a new
        // value resets it.
        TABULON_PYTHON(made,
                       "import sys, openpyxl\n"
                       "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
                       "for ref, v in (('A1', 459), ('A2', 1459), ('A3', 'x459')):\n"
                       "    ws[ref] = v; ws[ref].number_format = '\u00a5#,##0.00'\n"
                       "wb.save(sys.argv[1])\n",
                       {input});
        // The values before are texts and still match the numbers. 459 is equal as a whole and
        // becomes 499, while 1459 holds it as a part and becomes 1499. "x459" becomes "x499" by
        // the first pair and "y499" by the second, as "x4" is found in the running text.
        const Outcome outcome =
            replace(mode, {input}, m_folders.out, pairsOf({"459", "499", "x4", "y4"}));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        QCOMPARE(cellsOf(target, {"A1", "A2", "A3"}),
                 QStringList({"int:499|¥#,##0.00", "int:1499|¥#,##0.00", "str:y499|¥#,##0.00"}));
    }

    // Empty cells are passed over, even when a pair's before value is empty and whole cells are matched.
    void emptyCellsAreNeverWritten_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("fullCell");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, parts", qPrintable(mode)) << mode << false;
            QTest::addRow("%s, whole cells", qPrintable(mode)) << mode << true;
        }
    }

    void emptyCellsAreNeverWritten()
    {
        QFETCH(QString, mode);
        QFETCH(bool, fullCell);
        const QString input = m_folders.in + "/e.xlsx";
        writeCells(input, {"B2='b'"});
        // Two kinds of empty value are given, one without any content and one that is an empty
        // text. Neither may fill A1, A2 or B1, and the text in B2 must not match them.
        const Outcome outcome = replace(mode, {input}, m_folders.out, {{QVariant(), "X"}, {QString(), "Y"}}, fullCell);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QVERIFY(outcome.logs.contains(QStringLiteral("【e.xlsx】【Sheet1】修改单元格0个")));
        QCOMPARE(cellsOf(outcome.targets.first(), {"A1", "A2", "B1", "B2"}),
                 (QStringList{"NoneType:None|General", "NoneType:None|General", "NoneType:None|General",
                              "str:b|General"}));
    }

    // "{文件名}" takes the base name without the last suffix only; "｛工作表名｝" the sheet's name.
    void fillsThePlaceholders_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void fillsThePlaceholders()
    {
        QFETCH(QString, mode);
        // The name has a second dot on purpose: cutting at the first one would give "报表" instead
        // of "报表.2024".
        const QString input = m_folders.in + "/报表.2024.xlsx";
        writeCells(input, {"A1='x'", "A2='y'", "A3='z'"});
        // Each new value tests a placeholder in another form: with plain braces, with full-width
        // braces, and both in one text with a fixed sign between them.
        const Outcome outcome = replace(mode, {input}, m_folders.out,
                                        {{"x", "{文件名}-改"}, {"y", "｛工作表名｝"}, {"z", "｛文件名｝/{工作表名}"}});
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.targets.first(), m_folders.out + "/报表.2024.xlsx");
        const QStringList seen = cellsOf(outcome.targets.first(), {"A1", "A2", "A3"});
        QCOMPARE(seen.at(0).section('|', 0, 0), QStringLiteral("str:报表.2024-改"));
        QCOMPARE(seen.at(1).section('|', 0, 0), QStringLiteral("str:Sheet1"));
        QCOMPARE(seen.at(2).section('|', 0, 0), QStringLiteral("str:报表.2024/Sheet1"));
    }

    // The whole-sheet range visits the used area; the log lines; the first chosen sheet active in the saved file;
    // call mode selects and activates A1 of every processed sheet.
    void logsAndActivatesTheFirstChosenSheet_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void logsAndActivatesTheFirstChosenSheet()
    {
        QFETCH(QString, mode);
        const QString input = m_folders.in + "/a.xlsx";
        // F20 makes the used area 20 rows by 6 columns, which the log has to report. Three cells
        // hold a "q", two as their whole text and one in the middle.
        writeCells(input, {"A1='q'", "F20='q'", "C7='aqa'"}, {"S2", "S3"});
        // Only call mode drives an office program, so there are no calls to record in normal mode.
        if (mode != "normal")
            Office::TestSeam::startTrace();
        // The order of the numbers counts: sheet 3 is handled first and then sheet 1, while S2 is
        // left out. That makes S3 the first chosen sheet, the one that has to be active in the
        // saved file.
        const Outcome outcome = replace(mode, {input}, m_folders.out, {{"q", "w"}}, false, {wholeSheetRange},
                                        byNumbers({3, 1}));
        const QStringList trace = Office::TestSeam::takeTrace();
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        const QStringList lines{"打开文件：a.xlsx", "【a.xlsx】【S3】总行数：1，总列数：1", "【a.xlsx】【S3】修改单元格0个",
                                "【a.xlsx】【Sheet1】总行数：20，总列数：6", "【a.xlsx】【Sheet1】修改单元格3个",
                                "关闭文件：a.xlsx\n"};
        QStringList seenLines = outcome.logs;
        // Drops the lines that are not in the expected list and keeps the order of the rest. The
        // comparison then still notices a line that is missing, repeated or out of place, but is
        // not disturbed by other messages.
        seenLines.erase(std::remove_if(seenLines.begin(), seenLines.end(),
                                       [&lines](const QString &line) { return !lines.contains(line); }),
                        seenLines.end());
        QCOMPARE(seenLines, lines);
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        QCOMPARE(activeSheetOf(target), QStringLiteral("S3"));
        // Only A1 and F20 begin with the new letter. C7 becomes "awa", so it does not add to this
        // count and is checked on its own below.
        QCOMPARE(cellsOf(target, {"A1", "F20", "C7"}).join(',').count("str:w"), 2);
        QCOMPARE(cellsOf(target, {"C7"}).first().section('|', 0, 0), QStringLiteral("str:awa"));
        if (mode != "normal") {
            // Keeps the calls that fetch A1 and those that select or activate a range. Two sheets
            // were chosen, so each kind has to appear twice.
            const QStringList corners = trace.filter(QRegularExpression("Range\\(A1\\)|Range\\.(Select|Activate)"));
            QCOMPARE(corners.count(QStringLiteral("Worksheet.Range(A1)")), 2);
            QCOMPARE(corners.filter("Select").size(), 2);
            QCOMPARE(corners.filter("Range.Activate").size(), 2);
        }
    }

    // A chosen sheet without used cells is skipped with a warning; the workbook is still saved.
    void blankSheetIsSkipped_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void blankSheetIsSkipped()
    {
        QFETCH(QString, mode);
        const QString input = m_folders.in + "/b.xlsx";
        // The blank sheet comes first, so the task has to go on to the next sheet after skipping
        // it.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(); wb.active.title = "空"; wb.create_sheet("有")["B2"] = "a"; wb.save(sys.argv[1])
)"),
                       {input});
        const Outcome outcome = replace(mode, {input}, m_folders.out, {{"a", "b"}});
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        // The full list is compared, so the filled sheet must not cause a warning of its own.
        QCOMPARE(outcome.warnings, QStringList{"跳过空白的工作表【空】"});
        QCOMPARE(cellsOf(outcome.targets.first(), {"B2"}, "有").first().section('|', 0, 0), QStringLiteral("str:b"));
    }

    // With 覆盖原文件 only the inputs changed are rewritten and named; one where nothing was replaced and one of
    // blank sheets stay byte for byte and are named as passed; a batch where nothing was replaced says so.
    void inPlaceNamesOnlyTheChanged_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void inPlaceNamesOnlyTheChanged()
    {
        QFETCH(QString, mode);
        // This test does not go through replace(), so it has to choose the office program itself.
        WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
        const QString changed = m_folders.in + "/changed.xlsx";
        const QString same = m_folders.in + "/same.xlsx";
        const QString blank = m_folders.in + "/blank.xlsx";
        writeCells(changed, {"A1='abc'"});
        writeCells(same, {"A1='xyz'"});
        // A new openpyxl workbook has one empty sheet named "Sheet", which is the name expected in
        // the reason below.
        TABULON_PYTHON(made, QStringLiteral("import sys, openpyxl\nopenpyxl.Workbook().save(sys.argv[1])"), {blank});
        // Passes the inputs as the targets too, with no folder and the overwrite choice on. The
        // log is not recorded, so that part of the outcome stays empty.
        const auto run = [&mode](const QStringList &inputs) {
            // Takes the worker as auto because the two classes differ in type but share the slot
            // and the signals.
            const auto task = [&](auto &worker) {
                QSignalSpy errors(&worker, &Worker::workerOnError);
                QSignalSpy warnings(&worker, &Worker::workerWarning);
                QSignalSpy finished(&worker, &Worker::workerFinished);
                worker.slotToReplaceCell(inputs, inputs, QString(), true, ofType(SheetFilterType::AllSheets),
                                         {wholeSheetRange}, {{"a", "b"}}, false);
                return Outcome{textsOf(errors), textsOf(warnings), {}, textsOf(finished), inputs};
            };
            if (mode == "normal") {
                WorkerReplaceXlsx worker;
                return task(worker);
            }
            WorkerReplaceCom worker;
            return task(worker);
        };
        // Taken before the task, to compare the files as bytes. Reading the cells alone would not
        // show that a file had been saved again with the same content.
        const QByteArray sameBytes = digest(same);
        const QByteArray blankBytes = digest(blank);
        Outcome outcome = run({changed, same, blank});
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        const QString sameReason = QStringLiteral("选中的工作表都没有可处理的内容（工作表【Sheet1】没有需要替换的内容）");
        const QString blankReason = QStringLiteral("选中的工作表都没有可处理的内容（空白的工作表【Sheet】）");
        // The passed files follow the rewritten ones, each with its reason. The two reasons
        // differ: one sheet has content but no match, the other has no content.
        QCOMPARE(outcome.finished, QStringList{QStringLiteral("任务完成\n已覆盖原文件1个：\nchanged.xlsx\n未处理的文件2个：\n"
                                                              "same.xlsx：%1\nblank.xlsx：%2").arg(sameReason, blankReason)});
        QVERIFY(outcome.warnings.contains(QStringLiteral("【same.xlsx】%1，跳过该文件").arg(sameReason)));
        QVERIFY(outcome.warnings.contains(QStringLiteral("【blank.xlsx】%1，跳过该文件").arg(blankReason)));
        // Only the first letter matches, so "abc" becomes "bbc".
        QCOMPARE(cellsOf(changed, {"A1"}).first().section('|', 0, 0), QStringLiteral("str:bbc"));
        QCOMPARE(digest(same), sameBytes);
        QCOMPARE(digest(blank), blankBytes);

        // With no file left to change, the task ends with an error and not with a finished notice.
        // The error is sent once for the whole batch, not once per file.
        outcome = run({same, blank});
        QVERIFY(outcome.finished.isEmpty());
        QCOMPARE(outcome.errors.size(), 1);
        QVERIFY2(outcome.errors.first().startsWith(QStringLiteral("没有处理任何文件\n")), qPrintable(outcome.errors.first()));
        QCOMPARE(digest(same), sameBytes);
    }

    // An Excel 4 macro sheet of an xlsm is a sheet like the others: its cells are replaced and it stays a macro
    // sheet.
    void macroSheetIsReplaced_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void macroSheetIsReplaced()
    {
        QFETCH(QString, mode);
        const QString input = m_folders.in + "/macro.xlsm";
        // The workbook is made and read by the same script, since a macro sheet is stored as a
        // part of its own and the test needs to see that part's name.
        const TestSupport::ProcessResult made =
            TestSupport::runDataScript(QStringLiteral("support/macro_sheet_book.py"), {QStringLiteral("make"), input});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const Outcome outcome = replace(mode, {input}, m_folders.out, {{"q", "w"}});
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        // The two changes are A1 and A2 of the macro sheet, one as a whole and one in part; the
        // number in B1 is not matched.
        QVERIFY2(outcome.logs.contains(QStringLiteral("【macro.xlsm】【宏1】修改单元格2个")), qPrintable(outcome.logs.join('\n')));
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("support/macro_sheet_book.py"), {QStringLiteral("read"), target});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        // The last line lists where the sheets are stored. The macro sheet still has to be found
        // under macrosheets and not among the ordinary worksheets.
        QCOMPARE(read.output.trimmed().split('\n'),
                 (QStringList{"数据 [('A1', 'w'), ('A2', 7)]", "宏1 [('A1', 'w'), ('A2', 'awa'), ('B1', 5)]",
                              "xl/macrosheets/sheet1.xml xl/worksheets/sheet1.xml"}));
    }

    // Normal mode works on an xlsx copy of an xls: its error cells stay errors (ISERROR still sees them), hidden
    // rows and columns stay hidden, also those past the last cell, a locale-tagged date format is kept and a
    // picture comes along.
    void normalModeXlsCopyKeepsErrorsHiddenLinesAndFormats()
    {
        const QString input = m_folders.in + "/errors.xls";
        // xlwt counts from 0, so row 2 is row 3 of the sheet, row 30 is row 31, and columns 2 and
        // 9 are C and J. The last filled cell is C3, which puts row 31 and column J beyond it. The
        // bitmap is kept beside the input to be compared later.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt, PIL.Image
wb = xlwt.Workbook(); ws = wb.add_sheet("Sheet1")
ws.write(0, 0, "a"); ws.write(0, 1, "b")
ws.row(1).set_cell_error(0, 0x2A); ws.row(1).set_cell_error(1, 0x0F)
ws.write(2, 0, 45000, xlwt.easyxf(num_format_str="[$-010409]dd-mmm-yyyy"))
ws.write(2, 2, "salary")
ws.row(2).hidden = True; ws.row(30).hidden = True
ws.col(2).hidden = True; ws.col(9).hidden = True
PIL.Image.new("RGB", (3, 2), (0, 128, 255)).save(sys.argv[1] + ".bmp")
ws.insert_bitmap(sys.argv[1] + ".bmp", 4, 4)
wb.save(sys.argv[1])
)"),
                       {input});
        const Outcome outcome = replace("normal", {input}, m_folders.out, {{"a", "x"}});
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        // Prints the data type along with each error, as an error turned into a text would show
        // the same value but not the type "e". The picture is compared with the bitmap file by its
        // bytes.
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws["A1"].value, ws["A2"].data_type, ws["A2"].value, ws["B2"].data_type, ws["B2"].value)
print(ws["A3"].number_format, ws["A3"].is_date)
print([r for r in (3, 31) if ws.row_dimensions[r].hidden], [c for c in "CJ" if ws.column_dimensions[c].hidden])
print([i.ref.getvalue() == open(sys.argv[2], "rb").read() for i in ws._images])
)"),
                       {target, input + ".bmp"});
        // "a" was replaced, and the errors, the date format and the hidden lines are as they were
        // written. Rows and columns are named as openpyxl does, counted from 1.
        QCOMPARE(read.output.trimmed().split('\n'),
                 QStringList({"x e #N/A e #VALUE!", "[$-010409]dd-mmm-yyyy True", "[3, 31] ['C', 'J']", "[True]"}));
    }

    // Call mode on an xls holding a picture, a note, charts (one in the sheet, a chart sheet), a validation, a
    // conditional format, a hyperlink and a VBA project: the texts are replaced, the task ends as done and every
    // record and stream the engine does not own comes out byte for byte.
    void callModeKeepsXlsObjects_data()
    {
        // Normal mode has no row here, because it works on an xlsx copy and so has no xls records
        // to compare.
        QTest::addColumn<QString>("mode");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    void callModeKeepsXlsObjects()
    {
        QFETCH(QString, mode);
        const TestSupport::ProcessResult made =
            SheetFixtures::runXlsScript(QStringLiteral("make_kept.py"), {m_folders.in});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const auto kept = [](const QString &file) { return SheetFixtures::xlsKeptRecords({file}); };
        const QString input = m_folders.in + "/kept.xls";
        // Read from the input before the task and compared with the output afterwards.
        const QStringList records = kept(input);
        const Outcome outcome = replace(mode, {input}, m_folders.out, pairsOf({"one", "uno"}));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        // Call mode keeps the file type, so the output is again an xls.
        QCOMPARE(outcome.targets, QStringList{m_folders.out + "/kept.xls"});
        QCOMPARE(kept(outcome.targets.first()), records);
        // Read with xlrd, since openpyxl does not open xls files. Positions count from 0, so these
        // are B1 and B2: the first was replaced, and the second matches no pair and is unchanged.
        TABULON_PYTHON(values, "import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                               "print(s.cell_value(0, 1), s.cell_value(1, 1))\n", {outcome.targets.first()});
        QCOMPARE(values.output.trimmed(), QStringLiteral("uno two"));
    }
};

QTEST_MAIN(TestReplaceCellWorkers)
#include "tst_replacecellworkers.moc"

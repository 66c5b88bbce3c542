// The totals workers in normal mode and in call mode under both suites' call forms, run in the test's thread on
// workbooks openpyxl and xlwt wrote: the formulas, their stored results, the look of the total cells, the label,
// the title merge and width of a total column, the sheet choice, xls inputs, progress, cancels and failures.
// Outputs are read back by openpyxl (xlrd for xls) and checked by the xlsx lint tool.
#include "tools/stats/WorkerAppendSumCom.h"
#include "tools/stats/WorkerAppendSumXlsx.h"

#include "tests/tools/format/RangeToolFixtures.h"
#include "tests/support/farcellbook.h"
#include "tests/support/testmodes.h"
#include "tests/tools/stats/TotalsFixtures.h"

#include "workers/TextFunctions.h"

#include <officetestseam.h>

#include <QAxObject>
#include <QTemporaryDir>

#include <algorithm>

using namespace TotalsFixtures;
using RangeFixtures::Run;
using SheetFixtures::byNumbers;
using SheetFixtures::digest;
using SheetFixtures::ofType;
using SheetFixtures::textsOf;

namespace {

// Caps the address space while a far-cell task runs, and lifts the cap again for the python readers after it.
struct MemoryCap
{
    // The current limit has to be read before limitMemory() changes it. In the other order the
    // destructor would restore the cap instead of the limit the process started with.
    MemoryCap()
    {
        getrlimit(RLIMIT_AS, &before);
        FarCellBook::limitMemory();
    }
    // Runs when the block holding the object ends. Child processes inherit the address space
    // limit, so the object must be gone before the lint tool or a python reader starts.
    ~MemoryCap() { setrlimit(RLIMIT_AS, &before); }
    // Holds the soft and the hard limit together, because setrlimit sets both in one call.
    struct rlimit before;
};

// The modes this executable runs (see testmodes.h).
const QStringList Modes = TestModes::of({QStringLiteral("normal"), QStringLiteral("Excel"), QStringLiteral("WPS")});

// Plain copies of what a run reported. They outlive the Run object and its worker, which are
// destroyed when runTotals() returns, so a test can check them afterwards and compare two runs
// side by side.
struct Outcome
{
    // Texts in the order they were reported. Tests rely on this when they compare the first
    // warning or a whole warning list.
    QStringList errors, warnings, finished, logs;
    QList<int> progress;
    // Paths of the output files, in input order. Tests look at errors before they take
    // targets.first().
    QStringList targets;
    // Names of the files found in the output folder after the run. After a cancel or a failed
    // start the list must be empty, which shows that no partial copy was left behind.
    QStringList left;
};

// Runs one task to its end and returns everything it reported. Nothing is asserted here: errors
// come back as data, so the same helper serves tests that expect success, a cancel or a failure.
// The mode picks the worker class, and the office modes also hand their name to Run.
Outcome runTotals(const QString &mode, const QString &folder, const QStringList &inputs,
                  const SheetFilterInfo &filter, const AppendSumInfo &info, bool cover = false,
                  const QString &cancelAfter = QString())
{
    // Generic because the two Run types are different template instances with no common base used
    // here. The body is compiled once for each worker and relies on both having slotToAppendSum
    // with the same arguments.
    const auto go = [&](auto &run) {
        // The cancel has to be armed before start(), since the task has already run when start()
        // returns.
        if (!cancelAfter.isEmpty())
            run.cancelAfterLog(cancelAfter);
        run.start(inputs, cover, [&](auto &worker, QStringList in, QStringList out, QString dir, bool over) {
            worker.slotToAppendSum(in, out, dir, over, filter, info);
        });
        // Collected after start(), so filesLeft() sees the folder as the finished or cancelled
        // task left it.
        return Outcome{textsOf(run.errors), textsOf(run.warnings), textsOf(run.finished), textsOf(run.logs),
                       SheetFixtures::numbersOf(run.progress), run.targets, run.filesLeft()};
    };
    if (mode == QLatin1String("normal")) {
        Run<WorkerAppendSumXlsx> run(folder, QString());
        return go(run);
    }
    // Any mode other than "normal" ends here, and its name goes to Run to choose the suite whose
    // call form is used.
    Run<WorkerAppendSumCom> run(folder, mode);
    return go(run);
}

StatInfo statOf(int col, StatType type)
{
    // Columns count from 1, so statOf(3, StatType::Sum) asks for a sum of column C.
    StatInfo info;
    info.col = col;
    info.type = type;
    return info;
}

AppendSumInfo rowTotals(const QList<StatInfo> &stats)
{
    // Start row, start column and kind of total keep the defaults of AppendSumInfo. The expected
    // formulas rest on them: totalRow() sets no start row and expects =Sum(C3:C10), so the ranges
    // begin at row 3.
    AppendSumInfo info;
    info.columnStats = stats;
    return info;
}

AppendSumInfo columnTotals(int firstRow = 3, const QString &funcName = QStringLiteral("Sum"),
                           StatType type = StatType::Sum)
{
    // The first column is left at its default, which gives ranges from B, such as =Sum(B3:E3). A
    // test that needs another start sets firstCol on the returned value.
    AppendSumInfo info;
    // 2 asks for a total column; the data tables below use 1 for a total row.
    info.appendType = 2;
    info.firstRow = firstRow;
    // The name goes into the formula as given, including its case, while the type decides the
    // label: StatType::Custom gives 自定义 whatever the name is.
    info.funcName = funcName;
    info.statType = type;
    return info;
}

// The sum of column `col` over rows first..last of a grid (row * 10 + column).
double gridSum(int col, int first, int last)
{
    // For C3:C10, gridSum(3, 3, 10) adds 33, 43 and so on up to 103 and gives 544. The same rows
    // of column E give 560.
    double sum = 0;
    for (int row = first; row <= last; ++row)
        sum += row * 10 + col;
    return sum;
}

QString thin()
{
    // The border text of a cell with a thin line on all four sides, as the reader reports it. A
    // cell without borders reads None,None,None,None instead.
    return QStringLiteral("thin,thin,thin,thin");
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. A typical test writes a workbook, runs the task through runTotals(),
// lints the output and compares the cells read back. Tests share nothing but the folders and the
// process-wide office settings, which init() and cleanup() renew around every table row.
class TestAppendSumWorkers : public QObject
{
    Q_OBJECT

private:
    // Holds the input and output folder of the current table row. init() moves it on, which lets
    // nearly every test call its workbook a.xlsx.
    SheetFixtures::TaskFolders m_folders;

    // Builds a path in the current input folder and creates nothing, so the path must be asked for
    // after init() has run.
    QString input(const QString &name) const { return m_folders.in + QLatin1Char('/') + name; }

    // Returns the bytes by value. Callers use constData() within the same expression, where the
    // temporary is still alive, and Qt Test copies the row name before it goes.
    static QByteArray modeName(const QString &mode) { return mode.toUtf8(); }

private slots:
    // Called before every row of a data table, not once per test function, so the output of one
    // mode cannot be taken for that of the next.
    void init() { m_folders.next(); }

    void cleanup()
    {
        // Qt Test calls cleanup() even when a failed check has left the test function early. An
        // armed failure or an application switched off by one test therefore does not reach the
        // next one.
        WorkerCom::defaultOffice.clear();
        Office::TestSeam::reset();
    }

    // A total row over C and E of a 10 x 6 sheet: the formulas with their results, the label, the row height and
    // the look of the total cells as each mode gives it.
    void totalRow_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(modeName(mode).constData()) << mode;
    }

    void totalRow()
    {
        QFETCH(QString, mode);
        const bool normal = mode == QLatin1String("normal");
        const QString a = input("a.xlsx");
        QVERIFY(makeBook(a, "grid(ws, 10, 6)"));
        // C and E leave a gap at D and edges at A and F, so the test can tell whether a mode
        // formats the total cells alone or the whole row.
        AppendSumInfo info = rowTotals({statOf(3, StatType::Sum), statOf(5, StatType::Sum)});
        info.color = QStringLiteral("#ff0000");
        const Outcome outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets), info);
        // The worker's own message is printed on failure. This check also comes before
        // targets.first(), which needs a non-empty list.
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        QVERIFY(outcome.warnings.isEmpty());
        // The structural check comes before the cell checks, so a damaged package is reported as
        // such and not as a wrong value.
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        QCOMPARE(textOf(sheet, "C11"), QStringLiteral("=Sum(C3:C10)"));
        QCOMPARE(textOf(sheet, "E11"), QStringLiteral("=Sum(E3:E10)"));
        // "d" is the result stored beside the formula, here 544 for C11 and 560 for E11. A file
        // with correct formulas but no stored results would fail here.
        QCOMPARE(cellOf(sheet, "C11").value("d").toDouble(), gridSum(3, 3, 10));
        QCOMPARE(cellOf(sheet, "E11").value("d").toDouble(), gridSum(5, 3, 10));
        // The label goes into the cell left of the first total. With the first statistic in C,
        // that is B11.
        QCOMPARE(textOf(sheet, "B11"), QStringLiteral("合计"));
        QCOMPARE(sheet.value("heights").toObject().value("11").toDouble(), 24.0);
        for (const char *coordinate : {"B11", "C11", "E11"}) {
            const QJsonObject cell = cellOf(sheet, coordinate);
            QVERIFY2(cell.value("b").toBool(), coordinate);
            QCOMPARE(cell.value("bd").toString(), thin());
            // The colour was set as #ff0000 and is read back as upper-case digits without the
            // sign.
            QCOMPARE(cell.value("fc").toString(), QStringLiteral("FF0000"));
            QCOMPARE(cell.value("ha").toString(), QStringLiteral("center"));
            QCOMPARE(cell.value("va").toString(), QStringLiteral("center"));
        }
        // The modes differ here: normal mode creates cells only for the label and the totals,
        // while call mode formats the whole row from A to F, the data's width.
        if (normal) {
            QCOMPARE(cellOf(sheet, "C11").value("sz").toDouble(), 11.0);
            for (const char *coordinate : {"A11", "D11", "F11"})
                QVERIFY2(!hasCell(sheet, coordinate), coordinate);
        } else {
            for (const char *coordinate : {"A11", "D11", "F11"}) {
                QCOMPARE(cellOf(sheet, coordinate).value("bd").toString(), thin());
                QVERIFY(cellOf(sheet, coordinate).value("b").toBool());
            }
            // In call mode the label cell carries the text format.
            QCOMPARE(cellOf(sheet, "B11").value("nf").toString(), QStringLiteral("@"));
        }
        // The data ends at F, so even the mode that formats the whole row must write nothing in G.
        QCOMPARE(textOf(sheet, "G11"), QString());
    }

    // Totals over columns of formulas without stored results (one chain three deep), as a script saves them: every
    // mode stores the same results under them, and the result of a formula reading them.
    void totalsOverFormulas_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(modeName(mode).constData()) << mode;
    }

    void totalsOverFormulas()
    {
        QFETCH(QString, mode);
        const QString a = input("a.xlsx");
        // The blank second row takes up row 2, so the appended rows land on rows 3 to 12, the
        // numbers used in their own formulas. openpyxl writes formulas without results, so the
        // worker has to calculate A to B to C to D before it can total them.
        QVERIFY(makeBook(a, "ws.append(['金额', '税', '含税', '两倍'])\n"
                            "ws.append([None])\n"
                            "for r in range(3, 13):\n"
                            "    ws.append([r * 10, '=A%d*0.15' % r, '=A%d+B%d' % (r, r), '=C%d*2' % r])\n"));
        // The average over D sits at the end of the chain, so a result missing anywhere before it
        // would show in D13.
        const Outcome outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                                          rowTotals({statOf(2, StatType::Sum), statOf(3, StatType::Sum),
                                                     statOf(4, StatType::Average)}));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.warnings, QStringList());
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        QCOMPARE(textOf(sheet, "C13"), QStringLiteral("=Sum(C3:C12)"));
        // Column A adds up to 750 over rows 3 to 12. B is 15 percent of that, 112.5; C is 750 +
        // 112.5 = 862.5; D totals 1725 over ten rows, an average of 172.5.
        QCOMPARE(cellOf(sheet, "B13").value("d").toDouble(), 112.5);
        QCOMPARE(cellOf(sheet, "C13").value("d").toDouble(), 862.5);
        QCOMPARE(cellOf(sheet, "D13").value("d").toDouble(), 172.5);
    }

    // Mixed statistics or a statistic on column A give no label.
    void totalRowWithoutLabel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<StatInfo>>("stats");
        QTest::addColumn<QStringList>("formulas");
        for (const QString &mode : Modes) {
            // Two different statistics share the row, so one label could not name both. The double
            // equals sign in the expected text is the separator added by the test followed by the
            // formula's own sign.
            QTest::addRow("%s, sum and average", modeName(mode).constData())
                << mode << QList<StatInfo>{statOf(3, StatType::Sum), statOf(5, StatType::Average)}
                << QStringList{"C11==Sum(C3:C10)", "E11==Average(E3:E10)"};
            // A total in column A has no cell to its left that could take a label.
            QTest::addRow("%s, count of A", modeName(mode).constData())
                << mode << QList<StatInfo>{statOf(1, StatType::Count)} << QStringList{"A11==Count(A3:A10)"};
        }
    }

    void totalRowWithoutLabel()
    {
        QFETCH(QString, mode);
        QFETCH(QList<StatInfo>, stats);
        QFETCH(QStringList, formulas);
        const QString a = input("a.xlsx");
        QVERIFY(makeBook(a, "grid(ws, 10, 6)"));
        const Outcome outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets), rowTotals(stats));
        QVERIFY(outcome.errors.isEmpty());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        QStringList found;
        // The whole of row 11 is gathered, so a label that should not be there fails the
        // comparison just as a wrong or missing formula does.
        for (int col = 1; col <= 6; ++col) {
            const QString coordinate = columnToLetters(col) + "11";
            const QString text = textOf(sheet, coordinate);
            if (!text.isEmpty())
                found.append(coordinate + "=" + text);
        }
        QCOMPARE(found, formulas);
        // The average covers the eight rows 3 to 10, so E11 must hold 560 / 8 = 70. The row for
        // column A has a single statistic and no E11 to check.
        if (stats.size() == 2)
            QCOMPARE(cellOf(sheet, "E11").value("d").toDouble(), gridSum(5, 3, 10) / 8);
    }

    // A total column beside a 10 x 5 sheet from row 3 and column 2: the label, the formulas, a text already in the
    // column kept, the width; from row 1: no label.
    void totalColumn_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("firstRow");
        // Starting at row 3 leaves row 2 free for the label. Starting at row 1 leaves no row
        // above, and the formulas then run over the title row as well.
        for (const QString &mode : Modes) {
            QTest::addRow("%s, from row 3", modeName(mode).constData()) << mode << 3;
            QTest::addRow("%s, from row 1", modeName(mode).constData()) << mode << 1;
        }
    }

    void totalColumn()
    {
        QFETCH(QString, mode);
        QFETCH(int, firstRow);
        const bool normal = mode == QLatin1String("normal");
        const QString a = input("a.xlsx");
        // The width is set on E, the last data column, so that the width given to the new column F
        // can be compared with it.
        QVERIFY(makeBook(a, "grid(ws, 10, 5)\nws.column_dimensions['E'].width = 15"));
        const Outcome outcome =
            runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets), columnTotals(firstRow));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        // Every row from the first one taking part to the last data row needs its own formula,
        // result and border.
        for (int row = firstRow; row <= 10; ++row) {
            const QString coordinate = QStringLiteral("F%1").arg(row);
            QCOMPARE(textOf(sheet, coordinate), QStringLiteral("=Sum(B%1:E%1)").arg(row));
            double sum = 0;
            // Row 1 counts as 0 because SUM skips text in a range. For row 3 the loop gives 32 +
            // 33 + 34 + 35 = 134.
            for (int col = 2; col <= 5; ++col)
                sum += row == 1 ? 0 : row * 10 + col;
            QCOMPARE(cellOf(sheet, coordinate).value("d").toDouble(), sum);
            QCOMPARE(cellOf(sheet, coordinate).value("bd").toString(), thin());
        }
        // The label belongs in the row above the first total. From row 1 the checks are left out,
        // since F2 is then an ordinary total.
        if (firstRow == 3) {
            QCOMPARE(textOf(sheet, "F2"), QStringLiteral("合计"));
            QVERIFY(cellOf(sheet, "F2").value("b").toBool());
        }
        // The total column must end with the data and must not run on below row 10.
        QCOMPARE(textOf(sheet, "F11"), QString());
        // The sheet had no merged title, and adding a column must not create one.
        QVERIFY(mergedOf(sheet).isEmpty());
        // Normal mode gives F the 15 of its neighbour E, while call mode is expected to end at 17.
        QCOMPARE(sheet.value("widths").toObject().value("F").toDouble(), normal ? 15.0 : 17.0);
    }

    // A title merged over the whole data width, ending on the row above the label, spans the total column
    // afterwards (keeping its format); a narrower one stays.
    void titleMerge_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("after");
        for (const QString &mode : Modes) {
            // The totals start at row 3, so the label stands in row 2 and the title in row 1 is
            // directly above it. A1:E1 covers all five data columns and grows to F; A1:C1 covers
            // only part of them and must not change.
            QTest::addRow("%s, A1:E1", modeName(mode).constData()) << mode << "A1:E1" << "A1:F1";
            QTest::addRow("%s, A1:C1", modeName(mode).constData()) << mode << "A1:C1" << "A1:C1";
        }
    }

    void titleMerge()
    {
        QFETCH(QString, mode);
        QFETCH(QString, title);
        QFETCH(QString, after);
        const QString a = input("a.xlsx");
        // The grid's own titles in row 1 are cleared first, so the title in A1 is the only value
        // there for both widths.
        QVERIFY(makeBook(a, QStringLiteral("grid(ws, 10, 5)\nfor c in range(1, 6): ws.cell(1, c).value = None\n"
                                           "ws['A1'] = 'Title'\nws['A1'].font = Font(bold=True, italic=True)\n"
                                           "ws.merge_cells('%1')")
                                .arg(title)));
        const Outcome outcome =
            runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets), columnTotals(3));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        // Compared as a whole list: the widened range must replace the old one. A1:E1 left beside
        // A1:F1 would be two overlapping merges.
        QCOMPARE(mergedOf(sheet), QStringList{after});
        QCOMPARE(textOf(sheet, "A1"), QStringLiteral("Title"));
        // Replacing the range must not rewrite its first cell, whose text and bold font came from
        // the input.
        QVERIFY(cellOf(sheet, "A1").value("b").toBool());
    }

    // Formatted empty rows below the data are no data: the total row comes right after the values and the
    // formatted blanks beyond stay as they were.
    void formattedRowsBelow_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(modeName(mode).constData()) << mode;
    }

    void formattedRowsBelow()
    {
        QFETCH(QString, mode);
        const QString a = input("a.xlsx");
        // Row 11 stays empty and rows 12 and 13 hold a fill but no value. Taking the sheet's used
        // range as the data would put the total in row 14 instead of row 11.
        QVERIFY(makeBook(a, "grid(ws, 10, 6)\nfor r in (12, 13):\n"
                            "    ws.cell(r, 3).fill = PatternFill('solid', fgColor='FFFF00')"));
        const Outcome outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                                          rowTotals({statOf(3, StatType::Sum)}));
        QVERIFY(outcome.errors.isEmpty());
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        QCOMPARE(textOf(sheet, "C11"), QStringLiteral("=Sum(C3:C10)"));
        // The filled cells must still exist, stay empty and have no borders, which shows that the
        // look of the total row did not spread to them.
        for (const char *coordinate : {"C12", "C13"}) {
            QVERIFY2(hasCell(sheet, coordinate), coordinate);
            QCOMPARE(textOf(sheet, coordinate), QString());
            QCOMPARE(cellOf(sheet, coordinate).value("bd").toString(), QStringLiteral("None,None,None,None"));
        }
    }

    // One formatted empty cell far from 2,000 rows of data: the totals are those of the clean sheet, written
    // right after the values, the far cell kept as it was; the whole task within a 2 GB address space.
    void farFormattedCell_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("far");
        QTest::addColumn<int>("type");
        for (const QString &mode : Modes) {
            // The three places stretch the used range in both directions, to the right only and
            // downwards only. Memory or time spent on the full rectangle up to XFD1048576 would
            // cover about 17 billion cells.
            for (const char *far : {"XFD1048576", "XFD1", "A1048576"}) {
                // Both kinds of total are tried with each place, since one looks for the last data
                // row and the other for the last data column.
                for (int type : {1, 2}) {
                    QTest::newRow(QStringLiteral("%1 %2 %3").arg(mode, far, type == 1 ? "row" : "column")
                                      .toUtf8().constData())
                        << mode << QString::fromLatin1(far) << type;
                }
            }
        }
    }

    void farFormattedCell()
    {
        QFETCH(QString, mode);
        QFETCH(QString, far);
        QFETCH(int, type);
        const QString a = input("a.xlsx");
        QVERIFY(FarCellBook::write(a, far));
        AppendSumInfo info = type == 1 ? rowTotals({statOf(4, StatType::Sum)}) : columnTotals(2);
        // Set for both kinds, because rowTotals() leaves the start row at its default of 3 and
        // this table has its data from row 2. The first column 4 makes the row totals run from D
        // to F.
        info.firstRow = 2;
        info.firstCol = 4;
        Outcome outcome;
        {
            // The inner block ends the cap as soon as the task is done, while the outcome declared
            // before it stays available for the checks.
            const MemoryCap cap;
            outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets), info);
        }
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()), QStringLiteral("数据"));
        // The data fills rows 2 to 2001, so a total row belongs in 2002, with its label left of
        // the first statistic in D.
        if (type == 1) {
            QCOMPARE(textOf(sheet, "D2002"), QStringLiteral("=Sum(D2:D2001)"));
            QCOMPARE(textOf(sheet, "C2002"), QStringLiteral("合计"));
            // Column D starts at 100 and rises by 1.25 a row. The 2000 rows give 200,000 plus 1.25
            // times 1,999,000, together 2,698,750.
            QCOMPARE(cellOf(sheet, "D2002").value("d").toDouble(), 2000 * 100 + 1.25 * 1999 * 2000 / 2);
            QVERIFY(!hasCell(sheet, "D2003"));
        } else {
            // The data ends at column F, so the totals go into G with the label in row 1. The two
            // ends of the column are checked, then the cells just past them.
            QCOMPARE(textOf(sheet, "G1"), QStringLiteral("合计"));
            QCOMPARE(textOf(sheet, "G2"), QStringLiteral("=Sum(D2:F2)"));
            QCOMPARE(textOf(sheet, "G2001"), QStringLiteral("=Sum(D2001:F2001)"));
            QVERIFY(!hasCell(sheet, "G2002"));
            QVERIFY(!hasCell(sheet, "H2"));
        }
        // The far cell keeps its border and holds nothing; nothing else was written beyond the data.
        QCOMPARE(cellOf(sheet, far).value("bd").toString(), thin());
        QCOMPARE(textOf(sheet, far), QString());
        // Splits a coordinate such as G2001 into its letters and its row number, so that both can
        // be compared with a limit.
        const QRegularExpression coordinate(QStringLiteral("^([A-Z]+)(\\d+)$"));
        // Looks at every stored cell, not just the neighbours of the totals. The limits are row
        // 2002 and column 6 for a total row, row 2001 and column 7 for a total column; the far
        // cell is the one exception.
        for (const QString &stored : sheet.value("cells").toObject().keys()) {
            const QRegularExpressionMatch parts = coordinate.match(stored);
            QVERIFY2(stored == far
                         || (parts.captured(2).toInt() <= 2001 + (type == 1)
                             && lettersToColumn(parts.captured(1)) <= 6 + (type == 2)),
                     qPrintable(stored));
        }
    }

    // A value far below the table: the total column stops at the data, the far row gets its own total and no row
    // in between gets one.
    void farValueColumn_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(modeName(mode).constData()) << mode;
    }

    void farValueColumn()
    {
        QFETCH(QString, mode);
        const QString a = input("a.xlsx");
        // Unlike a merely formatted cell, this one holds a value, so its row is data and takes
        // part even though over a million empty rows lie before it.
        QVERIFY(makeBook(a, "grid(ws, 10, 5)\nws['C1048576'] = 7"));
        const Outcome outcome =
            runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets), columnTotals(3));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        QStringList totals;
        const QRegularExpression inF(QStringLiteral("^F(\\d+)$"));
        for (const QString &stored : sheet.value("cells").toObject().keys())
            if (inF.match(stored).hasMatch())
                totals.append(stored);
        // Sorted by row number, because the keys come in text order, where F10 stands before F2.
        std::sort(totals.begin(), totals.end(), [](const QString &x, const QString &y) {
            return x.mid(1).toInt() < y.mid(1).toInt();
        });
        // The complete list of cells stored in F: the label, eight totals for rows 3 to 10 and the
        // far one. A total or a formatted blank on any row between would make it longer.
        QCOMPARE(totals, (QStringList{"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F1048576"}));
        QCOMPARE(textOf(sheet, "F10"), QStringLiteral("=Sum(B10:E10)"));
        QCOMPARE(textOf(sheet, "F1048576"), QStringLiteral("=Sum(B1048576:E1048576)"));
        QCOMPARE(cellOf(sheet, "F1048576").value("bd").toString(), thin());
    }

    // Where the data itself reaches the sheet's last row (column), the total has no room: a warning names the
    // sheet, nothing is written there and the next sheet gets its total. A total with no row (column) at or
    // after the first one taking part is passed over with a warning too, never written over an empty range.
    void noRoomOrNoRows_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("firstCol");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("untouched"); // a cell of Sheet1 that stays empty
        for (const QString &mode : Modes) {
            // Starts a table row with the mode already filled in, so each case lists only the
            // columns that differ. The reference stays valid after the return because Qt Test owns
            // the row object.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(QStringLiteral("%1 %2").arg(mode, name).toUtf8().constData()) << mode;
            };
            // The value in B1048576 makes the last possible row part of the data, so the total
            // would need row 1048577, which the format does not have.
            row("row at the last row") << "grid(ws, 10, 6)\nws.cell(1048576, 2, 5)" << 1 << 2
                                       << "工作表【Sheet1】已到达最大行，无法添加合计行" << "B11";
            // Column 16384 is XFD, the last one, so there is no column to its right for the
            // totals.
            row("column at XFD") << "grid(ws, 10, 6)\nws.cell(4, 16384, 5)" << 2 << 2
                                 << "工作表【Sheet1】已到达最大列，无法添加合计列" << "G3";
            // Two rows of titles end above row 3, where the totals begin. A formula over B3:B2 or
            // over nothing must not be written.
            row("row over titles only") << "ws.append(['T1', 'T2', 'T3'])\nws.append(['a', 'b', 'c'])" << 1
                                        << 2 << "工作表【Sheet1】第3行及以下没有数据，跳过添加合计" << "B3";
            row("column over titles only") << "ws.append(['T1', 'T2', 'T3'])" << 2 << 2
                                           << "工作表【Sheet1】第3行及以下没有数据，跳过添加合计" << "D3";
            // The data ends at column C while the totals are to start at column 5, so no column
            // takes part.
            row("column right of the data") << "grid(ws, 10, 3)" << 2 << 5
                                            << "工作表【Sheet1】第5列及右侧没有数据，跳过添加合计" << "D3";
        }
    }

    void noRoomOrNoRows()
    {
        QFETCH(QString, mode);
        QFETCH(QString, body);
        QFETCH(int, type);
        QFETCH(int, firstCol);
        QFETCH(QString, warning);
        QFETCH(QString, untouched);
        const QString a = input("a.xlsx");
        // The second sheet is an ordinary one. It shows that passing over the first does not end
        // the task.
        QVERIFY(makeBook(a, body + "\ngrid(wb.create_sheet('Sheet2'), 10, 6)"));
        AppendSumInfo info = type == 1 ? rowTotals({statOf(2, StatType::Sum)}) : columnTotals();
        info.firstCol = firstCol;
        const Outcome outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets), info);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        // value(0) yields an empty text when nothing was warned about, so a missing warning shows
        // up as a failed comparison and not as an access beyond the list.
        QCOMPARE(outcome.warnings.value(0), warning);
        QCOMPARE(outcome.finished.size(), 1);
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject book = readBook(outcome.targets.first());
        const QJsonObject first = sheetOf(book);
        QCOMPARE(textOf(first, untouched), QString());
        // An empty range would leave a formula such as =Sum(), so every cell of the sheet is
        // searched for empty brackets.
        for (const QJsonValue &cell : first.value("cells").toObject())
            QVERIFY2(!cell.toObject().value("v").toString().contains("()"), "a total over nothing");
        // Sheet2 has six columns, so its totals go to G and also exist for a first column of 5,
        // where the range is E3:F3.
        const QJsonObject second = sheetOf(book, QStringLiteral("Sheet2"));
        if (type == 1)
            QCOMPARE(textOf(second, "B11"), QStringLiteral("=Sum(B3:B10)"));
        else
            QCOMPARE(textOf(second, "G3"), QStringLiteral("=Sum(%1:F3)").arg(columnToLetters(firstCol) + "3"));
    }

    // A typed function name that is no formula: normal mode writes nothing there, warns and the file stays sound.
    void customNameThatBreaks()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("normal"));
        const QString a = input("a.xlsx");
        QVERIFY(makeBook(a, "grid(ws, 10, 5)"));
        // The name contains a space, so the text built from it, =A B(B3:E3), does not parse as a
        // formula.
        const Outcome outcome = runTotals("normal", m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                                          columnTotals(3, "A B", StatType::Custom));
        QVERIFY(outcome.errors.isEmpty());
        // One warning for each of the rows 3 to 10. A formula that fails does not stop the rows
        // after it and is not counted as an error.
        QCOMPARE(outcome.warnings.size(), 8);
        QCOMPARE(outcome.warnings.first(), QStringLiteral(" F3单元格填写公式 =A B(B3:E3) 失败"));
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        QCOMPARE(textOf(sheet, "F3"), QString());
        // The label is written even though no formula below it could be.
        QCOMPARE(textOf(sheet, "F2"), QStringLiteral("自定义"));
    }

    // A custom function the engine knows gets its result stored; one it does not know stores none.
    void customNameResults()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("normal"));
        const QString a = input("a.xlsx");
        QVERIFY(makeBook(a, "grid(ws, 4, 3)"));
        // The totals start at row 2, which puts the label in D1 and the first product, 22 * 23 =
        // 506, in D2.
        Outcome outcome = runTotals("normal", m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                                    columnTotals(2, "PRODUCT", StatType::Custom));
        QVERIFY(outcome.errors.isEmpty());
        QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
        QCOMPARE(textOf(sheet, "D2"), QStringLiteral("=PRODUCT(B2:C2)"));
        QCOMPARE(cellOf(sheet, "D2").value("d").toDouble(), 22.0 * 23.0);
        // The second run uses the same input and folder and so the same output name, without
        // overwriting. The first result is removed to free that name.
        QFile::remove(outcome.targets.first());
        outcome = runTotals("normal", m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                            columnTotals(2, "MYFUNC", StatType::Custom));
        QVERIFY(outcome.errors.isEmpty());
        TABULON_VERIFY_LINT(outcome.targets.first());
        sheet = sheetOf(readBook(outcome.targets.first()));
        QCOMPARE(textOf(sheet, "D2"), QStringLiteral("=MYFUNC(B2:C2)"));
        // The formula itself is kept, but no number or error value is stored for it, because the
        // engine cannot calculate it.
        QVERIFY(cellOf(sheet, "D2").value("d").isNull());
    }

    // Sheet numbers beyond the workbook, empty sheets, hidden sheets and the active sheet.
    void sheetChoice_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(modeName(mode).constData()) << mode;
    }

    void sheetChoice()
    {
        QFETCH(QString, mode);
        const AppendSumInfo info = rowTotals({statOf(2, StatType::Sum)});

        // Numbers 1 and 5 of three sheets; the second active before.
        const QString a = input("a.xlsx");
        // openpyxl counts the active sheet from 0, so 1 means S2, while the numbers given to the
        // filter count from 1.
        QVERIFY(makeBook(a, "grid(ws, 4, 3)\nfor n in ('S2', 'S3'):\n    grid(wb.create_sheet(n), 4, 3)\n"
                            "wb.active = 1"));
        // Number 5 does not exist in a workbook of three sheets. That costs a warning, and number
        // 1 is still worked on.
        Outcome outcome = runTotals(mode, m_folders.out, {a}, byNumbers({1, 5}), info);
        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(outcome.warnings, QStringList{"输入的工作表编号：5，大于当前文件的工作表个数：3"});
        QJsonObject book = readBook(outcome.targets.first());
        // The active sheet moves from S2 to the first sheet, the one that got the total.
        QCOMPARE(book.value("active").toInt(), 0);
        QCOMPARE(textOf(sheetOf(book), "B5"), QStringLiteral("=Sum(B3:B4)"));
        QCOMPARE(textOf(sheetOf(book, "S2"), "B5"), QString());

        // An empty sheet is passed over, and so is a hidden one, in both modes.
        const QString b = input("b.xlsx");
        // Each of the three sheets stands for one case: hidden with data, visible but empty, and
        // visible with data. Only the last may get a total.
        QVERIFY(makeBook(b, "ws.sheet_state = 'hidden'\ngrid(ws, 4, 3)\nwb.create_sheet('Sheet2')\n"
                            "grid(wb.create_sheet('Sheet3'), 4, 3)\nwb.active = 2"));
        outcome = runTotals(mode, m_folders.out, {b}, ofType(SheetFilterType::AllSheets), info);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        // Compared in sheet order, and as a full list, so a warning about Sheet3 would fail too.
        QCOMPARE(outcome.warnings, (QStringList{"跳过隐藏的工作表【Sheet1】", "跳过空白的工作表【Sheet2】"}));
        book = readBook(outcome.targets.first());
        QCOMPARE(textOf(sheetOf(book, "Sheet1"), "B5"), QString());
        QCOMPARE(textOf(sheetOf(book, "Sheet3"), "B5"), QStringLiteral("=Sum(B3:B4)"));

        // The active sheet, the second: only it, and it stays active.
        const QString c = input("c.xlsx");
        QVERIFY(makeBook(c, "grid(ws, 4, 3)\ngrid(wb.create_sheet('S2'), 4, 3)\nwb.active = 1"));
        outcome = runTotals(mode, m_folders.out, {c}, ofType(SheetFilterType::ActiveSheet), info);
        QVERIFY(outcome.errors.isEmpty());
        book = readBook(outcome.targets.first());
        QCOMPARE(book.value("active").toInt(), 1);
        QCOMPARE(textOf(sheetOf(book, "S2"), "B5"), QStringLiteral("=Sum(B3:B4)"));
        QCOMPARE(textOf(sheetOf(book, "Sheet1"), "B5"), QString());
    }

    // An xls input: normal mode writes the xlsx conversion; call mode keeps the xls with its formulas and results.
    // Both modes on the same report, totals asked of every sheet: the pictures, notes, charts and where they read,
    // the chart sheet, the sheet states and protection stay as they were; hidden sheets are passed alike, the chart
    // sheet with the same line; the cells and stored results agree.
    void modesLeaveTheRestAlone_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("appendType");
        // The suites are listed by name and not taken from the mode list, because each table row
        // runs normal mode itself and compares it with one suite.
        for (const char *office : {"Excel", "WPS"}) {
            QTest::addRow("%s: total row", office) << office << 1;
            QTest::addRow("%s: total column", office) << office << 2;
        }
    }

    void modesLeaveTheRestAlone()
    {
        QFETCH(QString, office);
        QFETCH(int, appendType);
        TABULON_RUN_IN_MODE(office);
        const QString report = input(QStringLiteral("report.xlsx"));
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {"--awkward", report}).ok());
        const AppendSumInfo info = appendType == 1 ? rowTotals({statOf(2, StatType::Sum)}) : columnTotals(2);
        // Each mode gets a folder of its own. Both outputs are called report.xlsx and must exist
        // together for the comparison at the end.
        const auto run = [&](const QString &mode) {
            const QString folder = m_folders.out + QLatin1Char('/') + mode;
            QDir().mkpath(folder);
            return runTotals(mode, folder, {report}, ofType(SheetFilterType::AllSheets), info);
        };
        const Outcome normal = run(QStringLiteral("normal"));
        const Outcome call = run(office);
        QVERIFY2(normal.errors.isEmpty(), qPrintable(normal.errors.join('\n')));
        QVERIFY2(call.errors.isEmpty(), qPrintable(call.errors.join('\n')));
        // Returns a script's output line by line so that lists can be compared. If the script
        // fails, its error text takes the place of the lines and appears in the failed comparison.
        const auto lines = [](const QString &script, const QStringList &args) {
            const TestSupport::ProcessResult read = TestSupport::runDataScript(script, args);
            return read.ok() ? read.output.trimmed().split(QLatin1Char('\n')) : QStringList{read.errors};
        };
        // Read from the input before looking at either output. Both modes are held against the
        // source itself, so a change that the two modes had in common would not go unnoticed.
        const QStringList untouched = lines(QStringLiteral("xlsx/describe_objects.py"), {report})
            + lines(QStringLiteral("xls/xlsx_chartsheets.py"), {report});
        for (const Outcome *outcome : {&normal, &call}) {
            const QString target = outcome->targets.first();
            TABULON_VERIFY_LINT(target);
            QCOMPARE(lines(QStringLiteral("xlsx/describe_objects.py"), {target})
                         + lines(QStringLiteral("xls/xlsx_chartsheets.py"), {target}),
                     untouched);
            // Only the lines about hidden sheets are compared, since other warnings may stand
            // beside them. Their order is the same in both modes.
            QCOMPARE(outcome->warnings.filter(QStringLiteral("隐藏")),
                     (QStringList{"跳过隐藏的工作表【藏】", "跳过隐藏的工作表【密】"}));
            // The chart sheet has no cells to total. It is passed over with a log line and not
            // with a warning.
            QCOMPARE(outcome->logs.filter(QStringLiteral("图表工作表")), QStringList{"图表工作表【图表】没有单元格，跳过"});
        }
        // The label is written as text in call mode (number format "@"), in the totals' format in normal mode.
        const auto content = [&](const QString &path) {
            // Drops the last field, the number format, from the label's line alone: a line ending
            // in '合计' @ loses its @. Every other cell is still compared with its format.
            return lines(QStringLiteral("support/book_content.py"), {path, "--results"})
                .replaceInStrings(QRegularExpression(QStringLiteral("^(\\S+ s '合计') \\S+$")), QStringLiteral("\\1"));
        };
        // Kept in a variable because it serves twice: for the comparison with the other mode, and
        // for the two fixed lines that show the shared content is also correct.
        const QStringList seen = content(normal.targets.first());
        QCOMPARE(seen, content(call.targets.first()));
        // The formula saved without a result has one now, in both; IDs stay text.
        QVERIFY2(seen.contains(QStringLiteral("C2 n 50 General")) && seen.contains(QStringLiteral("A2 s '00123' General")),
                 qPrintable(seen.join('\n')));
    }

    void xlsInput_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(modeName(mode).constData()) << mode;
    }

    void xlsInput()
    {
        QFETCH(QString, mode);
        const bool normal = mode == QLatin1String("normal");
        const QString a = input("a.xls");
        QVERIFY(makeXls(a, 10, 6));
        const Outcome outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                                          rowTotals({statOf(3, StatType::Sum)}));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        if (normal) {
            // The name changes because normal mode saves in the newer format. It must be the only
            // file, with no intermediate copy beside it.
            QCOMPARE(outcome.left, QStringList{"a.xlsx"});
            QVERIFY(outcome.logs.contains("打开：a.xls"));
            TABULON_VERIFY_LINT(outcome.targets.first());
            const QJsonObject sheet = sheetOf(readBook(outcome.targets.first()));
            QCOMPARE(textOf(sheet, "C11"), QStringLiteral("=Sum(C3:C10)"));
            QCOMPARE(cellOf(sheet, "C11").value("d").toDouble(), gridSum(3, 3, 10));
            return;
        }
        QCOMPARE(outcome.left, QStringList{"a.xls"});
        // xlrd counts rows and columns from 0, so (10, 2) is C11 with the total and (10, 1) is B11
        // with the label.
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(sh.cell_value(10, 2), sh.cell_value(10, 1))
)"),
                       {outcome.targets.first()});
        // xlrd returns numbers as floating point, so 544 prints as 544.0, and the expected text
        // adds the .0 to match.
        QCOMPARE(read.output.trimmed(), QStringLiteral("%1.0 合计").arg(gridSum(3, 3, 10)));
        // The engine reopening the file reads the formula back.
        WorkerCom com;
        QVERIFY(com.startExcel());
        // xlrd gives results but no formula text, so the file is opened again through the
        // automation objects to read the formula.
        QAxObject *book = com.workBooks->querySubObject("Open(Variant)", outcome.targets.first());
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", QStringLiteral("C11"));
        // Both sides are in upper case because the name was written as Sum and a suite may give it
        // back as SUM.
        QCOMPARE(cell->dynamicCall("Formula").toString().toUpper(), QStringLiteral("=SUM(C3:C10)"));
        // The 0 stands for false in the argument that asks whether to save changes, so the output
        // is closed as it was written.
        book->dynamicCall("Close(Variant)", 0);
        com.quitExcel();
    }

    // Progress per workbook, and a cancel during the third of five: without overwriting every copy goes and the
    // inputs stay; overwriting (call mode) leaves files 1 and 2 done, 3 as it was and 4 and 5 untouched.
    void progressAndCancel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cover");
        // Working on copies is tried in every mode; overwriting the inputs is added below for the
        // two suites.
        for (const QString &mode : Modes)
            QTest::addRow("%s", modeName(mode).constData()) << mode << false;
        QTest::newRow("Excel, overwriting") << "Excel" << true;
        QTest::newRow("WPS, overwriting") << "WPS" << true;
    }

    void progressAndCancel()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cover);
        QStringList inputs;
        QList<QByteArray> before;
        for (const char *name : {"a", "b", "c", "d", "e"}) {
            inputs.append(input(QStringLiteral("%1.xlsx").arg(name)));
            QVERIFY(makeBook(inputs.last(), "grid(ws, 6, 4)"));
            // The digest of each input is taken before any run and later proves that a file was
            // not touched at all, not even saved again with equal content.
            before.append(digest(inputs.last()));
        }
        const AppendSumInfo info = rowTotals({statOf(2, StatType::Sum), statOf(3, StatType::Sum)});
        // A complete run comes first to check the progress without a cancel. With overwriting it
        // is left out, because it would change the inputs the cancelled run needs.
        if (!cover) {
            const Outcome all = runTotals(mode, m_folders.out, inputs, ofType(SheetFilterType::AllSheets), info);
            // Each of the five workbooks counts for 100 / 5 = 20 percent.
            QCOMPARE(all.progress, (QList<int>{20, 40, 60, 80, 100}));
            QCOMPARE(all.left.size(), 5);
            // The outputs of the full run are removed, so that the empty folder expected after the
            // cancel says something about the cancelled run.
            for (const QString &file : all.targets)
                QFile::remove(file);
        }
        // The log line for c.xlsx appears when the third workbook is being opened, so two files
        // are complete and one is in work when the cancel arrives.
        const Outcome cancelled = runTotals(mode, m_folders.out, inputs, ofType(SheetFilterType::AllSheets), info,
                                            cover, QStringLiteral("打开：c.xlsx"));
        QVERIFY(cancelled.errors.isEmpty());
        // Applies to both cases. Without overwriting, the two finished copies are taken away as
        // well; with overwriting, nothing may be left in the output folder.
        QVERIFY(cancelled.left.isEmpty());
        if (!cover) {
            for (int i = 0; i < inputs.size(); ++i)
                QCOMPARE(digest(inputs.at(i)), before.at(i));
            return;
        }
        // The grid has six rows, so the total stands in row 7. The files finished before the
        // cancel keep their new content.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(textOf(sheetOf(readBook(inputs.at(i))), "B7"), QStringLiteral("=Sum(B3:B6)"));
        // The third file had already been opened, yet it must be byte for byte the same as before,
        // like the two never reached.
        for (int i = 2; i < 5; ++i)
            QCOMPARE(digest(inputs.at(i)), before.at(i));
    }

    // Failures through the engine's seam, and a failed save in normal mode.
    void failures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("error"); // "%1" the target path
        // The member column names the automation call that is to fail, and the error column holds
        // the full text the user would see. An empty member marks the normal mode case.
        for (const QString &mode : {QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray m = modeName(mode);
            QTest::addRow("%s, open", m.constData()) << mode << "Open" << "打开工作簿失败：\na.xlsx";
            // The range in the text is A11:F11, although only C gets a total, because call mode
            // puts borders on the whole row.
            QTest::addRow("%s, borders", m.constData())
                << mode << "Borders" << "设置合计行边框样式失败：\na.xlsx\nSheet1\nA11:F11";
            QTest::addRow("%s, save", m.constData()) << mode << "Save" << "保存失败：\n%1";
        }
        QTest::newRow("normal, save") << "normal" << "" << "保存失败：\n%1";
    }

    void failures()
    {
        QFETCH(QString, mode);
        TABULON_RUN_IN_MODE(mode);
        QFETCH(QString, member);
        QFETCH(QString, error);
        const QString a = input("a.xlsx");
        QVERIFY(makeBook(a, "grid(ws, 10, 6)"));
        // The message shows the path with the system's own separators, so the expected one is
        // converted before it is filled in.
        const QString target = QDir::toNativeSeparators(m_folders.out + "/a.xlsx");
        // Armed before the run. It applies to the next use of that member, and cleanup() clears it
        // if it was never reached.
        if (!member.isEmpty())
            Office::TestSeam::failNext(member);
        Outcome outcome;
        // Normal mode does not go through the engine's calls, so its save is made to fail through
        // the file system. Run is used directly here because the test has to connect to the
        // worker's log signal before the start.
        if (member.isEmpty()) {
            // The working copy beside the target turns into a folder once the workbook is open: the save cannot
            // write it.
            Run<WorkerAppendSumXlsx> run(m_folders.out, QString());
            // Worker and test share a thread, so the handler runs inside the emission of the log
            // line. The folder is in place before the worker goes on to its save.
            QObject::connect(&run.worker, &Worker::workerShowLog, &run.worker, [&](const QString &line) {
                if (!line.startsWith("打开："))
                    return;
                const QDir out(m_folders.out);
                // The working copy's name starts with a dot, which makes it hidden on Unix, so the
                // listing has to ask for hidden files too.
                for (const QString &working : out.entryList({".~a.*"}, QDir::Files | QDir::Hidden)) {
                    // The file has to go first, because a folder cannot be created under a name
                    // already in use.
                    QFile::remove(out.filePath(working));
                    QDir().mkpath(out.filePath(working));
                }
            });
            run.start({a}, false, [&](WorkerAppendSumXlsx &worker, QStringList in, QStringList out, QString dir,
                                      bool cover) {
                worker.slotToAppendSum(in, out, dir, cover, ofType(SheetFilterType::AllSheets),
                                       rowTotals({statOf(3, StatType::Sum)}));
            });
            // Only these two fields are checked for this case, so the others stay empty.
            outcome.errors = textsOf(run.errors);
            outcome.finished = textsOf(run.finished);
        } else {
            outcome = runTotals(mode, m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                                rowTotals({statOf(3, StatType::Sum)}));
        }
        // A save the system refused says why after the path.
        QCOMPARE(outcome.errors.size(), 1);
        const QString said = error.contains("%1") ? error.arg(target) : error;
        // The system's reason differs between platforms, so only its presence is checked: the
        // known text, a line break and at least one more character. Failures from the seam have a
        // fixed text and are compared in full.
        if (member.isEmpty())
            QVERIFY2(outcome.errors.first().startsWith(said + '\n') && outcome.errors.first().size() > said.size() + 1,
                     qPrintable(outcome.errors.first()));
        else
            QCOMPARE(outcome.errors.first(), said);
        // A file that failed must not be reported as finished.
        QVERIFY(outcome.finished.isEmpty());
    }

    // The suite cannot start: its own text, nothing written.
    void suiteDoesNotStart()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("Excel"));
        const QString a = input("a.xlsx");
        QVERIFY(makeBook(a, "grid(ws, 4, 3)"));
        const QByteArray before = digest(a);
        // All three application names are switched off. With just the first one gone, another
        // suite could still start and do the work.
        Office::TestSeam::setAvailable("Excel.Application", false);
        Office::TestSeam::setAvailable("kwps.Application", false);
        Office::TestSeam::setAvailable("ket.Application", false);
        const Outcome outcome = runTotals("Excel", m_folders.out, {a}, ofType(SheetFilterType::AllSheets),
                                          rowTotals({statOf(2, StatType::Sum)}));
        // One error for the whole task. Together with the empty folder and the unchanged digest,
        // it shows that the task stopped before it touched a file.
        QCOMPARE(outcome.errors.size(), 1);
        QVERIFY(outcome.left.isEmpty());
        QCOMPARE(digest(a), before);
    }

    // The vertical alignment constants as the engine saves them.
    void verticalAlignment_data()
    {
        QTest::addColumn<int>("constant");
        QTest::addColumn<QString>("saved");
        // The numbers are the alignment constants of the Excel object model, which the setting
        // carries unchanged to the engine.
        QTest::newRow("centre") << -4108 << "center";
        QTest::newRow("top") << -4160 << "top";
        QTest::newRow("bottom") << -4107 << ""; // the file format's default: not written
        QTest::newRow("justify") << -4130 << "justify";
    }

    void verticalAlignment()
    {
        QFETCH(int, constant);
        QFETCH(QString, saved);
        TABULON_RUN_IN_MODE(QStringLiteral("Excel"));
        const QString a = input("a.xlsx");
        QVERIFY(makeBook(a, "grid(ws, 4, 3)"));
        AppendSumInfo info = rowTotals({statOf(2, StatType::Sum)});
        info.verAlign = constant;
        // The horizontal setting is the constant for right and stays the same in every table row,
        // which shows that the two directions are applied independently.
        info.horAlign = -4152;
        const Outcome outcome = runTotals("Excel", m_folders.out, {a}, ofType(SheetFilterType::AllSheets), info);
        QVERIFY(outcome.errors.isEmpty());
        // The grid has four rows, so the total and the alignment to check are in row 5.
        const QJsonObject cell = cellOf(sheetOf(readBook(outcome.targets.first())), "B5");
        QCOMPARE(cell.value("va").toString(), saved);
        QCOMPARE(cell.value("ha").toString(), QStringLiteral("right"));
    }
};

// Supplies main() and runs the test class. The include after it is needed because a class with
// Q_OBJECT is declared in a source file here, so the code moc generates has to be compiled with
// it.
QTEST_MAIN(TestAppendSumWorkers)
#include "tst_appendsumworkers.moc"

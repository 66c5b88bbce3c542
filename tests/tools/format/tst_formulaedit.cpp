// The formula filling worker on the built-in office engine under both suites: the ranges each row reaches, the
// placeholders of its text, the rules for cells left alone, formulas, fixed texts and clearing, the refusals of
// the suite; and the placeholder expansion on its own. Outputs are read back by openpyxl and linted.
#include "tools/format/WorkerFormulaEditCom.h"

#include "tests/tools/format/RangeToolFixtures.h"

using namespace RangeFixtures;

namespace {

using FormulaRun = Run<WorkerFormulaEditCom>;

// Builds one row of a task. The flags are pointers to bool members of FormulaInfo, so a test lists
// just the rules it wants on, such as {&FormulaInfo::ignoreNum, &FormulaInfo::ignoreDatetime} for
// column J.
FormulaInfo rowOf(const QString &ranges, const QString &formula, std::initializer_list<bool FormulaInfo::*> flags = {})
{
    FormulaInfo info;
    info.rangeList = parseRangeList(ranges);
    info.formula = formula;
    // Switched off before the loop, so a row without flags also writes over filled cells. Below
    // the loop it would undo the ignoreAny flag that the E10:E14 row passes.
    info.ignoreAny = false;
    for (bool FormulaInfo::*flag : flags)
        info.*flag = true;
    return info;
}

// Runs the worker over the inputs, by default on all sheets and leaving live formulas. With
// writeFormula false the cells get the computed values instead.
void runTask(FormulaRun &run, const QStringList &inputs, const QList<FormulaInfo> &set, bool writeFormula = true,
             const SheetFilterInfo &filter = ofType(SheetFilterType::AllSheets))
{
    // The lambda holds filter and set by reference, and the default filter is a temporary that
    // ends with the call to runTask. The lambda must therefore not be called after that.
    run.start(inputs, false, [&](WorkerFormulaEditCom &worker, QStringList in, QStringList out, QString folder,
                                 bool cover) {
        worker.slotToFormulaEdit(in, out, folder, cover, filter, set, writeFormula);
    });
}

// Collects the first argument of each recorded signal in order of emission, so one comparison with
// a list checks number, order and wording of the messages.
QStringList texts(const QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &signal : spy)
        lines.append(signal.at(0).toString());
    return lines;
}

// The rows shared by the tests that run once per office; the value ends up in the constructor of
// FormulaRun.
void addFlavours()
{
    QTest::addColumn<QString>("office");
    QTest::newRow("Excel") << "Excel";
    QTest::newRow("WPS") << "WPS";
}

} // namespace

class TestFormulaEdit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Qt Test uses one object for the whole run and calls init() before each data row, so this
    // number keeps growing and gives every row its own pair of folders.
    int m_count = 0;
    QString m_in;
    QString m_out;

    // The fixture of the per-cell tests: sheet "S" used up to row 21 and column K.
    //   A1 "clear me"; B2:C3 merged holding "m"; B7 2, C7 3; C20 "1)+SUM(9", C21 8;
    //   columns E to K, rows 10 to 14: "汉字", 123, the date 2024-03-05, nothing, "abc".
    QString cellsBook()
    {
        const QString file = m_in + "/book.xlsx";
        // C21 and column K set the used size. The log line expected in cellsAndRules, 21 rows and
        // 11 columns, changes if a cell is written farther out.
        writeBook(file, {{QStringLiteral("S"), 0, 0, [](Xlsx::Worksheet *sheet) {
                              sheet->write(1, 1, QStringLiteral("clear me"));
                              sheet->write(2, 2, QStringLiteral("m"));
                              sheet->mergeCells(Xlsx::CellRange("B2:C3"));
                              sheet->write(7, 2, 2);
                              sheet->write(7, 3, 3);
                              // Spliced in raw, this text would close the bracket of Round in
                              // =Round({列}{行}*1.25, 2) and change the structure of the formula; it
                              // has to arrive as a quoted text.
                              sheet->write(20, 3, QStringLiteral("1)+SUM(9"));
                              sheet->write(21, 3, 8);
                              // The same five rows in each column let every skip rule work on a
                              // column of its own with identical data.
                              for (int column = 5; column <= 11; ++column) {
                                  sheet->write(10, column, QStringLiteral("汉字"));
                                  sheet->write(11, column, 123);
                                  // A date is stored as a number, and the number format is what
                                  // sets row 12 apart from the 123 in row 11.
                                  Xlsx::Format date;
                                  date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
                                  sheet->write(12, column, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), date);
                                  sheet->write(14, column, QStringLiteral("abc"));
                              }
                          }}});
        return file;
    }

private slots:
    void init()
    {
        m_in = m_root.filePath(QStringLiteral("in%1").arg(++m_count));
        m_out = m_root.filePath(QStringLiteral("out%1").arg(m_count));
        QDir().mkpath(m_in);
        QDir().mkpath(m_out);
    }

    // The office choice is static and outlives a test, so it is emptied here to keep one row's
    // office from reaching the next.
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void expansion_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<QString>("expected"); // the expanded text, or the error that ends the task
        // Both messages end with a line break followed by the row's whole text as typed, not just
        // the placeholder at fault: "={行-x}" comes back with its equals sign.
        const QString symbol = QStringLiteral("输入的公式无效(未找到符号)：\n");
        const QString amount = QStringLiteral("输入的公式无效(未找到偏移量)：\n");
        QTest::newRow("offset in a reference") << "={列}{行-1}*2/3" << 5 << "" << "=E4*2/3";
        QTest::newRow("row minus") << "{行-1}" << 5 << "" << "4";
        // Rows 105 and 10 show that the subtraction works on the whole number, even where the
        // result has fewer digits, as from 10 to 9.
        QTest::newRow("row minus, row 105") << "{行-1}" << 105 << "" << "104";
        QTest::newRow("row minus, row 10") << "{行-1}" << 10 << "" << "9";
        QTest::newRow("column minus") << "{列-1}" << 5 << "" << "D";
        QTest::newRow("column plus") << "{列+2}" << 5 << "" << "G";
        // Column letters count as a number: B is 2, twice that is 4, and 4 is written as D.
        QTest::newRow("letters times") << "{B*2}" << 5 << "" << "D";
        // The division drops the fraction: 5÷2 gives row 2.
        QTest::newRow("row divided") << "{行÷2}" << 5 << "" << "2";
        QTest::newRow("row and column") << "=B{行}+C{行}" << 7 << "" << "=B7+C7";
        QTest::newRow("file name") << "{文件名}" << 5 << "" << "report.2024";
        QTest::newRow("file name, full-width braces") << "｛文件名｝" << 5 << "" << "report.2024";
        QTest::newRow("file name in quotes") << "=\"报表：{文件名}\"" << 5 << "" << "=\"报表：report.2024\"";
        // Outside quotes a name in a formula gets quotes of its own; in the row above it already
        // stands inside a quoted text and goes in without them.
        QTest::newRow("file name as data") << "={文件名}" << 5 << "" << "=\"report.2024\"";
        // The sheet is called Q"1, so its quote is doubled within the added quotes, giving "Q""1".
        QTest::newRow("sheet name as data") << "=LEN({工作表名})" << 5 << "" << "=LEN(\"Q\"\"1\")";
        QTest::newRow("no operator") << "{B}" << 5 << "" << symbol + "{B}";
        // An amount of zero is refused with the same message as one that is not a number.
        QTest::newRow("zero amount") << "{行-0}" << 5 << "" << amount + "{行-0}";
        QTest::newRow("amount not a number") << "={行-x}" << 5 << "" << amount + "={行-x}";
        // An array constant is read as a placeholder without an operator, so it ends in the same
        // error as {B}.
        QTest::newRow("array constant") << "=SUM({1,2,3})" << 5 << "" << symbol + "=SUM({1,2,3})";
        // These braces pass the expansion unchanged; it is the office that then refuses the
        // formula, as F3 in cellsAndRules shows.
        QTest::newRow("other braces stay") << "={abc}+1" << 5 << "" << "={abc}+1";
        // {列}{行} side by side means the content of the cell being filled. Its address there would
        // make the formula refer to itself. A number goes in bare, so 8 gives Round(8*1.25, 2).
        QTest::newRow("own number") << "=Round({列}{行}*1.25, 2)" << 5 << "8" << "=Round(8*1.25, 2)";
        QTest::newRow("own text is data") << "=Round({列}{行}*1.25, 2)" << 5 << "1)+SUM(9"
                                          << "=Round(\"1)+SUM(9\"*1.25, 2)";
        // Inside a quoted text the content gets no further quotes, but its own are doubled: a"b
        // becomes a""b.
        QTest::newRow("own text in quotes") << "=A1&\"<{列}{行}>\"" << 5 << "a\"b" << "=A1&\"<a\"\"b>\"";
        // Without a leading equals sign the row is fixed content, where quotes have no special
        // role and stay single.
        QTest::newRow("own text as fixed content") << "前缀{列}{行}" << 5 << "a\"b" << "前缀a\"b";
        // Spliced content is not expanded again; otherwise {行-1} from the cell would turn into 4.
        QTest::newRow("own text keeps its braces") << "={列}{行}&1" << 5 << "{行-1}" << "=\"{行-1}\"&1";
        // A second expansion would find {B} here and end the task with the missing-symbol error.
        QTest::newRow("own text in plain text") << "x{列}{行}" << 5 << "{B}" << "x{B}";
    }

    void expansion()
    {
        QFETCH(QString, formula);
        QFETCH(int, row);
        QFETCH(QString, cellText);
        QFETCH(QString, expected);
        // The column is fixed at 5, which is E: that is why {列-1} expects D and {列+2} expects G.
        const FormulaText::Cell cell{row, 5, QStringLiteral("report.2024"), QStringLiteral("Q\"1"), cellText};
        QString result, error;
        const bool ok = FormulaText::expand(formula, cell, result, error);
        // One expected column serves both outcomes. A row that should fail but succeeds compares
        // its result with the error text and so fails too.
        QCOMPARE(ok ? result : error, expected);
    }

    // Which cells a range reaches on a sheet used up to row 100 and column H (or up to row 2).
    void rangeBounds_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<int>("usedRows");
        QTest::addColumn<QString>("written");
        // Row 1048576 and column XFD are the limits of an xlsx sheet and are taken as the end of
        // the used area: A1048575:B1048576 counts back from it to rows 99 and 100. J1:K2 names
        // neither limit, so it is written as it stands although the used columns end at H.
        const struct
        {
            const char *name, *ranges;
            int rows;
            const char *written;
        } rows[] = {
            {"to the last used row", "A3:A1048576", 100, "A3:A100"},
            {"to the last used column", "E3:XFD3", 100, "E3:H3"},
            {"whole column", "D:D", 100, "D1:D100"},
            {"whole row", "1:1", 100, "A1:H1"},
            {"block beyond the used area", "J1:K2", 100, "J1:K2"},
            {"last used row", "A1048576", 100, "A100"},
            {"last two used rows", "A1048575:B1048576", 100, "A99:B100"},
            {"starting past the used rows", "A3:A1048576", 2, ""},
        };
        // Crosses both offices with the eight cases, which makes 16 rows, each with the office in
        // its name.
        for (const char *office : {"Excel", "WPS"})
            for (const auto &row : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(office, row.name)))
                    << office << row.ranges << row.rows << row.written;
    }

    void rangeBounds()
    {
        QFETCH(QString, office);
        QFETCH(QString, ranges);
        QFETCH(int, usedRows);
        QFETCH(QString, written);
        const QString file = m_in + "/bounds.xlsx";
        writeBook(file, {{QStringLiteral("S"), usedRows, 8}});
        FormulaRun run(m_out, office);
        runTask(run, {file}, {rowOf(ranges, QStringLiteral("x"))});
        QCOMPARE(texts(run.errors), QStringList());
        // The task must also finish when its range reaches no cell, as in the case starting at row
        // 3 with two used rows.
        QCOMPARE(run.finished.count(), 1);
        TABULON_VERIFY_LINT(run.targets.first());
        const QJsonObject cells = cellsOf(describe(run.targets.first()), QStringLiteral("S"));
        // Compares the full set of cells holding x, so one written outside the expected range
        // fails just as a missing one does.
        QCOMPARE(cellsWhere(cells, QStringLiteral("v"), QStringLiteral("x")), cellsOfRanges(written));
    }

    // One task with a row for each kind of write and each rule: the log, the warnings and the cells written.
    void cellsAndRules_data() { addFlavours(); }

    void cellsAndRules()
    {
        QFETCH(QString, office);
        const QString file = cellsBook();
        // The rows run in this order. B2:C3 is first written with m2 and then skipped by
        // ignoreSpan, so B2 must still hold m2 at the end. E0 names a row that does not exist, and
        // its refusal must not stop the rows after it.
        QList<FormulaInfo> set = {
            rowOf("D7", "=B{行}+C{行}"),
            rowOf("F1", "=SUM(B:B)"),
            rowOf("F2", "=E0*2"),
            rowOf("F3", "={abc}+1"),
            rowOf("B2:C3", "m2"),
            rowOf("B2:C3", "m3", {&FormulaInfo::ignoreSpan}),
            rowOf("G1", "00123"),
            rowOf("A1", ""),
            rowOf("A16", "{工作表名}汇总表"),
            rowOf("B16", "{文件名}"),
            rowOf("C20:C21", "=Round({列}{行}*1.25, 2)"),
            rowOf("E10:E14", "X", {&FormulaInfo::ignoreAny}),
            rowOf("F10:F14", "X", {&FormulaInfo::ignoreEmpty}),
            rowOf("G10:G14", "X", {&FormulaInfo::ignoreChs}),
            rowOf("H10:H14", "X", {&FormulaInfo::ignoreNum}),
            rowOf("I10:I14", "X", {&FormulaInfo::ignoreDatetime}),
            rowOf("J10:J14", "X", {&FormulaInfo::ignoreNum, &FormulaInfo::ignoreDatetime}),
        };
        FormulaRun run(m_out, office);
        runTask(run, {file}, set);
        QCOMPARE(texts(run.errors), QStringList());
        QCOMPARE(run.finished.count(), 1);
        // The merged range gives one line, at its top left cell B2, not four. F2 and F3 are absent
        // because their failures go to the warnings.
        QStringList expectedLogs = {
            "打开：book.xlsx", "【S】总行数：21，总列数：11", " D7单元格填写公式 =B7+C7 成功",
            " F1单元格填写公式 =SUM(B:B) 成功", "B2单元格填写内容 m2", "跳过合并单元格：B2", "G1单元格填写内容 00123",
            "清空A1单元格", "A16单元格填写内容 S汇总表", "B16单元格填写内容 book",
            " C20单元格填写公式 =Round(\"1)+SUM(9\"*1.25, 2) 成功", " C21单元格填写公式 =Round(8*1.25, 2) 成功"};
        // Adds the five lines for rows 10 to 14 of a column: the skip message where the map has
        // the row, otherwise the line for a written X. Column F, with just row 13 in the map, gets
        // four writes and one skip.
        const auto cellLines = [&](const QString &column, const QMap<int, QString> &skips) {
            for (int row = 10; row <= 14; ++row)
                expectedLogs.append(skips.contains(row) ? skips.value(row).arg(column + QString::number(row))
                                                        : QStringLiteral("%1%2单元格填写内容 X").arg(column).arg(row));
        };
        const QString any = QStringLiteral("跳过非空单元格：%1"), number = QStringLiteral("跳过有数字的单元格：%1");
        cellLines("E", {{10, any}, {11, any}, {12, any}, {14, any}});
        cellLines("F", {{13, QStringLiteral("跳过空白单元格：%1")}});
        cellLines("G", {{10, QStringLiteral("跳过有汉字的单元格：%1")}});
        cellLines("H", {{11, number}, {12, number}});
        cellLines("I", {{12, QStringLiteral("跳过有日期时间的单元格：%1")}});
        // With both flags on, the date is reported as a number, not as a date.
        cellLines("J", {{11, number}, {12, number}});
        expectedLogs.append("关闭：book.xlsx\n");
        // Leaves out the first log line and whatever follows the closing of the workbook.
        QCOMPARE(texts(run.logs).mid(1, expectedLogs.size()), expectedLogs);
        QCOMPARE(texts(run.warnings),
                 QStringList({" F2单元格填写公式 =E0*2 失败", " F3单元格填写公式 ={abc}+1 失败"}));

        const QString target = run.targets.first();
        TABULON_VERIFY_LINT(target);
        const QJsonObject cells = cellsOf(describe(target), QStringLiteral("S"));
        // In these descriptions v is the stored content, d the computed value, t the type and nf
        // the number format.
        const auto cell = [&](const char *at) { return cells.value(QLatin1String(at)).toObject(); };
        QCOMPARE(cell("D7").value("v").toString(), QStringLiteral("=B7+C7"));
        QCOMPARE(cell("D7").value("d").toDouble(), 5.0);
        QCOMPARE(cell("D7").value("nf").toString(), QStringLiteral("General"));
        // Column B also holds the texts m2 and book, which SUM passes over, so the 2 in B7 is the
        // whole sum.
        QCOMPARE(cell("F1").value("d").toDouble(), 2.0);
        // isNull() is false for a key that is absent, so both refused cells must have an entry
        // whose value is null.
        QVERIFY(cell("F2").value("v").isNull() && cell("F3").value("v").isNull());
        QCOMPARE(cell("B2").value("v").toString(), QStringLiteral("m2"));
        QCOMPARE(cell("G1").value("v").toString(), QStringLiteral("00123"));
        // Type s shows a text; as a number the content would lose its leading zeros.
        QCOMPARE(cell("G1").value("t").toString(), QStringLiteral("s"));
        // Cleared: no value, whether or not the cell still has an entry of its own.
        QVERIFY(cell("A1").value("v").isNull() || cell("A1").value("v").isUndefined());
        // The error is the wanted result: a quoted text times 1.25 cannot be computed, which shows
        // that the content of C20 stayed data. C21 gives 8*1.25 = 10.
        QCOMPARE(cell("C20").value("d").toString(), QStringLiteral("#VALUE!"));
        QCOMPARE(cell("C21").value("d").toDouble(), 10.0);
        // Written per column from E to J: 1 + 4 + 4 + 3 + 4 + 3 = 19.
        QCOMPARE(cellsWhere(cells, QStringLiteral("v"), QStringLiteral("X")).size(), 19);
    }

    // A row's text that is not a formula stays data however its spliced values begin: a cell's own text
    // "=SUM(B1:B3)" and a file named "=1+2.xlsx" are written as texts, never as live formulas.
    void splicedValuesStayData_data() { addFlavours(); }

    void splicedValuesStayData()
    {
        QFETCH(QString, office);
        const QString file = m_in + "/=1+2.xlsx";
        writeBook(file, {{QStringLiteral("S"), 0, 0, [](Xlsx::Worksheet *sheet) {
                              sheet->write(1, 1, QStringLiteral("=SUM(B1:B3)"));
                              // With 1, 2 and 3 here, a live formula in A1 would compute 6.
                              for (int row = 1; row <= 3; ++row)
                                  sheet->write(row, 2, row);
                          }}});
        FormulaRun run(m_out, office);
        runTask(run, {file}, {rowOf("A1", "{列}{行}"), rowOf("D1", "{文件名}"), rowOf("E1", "=\"{文件名}\"")});
        QCOMPARE(texts(run.errors), QStringList());
        QCOMPARE(run.finished.count(), 1);
        const QJsonObject cells = cellsOf(describe(run.targets.first()), QStringLiteral("S"));
        const auto cell = [&](const char *at) { return cells.value(QLatin1String(at)).toObject(); };
        QCOMPARE(cell("A1").value("v").toString(), QStringLiteral("=SUM(B1:B3)"));
        // The content alone proves nothing, since a live formula is read back with its equals sign
        // too, like D7 in cellsAndRules. The type tells them apart.
        QCOMPARE(cell("A1").value("t").toString(), QStringLiteral("s"));
        QCOMPARE(cell("D1").value("v").toString(), QStringLiteral("=1+2"));
        QCOMPARE(cell("D1").value("t").toString(), QStringLiteral("s"));
        // Inside a formula the name is a quoted text.
        QCOMPARE(cell("E1").value("d").toString(), QStringLiteral("=1+2"));
    }

    // With "写入计算结果到单元格" a formula becomes its value; one whose value cannot be read stays and fails.
    void valuesInsteadOfFormulas_data() { addFlavours(); }

    void valuesInsteadOfFormulas()
    {
        QFETCH(QString, office);
        const QString file = cellsBook();
        FormulaRun run(m_out, office);
        runTask(run, {file}, {rowOf("D7", "=B{行}+C{行}"), rowOf("F1", "=NOSUCHFUNCTION(B7:C7)")}, false);
        QCOMPARE(texts(run.errors), QStringList());
        QVERIFY(texts(run.logs).contains(" D7单元格填写公式 =B7+C7 成功"));
        // The save names the formula among those it asks to compute on opening, as normal mode's does.
        const QStringList warned = texts(run.warnings);
        // F1 warns twice: first when its value cannot be read, then again when the workbook is
        // saved.
        QCOMPARE(warned.size(), 2);
        QCOMPARE(warned.first(), QStringLiteral(" F1单元格填写公式 =NOSUCHFUNCTION(B7:C7) 失败"));
        QVERIFY2(warned.last().endsWith(QStringLiteral("的公式无法计算，结果可能已过期：S!F1")), qPrintable(warned.last()));
        const QJsonObject cells = cellsOf(describe(run.targets.first()), QStringLiteral("S"));
        // The stored content itself is now 5, where cellsAndRules finds =B7+C7 in v and 5 just in
        // d.
        QCOMPARE(cells.value("D7").toObject().value("v").toDouble(), 5.0);
        QCOMPARE(cells.value("F1").toObject().value("v").toString(), QStringLiteral("=NOSUCHFUNCTION(B7:C7)"));
    }

    // An offset the worker cannot read ends the task with its message; nothing is reported as finished.
    void badOffsetEndsTheTask()
    {
        const QString file = cellsBook();
        FormulaRun run(m_out, QStringLiteral("Excel"));
        // The range has two cells but one error is expected, so the task stops at the first of
        // them.
        runTask(run, {file}, {rowOf("D7:D8", "{B}")});
        QCOMPARE(texts(run.errors), QStringList{QStringLiteral("输入的公式无效(未找到符号)：\n{B}")});
        QCOMPARE(run.finished.count(), 0);
    }

    // Sheet numbers 1 and 3 of a two-sheet workbook: sheet 1 is filled, 3 is reported, and sheet 1 is active.
    void sheetNumbersBeyondTheWorkbook()
    {
        const QString file = m_in + "/two.xlsx";
        writeBook(file, {{QStringLiteral("S1"), 3, 3}, {QStringLiteral("S2"), 3, 3}}, 1);
        FormulaRun run(m_out, QStringLiteral("Excel"));
        runTask(run, {file}, {rowOf("D1", "=A1*2")}, true, byNumbers({1, 3}));
        // A number past the last sheet is a warning and not an error, so the fill of sheet 1 still
        // goes through.
        QCOMPARE(texts(run.warnings), QStringList{QStringLiteral("输入的工作表编号：3，大于当前文件的工作表个数：2")});
        const QJsonObject book = describe(run.targets.first());
        // The index counts from zero, so 0 is S1, the sheet with number 1.
        QCOMPARE(book.value("active").toInt(), 0);
        QCOMPARE(cellsOf(book, "S1").value("D1").toObject().value("v").toString(), QStringLiteral("=A1*2"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included below it, where
// the class is already complete.
QTEST_MAIN(TestFormulaEdit)
#include "tst_formulaedit.moc"

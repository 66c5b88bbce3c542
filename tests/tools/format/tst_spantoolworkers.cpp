// The merged-cell sum workers and the unmerge workers in normal mode and in call mode under both suites' call
// forms: which cells get formulas or values, what stays, and the per-workbook loop around them. Outputs are read
// back by openpyxl and checked by the xlsx lint tool.
#include "tools/format/SpanCancel.h"
#include "tools/format/SpanSum.h"

#include "tests/tools/format/RangeToolFixtures.h"

#include <QTemporaryDir>

using namespace RangeFixtures;

namespace {

const QStringList Modes{QStringLiteral("normal"), QStringLiteral("Excel"), QStringLiteral("WPS")};

struct Outcome
{
    QStringList errors, warnings, finished, logs;
    QStringList targets;
    QStringList left;
};

template <typename Task, typename Call>
Outcome runWorker(const QString &office, const QString &folder, const QStringList &inputs, Call call,
                  const QString &cancelAfter = QString())
{
    Run<Task> run(folder, office);
    if (!cancelAfter.isEmpty())
        run.cancelAfterLog(cancelAfter);
    run.start(inputs, false, [&](Task &worker, QStringList in, QStringList out, QString dir, bool cover) {
        call(worker, in, out, dir, cover);
    });
    return {textsOf(run.errors), textsOf(run.warnings), textsOf(run.finished), textsOf(run.logs), run.targets,
            run.filesLeft()};
}

Outcome runSpanSum(const QString &mode, const QString &folder, const QStringList &inputs,
                   const SheetFilterInfo &filter, const SpanSumInfo &info)
{
    const auto call = [&](auto &worker, QStringList in, QStringList out, QString dir, bool cover) {
        worker.slotToSpanSum(in, out, dir, cover, filter, info);
    };
    if (mode == QLatin1String("normal"))
        return runWorker<WorkerSpanSumXlsx>(QString(), folder, inputs, call);
    return runWorker<WorkerSpanSumCom>(mode, folder, inputs, call);
}

Outcome runSpanCancel(const QString &mode, const QString &folder, const QStringList &inputs, bool fill,
                      const QString &cancelAfter = QString())
{
    const auto call = [&](auto &worker, QStringList in, QStringList out, QString dir, bool cover) {
        worker.slotToSpanCancel(in, out, dir, cover, fill);
    };
    if (mode == QLatin1String("normal"))
        return runWorker<WorkerSpanCancelXlsx>(QString(), folder, inputs, call, cancelAfter);
    return runWorker<WorkerSpanCancelCom>(mode, folder, inputs, call, cancelAfter);
}

// A sheet of 10 x 6 numbers (E holding 500 + row) with the given merged ranges.
SheetSpec mergedSheet(const QString &name, const QStringList &merges)
{
    return {name, 0, 0, [merges](Xlsx::Worksheet *sheet) {
                for (int row = 1; row <= 10; ++row)
                    for (int column = 1; column <= 6; ++column)
                        sheet->write(row, column, column == 5 ? 500 + row : row * 10 + column);
                for (const QString &merge : merges)
                    sheet->mergeCells(Xlsx::CellRange(merge));
            }};
}

SpanSumInfo sumOf(const QString &funcName, StatType stat = StatType::Sum)
{
    SpanSumInfo info;
    info.funcName = funcName;
    info.stat = stat;
    return info;
}

QString formulaAt(const QJsonObject &cells, const char *coordinate)
{
    return cells.value(coordinate).toObject().value("v").toVariant().toString();
}

} // namespace

class TestSpanToolWorkers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    int m_count = 0;
    QString m_in;
    QString m_out;

    QString input(const QString &name) const { return m_in + QLatin1Char('/') + name; }

private slots:
    void init()
    {
        ++m_count;
        m_in = m_root.filePath(QStringLiteral("in%1").arg(m_count));
        m_out = m_root.filePath(QStringLiteral("out%1").arg(m_count));
        QDir().mkpath(m_in);
        QDir().mkpath(m_out);
    }

    void cleanup() { WorkerCom::defaultOffice.clear(); }

    // The merged areas that start in the result column get the formula over their rows in their top-left cell;
    // other cells of the column stay; a formula that does not take is reported and nothing is written.
    void spanSumWritesFormulas_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("merges");
        QTest::addColumn<SpanSumInfo>("info");
        QTest::addColumn<QStringList>("formulas"); // "E2=..." for each cell of column E that holds a formula
        QTest::addColumn<QStringList>("warnings");
        for (const QString &mode : Modes) {
            const QByteArray name = mode.toUtf8();
            const char *m = name.constData();
            QTest::addRow("%s, two areas", m) << mode << QStringList{"E2:E5", "E6:E9"} << sumOf("Sum")
                                              << QStringList{"E2==Sum(C2:C5,D2:D5)", "E6==Sum(C6:C9,D6:D9)"}
                                              << QStringList{};
            QTest::addRow("%s, areas of several columns", m)
                << mode << QStringList{"E2:F5", "C7:E8", "E1:H1"} << sumOf("Sum")
                << QStringList{"E1==Sum(C1,D1)", "E2==Sum(C2:C5,D2:D5)"} << QStringList{};
            QTest::addRow("%s, custom name", m) << mode << QStringList{"E2:E5"} << sumOf("SUBTOTAL", StatType::Custom)
                                                << QStringList{"E2==SUBTOTAL(C2:C5,D2:D5)"} << QStringList{};
            QTest::addRow("%s, name that breaks the formula", m)
                << mode << QStringList{"E2:E5"} << sumOf("Sum(", StatType::Custom) << QStringList{}
                << QStringList{" E2单元格填写公式 =Sum((C2:C5,D2:D5) 失败"};
        }
    }

    void spanSumWritesFormulas()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, merges);
        QFETCH(SpanSumInfo, info);
        QFETCH(QStringList, formulas);
        QFETCH(QStringList, warnings);
        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a, {mergedSheet(QStringLiteral("Sheet1"), merges)});
        const Outcome outcome = runSpanSum(mode, m_out, {a}, ofType(SheetFilterType::AllSheets), info);
        if (formulas.isEmpty()) {
            // No formula went in: the workbook is passed unwritten, and a batch of it alone did nothing.
            const QString reason = QStringLiteral("【Sheet1】的E列没有写入任何公式");
            QCOMPARE(outcome.errors, QStringList{"没有处理任何文件\n未处理的文件1个：\na.xlsx：选中的工作表都没有可处理的内容（"
                                                 + reason + "）"});
            QCOMPARE(outcome.warnings, (warnings + QStringList{reason + "，跳过", "【a.xlsx】选中的工作表都没有可处理的内容（"
                                                                                      + reason + "），跳过该文件"}));
            QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
            return;
        }
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.warnings, warnings);
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject cells = cellsOf(describe(outcome.targets.first()), QStringLiteral("Sheet1"));
        QStringList found;
        for (int row = 1; row <= 10; ++row) {
            const QString coordinate = QStringLiteral("E%1").arg(row);
            const QString value = formulaAt(cells, qPrintable(coordinate));
            if (value.startsWith(QLatin1Char('=')))
                found.append(coordinate + QLatin1Char('=') + value);
        }
        QCOMPARE(found, formulas);
        // Each formula is stored with the result it gives, as openpyxl's data_only reading shows.
        if (formulas.contains(QStringLiteral("E2==Sum(C2:C5,D2:D5)")))
            QCOMPARE(cells.value("E2").toObject().value("d").toDouble(), 308.0);
        // Cells of the column that got no formula keep their numbers.
        QCOMPARE(formulaAt(cells, "E10"), QStringLiteral("510"));
        if (formulas.isEmpty())
            QCOMPARE(formulaAt(cells, "E2"), QStringLiteral("502"));
    }

    // Sheet numbers 2 and 9 on three sheets: sheet 2 done, 9 reported, sheet 2 active; 9 then 2: the active sheet
    // stays.
    void spanSumSheetNumbers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVector<int>>("numbers");
        QTest::addColumn<int>("active");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, 2 and 9", mode.toUtf8().constData()) << mode << QVector<int>{2, 9} << 1;
            QTest::addRow("%s, 9 and 2", mode.toUtf8().constData()) << mode << QVector<int>{9, 2} << 2;
        }
    }

    void spanSumSheetNumbers()
    {
        QFETCH(QString, mode);
        QFETCH(QVector<int>, numbers);
        QFETCH(int, active);
        const QString a = input(QStringLiteral("a.xlsx"));
        const QStringList merges{"E2:E5"};
        writeBook(a, {mergedSheet("S1", merges), mergedSheet("S2", merges), mergedSheet("S3", merges)}, 2);
        const Outcome outcome = runSpanSum(mode, m_out, {a}, byNumbers(numbers), sumOf("Sum"));
        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(outcome.warnings, QStringList{"输入的工作表编号：9，大于当前文件的工作表个数：3"});
        const QJsonObject book = describe(outcome.targets.first());
        QCOMPARE(book.value("active").toInt(), active);
        QCOMPARE(formulaAt(cellsOf(book, "S2"), "E2"), QStringLiteral("=Sum(C2:C5,D2:D5)"));
        QCOMPARE(formulaAt(cellsOf(book, "S1"), "E2"), QStringLiteral("502"));
    }

    // Unmerging B2:C3 (7) and D5:D6 ("x"), with and without the fill; formulas stay formulas in both modes;
    // the saved workbook opens on its first sheet; call mode skips a blank sheet and still saves.
    void spanCancelUnmerges_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("fill");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, filled", mode.toUtf8().constData()) << mode << true;
            QTest::addRow("%s, not filled", mode.toUtf8().constData()) << mode << false;
        }
    }

    void spanCancelUnmerges()
    {
        QFETCH(QString, mode);
        QFETCH(bool, fill);
        const bool normal = mode == QLatin1String("normal");
        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a,
                  {{QStringLiteral("Sheet1"), 0, 0,
                    [](Xlsx::Worksheet *sheet) {
                        Xlsx::Format bold;
                        bold.setFontBold(true);
                        sheet->write(2, 2, 7, bold);
                        sheet->mergeCells(Xlsx::CellRange("B2:C3"));
                        sheet->write(5, 4, QStringLiteral("x"));
                        sheet->mergeCells(Xlsx::CellRange("D5:D6"));
                        sheet->write(8, 1, 4);
                        sheet->writeFormula(8, 2, Xlsx::CellFormula(QStringLiteral("A8*2")), Xlsx::Format(), 8);
                        // Formulas as scripts write them, without results.
                        sheet->writeFormula(9, 2, Xlsx::CellFormula(QStringLiteral("A8+1")), Xlsx::Format(), QVariant());
                        sheet->writeFormula(11, 2, Xlsx::CellFormula(QStringLiteral("A8*3")), Xlsx::Format(), QVariant());
                        sheet->mergeCells(Xlsx::CellRange("B11:C11"));
                        // A code kept as text by the text format.
                        Xlsx::Format text;
                        text.setNumberFormat(QStringLiteral("@"));
                        sheet->write(13, 1, QStringLiteral("0012"), text);
                        sheet->mergeCells(Xlsx::CellRange("A13:A14"));
                    }},
                   {QStringLiteral("Sheet2")}},
                  1);
        const Outcome outcome = runSpanCancel(mode, m_out, {a}, fill);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.warnings, QStringList{"跳过空白的工作表【Sheet2】"});
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QJsonObject book = describe(outcome.targets.first());
        QCOMPARE(book.value("active").toInt(), 0);
        QCOMPARE(book.value("merged").toObject().value("Sheet1").toArray().size(), 0);
        const QJsonObject cells = cellsOf(book, QStringLiteral("Sheet1"));
        const auto cell = [&cells](const char *coordinate) { return cells.value(coordinate).toObject(); };
        for (const char *coordinate : {"B2", "B3", "C2", "C3"}) {
            const bool holds = fill || QByteArray(coordinate) == "B2";
            QCOMPARE(cell(coordinate).value("v").toInt(), holds ? 7 : 0);
            if (holds && normal)
                QVERIFY(cell(coordinate).value("b").toBool());
        }
        QCOMPARE(cell("D6").value("v").toString(), fill ? QStringLiteral("x") : QString());
        // The filled cells keep their number formats: a plain text gets no text format, a code under "@" stays a
        // text.
        if (fill) {
            QCOMPARE(cell("D5").value("nf").toString(), QStringLiteral("General"));
            QCOMPARE(cell("D6").value("nf").toString(), QStringLiteral("General"));
            QCOMPARE(cell("A14").value("v").toVariant(), QVariant(QStringLiteral("0012")));
            QCOMPARE(cell("A14").value("nf").toString(), QStringLiteral("@"));
        }
        // Formulas stay, in both modes; a merged formula without a stored result fills with what it computes.
        QCOMPARE(cell("B8").value("v").toVariant(), QVariant("=A8*2"));
        QCOMPARE(cell("B9").value("v").toVariant(), QVariant("=A8+1"));
        // Unfilled, the cell the merge covered is empty (a blank cell or none).
        if (fill)
            QCOMPARE(cell("C11").value("v").toVariant(), QVariant(12));
        else
            QVERIFY(cell("C11").value("v").isNull() || cell("C11").value("v").isUndefined());
    }

    // Cancelling during the third of five files: the third is saved and closed, then every copy is removed.
    void spanCancelCancelled_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(mode.toUtf8().constData()) << mode;
    }

    void spanCancelCancelled()
    {
        QFETCH(QString, mode);
        QStringList inputs;
        for (int i = 1; i <= 5; ++i) {
            inputs << input(QStringLiteral("%1.xlsx").arg(i));
            writeBook(inputs.last(), {mergedSheet(QStringLiteral("Sheet1"), {"E2:E5"})});
        }
        const Outcome outcome = runSpanCancel(mode, m_out, inputs, true, QStringLiteral("打开：3.xlsx"));
        QVERIFY(outcome.errors.isEmpty());
        QVERIFY(outcome.finished.isEmpty());
        QCOMPARE(outcome.logs.filter(QStringLiteral("关闭：")).size(), 3);
        QCOMPARE(outcome.left, QStringList());
    }

    // An xls input in normal mode becomes an xlsx output; the log names the xls the user gave.
    // A blank sheet and one without a merged cell in the column are passed with their reasons, the same in both
    // modes: a workbook where a sheet took formulas is written, one where none did is not.
    void spanSumPassesSheetsWithNothingToDo_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void spanSumPassesSheetsWithNothingToDo()
    {
        QFETCH(QString, mode);
        const QString a = input(QStringLiteral("a.xlsx"));
        const QString b = input(QStringLiteral("b.xlsx"));
        writeBook(a, {{QStringLiteral("空"), 0, 0, [](Xlsx::Worksheet *) {}}, mergedSheet(QStringLiteral("数据"), {"E2:E5"})});
        writeBook(b, {{QStringLiteral("空"), 0, 0, [](Xlsx::Worksheet *) {}}, mergedSheet(QStringLiteral("平"), {})});
        const Outcome outcome = runSpanSum(mode, m_out, {a, b}, ofType(SheetFilterType::AllSheets), sumOf("Sum"));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, (QStringList{"跳过空白的工作表【空】", "跳过空白的工作表【空】", "【平】的E列没有合并单元格，跳过",
                                                "【b.xlsx】选中的工作表都没有可处理的内容（【平】的E列没有合并单元格），跳过该文件"}));
        QCOMPARE(outcome.finished.size(), 1);
        QVERIFY2(outcome.finished.first().contains("未处理的文件1个：\nb.xlsx"), qPrintable(outcome.finished.first()));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList{"a.xlsx"});
        TABULON_VERIFY_LINT(m_out + "/a.xlsx");
        const QJsonObject cells = cellsOf(describe(m_out + "/a.xlsx"), QStringLiteral("数据"));
        QCOMPARE(formulaAt(cells, "E2"), QStringLiteral("=Sum(C2:C5,D2:D5)"));
    }

    void xlsInNormalModeBecomesXlsx()
    {
        const QString c = input(QStringLiteral("c.xls"));
        SheetFixtures::writeBooks({{c, {"S1"}}});
        const Outcome cancel = runSpanCancel(QStringLiteral("normal"), m_out, {c}, true);
        QVERIFY(cancel.errors.isEmpty());
        QCOMPARE(cancel.logs.filter("c."), (QStringList{"打开：c.xls", "关闭：c.xls\n"}));
        TABULON_VERIFY_LINT(m_out + "/c.xlsx");
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
        const Outcome sum = runSpanSum(QStringLiteral("normal"), m_out, {c}, ofType(SheetFilterType::AllSheets),
                                       sumOf("Sum"));
        // Its sheet holds no merged cell in the column: the error names the xls the user gave.
        QCOMPARE(sum.errors, QStringList{"没有处理任何文件\n未处理的文件1个：\nc.xls：选中的工作表都没有可处理的内容（【S1】的E列没有合并单元格）"});
        QCOMPARE(sum.logs.filter("c."), (QStringList{"打开：c.xls", "关闭：c.xls\n"}));
    }

    // Unmerging (with the values filled into the cells that were merged) in call mode on an xls holding a picture,
    // a note, charts (one in the sheet, a chart sheet), a validation, a conditional format, a hyperlink and a VBA
    // project: the merge goes, the task ends as done and every record and stream the engine does not own comes out
    // byte for byte.
    void unmergeKeepsXlsObjects_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    void unmergeKeepsXlsObjects()
    {
        QFETCH(QString, office);
        const TestSupport::ProcessResult made = SheetFixtures::runXlsScript(QStringLiteral("make_kept.py"), {m_in});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const auto kept = [](const QString &file) { return SheetFixtures::xlsKeptRecords({file}); };
        const QString book = input(QStringLiteral("kept.xls"));
        const QStringList records = kept(book);
        const Outcome outcome = runSpanCancel(office, m_out, {book}, true);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.targets, QStringList{m_out + "/kept.xls"});
        QCOMPARE(kept(outcome.targets.first()), records);
        TABULON_PYTHON(merges, "import sys, xlrd\n"
                               "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_name('Data')\n"
                               "print(s.merged_cells, s.cell_value(3, 1), s.cell_value(3, 2))\n",
                       {outcome.targets.first()});
        QCOMPARE(merges.output.trimmed(), QStringLiteral("[] merged merged"));
    }
};

QTEST_MAIN(TestSpanToolWorkers)
#include "tst_spantoolworkers.moc"

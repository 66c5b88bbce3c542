// The font and colour workers in normal mode and in call mode under both suites' call forms, and the formula
// clearing worker under both: which cells each range reaches, what else of a cell stays, what the per-workbook
// loop does around them. Outputs are read back by openpyxl and checked by the xlsx lint tool.
#include "evaluatorready.h"
#include "tools/format/FontColor.h"
#include "tools/format/FormulaClear.h"
#include "tools/format/WorkerFontColor.h"

#include "tests/tools/format/RangeToolFixtures.h"

#include <officetestseam.h>

#include <QTemporaryDir>

using namespace RangeFixtures;

namespace {

const QStringList Modes{QStringLiteral("normal"), QStringLiteral("Excel"), QStringLiteral("WPS")};

const QString Red = QStringLiteral("FF0000");

FontColorInfo onlyRed(const QList<Xlsx::CellRange> &ranges)
{
    FontColorInfo info;
    info.ranges = ranges;
    info.setFontColor = true;
    info.fontColor = QColor(Qt::red);
    return info;
}

// One font task; `mode` "normal" runs the normal-mode worker, "Excel" or "WPS" the call-mode one.
struct FontTask
{
    QStringList errors, warnings, finished, logs;
    QList<int> progress;
    QStringList targets;
    QStringList left;
};

FontTask runFonts(const QString &mode, const QString &folder, const QStringList &inputs, const FontColorInfo &info,
                  const QString &cancelAfter = QString(), bool cover = false)
{
    const auto collect = [](auto &run) {
        return FontTask{textsOf(run.errors), textsOf(run.warnings), textsOf(run.finished), textsOf(run.logs),
                        numbersOf(run.progress), run.targets, run.filesLeft()};
    };
    if (mode == QLatin1String("normal")) {
        Run<WorkerFontColorXlsx> run(folder, QString());
        if (!cancelAfter.isEmpty())
            run.cancelAfterLog(cancelAfter);
        run.start(inputs, cover, [&](WorkerFontColorXlsx &w, QStringList in, QStringList out, QString dir, bool c) {
            w.slotToFontColor(in, out, dir, c, info);
        });
        return collect(run);
    }
    Run<WorkerFontColorCom> run(folder, mode);
    if (!cancelAfter.isEmpty())
        run.cancelAfterLog(cancelAfter);
    run.start(inputs, cover, [&](WorkerFontColorCom &w, QStringList in, QStringList out, QString dir, bool c) {
        w.slotToFontColor(in, out, dir, c, info);
    });
    return collect(run);
}

FontTask runClear(const QString &office, const QString &folder, const QStringList &inputs,
                  const SheetFilterInfo &filter, const QList<Xlsx::CellRange> &ranges,
                  const QString &cancelAfter = QString())
{
    Run<WorkerFormulaClearCom> run(folder, office);
    if (!cancelAfter.isEmpty())
        run.cancelAfterLog(cancelAfter);
    run.start(inputs, false, [&](WorkerFormulaClearCom &w, QStringList in, QStringList out, QString dir, bool c) {
        w.slotToFormulaClear(in, out, dir, c, filter, ranges);
    });
    return FontTask{textsOf(run.errors), textsOf(run.warnings), textsOf(run.finished), textsOf(run.logs),
                    numbersOf(run.progress), run.targets, run.filesLeft()};
}

// The ranges a range box with this text sends.
QList<Xlsx::CellRange> rangesOf(const QString &text)
{
    return text.isEmpty() ? QList<Xlsx::CellRange>{wholeSheetRange} : parseRangeList(text);
}

// The trace entries that fetch a range object of a sheet, as the range texts in order.
QStringList rangesFetched(const QStringList &trace)
{
    QStringList texts;
    for (const QString &entry : trace) {
        if (entry.startsWith(QLatin1String("Worksheet.Range(")))
            texts.append(entry.mid(16, entry.size() - 17));
    }
    return texts;
}

// A tool and its mode: "font normal", "font Excel", "font WPS", "clear Excel", "clear WPS".
FontTask runTool(const QString &tool, const QString &folder, const QStringList &inputs, const SheetFilterInfo &filter,
                 const QString &cancelAfter = QString())
{
    const QString mode = tool.section(QLatin1Char(' '), 1);
    if (tool.startsWith(QLatin1String("clear")))
        return runClear(mode, folder, inputs, filter, {wholeSheetRange}, cancelAfter);
    FontColorInfo info = onlyRed({wholeSheetRange});
    info.sheetFilter = filter;
    return runFonts(mode, folder, inputs, info, cancelAfter);
}

const QStringList Tools{"font normal", "font Excel", "font WPS", "clear Excel", "clear WPS"};

// A workbook of constants the clearing must leave alone, and formulas: sheet "文本" holds the texts "'" and
// "'0012", a typed #N/A, a formula giving "'x", =1+1 and =A2; sheet "日期" (no formulas) a date in
// [$-010409]dd-mmm-yyyy stored under the built-in id 82, as Excel stores it. Prints A3's type as openpyxl reads it.
const char *constantsScript = R"PY(
import sys, re, zipfile, datetime, openpyxl
path = sys.argv[1]
apostrophe, quote = chr(39), chr(34)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "文本"
ws["A1"] = apostrophe
ws["A2"] = apostrophe + "0012"
ws["A3"] = "#N/A"
ws["A4"] = "=" + quote + apostrophe + quote + "&" + quote + "x" + quote
ws["A5"] = "=1+1"
ws["B1"] = "=A2"
dates = wb.create_sheet("日期")
dates["A1"] = datetime.date(2024, 3, 5)
dates["A1"].number_format = "[$-010409]dd-mmm-yyyy"
dates["A2"] = "plain"
wb.save(path)
# Excel keeps this format under the built-in id 82.
with zipfile.ZipFile(path) as z:
    parts = {n: z.read(n) for n in z.namelist()}
styles = parts["xl/styles.xml"].decode()
custom = re.search(r"numFmtId=.(\d+). formatCode=.\[\$-010409\]", styles).group(1)
parts["xl/styles.xml"] = styles.replace("numFmtId=" + quote + custom + quote, "numFmtId=" + quote + "82" + quote).encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
print(openpyxl.load_workbook(path)["文本"]["A3"].data_type)
)PY";

// Five sheets S1..S5 of 3 x 3 numbers and a formula =A1+1 in D1 (stored result included); `blank` is empty.
QList<SheetSpec> fiveSheets(const QString &blank = QString())
{
    QList<SheetSpec> sheets;
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("S%1").arg(i);
        if (name == blank) {
            sheets.append({name});
            continue;
        }
        sheets.append({name, 3, 3, [](Xlsx::Worksheet *sheet) {
                           sheet->writeFormula(1, 4, Xlsx::CellFormula(QStringLiteral("A1+1")), Xlsx::Format(), 102);
                       }});
    }
    return sheets;
}

} // namespace

class TestRangeToolWorkers : public QObject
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

    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // Each range reaches the cells of the sheet's used area it covers, empty ones included, and nothing beyond;
    // call mode fetches one range object per range that is left after bounding and sets the colour once on it.
    void rangesAreBoundedToTheUsedArea_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<QStringList>("fetched");
        for (const QString &mode : Modes) {
            const QByteArray name = mode.toUtf8();
            const char *m = name.constData();
            QTest::addRow("%s, whole sheet", m) << mode << 20 << 6 << "" << "A1:F20" << QStringList{"A1:F20"};
            QTest::addRow("%s, columns", m) << mode << 200 << 8 << "F:G" << "F1:G200" << QStringList{"F1:G200"};
            QTest::addRow("%s, columns right of the used area", m) << mode << 200 << 4 << "F:G" << "" << QStringList{};
            QTest::addRow("%s, rows below the used area", m) << mode << 200 << 4 << "300:400" << "" << QStringList{};
            QTest::addRow("%s, two ranges", m)
                << mode << 20 << 6 << "A1:B10;;D5" << "A1:B10;D5" << QStringList{"A1:B10", "D5"};
        }
    }

    void rangesAreBoundedToTheUsedArea()
    {
        QFETCH(QString, mode);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, ranges);
        QFETCH(QString, reached);
        QFETCH(QStringList, fetched);

        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a, {{QStringLiteral("Sheet1"), rows, cols}});
        const QList<Xlsx::CellRange> list = rangesOf(ranges);
        Office::TestSeam::startTrace();
        const FontTask task = runFonts(mode, m_out, {a}, onlyRed(list));
        const QStringList trace = Office::TestSeam::takeTrace();

        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.finished.size(), 1);
        const QString target = task.targets.first();
        TABULON_VERIFY_LINT(target);
        const QJsonObject cells = cellsOf(describe(target), QStringLiteral("Sheet1"));
        QCOMPARE(cellsWhere(cells, QStringLiteral("fc"), Red), cellsOfRanges(reached));
        if (mode == QLatin1String("normal"))
            return;
        QCOMPARE(rangesFetched(trace), fetched);
        // The colour goes to the suite as a colour (the automation layer passes it on as the OLE colour 255).
        const QString write = mode == QLatin1String("WPS") ? QStringLiteral("Font.SetColor(#ff0000)")
                                                           : QStringLiteral("Font.Color=#ff0000");
        QStringList writes;
        for (int i = 0; i < fetched.size(); ++i)
            writes << QStringLiteral("Range.Font()") << write;
        QCOMPARE(trace.filter(QStringLiteral("Font")), writes);
        QCOMPARE(task.logs.filter(QStringLiteral("总行数")),
                 QStringList{QStringLiteral("【Sheet1】总行数：%1，总列数：%2").arg(rows).arg(cols)});
    }

    // Only the ticked properties change: a cell keeps its value, number format, border, alignment and fill (or
    // gets the new fill), a formula its text and stored result, a text that looks like a formula stays a text.
    void onlyTickedPropertiesChange_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("all");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, colour only", qPrintable(mode)) << mode << false;
            QTest::addRow("%s, all five", qPrintable(mode)) << mode << true;
        }
    }

    void onlyTickedPropertiesChange()
    {
        QFETCH(QString, mode);
        QFETCH(bool, all);

        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a, {{QStringLiteral("Sheet1"), 0, 0, [](Xlsx::Worksheet *sheet) {
                           Xlsx::Format format;
                           format.setNumberFormat(QStringLiteral("0.00"));
                           format.setLeftBorderStyle(Xlsx::Format::BorderThin);
                           format.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
                           format.setFillPattern(Xlsx::Format::PatternSolid);
                           format.setPatternBackgroundColor(QColor(Qt::yellow));
                           format.setFontName(QStringLiteral("Courier New"));
                           sheet->write(1, 1, 5, format);
                           sheet->writeFormula(1, 2, Xlsx::CellFormula(QStringLiteral("A1*2")), Xlsx::Format(), 10);
                           sheet->write(1, 3, QStringLiteral("=1+1"));
                       }}});
        FontColorInfo info = onlyRed({wholeSheetRange});
        if (all) {
            info.setFont = info.setFontStyle = info.setFontSize = info.setBackgroundColor = true;
            info.font = QFont(QStringLiteral("Arial"));
            info.bold = true;
            info.italic = true;
            info.fontSize = 14;
            info.backgroundColor = QColor(0x00, 0x80, 0xff);
        }
        const FontTask task = runFonts(mode, m_out, {a}, info);
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        TABULON_VERIFY_LINT(task.targets.first());
        const QJsonObject cells = cellsOf(describe(task.targets.first()), QStringLiteral("Sheet1"));

        const QJsonObject a1 = cells.value("A1").toObject();
        QCOMPARE(a1.value("v").toDouble(), 5.0);
        QCOMPARE(a1.value("nf").toString(), QStringLiteral("0.00"));
        QCOMPARE(a1.value("bd").toString(), QStringLiteral("thin"));
        QCOMPARE(a1.value("ha").toString(), QStringLiteral("center"));
        QCOMPARE(a1.value("bg").toString(), all ? QStringLiteral("0080FF") : QStringLiteral("FFFF00"));
        QCOMPARE(a1.value("fn").toString(), all ? QStringLiteral("Arial") : QStringLiteral("Courier New"));
        const QJsonObject b1 = cells.value("B1").toObject();
        QCOMPARE(b1.value("v").toString(), QStringLiteral("=A1*2"));
        QCOMPARE(b1.value("d").toDouble(), 10.0);
        const QJsonObject c1 = cells.value("C1").toObject();
        QCOMPARE(c1.value("v").toString(), QStringLiteral("=1+1"));
        QCOMPARE(c1.value("t").toString(), QStringLiteral("s"));
        for (const QString coordinate : {"A1", "B1", "C1"}) {
            const QJsonObject cell = cells.value(coordinate).toObject();
            QCOMPARE(cell.value("fc").toString(), Red);
            QCOMPARE(cell.value("b").toBool(), all);
            QCOMPARE(cell.value("i").toBool(), all);
            if (all) {
                QCOMPARE(cell.value("sz").toDouble(), 14.0);
                QCOMPARE(cell.value("fn").toString(), QStringLiteral("Arial"));
                QCOMPARE(cell.value("bg").toString(), QStringLiteral("0080FF"));
            }
        }
    }
    // Around the work: sheet numbers beyond the workbook are reported, a workbook whose chosen sheets are blank or
    // beyond it is passed and not written, the first chosen sheet is active in the saved file, an xls input in normal
    // mode becomes an xlsx output while the log names the xls, progress after each of three files.
    void loopAroundTheWork_data()
    {
        QTest::addColumn<QString>("tool");
        for (const QString &tool : Tools)
            QTest::newRow(tool.toUtf8().constData()) << tool;
    }

    void loopAroundTheWork()
    {
        QFETCH(QString, tool);
        const bool normal = tool.endsWith(QLatin1String("normal"));
        const QString a = input(QStringLiteral("a.xlsx"));
        const QString b = input(QStringLiteral("b.xlsx"));
        const QString c = input(normal ? QStringLiteral("c.xls") : QStringLiteral("c.xlsx"));
        writeBook(a, fiveSheets());
        writeBook(b, fiveSheets(QStringLiteral("S2")));
        if (normal)
            SheetFixtures::writeBooks({{c, {"S1", "S2", "S3", "S4", "S5"}}});
        else
            writeBook(c, fiveSheets());

        const FontTask task = runTool(tool, m_out, {a, b, c}, byNumbers({2, 7}));
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.finished.size(), 1);
        const QString beyond = QStringLiteral("输入的工作表编号：7，大于当前文件的工作表个数：5");
        QCOMPARE(task.warnings,
                 (QStringList{beyond, QStringLiteral("跳过空白的工作表【S2】"), beyond,
                              QStringLiteral("【b.xlsx】选中的工作表都没有可处理的内容（%1），跳过该文件").arg(beyond), beyond}));
        QCOMPARE(task.progress, (QList<int>{33, 66, 100}));
        QCOMPARE(task.logs.filter(QStringLiteral("打开：")),
                 (QStringList{"打开：a.xlsx", "打开：b.xlsx", normal ? "打开：c.xls" : "打开：c.xlsx"}));
        QCOMPARE(task.left, (QStringList{"a.xlsx", "c.xlsx"}));

        for (const QString &target : task.targets) {
            if (QFileInfo(target).fileName() == QLatin1String("b.xlsx"))
                continue;
            TABULON_VERIFY_LINT(target);
            const QJsonObject book = describe(target);
            QCOMPARE(book.value("active").toInt(), 1);
            if (QFileInfo(target).fileName() != QLatin1String("a.xlsx"))
                continue;
            const QJsonObject s1 = cellsOf(book, QStringLiteral("S1"));
            const QJsonObject s2 = cellsOf(book, QStringLiteral("S2"));
            if (tool.startsWith(QLatin1String("font"))) {
                QCOMPARE(cellsWhere(s1, QStringLiteral("fc"), Red), QStringList());
                QCOMPARE(cellsWhere(s2, QStringLiteral("fc"), Red), cellsOfRanges(QStringLiteral("A1:D3")));
            } else {
                QCOMPARE(s1.value("D1").toObject().value("v").toString(), QStringLiteral("=A1+1"));
                QCOMPARE(s2.value("D1").toObject().value("v").toDouble(), 102.0);
            }
        }
    }

    // A cancel while the second of three workbooks is open: that one is still saved and closed, the third is not
    // opened, no closing notice, and every copy of the task is removed.
    void cancelRemovesEveryCopy_data() { loopAroundTheWork_data(); }

    void cancelRemovesEveryCopy()
    {
        QFETCH(QString, tool);
        QStringList inputs;
        for (const QString name : {"a.xlsx", "b.xlsx", "c.xlsx"}) {
            inputs << input(name);
            writeBook(inputs.last(), fiveSheets());
        }
        const FontTask task = runTool(tool, m_out, inputs, ofType(SheetFilterType::AllSheets),
                                      QStringLiteral("打开：b.xlsx"));
        QVERIFY(task.errors.isEmpty());
        QVERIFY(task.finished.isEmpty());
        QCOMPARE(task.logs.filter(QStringLiteral("关闭：")), (QStringList{"关闭：a.xlsx\n", "关闭：b.xlsx\n"}));
        QVERIFY(task.logs.filter(QStringLiteral("c.xlsx")).isEmpty());
        QCOMPARE(task.left, QStringList());
    }

    // Clearing reads each bounded range's formulas once; a range holding formulas has its values read once and its
    // formula cells written in blocks (a column of formulas in one write); a range without formulas is left alone.
    void clearingReadsAndWritesEachRangeOnce_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QStringList>("values");
        for (const QString office : {"Excel", "WPS"}) {
            const QByteArray name = office.toUtf8();
            QTest::addRow("%s, whole sheet", name.constData())
                << office << 20 << 6 << "" << QStringList{"A1:F20", "B1:B20"} << QStringList{"read", "write"};
            QTest::addRow("%s, columns, a cell, rows", name.constData())
                << office << 200 << 4 << "A:B;D5;2:3" << QStringList{"A1:B200", "B1:B200", "D5", "A2:D3"}
                << QStringList{"read", "write"};
            QTest::addRow("%s, below the used area", name.constData())
                << office << 200 << 4 << "300:400" << QStringList{} << QStringList{};
        }
    }

    void clearingReadsAndWritesEachRangeOnce()
    {
        QFETCH(QString, office);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, ranges);
        QFETCH(QStringList, fetched);
        QFETCH(QStringList, values);
        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a, {{QStringLiteral("Sheet1"), rows, cols, [rows](Xlsx::Worksheet *sheet) {
                           for (int row = 1; row <= rows; ++row)
                               sheet->writeFormula(row, 2, Xlsx::CellFormula(QStringLiteral("ROW()*200+2")),
                                                   Xlsx::Format(), row * 200 + 2);
                       }}});
        const QList<Xlsx::CellRange> list = rangesOf(ranges);
        Office::TestSeam::startTrace();
        const FontTask task = runClear(office, m_out, {a}, ofType(SheetFilterType::AllSheets), list);
        const QStringList trace = Office::TestSeam::takeTrace();
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.finished.size(), 1);
        QCOMPARE(rangesFetched(trace), fetched);
        // Reads and writes of "Value", in both call forms.
        QStringList seen;
        for (const QString &entry : trace) {
            if (entry.startsWith(QLatin1String("Range.SetValue(")) || entry.startsWith(QLatin1String("Range.Value=")))
                seen.append(QStringLiteral("write"));
            else if (entry.startsWith(QLatin1String("Range.Value")))
                seen.append(QStringLiteral("read"));
        }
        QCOMPARE(seen, values);
        TABULON_VERIFY_LINT(task.targets.first());
        const QJsonObject cells = cellsOf(describe(task.targets.first()), QStringLiteral("Sheet1"));
        const int cleared = list.first().lastColumn() >= 2 && list.first().firstRow() <= rows ? rows : 0;
        for (int row = 1; row <= rows; ++row) {
            const QJsonObject cell = cells.value(QStringLiteral("B%1").arg(row)).toObject();
            QCOMPARE(cell.value("v").toVariant(),
                     row <= cleared ? QVariant(double(row * 200 + 2)) : QVariant(QStringLiteral("=ROW()*200+2")));
        }
    }

    // What the cells hold after clearing: formulas become what they showed (an error result the same error), texts
    // stay texts even where they look like numbers or errors, a one-cell text result gets the text format; a range
    // whose values cannot be read is left as it is with a warning.
    void clearingKeepsWhatCellsShow_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<bool>("failRead");
        for (const QString office : {"Excel", "WPS"}) {
            const QByteArray name = office.toUtf8();
            QTest::addRow("%s, whole sheet", name.constData()) << office << "" << false;
            QTest::addRow("%s, one text cell", name.constData()) << office << "E1" << false;
            QTest::addRow("%s, one error cell", name.constData()) << office << "C1" << false;
            QTest::addRow("%s, unreadable", name.constData()) << office << "" << true;
        }
    }

    void clearingKeepsWhatCellsShow()
    {
        QFETCH(QString, office);
        QFETCH(QString, ranges);
        QFETCH(bool, failRead);
        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a, {{QStringLiteral("Sheet1"), 0, 0, [](Xlsx::Worksheet *sheet) {
                           for (int row = 1; row <= 3; ++row) {
                               sheet->write(row, 1, row);
                               sheet->writeFormula(row, 6, Xlsx::CellFormula(QStringLiteral("A%1*2").arg(row)));
                           }
                           sheet->write(1, 2, QStringLiteral("00123"));
                           sheet->write(2, 2, QStringLiteral("110101199001011234"));
                           sheet->write(3, 2, QStringLiteral("plain"));
                           // An error result, and a text that reads like one.
                           sheet->writeFormula(1, 3, Xlsx::CellFormula(QStringLiteral("1/0")), Xlsx::Format(), QVariant());
                           sheet->write(2, 3, QStringLiteral("#N/A"));
                           sheet->writeFormula(1, 5, Xlsx::CellFormula(QStringLiteral("\"0\"&A1")));
                           // Without stored results: one the engine computes, one it cannot.
                           sheet->writeFormula(2, 7, Xlsx::CellFormula(QStringLiteral("SUM(A1:A3)")), Xlsx::Format(),
                                               QVariant());
                           sheet->writeFormula(3, 7, Xlsx::CellFormula(QStringLiteral("NOSUCHFUNCTION(A1)")),
                                               Xlsx::Format(), QVariant());
                       }}});
        const QList<Xlsx::CellRange> list = rangesOf(ranges);
        if (failRead)
            Office::TestSeam::failNext(QStringLiteral("Value"));
        const FontTask task = runClear(office, m_out, {a}, ofType(SheetFilterType::AllSheets), list);
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.finished.size(), 1);
        TABULON_VERIFY_LINT(task.targets.first());
        const QJsonObject cells = cellsOf(describe(task.targets.first()), QStringLiteral("Sheet1"));
        const auto cell = [&cells](const char *coordinate) { return cells.value(coordinate).toObject(); };
        if (failRead) {
            QCOMPARE(task.warnings, QStringList{QStringLiteral("【Sheet1】单元格范围A1:G3读取失败，跳过")});
            QCOMPARE(cell("F2").value("v").toString(), QStringLiteral("=A2*2"));
            QCOMPARE(cell("E1").value("v").toString(), QStringLiteral("=\"0\"&A1"));
            return;
        }
        // The formula nothing can compute stays, and the log says so; it is never written as nothing. The save names
        // it among those it asks to compute on opening, as normal mode's does.
        QStringList warned{QStringLiteral("【a.xlsx】的公式无法计算，结果可能已过期：Sheet1!G3")};
        if (ranges.isEmpty())
            warned.prepend(QStringLiteral("文件【a.xlsx】工作表【Sheet1】单元格G3的公式“=NOSUCHFUNCTION(A1)”"
                                          "没有保存的结果，也无法计算，保留公式"));
        QCOMPARE(task.warnings, warned);
        QCOMPARE(cell("G3").value("v").toString(), QStringLiteral("=NOSUCHFUNCTION(A1)"));
        if (ranges == QLatin1String("C1")) {
            QCOMPARE(cell("C1").value("t").toString(), QStringLiteral("e"));
            QCOMPARE(cell("C1").value("v").toString(), QStringLiteral("#DIV/0!"));
            QCOMPARE(cell("E1").value("v").toString(), QStringLiteral("=\"0\"&A1"));
            return;
        }
        if (ranges.isEmpty())
            QCOMPARE(cell("G2").value("v").toDouble(), 6.0);
        QCOMPARE(cell("E1").value("v").toString(), QStringLiteral("01"));
        QCOMPARE(cell("E1").value("nf").toString(), QStringLiteral("@"));
        if (!ranges.isEmpty()) {
            QCOMPARE(cell("F2").value("v").toString(), QStringLiteral("=A2*2"));
            return;
        }
        for (const char *coordinate : {"F1", "F2", "F3"})
            QCOMPARE(cell(coordinate).value("t").toString(), QStringLiteral("n"));
        QCOMPARE(cell("F3").value("v").toDouble(), 6.0);
        QCOMPARE(cell("B1").value("v").toString(), QStringLiteral("00123"));
        QCOMPARE(cell("B2").value("v").toString(), QStringLiteral("110101199001011234"));
        QCOMPARE(cell("B3").value("v").toString(), QStringLiteral("plain"));
        QCOMPARE(cell("B3").value("nf").toString(), QStringLiteral("General"));
        QCOMPARE(cell("C1").value("t").toString(), QStringLiteral("e"));
        QCOMPARE(cell("C1").value("v").toString(), QStringLiteral("#DIV/0!"));
        QCOMPARE(cell("C2").value("t").toString(), QStringLiteral("s"));
        QCOMPARE(cell("C2").value("v").toString(), QStringLiteral("#N/A"));
        QCOMPARE(cell("A1").value("v").toDouble(), 1.0);
    }

    // Constants are never rewritten: texts beginning with an apostrophe stay whole, a typed error stays that
    // error, and a date in a locale-tagged format stored under a built-in id (as Excel stores it) keeps its
    // format on a sheet without formulas; a formula giving a text with an apostrophe keeps it too.
    void clearingLeavesConstantsAlone_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("ranges");
        for (const QString office : {"Excel", "WPS"}) {
            const QByteArray name = office.toUtf8();
            QTest::addRow("%s, whole sheets", name.constData()) << office << "";
            QTest::addRow("%s, a block", name.constData()) << office << "A1:B5";
            QTest::addRow("%s, single cells", name.constData()) << office << "A1;A2;A3;A4;A5;B1";
        }
    }

    void clearingLeavesConstantsAlone()
    {
        QFETCH(QString, office);
        QFETCH(QString, ranges);
        const QString a = input(QStringLiteral("a.xlsx"));
        TABULON_PYTHON(made, QString::fromUtf8(constantsScript),
                       {a});
        QCOMPARE(made.output.trimmed(), QStringLiteral("e"));
        const FontTask task = runClear(office, m_out, {a}, ofType(SheetFilterType::AllSheets), rangesOf(ranges));
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.finished.size(), 1);
        TABULON_VERIFY_LINT(task.targets.first());
        const QJsonObject book = describe(task.targets.first());
        const QJsonObject texts = cellsOf(book, QStringLiteral("文本"));
        const auto cell = [](const QJsonObject &cells, const char *at) { return cells.value(at).toObject(); };
        QCOMPARE(cell(texts, "A1").value("v").toString(), QStringLiteral("'"));
        QCOMPARE(cell(texts, "A2").value("v").toString(), QStringLiteral("'0012"));
        QCOMPARE(cell(texts, "A3").value("t").toString(), QStringLiteral("e"));
        QCOMPARE(cell(texts, "A3").value("v").toString(), QStringLiteral("#N/A"));
        QCOMPARE(cell(texts, "A4").value("v").toString(), QStringLiteral("'x"));
        QCOMPARE(cell(texts, "A5").value("v").toDouble(), 2.0);
        QCOMPARE(cell(texts, "B1").value("v").toString(), QStringLiteral("'0012"));
        for (const char *at : {"A1", "A2"})
            QCOMPARE(cell(texts, at).value("nf").toString(), QStringLiteral("General"));
        const QJsonObject dates = cellsOf(book, QStringLiteral("日期"));
        QCOMPARE(cell(dates, "A1").value("nf").toString(), QStringLiteral("[$-010409]dd-mmm-yyyy"));
        QCOMPARE(cell(dates, "A1").value("v").toString(), QStringLiteral("2024-03-05T00:00:00"));
    }

    // The clearing tool's own warnings and stops.
    // Formulas without stored results of every family of functions are cleared to what they compute; none stays a
    // formula and nothing is said.
    void clearingComputesEveryFamily_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    void clearingComputesEveryFamily()
    {
        QFETCH(QString, office);
        // Formula and what it shows, over A1:A3 = 1, 2, 3 and B1:B3 = "x", "y", "x".
        const QList<QPair<QString, QString>> cases{
            {"IF(A1>0,\"pos\",\"neg\")", "pos"}, {"IFERROR(1/0,\"e\")", "e"}, {"AND(TRUE,A1>0)", "True"},
            {"ISNUMBER(A1)", "True"}, {"NA()", "#N/A"}, {"ISNA(NA())", "True"},
            {"VLOOKUP(2,A1:B3,2,FALSE)", "y"}, {"INDEX(B1:B3,MATCH(3,A1:A3,0))", "x"},
            {"SUMPRODUCT(A1:A3,A1:A3)", "14"}, {"SUMIF(A1:A3,\">1\")", "5"}, {"COUNTIF(B1:B3,\"x\")", "2"},
            {"MEDIAN(A1:A3)", "2"}, {"LARGE(A1:A3,2)", "2"}, {"STDEV(A1:A3)", "1"},
            {"ROUND(2.345,2)", "2.35"}, {"MOD(7,3)", "1"}, {"POWER(2,3)", "8"},
            {"TEXTJOIN(\"-\",TRUE,A1:A3)", "1-2-3"}, {"TEXT(4.5,\"0.00\")", "4.50"}, {"UPPER(B1)", "X"},
            {"YEAR(DATE(2024,2,29))", "2024"}, {"EDATE(DATE(2024,1,31),1)-DATE(2024,1,1)", "59"},
            {"DATEDIF(DATE(2024,1,1),DATE(2024,3,1),\"d\")", "60"}};
        QStringList formulas;
        for (const auto &known : cases)
            formulas.append(QLatin1Char('=') + known.first);
        TABULON_NEEDS_EVALUATOR(formulas);
        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a, {{QStringLiteral("Sheet1"), 0, 0, [&cases](Xlsx::Worksheet *sheet) {
                           for (int row = 1; row <= 3; ++row) {
                               sheet->write(row, 1, row);
                               sheet->write(row, 2, row == 2 ? QStringLiteral("y") : QStringLiteral("x"));
                           }
                           for (int i = 0; i < cases.size(); ++i)
                               sheet->writeFormula(i + 1, 4, Xlsx::CellFormula(cases.at(i).first), Xlsx::Format(),
                                                   QVariant());
                       }}});
        const FontTask task = runClear(office, m_out, {a}, ofType(SheetFilterType::AllSheets), {});
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.warnings, QStringList());
        const QJsonObject cells = cellsOf(describe(task.targets.first()), QStringLiteral("Sheet1"));
        QStringList shown, expected;
        for (int i = 0; i < cases.size(); ++i) {
            const QVariant value = cells.value(QStringLiteral("D%1").arg(i + 1)).toObject().value("v").toVariant();
            shown.append(cases.at(i).first + QStringLiteral(" -> ")
                         + (value.userType() == QMetaType::Bool ? (value.toBool() ? "True" : "False")
                                                                : value.toString()));
            expected.append(cases.at(i).first + QStringLiteral(" -> ") + cases.at(i).second);
        }
        QCOMPARE(shown, expected);
        TABULON_VERIFY_LINT(task.targets.first());
    }

    void clearingWarnsAndStops_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<SheetFilterInfo>("filter");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("errors");
        for (const QString office : {"Excel", "WPS"}) {
            const QByteArray name = office.toUtf8();
            QTest::addRow("%s, no sheet matches", name.constData())
                << office << byName("zzz") << "" << "" << QStringList{"文件【a.xlsx】没有匹配到满足条件的工作表，跳过该文件"}
                << QStringList{"没有处理任何文件\n未处理的文件1个：\na.xlsx：文件【a.xlsx】没有匹配到满足条件的工作表"};
            QTest::addRow("%s, no active sheet", name.constData())
                << office << ofType(SheetFilterType::ActiveSheet) << "" << "ActiveSheet"
                << QStringList{"文件【a.xlsx】定位活动工作表失败，跳过该文件"}
                << QStringList{"没有处理任何文件\n未处理的文件1个：\na.xlsx：文件【a.xlsx】定位活动工作表失败"};
            QTest::addRow("%s, invalid range", name.constData())
                << office << ofType(SheetFilterType::AllSheets) << "A1;B2:A1" << "" << QStringList{}
                << QStringList{"输入的范围无效：\nA1;B2:A1"};
            QTest::addRow("%s, no range object", name.constData())
                << office << ofType(SheetFilterType::AllSheets) << "" << "Range" << QStringList{}
                << QStringList{"获取单元格范围失败：\nA1:F20"};
        }
    }

    void clearingWarnsAndStops()
    {
        QFETCH(QString, office);
        QFETCH(SheetFilterInfo, filter);
        QFETCH(QString, ranges);
        QFETCH(QString, failing);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, errors);
        const QString a = input(QStringLiteral("a.xlsx"));
        writeBook(a, {{QStringLiteral("Sheet1"), 20, 6}});
        QList<Xlsx::CellRange> list{wholeSheetRange};
        if (ranges == QLatin1String("A1;B2:A1"))
            list = {Xlsx::CellRange(1, 1, 1, 1), Xlsx::CellRange(2, 2, 1, 1)};
        if (!failing.isEmpty())
            Office::TestSeam::failNext(failing);
        const FontTask task = runClear(office, m_out, {a}, filter, list);
        QCOMPARE(task.warnings, warnings);
        QCOMPARE(task.errors, errors);
        QCOMPARE(task.finished.size(), errors.isEmpty() ? 1 : 0);
    }

    // Call mode on more cells than one call may give a blank cell each: a 100,000 x 42 table (one cell in seven
    // empty) takes the colour on every cell, empty ones included; two values spanning 100,001 x 42 empty cells
    // are refused by the engine, and that refusal is the task's error (never "任务完成", no copy left).
    void largeBlocksInCallMode_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("table");
        for (const QString office : {"Excel", "WPS"}) {
            QTest::addRow("%s: a full table", qPrintable(office)) << office << true;
            QTest::addRow("%s: two values far apart", qPrintable(office)) << office << false;
        }
    }

    void largeBlocksInCallMode()
    {
        QFETCH(QString, office);
        QFETCH(bool, table);
        const QString a = input(QStringLiteral("a.xlsx"));
        if (table) {
            writeBook(a, {{QStringLiteral("Sheet1"), 100000, 42}});
        } else {
            writeBook(a, {{QStringLiteral("Sheet1"), 0, 0, [](Xlsx::Worksheet *sheet) {
                               sheet->write(1, 1, 1);
                               sheet->write(100001, 42, 2);
                           }}});
        }
        FontColorInfo info = onlyRed({wholeSheetRange});
        info.setBackgroundColor = true;
        info.backgroundColor = QColor(Qt::yellow);
        const FontTask task = runFonts(office, m_out, {a}, info);
        if (!table) {
            QCOMPARE(task.errors, QStringList{QStringLiteral("设置字体颜色失败：\na.xlsx\nSheet1\nA1:AP100001")});
            QVERIFY(task.finished.isEmpty());
            QCOMPARE(task.left, QStringList());
            return;
        }
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.finished.size(), 1);
        Xlsx::Document doc(task.targets.first());
        Xlsx::Worksheet *sheet = doc.currentWorksheet();
        QVERIFY(sheet);
        // Corners, a value and an empty cell (row + column a multiple of 7) inside.
        for (const auto &cell : {std::make_pair(1, 1), std::make_pair(100000, 42), std::make_pair(5, 2),
                                 std::make_pair(50000, 17), std::make_pair(99999, 41)}) {
            const Xlsx::Format format = sheet->cellFormat(cell.first, cell.second);
            QCOMPARE(format.fontColor(), QColor(Qt::red));
            QCOMPARE(format.patternBackgroundColor(), QColor(Qt::yellow));
        }
        QCOMPARE(sheet->read(100000, 42).toInt(), 10000042);
        QVERIFY(!sheet->cellFormat(100001, 1).isValid());
    }

    // Fonts and colours, and the clearing of formulas, in call mode on an xls holding a picture, a note, charts (one
    // in the sheet, a chart sheet), a validation, a conditional format, a hyperlink and a VBA project: the task
    // ends as done and every record and stream the engine does not own comes out byte for byte.
    void callModeKeepsXlsObjects_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("fonts");
        for (const QString office : {"Excel", "WPS"}) {
            QTest::addRow("%s: fonts and colours", qPrintable(office)) << office << true;
            QTest::addRow("%s: clear formulas", qPrintable(office)) << office << false;
        }
    }

    void callModeKeepsXlsObjects()
    {
        QFETCH(QString, office);
        QFETCH(bool, fonts);
        const TestSupport::ProcessResult made = SheetFixtures::runXlsScript(QStringLiteral("make_kept.py"), {m_in});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const auto kept = [](const QString &file) { return SheetFixtures::xlsKeptRecords({file}); };
        const QString book = input(QStringLiteral("kept.xls"));
        const QStringList records = kept(book);
        const FontTask task = fonts ? runFonts(office, m_out, {book}, onlyRed({wholeSheetRange}))
                                    : runClear(office, m_out, {book}, ofType(SheetFilterType::AllSheets),
                                               {wholeSheetRange});
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errors.join('\n')));
        QCOMPARE(task.finished.size(), 1);
        QCOMPARE(task.targets, QStringList{m_out + "/kept.xls"});
        QCOMPARE(kept(task.targets.first()), records);
    }
};

QTEST_MAIN(TestRangeToolWorkers)
#include "tst_rangetoolworkers.moc"

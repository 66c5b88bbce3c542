// The charts of a work sheet read with their anchors and references, and drawn again elsewhere with their
// references moved. The workbook is made by openpyxl: sheet "Data" (月 收入 支出 over five months) with a bar
// chart at E2 (收入 named by its head cell, the months as categories, cached values) and a line chart at E20 (收入
// and 支出 named by their head cells, and a series reading sheet "Lists"); what we write is read back by openpyxl
// and checked by the package checker.
#include "testsupport.h"

#include <xlsxdocument.h>
#include <xlsxsheetcharts.h>
#include <xlsxworksheet.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The charts of sheet `sheet` of `xlsx` as openpyxl reads them, one line each in the drawing's order: kind, anchor
// (0-based row,column) and the references of each series (name, categories, values).
QStringList chartsRead(const QString &xlsx, const QString &sheet)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"PY(
import sys, openpyxl
s = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
def ref(r):
    held = [getattr(r, kind, None) for kind in ("strRef", "numRef")] if r is not None else []
    return next((h.f for h in held if h is not None), None)
for c in s._charts:
    print("%s %d,%d %s" % (c.tagname, c.anchor._from.row, c.anchor._from.col,
          " | ".join("%s %s %s" % (x.tx.strRef.f if x.tx and x.tx.strRef else None, ref(x.cat), ref(x.val))
                     for x in c.series)))
)PY"),
                                                                 {xlsx, sheet});
    return read.ok() ? read.output.trimmed().split('\n', Qt::SkipEmptyParts) : QStringList{read.errors};
}

} // namespace

class TestXlsxSheetCharts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_book;

private slots:
    void initTestCase()
    {
        m_book = m_dir.filePath(QStringLiteral("charts.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.chart import BarChart, LineChart, Reference, Series
from openpyxl.chart.data_source import NumData, NumVal, StrData, StrVal
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Data"
ws.append(["月", "收入", "支出"])
for i in range(1, 6):
    ws.append(["m%d" % i, i * 10, i * 3])
lists = wb.create_sheet("Lists")
for i in range(1, 6):
    lists.append([i])
bar = BarChart(); bar.title = "收入"
bar.add_data(Reference(ws, min_col=2, min_row=1, max_row=6), titles_from_data=True)
bar.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6))
bar.series[0].val.numRef.numCache = NumData(pt=[NumVal(idx=i, v=(i + 1) * 10) for i in range(5)])
bar.series[0].tx.strRef.strCache = StrData(pt=[StrVal(idx=0, v="收入")])
ws.add_chart(bar, "E2")
line = LineChart()
line.add_data(Reference(ws, min_col=2, max_col=3, min_row=1, max_row=6), titles_from_data=True)
line.series.append(Series(Reference(lists, min_col=1, min_row=1, max_row=5)))
ws.add_chart(line, "E20")
wb.save(sys.argv[1])
)PY"),
                       {m_book});
    }

    // Each chart with its anchor and every reference it reads, with the blocks, the series and the cache.
    void readsCharts()
    {
        Xlsx::Document book(m_book);
        const QVector<Xlsx::SheetChart> charts = Xlsx::sheetCharts(*book.currentWorksheet());
        QCOMPARE(charts.size(), 2);
        QCOMPARE(charts.at(0).anchor, Xlsx::CellRange("E2"));
        QCOMPARE(charts.at(1).anchor, Xlsx::CellRange("E20"));
        QStringList seen;
        for (const Xlsx::SheetChart &chart : charts) {
            QVERIFY(!chart.pivot);
            for (const Xlsx::ChartReference &reference : chart.references) {
                QStringList blocks;
                for (const Xlsx::ChartCells &block : reference.blocks)
                    blocks.append(block.sheet + '!' + block.cells.toString());
                seen.append(QStringLiteral("%1 %2 %3 [%4] %5")
                                .arg(reference.series)
                                .arg(reference.role, reference.formula, blocks.join(','), reference.cache.join(',')));
            }
        }
        QCOMPARE(seen, (QStringList{"0 tx 'Data'!B1 [Data!B1] 收入", "0 cat 'Data'!$A$2:$A$6 [Data!A2:A6] ",
                                    "0 val 'Data'!$B$2:$B$6 [Data!B2:B6] 10,20,30,40,50",
                                    "0 tx 'Data'!B1 [Data!B1] ", "0 val 'Data'!$B$2:$B$6 [Data!B2:B6] ",
                                    "1 tx 'Data'!C1 [Data!C1] ", "1 val 'Data'!$C$2:$C$6 [Data!C2:C6] ",
                                    "2 val 'Lists'!$A$1:$A$5 [Lists!A1:A5] "}));
    }

    // Both charts drawn three rows down and two columns right, reading the cells where they were put, into a new
    // workbook and onto the sheet they came from; the reference to "Lists" stays as it was, and the chart parts
    // are the source's but for the references.
    void drawsMovedCopies_data()
    {
        QTest::addColumn<bool>("sameSheet");
        QTest::newRow("new workbook") << false;
        QTest::newRow("same sheet") << true;
    }

    void drawsMovedCopies()
    {
        QFETCH(bool, sameSheet);
        Xlsx::Document source(m_book);
        Xlsx::Worksheet &from = *source.currentWorksheet();
        Xlsx::Document other;
        other.addSheet(QStringLiteral("合并 表"));
        Xlsx::Worksheet &to = sameSheet ? from : *other.currentWorksheet();
        const QString name = to.sheetName();
        for (int row = 1; row <= 6 && !sameSheet; ++row)
            for (int column = 1; column <= 3; ++column)
                to.write(row + 3, column + 2, from.read(row, column));
        const Xlsx::ChartBlockMove move = [&](const Xlsx::ChartCells &block, Xlsx::ChartCells &moved) {
            moved = block;
            if (block.sheet == QLatin1String("Data")) {
                moved.sheet = name;
                moved.cells = Xlsx::CellRange(block.cells.firstRow() + 3, block.cells.firstColumn() + 2,
                                              block.cells.lastRow() + 3, block.cells.lastColumn() + 2);
            }
            return true;
        };
        for (int chart = 0; chart < 2; ++chart)
            QVERIFY(Xlsx::drawSheetChart(from, chart, to, 3, 2, move));
        const QString out = m_dir.filePath(sameSheet ? "same.xlsx" : "other.xlsx");
        QVERIFY(sameSheet ? source.saveAs(out) : other.saveAs(out));
        TABULON_VERIFY_LINT(out);
        const QString at = sameSheet ? QStringLiteral("Data") : QStringLiteral("'合并 表'");
        const QStringList moved{
            QStringLiteral("barChart 4,6 %1!D4 %1!$C$5:$C$9 %1!$D$5:$D$9").arg(at),
            QStringLiteral("lineChart 22,6 %1!D4 None %1!$D$5:$D$9 | %1!E4 None %1!$E$5:$E$9 | "
                           "None None 'Lists'!$A$1:$A$5")
                .arg(at)};
        const QStringList kept{QStringLiteral("barChart 1,4 'Data'!B1 'Data'!$A$2:$A$6 'Data'!$B$2:$B$6"),
                               QStringLiteral("lineChart 19,4 'Data'!B1 None 'Data'!$B$2:$B$6 | 'Data'!C1 None "
                                              "'Data'!$C$2:$C$6 | None None 'Lists'!$A$1:$A$5")};
        QCOMPARE(chartsRead(out, sameSheet ? QStringLiteral("Data") : QStringLiteral("合并 表")),
                 sameSheet ? kept + moved : moved);

        // Every chart part written is a source part but for its references.
        TABULON_PYTHON(parts, QStringLiteral(R"PY(
import sys, re, zipfile
def charts(path):
    z = zipfile.ZipFile(path)
    names = [n for n in z.namelist() if n.startswith("xl/charts/chart")]
    return sorted(re.sub(r"<f>[^<]*</f>", "<f/>", z.read(n).decode()) for n in names)
source, written = charts(sys.argv[1]), charts(sys.argv[2])
print(len(written), all(part in source for part in written))
)PY"),
                       {m_book, out});
        QCOMPARE(parts.output.trimmed(), sameSheet ? QStringLiteral("4 True") : QStringLiteral("2 True"));
    }

    // Charts Excel wrote: a two-cell anchor with its offsets and cached values (chart_bar01), and sheets whose names
    // must be quoted in references ("Sheet 1", "Sheet!3", "Sheet\"4", "Sheet&8"... in quote_name01), each chart
    // drawn on one sheet of a new workbook whose name needs its apostrophe doubled, every sheet's blocks moved by
    // ten rows more than the sheet before.
    void excelMadeCharts()
    {
        Xlsx::Document bar(QDir(TestSupport::excelCorpusDir()).filePath("chart_bar01.xlsx"));
        const QVector<Xlsx::SheetChart> barCharts = Xlsx::sheetCharts(*bar.currentWorksheet());
        QCOMPARE(barCharts.size(), 1);
        QCOMPARE(barCharts.at(0).anchor, Xlsx::CellRange("E9:L23"));
        QCOMPARE(barCharts.at(0).references.at(0).cache, (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(barCharts.at(0).references.at(3).cache, (QStringList{"3", "6", "9", "12", "15"}));

        Xlsx::Document quoted(QDir(TestSupport::excelCorpusDir()).filePath("quote_name01.xlsx"));
        Xlsx::Document other;
        other.addSheet(QStringLiteral("O'Brien & Co"));
        Xlsx::Worksheet &to = *other.currentWorksheet();
        const QStringList names = quoted.sheetNames();
        const Xlsx::ChartBlockMove move = [&](const Xlsx::ChartCells &block, Xlsx::ChartCells &moved) {
            const int by = 10 * int(names.indexOf(block.sheet));
            moved.sheet = to.sheetName();
            moved.cells = Xlsx::CellRange(block.cells.firstRow() + by, block.cells.firstColumn(),
                                          block.cells.lastRow() + by, block.cells.lastColumn());
            return by >= 0;
        };
        QStringList expected;
        for (int k = 0; k < names.size(); ++k) {
            QVERIFY(quoted.selectSheet(names.at(k)));
            const Xlsx::Worksheet &from = *quoted.currentWorksheet();
            const QVector<Xlsx::SheetChart> charts = Xlsx::sheetCharts(from);
            QCOMPARE(charts.size(), 1);
            QCOMPARE(charts.at(0).references.at(0).blocks.at(0).sheet, names.at(k));
            QVERIFY(Xlsx::drawSheetChart(from, 0, to, 10 * k, 0, move));
            expected.append(
                QStringLiteral("%1 'O''Brien & Co'!$A$%2:$A$%3").arg(5 + 10 * k).arg(1 + 10 * k).arg(5 + 10 * k));
        }
        const auto stays = [](const Xlsx::ChartCells &block, Xlsx::ChartCells &moved) {
            moved = block;
            return true;
        };
        QVERIFY(Xlsx::drawSheetChart(*bar.currentWorksheet(), 0, to, 3, 0, stays));
        const QString out = m_dir.filePath("quoted.xlsx");
        QVERIFY(other.saveAs(out));
        TABULON_VERIFY_LINT(out);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for c in s._charts:
    a = c.anchor
    if c.tagname == "barChart":
        print(a._from.row, a._from.col, a.to.row, a.to.col, a.to.rowOff, a.to.colOff, c.series[1].val.numRef.f)
    else:
        print(a._from.row, c.series[0].val.numRef.f)
)PY"),
                       {out});
        QCOMPARE(read.output.trimmed().split('\n'), expected + QStringList{"11 4 25 11 76200 304800 Sheet1!$C$1:$C$5"});
    }

    // A chart one of whose blocks cannot be read where it goes is not drawn, and leaves nothing behind.
    void refusedBlockDrawsNothing()
    {
        Xlsx::Document source(m_book);
        Xlsx::Document other;
        other.addSheet(QStringLiteral("Out"));
        const auto onlyData = [](const Xlsx::ChartCells &block, Xlsx::ChartCells &moved) {
            moved = block;
            return block.sheet == QLatin1String("Data");
        };
        QVERIFY(Xlsx::drawSheetChart(*source.currentWorksheet(), 0, *other.currentWorksheet(), 0, 0, onlyData));
        QVERIFY(!Xlsx::drawSheetChart(*source.currentWorksheet(), 1, *other.currentWorksheet(), 0, 0, onlyData));
        QVERIFY(!Xlsx::drawSheetChart(*source.currentWorksheet(), 2, *other.currentWorksheet(), 0, 0, onlyData));
        const QString out = m_dir.filePath("refused.xlsx");
        QVERIFY(other.saveAs(out));
        TABULON_VERIFY_LINT(out);
        QCOMPARE(chartsRead(out, QStringLiteral("Out")),
                 QStringList{"barChart 1,4 'Data'!B1 'Data'!$A$2:$A$6 'Data'!$B$2:$B$6"});
        TABULON_PYTHON(parts, QStringLiteral(R"PY(
import sys, zipfile
print(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if "chart" in n or "drawing" in n))
)PY"),
                       {out});
        QCOMPARE(parts.output.trimmed(),
                 QStringLiteral("['xl/charts/chart1.xml', 'xl/drawings/_rels/drawing1.xml.rels', "
                                "'xl/drawings/drawing1.xml']"));
    }
};

QTEST_MAIN(TestXlsxSheetCharts)
#include "tst_xlsxsheetcharts.moc"

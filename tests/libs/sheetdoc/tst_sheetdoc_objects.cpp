// The pictures, notes and charts of an xlsx sheet carried into copies of parts of it, as a split copies a head
// row and the data rows under it: read back with openpyxl, each written package checked.
#include "sheetdoctest.h"

#include "sheetdoc_objects.h"

#include <xlsxdocument.h>

#include <QFile>
#include <QtTest>

class TestSheetDocObjects : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

    // The objects of sheet "块" of the xlsx at `path`, sorted: "picture F1 same" (its bytes those of the logo),
    // "note B3 author: text", "chart barChart F2 <each series' name, categories and values references>".
    QStringList objectsOfBlock(const QString &path)
    {
        QString error;
        const QJsonObject read = SheetDocTest::pythonJson(QStringLiteral(R"(
import sys, json, openpyxl
from openpyxl.utils import get_column_letter
s = openpyxl.load_workbook(sys.argv[1])["块"]
logo = open(sys.argv[2], "rb").read()
def cell(anchor):
    return "%s%d" % (get_column_letter(anchor._from.col + 1), anchor._from.row + 1)
def ref(r):
    held = [getattr(r, kind, None) for kind in ("strRef", "numRef")] if r else []
    return next((h.f for h in held if h is not None), None)
items = ["picture %s %s" % (cell(i.anchor), "same" if i._data() == logo else "other") for i in s._images]
items += ["note %s %s: %s" % (c.coordinate, c.comment.author, c.comment.text)
          for row in s.iter_rows() for c in row if c.comment]
items += ["chart %s %s %s" % (c.tagname, cell(c.anchor), " ".join("%s %s %s" % (ref(x.tx), ref(x.cat), ref(x.val))
                                                                   for x in c.series)) for c in s._charts]
print(json.dumps({"objects": sorted(items)}, ensure_ascii=False))
)"),
                                                          {path, m_dir.filePath("split-logo.png")}, &error);
        if (!error.isEmpty())
            qWarning().noquote() << error;
        return read.value("objects").toVariant().toStringList();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const TestSupport::ProcessResult made =
            TestSupport::runDataScript(QStringLiteral("xlsx/make_split_objects.py"), {m_dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
    }

    // Blocks of split-objects.xlsx copied into another sheet, each call with or without a target: the logo (F1) and
    // the note (B7) go with their cells; a chart goes with its cells once its target holds them all landed alike
    // (without a target, only when the one block holds them and its top-left cell), moved as its values were. Cells
    // landing apart, in another target or before the target was forgotten complete nothing, and missed() names the
    // charts, those whose place was copied under a target apart. The chart reading another sheet goes nowhere.
    void objectsGoWithTheirCells_data()
    {
        QTest::addColumn<QStringList>("blocks"); // see SheetDocTest::carryBlocks
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QStringList>("missed");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<QStringList>("objects");
        const QStringList none;
        const QString logo = QStringLiteral("picture F1 same");
        const QString column = QStringLiteral("chart barChart %1 块!$D$1 块!$B$%2:$B$%3 块!$D$%2:$D$%3");
        QTest::newRow("all of it, moved")
            << QStringList{"0 A1:P40 2 1"} << QStringList{"图表"} << none << none
            << QStringList({"chart barChart G8 块!$E$3 块!$C$8:$C$11 块!$E$8:$E$11",
                            "chart pieChart M4 块!E3 块!$C$4:$C$11 块!$E$4:$E$11", "note C9 审核: 请复核",
                            "picture G3 same"});
        QTest::newRow("two rows inserted at 4")
            << QStringList{"0 A1:P40 0 0 4:2"} << QStringList{"图表"} << none << none
            << QStringList({column.arg("F8").arg(8).arg(11), "chart pieChart L2 块!D1 块!$B$2:$B$11 块!$D$2:$D$11",
                            "note B9 审核: 请复核", logo});
        QTest::newRow("without the head row")
            << QStringList{"0 A2:P11 0 0"} << QStringList{"图表"} << QStringList{"图片", "图表"} << none
            << QStringList{"note B7 审核: 请复核"};
        QTest::newRow("head row, then 乙's rows")
            << QStringList({"1 A1:P1 0 0", "1 A6:P9 -4 0"}) << none << QStringList{"图表"} << none
            << QStringList({column.arg("F2").arg(2).arg(5), "note B3 审核: 请复核", logo});
        QTest::newRow("乙's rows in parts, one twice, then the head row")
            << QStringList({"1 A8:P9 -4 0", "1 A6:P7 -4 0", "1 A8:P9 -4 0", "1 A1:P1 0 0"}) << none
            << QStringList{"图表"} << none
            << QStringList({column.arg("F2").arg(2).arg(5), "note B3 审核: 请复核", logo});
        QTest::newRow("columns, each moved its own way")
            << QStringList({"1 A1:B9 0 0", "1 D1:D9 0 -1"}) << none << QStringList({"图片", "图表"}) << none
            << QStringList({"chart barChart E6 块!$C$1 块!$B$6:$B$9 块!$C$6:$C$9",
                            "chart pieChart K2 块!C1 块!$B$2:$B$9 块!$C$2:$C$9", "note B7 审核: 请复核"});
        QTest::newRow("乙's rows landing apart")
            << QStringList({"1 A1:P1 0 0", "1 A6:P7 -4 0", "1 A8:P9 0 0"}) << none << QStringList{"图表"}
            << QStringList{"图表"} << QStringList({"note B3 审核: 请复核", logo});
        QTest::newRow("head row in another target")
            << QStringList({"1 A1:P1 0 0", "2 A6:P9 -4 0"}) << none << QStringList{"图表"} << QStringList{"图表"}
            << QStringList({"note B3 审核: 请复核", logo});
        // Where objects are after the shifts is worked out once per shifts given: a call with other shifts (here none)
        // finds the note where it is now.
        QTest::newRow("rows shifted, then as read")
            << QStringList({"0 A1:P6 0 0 4:2", "0 A7:P40 0 0"}) << QStringList({"图表", "图表"}) << QStringList{"图表"} << none
            << QStringList({"note B7 审核: 请复核", logo});
        QTest::newRow("head row forgotten")
            << QStringList({"1 A1:P1 0 0", "forget 1", "1 A6:P9 -4 0"}) << none << QStringList{"图表"}
            << QStringList{"图表"} << QStringList({"note B3 审核: 请复核", logo});
    }

    void objectsGoWithTheirCells()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, missed);
        QFETCH(QStringList, placed);
        QFETCH(QStringList, objects);
        const QString out = path("block.xlsx");
        QFile::remove(out);
        QVERIFY(SheetDoc::createXlsx(out, {QStringLiteral("块")}));
        {
            SheetDoc report(path("split-objects.xlsx"));
            SheetDoc target(out);
            QVERIFY(report.openSheet(0) && target.openSheet(0));
            SheetDocObjects::XlsxObjectCarrier carrier(report);
            QVERIFY(!carrier.isEmpty());
            QCOMPARE(SheetDocTest::carryBlocks(carrier, blocks, target.m_xlsx->currentWorksheet()), skipped);
            QStringList placedSeen;
            QCOMPARE(carrier.missed(&placedSeen), missed);
            QCOMPARE(placedSeen, placed);
            QVERIFY(target.m_xlsx->save());
        }
        TABULON_VERIFY_LINT(out);
        QCOMPARE(objectsOfBlock(out), objects);
    }

    // A sheet without pictures, notes or charts carries nothing and misses nothing.
    void plainSheetHasNone()
    {
        const QString out = path("plain.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {QStringLiteral("Plain")}));
        SheetDoc plain(out);
        QVERIFY(plain.openSheet(0));
        SheetDocObjects::XlsxObjectCarrier carrier(plain);
        QVERIFY(carrier.isEmpty());
        QCOMPARE(carrier.carry({}, Xlsx::CellRange("A1:C3"), 1, 0, nullptr, 1), QStringList());
        QCOMPARE(carrier.missed(), QStringList());
    }
};

QTEST_MAIN(TestSheetDocObjects)
#include "tst_sheetdoc_objects.moc"

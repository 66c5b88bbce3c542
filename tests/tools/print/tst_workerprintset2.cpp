// Setting page-setup options on many workbooks (批量页面设置2): the worker on the office engine under both suites'
// call forms. What it wrote is read back by openpyxl and xlrd and checked by the package lint.
#include "tests/tools/print/PrintSet2Fixtures.h"

#include "tests/tools/sheets/SheetFixtures.h"

#include <officetestseam.h>

#include <QAxObject>
#include <QDir>
#include <QtTest>

using namespace PrintSet2Fixtures;

namespace {

// The page's records as the dialog sends them by default: A4, automatic orientation, one page wide.
XlsxPrint::PageInfo dialogPage()
{
    XlsxPrint::PageInfo page;
    page.fitToPagesTall = false;
    page.zoom = false;
    page.orientation = 0;
    return page;
}

// The sum of the "Width" of a workbook's used columns, as the engine measures them.
double usedWidth(const QString &path)
{
    WorkerPrint reader;
    if (!reader.startExcel())
        return -1;
    double width = -1;
    if (QAxObject *book = reader.workBooks->querySubObject("Open(Variant)", path)) {
        QAxObject *used = book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject("UsedRange");
        width = used->querySubObject("Columns")->property("Width").toDouble();
    }
    reader.quitExcel();
    return width;
}

} // namespace

class WorkerPrintSet2Test : public QObject
{
    Q_OBJECT

private:
    PrintFixtures::Maker m_maker{fixtureScript};
    SheetFixtures::TaskFolders m_folders;

    QString place(const QString &kind, const QString &name) { return m_maker.place(kind, m_folders.in + "/" + name); }

private slots:
    void initTestCase() { XlsxPrint::registerPrintTypes(); }
    void init() { m_folders.next(); }
    void cleanup() { Office::TestSeam::reset(); }

    // The options land on every sheet: the print area from the used range (the old one replaced), fixed row
    // heights on its rows only, widths from its first column, the chosen texts only, the scaling, margins and
    // flags; an xls copy stays xls with its print area, an xlsm copy keeps its macros; progress per workbook.
    void setsEveryOption_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }
    void setsEveryOption()
    {
        QFETCH(QString, office);
        const QString b3 = place("b3", "b3.xlsx");
        const QString c2 = place("c2", "c2.xlsx");
        const QString old = place("2", "old.xls");
        const QString macro = m_folders.in + "/m.xlsm";
        QVERIFY(QFile::copy(TestSupport::excelCorpusDir() + "/macro01.xlsm", macro));

        XlsxPrint::PageInfo page = dialogPage();
        page.paperSize = 8;
        page.printQuality = 300;
        page.topMargin = 2 * XlsxPrint::pointsPerCm;
        page.centerHorizontally = true;
        page.printGridlines = true;
        page.leftHeader = QStringLiteral("左眉");
        page.centerFooter = QStringLiteral("第 &P 页");
        page.rightFooter = QStringLiteral("未勾选");
        page.printTitleRows = QStringLiteral("$3:$3");
        page.printTitleColumns = QStringLiteral("$B:$B");
        XlsxPrint::PageMoreInfo more;
        more.setLeftHeader = true;
        more.setCenterFooter = true;
        more.setTitleRows = true;
        more.rowHeight = 20;
        more.wrapText = true;
        more.columnWidths = {8, 10, 15};

        const Outcome outcome = runTask(office, {b3, c2, old, macro}, m_folders.out, false, page, more);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.messages, (QStringList{"启动办公软件", "批量设置"}));
        QCOMPARE(outcome.progress, (QList<int>{25, 50, 75, 100}));
        QCOMPARE(outcome.logs.mid(1, 2), (QStringList{"打开：b3.xlsx", "关闭：b3.xlsx\n"}));
        QCOMPARE(outcome.finished, QStringList{"任务完成，导出位置：" + m_folders.out});

        const QJsonArray b3Out = dump(m_folders.out + "/b3.xlsx");
        QCOMPARE(field(b3Out, 0, "names"), QStringLiteral("[\"$B$3:$E$12\",\"$3:$3\",null]"));
        QCOMPARE(field(b3Out, 0, "page"), QStringLiteral("[8,\"portrait\",true,1,0,null,300]"));
        QCOMPARE(field(b3Out, 0, "margins"), QStringLiteral("[0.7008,0.7008,0.7874,0.752,0.2992,0.2992]"));
        QCOMPARE(field(b3Out, 0, "options"), QStringLiteral("[true,false,true,false]"));
        QCOMPARE(field(b3Out, 0, "texts"), QStringLiteral("[\"左眉\",null,null,null,\"第 &P 页\",null]"));
        QStringList rows;
        for (int row = 3; row <= 12; ++row)
            rows << QStringLiteral("\"%1:20\"").arg(row);
        QCOMPARE(field(b3Out, 0, "heights"), "[" + rows.join(',') + "]");
        QCOMPARE(field(b3Out, 0, "widths"), QStringLiteral("{\"B\":8,\"C\":10,\"D\":15}"));
        QCOMPARE(field(b3Out, 0, "wrap"), QStringLiteral("[false,true]"));
        TABULON_VERIFY_LINT(m_folders.out + "/b3.xlsx");

        // Two used columns take the first two widths.
        const QJsonArray c2Out = dump(m_folders.out + "/c2.xlsx");
        QCOMPARE(field(c2Out, 0, "widths"), QStringLiteral("{\"C\":8,\"D\":10}"));
        QCOMPARE(field(c2Out, 0, "names").section(',', 0, 0), QStringLiteral("[\"$C$1:$D$3\""));
        TABULON_VERIFY_LINT(m_folders.out + "/c2.xlsx");

        TABULON_PYTHON(names, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                              "print(sorted((n.name, n.scope, n.result.text) for n in b.name_obj_list), b.nsheets)\n",
                       {m_folders.out + "/old.xls"});
        QCOMPARE(names.output.trimmed(),
                 QStringLiteral("[('Print_Area', 0, 'S1!$A$1:$C$3'), ('Print_Area', 1, 'S2!$A$1:$C$3'), "
                                "('Print_Titles', 0, 'S1!$A$3:$IV$3'), ('Print_Titles', 1, 'S2!$A$3:$IV$3')] 2"));
        TABULON_PYTHON(vba, "import sys, zipfile\nprint('xl/vbaProject.bin' in zipfile.ZipFile(sys.argv[1]).namelist())\n",
                       {m_folders.out + "/m.xlsm"});
        QCOMPARE(vba.output.trimmed(), QStringLiteral("True"));
        TABULON_VERIFY_LINT(m_folders.out + "/m.xlsm");
    }

    // Thinly filled bottom rows and empty right columns are left out of the print area: blanks (spaces, no-break
    // spaces, tabs, line feeds) count as empty, a carriage return does not; a column is judged on its first N
    // cells only when the range has N rows; one cell always stays.
    void trimsThePrintArea_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("area");
        QTest::newRow("rows with 2 cells go, the row with 3 stays") << "bottom" << 2 << 0 << "$A$1:$D$2";
        QTest::newRow("limits off") << "bottom" << 0 << 0 << "$A$1:$D$4";
        QTest::newRow("2 rows keep every column") << "right2" << 0 << 3 << "$A$1:$C$2";
        QTest::newRow("first 3 cells empty: column goes") << "right3" << 0 << 3 << "$A$1:$B$4";
        QTest::newRow("all blank: the first cell") << "blank" << 1 << 1 << "$A$1";
    }
    void trimsThePrintArea()
    {
        QFETCH(QString, kind);
        QFETCH(int, bottom);
        QFETCH(int, right);
        QFETCH(QString, area);
        XlsxPrint::PageMoreInfo more;
        more.bottomLimit = bottom;
        more.rightLimit = right;
        const QString input = place(kind, "t.xlsx");
        const Outcome outcome = runTask("Excel", {input}, m_folders.out, false, dialogPage(), more);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(field(dump(m_folders.out + "/t.xlsx"), 0, "names").section(',', 0, 0),
                 QStringLiteral("[\"%1\"").arg(area));
    }

    // Landscape exactly when the columns and both side margins are wider than the paper: on A4 with side margins
    // of 50.4566899 points, 494.25 points of columns stay portrait, 495 turn landscape; an unknown paper turns
    // every sheet.
    void turnsWideSheets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("orientation");
        QTest::newRow("494.25 on A4") << "width:94.1" << 494.25 << 9 << "portrait";
        QTest::newRow("495 on A4") << "width:94.3" << 495.0 << 9 << "landscape";
        QTest::newRow("unknown paper") << "width:10" << 52.5 << 1 << "landscape";
    }
    void turnsWideSheets()
    {
        QFETCH(QString, kind);
        QFETCH(double, points);
        QFETCH(int, paper);
        QFETCH(QString, orientation);
        const QString input = place(kind, "w.xlsx");
        WorkerCom::defaultOffice = "Excel";
        QCOMPARE(usedWidth(input), points);
        XlsxPrint::PageInfo page = dialogPage();
        page.paperSize = paper;
        const Outcome outcome = runTask("Excel", {input}, m_folders.out, false, page, XlsxPrint::PageMoreInfo());
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(dump(m_folders.out + "/w.xlsx").at(0).toObject().value("page").toArray().at(1).toString(),
                 orientation);
    }

    // A chart sheet has no cells to lay out: it is passed with a log line naming it, the work sheet beside it is
    // set and the workbook written.
    void passesChartSheets()
    {
        const QString input = m_folders.in + "/chart.xlsx";
        QVERIFY(QFile::copy(TestSupport::excelCorpusDir() + "/chartsheet01.xlsx", input));
        XlsxPrint::PageInfo page = dialogPage();
        page.paperSize = 8;
        page.orientation = 1;
        XlsxPrint::PageMoreInfo more;
        more.autoOrientation = false;
        const Outcome outcome = runTask("Excel", {input}, m_folders.out, false, page, more);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QVERIFY(outcome.logs.contains(QStringLiteral("【Chart1】是图表工作表，跳过")));
        QCOMPARE(outcome.finished.size(), 1);
        const QJsonArray sheets = dump(m_folders.out + "/chart.xlsx");
        QCOMPARE(sheets.size(), 1);
        QVERIFY2(field(sheets, 0, "page").startsWith(QStringLiteral("[8,")), qPrintable(field(sheets, 0, "page")));
    }

    // A print quality of 0 is not written (the sheet keeps none), everything else still is.
    void skipsPrintQualityZero()
    {
        const QString input = place("c2", "q.xlsx");
        XlsxPrint::PageInfo page = dialogPage();
        page.printQuality = 0;
        page.orientation = 2;
        XlsxPrint::PageMoreInfo more;
        more.autoOrientation = false;
        const Outcome outcome = runTask("Excel", {input}, m_folders.out, false, page, more);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(field(dump(m_folders.out + "/q.xlsx"), 0, "page"),
                 QStringLiteral("[9,\"landscape\",true,1,0,null,null]"));
    }

    // A workbook as users have them comes out with its page setup set and everything else as it was.
    void keepsWhatItDoesNotChange()
    {
        const QString input = m_folders.in + "/awkward.xlsx";
        TABULON_PYTHON(made, PrintFixtures::awkwardScript, {input});
        TABULON_PYTHON(before, PrintFixtures::contentScript, {input});
        QVERIFY(before.output.contains(QStringLiteral("A1 s '00123'")));
        XlsxPrint::PageMoreInfo more;
        more.bottomLimit = 1;
        more.rightLimit = 1;
        const Outcome outcome = runTask("Excel", {input}, m_folders.out, false, dialogPage(), more);
        QCOMPARE(outcome.errors, QStringList());
        const QString target = m_folders.out + "/awkward.xlsx";
        TABULON_PYTHON(after, PrintFixtures::contentScript, {target});
        QCOMPARE(after.output, before.output);
        // Rows 2 and 3 hold one cell each and go (the hidden row too); column F holds 7 in row 1 and stays.
        QCOMPARE(field(dump(target), 0, "names"), QStringLiteral("[\"$A$1:$F$1\",null,null]"));
        TABULON_VERIFY_LINT(target);
    }

    // Failures: an unreadable used-range count skips the sheet unchanged; a refused write ends the task naming
    // the property, the workbook in hand unchanged on disk (overwriting); a failed save is an error, never
    // "任务完成".
    void failures_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        QTest::addColumn<bool>("cover");
        // "Count" is read for the sheet list, then rows and columns of sheet 1.
        QTest::newRow("used range count of sheet 2") << "Count" << 3 << false;
        QTest::newRow("TopMargin of sheet 2") << "TopMargin" << 1 << true;
        QTest::newRow("save") << "Save" << 0 << false;
    }
    void failures()
    {
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(bool, cover);
        const QString input = place("2", "two.xlsx");
        const QByteArray hash = hashOf(input);
        const QJsonArray before = dump(input);
        Office::TestSeam::failNext(member, skip);
        const Outcome outcome = runTask("Excel", {input}, m_folders.out, cover, dialogPage(), XlsxPrint::PageMoreInfo());
        if (member == "Count") {
            QCOMPARE(outcome.errors, QStringList());
            QCOMPARE(outcome.warnings, QStringList{"跳过空白的工作表【S2】"});
            const QJsonArray after = dump(m_folders.out + "/two.xlsx");
            QCOMPARE(field(after, 0, "names"), QStringLiteral("[\"$A$1:$C$3\",null,null]"));
            for (const char *name : {"names", "page", "margins"})
                QCOMPARE(field(after, 1, name), field(before, 1, name));
            return;
        }
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(outcome.errors.size(), 1);
        if (member == "TopMargin") {
            QCOMPARE(outcome.errors.first(), QStringLiteral("TopMargin : 54.1417"));
        } else {
            const QString target = QDir::toNativeSeparators(m_folders.out + "/two.xlsx");
            QVERIFY2(outcome.errors.first().startsWith("保存失败：\n" + target), qPrintable(outcome.errors.first()));
        }
        QCOMPARE(hashOf(input), hash);
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
    }

    // A cancel during the third of five workbooks: without overwriting none of the task's copies stays; with
    // overwriting the first three are changed (the third with its sheets done so far) and the rest as they were.
    void cancels_data()
    {
        QTest::addColumn<bool>("cover");
        QTest::newRow("copies") << false;
        QTest::newRow("overwriting") << true;
    }
    void cancels()
    {
        QFETCH(bool, cover);
        QStringList inputs;
        QList<QByteArray> hashes;
        for (const char *name : {"a", "b", "c", "d", "e"}) {
            inputs << place("3", QString::fromLatin1(name) + ".xlsx");
            hashes << hashOf(inputs.last());
        }
        // Sheet 2 of c.xlsx reads as blank: its warning is where the user cancels. Each workbook reads "Count"
        // once for its sheets and twice per sheet.
        Office::TestSeam::failNext("Count", 7 + 7 + 1 + 2);
        const Outcome outcome = runTask("Excel", inputs, m_folders.out, cover, dialogPage(), XlsxPrint::PageMoreInfo(),
                                        [](Worker &worker, const QString &line) {
                                            if (line.startsWith(QStringLiteral("跳过空白的工作表")))
                                                worker.stop();
                                        });
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList{"跳过空白的工作表【S2】"});
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(outcome.progress, (QList<int>{20, 40, 60}));
        if (!cover) {
            QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
            for (int i = 0; i < inputs.size(); ++i)
                QCOMPARE(hashOf(inputs.at(i)), hashes.at(i));
            return;
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(field(dump(inputs.at(i)), 0, "names"), QStringLiteral("[\"$A$1:$C$3\",null,null]"));
        QCOMPARE(field(dump(inputs.at(2)), 2, "names"), QStringLiteral("[null,null,null]"));
        for (int i = 3; i < inputs.size(); ++i)
            QCOMPARE(hashOf(inputs.at(i)), hashes.at(i));
    }
};

QTEST_MAIN(WorkerPrintSet2Test)
#include "tst_workerprintset2.moc"

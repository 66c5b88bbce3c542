// Merging workbooks in call mode, in both suites' call forms (Microsoft and WPS): the office engine copies whole
// sheets into a new workbook; every failure of the suite ends the task without "任务完成" and without output.
#include "tools/merge/WorkerUnionBookCom.h"
#include "tools/merge/WorkerUnionBookXlsx.h"

#include "Base/WorkerBaseSheetXlsx.h"

#include "tests/support/farcellbook.h"
#include "tests/tools/merge/MergeFixtures.h"

#include <officetestseam.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTextCodec>
#include <QtTest>
#include <sys/resource.h>

using namespace MergeFixtures;

namespace {

using Task = TaskRun<WorkerUnionBookCom>;

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

} // namespace

class TestWorkerUnionBookCom : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString input(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeInputs(m_dir.path());
        // A csv input in the configured codec (GBK).
        QFile csv(input(QStringLiteral("订单.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("名称,编号\r\n订单,00123\r\n")));
    }

    // A sheet whose formats reach far past its data (one formatted empty cell at XFD1048576, XFD1 or A1048576)
    // merges into the same cells as the same sheet without that cell, within the same 2 GB of address space.
    void farFormattedCell_data()
    {
        QTest::addColumn<QString>("far");
        for (const char *far : {"XFD1048576", "XFD1", "A1048576"})
            QTest::newRow(far) << QString::fromLatin1(far);
    }

    void farFormattedCell()
    {
        QFETCH(QString, far);
        QTemporaryDir dir;
        const QString clean = dir.filePath("clean.xlsx"), stray = dir.filePath("far.xlsx");
        QVERIFY(FarCellBook::write(clean, "none", 300));
        QVERIFY(FarCellBook::write(stray, far, 300));
        Task expected(QStringLiteral("clean-merged.xlsx"));
        expected.run(BookList({clean}), NameType::SheetName);
        QVERIFY2(expected.errors.isEmpty(), qPrintable(expected.errorText()));
        Task task;
        {
            struct rlimit before;
            getrlimit(RLIMIT_AS, &before);
            FarCellBook::limitMemory();
            task.run(BookList({stray}), NameType::SheetName);
            setrlimit(RLIMIT_AS, &before);
        }
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        QCOMPARE(task.finished.size(), 1);
        TABULON_VERIFY_LINT(task.target);
        QCOMPARE(cellDifferences(expected.target, task.target), QString());
    }

    // Results a workbook stored under manual calculation (older than their inputs) reach the merged workbook as
    // stored, from an xlsx and from an xls input, and the merged workbook does not ask for computing on opening.
    void staleResultsKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
        QTest::newRow("xls") << QStringLiteral("xls");
    }

    void staleResultsKept()
    {
        QFETCH(QString, kind);
        const QString path = input(QStringLiteral("手动计算.") + kind);
        QVERIFY((kind == QLatin1String("xls")
                     ? TestSupport::runDataScript(QStringLiteral("office/stale_xls.py"), {path})
                     : TestSupport::runDataScript(QStringLiteral("office/stored_results.py"), {QStringLiteral("stale"), path}))
                    .ok());
        Task task(QStringLiteral("stale-%1.xlsx").arg(kind));
        task.run(BookList({path}), NameType::SheetName);
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        TABULON_VERIFY_LINT(task.target);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, re, zipfile
z = zipfile.ZipFile(sys.argv[1])
sheet = [z.read(n).decode() for n in z.namelist() if n.startswith('xl/worksheets/sheet') and b'<f>' in z.read(n)][0]
print([re.search(r'<c r="%s"[^>]*>.*?<v>([^<]*)</v>' % c, sheet).group(1) for c in ('B2', 'B3')],
      'fullCalcOnLoad' in z.read('xl/workbook.xml').decode())
)PY"),
                       {task.target});
        QCOMPARE(read.output.trimmed(), QStringLiteral("['5', '9'] False"));
    }

    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    void mergesWholeSheets_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("narrowFirst");
        QTest::addColumn<NameType>("nameType");
        QTest::addColumn<QStringList>("expected");

        const QString longName(31, QLatin1Char('L'));
        for (const QString office : {"Excel", "WPS"}) {
            QTest::addRow("%s: three same names", qPrintable(office))
                << office << QStringList{"same1.xlsx", "same2.xlsx", "same3.xlsx"} << false << NameType::SheetName
                << QStringList{"Sheet1", "Sheet1-1", "Sheet1-2"};
            QTest::addRow("%s: narrowed range, xls input", qPrintable(office))
                << office << QStringList{"a.xlsx", "b.xls"} << true << NameType::SheetName
                << QStringList{"Sheet1", "数据", "Sheet1-1", "第二页"};
            QTest::addRow("%s: a csv input", qPrintable(office))
                << office << QStringList{"a.xlsx", "订单.csv"} << false << NameType::SheetName
                << QStringList{"Sheet1", "数据", "订单"};
            QTest::addRow("%s: names at the length limit", qPrintable(office))
                << office << QStringList{"long.xlsx", "long2.xlsx"} << false << NameType::SheetName
                << QStringList{longName, QString(29, QLatin1Char('L')) + "-1"};
            QTest::addRow("%s: file names", qPrintable(office))
                << office << QStringList{"data.xlsx", "same1.xlsx"} << false << NameType::FileName
                << QStringList{"data", "data-1", "data-2", "same1"};
            QTest::addRow("%s: a sheet named like the placeholder", qPrintable(office))
                << office << QStringList{"nnnnnn.xlsx", "same1.xlsx"} << false << NameType::SheetName
                << QStringList{"nnnnnn", "Sheet1"};
        }
    }

    void mergesWholeSheets()
    {
        QFETCH(QString, office);
        QFETCH(QStringList, inputs);
        QFETCH(bool, narrowFirst);
        QFETCH(NameType, nameType);
        QFETCH(QStringList, expected);

        WorkerCom::defaultOffice = office;
        QStringList paths;
        QList<QByteArray> before;
        for (const QString &name : inputs) {
            paths.append(input(name));
            before.append(digest(paths.last()));
        }
        BookList list(paths);
        if (narrowFirst)
            list.books[0]->sheets[0].firstRow = 3;
        Task task;
        task.run(list, nameType);

        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        QCOMPARE(textsOf(task.finished), QStringList{QStringLiteral("任务完成，导出位置：") + task.target});
        QCOMPARE(WorkerCom::isWps, office == "WPS");
        const QStringList logs = textsOf(task.logs);
        QCOMPARE(logs.first(), office == "WPS" ? QStringLiteral("启动WPS表格成功") : QStringLiteral("启动Office Excel成功"));
        QVERIFY(logs.contains(QStringLiteral("提取：%1 ~ %2")
                                  .arg(QFileInfo(paths.first()).completeBaseName(), list.books[0]->sheets[0].name)));
        QCOMPARE(textsOf(task.messages).first(), QStringLiteral("启动办公软件"));
        QCOMPARE(textsOf(task.messages).last(), QStringLiteral("工作表 %1 / %1").arg(expected.size()));
        QCOMPARE(task.progress.last().at(0).toInt(), 100);
        TABULON_VERIFY_LINT(task.target);

        const QJsonObject output = describe(task.target);
        QCOMPARE(sheetNamesOf(output), expected);
        QCOMPARE(output.value("active").toInt(), 0);
        if (narrowFirst) { // copied whole all the same, with its formats, merges and sizes
            const QJsonObject sheet = sheetOf(output, "Sheet1");
            QCOMPARE(sheet.value("cells").toObject().value("A1").toString(), QStringLiteral("标题"));
            QCOMPARE(stringsOf(sheet.value("merges")), QStringList{"A1:C1"});
            QVERIFY(stringsOf(sheet.value("bold")).contains("A1"));
            QCOMPARE(sheet.value("widths").toObject().value("A").toDouble(), 20.0);
            QCOMPARE(sheet.value("heights").toObject().value("2").toDouble(), 30.0);
            QCOMPARE(sheetOf(output, "Sheet1-1").value("cells").toObject().value("A1").toString(),
                     QStringLiteral("xls标题"));
            // An xls cell's solid fill keeps its colour (palette index 41), not the default black.
            QCOMPARE(sheetOf(output, "第二页").value("fills").toObject().value("A1").toString(),
                     QStringLiteral("FFCCFFFF"));
        }
        if (inputs.contains("订单.csv")) { // read in its codec, "00123" kept as text
            const QJsonObject cells = sheetOf(output, "订单").value("cells").toObject();
            QCOMPARE(cells.value("A2").toString(), QStringLiteral("订单"));
            QCOMPARE(cells.value("B2").toString(), QStringLiteral("00123"));
        }
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(digest(paths.at(i)), before.at(i));
    }

    // Sheets holding only a chart, a picture or a note, and a chart sheet, are merged as sheets in their places in
    // both modes, each chart reading its own file's 数据 under the new name; none is called empty.
    // An xls sheet holding only a picture comes along the same way; a truly empty sheet does not.
    void objectOnlySheetsMerged_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"xlsx", "xls"}) {
            QTest::addRow("%s, Excel", kind) << QStringLiteral("Excel") << QString::fromLatin1(kind);
            QTest::addRow("%s, WPS", kind) << QStringLiteral("WPS") << QString::fromLatin1(kind);
        }
    }
    void objectOnlySheetsMerged()
    {
        QFETCH(QString, office);
        QFETCH(QString, kind);
        WorkerCom::defaultOffice = office;
        QTemporaryDir dir;
        const QStringList inputs{dir.filePath(QStringLiteral("o_a.") + kind), dir.filePath(QStringLiteral("o_b.") + kind)};
        QStringList expected;
        if (kind == QLatin1String("xls")) {
            TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt
from PIL import Image
for path in sys.argv[1:]:
    Image.new("RGB", (8, 8), (0, 0, 255)).save(path + ".bmp")
    book = xlwt.Workbook()
    book.add_sheet("数据").write(0, 0, "data")
    book.add_sheet("空")
    book.add_sheet("标").insert_bitmap(path + ".bmp", 1, 1)
    book.save(path)
)"),
                           inputs);
            for (const QString &prefix : {QStringLiteral("o_a-"), QStringLiteral("o_b-")})
                expected << prefix + "数据 visible 0 - - -" << prefix + "标 visible 1 - - -";
        } else {
            writeObjectOnlyBooks(inputs);
            for (const QString &prefix : {QStringLiteral("o_a-"), QStringLiteral("o_b-")}) {
                const QString data = QLatin1Char('\'') + prefix + QStringLiteral("数据'!$B$2:$B$4");
                expected << prefix + "数据 visible 0 - - -" << prefix + "图 visible 0 - " + data + " -"
                         << prefix + "标 visible 1 - - -" << prefix + "注 visible 0 A1 - -"
                         << prefix + "图表 visible 0 - " + data + " -";
            }
        }
        TaskRun<WorkerUnionBookXlsx> normal;
        normal.run(BookList(inputs), NameType::FileSheetName);
        Task task;
        task.run(BookList(inputs), NameType::FileSheetName);
        for (const QString &target : {normal.target, task.target}) {
            TABULON_VERIFY_LINT(target);
            QCOMPARE(objectLines(target), expected);
        }
        QVERIFY2(task.errors.isEmpty() && normal.errors.isEmpty(), qPrintable(task.errorText() + normal.errorText()));
        QCOMPARE(textsOf(normal.warnings), QStringList());
        QCOMPARE(textsOf(task.warnings), QStringList());
    }

    // A workbook holding no value is listed for the merge (not called empty) beside an ordinary one, and merged
    // with it in every mode: an xlsx of a chart sheet and a sheet holding a chart, each reading the copy of 图 in
    // the same output; an xls of two sheets holding only a picture (the empty sheet between them is no sheet).
    void noValueWorkbookListedAndMerged_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("book");
        QTest::addColumn<QStringList>("listed"); // index and name of its listed sheets
        QTest::addColumn<QStringList>("lines");  // its output sheets, as objectLines reads them
        const QString read = QStringLiteral("'c_only-图'!$B$2:$B$4");
        for (const char *office : {"", "Excel", "WPS"}) {
            const char *mode = *office ? office : "normal";
            QTest::addRow("%s, xlsx charts", mode)
                << QString::fromLatin1(office) << "c_only.xlsx" << QStringList{"0图表", "1图"}
                << QStringList{"c_only-图表 visible 0 - " + read + " -", "c_only-图 visible 0 - " + read + " -"};
            QTest::addRow("%s, xls pictures", mode)
                << QString::fromLatin1(office) << "p_only.xls" << QStringList{"0标", "2徽"}
                << QStringList{"p_only-标 visible 1 - - -", "p_only-徽 visible 1 - - -"};
        }
    }
    void noValueWorkbookListedAndMerged()
    {
        QFETCH(QString, office);
        QFETCH(QString, book);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, lines);
        WorkerCom::defaultOffice = office;
        QTemporaryDir dir;
        const QString path = dir.filePath(book);
        if (book.endsWith(QLatin1String(".xls"))) {
            TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt
from PIL import Image
Image.new("RGB", (8, 8), (0, 0, 255)).save(sys.argv[1] + ".bmp")
book = xlwt.Workbook()
book.add_sheet("标").insert_bitmap(sys.argv[1] + ".bmp", 1, 1)
book.add_sheet("空")
book.add_sheet("徽").insert_bitmap(sys.argv[1] + ".bmp", 0, 0)
book.save(sys.argv[1])
)"),
                           {path});
        } else {
            const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xlsx/make_chart_only.py"), {path});
            QVERIFY2(made.ok(), qPrintable(made.errors));
        }

        WorkerBaseSheetXlsx loader;
        loader.wholeSheets = true;
        QList<WorkBookInfo *> books;
        QStringList empty, unsupported, invalid;
        loader.slotToLoadFileList(&books, {input(QStringLiteral("data.xlsx")), path}, &empty, &unsupported, &invalid);
        QCOMPARE(unsupported + invalid, QStringList());
        QCOMPARE(books.size(), 2);
        QStringList names;
        for (const SheetInfo &sheet : books.at(1)->sheets)
            names << QString::number(sheet.index) + sheet.name;
        QCOMPARE(names, listed);
        QCOMPARE(empty, book.endsWith(QLatin1String(".xls")) ? QStringList{"p_only.xls - 空"} : QStringList());

        QString target;
        QStringList errors, warnings;
        const auto merge = [&](auto &task) {
            task.worker.slotToUnionBook(&books, task.target, NameType::FileSheetName);
            target = task.target;
            errors = textsOf(task.errors);
            warnings = textsOf(task.warnings);
        };
        TaskRun<WorkerUnionBookXlsx> normal;
        Task call;
        if (office.isEmpty())
            merge(normal);
        else
            merge(call);
        qDeleteAll(books);
        QCOMPARE(errors, QStringList());
        QCOMPARE(warnings, QStringList());
        TABULON_VERIFY_LINT(target);
        QCOMPARE(objectLines(target),
                 QStringList({"data-一 visible 0 - - -", "data-二 visible 0 - - -", "data-三 visible 0 - - -"}) + lines);
    }

    // Each failure of the suite ends the task with its message: no "任务完成", no output file.
    // Whole sheets keep what they hold beside their cells: print titles, comments, links, conditional formats,
    // charts naming the sheet they landed in, and formulas reading other sheets of their file through a link to it.
    void keepsWhatTheSheetsHold_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << QStringLiteral("Excel");
        QTest::newRow("WPS") << QStringLiteral("WPS");
    }
    void keepsWhatTheSheetsHold()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        QFile script(TestSupport::testDataDir() + QStringLiteral("/office/sheet_features.py"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString features = QString::fromUtf8(script.readAll());
        QStringList paths;
        for (int i = 1; i <= 3; ++i) {
            paths.append(input(QStringLiteral("报表%1.xlsx").arg(i)));
            TABULON_PYTHON(made, features, {paths.last(), QString::number(20 + i)});
        }
        BookList list(paths);
        Task task;
        task.run(list, NameType::SheetName);
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        TABULON_VERIFY_LINT(task.target);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
shown = openpyxl.load_workbook(sys.argv[1], data_only=True)
print([l.file_link.Target.rsplit('/', 1)[-1] for l in wb._external_links])
for name in ('报表', '报表-1', '报表-2'):
    ws = wb[name]
    print(name, ws.print_title_rows, len([1 for row in ws.iter_rows() for c in row if c.comment]),
          ws['A2'].hyperlink.target, [str(r.sqref) for r in ws.conditional_formatting],
          [s.val.numRef.f for c in ws._charts for s in c.series], ws['D1'].value, shown[name]['D1'].value)
)PY"),
                       {task.target});
        const QStringList lines = read.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("['%E6%8A%A5%E8%A1%A81.xlsx', '%E6%8A%A5%E8%A1%A82.xlsx', "
                                                "'%E6%8A%A5%E8%A1%A83.xlsx']"));
        QCOMPARE(lines.mid(1), (QStringList{
                                   "报表 1:1 2 https://example.org/report ['B2:B6'] [\"'报表'!$B$2:$B$6\"] =[1]数据!A1*2 42",
                                   "报表-1 1:1 2 https://example.org/report ['B2:B6'] [\"'报表-1'!$B$2:$B$6\"] =[2]数据!A1*2 44",
                                   "报表-2 1:1 2 https://example.org/report ['B2:B6'] [\"'报表-2'!$B$2:$B$6\"] =[3]数据!A1*2 46"}));
    }

    // Reports merged whole under file and sheet names: pictures, notes (inside and beside the table), charts and
    // chart sheets come along, each chart reading its own file's 数据 under the new name, never the other file's;
    // hidden and very hidden sheets stay so, protection keeps its hash.
    void wholeWorkbooksKeepObjectsAndStates_data() { keepsWhatTheSheetsHold_data(); }
    void wholeWorkbooksKeepObjectsAndStates()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        mergeReportsWhole<Task>(input("x_a.xlsx"), input("x_b.xlsx"));
    }

    // xls workbooks merged whole keep their sheets' protection and states.
    void xlsSheetsKeepProtectionAndStates_data() { keepsWhatTheSheetsHold_data(); }
    void xlsSheetsKeepProtectionAndStates()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        mergeGuardedXls<Task>(input("g_a.xls"), input("g_b.xls"));
    }

    // xls reports whose charts are sheets of their own, merged whole under file and sheet names: the chart sheets
    // come as sheets in their places and states, each reading its own file's Data under the new name, the
    // chart sheet no kind can take named, as normal mode merges them.
    void xlsChartSheetsAsNormalModeMerges_data() { keepsWhatTheSheetsHold_data(); }
    void xlsChartSheetsAsNormalModeMerges()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        QTemporaryDir dir;
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {dir.path()}).ok());
        const QStringList inputs{dir.filePath(QStringLiteral("c_a.xls")), dir.filePath(QStringLiteral("c_b.xls"))};
        for (const QString &path : inputs)
            QVERIFY(QFile::copy(dir.filePath(QStringLiteral("chartsheets.xls")), path));
        TaskRun<WorkerUnionBookXlsx> normal(QStringLiteral("normal.xlsx"));
        normal.run(BookList(inputs), NameType::FileSheetName);
        Task task;
        task.run(BookList(inputs), NameType::FileSheetName);
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        TABULON_VERIFY_LINT(task.target);
        const auto sheets = [](const QString &path) {
            const TestSupport::ProcessResult read =
                TestSupport::runDataScript(QStringLiteral("xls/xlsx_chartsheets.py"), {path});
            return read.ok() ? read.output.trimmed() : read.errors;
        };
        const QString merged = sheets(task.target);
        for (const char *line : {"chart c_b-饼图 hidden pieChart\nseries 份额 'c_b-Data'!$B$2:$B$5 'c_b-Data'!$A$2:$A$5",
                                 "sheet c_a-Plain\nchart c_a-饼图 hidden pieChart"})
            QVERIFY2(merged.contains(QString::fromUtf8(line)), qPrintable(merged));
        QCOMPARE(merged, sheets(normal.target));
        QCOMPARE(textsOf(task.warnings), (QStringList{"【c_a.xls】中的图表工作表【曲面】无法复制，已略过",
                                                      "【c_b.xls】中的图表工作表【曲面】无法复制，已略过"}));
        QCOMPARE(textsOf(task.warnings), textsOf(normal.warnings));
    }

    void failuresOfTheSuite_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("said"); // %1 the output path, %2 the native path of same2.xlsx

        QTest::newRow("new workbook") << "Excel" << "Add" << 0 << "新建工作簿失败：\n%1";
        QTest::newRow("its sheets") << "Excel" << "Sheets" << 0 << "打开工作表集合失败：\n%1";
        QTest::newRow("opening an input") << "Excel" << "Open" << 0 << "打开工作簿失败：\nsame1.xlsx";
        QTest::newRow("an input's sheets") << "Excel" << "Sheets" << 1 << "打开工作表集合失败：\nsame1.xlsx";
        const QString naming = QStringLiteral(
            "复制工作表到新文件失败，请检查工作表名，不能大于20个字符长度，且不能出现重复的工作表名：\n%2\nSheet1");
        // The names set are the placeholder's, then each copy's, and every name set is read back: under Excel
        // reads and writes are one member ("Name"), so same2.xlsx's copy is its fourth use; under WPS the writes are
        // "SetName" alone, so it is the third. The read-back makes a refusal show under WPS too, where the call
        // reports nothing.
        QTest::newRow("naming a copy, Excel") << "Excel" << "Name" << 3 << naming;
        QTest::newRow("naming a copy, WPS") << "WPS" << "SetName" << 2 << naming;
        const QString saving = QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n%1");
        QTest::newRow("saving, Excel") << "Excel" << "SaveAs" << 0 << saving;
        QTest::newRow("saving, WPS") << "WPS" << "SaveAs" << 0 << saving;
    }

    void failuresOfTheSuite()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, said);

        WorkerCom::defaultOffice = office;
        BookList list({input("same1.xlsx"), input("same2.xlsx")});
        Task task;
        Office::TestSeam::failNext(member, skip);
        task.run(list, NameType::SheetName);

        QVERIFY(task.finished.isEmpty());
        // Filled by hand: QString::arg would put the first value into whichever placeholder is lowest.
        QString expected = said;
        expected.replace(QLatin1String("%1"), task.target)
            .replace(QLatin1String("%2"), QDir::toNativeSeparators(input("same2.xlsx")));
        QCOMPARE(task.errorText(), expected);
        QVERIFY(!QFileInfo::exists(task.target));
    }

    void officeThatDoesNotStart()
    {
        for (const char *progId : {"Excel.Application", "ket.Application", "kwps.Application"})
            Office::TestSeam::setAvailable(QString::fromLatin1(progId), false);
        BookList list({input("same1.xlsx")});
        Task task;
        task.run(list, NameType::SheetName);
        QVERIFY(task.finished.isEmpty());
        QVERIFY(task.errorText().startsWith(QStringLiteral("启动办公软件失败！")));
        QVERIFY(!QFileInfo::exists(task.target));
    }

    void cancelInTheMiddleLeavesNoOutput()
    {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        BookList list({input("same1.xlsx"), input("same2.xlsx"), input("same3.xlsx")});
        Task task;
        task.cancelAt(QStringLiteral("工作表 2 / 3"));
        task.run(list, NameType::SheetName);
        task.verifyCancelled(QStringLiteral("工作表 3 / 3"));
    }
};

QTEST_GUILESS_MAIN(TestWorkerUnionBookCom)
#include "tst_workerunionbookcom.moc"

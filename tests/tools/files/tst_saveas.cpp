// The batch format conversion as a user drives it, offscreen, on the built-in office engine in the Excel and the
// WPS flavour: workbooks made by openpyxl and xlwt and csv files made by Python's csv module dropped, "执行"
// pressed, the format chosen, the folder picked; the files written read back byte for byte, with openpyxl and
// xlrd, and every xlsx checked by the package checker.
#include "tools/files/SaveAs.h"
#include "tools/files/SaveAsDialog.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/passwordfixtures.h"
#include "tests/support/testsupport.h"
#include "tests/support/awkwardbook.h"
#include "tests/support/stagedreplace.h"
#include "widgets/CsvGroupBox.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>
#include <SheetDoc.h>
#include <sheetdoc_xls.h>
#include <xlsxdocument.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCodec>

using PageTest::toolRecord;
using TablePageTest::onNextModal;

namespace {

// The log's text without the time each line starts with.
QString unstamped(QString text)
{
    static const QRegularExpression stamp(QStringLiteral("(^|\\n)\\d\\d:\\d\\d:\\d\\d "));
    return text.replace(stamp, QStringLiteral("\\1"));
}


QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// A workbook by openpyxl: sheets given as name and rows of values (numbers stay numbers).
void writeBook(const QString &path, const QString &sheetsJson, const QString &extra = QString())
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.Workbook()
wb.remove(wb.active)
for name, rows in json.loads(sys.argv[2]):
    ws = wb.create_sheet(name)
    for row in rows:
        ws.append(row)
exec(sys.argv[3])
wb.save(sys.argv[1])
)"),
                   {path, sheetsJson, extra});
}

void writeCsv(const QString &path, const QString &rowsJson, const QString &encoding = "gbk")
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, csv, json
with open(sys.argv[1], "w", encoding=sys.argv[3], newline="") as f:
    csv.writer(f).writerows(json.loads(sys.argv[2]))
)"),
                   {path, rowsJson, encoding});
}

// The cells of every sheet as openpyxl or xlrd reads them: "sheet|A1=value(type)" lines.
QString describe(const QString &path)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"(
import sys
p = sys.argv[1]
out = []
if p.lower().endswith(".xls"):
    import xlrd
    b = xlrd.open_workbook(p, formatting_info=True)
    for s in b.sheets():
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                if cell.ctype != 0:
                    out.append("%s|%d,%d=%r" % (s.name, r + 1, c + 1, cell.value))
else:
    import openpyxl
    b = openpyxl.load_workbook(p)
    for s in b.worksheets:
        for row in s.iter_rows():
            for cell in row:
                if cell.value is not None:
                    out.append("%s|%d,%d=%r" % (s.title, cell.row, cell.column, cell.value))
print("\n".join(out))
)"),
                                                                     {path});
    return result.output.trimmed();
}

QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256);
}

// Answers the next conversion dialog with the format and, when given, the read settings.
void answerFormat(const QString &typeText, const QString &codec = QString(), const QString &sep = QString())
{
    onNextModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<SaveAsDialog *>(modal);
        QVERIFY(dialog);
        if (!codec.isEmpty())
            dialog->groupBox->setCodecAndSeparator(codec, sep);
        dialog->comboBox->setCurrentText(typeText);
        dialog->pushButtonAccept->click();
    });
}

QStringList logOf(ExcelBaseList *page)
{
    QStringList lines;
    for (const QString &line : PageTest::logLines(page->textBrowserLog))
        lines << line.mid(9);
    return lines;
}

// Turns an xlsx into a macro workbook: a VBA project part, its relationship and the macro content types.
const char *const macroScript =
    "import sys, zipfile, shutil\n"
    "p = sys.argv[1]\n"
    "src = zipfile.ZipFile(p)\n"
    "items = {i.filename: src.read(i.filename) for i in src.infolist()}\n"
    "src.close()\n"
    "items[\"[Content_Types].xml\"] = items[\"[Content_Types].xml\"].replace(\n"
    "    b\"spreadsheetml.sheet.main+xml\", b\"ms-excel.sheet.macroEnabled.main+xml\").replace(\n"
    "    b\"<Default \", (b\"<Default Extension=@bin@ ContentType=@application/vnd.ms-office.vbaProject@/><Default \").replace(b\"@\", bytes([34])), 1)\n"
    "items[\"xl/_rels/workbook.xml.rels\"] = items[\"xl/_rels/workbook.xml.rels\"].replace(\n"
    "    b\"</Relationships>\", (b\"<Relationship Id=@rIdVba@ Type=@http://schemas.microsoft.com/office/2006/relationships/vbaProject@ Target=@vbaProject.bin@/></Relationships>\").replace(b\"@\", bytes([34])))\n"
    "items[\"xl/vbaProject.bin\"] = b\"\\xd0\\xcf\\x11\\xe0macro\"\n"
    "with zipfile.ZipFile(p, \"w\", zipfile.ZIP_DEFLATED) as z:\n"
    "    for name, data in items.items():\n"
    "        z.writestr(name, data)\n";

// Checks that a package holds no VBA project and says it is a plain workbook.
const char *const macroFreeScript =
    "import sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "names = [n.lower() for n in z.namelist()]\n"
    "assert not any(\"vba\" in n for n in names), names\n"
    "types = z.read(\"[Content_Types].xml\").decode()\n"
    "assert \"macroEnabled\" not in types and \"vbaProject\" not in types, types\n"
    "assert \"spreadsheetml.sheet.main+xml\" in types, types\n"
    "assert \"vbaProject\" not in z.read(\"xl/_rels/workbook.xml.rels\").decode()\n";

} // namespace

class TestSaveAs : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_in;

    std::unique_ptr<SaveAs> openPage()
    {
        return std::unique_ptr<SaveAs>(static_cast<SaveAs *>(createToolPage(toolRecord(13))));
    }

    // Drops the files, presses "执行", answers the dialog and the folder, waits for the end.
    void run(SaveAs *page, const QStringList &files, const QString &typeText, const QString &folder,
             Prompt::Script &script, const QString &codec = QString(), const QString &sep = QString())
    {
        page->clearList();
        PageTest::drop(page, files);
        QCOMPARE(page->filePathList.size(), files.size());
        script.answerPath(folder);
        answerFormat(typeText, codec, sep);
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
    }

private slots:
    void init() { m_in.next(); }
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    void dialog()
    {
        {
            SaveAsDialog dialog(false);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("转换设置"));
            QVERIFY(dialog.groupBox->isHidden());
            QVERIFY(dialog.labelCSV->isHidden());
            QCOMPARE(dialog.size(), QSize(240, 120));
            QCOMPARE(dialog.comboBox->count(), 6);
            QCOMPARE(dialog.comboBox->currentText(), QStringLiteral("Excel 2007 表格"));
            QSignalSpy spy(&dialog, &SaveAsDialog::signalOnDialogAccept);
            dialog.pushButtonAccept->click();
            QCOMPARE(spy.size(), 1);
            const auto info = spy.first().first().value<SaveAsInfo>();
            QCOMPARE(info.csvCodec, QStringLiteral("GBK"));
            QCOMPARE(info.csvSeparator, QChar(','));
            QCOMPARE(info.suffix, QStringLiteral("xlsx"));
        }
        for (const QString &text : {QStringLiteral("CSV文件(Linux)"), QStringLiteral("CSV文件(Windows)")}) {
            SaveAsDialog dialog(true);
            QVERIFY(!dialog.groupBox->isHidden());
            QSignalSpy spy(&dialog, &SaveAsDialog::signalOnDialogAccept);
            dialog.comboBox->setCurrentText(text);
            dialog.groupBox->setCodecAndSeparator(QStringLiteral("UTF-8"), QStringLiteral("\t"));
            dialog.pushButtonAccept->click();
            const auto info = spy.first().first().value<SaveAsInfo>();
            QCOMPARE(info.typeText, text);
            QCOMPARE(info.suffix, QStringLiteral("csv"));
            QCOMPARE(info.csvSeparator, QChar('\t'));
            QCOMPARE(info.csvCodec, QStringLiteral("UTF-8"));
        }
        {
            SaveAsDialog dialog(true);
            QSignalSpy spy(&dialog, &SaveAsDialog::signalOnDialogAccept);
            dialog.show();
            dialog.close();
            QCOMPARE(spy.size(), 0);
        }
        auto page = openPage();
        QVERIFY(page->checkBoxCover->isHidden());
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
    }

    void convert_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    // The table of conversions, in each flavour.
    void convert()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString in = m_in.path + "/in";
        const QString out = m_in.path + "/out[1]";
        QDir().mkpath(in);
        QDir().mkpath(out);
        const QString a = in + "/a.xlsx";
        writeBook(a, R"([["一月", [["名", 1], ["x,y", 2.5]]], ["二月", [["b"]]], ["三月", [["张三"]]]])");
        const QString one = in + "/one.xlsx";
        writeBook(one, R"([["S", [["only"]]]])");
        auto page = openPage();
        Prompt::Script script;

        run(page.get(), {a, one}, "CSV文件(Linux)", out, script);
        QCOMPARE(bytesOf(out + "/a-一月.csv"), QByteArray("名,1\n\"x,y\",2.5\n"));
        QCOMPARE(bytesOf(out + "/a-二月.csv"), QByteArray("b\n"));
        QCOMPARE(bytesOf(out + "/a-三月.csv"), QByteArray("张三\n"));
        QCOMPARE(bytesOf(out + "/one.csv"), QByteArray("only\n"));
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + out);

        run(page.get(), {a}, "CSV文件(Windows)", out, script);
        QCOMPARE(bytesOf(out + "/a-一月.csv"), gbk("名,1\r\n\"x,y\",2.5\r\n"));
        QCOMPARE(bytesOf(out + "/a-三月.csv"), gbk("张三\r\n"));
        run(page.get(), {a}, "文本文件(Windows)", out, script);
        QCOMPARE(bytesOf(out + "/a-一月.txt"), gbk("名\t1\r\nx,y\t2.5\r\n"));
        run(page.get(), {a}, "文本文件(Linux)", out, script);
        QCOMPARE(bytesOf(out + "/a-一月.txt"), QByteArray("名\t1\nx,y\t2.5\n"));

        // To xls: values and a formula's result.
        const QString f = in + "/f.xlsx";
        writeBook(f, R"([["S", [[2, 3]]]])", "wb.active['C1'] = '=A1*B1'");
        run(page.get(), {f}, "Excel 2003 表格", out, script);
        QCOMPARE(describe(out + "/f.xls"), QStringLiteral("S|1,1=2.0\nS|1,2=3.0\nS|1,3=6.0"));

        // A csv to xlsx: every field as text, row lengths kept; the upper-case suffix too.
        const QString data = in + "/data.CSV";
        writeCsv(data, R"([["110101199003071234", "名"], ["1", "2", "3"], ["x"]])");
        run(page.get(), {data}, "Excel 2007 表格", out, script);
        QCOMPARE(describe(out + "/data.xlsx"),
                 QStringLiteral("Sheet1|1,1='110101199003071234'\nSheet1|1,2='名'\nSheet1|2,1='1'\nSheet1|2,2='2'\n"
                                "Sheet1|2,3='3'\nSheet1|3,1='x'"));
        TABULON_VERIFY_LINT(out + "/data.xlsx");
        QVERIFY(logOf(page.get()).contains(QStringLiteral("总行数：3")));

        // A csv to xls goes through the engine: numbers as numbers.
        const QString plain = in + "/plain.csv";
        writeCsv(plain, R"([["7", "名"]])");
        run(page.get(), {plain}, "Excel 2003 表格", out, script);
        QCOMPARE(describe(out + "/plain.xls"), QStringLiteral("plain|1,1=7.0\nplain|1,2='名'"));

        // Into its own folder: skipped; into another folder: saved there; brackets in the name.
        const QString report = in + "/report.XLSX";
        writeBook(report, R"([["S", [["r"]]]])");
        const QByteArray reportHash = hashOf(report);
        run(page.get(), {report}, "Excel 2007 表格", in, script);
        QVERIFY(logOf(page.get()).contains(
            QStringLiteral("【report.XLSX】导入文件与导出文件的路径完全相同，且没有扩展名变化，跳过该文件")));
        QCOMPARE(hashOf(report), reportHash);
        QVERIFY(!QFile::exists(in + "/report.xlsx"));
        const QString x = in + "/x[1].xls";
        TABULON_PYTHON(xls, QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet("S"); ws.write(0, 0, "old"); wb.save(sys.argv[1])
)"),
                       {x});
        run(page.get(), {report, x}, "Excel 2007 表格", out, script);
        QCOMPARE(describe(out + "/report.xlsx"), QStringLiteral("S|1,1='r'"));
        QCOMPARE(describe(out + "/x[1].xlsx"), QStringLiteral("S|1,1='old'"));
        QVERIFY(!QFile::exists(out + "/x【1】.xlsx"));
        TABULON_VERIFY_LINT(out + "/report.xlsx");
        TABULON_VERIFY_LINT(out + "/x[1].xlsx");

        // A macro workbook to xlsx: the VBA project stays behind and the package says it is a plain workbook.
        const QString m = in + "/m.xlsm";
        writeBook(m, R"([["S", [["00123", 7]]]])");
        TABULON_PYTHON(macro, QString::fromLatin1(macroScript), {m});
        const QByteArray macroHash = hashOf(m);
        run(page.get(), {m}, "Excel 2007 表格", out, script);
        QCOMPARE(describe(out + "/m.xlsx"), QStringLiteral("S|1,1='00123'\nS|1,2=7"));
        TABULON_VERIFY_LINT(out + "/m.xlsx");
        TABULON_PYTHON(macroFree, QString::fromLatin1(macroFreeScript), {out + "/m.xlsx"});
        QCOMPARE(hashOf(m), macroHash);

    }

    // The awkward workbook saved again as a workbook keeps what a user keeps (kinds, values, the 1904 dates,
    // formats, formulas without results, hidden rows, columns and sheets); saved as csv, its table sheet gives the
    // texts the cells show.
    void keepsTheRest_data() { convert_data(); }

    void keepsTheRest()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString in = m_in.path + "/in";
        const QString out = m_in.path + "/out";
        QDir().mkpath(in);
        QDir().mkpath(out);
        const QString input = in + "/awkward.xlsx";
        QVERIFY(AwkwardBook::write(input));
        const QStringList before = AwkwardBook::content(input);
        auto page = openPage();
        Prompt::Script script;
        run(page.get(), {input}, "Excel 2007 表格", out, script);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + out);
        TABULON_VERIFY_LINT(out + "/awkward.xlsx");
        AWKWARD_COMPARE(AwkwardBook::content(out + "/awkward.xlsx"), before);

        run(page.get(), {input}, "CSV文件(Linux)", out, script);
        QCOMPARE(QString::fromUtf8(bytesOf(out + "/awkward-数据.csv")),
                 QStringLiteral("编号,身份证号,日期,金额,在职,状态,双倍,备注\n"
                                "00123,110101199003077777,2024-03-01,¥459,TRUE,#N/A,918,甲\n"
                                "00456,110101199003077788,2024-03-02,\"¥1,200\",FALSE,#DIV/0!,2400,乙\n"
                                "00123,110101199003077799,2024-03-03,¥80,TRUE,好,160,丙_x000a_\n"));
    }

    // Outputs never replace inputs or each other; a user's file goes to the trash.
    void decisions()
    {
        const QString in = m_in.path + "/in";
        const QString out = m_in.path + "/out";
        QDir().mkpath(in);
        QDir().mkpath(out);
        const QString a = in + "/a.xls";
        TABULON_PYTHON(xls, QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet("S"); ws.write(0, 0, "xls"); wb.save(sys.argv[1])
)"),
                       {a});
        const QString c = in + "/a.csv";
        writeCsv(c, R"([["csv"]])");
        PageTest::makeFile(out + "/a.xlsx", "user");
        const QString b = out + "/b.xlsx";
        writeBook(b, R"([["S", [["mine"]]]])");
        const QByteArray bHash = hashOf(b);
        const QString bx = in + "/b.xls";
        TABULON_PYTHON(xls2, QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet("S"); ws.write(0, 0, "bx"); wb.save(sys.argv[1])
)"),
                       {bx});
        auto page = openPage();
        Prompt::Script script;
        run(page.get(), {a, c, b, bx}, "Excel 2007 表格", out, script);
        QCOMPARE(describe(out + "/a.xlsx"), QStringLiteral("S|1,1='xls'"));
        QCOMPARE(describe(out + "/a-1.xlsx"), QStringLiteral("Sheet1|1,1='csv'"));
        QCOMPARE(bytesOf(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/a.xlsx"), QByteArray("user"));
        QCOMPARE(hashOf(b), bHash);
        QCOMPARE(describe(out + "/b-1.xlsx"), QStringLiteral("S|1,1='bx'"));
        for (const char *file : {"a.xlsx", "a-1.xlsx", "b-1.xlsx"})
            TABULON_VERIFY_LINT(out + "/" + QLatin1String(file));
    }

    // An old file of an output's name stays byte for byte until the new file, saved whole beside it, takes its
    // place, and for good when that place is refused; nothing is left under another name. (A cancel comes between
    // files: the file being saved is finished first.)
    void oldOutputStaysUnlessDone_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("refused");
        const QList<QStringList> kinds{{"book.xlsx", "Excel 2003 表格", "book.xls"},
                                       {"list.csv", "Excel 2007 表格", "list.xlsx"},
                                       {"book.xlsx", "CSV文件(Linux)", "book.csv"},
                                       {"[1]book.xlsx", "Excel 2003 表格", "[1]book.xls"}};
        for (const QStringList &kind : kinds) {
            for (const bool refused : {false, true})
                QTest::addRow("%s to %s, %s", qPrintable(kind.at(0)), qPrintable(kind.at(2)), refused ? "refused" : "done")
                    << kind.at(0) << kind.at(1) << kind.at(2) << refused;
        }
    }

    void oldOutputStaysUnlessDone()
    {
        QFETCH(QString, input);
        QFETCH(QString, typeText);
        QFETCH(QString, output);
        QFETCH(bool, refused);
        const QString in = m_in.path + "/in/" + input;
        const QString out = m_in.path + "/out";
        QDir().mkpath(m_in.path + "/in");
        QDir().mkpath(out);
        if (input.endsWith(".csv"))
            writeCsv(in, R"([["甲", "1"]])");
        else
            writeBook(in, R"([["S", [["甲"]]]])");
        PageTest::makeFile(out + "/" + output, "old");
        StagedReplace staged(refused);
        auto page = openPage();
        Prompt::Script script;
        run(page.get(), {in}, typeText, out, script);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{output});
        if (refused) {
            QCOMPARE(bytesOf(out + "/" + output), QByteArray("old"));
            QCOMPARE(staged.trashed, QStringList());
            QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|没有导出任何文件\n转换失败1个：\n") + in);
            return;
        }
        QVERIFY(bytesOf(out + "/" + output) != "old");
        QCOMPARE(staged.trashed, QStringList{output});
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + out);
        if (output.endsWith(".xlsx"))
            TABULON_VERIFY_LINT(out + "/" + output);
    }

    // Each refused file says why after "保存失败：" and its path (or what refused the open), the next file is
    // converted, and the end counts the failure.
    void refusals_data()
    {
        QTest::addColumn<QString>("script");    // makes the refused workbook at argv[1]
        QTest::addColumn<QString>("member");    // a call the engine's seam refuses, or none
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("output");    // the refused output's file name, or none
        QTest::addColumn<QString>("message");   // the red line, %1 the input, %2 the refused output
        const QString book = "import sys, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'\n";
        QTest::newRow("65,537 rows to xls")
            << book + "for i in range(65537): ws.append([i])\nwb.save(sys.argv[1])\n"
            << "" << "Excel 2003 表格" << "bad.xls" << "保存失败：\n%2\n超出xls的65536行或256列：【S】A65537";
        QTest::newRow("emoji to GBK csv")
            << book + "ws['A1'] = 'x'; ws['B2'] = '笑😀'\nwb.save(sys.argv[1])\n"
            << "" << "CSV文件(Windows)" << "bad.csv" << "保存失败：\n%2\n【S】B2 的“😀”无法用GBK编码保存";
        QTest::newRow("open refused") << book + "wb.save(sys.argv[1])\n" << "Open" << "Excel 2007 表格" << ""
                                      << "打开工作簿失败：\n%1";
        QTest::newRow("no sheets") << book + "wb.save(sys.argv[1])\n" << "Sheets" << "CSV文件(Linux)" << ""
                                   << "打开工作表集合失败：\n%1";
        QTest::newRow("save refused") << book + "wb.save(sys.argv[1])\n" << "SaveAs" << "Excel 2003 表格"
                                      << "bad.xls" << "保存失败：\n%2";
    }

    void refusals()
    {
        QFETCH(QString, script);
        QFETCH(QString, member);
        QFETCH(QString, typeText);
        QFETCH(QString, output);
        QFETCH(QString, message);
        const QString bad = m_in.path + "/bad.xlsx";
        TABULON_PYTHON(made, script, {bad});
        const QString good = m_in.path + "/good.xlsx";
        writeBook(good, R"([["S", [["ok"]]]])");
        const QString out = m_in.path + "/out";
        QDir().mkpath(out);
        auto page = openPage();
        Prompt::Script prompts;
        if (!member.isEmpty())
            Office::TestSeam::failNext(member);
        run(page.get(), {bad, good}, typeText, out, prompts);
        const QString refusedOut = output.isEmpty() ? QString() : out + "/" + output;
        message.replace("%1", bad).replace("%2", refusedOut);
        const QString log = unstamped(page->textBrowserLog->toPlainText());
        QVERIFY2(log.contains(message), qPrintable(log));
        if (!refusedOut.isEmpty())
            QVERIFY(!QFile::exists(refusedOut));
        const QString goodOut = out + "/good." + (typeText.startsWith("CSV") ? "csv" : typeText.contains("2003") ? "xls" : "xlsx");
        QVERIFY(QFile::exists(goodOut));
        QCOMPARE(PageTest::promptTexts(prompts).last(),
                 QStringLiteral("提示|任务完成，导出位置：%1\n转换失败1个：\n%2").arg(out, bad));

        // Nothing written: no "任务完成".
        if (!member.isEmpty())
            Office::TestSeam::failNext(member);
        run(page.get(), {bad}, typeText, out, prompts);
        QCOMPARE(PageTest::promptTexts(prompts).last(), QStringLiteral("提示|没有导出任何文件\n转换失败1个：\n") + bad);
    }

    // An xls another program cuts short while it is read fails to open like an unreadable one, nothing is written
    // for it, and the next file is converted.
    void xlsCutShortWhileRead()
    {
        const QString cut = m_in.path + "/cut.xls";
        QFile::remove(cut);
        QVERIFY(QFile::copy(TestSupport::testDataDir() + "/xls/lo-values.xls", cut));
        const QString good = m_in.path + "/good.xlsx";
        writeBook(good, R"([["S", [["ok"]]]])");
        const QString out = m_in.path + "/cut-out";
        QDir().mkpath(out);
        int reads = 0;
        SheetDocXls::TestSeam::setBeforeXlsRead([&](const QString &path) {
            if (path == cut && ++reads == 1)
                QFile::resize(path, QFileInfo(path).size() / 2);
        });
        auto page = openPage();
        Prompt::Script prompts;
        run(page.get(), {cut, good}, "Excel 2007 表格", out, prompts);
        SheetDocXls::TestSeam::setBeforeXlsRead({});
        QCOMPARE(reads, 1);
        const QString log = unstamped(page->textBrowserLog->toPlainText());
        QVERIFY2(log.contains(QStringLiteral("打开工作簿失败：\n") + cut), qPrintable(log));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"good.xlsx"});
        QCOMPARE(PageTest::promptTexts(prompts).last(),
                 QStringLiteral("提示|任务完成，导出位置：%1\n转换失败1个：\n%2").arg(out, cut));
    }

    // An xlsx workbook's picture and comments go into the xls: xlrd reads the notes, the picture's bytes are in
    // the file's picture store.
    void picturesAndCommentsToXls()
    {
        const QString in = m_in.path + "/noted.xlsx";
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import io, sys, hashlib, openpyxl
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as Pil
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws['A1'] = '00123'; ws['A1'].comment = Comment('核对\n完毕', '李四'); ws['B3'] = 2.5
png = io.BytesIO(); Pil.new('RGB', (6, 6), (0, 128, 0)).save(png, 'PNG')
ws.add_image(Image(io.BytesIO(png.getvalue())), 'C2')
wb.save(sys.argv[1])
print(hashlib.sha1(png.getvalue()).hexdigest())
)PY"), {in});
        const QString out = m_in.path + "/noted-out";
        QDir().mkpath(out);
        auto page = openPage();
        Prompt::Script script;
        run(page.get(), {in}, "Excel 2003 表格", out, script);
        const QString log = unstamped(page->textBrowserLog->toPlainText());
        QVERIFY2(log.contains(QStringLiteral("导出成功：") + QDir::toNativeSeparators(out + "/noted.xls")), qPrintable(log));
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {out + "/noted.xls"});
        QCOMPARE(read.output.trimmed(), QStringLiteral("cell 0 0 0 '00123'\ncell 0 2 1 2.5\nnote 0 0 0 0 李四|'核对\\n完毕'\n"
                                                       "blip 6 1 %1").arg(made.output.trimmed()));
    }

    // What a conversion leaves out is named in the log, the file's line says so in place of a plain success, and
    // the end names the file: an xls sheet's picture whose image the file does not hold going into xlsx, a chart,
    // a chart sheet or a macro sheet the format cannot hold going into xls. A file converted whole beside it is a plain success.
    void leftOutIsNamed_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("note");
        for (const char *office : {"Excel", "WPS"}) {
            QTest::addRow("%s: xls picture to xlsx", office)
                << office << "drawn.xls" << "Excel 2007 表格" << "xlsx" << "【drawn.xls】【Data】中的图片无法转换，已略过";
            QTest::addRow("%s: chart to xls", office)
                << office << "charted.xlsx" << "Excel 2003 表格" << "xls" << "【charted.xlsx】【S】中的图表无法写成xls，已略过";
            QTest::addRow("%s: chart sheet to xls", office)
                << office << "chartsheet.xlsx" << "Excel 2003 表格" << "xls" << "【chartsheet.xlsx】图表工作表【图】无法写成xls，已略过";
            QTest::addRow("%s: macro sheet reading another workbook to xls", office)
                << office << "macro.xlsm" << "Excel 2003 表格" << "xls" << "【macro.xlsm】宏表【宏1】无法写成xls，已略过";
        }
    }

    void leftOutIsNamed()
    {
        QFETCH(QString, office);
        QFETCH(QString, input);
        QFETCH(QString, typeText);
        QFETCH(QString, suffix);
        QFETCH(QString, note);
        WorkerCom::defaultOffice = office;
        const QString in = m_in.path + "/in", out = m_in.path + "/out";
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
        const TestSupport::ProcessResult kept = TestSupport::runDataScript(QStringLiteral("xls/make_kept.py"), {in});
        QVERIFY2(kept.ok(), qPrintable(kept.errors));
        writeBook(in + "/charted.xlsx", R"([["S", [["名", 3], ["量", 5]]]])", R"(
from openpyxl.chart import BarChart, Reference
chart = BarChart(); chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=2)); ws.add_chart(chart, "D2")
)");
        writeBook(in + "/chartsheet.xlsx", R"([["S", [["名", 3], ["量", 5]]]])", R"(
from openpyxl.chart import BarChart, Reference
chart = BarChart(); chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=2)); wb.create_chartsheet("图").add_chart(chart)
)");
        const TestSupport::ProcessResult macro = TestSupport::runDataScript(
            QStringLiteral("support/macro_sheet_book.py"), {QStringLiteral("make"), in + "/macro.xlsm", QStringLiteral("external")});
        QVERIFY2(macro.ok(), qPrintable(macro.errors));
        writeBook(in + "/whole.xlsx", R"([["S", [["00123", 1]]]])");
        auto page = openPage();
        Prompt::Script prompts;
        run(page.get(), {in + "/" + input, in + "/whole.xlsx"}, typeText, out, prompts);
        const QString written = out + "/" + QFileInfo(input).completeBaseName() + "." + suffix;
        QVERIFY(QFileInfo::exists(written));
        const QStringList log = logOf(page.get());
        const QString joined = log.join('\n');
        QVERIFY2(log.contains(note), qPrintable(joined));
        QVERIFY2(log.contains(QStringLiteral("导出完成，部分内容已略过（见上）：") + written), qPrintable(joined));
        QVERIFY2(!joined.contains(QStringLiteral("导出成功：") + written), qPrintable(joined));
        QVERIFY2(log.contains(QStringLiteral("导出成功：") + out + "/whole." + suffix), qPrintable(joined));
        QCOMPARE(PageTest::promptTexts(prompts).last(),
                 QStringLiteral("提示|任务完成，导出位置：%1\n部分内容已略过1个：\n%2").arg(out, in + "/" + input));
        if (suffix == "xlsx")
            TABULON_VERIFY_LINT(written);
        else if (input == "macro.xlsm")
            QCOMPARE(describe(written), QStringLiteral("数据|1,1='q'\n数据|2,1=7.0"));
        else
            QCOMPARE(describe(written), QStringLiteral("S|1,1='名'\nS|1,2=3.0\nS|2,1='量'\nS|2,2=5.0"));
    }

    // Sheets to text files: a hidden sheet gives its own cells, a chart sheet is passed with a line, a yen sign
    // shown by a format goes to GBK as its full-width form with a line, in each flavour.
    void sheetsToText_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("lineEnd");
        for (const char *office : {"Excel", "WPS"}) {
            QTest::addRow("%s csv GBK", office) << office << "CSV文件(Windows)" << "csv" << "GBK" << "," << "\r\n";
            QTest::addRow("%s csv UTF-8", office) << office << "CSV文件(Linux)" << "csv" << "UTF-8" << "," << "\n";
            QTest::addRow("%s txt GBK", office) << office << "文本文件(Windows)" << "txt" << "GBK" << "\t" << "\r\n";
            QTest::addRow("%s txt UTF-8", office) << office << "文本文件(Linux)" << "txt" << "UTF-8" << "\t" << "\n";
        }
    }

    void sheetsToText()
    {
        QFETCH(QString, office);
        QFETCH(QString, typeText);
        QFETCH(QString, suffix);
        QFETCH(QString, codec);
        QFETCH(QString, separator);
        QFETCH(QString, lineEnd);
        WorkerCom::defaultOffice = office;
        const QString book = m_in.path + "/b.xlsx";
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook()
a = wb.active; a.title = "甲"
a.append(["名", 459]); a["B1"].number_format = "¥#,##0"
a.append(["00123", 2])
h = wb.create_sheet("乙"); h.append(["隐藏", "00456"]); h.sheet_state = "hidden"
cs = wb.create_chartsheet("图表")
chart = BarChart(); chart.add_data(Reference(a, min_col=2, min_row=1, max_row=2)); cs.add_chart(chart)
wb.active = 0
wb.save(sys.argv[1])
)"),
                       {book});
        const QString out = m_in.path + "/out";
        QDir().mkpath(out);
        auto page = openPage();
        Prompt::Script prompts;
        run(page.get(), {book}, typeText, out, prompts);
        QCOMPARE(PageTest::promptTexts(prompts).last(), QStringLiteral("提示|任务完成，导出位置：") + out);
        const auto text = [&](const QStringList &rows) {
            return QTextCodec::codecForName(codec.toLatin1())->fromUnicode(rows.join(lineEnd) + lineEnd);
        };
        const QString yen = codec == "GBK" ? "￥" : "¥";
        QCOMPARE(bytesOf(out + "/b-甲." + suffix), text({"名" + separator + yen + "459", "00123" + separator + "2"}));
        QCOMPARE(bytesOf(out + "/b-乙." + suffix), text({"隐藏" + separator + "00456"}));
        QVERIFY(!QFile::exists(out + "/b-图表." + suffix));
        const QStringList log = logOf(page.get());
        QVERIFY2(log.contains(QStringLiteral("【b.xlsx】图表工作表【图表】没有单元格，不导出")), qPrintable(log.join('\n')));
        const QString yenLine = QStringLiteral("【b.xlsx】【甲】中的“¥”在GBK编码中没有，已写作“￥”");
        QCOMPARE(log.count(yenLine), codec == "GBK" ? 1 : 0);
    }

    // A GBK csv opened through the engine under the UTF-8 setting says it was read as GBK.
    void csvInOtherCodec()
    {
        const QString c = m_in.path + "/gbk.csv";
        writeCsv(c, R"([["名", "7"]])", "gbk");
        const QString out = m_in.path + "/out";
        QDir().mkpath(out);
        WorkerCom::defaultOffice = "WPS"; // the configuration file is not read over the setting
        const QString savedCode = Worker::csvCode;
        Worker::csvCode = QStringLiteral("UTF-8");
        auto page = openPage();
        Prompt::Script prompts;
        run(page.get(), {c}, "Excel 2003 表格", out, prompts);
        Worker::csvCode = savedCode;
        QVERIFY2(logOf(page.get()).contains(QStringLiteral("【gbk.csv】不是UTF-8编码，已按GBK编码读取")),
                 qPrintable(logOf(page.get()).join('\n')));
        QCOMPARE(describe(out + "/gbk.xls"), QStringLiteral("gbk|1,1='名'\ngbk|1,2=7.0"));
    }

    // A task of csv files only still starts the suite, and ends at once when none starts.
    void noSuite()
    {
        Office::TestSeam::setAvailable("Excel.Application", false);
        Office::TestSeam::setAvailable("kwps.Application", false);
        Office::TestSeam::setAvailable("ket.Application", false);
        const QString c = m_in.path + "/c.csv";
        writeCsv(c, R"([["1"]])");
        const QString out = m_in.path + "/out";
        QDir().mkpath(out);
        auto page = openPage();
        Prompt::Script script;
        run(page.get(), {c}, "Excel 2007 表格", out, script);
        QVERIFY(PageTest::promptTexts(script).last().startsWith(QStringLiteral("提示|启动办公软件失败")));
        QVERIFY(!QFile::exists(out + "/c.xlsx"));
    }

    // The report (a logo, notes inside and beside its table, charts on 数据 and on 图 reading 数据, a chart sheet,
    // hidden, very hidden and protected sheets, a 1904 date system, a formatted empty cell at XFD1048576) saved as
    // xlsx keeps all of it; saved as xls it keeps the pictures, notes, states and the protection's hash, leaves
    // the empty cell past the grid, and names each chart and the chart sheet it cannot hold.
    void reportKeepsWhatTheFormatHolds_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QStringList>("expected"); // the output's sheets as read back
        QTest::addColumn<QStringList>("named");
        const QString data = QStringLiteral("'数据'!");
        const QStringList xlsx{"数据 visible 1 B2,E9 " + data + "$B$2:$B$6," + data + "B1 -",
                               "图 visible 0 - " + data + "$A$2:$A$6," + data + "$B$2:$B$6," + data + "B1 -",
                               "图表 visible 0 - " + data + "$B$2:$B$6 -", "藏 hidden 0 - - -", "密 veryHidden 0 - - -",
                               "保护 visible 0 - - CC1A", "明细 visible 0 - - -"};
        const QStringList xls{"数据 0 B2,E9 -", "图 0 - -", "藏 1 - -", "密 2 - -", "保护 0 - CC1A", "明细 0 - -"};
        const QStringList charts{"【report.xlsx】【数据】中的图表无法写成xls，已略过", "【report.xlsx】【图】中的图表无法写成xls，已略过",
                                 "【report.xlsx】图表工作表【图表】无法写成xls，已略过"};
        for (const char *office : {"Excel", "WPS"}) {
            QTest::addRow("%s: xlsx", office) << office << "Excel 2007 表格" << xlsx << QStringList();
            QTest::addRow("%s: xls", office) << office << "Excel 2003 表格" << xls << charts;
        }
    }

    void reportKeepsWhatTheFormatHolds()
    {
        QFETCH(QString, office);
        QFETCH(QString, typeText);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, named);
        WorkerCom::defaultOffice = office;
        const QString in = m_in.path + "/in", out = m_in.path + "/out";
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
        const QString input = in + "/report.xlsx";
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {"--awkward", input}).ok());
        auto page = openPage();
        Prompt::Script prompts;
        run(page.get(), {input}, typeText, out, prompts);
        const QString written = out + (named.isEmpty() ? "/report.xlsx" : "/report.xls");
        const QStringList log = logOf(page.get());
        for (const QString &line : named)
            QVERIFY2(log.contains(line), qPrintable(log.join('\n')));
        QVERIFY2(log.contains((named.isEmpty() ? QStringLiteral("导出成功：") : QStringLiteral("导出完成，部分内容已略过（见上）："))
                              + written),
                 qPrintable(log.join('\n')));
        if (named.isEmpty()) {
            TABULON_VERIFY_LINT(written);
            const TestSupport::ProcessResult read =
                TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {written});
            QCOMPARE(read.output.trimmed().split('\n'), expected);
            return;
        }
        // Each sheet's name, state, noted cells and protection's password hash (from its PASSWORD record).
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import os, struct, sys, xlrd, xlrd.compdoc
from openpyxl.utils import get_column_letter
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
stream = xlrd.compdoc.CompDoc(open(sys.argv[1], "rb").read(), logfile=open(os.devnull, "w")).get_named_stream("Workbook")
for sheet in book.sheets():
    pos, guard, protected = book._sh_abs_posn[sheet.number], "-", False
    while pos + 4 <= len(stream):
        rid, size = struct.unpack("<HH", stream[pos:pos + 4])
        body = stream[pos + 4:pos + 4 + size]
        pos += 4 + size
        if rid == 0x000A:
            break
        if rid == 0x0012:
            protected = struct.unpack("<H", body)[0] == 1
        if rid == 0x0013 and protected:
            guard = "%X" % struct.unpack("<H", body)[0]
    notes = ",".join(get_column_letter(c + 1) + str(r + 1) for r, c in sorted(sheet.cell_note_map)) or "-"
    print(sheet.name, sheet.visibility, notes, guard)
)PY"), {written});
        QCOMPARE(read.output.trimmed().split('\n'), expected);
    }

    // An xls workbook's protection (structure, windows, the password's hash) and its sheets' (with their hash) stay
    // when it becomes an xlsx: in call mode through the page, in normal mode through the conversion every normal
    // tool makes of an xls input (SheetDoc::saveAs).
    void xlsProtectionToXlsx_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("book");   // lockStructure, lockWindows, workbookPassword as xlwt is told
        QTest::addColumn<QString>("expected"); // wb.security and the password to modify, then each sheet's protection and page setup
        const struct {
            const char *name, *book, *expected;
        } books[] = {{"structure with a password", "1 0 abc", "True None CC1A CE90"},
                     {"structure without a password", "1 0 -", "True None None CE90"},
                     {"windows only", "0 1 -", "None True None CE90"},
                     {"nothing locked, a password kept", "0 0 abc", "none CE90"}};
        const QString sheets = QStringLiteral("|表 - - portrait -|护 True CC8C landscape 季度报表");
        for (const char *office : {"", "Excel", "WPS"})
            for (const auto &book : books)
                QTest::addRow("%s: %s", *office ? office : "normal", book.name)
                    << office << book.book << QString::fromUtf8(book.expected) + sheets;
    }

    void xlsProtectionToXlsx()
    {
        QFETCH(QString, office);
        QFETCH(QString, book);
        QFETCH(QString, expected);
        const QString in = m_in.path + "/in", out = m_in.path + "/out";
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
        const QString made0 = m_in.path + "/guard0.xls", input = in + "/guard.xls";
        // xlwt writes the globals' PASSWORD empty: the workbook's password is given through its record.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt
from xlwt import BIFFRecords
structure, windows, password = sys.argv[2].split()
if password != "-":
    xlwt.Workbook._Workbook__password_rec = lambda self: BIFFRecords.PasswordRecord(password).get()
wb = xlwt.Workbook()
wb.protect = structure == "1"
wb.wnd_protect = windows == "1"
wb.add_sheet("表").write(0, 0, "x")
s = wb.add_sheet("护")
s.write(0, 0, "p")
s.protect = True
s.password = "xyz"
s.portrait = False
s._Worksheet__header_str = "&C季度报表"  # the setter wants bytes it cannot decode
wb.save(sys.argv[1])
)"),
                       {made0, book});
        // The password to modify goes in as Excel writes it (FILESHARING).
        const TestSupport::ProcessResult shared
            = PasswordFixtures::run(QStringLiteral("xls_fixtures.py"), {"protect", made0, input, "", "m", "rc4"});
        QVERIFY2(shared.ok(), qPrintable(shared.errors));
        const QString written = out + "/guard.xlsx";
        if (office.isEmpty()) {
            SheetDoc doc(input);
            QVERIFY(doc.saveAs(written));
        } else {
            WorkerCom::defaultOffice = office;
            auto page = openPage();
            Prompt::Script prompts;
            run(page.get(), {input}, "Excel 2007 表格", out, prompts);
            QCOMPARE(PageTest::promptTexts(prompts).last(), QStringLiteral("提示|任务完成，导出位置：") + out);
        }
        TABULON_VERIFY_LINT(written);
        TABULON_PYTHON(read, QStringLiteral(R"(
import re, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
g = wb.security
shared = re.search(r'reservationPassword=.(\w+)', zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml").decode())
lines = ["%s %s %s" % (g.lockStructure, g.lockWindows, g.workbookPassword) if g else "none"]
lines[0] += " " + (shared.group(1) if shared else "-")
for ws in wb.worksheets:
    p = ws.protection
    lines.append("%s %s %s %s %s" % (ws.title, p.sheet or "-", p.password or "-", ws.page_setup.orientation,
                                     ws.oddHeader.center.text if ws.title == "护" else "-"))
print("|".join(lines))
)"),
                       {written});
        QCOMPARE(read.output.trimmed(), expected);
    }

    // Revision tracking kept on with its password (an xlsx's lockRevision and revisionsPassword) goes into xls as
    // PROT4REV and PROT4REVPASS beside the workbook's other protection, and comes back into xlsx from them: in call
    // mode through the page both ways, in normal mode through the conversions the normal tools make.
    void revisionProtection_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("security"); // WorkbookProtection's arguments
        QTest::addColumn<QString>("records");  // the xls globals' WINDOWPROTECT, PROTECT, PASSWORD, PROT4REV, PROT4REVPASS
        QTest::addColumn<QString>("back");     // lockStructure workbookPassword lockRevision revisionsPassword of the xlsx
        const struct {
            const char *name, *security, *records, *back;
        } books[] = {{"revisions", "lockRevision=True, revisionsPassword='abc'", "19:0 12:0 13:0 1AF:1 1BC:CC1A",
                      "None None True CC1A"},
                     {"revisions and structure",
                      "lockRevision=True, revisionsPassword='abc', lockStructure=True, workbookPassword='xyz'",
                      "19:0 12:1 13:CC8C 1AF:1 1BC:CC1A", "True CC8C True CC1A"}};
        for (const char *office : {"", "Excel", "WPS"})
            for (const auto &book : books)
                QTest::addRow("%s: %s", *office ? office : "normal", book.name)
                    << office << book.security << book.records << book.back;
    }

    void revisionProtection()
    {
        QFETCH(QString, office);
        QFETCH(QString, security);
        QFETCH(QString, records);
        QFETCH(QString, back);
        const QString in = m_in.path + "/in", mid = m_in.path + "/mid", out = m_in.path + "/out";
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(mid) && QDir().mkpath(out));
        const QString input = in + "/tracked.xlsx", xls = mid + "/tracked.xls", written = out + "/tracked.xlsx";
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.workbook.protection import WorkbookProtection
wb = openpyxl.Workbook(); wb.active.title = '表'; wb.active['A1'] = '00123'
wb.security = eval('WorkbookProtection(%s)' % sys.argv[2])
wb.save(sys.argv[1])
)PY"), {input, security});
        if (office.isEmpty()) {
            QString reason;
            QVERIFY2(SheetDocXls::xlsx_to_xls(Xlsx::Document(input), xls, &reason, {}, {}, {}, {}), qPrintable(reason));
        } else {
            WorkerCom::defaultOffice = office;
            auto page = openPage();
            Prompt::Script prompts;
            run(page.get(), {input}, "Excel 2003 表格", mid, prompts);
            QCOMPARE(PageTest::promptTexts(prompts).last(), QStringLiteral("提示|任务完成，导出位置：") + mid);
        }
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import os, struct, sys, xlrd, xlrd.compdoc
assert xlrd.open_workbook(sys.argv[1]).sheet_by_name('表').cell_value(0, 0) == '00123'
data = xlrd.compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
at, held = 0, []
while at + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, at); body = data[at + 4:at + 4 + size]; at += 4 + size
    if rid in (0x19, 0x12, 0x13, 0x1AF, 0x1BC):
        value = struct.unpack('<H', body)[0]
        held.append('%X:%s' % (rid, ('%X' % value) if rid in (0x13, 0x1BC) else value))
    if rid == 0x0A:
        break
print(' '.join(held))
)PY"), {xls});
        QCOMPARE(read.output.trimmed(), records);
        if (office.isEmpty()) {
            SheetDoc doc(xls);
            QVERIFY(doc.saveAs(written));
        } else {
            auto page = openPage();
            Prompt::Script prompts;
            run(page.get(), {xls}, "Excel 2007 表格", out, prompts);
            QCOMPARE(PageTest::promptTexts(prompts).last(), QStringLiteral("提示|任务完成，导出位置：") + out);
        }
        TABULON_VERIFY_LINT(written);
        TABULON_PYTHON(again, QStringLiteral(R"PY(
import sys, openpyxl
g = openpyxl.load_workbook(sys.argv[1]).security
print(g.lockStructure, g.workbookPassword, g.lockRevision, g.revisionsPassword)
)PY"), {written});
        QCOMPARE(again.output.trimmed(), back);
    }
};

QTEST_MAIN(TestSaveAs)
#include "tst_saveas.moc"

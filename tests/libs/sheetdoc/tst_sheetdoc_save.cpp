// Saving csv and xlsx documents, and converting an xls workbook to xlsx.
#include "sheetdoctest.h"
#include "sheetdoc_list.h"
#include "sheetdoc_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using SheetDocTest::ErrorLog;

namespace {

const char *FixtureScript = R"(
import sys, datetime, shutil, xlwt
d = sys.argv[1]
x = xlwt.Workbook()
s = x.add_sheet("Data")
s.write_merge(0, 0, 0, 2, "Title", xlwt.easyxf("font: bold on; align: horiz center"))
s.write(1, 0, "名称")
s.write(1, 1, 12.5)
s.write(1, 2, datetime.date(2023, 5, 1), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
s.write(2, 0, "red on yellow", xlwt.easyxf("font: colour red; pattern: pattern solid, fore_colour yellow"))
s.write_merge(3, 4, 0, 1, "m")
s.row(1).height_mismatch = True
s.row(1).height = 600
s.col(1).width = 256 * 20
t = x.add_sheet("Second")
t.write(0, 0, "x")
t.write(1, 1, True)
x.save(d + "/convert.xls")
shutil.copy(d + "/convert.xls", d + "/xlsinside.xlsx")
x = xlwt.Workbook()
for name, state in (("Shown", 0), ("Hidden", 1), ("Deep", 2)):
    s = x.add_sheet(name)
    s.write(0, 0, name)
    s.visibility = state
x.save(d + "/states.xls")
)";

} // namespace

class TestSheetDocSave : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

private:
    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Runs a Python file of the xls test data as a script: the lines it prints, or its errors as the only line
    // when it fails (so a failed run never passes for a quiet one).
    static QStringList runXlsScript(const QString &script, const QStringList &args)
    {
        const QString launcher = QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                                "runpy.run_path(sys.argv[0], run_name='__main__')\n");
        const TestSupport::ProcessResult run = TestSupport::runPython(
            launcher, QStringList{TestSupport::testDataDir() + QStringLiteral("/xls/") + script} + args);
        if (!run.ok())
            return {QStringLiteral("failed: ") + run.errors};
        return run.output.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        const QString error = makeFixtures(FixtureScript);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The xls reader's xlwt fixtures: numfmt.xls and numfmt1904.xls.
        TABULON_PYTHON(made,
                       QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                      "runpy.run_path(sys.argv[0], run_name='__main__')\n"),
                       {TestSupport::testDataDir() + QStringLiteral("/xls/make_xlwt.py"), m_dir.path()});
    }

    void convertXls()
    {
        const QString out = path("out.XLSX");
        SheetDoc doc(path("convert.xls"));
        ErrorLog errors(&doc);
        QVERIFY(doc.openSheet(1));
        QVERIFY(doc.saveAs(out));
        QVERIFY(errors.messages().isEmpty());
        QCOMPARE(doc.realSuff(), QStringLiteral("xlsx"));
        QCOMPARE(doc.m_sheetIndex, 1);
        QCOMPARE(doc.m_fileName, QStringLiteral("out.xlsx"));
        QCOMPARE(doc.m_baseName, QStringLiteral("out"));
        QCOMPARE(doc.m_filePath, out);
        QCOMPARE(doc.m_sheetCount, 2);
        QCOMPARE(doc.m_rows, 2);
        QCOMPARE(doc.m_cols, 2);
        QVERIFY(!doc.m_xlsBook);
        QCOMPARE(doc.readText(2, 2), QStringLiteral("true"));

        SHEETDOC_READ_BACK(book, out,
                           "d = wb['Data']\n"
                           "print(json.dumps({'names': wb.sheetnames, 'active': wb.active.title,\n"
                           " 'title': d['A1'].value, 'titleBold': d['A1'].font.b, 'name': d['A2'].value,\n"
                           " 'number': d['B2'].value, 'date': str(d['C2'].value), 'dateType': d['C2'].data_type,\n"
                           " 'red': rgb(d['A3'].font.color), 'yellow': rgb(d['A3'].fill.fgColor),\n"
                           " 'border': d['B2'].border.left.style, 'dateFormat': d['C2'].number_format,\n"
                           " 'merges': sorted(str(r) for r in d.merged_cells.ranges),\n"
                           " 'height': d.row_dimensions[2].height, 'width': d.column_dimensions['B'].width,\n"
                           " 'second': wb['Second']['A1'].value, 'bool': wb['Second']['B2'].value}))");
        QCOMPARE(book.value("names").toVariant().toStringList(), QStringList({"Data", "Second"}));
        QCOMPARE(book.value("active").toString(), QStringLiteral("Second"));
        QCOMPARE(book.value("title").toString(), QStringLiteral("Title"));
        QVERIFY(book.value("titleBold").toBool());
        QCOMPARE(book.value("name").toString(), QStringLiteral("名称"));
        QCOMPARE(book.value("number").toDouble(), 12.5);
        QCOMPARE(book.value("date").toString(), QStringLiteral("2023-05-01 00:00:00"));
        QCOMPARE(book.value("dateType").toString(), QStringLiteral("d"));
        QCOMPARE(book.value("dateFormat").toString(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(book.value("red").toString(), QStringLiteral("FF0000"));
        QCOMPARE(book.value("yellow").toString(), QStringLiteral("FFFF00"));
        QVERIFY(book.value("border").isNull()); // the cell's XF has no border
        QCOMPARE(book.value("merges").toVariant().toStringList(), QStringList({"A1:C1", "A4:B5"}));
        QCOMPARE(book.value("height").toDouble(), 30.0);
        QCOMPARE(book.value("width").toDouble(), 20.0);
        QCOMPARE(book.value("second").toString(), QStringLiteral("x"));
        QVERIFY(book.value("bool").toBool());

        // From now on the document is that xlsx file.
        QVERIFY(doc.write(3, 3, QStringLiteral("later"), doc.m_bodyFormat));
        QVERIFY(doc.save());
        SheetDoc reopened(out);
        QVERIFY(reopened.openSheet(QStringLiteral("Second")));
        QCOMPARE(reopened.readText(3, 3), QStringLiteral("later"));
    }

    // Hidden and very hidden xls sheets are listed as such and stay so in the converted workbook.
    void xlsSheetStates()
    {
        SheetDoc doc(path("states.xls"));
        QCOMPARE(doc.sheetCount(), 3);
        QCOMPARE(QVector<bool>({doc.sheetVisible(0), doc.sheetVisible(1), doc.sheetVisible(2)}),
                 QVector<bool>({true, false, false}));
        QCOMPARE(doc.visibleSheetCount(), 1);
        QCOMPARE(doc.hideSheetCount(), 1); // very hidden is not hidden
        QVector<SheetDocList::Sheet> listed;
        QVERIFY(SheetDocList::listSheets(path("states.xls"), QStringLiteral("UTF-8"), QStringLiteral(","), &listed));
        QCOMPARE(listed.size(), 3);
        QCOMPARE(QVector<bool>({listed[0].visible, listed[1].visible, listed[2].visible}),
                 QVector<bool>({true, false, false}));
        const QString out = path("states.xlsx");
        QVERIFY(doc.saveAs(out));
        QVERIFY(!doc.sheetVisible(1));
        SHEETDOC_READ_BACK(book, out, "print(json.dumps({'states': [ws.sheet_state for ws in wb.worksheets]}))");
        QCOMPARE(book.value("states").toVariant().toStringList(), QStringList({"visible", "hidden", "veryHidden"}));
    }

    // Numbers with a date or time format read as dates, as in xlsx; every number format, the built-in ids
    // included, comes along into the converted workbook; cells without borders or fills get none, and numbers
    // keep their general (right) alignment.
    void xlsNumberFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("1900") << "numfmt.xls";
        QTest::newRow("1904") << "numfmt1904.xls";
    }

    void xlsNumberFormats()
    {
        QFETCH(QString, file);
        SheetDoc doc(path(file));
        QVERIFY(doc.openSheet(0));
        const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
        const QVariantList expected = {day,
                                       QDateTime(QDate(2024, 3, 1), QTime(8, 30)),
                                       QDateTime(QDate(1900, 1, 1), QTime(8, 30)),
                                       day,
                                       0.125,
                                       1234.5,
                                       12.5,
                                       day,
                                       3.0};
        for (int row = 1; row <= expected.size(); ++row)
            QCOMPARE(doc.read(row, 1, Qt::DisplayRole), expected.at(row - 1));
        QCOMPARE(doc.readText(3, 1), QStringLiteral("08:30:00"));
        SHEETDOC_COMPARE_ROLE(doc.read(5, 1, Qt::TextAlignmentRole), QVariant(unsigned(Qt::AlignRight | Qt::AlignBottom)));

        const QString out = path(file + QStringLiteral(".xlsx"));
        QVERIFY(doc.saveAs(out));
        SHEETDOC_READ_BACK(book, out,
                           "import datetime\n"
                           "from openpyxl.utils.datetime import to_excel\n"
                           "ws = wb.active\n"
                           "def shown(v):\n"
                           "    return v.isoformat() if isinstance(v, (datetime.datetime, datetime.time)) else v\n"
                           "cells = [ws.cell(r, 1) for r in range(1, 10)]\n"
                           "print(json.dumps({'values': [shown(c.value) for c in cells],\n"
                           " 'formats': [c.number_format for c in cells], 'ids': [c._style.numFmtId for c in cells],\n"
                           " 'borders': [c.border.left.style for c in cells] + [ws['B1'].border.left.style],\n"
                           " 'fills': [c.fill.patternType for c in cells] + [ws['B1'].fill.patternType],\n"
                           " 'h': [c.alignment.horizontal for c in cells], 'epoch': wb.epoch.year}))");
        QCOMPARE(book.value("values").toVariant().toList(),
                 QVariantList({"2024-03-01T00:00:00", "2024-03-01T08:30:00", "08:30:00", "2024-03-01T00:00:00", 0.125,
                               1234.5, 12.5, file.contains(QLatin1String("1904")) ? 43890 : 45352, 3}));
        const QStringList formats = book.value("formats").toVariant().toStringList();
        QCOMPARE(formats.mid(0, 3), QStringList({"yyyy-mm-dd", "yyyy-mm-dd hh:mm", "h:mm:ss"}));
        QCOMPARE(formats.mid(4, 3), QStringList({"0.00%", "#,##0.00", "\"Total \"0.0"}));
        const QVariantList ids = book.value("ids").toVariant().toList();
        QCOMPARE(ids.at(3).toInt(), 14);
        QCOMPARE(ids.at(7).toInt(), 31); // the CJK long date, known by its id
        QCOMPARE(ids.at(8).toInt(), 0);
        for (const QVariant &border : book.value("borders").toVariant().toList())
            QVERIFY(border.isNull());
        for (const QVariant &fill : book.value("fills").toVariant().toList())
            QVERIFY(fill.isNull());
        for (const QVariant &horizontal : book.value("h").toVariant().toList())
            QVERIFY2(horizontal.isNull() || horizontal.toString() == QLatin1String("general"),
                     qPrintable(horizontal.toString()));
        QCOMPARE(book.value("epoch").toInt(), file.contains(QLatin1String("1904")) ? 1904 : 1899);
    }

    void convertWithoutOpenSheetLeavesTheLastOpen()
    {
        const QString out = path("last.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"Old"})); // replaced, not added to
        SheetDoc doc(path("convert.xls"));
        QVERIFY(!doc.xls_to_xlsx(path("last.xls")));
        QVERIFY(doc.xls_to_xlsx(out));
        QCOMPARE(doc.m_sheetIndex, 1);
        QCOMPARE(doc.m_fileType, 1);
        QVERIFY(!doc.xls_to_xlsx(out)); // an xlsx document now
        SHEETDOC_READ_BACK(book, out, "print(json.dumps({'names': wb.sheetnames}))");
        QCOMPARE(book.value("names").toVariant().toStringList(), QStringList({"Data", "Second"}));
    }

    // A chart sheet between two worksheets of an xls: the worksheets are converted, the chart sheet is named in a
    // warning as left out.
    void convertNamesTheChartSheetItLeavesOut()
    {
        QCOMPARE(runXlsScript(QStringLiteral("make_crafted.py"), {path(QString())}), QStringList());
        const QString out = path("charted.xlsx");
        SheetDoc doc(path("chartsheet.xls"));
        QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
        QVERIFY(doc.xls_to_xlsx(out));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.at(0).at(0).toString(),
                 QStringLiteral("<%1>的图表工作表<Chart>无法转换，已略过").arg(path("chartsheet.xls")));
        TABULON_VERIFY_LINT(out);
        SHEETDOC_READ_BACK(book, out, "print(json.dumps({'names': wb.sheetnames, 'last': wb['Last']['A1'].value}))");
        QCOMPARE(book.value("names").toVariant().toStringList(), QStringList({"First", "Last"}));
        QCOMPARE(book.value("last").toString(), QStringLiteral("last"));
    }

    // Chart sheets of the common kinds are built in their places (first, between sheets, one after another), shown
    // or hidden as they were, their series reading the converted sheet; the surface chart sheet is named. The sheet
    // left open keeps its name.
    void convertBuildsChartSheets()
    {
        QCOMPARE(runXlsScript(QStringLiteral("make_chartsheets.py"), {path(QString())}), QStringList());
        const QString in = path("chartsheets.xls"), out = path("chartsheets.xlsx");
        SheetDoc doc(in);
        QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
        QVERIFY(doc.xls_to_xlsx(out));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("<%1>的图表工作表<曲面>无法转换，已略过").arg(in));
        QCOMPARE(doc.sheetName(doc.m_sheetIndex), QStringLiteral("Plain"));
        TABULON_VERIFY_LINT(out);
        QCOMPARE(runXlsScript(QStringLiteral("xlsx_chartsheets.py"), {out}),
                 QStringList({"chart 趋势 visible lineChart", "series None 'Data'!$C$2:$C$5 'Data'!$A$2:$A$5",
                              "sheet Data", "chart 柱形图 visible barChart col 销量",
                              "series 'Data'!$B$1 'Data'!$B$2:$B$5 'Data'!$A$2:$A$5",
                              "series 'Data'!$C$1 'Data'!$C$2:$C$5 'Data'!$A$2:$A$5", "sheet Plain",
                              "chart 饼图 hidden pieChart", "series 份额 'Data'!$B$2:$B$5 'Data'!$A$2:$A$5",
                              "chart 面积 visible areaChart", "series None 'Data'!$B$2:$B$5 'Data'!$A$2:$A$5"}));
    }

    // Formulas of a LibreOffice-made xls (make_lo_unread.py) the reader cannot carry as they are: an array formula
    // stays an array formula over its range, an error constant as the whole formula stays a formula with its
    // error result; one reading a defined name (which the copy does not hold) keeps its stored result of its kind,
    // an error as that error, and is named. Never the text of an error in place of the error or the formula.
    void convertKeepsFormulasAndErrors()
    {
        const QString in = QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-unread.xls"));
        const QString out = path("unread.xlsx");
        SheetDoc doc(in);
        QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
        QVERIFY(doc.xls_to_xlsx(out));
        QStringList named;
        for (const QList<QVariant> &warning : std::as_const(warnings))
            named << warning.at(0).toString();
        SHEETDOC_READ_BACK(book, out,
                           "s = wb['Data']\n"
                           "v = openpyxl.load_workbook(sys.argv[1], data_only=True)['Data']\n"
                           "cells = []\n"
                           "for r in range(1, 10):\n"
                           "    c = s.cell(r, 1)\n"
                           "    a = s.formula_attributes.get(c.coordinate, {})\n"
                           "    cells.append('%s %s %s %s | %s %s' % (c.coordinate, c.value, a.get('t', ''), a.get('ref', ''),\n"
                           "                 v.cell(r, 1).value, v.cell(r, 1).data_type))\n"
                           "print(json.dumps({'cells': cells}))");
        QCOMPARE(book.value("cells").toVariant().toStringList(),
                 QStringList({"A1 =#N/A   | #NAME? e", "A2 =#N/A   | #NAME? e", "A3 =MDETERM(B10:D12)   | #VALUE! e",
                              "A4 =MDETERM(B10:D12) array A4 | #VALUE! e", "A5 =B10:B11&\"x\" array A5:A6 | 0 n",
                              "A6 0   | 0 n", "A7 =SUM(B1:B2)   | 3 n", "A8 2   | 2 n", "A9 #DIV/0!   | #DIV/0! e"}));
        const QString line = QStringLiteral("<%1>的工作表<Data>中%2的公式无法转换，已保留其结果");
        QCOMPARE(named, QStringList({line.arg(in, "A8"), line.arg(in, "A9")}));
    }

    void existingTargetGoesToTheTrash()
    {
        const QString out = path("taken.xlsx");
        writeFile(out, "an older file");
        SheetDoc doc(path("convert.xls"));
        QVERIFY(doc.saveAs(out));
        TABULON_VERIFY_LINT(out);
        const QString trashed = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/taken.xlsx");
        QCOMPARE(readFile(trashed), QByteArray("an older file"));
    }

    void trashRefusalIsReported()
    {
        const QString out = path("stuck.xlsx");
        writeFile(out, "cannot be moved");
        // The program's way to the recycle bin refuses the old file.
        FileReplace::setTrash([](const QString &) { return false; });
        SheetDoc doc(path("convert.xls"));
        ErrorLog errors(&doc);
        const bool saved = doc.saveAs(out);
        FileReplace::setTrash(nullptr);
        QVERIFY(!saved);
        QCOMPARE(errors.messages(), QStringList{QStringLiteral("另存失败(文件已存在且被占用中)：") + doc.m_filePath});
        QCOMPARE(readFile(out), QByteArray("cannot be moved"));
        QCOMPARE(doc.m_fileType, 2);
        QCOMPARE(QDir(QFileInfo(out).path()).entryList({QStringLiteral(".~stuck*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void saveRefusals()
    {
        SheetDoc xls(path("convert.xls"));
        ErrorLog xlsErrors(&xls);
        QVERIFY(!xls.saveAs(path("converted.xls"))); // only xlsx can be written
        QVERIFY(!QFileInfo::exists(path("converted.xls")));
        QVERIFY(xlsErrors.messages().isEmpty());
        QVERIFY(!xls.save());
        QCOMPARE(xlsErrors.messages(), QStringList{"xls格式不支持保存：convert.xls"});

        // An xls workbook under an xlsx name keeps its first, empty xlsx document and cannot be converted.
        SheetDoc misnamed(path("xlsinside.xlsx"));
        ErrorLog misnamedErrors(&misnamed);
        QCOMPARE(misnamed.m_fileType, 2);
        QVERIFY(!misnamed.saveAs(path("misnamed-out.xlsx")));
        QVERIFY(misnamedErrors.messages().isEmpty());

        // A csv document cannot be saved elsewhere, and that must not cost the file already there.
        const QString kept = path("kept.xlsx");
        writeFile(kept, "keep me");
        SheetDoc csv(path("table.csv"));
        QVERIFY(!csv.saveAs(kept));
        QCOMPARE(readFile(kept), QByteArray("keep me"));

        SheetDoc none(path("notes.txt"));
        ErrorLog noneErrors(&none);
        QVERIFY(!none.save());
        QVERIFY(!none.saveAs(kept));
        QCOMPARE(readFile(kept), QByteArray("keep me"));
        QVERIFY(noneErrors.messages().isEmpty());
    }

    // A save stores the new results of the formulas that read a changed cell; every other result is written as
    // the file held it, whatever the evaluator would make of it.
    void changedInputsRefreshResults()
    {
        const QString source = path("results.xlsx"), saved = path("results-saved.xlsx");
        {
            Xlsx::Document doc;
            doc.addSheet("Data");
            Xlsx::Worksheet *sheet = doc.currentWorksheet();
            for (int r = 1; r <= 5; ++r) {
                sheet->write(r, 1, QString(QChar('a' + r - 1)));
                sheet->write(r, 2, 10.0 * r);
            }
            sheet->write(7, 2, 1.0);
            sheet->writeFormula(1, 4, Xlsx::CellFormula("SUM(B1:B5)"), Xlsx::Format(), 150.0);
            sheet->writeFormula(2, 4, Xlsx::CellFormula("VLOOKUP(\"c\",A1:B5,2,FALSE)"), Xlsx::Format(), 30.0);
            sheet->writeFormula(3, 4, Xlsx::CellFormula("SUMIF(A1:A5,\"<>b\",B1:B5)"), Xlsx::Format(), 130.0);
            // Not what the evaluator computes: only a change of B7 may replace it.
            sheet->writeFormula(4, 4, Xlsx::CellFormula("B7/3"), Xlsx::Format(), 0.33333333333333298);
            QVERIFY(doc.saveAs(source));
        }
        SheetDoc doc(source);
        QVERIFY(doc.openSheet(0));
        QVERIFY(doc.write(3, 2, 300.0));
        QVERIFY(doc.saveAs(saved));
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, re, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[2], data_only=True)["Data"]
print([ws.cell(r, 4).value for r in (1, 2, 3)])
def v(path):
    xml = zipfile.ZipFile(path).read("xl/worksheets/sheet1.xml").decode()
    return re.search(r'<c r="D4"[^>]*>.*?<v>([^<]*)</v>', xml).group(1)
print(v(sys.argv[1]) == v(sys.argv[2]), v(sys.argv[2]))
)"), {source, saved});
        const QStringList lines = read.output.trimmed().split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("[420, 300, 400]"));
        QVERIFY2(lines.value(1).startsWith("True"), qPrintable(lines.value(1)));
    }

    // A changed input of formulas the evaluator cannot compute (an unknown function): their results stay, the saved
    // workbook asks to be calculated on opening, and a warning names the cells; a save that changed nothing they
    // read says nothing.
    void staleResultsNamed()
    {
        const QString source = path("stale.xlsx");
        QVERIFY(TestSupport::runDataScript(QStringLiteral("office/stored_results.py"), {QStringLiteral("stale"), source})
                    .ok());
        for (const bool changeInput : {false, true}) {
            SheetDoc doc(source);
            QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
            QVERIFY(doc.openSheet(0));
            QVERIFY(doc.write(changeInput ? 2 : 3, changeInput ? 4 : 1, changeInput ? QVariant("abc") : QVariant(4.0)));
            const QString saved = path(changeInput ? "stale-d2.xlsx" : "stale-a3.xlsx");
            QVERIFY(doc.saveAs(saved));
            QStringList said;
            for (const QList<QVariant> &warning : warnings)
                said << warning.at(0).toString();
            QCOMPARE(said, changeInput ? QStringList{"【stale.xlsx】的公式无法计算，结果可能已过期：Sheet1!E2"}
                                       : QStringList());
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
sheet = z.read("xl/worksheets/sheet1.xml").decode()
calc = re.search(r"<calcPr[^>]*>", z.read("xl/workbook.xml").decode())
print(re.search(r'<c r="E2"[^>]*>.*?<v>([^<]*)</v>', sheet).group(1), "fullCalcOnLoad" in (calc.group(0) if calc else ""))
)"), {saved});
            QCOMPARE(read.output.trimmed().left(2), QStringLiteral("ab"));
            if (changeInput)
                QCOMPARE(read.output.trimmed(), QStringLiteral("ab True"));
        }
    }

    // Texts that spell nan or inf read as texts; a number that is nan or infinite is refused by the save, with the
    // cell named, and the file already there stays as it was.
    void nonFiniteNumbers()
    {
        const QString source = path("nan.xlsx"), target = path("nan-saved.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for r, text in enumerate(["nan", "NaN", "inf", "-inf", "Infinity"], 1):
    ws.cell(r, 1, text)
ws.cell(1, 2, 1.5)
wb.save(sys.argv[1])
)"), {source});
        SheetDoc doc(source);
        ErrorLog errors(&doc);
        QVERIFY(doc.openSheet(0));
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(doc.read(r, 1).userType(), int(QMetaType::QString));
        QCOMPARE(doc.read(1, 1), QVariant("nan"));
        writeFile(target, "keep me");
        QVERIFY(doc.write(2, 2, std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!doc.saveAs(target));
        QCOMPARE(readFile(target), QByteArray("keep me"));
        QCOMPARE(errors.messages().size(), 1);
        QVERIFY2(errors.messages().constFirst().contains("Sheet!B2"), qPrintable(errors.messages().constFirst()));
        QVERIFY(doc.write(2, 2, 2.5));
        QVERIFY(doc.saveAs(target));
        TABULON_VERIFY_LINT(target);
    }

    void csvRoundTrip_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("expectedStart");

        QTest::newRow("GBK comma") << "GBK" << "," << QTextCodec::codecForName("GBK")->fromUnicode("名称,");
        QTest::newRow("UTF-8 semicolon") << "UTF-8" << ";" << QByteArray("名称;");
        QTest::newRow("UTF-8 tab") << "UTF-8" << "\t" << QByteArray("名称\t");
        QTest::newRow("UTF-16LE pipe") << "UTF-16LE" << "|" << QByteArray::fromHex("0d54f0797c00"); // 名称|
    }

    // Fields holding the separator, quotes or line breaks read back as they were written.
    void csvRoundTrip()
    {
        QFETCH(QString, codec);
        QFETCH(QString, separator);
        QFETCH(QByteArray, expectedStart);

        const QList<QStringList> rows = {
            {"名称", "a,b", "say \"hi\""},
            {"two\nlines", " padded ", ""},
            {"a;b", "tab\there", "pipe|here"},
        };
        const QString file = path(QStringLiteral("round-%1.csv").arg(QTest::currentDataTag()).replace(' ', '-'));
        {
            SheetDoc doc(file, nullptr, codec, separator);
            QVERIFY(doc.openSheet(0));
            for (const QStringList &row : rows)
                doc.m_csvData.addRow(row);
            QVERIFY(doc.save());
        }
        const QByteArray bytes = readFile(file);
        QVERIFY2(bytes.startsWith(expectedStart), bytes.left(12).toHex().constData()); // the codec asked for, no mark
        SheetDoc again(file, nullptr, codec, separator);
        QVERIFY(again.openSheet(0));
        QCOMPARE(again.m_rows, 3);
        QCOMPARE(again.m_cols, 3);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(again.readText(r + 1, c + 1), rows.at(r).at(c));
    }

    void csvSavedAsItWasRead_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("usedCodec");
        QTest::addColumn<bool>("fellBack");

        const QString text = QStringLiteral("名称,café 😀 €\r\n");
        QTest::newRow("UTF-8 with mark under GBK") << "GBK" << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8" << false;
        QTest::newRow("UTF-8 without mark under GBK") << "GBK" << text.toUtf8() << "UTF-8" << true;
        QTest::newRow("GBK under UTF-8") << "UTF-8"
                                         << QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("订单号,金额\r\n"))
                                         << "GBK" << true;
        QTest::newRow("GBK as configured") << "GBK"
                                           << QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("订单号,金额\r\n"))
                                           << "GBK" << false;
    }

    // A csv file comes back in the encoding it was read in, mark included, and the document says which one.
    void csvSavedAsItWasRead()
    {
        QFETCH(QString, configured);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, usedCodec);
        QFETCH(bool, fellBack);

        const QString file = path(QStringLiteral("as-read-%1.csv").arg(QTest::currentDataTag()).replace(' ', '-'));
        writeFile(file, bytes);
        SheetDoc doc(file, nullptr, configured, QStringLiteral(","));
        QStringList warnings;
        QObject::connect(&doc, &SheetDoc::signExcelWarning, [&warnings](const QString &text) { warnings << text; });
        QVERIFY(doc.openSheet(0));
        QCOMPARE(QTextCodec::codecForName(doc.csvCodecUsed().toLatin1()), QTextCodec::codecForName(usedCodec.toLatin1()));
        QCOMPARE(doc.csvFellBack(), fellBack);
        // The log of the task that reads it says which encoding was used when the configured one did not fit.
        const QString told = QStringLiteral("【%1】不是%2编码，已按%3编码读取")
                                 .arg(QFileInfo(file).fileName(), configured, doc.csvCodecUsed());
        QCOMPARE(warnings, fellBack ? QStringList{told} : QStringList());
        QVERIFY(doc.save());
        QCOMPARE(readFile(file), bytes);
    }

    // Text the file's codec cannot hold fails the save with the reason; the file keeps what it had.
    void csvUnencodableTextFailsTheSave()
    {
        const QString file = path(QStringLiteral("unencodable.csv"));
        const QByteArray bytes = QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("订单号,金额\r\n"));
        writeFile(file, bytes);
        SheetDoc doc(file, nullptr, QStringLiteral("GBK"), QStringLiteral(","));
        ErrorLog errors(&doc);
        QVERIFY(doc.openSheet(0));
        doc.m_csvData.addRow(QStringList{QStringLiteral("😀"), QStringLiteral("1")});
        QVERIFY(!doc.save());
        QCOMPARE(readFile(file), bytes);
        QCOMPARE(errors.messages().size(), 1);
        QVERIFY2(errors.messages().first().startsWith(QStringLiteral("保存失败：") + file), qPrintable(errors.messages().first()));
        QVERIFY(!errors.messages().first().contains(QLatin1Char('?')));
    }

    void csvUnreadable()
    {
        SheetDoc doc(path("convert.xls").replace(".xls", ".csv"), nullptr, "no such codec", ",");
        ErrorLog errors(&doc);
        writeFile(doc.m_filePath, "a,b\r\n");
        QVERIFY(!doc.openSheet(0));
        QCOMPARE(doc.m_sheetIndex, -1);
        QVERIFY(errors.messages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSheetDocSave)
#include "tst_sheetdoc_save.moc"

// An xlsx workbook's pictures and comments written into an xls file: xlrd reads the cells and the notes, the
// picture store holds each image's bytes, and what the format cannot take (a chart, a shape) is named: it refuses
// the save unless the caller lets it go on without them.
#include "sheetdoc_xls.h"
#include "testsupport.h"
#include "xls.h"
#include "xlsxdocument.h"
#include "xlsxsheetobjects.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A workbook as openpyxl writes it: texts users keep ("00123", "nan"), a PNG picture, a GIF picture, two comments,
// and, when asked, a column chart over the data. Prints the sha1 of the PNG's bytes.
const char *const makeBook = R"PY(
import io, sys, hashlib, openpyxl
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.chart import BarChart, Reference
from PIL import Image as Pil
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
ws['A1'] = '00123'; ws['B1'] = 'nan'; ws['A2'] = 5; ws['A3'] = 7
ws['A1'].comment = Comment('第一行\n第二行', '张三')
ws['C4'].comment = Comment('plain', 'Ann')
png = io.BytesIO(); Pil.new('RGB', (9, 4), (10, 120, 200)).save(png, 'PNG')
gif = io.BytesIO(); Pil.new('RGB', (3, 3), (250, 250, 0)).save(gif, 'GIF')
picture = Image(io.BytesIO(png.getvalue())); picture.anchor = 'C2'; ws.add_image(picture)
other = Image(io.BytesIO(gif.getvalue())); other.anchor = 'E6'; ws.add_image(other)
if sys.argv[2] == 'chart':
    chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=2, max_row=3)); ws.add_chart(chart, 'H2')
wb.save(sys.argv[1])
print(hashlib.sha1(png.getvalue()).hexdigest())
)PY";

// Gives formulas of an openpyxl workbook's first sheet the results the suites would have stored: each pair of
// arguments after the path is a text of the sheet's XML and what replaces it.
const char *const storeResults = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1]); parts = {n: z.read(n) for n in z.namelist()}; z.close()
xml = parts['xl/worksheets/sheet1.xml'].decode()
for old, new in zip(sys.argv[2::2], sys.argv[3::2]): xml = xml.replace(old, new)
parts['xl/worksheets/sheet1.xml'] = xml.encode()
with zipfile.ZipFile(sys.argv[1], 'w') as out:
    for n, b in parts.items(): out.writestr(n, b)
)PY";

QString objectLines(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {path});
    return read.ok() ? read.output.trimmed() : read.errors;
}

} // namespace

class XlsxToXlsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void picturesAndComments_data()
    {
        QTest::addColumn<bool>("chart");
        QTest::addColumn<bool>("goOn"); // the caller takes what is left out
        QTest::newRow("pictures and comments") << false << false;
        QTest::newRow("with a chart, refused") << true << false;
        QTest::newRow("with a chart, left out") << true << true;
    }
    void picturesAndComments()
    {
        QFETCH(bool, chart);
        QFETCH(bool, goOn);
        const QString source = m_dir.filePath(QStringLiteral("objects.xlsx"));
        TABULON_PYTHON(made, QString::fromUtf8(makeBook), {source, chart ? QStringLiteral("chart") : QString()});
        const QString pngSha1 = made.output.trimmed();
        Xlsx::Document document(source);
        auto *sheet = dynamic_cast<Xlsx::Worksheet *>(document.workbook()->sheet(0));
        QVERIFY(sheet);
        QVERIFY(Xlsx::addNote(sheet, 7, 2, QStringLiteral("Bo"), QStringLiteral("shown"), true));

        const QString target = m_dir.filePath(QStringLiteral("objects.xls"));
        QFile::remove(target);
        QString reason;
        QStringList leftOut;
        const bool saved = SheetDocXls::xlsx_to_xls(document, target, &reason, {}, {}, {}, {}, nullptr, QString(),
                                                    goOn ? &leftOut : nullptr);
        if (chart && !goOn) {
            QVERIFY(!saved);
            QCOMPARE(reason, QStringLiteral("【数据】中的图表无法写成xls"));
            QVERIFY(!QFile::exists(target));
            return;
        }
        QVERIFY2(saved, qPrintable(reason));
        QCOMPARE(leftOut, chart ? QStringList{QStringLiteral("【数据】中的图表")} : QStringList());
        const QStringList lines = objectLines(target).split(QLatin1Char('\n'));
        const QStringList expected = {
            QStringLiteral("cell 0 0 0 '00123'"),
            QStringLiteral("cell 0 0 1 'nan'"),
            QStringLiteral("cell 0 1 0 5.0"),
            QStringLiteral("cell 0 2 0 7.0"),
            QStringLiteral("note 0 0 0 0 张三|'第一行\\n第二行'"),
            QStringLiteral("note 0 3 2 0 Ann|'plain'"),
            QStringLiteral("note 0 6 1 1 Bo|'shown'"),
        };
        QCOMPARE(lines.mid(0, expected.size()), expected);
        // The PNG as it was, the GIF turned into a PNG.
        QCOMPARE(lines.size(), expected.size() + 2);
        QCOMPARE(lines.at(expected.size()), QStringLiteral("blip 6 1 ") + pngSha1);
        QVERIFY2(lines.at(expected.size() + 1).startsWith(QLatin1String("blip 6 1 ")), qPrintable(lines.last()));
    }

    // The workbook's defined names go into the xls, and formulas using them are written; a name the format cannot
    // hold (one pointing into another workbook) refuses the save, or is named and left out.
    void definedNames_data()
    {
        QTest::addColumn<bool>("external");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("names") << false << false;
        QTest::newRow("a name into another workbook, refused") << true << false;
        QTest::newRow("a name into another workbook, left out") << true << true;
    }
    void definedNames()
    {
        QFETCH(bool, external);
        QFETCH(bool, goOn);
        const QString source = m_dir.filePath(QStringLiteral("names.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'
lists = wb.create_sheet('Lists')
for r, v in enumerate([3, 4, 5], start=2): lists.cell(r, 2, v)
ws['A1'] = '=SUM(opts)'; ws['A2'] = '=rate*2'
wb.defined_names.append(DefinedName('opts', attr_text='Lists!$B$2:$B$4'))
wb.defined_names.append(DefinedName('rate', attr_text='Lists!$B$2', localSheetId=0))
if sys.argv[2] == 'external':
    wb.defined_names.append(DefinedName('far', attr_text='[1]Sheet1!$A$1'))
wb.save(sys.argv[1])
)PY"), {source, external ? QStringLiteral("external") : QString()});
        Xlsx::Document document(source);
        const QString target = m_dir.filePath(QStringLiteral("names.xls"));
        QFile::remove(target);
        QString reason;
        QStringList leftOut;
        const bool saved = SheetDocXls::xlsx_to_xls(document, target, &reason, {}, {}, {}, {}, nullptr, QString(),
                                                    goOn ? &leftOut : nullptr);
        if (external && !goOn) {
            QVERIFY(!saved);
            QCOMPARE(reason, QStringLiteral("名称far无法写成xls"));
            return;
        }
        QVERIFY2(saved, qPrintable(reason));
        QCOMPARE(leftOut, external ? QStringList{QStringLiteral("名称far")} : QStringList());
        TABULON_PYTHON(read, QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                                            "print(sorted((n.name, n.scope, n.result.text) for n in b.name_obj_list))\n"),
                       {target});
        QCOMPARE(read.output.trimmed(),
                 QStringLiteral("[('opts', -1, 'Lists!$B$2:$B$4'), ('rate', 0, 'Lists!$B$2')]"));
        const TestSupport::ProcessResult formulas =
            TestSupport::runDataScript(QStringLiteral("xls/xlrd_formulas.py"), {target});
        QVERIFY2(formulas.output.contains(QStringLiteral("SUM(opts)")) && formulas.output.contains(QStringLiteral("rate*2")),
                 qPrintable(formulas.output + formulas.errors));
    }

    // Members of a shared formula, which store no text, are written each with its own form of the group's formula.
    void sharedFormulas()
    {
        const QString source = m_dir.filePath(QStringLiteral("shared.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, re, zipfile, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
for r in range(1, 4):
    ws.cell(r, 1, r * 10); ws.cell(r, 2, '=A%d*2' % r)
wb.save(sys.argv[1])
z = zipfile.ZipFile(sys.argv[1]); parts = {n: z.read(n) for n in z.namelist()}; z.close()
xml = parts['xl/worksheets/sheet1.xml'].decode()
xml = xml.replace('<f>A1*2</f>', '<f t="shared" ref="B1:B3" si="0">A1*2</f>')
xml = re.sub(r'<f>A[23]\*2</f>', '<f t="shared" si="0"/>', xml)
parts['xl/worksheets/sheet1.xml'] = xml.encode()
with zipfile.ZipFile(sys.argv[1], 'w') as out:
    for n, b in parts.items(): out.writestr(n, b)
)PY"), {source});
        Xlsx::Document document(source);
        const QString target = m_dir.filePath(QStringLiteral("shared.xls"));
        QString reason;
        QVERIFY2(SheetDocXls::xlsx_to_xls(document, target, &reason), qPrintable(reason));
        const TestSupport::ProcessResult formulas =
            TestSupport::runDataScript(QStringLiteral("xls/xlrd_formulas.py"), {target});
        QStringList texts;
        for (const QString &line : formulas.output.trimmed().split(QLatin1Char('\n')))
            texts << line.section(QLatin1Char(' '), -1);
        QCOMPARE(texts, QStringList({"A1*2.0", "A2*2.0", "A3*2.0"}));
    }

    // Formulas of an xlsx as the suites write them into xls: an array formula as one ARRAY record after its first
    // cell's FORMULA, each cell of its range holding its part of the result; later functions through hidden
    // function names ("_xlfn.STDEV.S"), with no add-in reference; a date under a locale-tagged format stays a
    // date. xlrd reads them so.
    void formulaForms()
    {
        const QString source = m_dir.filePath(QStringLiteral("forms.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws['A1'] = datetime.date(2024, 3, 5); ws['A1'].number_format = '[$-010409]dd-mmm-yyyy'
ws['A2'] = 2; ws['A3'] = 4
ws['B1'] = '=_xlfn.STDEV.S(A2:A3)'; ws['B2'] = '=IFERROR(A2/0,1)'
ws['C1'] = '=A2:A3*3'; ws.formula_attributes['C1'] = {'t': 'array', 'ref': 'C1:C2'}
wb.save(sys.argv[1])
)PY"), {source});
        TABULON_PYTHON(stored, QString::fromLatin1(storeResults),
                       {source, "A2:A3*3</f><v></v></c>", "A2:A3*3</f><v>6</v></c>", "1)</f><v></v></c></row>",
                        "1)</f><v>1</v></c><c r=\"C2\"><v>12</v></c></row>"});
        Xlsx::Document document(source);
        const QString target = m_dir.filePath(QStringLiteral("forms.xls"));
        QString reason;
        QVERIFY2(SheetDocXls::xlsx_to_xls(document, target, &reason), qPrintable(reason));
        const TestSupport::ProcessResult formulas =
            TestSupport::runDataScript(QStringLiteral("xls/xlrd_formulas.py"), {target});
        QCOMPARE(formulas.output.trimmed().split(QLatin1Char('\n')),
                 QStringList({"0 0 1 1 '' CALL_ADDIN(_xlfn.STDEV.S,A2:A3)", "0 0 2 2 6.0 SHARED FMLA at rowx=0 colx=2",
                              "0 1 1 2 1.0 CALL_ADDIN(_xlfn.IFERROR,A2/0.0,1.0)",
                              "0 1 2 2 12.0 SHARED FMLA at rowx=0 colx=2"}));
        const TestSupport::ProcessResult records =
            TestSupport::runDataScript(QStringLiteral("xls/xls_records.py"), {target});
        const QStringList lines = records.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^0 (0018|0023|01ae)"))),
                 QStringList({"0 01ae 01000104",
                              "0 0018 0b00000d02000000000000000000005f786c666e2e53544445562e531c1d",
                              "0 0018 0b00000d02000000000000000000005f786c666e2e49464552524f521c1d"}));
        // C1's FORMULA points at itself, the ARRAY after it holds A2:A3*3 over C1:C2 (an area of the array class).
        const int first = lines.indexOf(QStringLiteral("1 0006 0 2 05000100000200"));
        QVERIFY2(first >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.value(first + 1), QStringLiteral("1 0221 0000010002020200000000000d00650100020000c000c01e030005"));
        QVERIFY(lines.contains(QStringLiteral("1 0006 1 2 05000100000200")));
        TABULON_PYTHON(date, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                             "print(b.sheet_by_index(0).cell(0, 0))\n", {target});
        QCOMPARE(date.output.trimmed(), QStringLiteral("xldate:45356.0 (XF:21)"));
    }

    // A function the workbook's macros or another add-in define is called through a hidden function name, as the
    // suites store it: xlrd reads the cells with their stored results, and our reader gives the formula back.
    void userFunctions()
    {
        const QString source = m_dir.filePath(QStringLiteral("udf.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws['A1'] = 5; ws['B1'] = '=MYTAX(A1)+1'; ws['C1'] = '=SUM(A1,2)'
wb.save(sys.argv[1])
)PY"), {source});
        TABULON_PYTHON(stored, QString::fromLatin1(storeResults),
                       {source, "+1</f><v></v>", "+1</f><v>1.5</v>", "2)</f><v></v>", "2)</f><v>7</v>"});
        Xlsx::Document document(source);
        const QString target = m_dir.filePath(QStringLiteral("udf.xls"));
        QString reason;
        QVERIFY2(SheetDocXls::xlsx_to_xls(document, target, &reason), qPrintable(reason));
        const TestSupport::ProcessResult formulas =
            TestSupport::runDataScript(QStringLiteral("xls/xlrd_formulas.py"), {target});
        QCOMPARE(formulas.output.trimmed().split(QLatin1Char('\n')),
                 QStringList({"0 0 1 2 1.5 CALL_ADDIN(MYTAX,A1)+1.0", "0 0 2 2 7.0 SUM(A1,2.0)"}));
        // The name: hidden, a function, "MYTAX", its formula #NAME?.
        const TestSupport::ProcessResult records =
            TestSupport::runDataScript(QStringLiteral("xls/xls_records.py"), {target});
        QCOMPARE(records.output.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^0 0018"))),
                 QStringList({"0 0018 0b00000502000000000000000000004d595441581c1d"}));
        auto book = Xls::Workbook::open(QFile::encodeName(target).toStdString());
        QVERIFY(book);
        auto sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        std::string text, why;
        QVERIFY2(sheet->formula(0, 1, text, &why), why.c_str());
        QCOMPARE(QString::fromStdString(text), QStringLiteral("MYTAX(A1)+1"));
        QCOMPARE(sheet->cell(0, 1)->number, 1.5);
    }

    // References to tables become the ranges they name, on the table's sheet or another: a column's data, one
    // row's cell, the whole table, a range of columns, the header row (a text holding brackets left as it is). A
    // column the table does not have refuses the save, naming the cell.
    void tableReferences_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("resolved") << false;
        QTest::newRow("unknown column") << true;
    }
    void tableReferences()
    {
        QFETCH(bool, missing);
        const QString source = m_dir.filePath(QStringLiteral("tables.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['Code', 'Amount', 'Sum'])
for k, v in [('a', 3), ('b', 5), ('c', 9)]:
    ws.append([k, v])
for r in range(2, 5):
    ws.cell(r, 3, '=Sales[[#This Row],[Amount]]*2')
ws.add_table(Table(displayName='Sales', ref='A1:C4'))
other = wb.create_sheet('Other Sheet')
other['A1'] = '=SUM(Sales[Amount])'
other['A2'] = '=COUNTA(Sales[#All])'
other['A3'] = '=SUM(sales[[Amount]:[Sum]])'
other['A4'] = '=COUNTA(Sales[#Headers])&" [x]"'
if sys.argv[2] == 'missing':
    other['A5'] = '=SUM(Sales[Missing])'
wb.save(sys.argv[1])
)PY"), {source, missing ? QStringLiteral("missing") : QString()});
        Xlsx::Document document(source);
        const QString target = m_dir.filePath(QStringLiteral("tables.xls"));
        QFile::remove(target);
        QString reason;
        const bool saved = SheetDocXls::xlsx_to_xls(document, target, &reason);
        if (missing) {
            QVERIFY(!saved);
            QCOMPARE(reason, QStringLiteral("表格引用无法写成xls：【Other Sheet】A5"));
            return;
        }
        QVERIFY2(saved, qPrintable(reason));
        const TestSupport::ProcessResult formulas =
            TestSupport::runDataScript(QStringLiteral("xls/xlrd_formulas.py"), {target});
        QStringList texts;
        for (const QString &line : formulas.output.trimmed().split(QLatin1Char('\n')))
            texts << line.section(QLatin1Char(' '), 5);
        QCOMPARE(texts, QStringList({"$B$2*2.0", "$B$3*2.0", "$B$4*2.0", "SUM(S!$B$2:$B$4)", "COUNTA(S!$A$1:$C$4)",
                                     "SUM(S!$B$2:$C$4)", "COUNTA(S!$A$1:$C$1)&\" [x]\""}));
    }

    // An xlsx sheet's and workbook's protection written into xls: the protection records where the suites put
    // them, read back by our reader as they were set (flags, the 16-bit hash, the actions still allowed). A
    // password held only as a hash of another algorithm has no place in the format: the sheet or workbook stays
    // protected without one and the password is named.
    void protection_data()
    {
        QTest::addColumn<QString>("setUp");       // Python run on the sheet `ws` and the workbook `wb`
        QTest::addColumn<QString>("sheetRecords"); // the protected sheet's records, in order; its protection
        QTest::addColumn<QString>("globals");      // WINDOWPROTECT, PROTECT, PASSWORD, PROT4REV, PROT4REVPASS
        QTest::addColumn<QStringList>("leftOut");
        QTest::newRow("legacy password")
            << "ws.protection.sheet = True; ws.protection.password = 'abc'\n"
               "wb.security = WorkbookProtection(workbookPassword='abc', lockStructure=True)"
            << "12 DD 63 13 55 867 | sheet objects- scenarios- CC1A 4403" << "19:0 12:1 13:CC1A 1AF:0 1BC:0"
            << QStringList();
        QTest::newRow("actions allowed, no password")
            << "p = ws.protection; p.sheet = p.objects = p.scenarios = p.selectLockedCells = True\n"
               "p.formatCells = p.sort = False"
            << "12 DD 63 55 867 | sheet objects scenarios 0 4804" << "-" << QStringList();
        QTest::newRow("other algorithm")
            << "p = ws.protection; p.sheet = True; p.algorithmName = 'SHA-512'; p.hashValue = 'aGFzaA=='\n"
               "p.saltValue = 'c2FsdA=='; p.spinCount = 100000\n"
               "wb.security = WorkbookProtection(lockStructure=True, lockWindows=True, workbookAlgorithmName='SHA-512',"
               " workbookHashValue='aGFzaA==', workbookSaltValue='c2FsdA==', workbookSpinCount=100000,"
               " lockRevision=True, revisionsAlgorithmName='SHA-512', revisionsHashValue='aGFzaA==',"
               " revisionsSaltValue='c2FsdA==', revisionsSpinCount=100000)"
            << "12 DD 63 55 867 | sheet objects- scenarios- 0 4403" << "19:1 12:1 13:0 1AF:1 1BC:0"
            << QStringList{QStringLiteral("【保护】的保护密码"), QStringLiteral("工作簿的保护密码"),
                           QStringLiteral("工作簿的修订保护密码")};
        QTest::newRow("not protected") << "" << "55 | - objects- scenarios- 0 -" << "-" << QStringList();
    }

    void protection()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, sheetRecords);
        QFETCH(QString, globals);
        QFETCH(QStringList, leftOut);
        const QString source = m_dir.filePath(QStringLiteral("guarded.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.workbook.protection import WorkbookProtection
wb = openpyxl.Workbook(); wb.active.title = '数据'; wb.active['A1'] = 1
ws = wb.create_sheet('保护'); ws['A1'] = '00123'
exec(sys.argv[2])
wb.save(sys.argv[1])
)PY"), {source, setUp});
        Xlsx::Document document(source);
        const QString target = m_dir.filePath(QStringLiteral("guarded.xls"));
        QFile::remove(target);
        QString reason;
        QStringList left;
        QVERIFY2(SheetDocXls::xlsx_to_xls(document, target, &reason, {}, {}, {}, {}, nullptr, QString(), &left),
                 qPrintable(reason));
        QCOMPARE(left, leftOut);
        // The records xlrd's reader of the file's streams finds: the globals' protection, then those of sheet 保护
        // from PROTECT to its allowed actions (DEFCOLWIDTH, 55, placing them before and after the cell table).
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import os, struct, sys, xlrd, xlrd.compdoc
book = xlrd.open_workbook(sys.argv[1])
assert book.sheet_by_name('保护').cell_value(0, 0) == '00123'
data = xlrd.compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
def records(at):
    while at + 4 <= len(data):
        rid, size = struct.unpack_from('<HH', data, at); body = data[at + 4:at + 4 + size]; at += 4 + size
        yield rid, body
        if rid == 0x000A:
            return
held = ['%X:%s' % (rid, ('%X' % struct.unpack('<H', body)[0]) if rid in (0x13, 0x1BC) else body[0])
        for rid, body in records(0) if rid in (0x19, 0x12, 0x13, 0x1AF, 0x1BC)]
print(' '.join(held) or '-')
print(' '.join('%X' % rid for rid, body in records(book._sh_abs_posn[1]) if rid in (0x12, 0xDD, 0x63, 0x13, 0x55, 0x867)))
)PY"), {target});
        const QStringList lines = read.output.trimmed().split('\n');
        QCOMPARE(lines.value(0), globals);
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(target).toStdString());
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(1);
        QVERIFY(sheet && sheet->parse() == Xls::ParseResult::Ok);
        const Xls::SheetProtection &guard = sheet->protection();
        const QString held = QStringLiteral("%1 | %2 objects%3 scenarios%4 %5 %6")
                                 .arg(lines.value(1), guard.sheet ? "sheet" : "-", guard.objects ? "" : "-",
                                      guard.scenarios ? "" : "-", QString::number(guard.passwordHash, 16).toUpper(),
                                      guard.allowed ? QString::number(*guard.allowed, 16).toUpper() : "-");
        QCOMPARE(held, sheetRecords);
    }

    // A chart sheet is left out of the xls and named, as the charts on sheets are, and the rest is written; an
    // Excel 4 macro sheet goes as a macro sheet, or, when its formulas are what the format cannot hold, is left out and named as a macro sheet. Without a caller taking what is left out, the save is refused
    // with the sheet named.
    void sheetsOfOtherKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QStringList>("leftOut");
        QTest::addColumn<QString>("sheets"); // BOUNDSHEET name:type, then the cells xlrd reads of 数据
        const QString data = QStringLiteral(" | 数据 q 7.0");
        QTest::newRow("chart sheet") << "chart" << true << QStringList{QStringLiteral("图表工作表【图表】")}
                                     << QStringLiteral("数据:0") + data;
        QTest::newRow("chart sheet, refused") << "chart" << false << QStringList() << QString();
        QTest::newRow("macro sheet") << "macro" << true << QStringList() << QStringLiteral("数据:0 宏1:1") + data;
        QTest::newRow("macro sheet reading another workbook")
            << "external" << true << QStringList{QStringLiteral("宏表【宏1】")} << QStringLiteral("数据:0") + data;
    }

    void sheetsOfOtherKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, goOn);
        QFETCH(QStringList, leftOut);
        QFETCH(QString, sheets);
        const QString source = m_dir.filePath(kind == "chart" ? QStringLiteral("kinds.xlsx") : QStringLiteral("kinds.xlsm"));
        if (kind == "chart") {
            TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'; ws['A1'] = 'q'; ws['A2'] = 7
cs = wb.create_chartsheet('图表'); chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=2, max_row=2))
cs.add_chart(chart); wb.save(sys.argv[1])
)PY"), {source});
        } else {
            const TestSupport::ProcessResult made = TestSupport::runDataScript(
                QStringLiteral("support/macro_sheet_book.py"), {QStringLiteral("make"), source, kind});
            QVERIFY2(made.ok(), qPrintable(made.errors));
        }
        Xlsx::Document document(source);
        QCOMPARE(document.workbook()->sheetCount(), 2);
        const QString target = m_dir.filePath(QStringLiteral("kinds.xls"));
        QFile::remove(target);
        QString reason;
        QStringList left;
        const bool saved = SheetDocXls::xlsx_to_xls(document, target, &reason, {}, {}, {}, {}, nullptr, QString(),
                                                    goOn ? &left : nullptr);
        if (!goOn) {
            QVERIFY(!saved);
            QCOMPARE(reason, QStringLiteral("图表工作表【图表】无法写成xls"));
            QVERIFY(!QFile::exists(target));
            return;
        }
        QVERIFY2(saved, qPrintable(reason));
        QCOMPARE(left, leftOut);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import os, struct, sys, xlrd, xlrd.compdoc
data = xlrd.compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
at, listed = 0, []
while at + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, at); body = data[at + 4:at + 4 + size]; at += 4 + size
    if rid == 0x0085:
        n, wide = body[6], body[7] & 1
        name = body[8:8 + 2 * n].decode('utf-16-le') if wide else body[8:8 + n].decode('latin-1')
        listed.append('%s:%d' % (name, body[5]))
book = xlrd.open_workbook(sys.argv[1]); sheet = book.sheet_by_name('数据')
print(' '.join(listed), '|', '数据', ' '.join(str(sheet.cell_value(r, 0)) for r in range(sheet.nrows)))
)PY"), {target});
        QCOMPARE(read.output.trimmed(), sheets);
    }
};

QTEST_MAIN(XlsxToXlsTest)
#include "tst_xlsxtoxls.moc"

// Stored results in the engine: a save computes again only the formulas whose inputs changed and writes every
// other stored result back as it was, in xlsx and xls, copies into other workbooks included; one it cannot bring up
// to date is named and marks the workbook to be computed on opening; Value, Text and csv saves give a stored result while nothing it reads
// changed; chains thousands of formulas deep and circular references; functions of later suite versions saved with
// the prefix the suites expect. The workbooks carry results as a suite stores them (tests/data/office/stored_results.py
// and stale_xls.py).
#include <QAxObject>
#include <officecsv.h>
#include <officetestseam.h>
#include <xlsxformulatext.h>

#include "testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every formula cell of a package as it lies in the sheet parts: "Sheet!A1 t=kind v=value", and whether the
// workbook asks for computing on opening.
const char *storedResults = R"PY(
import re, sys, zipfile
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
book = ET.fromstring(z.read('xl/workbook.xml'))
rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
for sheet in book.find('m:sheets', ns):
    target = rels[sheet.get('{%s}id' % ns['r'])].lstrip('/')
    part = target if target.startswith('xl/') else 'xl/' + target
    xml = z.read(part).decode()
    for m in re.finditer(r'<c r="([A-Z]+\d+)"([^>]*?)(?:/>|>(.*?)</c>)', xml):
        inner = m.group(3) or ''
        if '<f' not in inner:
            continue
        kind = re.search(r' t="(\w+)"', m.group(2))
        value = re.search(r'<v>(.*?)</v>', inner)
        print('%s!%s t=%s v=%s' % (sheet.get('name'), m.group(1), kind.group(1) if kind else 'n',
                                   value.group(1) if value else None))
calc = book.find('m:calcPr', ns)
print('fullCalcOnLoad=%s' % (calc.get('fullCalcOnLoad') if calc is not None else None))
)PY";

QMap<QString, QString> readResults(const QString &file)
{
    QMap<QString, QString> results;
    const TestSupport::ProcessResult read = TestSupport::runPython(QString::fromUtf8(storedResults), {file});
    if (!read.ok()) {
        results.insert(QStringLiteral("error"), read.errors);
        return results;
    }
    for (const QString &line : read.output.trimmed().split(QLatin1Char('\n'))) {
        const int space = line.indexOf(QLatin1String(" t=")); // sheet names may hold spaces
        if (line.startsWith(QLatin1String("fullCalcOnLoad=")))
            results.insert(QStringLiteral("fullCalcOnLoad"), line.mid(15));
        else
            results.insert(line.left(space), line.mid(space + 1));
    }
    return results;
}

// The same as "key value" lines, which a failed comparison shows.
QStringList resultLines(const QMap<QString, QString> &results)
{
    QStringList lines;
    for (auto at = results.cbegin(); at != results.cend(); ++at)
        lines << at.key() + QLatin1Char(' ') + at.value();
    return lines;
}

} // namespace

class TestOfficeResults : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString fixture(const QString &kind)
    {
        const QString file = dir.filePath(kind + QStringLiteral(".xlsx"));
        if (!QFile::exists(file)
            && !TestSupport::runDataScript(QStringLiteral("office/stored_results.py"), {kind, file}).ok())
            return QString();
        return file;
    }

    static QVariant valueAt(QAxObject *sheet, const char *cell)
    {
        return sheet->querySubObject("Range(const QString &)", cell)->property("Value");
    }

private slots:
    void init() { Office::TestSeam::reset(); }

    // Before and after a change, every formula's <v> in the saved file: those whose inputs nothing changed are
    // written back to the byte (a text date read as a date, AND over a text, a 3-D sum, an array formula, a result
    // older than its input, a circular pair), the others computed again; the file asks for no computing on opening
    // when every result it holds is current.
    void untouchedResultsKept_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("recomputed"); // "Sheet!A1 t=kind v=value" of the formulas whose inputs changed
        QTest::newRow("sheet hidden") << "Sheet3" << "" << "Visible" << QVariant(false) << QStringList();
        QTest::newRow("text replaced") << "数据" << "A30" << "Value" << QVariant(QStringLiteral("已替换"))
                                       << QStringList();
        QTest::newRow("number format") << "数据" << "A5" << "NumberFormat" << QVariant(QStringLiteral("0.00"))
                                       << QStringList();
        QTest::newRow("input written") << "数据" << "A5" << "Value" << QVariant(4)
                                       << QStringList{"数据!B5 t=n v=8", "数据!C5 t=n v=9", "数据!M1 t=str v=文本-4"};
        QTest::newRow("3-D input written") << "Sheet2" << "A1" << "Value" << QVariant(200)
                                           << QStringList{"数据!K1 t=n v=210", "数据!K2 t=n v=1200"};
        QTest::newRow("text date written") << "数据" << "F19" << "Value" << QVariant(QStringLiteral("'01/19/2019"))
                                           << QStringList{"数据!G19 t=n v=43484"};
    }

    void untouchedResultsKept()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QStringList, recomputed);
        const QString source = fixture(QStringLiteral("faults"));
        QVERIFY(!source.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", source);
        QVERIFY(book);
        QAxObject *target = book->querySubObject("Sheets")->querySubObject("Item(const QString &)", sheet);
        QVERIFY(target);
        QAxObject *object = cell.isEmpty() ? target : target->querySubObject("Range(const QString &)", cell);
        QVERIFY(object->setProperty(property.toLatin1().constData(), value));

        // What the cells give before the save.
        QAxObject *data = book->querySubObject("Sheets")->querySubObject("Item(const QString &)", "数据");
        const bool inputWritten = recomputed.contains(QStringLiteral("数据!B5 t=n v=8"));
        QCOMPARE(valueAt(data, "B5"), QVariant(inputWritten ? 8.0 : 999.0));
        QCOMPARE(valueAt(data, "F21"), QVariant(QStringLiteral("#VALUE!")));
        QCOMPARE(valueAt(data, "H1"), QVariant(0.0));
        QCOMPARE(valueAt(data, "L1"), QVariant(7.0));
        QCOMPARE(data->querySubObject("Range(const QString &)", "G19")->property("Value2"),
                 QVariant(recomputed.contains(QStringLiteral("数据!G19 t=n v=43484")) ? 43484.0 : 43483.0));

        const QString saved = dir.filePath(QStringLiteral("saved-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        QMap<QString, QString> expected = readResults(source);
        for (const QString &line : qAsConst(recomputed)) {
            const int space = line.indexOf(QLatin1Char(' '));
            QVERIFY2(expected.contains(line.left(space)), qPrintable(line));
            expected.insert(line.left(space), line.mid(space + 1));
        }
        expected.insert(QStringLiteral("fullCalcOnLoad"), QStringLiteral("None"));
        QCOMPARE(readResults(saved), expected);
    }

    // Copies of a sheet or a block, into another workbook or the same one, carry the results their source stored
    // (older than their inputs, or of functions the evaluator cannot compute), and the copy's workbook asks for no
    // computing on opening: nothing the formulas read changed.
    void copiesKeepStoredResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("sheet into another workbook") << "sheet other";
        QTest::newRow("sheet in its workbook") << "sheet same";
        QTest::newRow("block into another workbook") << "range other";
    }

    void copiesKeepStoredResults()
    {
        QFETCH(QString, how);
        const QString source = fixture(QStringLiteral("stale"));
        QVERIFY(!source.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *book = books->querySubObject("Open(Variant)", source);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *into = how.endsWith(QLatin1String("other")) ? books->querySubObject("Add") : book;
        QAxObject *first = into->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        if (how.startsWith(QLatin1String("sheet"))) {
            QVERIFY(sheet->dynamicCall("Copy(const QVariant &)", first->asVariant()).toBool());
        } else {
            QAxObject *block = sheet->querySubObject("Range(const QString &)", "A1:F4");
            QVERIFY(block->dynamicCall("Copy(const QVariant &)",
                                       first->querySubObject("Range(const QString &)", "A1")->asVariant())
                        .toBool());
        }
        QAxObject *copy = into->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(valueAt(copy, "B2"), QVariant(5.0));
        QCOMPARE(valueAt(copy, "F4"), QVariant(0.25));
        const QString saved = dir.filePath(QStringLiteral("copy-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(into->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        QMap<QString, QString> expected;
        const QString name = copy->property("Name").toString();
        for (auto [cell, result] : QList<QPair<QString, QString>>{{"B2", "t=n v=5"}, {"B3", "t=n v=9"},
                                                                   {"E2", "t=str v=ab"}, {"E3", "t=str v=ab"},
                                                                   {"F2", "t=n v=40000"}, {"F3", "t=n v=40000.5"},
                                                                   {"F4", "t=n v=0.25"}}) {
            expected.insert(name + '!' + cell, result);
            if (into == book && name != QLatin1String("Sheet1"))
                expected.insert(QStringLiteral("Sheet1!") + cell, result);
        }
        expected.insert(QStringLiteral("fullCalcOnLoad"), QStringLiteral("None"));
        QCOMPARE(resultLines(readResults(saved)), resultLines(expected));
        QCOMPARE(Office::takeSaveNotes(into), QStringList());
    }

    // After one input changes, only its dependents change; a dependent the evaluator cannot compute keeps its old
    // result, the workbook asks for computing on opening and the save's notes name the cell. Volatile functions
    // give their stored results while nothing they read changed.
    void changedInputsOnly_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("recomputed");
        QTest::addColumn<QString>("note");
        QTest::newRow("input of a computable formula") << "A3" << QVariant(4) << QStringList{"Sheet1!B3 t=n v=5"}
                                                      << QString();
        QTest::newRow("input of an unknown function") << "D2" << QVariant(QStringLiteral("abc"))
                                                     << QStringList{"Sheet1!E3 t=str v=abc"}
                                                     << "【stale.xlsx】的公式无法计算，结果可能已过期：Sheet1!E2";
    }

    void changedInputsOnly()
    {
        QFETCH(QString, cell);
        QFETCH(QVariant, value);
        QFETCH(QStringList, recomputed);
        QFETCH(QString, note);
        const QString source = fixture(QStringLiteral("stale"));
        QVERIFY(!source.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", source);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet->querySubObject("Range(const QString &)", cell)->setProperty("Value", value));
        QCOMPARE(valueAt(sheet, "F2"), QVariant(40000.0));
        QCOMPARE(valueAt(sheet, "F3"), QVariant(40000.5));
        QCOMPARE(valueAt(sheet, "F4"), QVariant(0.25));
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "F4")->property("Text"), QVariant(QStringLiteral("0.25")));
        const QString saved = dir.filePath(QStringLiteral("changed-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        QMap<QString, QString> expected = readResults(source);
        for (const QString &line : qAsConst(recomputed))
            expected.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
        expected.insert(QStringLiteral("fullCalcOnLoad"), note.isEmpty() ? QStringLiteral("None") : QStringLiteral("1"));
        QCOMPARE(resultLines(readResults(saved)), resultLines(expected));
        QCOMPARE(Office::takeSaveNotes(book), note.isEmpty() ? QStringList() : QStringList{note});
    }

    // An xls workbook whose formulas store results older than their inputs: its own save, and a copy of its sheet
    // into an xlsx workbook, keep them; after one input changes only its dependent changes. A dependent that cannot
    // be computed is named, and the file asks the suites to compute on opening (its RECALCID names engine 0).
    void xlsStoredResultsKept_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected"); // B2 and B3 as read back, and the engine RECALCID names
        QTest::newRow("saved as it is") << "save" << "5.0 9.0 recalc=None";
        QTest::newRow("input changed, saved") << "change" << "5.0 5.0 recalc=None";
        QTest::newRow("input of an unknown function changed, saved") << "unknown" << "5.0 5.0 recalc=0";
        QTest::newRow("sheet copied into an xlsx") << "copy" << "5.0 9.0";
    }

    void xlsStoredResultsKept()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        const QString source = dir.filePath(QStringLiteral("stale-%1.xls").arg(how));
        QVERIFY(TestSupport::runDataScript(QStringLiteral("office/stale_xls.py"),
                                           {source, how == QLatin1String("unknown") ? QStringLiteral("unknown") : QString()})
                    .ok());
        QAxObject app("Excel.Application");
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *book = books->querySubObject("Open(Variant)", source);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QString saved = source;
        if (how == QLatin1String("copy")) {
            QAxObject *into = books->querySubObject("Add");
            QVERIFY(sheet->dynamicCall("Copy(const QVariant &)",
                                       into->querySubObject("Sheets")->querySubObject("Item(int)", 1)->asVariant())
                        .toBool());
            saved = dir.filePath(QStringLiteral("stale-copy.xlsx"));
            QVERIFY(into->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
            TABULON_VERIFY_LINT(saved);
            QCOMPARE(readResults(saved).value(QStringLiteral("fullCalcOnLoad")), QStringLiteral("None"));
        } else {
            if (how != QLatin1String("save"))
                QVERIFY(sheet->querySubObject("Range(const QString &)", "A3")->setProperty("Value", 4));
            QVERIFY(book->dynamicCall("Save()").toBool());
            QCOMPARE(Office::takeSaveNotes(book),
                     how == QLatin1String("unknown")
                         ? QStringList{QStringLiteral("【stale-unknown.xls】的公式无法计算，结果可能已过期：数据!C3")}
                         : QStringList());
        }
        TABULON_PYTHON(read, QStringLiteral("import struct, sys, olefile, openpyxl, xlrd\n"
                                            "if sys.argv[1].endswith('.xls'):\n"
                                            "    s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('数据')\n"
                                            "    stream = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()\n"
                                            "    at, build = 0, None\n"
                                            "    while at + 4 <= len(stream):\n"
                                            "        kind, size = struct.unpack_from('<HH', stream, at)\n"
                                            "        if kind == 0x01C1:\n"
                                            "            build = struct.unpack_from('<I', stream, at + 8)[0]\n"
                                            "        if kind == 0x000A:\n"
                                            "            break\n"
                                            "        at += 4 + size\n"
                                            "    print(s.cell_value(1, 1), s.cell_value(2, 1), 'recalc=%s' % build)\n"
                                            "else:\n"
                                            "    s = openpyxl.load_workbook(sys.argv[1], data_only=True)['数据']\n"
                                            "    print(float(s['B2'].value), float(s['B3'].value))\n"),
                       {saved});
        QCOMPARE(read.output.trimmed(), expected);
    }

    // A csv of the sheet shows the stored results (an array formula's 0 included), not results computed over them.
    void csvShowsStoredResults()
    {
        const QString source = fixture(QStringLiteral("faults"));
        QVERIFY(!source.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", source);
        QVERIFY(book);
        const QString csv = dir.filePath(QStringLiteral("faults.csv"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", csv, 6).toBool());
        TABULON_PYTHON(read, QStringLiteral("import csv, sys\nrows = list(csv.reader(open(sys.argv[1], encoding='gbk')))\n"
                                            "cell = lambda r, c: rows[r - 1][c - 1]\n"
                                            "print(cell(1, 8), cell(1, 11), cell(2, 11), cell(5, 2), cell(19, 7), cell(21, 6))\n"),
                       {csv});
        QCOMPARE(read.output.trimmed(), QStringLiteral("0 110 1100 999 43483 #VALUE!"));
    }

    // A running balance 1,200 rows deep computes without stored results, and keeps them where it has them; a
    // circular pair keeps its stored results, and one without gives 0 with a log line naming it. The save stores
    // what was computed.
    void deepChainsAndCircularReferences()
    {
        const QString source = fixture(QStringLiteral("chain"));
        QVERIFY(!source.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", source);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(valueAt(sheet, "C1200"), QVariant(4797.0));
        QCOMPARE(valueAt(sheet, "B1200"), QVariant(4797.0));
        QCOMPARE(valueAt(sheet, "E1"), QVariant(5.0));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("chain\\.xlsx.*流水.*F[12].*循环引用")));
        QCOMPARE(valueAt(sheet, "F1"), QVariant(0.0));
        const QString saved = dir.filePath(QStringLiteral("chain-saved.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        const QMap<QString, QString> results = readResults(saved);
        QCOMPARE(results.value(QStringLiteral("流水!C1200")), QStringLiteral("t=n v=4797"));
        QCOMPARE(results.value(QStringLiteral("流水!C2")), QStringLiteral("t=n v=5"));
        QCOMPARE(results.value(QStringLiteral("流水!B1200")), QStringLiteral("t=n v=4797"));
        QCOMPARE(results.value(QStringLiteral("流水!E1")), QStringLiteral("t=n v=5"));
        QCOMPARE(results.value(QStringLiteral("流水!F1")), QStringLiteral("t=n v=0"));
    }

    // Functions of later suite versions set through Formula read back as set, are saved with the prefix the suites
    // expect and with the results they give; COUNTA counts errors and empty texts.
    void newerFunctionsSavedWithPrefix()
    {
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet->querySubObject("Range(const QString &)", "A1:A3")
                    ->setProperty("Value", QVariantList{QVariantList{1}, QVariantList{2}, QVariantList{3}}));
        QVERIFY(sheet->querySubObject("Range(const QString &)", "C1")->setProperty("Value", QStringLiteral("#N/A")));
        const QStringList formulas = {"=XLOOKUP(2,A1:A3,A1:A3)", "=TEXTJOIN(\"-\",TRUE,A1:A3)",
                                      "=IFS(A1>1,\"大\",TRUE,\"小\")", "=CONCAT(A1,\"IFS(\",A2)",
                                      "=MAXIFS(A1:A3,A1:A3,\"<3\")", "=COUNTA(A1:A3,C1,\"\")"};
        for (int i = 0; i < formulas.size(); ++i) {
            QAxObject *cell = sheet->querySubObject("Range(const QString &)", QStringLiteral("B%1").arg(i + 1));
            QVERIFY(cell->setProperty("Formula", formulas.at(i)));
            QCOMPARE(cell->property("Formula").toString(), formulas.at(i));
        }
        const QString saved = dir.filePath(QStringLiteral("newer.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(read, QStringLiteral("import sys, openpyxl\n"
                                            "f = openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "v = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                                            "for r in range(1, 7): print(f.cell(r, 2).value, '|', v.cell(r, 2).value)\n"),
                       {saved});
        QCOMPARE(read.output.trimmed().split(QLatin1Char('\n')),
                 (QStringList{"=_xlfn.XLOOKUP(2,A1:A3,A1:A3) | 2", "=_xlfn.TEXTJOIN(\"-\",TRUE,A1:A3) | 1-2-3",
                              "=_xlfn.IFS(A1>1,\"大\",TRUE,\"小\") | 小", "=_xlfn.CONCAT(A1,\"IFS(\",A2) | 1IFS(2",
                              "=_xlfn.MAXIFS(A1:A3,A1:A3,\"<3\") | 2", "=COUNTA(A1:A3,C1,\"\") | 5"}));
    }

    // The prefixes are added outside texts and quoted sheet names only, and names already prefixed keep theirs.
    void prefixesOfFormulaTexts_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "SUM(A1:A3)+IFERROR(A1,0)" << "SUM(A1:A3)+IFERROR(A1,0)";
        QTest::newRow("nested") << "IFNA(xlookup(1,A:A,B:B),STDEV.S(C:C))"
                                << "_xlfn.IFNA(_xlfn.xlookup(1,A:A,B:B),_xlfn.STDEV.S(C:C))";
        QTest::newRow("in texts and sheet names") << "\"IFS(\"&'CONCAT(1'!A1&CONCAT(\"a\",\"b\")"
                                                  << "\"IFS(\"&'CONCAT(1'!A1&_xlfn.CONCAT(\"a\",\"b\")";
        QTest::newRow("worksheet functions") << "SORT(FILTER(A1:B9,B1:B9>0))"
                                             << "_xlfn._xlws.SORT(_xlfn._xlws.FILTER(A1:B9,B1:B9>0))";
        QTest::newRow("a name like a function") << "MYIFS(1)+IFS.X(2)" << "MYIFS(1)+IFS.X(2)";
    }

    void prefixesOfFormulaTexts()
    {
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QCOMPARE(Xlsx::formulaForFile(shown), stored);
        QCOMPARE(Xlsx::formulaForFile(stored), stored);
        QCOMPARE(Xlsx::formulaForDisplay(stored), shown);
    }
};

QTEST_GUILESS_MAIN(TestOfficeResults)
#include "tst_officeresults.moc"

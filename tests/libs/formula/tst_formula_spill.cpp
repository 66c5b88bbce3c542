// Dynamic arrays, computed as the tools compute them before a save: a formula the file marks as a dynamic array
// fills a block as large as its result (growing or shrinking), gives #SPILL! where its new block meets another
// value, and `A1#` reads the block as it now stands. The saved workbook keeps the marks and the metadata part, so a
// suite opening it still sees dynamic arrays, and it passes the package checker. Both modes spill alike: the
// evaluator itself, a normal-mode save (SheetDoc) and the office engine's save (call mode).
#include "testsupport.h"

#include <QAxObject>
#include <SheetDoc.h>
#include <formulaevaluator.h>
#include <xlsxcellmetadata.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class FormulaSpillTest : public QObject
{
    Q_OBJECT

private slots:
    void marksRead();
    void spillsOnSave_data();
    void spillsOnSave();

private:
    QString made(const QString &name)
    {
        const QString file = m_dir.filePath(name);
        const TestSupport::ProcessResult run =
            TestSupport::runDataScript(QStringLiteral("spill/make_dynamic_arrays.py"), {file});
        return run.ok() ? file : QString();
    }
    QTemporaryDir m_dir;
};

// Only the formulas whose cm mark points at the dynamic-array property spill; a plain formula does not.
void FormulaSpillTest::marksRead()
{
    const QString file = made(QStringLiteral("marks.xlsx"));
    QVERIFY(!file.isEmpty());
    Xlsx::Document document(file);
    QVERIFY(document.isLoadPackage());
    const Xlsx::Worksheet *sheet = document.currentWorksheet();
    QVERIFY(Xlsx::isDynamicArray(*sheet, 1, 3));
    QVERIFY(Xlsx::isDynamicArray(*sheet, 1, 5));
    QVERIFY(!Xlsx::isDynamicArray(*sheet, 1, 9)); // =SUM(C1#)
    QVERIFY(!Xlsx::isDynamicArray(*sheet, 2, 5)); // a cell of the block
}

void FormulaSpillTest::spillsOnSave_data()
{
    QTest::addColumn<QString>("through"); // evaluator, normal (SheetDoc) or call (the office engine)
    QTest::addColumn<QVariant>("a1"); // the new value of A1: SEQUENCE(A1)'s length and a number SORT and UNIQUE read
    QTest::addColumn<QString>("expected"); // what the saved sheet holds, as the script below prints it
    const struct {
        const char *name;
        QVariant a1;
        const char *expected;
    } cases[] = {
        {"nothing changed", QVariant(), "E1:E3 cm=1 [1,2,3,null,null,\"block\"] C1:C3 [1,2,3] G1:G3 [3,1,2] I1 6"},
        {"grows", QVariant(5.0), "E1:E5 cm=1 [1,2,3,4,5,\"block\"] C1:C3 [1,2,5] G1:G3 [5,1,2] I1 8"},
        {"shrinks", QVariant(1.0), "E1 cm=1 [1,null,null,null,null,\"block\"] C1:C3 [1,1,2] G1:G2 [1,2] I1 4"},
        {"blocked", QVariant(6.0), "E1 cm=1 [\"#SPILL!\",null,null,null,null,\"block\"] C1:C3 [1,2,6] G1:G3 [6,1,2] I1 9"},
    };
    for (const char *through : {"evaluator", "normal", "call"})
        for (const auto &c : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(through), QLatin1String(c.name))))
                << QString::fromLatin1(through) << c.a1 << QString::fromLatin1(c.expected);
}

void FormulaSpillTest::spillsOnSave()
{
    QFETCH(QString, through);
    QFETCH(QVariant, a1);
    QFETCH(QString, expected);
    const QString file = made(QStringLiteral("source.xlsx"));
    QVERIFY(!file.isEmpty());
    const QString saved = m_dir.filePath(QStringLiteral("saved.xlsx"));
    QFile::remove(saved);
    if (through == QLatin1String("normal")) {
        QVERIFY(QFile::copy(file, saved));
        SheetDoc doc(saved);
        QVERIFY(doc.openSheet(0));
        if (a1.isValid())
            QVERIFY(doc.write(1, 1, a1));
        QVERIFY(doc.save());
    } else if (through == QLatin1String("call")) {
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        if (a1.isValid()) {
            QAxObject *cell = book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject(
                "Range(const QString &)", QStringLiteral("A1"));
            QVERIFY(cell);
            cell->setProperty("Value", a1);
        }
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        book->dynamicCall("Close(const QVariant &)", false);
    } else {
        Xlsx::Document document(file);
        QVERIFY(document.isLoadPackage());
        Xlsx::Worksheet *sheet = document.currentWorksheet();
        if (a1.isValid())
            QVERIFY(sheet->write(1, 1, a1));
        QStringList notComputed;
        QVERIFY(!Formula::refreshResults(*document.workbook(), &notComputed));
        QCOMPARE(notComputed, QStringList());
        QVERIFY(document.saveAs(saved));
    }
    TABULON_VERIFY_LINT(saved);
    TABULON_PYTHON(read, QStringLiteral(R"PY(
import json, re, sys, zipfile, openpyxl
z = zipfile.ZipFile(sys.argv[1])
xml = z.read('xl/worksheets/sheet1.xml').decode()
assert 'xl/metadata.xml' in z.namelist() and 'XLDAPR' in z.read('xl/metadata.xml').decode()
assert 'sheetMetadata' in z.read('xl/_rels/workbook.xml.rels').decode()
def block(ref):
    cell = re.search(r'<c r="%s"([^>]*)>(.*?)</c>' % ref, xml, re.S)
    f = re.search(r'<f[^>]*ref="([^"]+)"', cell.group(2))
    cm = re.search(r'cm="([^"]*)"', cell.group(1))
    return (f.group(1) if f else '-') + (' cm=' + cm.group(1) if cm else '')
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)['S']
values = lambda col, n: json.dumps([ws['%s%d' % (col, r)].value for r in range(1, n + 1)], separators=(',', ':'))
print(block('E1'), values('E', 6), block('C1').split()[0], values('C', 3), block('G1').split()[0],
      values('G', int(block('G1').split()[0][-1])), 'I1', ws['I1'].value)
)PY"), {saved});
    QCOMPARE(read.output.trimmed(), expected);
}

QTEST_MAIN(FormulaSpillTest)
#include "tst_formula_spill.moc"

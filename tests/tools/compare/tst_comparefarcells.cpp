// The compare tools on a 2,000-row sheet carrying one formatted empty cell far from its data (XFD1048576, XFD1,
// J1048576, A1048576), with the address space capped at 2 GB: each run gives what it gives on the same sheet without
// the stray cell, and the stray cell keeps its format.
#include "tools/compare/VLookup2.h"
#include "tools/compare/VLookupDialog.h"
#include "tools/compare/WorkerDiffSheet.h"

#include "dialogs/Prompt.h"
#include "app/AppInfo.h"
#include "farcellbook.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"
#include "workers/WorkerCom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace TablePageTest;

namespace {

// The codes are zero-padded texts, from 00001 in steps of 7 up to 01996. The last row has no 编号
// and an amount of 999999, while the other amounts end at 19960. If a stray cell drew empty rows
// into the lookup and they met this row, that amount would show.
const char *table2Script = R"(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['编号', '金额'])
for i in range(1, 2001, 7):
    ws.append(['%05d' % i, i * 10])
ws.append([None, 999999])
wb.save(sys.argv[1])
)";

// Every stored value of the first sheet of both workbooks, compared; then the far cell's fill of the first.
const char *sameScript = R"(
import sys, openpyxl
def values(path):
    ws = openpyxl.load_workbook(path).worksheets[0]
    return {c.coordinate: c.value for c in ws._cells.values() if c.value is not None}, ws
got, ws = values(sys.argv[1])
want, _ = values(sys.argv[2])
print('same' if got == want else 'differ %s' % sorted(set(got.items()) ^ set(want.items()))[:6])
far = sys.argv[3]
print('far', ws[far].fill.fgColor.rgb if far != 'none' else 'none', ws[far].value if far != 'none' else None)
)";

// The sheet comparison's outputs in a folder: the report's size rows, the far cell's fill in both copies, and the
// cells marked in either copy.
const char *diffScript = R"(
import sys, glob, os, openpyxl
folder, far = sys.argv[1], sys.argv[2]
report = openpyxl.load_workbook(glob.glob(folder + '/比对报告-*.xlsx')[0]).worksheets[0]
print('report', [report.cell(r, c).value for r in (8, 9) for c in (3, 4, 5)])
for name in ('template', 'batch'):
    ws = openpyxl.load_workbook(folder + '/' + name + '.xlsx').worksheets[0]
    marked = [c.coordinate for c in ws._cells.values() if c.fill.fgColor.rgb == 'FFFF0000']
    print(name, ws[far].fill.fgColor.rgb if far != 'none' else 'none', marked)
)";

} // namespace

// The lookup test runs the tool twice, on the clean book and on the stray one, and compares the
// two results. The sheet comparison runs once, with the stray cell on one side only. Both work on
// copies, so the books made in initTestCase stay as written for the later rows.
class CompareFarCellsTest : public QObject
{
    Q_OBJECT

private slots:
    // limitMemory comes last, so the fixtures are made before the cap applies and the tests then
    // run under it.
    void initTestCase()
    {
        // Each book is named after the address of its stray cell, as in XFD1.xlsx, so a data row's
        // address is enough to find its file. "none" is the book without a stray cell, the
        // baseline in both tests.
        for (const QString &far : QStringList{"none", "XFD1048576", "XFD1", "J1048576", "A1048576"})
            QVERIFY(FarCellBook::write(fixtures.filePath(far + QStringLiteral(".xlsx")), far));
        TABULON_PYTHON(made, QString::fromUtf8(table2Script), {fixtures.filePath(QStringLiteral("表2.xlsx"))});
        Q_UNUSED(made);
        FarCellBook::limitMemory();
    }
    void init() { folders.next(); }
    // defaultOffice is static and outlives a test. QtTest calls cleanup even after a failed check,
    // so the office chosen by one data row does not carry over to the next.
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void lookupThroughOffice_data();
    void lookupThroughOffice();
    void sheetComparison_data();
    void sheetComparison();

private:
    // 条件引用2 over table 1 `far`: 编号 = 编号, 金额 returned; the written workbook.
    QString lookup(const QString &far, const QString &name)
    {
        // The page lives until the delete below. The QVERIFY inside the modal handler returns from
        // that handler only, so a failed cast there does not skip the delete.
        auto *page = new VLookup::VLookup2(appInfoList.at(23));
        // `name` keeps two calls in the same folder apart: "clean" and "stray" each get their own
        // table 1 and their own output.
        const QString table1 = folders.path + QLatin1Char('/') + name + QStringLiteral("-表1.xlsx");
        QFile::copy(fixtures.filePath(far + QStringLiteral(".xlsx")), table1);
        const QString output = folders.path + QLatin1Char('/') + name + QStringLiteral(".xlsx");
        Prompt::Script script;
        // The output path and the modal handler are both set up before the click on start, since
        // they answer what the run asks.
        script.answerPath(output);
        page->lineEditTemplate->setText(table1);
        page->lineEditTask->setText(fixtures.filePath(QStringLiteral("表2.xlsx")));
        onNextModal([](QWidget *modal) {
            auto *dialog = qobject_cast<VLookupDialog *>(modal);
            QVERIFY(dialog);
            dialog->m_refModel->setData(0, 1, Qt::Checked, Qt::CheckStateRole);
            dialog->pushButtonAccept->click();
        });
        page->pushButtonStart->click();
        const QString done = QStringLiteral("提示|任务完成，导出位置：") + output;
        QElapsedTimer timer;
        timer.start();
        // The end of the run is known only from its message, which has the form "title|text" and
        // must match in full. qWait keeps events flowing meanwhile. After 60 seconds without the
        // message the result is an empty string, which the callers check for.
        while (!messages(script).contains(done) && timer.elapsed() < 60000)
            QTest::qWait(20);
        const bool finished = messages(script).contains(done);
        delete page;
        return finished ? output : QString();
    }

    QTemporaryDir fixtures;
    PageTest::Folders folders;
};

// Two offices by four addresses give eight rows, named like "WPS XFD1".
void CompareFarCellsTest::lookupThroughOffice_data()
{
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("far");
    for (const QString &office : QStringList{"Excel", "WPS"}) {
        for (const QString &far : QStringList{"XFD1048576", "XFD1", "J1048576", "A1048576"})
            QTest::newRow(qPrintable(office + QLatin1Char(' ') + far)) << office << far;
    }
}

void CompareFarCellsTest::lookupThroughOffice()
{
    QFETCH(QString, office);
    QFETCH(QString, far);
    WorkerCom::defaultOffice = office;
    // Both runs use the same office, so a difference between the two outputs comes from the stray
    // cell and not from the choice of office.
    const QString clean = lookup(QStringLiteral("none"), QStringLiteral("clean"));
    QVERIFY(!clean.isEmpty());
    const QString stray = lookup(far, QStringLiteral("stray"));
    QVERIFY(!stray.isEmpty());
    TABULON_VERIFY_LINT(stray);
    TABULON_PYTHON(result, QString::fromUtf8(sameScript), {stray, clean, far});
    // The script leaves out cells without a value, so the stray cell cannot make the books differ.
    // Its own line then shows that it still has its yellow fill and still holds nothing.
    QCOMPARE(result.output.trimmed(), QStringLiteral("same\nfar 00FFFF00 None"));
}

// The stray cell sits on one side at a time and the other side gets the clean book, which makes
// eight rows.
void CompareFarCellsTest::sheetComparison_data()
{
    QTest::addColumn<QString>("templateFar");
    QTest::addColumn<QString>("batchFar");
    for (const QString &far : QStringList{"XFD1048576", "XFD1", "J1048576", "A1048576"}) {
        QTest::newRow(qPrintable(QStringLiteral("template ") + far)) << far << QStringLiteral("none");
        QTest::newRow(qPrintable(QStringLiteral("batch ") + far)) << QStringLiteral("none") << far;
    }
}

// The same data on both sides: nothing differs, the report gives the data's size, the stray cell keeps its fill.
void CompareFarCellsTest::sheetComparison()
{
    QFETCH(QString, templateFar);
    QFETCH(QString, batchFar);
    const QString templ = folders.path + QStringLiteral("/in/template.xlsx");
    const QString batch = folders.path + QStringLiteral("/in/batch.xlsx");
    // QFile::copy does not create folders, so `in` must exist before the two copies.
    QDir().mkpath(folders.path + QStringLiteral("/in"));
    QVERIFY(QFile::copy(fixtures.filePath(templateFar + QStringLiteral(".xlsx")), templ));
    QVERIFY(QFile::copy(fixtures.filePath(batchFar + QStringLiteral(".xlsx")), batch));
    // The copies written here keep the names template.xlsx and batch.xlsx, under which diffScript
    // opens them. The report is found by its name pattern.
    const QString out = folders.path + QStringLiteral("/out");
    QDir().mkpath(out);
    WorkerDiffSheet worker;
    QStringList errors;
    QStringList warnings;
    // The slot is called directly further down, and the two lists are checked as soon as it
    // returns, so the connections have to be in place before the call.
    connect(&worker, &Worker::workerOnError, [&errors](const QString &text) { errors.append(text); });
    connect(&worker, &Worker::workerWarning, [&warnings](const QString &text) { warnings.append(text); });
    QElapsedTimer timer;
    timer.start();
    worker.slotToDiffSheet(templ, {batch}, {out + QStringLiteral("/batch.xlsx")}, out, DiffSheetInfo{});
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    for (const QString &name : QDir(out).entryList(QDir::Files))
        TABULON_VERIFY_LINT(out + QLatin1Char('/') + name);
    // Exactly one of the two addresses is "none" in each row, so this picks the real one.
    const QString far = templateFar == QLatin1String("none") ? batchFar : templateFar;
    TABULON_PYTHON(result, QString::fromUtf8(diffScript), {out, far});
    const QString farFill = QStringLiteral("00FFFF00");
    // 2001 is the title row plus 2,000 data rows, and 6 is the number of columns. A size taken
    // from the stray cell would give 1048576 rows or 16384 columns instead. On the clean side
    // openpyxl reports 00000000 for a cell without a fill, and the empty brackets say that no cell
    // was marked red.
    QCOMPARE(result.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"report [2001, 6, 0, 2001, 6, None]",
                          "template " + (templateFar == far ? farFill : QStringLiteral("00000000")) + " []",
                          "batch " + (batchFar == far ? farFill : QStringLiteral("00000000")) + " []"}));
}

QTEST_MAIN(CompareFarCellsTest)
#include "tst_comparefarcells.moc"

// The compare tools on a 2,000-row sheet carrying one formatted empty cell far from its data (XFD1048576, XFD1,
// J1048576, A1048576), with the address space capped at 2 GB: each run gives what it gives on the same sheet without
// the stray cell, and the stray cell keeps its format.
#include "tools/compare/VLookup2.h"
#include "tools/compare/VLookupDialog.h"

#include "Base/Prompt.h"
#include "app/AppInfo.h"
#include "farcellbook.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"
#include "workers/WorkerCom.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace TablePageTest;

namespace {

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

} // namespace

class CompareFarCellsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const QString &far : {"none", "XFD1048576", "XFD1", "J1048576", "A1048576"})
            QVERIFY(FarCellBook::write(fixtures.filePath(far + QStringLiteral(".xlsx")), far));
        TABULON_PYTHON(made, QString::fromUtf8(table2Script), {fixtures.filePath(QStringLiteral("表2.xlsx"))});
        Q_UNUSED(made);
        FarCellBook::limitMemory();
    }
    void init() { folders.next(); }
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void lookupThroughOffice_data();
    void lookupThroughOffice();

private:
    // 条件引用2 over table 1 `far`: 编号 = 编号, 金额 returned; the written workbook.
    QString lookup(const QString &far, const QString &name)
    {
        auto *page = new VLookup::VLookup2(appInfoList.at(23));
        const QString table1 = folders.path + QLatin1Char('/') + name + QStringLiteral("-表1.xlsx");
        QFile::copy(fixtures.filePath(far + QStringLiteral(".xlsx")), table1);
        const QString output = folders.path + QLatin1Char('/') + name + QStringLiteral(".xlsx");
        Prompt::Script script;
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
        while (!messages(script).contains(done) && timer.elapsed() < 60000)
            QTest::qWait(20);
        const bool finished = messages(script).contains(done);
        delete page;
        return finished ? output : QString();
    }

    QTemporaryDir fixtures;
    PageTest::Folders folders;
};

void CompareFarCellsTest::lookupThroughOffice_data()
{
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("far");
    for (const QString &office : {"Excel", "WPS"}) {
        for (const QString &far : {"XFD1048576", "XFD1", "J1048576", "A1048576"})
            QTest::newRow(qPrintable(office + QLatin1Char(' ') + far)) << office << far;
    }
}

void CompareFarCellsTest::lookupThroughOffice()
{
    QFETCH(QString, office);
    QFETCH(QString, far);
    WorkerCom::defaultOffice = office;
    const QString clean = lookup(QStringLiteral("none"), QStringLiteral("clean"));
    QVERIFY(!clean.isEmpty());
    const QString stray = lookup(far, QStringLiteral("stray"));
    QVERIFY(!stray.isEmpty());
    TABULON_VERIFY_LINT(stray);
    TABULON_PYTHON(result, QString::fromUtf8(sameScript), {stray, clean, far});
    QCOMPARE(result.output.trimmed(), QStringLiteral("same\nfar 00FFFF00 None"));
}

QTEST_MAIN(CompareFarCellsTest)
#include "tst_comparefarcells.moc"

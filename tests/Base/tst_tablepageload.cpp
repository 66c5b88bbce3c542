// A large workbook dropped on a table page, of either kind: the file is read while the window goes on answering (a
// timer fires during the open), the page meanwhile shows that it loads and refuses another drop, and the table then
// holds the sheet. Closing the page during the open ends the load quietly, and the page goes afterwards.
#include "Base/ExcelBaseTwo.h"
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "Base/TablePage.h"
#include "PageTestSupport.h"
#include "TablePageTestSupport.h"
#include "testsupport.h"
#include "tests/support/chartsheetbook.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QFile>
#include <QTimer>

using namespace TablePageTest;

namespace {

constexpr int bigRows = 100000;

// A sheet large enough that reading it takes a good while, as xlsx and csv; a small one for the refused drop.
const char *fixtureScript = R"(
import sys, openpyxl
d, rows = sys.argv[1], int(sys.argv[2])
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大表')
ws.append(['编号', '名称', '数'])
for i in range(1, rows + 1):
    ws.append(['%06d' % i, 'n%d' % i, i * 0.5])
wb.save(d + '/big.xlsx')
with open(d + '/big.csv', 'w', encoding='utf-8') as f:
    f.write('编号,名称,数\n')
    f.writelines('%06d,n%d,%s\n' % (i, i, i * 0.5) for i in range(1, rows + 1))
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '小'
ws.append(['别的']); ws.append(['x'])
wb.save(d + '/small.xlsx')
import xlwt
book = xlwt.Workbook()
first = book.add_sheet('数据')
for i, row in enumerate([['编号', '名称'], ['000001', '甲'], ['000002', '乙']]):
    for j, v in enumerate(row):
        first.write(i, j, v)
book.add_sheet('Sheet2'); book.add_sheet('Sheet3')
book.save(d + '/first.xls')
)";

class ViewTool : public ExcelBaseView
{
public:
    ViewTool() : ExcelBaseView(PageTest::toolInfo("ViewTool", QStringLiteral("V"), QStringLiteral("数据"))) {}
};

class TwoTool : public ExcelBaseTwo
{
public:
    TwoTool() : ExcelBaseTwo(PageTest::toolInfo("TwoTool", QStringLiteral("T"), QStringLiteral("对比"))) {}
};

// What the test reads of a page of either kind (of the two-table page, its first table).
struct Page
{
    ExcelBase *page = nullptr;
    ExcelBaseView *view = nullptr;
    ExcelBaseTwo *two = nullptr;

    explicit Page(bool twoTables)
    {
        if (twoTables)
            page = two = new TwoTool;
        else
            page = view = new ViewTool;
    }
    GridStore *model() const { return view ? view->model : two->model1; }
    QLabel *status() const { return view ? view->labelMessage : two->labelMessage; }
    QPushButton *importButton() const { return view ? view->pushButtonImport : two->pushButtonImport_1; }
    bool transferring() const { return view ? view->isTransferring() : two->isTransferring(); }
};

} // namespace

class TablePageLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.isValid());
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path(), QString::number(bigRows)});
        Q_UNUSED(made);
    }

    void windowAnswersWhileTheWorkbookOpens_data();
    void windowAnswersWhileTheWorkbookOpens();
    void closingThePageDuringTheOpen_data();
    void closingThePageDuringTheOpen();
    void theChosenSheetIsReadOnce();
    void chartSheetsAreNotOffered_data();
    void chartSheetsAreNotOffered();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }

    QTemporaryDir fixtures;
};

static void addCases()
{
    QTest::addColumn<bool>("twoTables");
    QTest::addColumn<QString>("file");
    QTest::newRow("one table, xlsx") << false << QStringLiteral("big.xlsx");
    QTest::newRow("one table, csv") << false << QStringLiteral("big.csv");
    QTest::newRow("two tables, xlsx") << true << QStringLiteral("big.xlsx");
    QTest::newRow("two tables, csv") << true << QStringLiteral("big.csv");
}

void TablePageLoadTest::windowAnswersWhileTheWorkbookOpens_data()
{
    addCases();
}

void TablePageLoadTest::windowAnswersWhileTheWorkbookOpens()
{
    QFETCH(bool, twoTables);
    QFETCH(QString, file);
    Page page(twoTables);
    Prompt::Script script;
    page.status()->setText(QStringLiteral("之前"));

    // What the page shows on each tick of a timer while the drop is being handled.
    QStringList seen;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, &timer, [&] {
        seen.append(QStringLiteral("%1|%2|%3")
                        .arg(page.status()->text())
                        .arg(page.transferring())
                        .arg(page.importButton()->isEnabled()));
        // A second drop while the first opens is refused, as during a copy.
        if (seen.size() == 1)
            PageTest::drop(page.page, {fixture(QStringLiteral("small.xlsx"))});
    });
    timer.start();
    PageTest::drop(page.page, {fixture(file)});
    timer.stop();

    QVERIFY2(!seen.isEmpty(), "the window's event loop never ran during the open");
    QCOMPARE(seen.first(), QStringLiteral("正在加载：%1|1|0").arg(file));
    QTRY_VERIFY_WITH_TIMEOUT(!page.transferring(), 60000);
    GridStore *model = page.model();
    QCOMPARE(model->headList(), (QStringList{"编号", "名称", "数"}));
    QCOMPARE(model->rowCount(), bigRows);
    QCOMPARE(model->data(0, 0).toString(), QStringLiteral("000001"));
    QCOMPARE(model->data(bigRows - 1, 1).toString(), QStringLiteral("n%1").arg(bigRows));
    QCOMPARE(model->data(bigRows - 1, 2).toDouble(), bigRows * 0.5);
    QCOMPARE(page.status()->text(), QStringLiteral("加载完成"));
    QVERIFY(page.importButton()->isEnabled());
    QCOMPARE(messages(script), QStringList());
    delete page.page;
}

void TablePageLoadTest::closingThePageDuringTheOpen_data()
{
    addCases();
}

// The close comes while the file is read; the page is hidden at once, no message follows, no table is loaded, and
// the page is deleted once the load has let go of it.
void TablePageLoadTest::closingThePageDuringTheOpen()
{
    QFETCH(bool, twoTables);
    QFETCH(QString, file);
    Page page(twoTables);
    page.page->show();
    QPointer<ExcelBase> alive(page.page);
    Prompt::Script script;

    bool closedDuringOpen = false;
    QTimer::singleShot(5, page.page, [&] {
        closedDuringOpen = page.transferring();
        page.page->close();
    });
    PageTest::drop(page.page, {fixture(file)});
    QVERIFY(closedDuringOpen);
    QVERIFY(alive);
    QVERIFY(!alive->isVisible());
    QCOMPARE(page.model()->rowCount(), 0);
    QVERIFY(!page.transferring());
    QTRY_VERIFY(!alive);
    QCOMPARE(messages(script), QStringList());
}

// An xls workbook of the usual shape, the data in its first sheet and two empty sheets after it: the scan for the
// sheet to load leaves that sheet open, and the load takes it as it is instead of reading it again; a drop gives
// the table.
void TablePageLoadTest::theChosenSheetIsReadOnce()
{
    Page page(false);
    Prompt::Script script;
    std::unique_ptr<SheetDoc> doc(TablePage::openWorkbook(page.page, fixture(QStringLiteral("first.xls"))));
    QVERIFY(doc);
    QCOMPARE(TablePage::chooseSheet(page.page, doc.get(), QStringLiteral("first.xls")), 0);
    QCOMPARE(doc->m_sheetIndex, 0);
    const void *scanned = doc->m_xlsSheet;
    QVERIFY(scanned);
    QVERIFY(TablePage::openDataSheet(doc.get(), 0));
    QCOMPARE(static_cast<const void *>(doc->m_xlsSheet), scanned);
    QCOMPARE(doc->m_rows, 3);
    QCOMPARE(doc->m_cols, 2);

    PageTest::drop(page.page, {fixture(QStringLiteral("first.xls"))});
    QTRY_VERIFY_WITH_TIMEOUT(!page.transferring(), 60000);
    QCOMPARE(page.model()->headList(), (QStringList{"编号", "名称"}));
    QCOMPARE(page.model()->rowCount(), 2);
    QCOMPARE(page.model()->data(1, 1).toString(), QStringLiteral("乙"));
    QCOMPARE(page.view->sheetName, QStringLiteral("数据"));
    QCOMPARE(messages(script), QStringList());
    delete page.page;
}

void TablePageLoadTest::chartSheetsAreNotOffered_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xls") << "xls";
    QTest::newRow("xlsx") << "xlsx";
}

// A workbook with chart sheets (an xls whose first tab is one, a workbook Excel wrote): the sheets with cells are
// offered, without an error for the chart sheets, and the chosen one loads.
void TablePageLoadTest::chartSheetsAreNotOffered()
{
    QFETCH(QString, format);
    QTemporaryDir in;
    const QString path = ChartSheetBook::place(format, in.path());
    QVERIFY(!path.isEmpty());
    if (format == QLatin1String("xls")) {
        onNextModal([](QWidget *modal) { // the sheet choice lists the sheets with cells: Data and Plain
            const QTableWidget *table = modal->findChild<QTableWidget *>();
            QStringList listed;
            for (int row = 0; row < table->rowCount(); ++row)
                listed << table->item(row, 1)->text();
            QCOMPARE(listed, (QStringList{"Data", "Plain"}));
            table->item(0, 0)->setCheckState(Qt::Checked);
            QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
        });
    }
    Page page(false);
    Prompt::Script script;
    PageTest::drop(page.page, {path});
    QTRY_VERIFY_WITH_TIMEOUT(!page.transferring(), 60000);
    QCOMPARE(messages(script), QStringList());
    SheetDoc doc(path);
    const int shown = doc.sheetNames().indexOf(page.view->sheetName);
    QVERIFY(shown >= 0 && !doc.isChartSheet(shown));
    QVERIFY(page.model()->rowCount() > 0);
    delete page.page;
}

QTEST_MAIN(TablePageLoadTest)
#include "tst_tablepageload.moc"

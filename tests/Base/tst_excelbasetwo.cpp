// The two-table page as a user drives it: drops on either half, imports, the linked keyword search, exports of
// either table (read back by openpyxl and the lint tool), a large table through the loader worker beside a small
// one, and clearing.
#include "Base/ExcelBaseTwo.h"
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "PageTestSupport.h"
#include "TablePageTestSupport.h"
#include "testsupport.h"
#include "widgets/DateTimeDelegate.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace TablePageTest;

namespace {

// Writes five workbooks into the folder passed as the script's argument. The tests compare exact
// contents, so a changed cell here changes their expectations: in a.xlsx both "abc" (first data
// row) and "ab" (fourth) contain "ab" but only the last equals it, choice.xlsx starts with a sheet
// without rows, and large.xlsx has 6000 rows below its titles.
const char *fixtureScript = R"(
import sys, openpyxl
d = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '左'
for row in [['键', '值'], ['abc', 1], ['x', 2], ['y', 3], ['ab', 4]]:
    ws.append(row)
wb.save(d + '/a.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '右'
for row in [['标题1', '标题2'], ['p', 'q']]:
    ws.append(row)
wb.save(d + '/b.xlsx')
wb = openpyxl.Workbook(); wb.active.title = '空'
for name in ['甲', '乙']:
    s = wb.create_sheet(name); s.append(['h']); s.append([name])
wb.save(d + '/choice.xlsx')
import datetime
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '格式'
ws.append(['金额', '比例', '日期', '布尔', '编号', '数'])
ws.append([459, 0.25, datetime.datetime(2024, 5, 1), True, '00123', 7])
ws.append([-1234.5, 1, datetime.datetime(2024, 12, 31), False, 'x', 2.5])
for row in (2, 3):
    ws.cell(row, 1).number_format = '"¥"#,##0'
    ws.cell(row, 2).number_format = '0.0%'
    ws.cell(row, 3).number_format = 'yyyy"年"m"月"d"日"'
wb.save(d + '/formats.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
ws.append(['n', 'text'])
for i in range(1, 6001):
    ws.append([i, 'r%d' % i])
wb.save(d + '/large.xlsx')
)";

// Gives the page the tool info its constructor takes. The short title "T" comes back in the file
// name the export proposes, "a-T.xlsx".
class TwoTool : public ExcelBaseTwo
{
public:
    TwoTool() : ExcelBaseTwo(PageTest::toolInfo("TwoTool", QStringLiteral("T"), QStringLiteral("对比"))) {}
};

// Gives -1 when no row is selected and also when several are, so a search that left its earlier
// hit selected beside the new one would not pass as a hit. Rows count only when all their columns
// are selected, as selectedRows() defines it.
int selectedRow(const QTableView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

} // namespace

// Every test gets a page of its own from init(), while both temporary folders live as long as the
// test object. Exports of one test are therefore still there in the next, and each export uses a
// file name of its own.
class ExcelBaseTwoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before all tests, as the workbooks are only read afterwards. The macro
        // declares the variable named in its first argument for the script's result, which nobody
        // reads here.
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        page = new TwoTool;
        // The drop positions in the tests are measured against this width: 100 lies in the left
        // half, 1000 in the right one and 512 exactly between them.
        page->resize(1024, 600);
    }
    void cleanup() { delete page; }

    void dropsLoadTheTableUnderThePoint_data();
    void dropsLoadTheTableUnderThePoint();
    void importsReportWhatFailed();
    void linkedSearch();
    void exportsBothTables();
    void largeTableThroughWorkerBesideSmallOne();
    void clearEmptiesBoth();
    void cellsShowAsTheSheetShowsThem();
    void searchHintsStayWhole_data();
    void searchHintsStayWhole();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    TwoTool *page = nullptr;
};

// The last column is the table expected to take the file, 0 meaning that neither does. The rows
// cover a point inside each half and the borders, where a drop counts for no table.
void ExcelBaseTwoTest::dropsLoadTheTableUnderThePoint_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("table2Importable");
    QTest::addColumn<int>("table");

    QTest::newRow("left half") << 100 << true << 1;
    QTest::newRow("right half") << 1000 << true << 2;
    // 512 is exactly half of the page's 1024 pixels and belongs to neither half.
    QTest::newRow("the middle") << 512 << true << 0;
    QTest::newRow("the left edge") << 0 << true << 0;
    QTest::newRow("right half of an output table") << 1000 << false << 0;
}

void ExcelBaseTwoTest::dropsLoadTheTableUnderThePoint()
{
    QFETCH(int, x);
    QFETCH(bool, table2Importable);
    QFETCH(int, table);

    page->table2Importable = table2Importable;
    Prompt::Script script;
    // Two files go in at once so that the row count tells which was taken: a.xlsx has 4 data rows,
    // b.xlsx only 1.
    PageTest::drop(page, {fixture(QStringLiteral("a.xlsx")), fixture(QStringLiteral("b.xlsx"))}, QPoint(x, 300));
    // A table takes one file: the drop that loads one names it, one that loads nothing says nothing.
    QCOMPARE(messages(script), table == 0 ? QStringList() : QStringList{QStringLiteral("提示|只处理第一个文件：a.xlsx")});
    // The title row becomes the head list and is not counted: five sheet rows give 4 model rows.
    QCOMPARE(page->model1->rowCount(), table == 1 ? 4 : 0);
    QCOMPARE(page->model2->rowCount(), table == 2 ? 4 : 0);
    if (table == 1) {
        QCOMPARE(page->model1->headList(), (QStringList{"键", "值"}));
        QCOMPARE(page->fileBaseName1, QStringLiteral("a"));
        // isVisibleTo() asks whether the widget would show if the page did, so these checks need
        // no window on the screen. The half that loaded swaps its drop label for the table, the
        // other half stays as it was.
        QVERIFY(page->tableView1->isVisibleTo(page));
        QVERIFY(!page->dropLabel1->isVisibleTo(page));
        QVERIFY(!page->tableView2->isVisibleTo(page));
    }
    if (table == 2) {
        // The page keeps the canonical path. The expected one is made canonical too, since the
        // temporary folder may itself be reached through a link.
        QCOMPARE(page->filePath2, QFileInfo(fixture(QStringLiteral("a.xlsx"))).canonicalFilePath());
        QCOMPARE(page->labelMessage->text(), QStringLiteral("加载完成"));
    }
}

void ExcelBaseTwoTest::importsReportWhatFailed()
{
    Prompt::Script script;
    page->pushButtonImport_1->click(); // cancelled
    QVERIFY(page->importFailed1);
    // The dialog offers every kind of file a drop loads.
    QCOMPARE(script.requests().last().filter, QStringLiteral("表格文件(*.xlsx *.xls *.csv)"));

    // A chosen sheet without rows.
    script.answerPath(fixture(QStringLiteral("choice.xlsx")));
    QStringList offered;
    // Has to be set up before the click: the click returns only when the sheet choice has been
    // answered, so nothing after it could reach the dialog.
    onNextModal([&offered](QWidget *modal) {
        auto *table = modal->findChild<QTableWidget *>();
        for (int row = 0; row < table->rowCount(); ++row)
            offered.append(table->item(row, 1)->text());
        // Row 0 is the sheet without rows. Column 0 carries the check box, column 1 the sheet's
        // name.
        table->item(0, 0)->setCheckState(Qt::Checked);
        // Calling the slot by name through the meta-object spares the test the dialog's type.
        QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
    });
    page->pushButtonImport_2->click();
    QCOMPARE(offered, (QStringList{"空", "甲", "乙"}));
    QVERIFY(page->importFailed2);
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|【choice.xlsx】的工作表【空】内容为空")});
    QCOMPARE(page->model2->rowCount(), 0);

    // A good import clears the flag; an output table 2 takes no imports at all.
    script.answerPath(fixture(QStringLiteral("b.xlsx")));
    // b.xlsx has a single sheet, so it loads without a sheet choice and no handler for a modal is
    // needed.
    page->pushButtonImport_2->click();
    QVERIFY(!page->importFailed2);
    QCOMPARE(page->model2->rowCount(), 1);
    page->table2Importable = false;
    // Forgets the dialogs recorded so far; the check after the click then speaks of that click
    // alone.
    script.clearRequests();
    page->pushButtonImport_2->click();
    QVERIFY(script.requests().isEmpty());
}

void ExcelBaseTwoTest::linkedSearch()
{
    PageTest::drop(page, {fixture(QStringLiteral("a.xlsx"))}, QPoint(100, 300));
    page->searchEdit1->setText(QStringLiteral("ab"));
    QCOMPARE(page->searchEdit2->text(), QStringLiteral("ab"));
    Prompt::Script script;
    QList<int> found;
    // Each click goes on from the last hit. "ab" is contained in rows 0 and 3, so the third click
    // runs past the end and comes round to row 0.
    for (int i = 0; i < 3; ++i) {
        page->pushButtonSerch1->click();
        found.append(selectedRow(page->tableView1));
    }
    QCOMPARE(found, (QList<int>{0, 3, 0}));

    page->exactCheck2->setChecked(true);
    QVERIFY(page->exactCheck1->isChecked());
    QVERIFY(page->exactMatch);
    // Starts the search from the top again. With exact matching "abc" in row 0 no longer counts,
    // and Return lands on "ab" in row 3.
    page->searchRow1 = 0;
    QTest::keyClick(page->searchEdit1, Qt::Key_Return);
    QCOMPARE(selectedRow(page->tableView1), 3);
    // Typed into the second box, the text reaches the first table's search through the link. The
    // exact match minds the case, so "AB" does not find "ab", and the failed search sets the
    // position back to 0.
    page->searchEdit2->setText(QStringLiteral("AB"));
    page->pushButtonSerch1->click();
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|没有找到")});
    QCOMPARE(page->searchRow1, 0);
}

void ExcelBaseTwoTest::exportsBothTables()
{
    PageTest::drop(page, {fixture(QStringLiteral("a.xlsx"))}, QPoint(100, 300));
    PageTest::drop(page, {fixture(QStringLiteral("b.xlsx"))}, QPoint(1000, 300));
    // Without a head, table 2 goes out as its data rows only: the file read back below starts with
    // "p|q", not with the titles.
    page->table2HasHead = false;
    const QString first = output.filePath(QStringLiteral("one.xlsx"));
    const QString second = output.filePath(QStringLiteral("two.xlsx"));
    Prompt::Script script;
    script.answerPath(first);
    page->pushButtonExport_1->click();
    script.answerPath(second);
    page->pushButtonExport_2->click();
    QCOMPARE(script.requests().first().directory, desktopPath + QStringLiteral("/a-T.xlsx"));
    QCOMPARE(messages(script), (QStringList{"提示|导出成功：" + QDir::toNativeSeparators(first), "提示|导出成功：" + QDir::toNativeSeparators(second)}));
    for (const QString &path : {first, second})
        TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "for path in sys.argv[1:]:\n"
                                  "    ws = openpyxl.load_workbook(path).active\n"
                                  "    print(';'.join('|'.join(str(v) for v in row) for row in ws.iter_rows(values_only=True)))\n"),
                   {first, second});
    // Each printed line ends in a line break, so the split leaves an empty string at the end;
    // mid() keeps the two lines that count, one for each workbook.
    QCOMPARE(result.output.split(QLatin1Char('\n')).mid(0, 2),
             (QStringList{"键|值;abc|1;x|2;y|3;ab|4", "p|q"}));
}

void ExcelBaseTwoTest::largeTableThroughWorkerBesideSmallOne()
{
    PageTest::drop(page, {fixture(QStringLiteral("a.xlsx"))}, QPoint(100, 300));
    // The spy has to listen before the drop starts the worker, or a quick import could be over
    // before anyone counts it.
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    PageTest::drop(page, {fixture(QStringLiteral("large.xlsx"))}, QPoint(1000, 300));
    QVERIFY(page->isTransferring());
    QVERIFY(page->progressBar->isVisibleTo(page));
    // The buttons of the small table are locked as well, although only table 2 is with the worker.
    for (QPushButton *button : {page->pushButtonClear, page->pushButtonImport_1, page->pushButtonTodo,
                                page->pushButtonExport_1})
        QVERIFY(!button->isEnabled());
    // A drop meanwhile is refused: the table stays with the worker.
    PageTest::drop(page, {fixture(QStringLiteral("b.xlsx"))}, QPoint(1000, 300));
    // First the worker's signal, with up to a minute for slow machines, then the page's own state:
    // the table may be read only once the page has it back.
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QTRY_VERIFY(!page->isTransferring());
    // 6000 rows rather than the single one of b.xlsx show that the drop made during the transfer
    // had no effect.
    QCOMPARE(page->model2->rowCount(), 6000);
    QCOMPARE(page->model2->data(5999, 1).toString(), QStringLiteral("r6000"));
    QCOMPARE(page->model1->rowCount(), 4);
    QVERIFY(page->tableView2->isVisibleTo(page));
    QVERIFY(!page->progressBar->isVisibleTo(page));
    QVERIFY(page->pushButtonClear->isEnabled());

    const QString path = output.filePath(QStringLiteral("large.xlsx"));
    QSignalSpy exported(page->worker, &WorkerView::exportFinished);
    exportThrough(page->pushButtonExport_2, exported, path);
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).active\n"
                                  "rows = list(ws.iter_rows(values_only=True))\n"
                                  "print(len(rows), rows[0], rows[-1])\n"),
                   {path});
    QCOMPARE(result.output.trimmed(), QStringLiteral("6001 ('n', 'text') (6000, 'r6000')"));
}

void ExcelBaseTwoTest::clearEmptiesBoth()
{
    PageTest::drop(page, {fixture(QStringLiteral("a.xlsx"))}, QPoint(100, 300));
    PageTest::drop(page, {fixture(QStringLiteral("b.xlsx"))}, QPoint(1000, 300));
    // A position other than 0, so that the reset after clearing can be seen.
    page->searchRow1 = 2;
    // Set only after both drops, since a drop on the right half is refused once table 2 is an
    // output table.
    page->table2Importable = false;
    Prompt::Script script;
    script.answerButton(QMessageBox::No);
    page->pushButtonClear->click();
    QCOMPARE(page->model1->rowCount() > 0, true); // answered no: both tables stay
    script.answerButton(QMessageBox::Yes);
    page->pushButtonClear->click();
    QCOMPARE(page->model1->rowCount(), 0);
    QCOMPARE(page->model2->rowCount(), 0);
    QCOMPARE(page->searchRow1, 0);
    QVERIFY(!page->tableView1->isVisibleTo(page));
    QVERIFY(page->dropLabel1->isVisibleTo(page));
    QVERIFY(page->tableView2->isVisibleTo(page)); // an output table stays as an empty view
    QVERIFY(!page->dropLabel2->isVisibleTo(page));
    // The base name outlives the clearing, although the table it came from is gone.
    QCOMPARE(page->fileBaseName1, QStringLiteral("a"));
}


void ExcelBaseTwoTest::cellsShowAsTheSheetShowsThem()
{
    Prompt::Script script;
    PageTest::drop(page, {fixture(QStringLiteral("formats.xlsx"))}, QPoint(100, 300));
    QCOMPARE(messages(script), QStringList());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("加载完成"));
    // Drawn through the cell's number format; null: left to the standard delegate (the value as it is).
    const auto *delegate = dynamic_cast<const DateTimeDelegate *>(page->tableView1->itemDelegate());
    QVERIFY(delegate);
    // The expected texts follow the sheet's formats: 0.25 under 0.0% reads "25.0%", and -1234.5
    // without decimals rounds away from zero to "-¥1,235". The last two columns have no format of
    // their own and expect a null string.
    const QList<QStringList> shown{{"¥459", "25.0%", "2024年5月1日", "TRUE", QString(), QString()},
                                   {"-¥1,235", "100.0%", "2024年12月31日", "FALSE", QString(), QString()}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 6; ++column) {
            const QString text = delegate->cellText(page->model1->index(row, column));
            // A null QString equals an empty one under ==, so isNull() is compared as well;
            // otherwise a delegate answering with an empty text would pass for one leaving the
            // cell to the standard drawing.
            QVERIFY2(text == shown.at(row).at(column) && text.isNull() == shown.at(row).at(column).isNull(),
                     qPrintable(QStringLiteral("%1,%2: %3").arg(row).arg(column).arg(text)));
        }
    }
    // The table keeps the values themselves for the work and the exports.
    QCOMPARE(page->model1->data(0, 0, Qt::EditRole), QVariant(459.0));
    QCOMPARE(page->model1->data(0, 1, Qt::EditRole), QVariant(0.25));
}

// The program's style sheet gives the page its font only when the page is polished: the search boxes still show
// their whole hint in that font, beside the clear button, at the page's usual width.
void ExcelBaseTwoTest::searchHintsStayWhole_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("default font") << QString();
    QTest::newRow("11pt as the program's") << QStringLiteral("QWidget { font-size: 11pt; } QLineEdit { padding: 3px 5px; }");
    QTest::newRow("16pt") << QStringLiteral("QWidget { font-size: 16pt; } QLineEdit { padding: 3px 5px; }");
}

void ExcelBaseTwoTest::searchHintsStayWhole()
{
    QFETCH(QString, sheet);
    page->setStyleSheet(sheet);
    page->resize(1068, 626);
    page->show();
    // Measured only after the window is up, when the style sheet's font and padding are in force.
    QVERIFY(QTest::qWaitForWindowExposed(page));
    for (QLineEdit *edit : {page->searchEdit1, page->searchEdit2}) {
        // Works out the width left for the text as the style sees it: the contents rectangle of
        // the line edit's frame, less the text margins, less the buttons shown inside the box. The
        // hint must fit into what remains.
        QStyleOptionFrame frame;
        frame.initFrom(edit);
        frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
        int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit).width();
        const QMargins margins = edit->textMargins();
        room -= margins.left() + margins.right();
        for (const QToolButton *side : edit->findChildren<QToolButton *>()) {
            if (side->isVisibleTo(edit))
                room -= side->width();
        }
        const int hint = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
        QVERIFY2(room >= hint, qPrintable(QStringLiteral("%1 px for a hint of %2 px").arg(room).arg(hint)));
    }
}

// The class with Q_OBJECT is declared in this source file, so its generated meta-object code is
// included below; without that the program would not link.
QTEST_MAIN(ExcelBaseTwoTest)
#include "tst_excelbasetwo.moc"

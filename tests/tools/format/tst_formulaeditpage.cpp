// The formula filling page and its formula table dialog, driven offscreen as a user does: workbooks dropped, the
// sheet question and the table answered, the export folder chosen, the task run under both suites; the dialog's
// refusals, its rows and what the page remembers; the examples window.
#include "tools/format/FormulaEdit.h"
#include "tools/format/FormulaEditDialog.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/format/RangeToolFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextBrowser>

using namespace RangeFixtures;
using TablePageTest::onNextModal;

namespace {

// Looks the tool up by id in appInfoList. An unknown id aborts the whole test program through
// qFatal, so the return after it only satisfies the signature.
const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    qFatal("no tool %d", id);
    return appInfoList.first();
}

// Finds a descendant by object name and type. The result is null when no widget matches both, and
// the callers use it unchecked, so the names passed here must stay equal to the object names set
// in the dialogs.
template <typename Widget>
Widget *child(QWidget *parent, const char *name)
{
    return parent->findChild<Widget *>(QLatin1String(name));
}

QTableWidget *tableOf(QWidget *dialog)
{
    return child<QTableWidget>(dialog, "tableWidget");
}

// A table row as typed: range, formula, and the ticked flag columns (2 to 7).
struct TypedRow
{
    QString range;
    QString formula;
    // Table column numbers, not positions among the flags: {2, 3} ticks the first two flag
    // columns.
    QList<int> ticked;
};

// Fills an existing row. The range and formula cells are line edits set as cell widgets, while the
// flags are checkable table items, which is why the two kinds are reached differently.
void typeRow(QWidget *dialog, int row, const TypedRow &typed)
{
    QTableWidget *table = tableOf(dialog);
    qobject_cast<QLineEdit *>(table->cellWidget(row, 0))->setText(typed.range);
    qobject_cast<QLineEdit *>(table->cellWidget(row, 1))->setText(typed.formula);
    // Sets unlisted columns to unchecked as well. A new row starts with column 2 ticked, so an
    // empty ticked list has to clear it.
    for (int column = 2; column <= 7; ++column)
        table->item(row, column)->setCheckState(typed.ticked.contains(column) ? Qt::Checked : Qt::Unchecked);
}

// Adds a row with "新增" for each typed row and fills it.
void addRows(QWidget *dialog, const QList<TypedRow> &rows)
{
    for (const TypedRow &typed : rows) {
        child<QPushButton>(dialog, "pushButtonAdd")->click();
        // Relies on the add button appending at the bottom: the row just made is taken to be the
        // last one.
        typeRow(dialog, tableOf(dialog)->rowCount() - 1, typed);
    }
}

// What the formula dialog showed on opening: per row "range|formula|ticked columns", and the write choice.
QStringList shownRows(QWidget *dialog)
{
    QStringList rows;
    QTableWidget *table = tableOf(dialog);
    for (int row = 0; row < table->rowCount(); ++row) {
        QString ticked;
        // The ticked columns are joined as digits, so 4, 5, 6 and 7 read "4567". This stays
        // unambiguous while the column numbers have one digit.
        for (int column = 2; column <= 7; ++column)
            ticked += table->item(row, column)->checkState() == Qt::Checked ? QString::number(column) : QString();
        rows << QStringLiteral("%1|%2|%3")
                    .arg(qobject_cast<QLineEdit *>(table->cellWidget(row, 0))->text(),
                         qobject_cast<QLineEdit *>(table->cellWidget(row, 1))->text(), ticked);
    }
    // The write choice is the last entry, so a table without rows still gives a list of one
    // string.
    rows << (child<QRadioButton>(dialog, "radioButtonFumula")->isChecked() ? "formulas" : "values");
    return rows;
}

// Filled by the modal handlers while the page's click is still being handled, and read by the test
// afterwards. The handlers keep only a pointer, so the object must outlive the dialogs.
struct Seen
{
    QString sheetQuestion;
    QString formulaTitle;
    QStringList rows;
    bool sheetDialogShownUnder = false;
};

// Answers the sheet question with `filter`, then the formula dialog: records it, adds `rows`, picks the write
// choice and presses "提交" (or closes either dialog unanswered).
void answerDialogs(Seen *seen, const SheetFilterInfo &filter, const QList<TypedRow> &rows, bool values = false,
                   bool acceptSheets = true, bool acceptFormulas = true)
{
    // Registered before the click that opens the dialog, because that click does not return to the
    // test until the dialogs have been answered. The capture by value copies the filter, the rows
    // and the flags; seen is copied as a pointer, so results reach the caller.
    onNextModal([=](QWidget *sheetDialog) {
        seen->sheetQuestion = sheetDialog->findChild<QLabel *>(QStringLiteral("label"))->text();
        if (!acceptSheets) {
            sheetDialog->close();
            return;
        }
        // The handler for the second dialog has to be in place before the sheet dialog is accepted
        // below, since that click leads straight to the formula dialog. When the sheet dialog is
        // closed instead, no second handler is left waiting.
        onNextModal([=](QWidget *formulaDialog) {
            seen->formulaTitle = formulaDialog->windowTitle();
            seen->rows = shownRows(formulaDialog);
            // Must be read while the formula dialog is still open: it tells whether the sheet
            // dialog stays visible beneath it.
            seen->sheetDialogShownUnder = sheetDialog->isVisible();
            if (!acceptFormulas) {
                formulaDialog->close();
                return;
            }
            // Recording comes first, so seen holds what the page offered. The rows added here come
            // after those already in the table.
            addRows(formulaDialog, rows);
            child<QRadioButton>(formulaDialog, values ? "radioButtonValue" : "radioButtonFumula")->setChecked(true);
            child<QPushButton>(formulaDialog, "pushButtonAccept")->click();
        });
        sheetDialog->findChild<SheetFilterWidget *>()->setSheetFilterInfo(filter);
        sheetDialog->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
    });
}

} // namespace

// Lets a list of TypedRow travel as a QTest data column, which stores its values as QVariant. The
// macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(TypedRow)

class TestFormulaEditPage : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_in;
    QTemporaryDir m_root;
    int m_count = 0;
    QString m_out;

private slots:
    // Runs before every test function and again for every data row, so each run gets its own
    // numbered export folder under m_root.
    void init()
    {
        m_in.next();
        m_out = m_root.filePath(QString::number(++m_count));
        QDir().mkpath(m_out);
        // canonicalFilePath gives an empty string for a path that does not exist, so the folder is
        // created first. The resolved form matters because the finishing message is compared with
        // it as text.
        m_out = QFileInfo(m_out).canonicalFilePath();
    }

    // defaultOffice is static and outlives the page, so the suite chosen by one data row would
    // carry over into the next test.
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void factoryMakesThePage()
    {
        // The page is never closed here, so its delete-on-close attribute does not act and the
        // unique_ptr is what destroys it.
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(37)));
        auto *page = qobject_cast<FormulaEdit *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("批量填写公式"));
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsm", "xlsx", "xls"}));
        QCOMPARE(page->sheetFilter.type, SheetFilterType::ActiveSheet);
        QVERIFY(page->formulaList.isEmpty());
        QVERIFY(page->writeFormula);
    }

    // A whole task from the page: the sheet question first, the formula dialog over it, the folder, the output;
    // the next start shows the accepted choices again, and closing either dialog starts nothing.
    void pageRunsTask_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("values");
        QTest::newRow("Excel formulas") << "Excel" << false;
        QTest::newRow("WPS values") << "WPS" << true;
    }

    void pageRunsTask()
    {
        QFETCH(QString, office);
        QFETCH(bool, values);
        WorkerCom::defaultOffice = office;
        const QString a = m_in.path + "/a.xlsx";
        writeBook(a, {{QStringLiteral("S1"), 5, 3}, {QStringLiteral("S2"), 5, 3}});
        FormulaEdit page(toolRecord(37));
        PageTest::drop(&page, {a});

        Prompt::Script script;
        // The folder answer is queued before the click, because the folder is asked for in the
        // course of starting the task.
        script.answerPath(m_out);
        Seen seen;
        // One row for column D of S2 only. The placeholder stands for the number of the row being
        // filled, so row 5 is expected to hold =A5+B5. With values chosen, the same cell holds the
        // result, 501.
        answerDialogs(&seen, byName(QStringLiteral("S2")), {{"D:D", "=A{行}+B{行}", {}}}, values);
        page.pushButtonExport->click();
        // Polls the button caption while the event loop runs, for up to 60 seconds, as the office
        // works in the meantime. The output file is opened only after this wait.
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(seen.sheetQuestion, QStringLiteral("在每个文件的哪些工作表填写公式？"));
        QCOMPARE(seen.formulaTitle, QStringLiteral("设置窗口"));
        QCOMPARE(seen.rows, QStringList{"formulas"});
        QVERIFY(seen.sheetDialogShownUnder);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);

        const QString target = m_out + "/a.xlsx";
        TABULON_VERIFY_LINT(target);
        const QJsonObject book = describe(target);
        const QJsonObject d5 = cellsOf(book, "S2").value("D5").toObject();
        if (values)
            QCOMPARE(d5.value("v").toDouble(), 501.0); // B5 is empty
        else
            QCOMPARE(d5.value("v").toString(), QStringLiteral("=A5+B5"));
        // The filter named S2 alone, so the same cell on S1 must not have been created.
        QVERIFY(!cellsOf(book, "S1").contains("D5"));

        // The next start shows the accepted sheet choice, row and write choice; closing the formula dialog, and
        // then the sheet dialog, starts nothing.
        script.clearRequests();
        Seen again;
        // The sheet dialog is accepted and the formula dialog closed, so the handler only records
        // what is offered. The values argument has no effect on this path.
        answerDialogs(&again, byName(QStringLiteral("S2")), {}, false, true, false);
        page.pushButtonExport->click();
        QCOMPARE(again.rows, QStringList({"D:D|=A{行}+B{行}|", values ? "values" : "formulas"}));
        QCOMPARE(page.sheetFilter.type, SheetFilterType::SheetName);
        Seen closed;
        // Here the sheet dialog itself is closed, so the formula dialog is never reached and
        // closed.rows stays empty.
        answerDialogs(&closed, {}, {}, false, false);
        page.pushButtonExport->click();
        // The requests were cleared before these two starts, so an empty list shows that neither
        // got as far as asking for a folder or showing a message.
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
    }

    // The dialog's checks: each refusal is a box "提示" and keeps the dialog open with its rows.
    void dialogRefusals_data()
    {
        QTest::addColumn<QList<TypedRow>>("rows");
        QTest::addColumn<QString>("message"); // empty: accepted
        // An acceptable row placed ahead of a bad one, so that the message has to name row 2 and
        // not simply the first row.
        const TypedRow fine{"A1", "=1", {}};
        QTest::newRow("no rows") << QList<TypedRow>{} << "请点击新增按钮，至少设置一行信息";
        QTest::newRow("empty range") << QList<TypedRow>{{"", "=1", {}}} << "第1行：单元格范围不能为空";
        QTest::newRow("bad range") << QList<TypedRow>{fine, {"A1;:B2", "=1", {}}}
                                   << "第2行：单元格范围解析失败请检查：A1;:B2";
        QTest::newRow("trailing separator") << QList<TypedRow>{{"A1;", "=1", {}}} << "";
        QTest::newRow("row before column") << QList<TypedRow>{{"A1", "=A{行}{列}", {}}}
                                           << "第1行公式填写错误：{列}应在{行}之前";
        // The same placeholders in the same order as the refused case, but without a leading
        // equals sign. The order matters only in a formula, not in plain text.
        QTest::newRow("row before column in text") << QList<TypedRow>{{"A1", "A{行}{列}", {}}} << "";
        // Column 2 is the rule that skips non-empty cells and column 3 the one that skips blank
        // ones; together they would leave no cell to fill.
        QTest::newRow("both empty rules") << QList<TypedRow>{{"A1", "x", {2, 3}}}
                                          << "第1行公式填写错误：“跳过非空单元格”与“跳过空白单元格”设置冲突";
        QTest::newRow("own content with non-empty rule")
            << QList<TypedRow>{{"A1", "前缀{列}{行}", {2}}}
            << "第1行公式填写错误：{列}{行}代表单元格本身\n此写法常用于批量修改单价列，批量添加文字前缀等\n"
               "与“跳过非空单元格”设置冲突";
        QTest::newRow("clearing with non-empty rule")
            << QList<TypedRow>{{"A1", "", {2}}}
            << "第1行设置有误：公式内容为空用于批量清除单元格内容\n与“跳过非空单元格”设置冲突";
        // An empty formula is a valid request to clear cells. It is refused only together with
        // column 2, which would skip the very cells to be cleared.
        QTest::newRow("clearing") << QList<TypedRow>{{"A1", "", {}}} << "";
        QTest::newRow("offset without amount") << QList<TypedRow>{{"A1", "={行-}", {}}} << "公式解析失败：={行-}";
        QTest::newRow("offset not a number") << QList<TypedRow>{{"A1", "=A{列-x}", {}}} << "公式解析失败：=A{列-x}";
        QTest::newRow("zero offset passes") << QList<TypedRow>{{"A1", "={行-0}", {}}} << "";
        QTest::newRow("plus offset passes") << QList<TypedRow>{{"A1", "={行+1}", {}}} << "";
    }

    void dialogRefusals()
    {
        QFETCH(QList<TypedRow>, rows);
        QFETCH(QString, message);
        FormulaEditDialog dialog({}, true);
        // Shown without blocking, so the test can press its buttons directly. It has to be visible
        // at the start for the later visibility checks to tell accepted from refused.
        dialog.show();
        QSignalSpy accepted(&dialog, &FormulaEditDialog::signalOnDialogAccept);
        addRows(&dialog, rows);
        // Created before the button is pressed, since a refusal box opens during the click and
        // needs the script to answer it.
        Prompt::Script script;
        child<QPushButton>(&dialog, "pushButtonAccept")->click();
        if (message.isEmpty()) {
            QCOMPARE(PageTest::promptTexts(script), QStringList());
            QCOMPARE(accepted.count(), 1);
            QVERIFY(!dialog.isVisible());
            return;
        }
        QCOMPARE(PageTest::promptTexts(script), QStringList{QStringLiteral("提示|") + message});
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(tableOf(&dialog)->rowCount(), rows.size());
    }

    // What the dialog sends: full-width braces read as braces, the flags of each row, the write choice; a new row
    // has only column 2 ticked; "删除" removes exactly its row; the first two columns share the width.
    void dialogRowsAndLayout()
    {
        FormulaEditDialog dialog({}, false);
        dialog.show();
        QCOMPARE(child<QRadioButton>(&dialog, "radioButtonValue")->isChecked(), true);
        QSignalSpy accepted(&dialog, &FormulaEditDialog::signalOnDialogAccept);
        QTableWidget *table = tableOf(&dialog);
        for (int i = 0; i < 3; ++i)
            child<QPushButton>(&dialog, "pushButtonAdd")->click();
        QCOMPARE(shownRows(&dialog), QStringList({"||2", "||2", "||2", "values"}));
        typeRow(&dialog, 0, {"A1", "first", {}});
        typeRow(&dialog, 1, {"B1", "second", {}});
        typeRow(&dialog, 2, {"C:D", "=A｛行-1｝", {4, 5, 6, 7}});
        // Column 8 holds the row's delete button. Removing the middle row moves the third up to
        // index 1, which is where the checks below look for it.
        qobject_cast<QPushButton *>(table->cellWidget(1, 8))->click();
        // The table still shows the full-width braces as typed; only the list sent with the signal
        // has them converted.
        QCOMPARE(shownRows(&dialog), QStringList({"A1|first|", "C:D|=A｛行-1｝|4567", "values"}));
        dialog.resize(900, 320);
        // The widths follow the resize through the event loop, hence the retrying comparison. Once
        // the first column has settled, the second is compared directly.
        QTRY_COMPARE(table->columnWidth(0), 180);
        QCOMPARE(table->columnWidth(1), 180);
        Prompt::Script script;
        child<QPushButton>(&dialog, "pushButtonAccept")->click();
        QCOMPARE(accepted.count(), 1);
        const QList<FormulaInfo> set = accepted.first().at(0).value<QList<FormulaInfo>>();
        QCOMPARE(set.size(), 2);
        QCOMPARE(set.at(1).formula, QStringLiteral("=A{行-1}"));
        QCOMPARE(rangeListToString(set.at(1).rangeList), QStringLiteral("C:D"));
        // Columns 2 and 3 were left unticked and 4 to 7 ticked, so the first two flags are off and
        // the other four on.
        QVERIFY(!set.at(1).ignoreAny && !set.at(1).ignoreEmpty);
        QVERIFY(set.at(1).ignoreChs && set.at(1).ignoreNum && set.at(1).ignoreDatetime && set.at(1).ignoreSpan);
        QCOMPARE(accepted.first().at(1).toBool(), false);
    }

    void examplesWindow()
    {
        FormulaEditDialog dialog({}, true);
        QString title, text;
        QSize size;
        int rows = 0;
        // The captures by reference hold because the window is answered before the click returns.
        // Title, size and text are copied out before closing, so nothing is read from the window
        // afterwards.
        onNextModal([&](QWidget *window) {
            title = window->windowTitle();
            size = window->size();
            auto *browser = window->findChild<QTextBrowser *>();
            text = browser->toPlainText();
            // The header is a table row too, so one is taken off: twelve row tags mean eleven
            // examples.
            rows = browser->toHtml().count(QStringLiteral("<tr>")) - 1;
            window->close();
        });
        child<QPushButton>(&dialog, "pushButtonFormula")->click();
        QCOMPARE(title, QStringLiteral("填写示例"));
        QCOMPARE(size, QSize(700, 560));
        QCOMPARE(rows, 11);
        QVERIFY(text.contains(QStringLiteral("在E2单元格填入文件名")));
        QVERIFY(text.contains(QStringLiteral("所以Tabulon用这两个最大值来判断是否填写至当前表格最后一行")));
    }
};

QTEST_MAIN(TestFormulaEditPage)
#include "tst_formulaeditpage.moc"

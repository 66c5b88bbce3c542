// One task run to its end on a page of each kind (list, template, two-path, sheet-table, table), as a user runs it:
// the end box says what was done and where, and in call mode the log names the user's files, never the working
// copies the task made of them.
#include "../Base/PageTestSupport.h"
#include "../Base/TablePageTestSupport.h"
#include "Base/ExcelBase.h"
#include "Base/ExcelBaseSheet.h"
#include "app/ToolFactory.h"
#include "workers/WorkerCom.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

using namespace PageTest;

namespace {

// A workbook of customers with a merged cell, a text that the replacement table changes and an ID stored as text.
const char *const bookScript = R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "客户"
sheet.append(["姓名", "城市", "身份证"])
sheet.append(["张三", "合肥", "340104199001011234"])
sheet.append(["李四", "合肥", "340104199202022345"])
sheet.merge_cells("B2:B3")
book.save(sys.argv[1])
)";

// The replacement table: 修改前 -> 修改后.
const char *const tableScript = R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["修改前", "修改后"])
sheet.append(["张三", "王五"])
book.save(sys.argv[1])
)";

// A task table of sheet names for new workbooks.
const char *const taskScript = R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
for name in ["一月", "二月"]:
    sheet.append([name])
book.save(sys.argv[1])
)";

QString made(const char *script, const QString &path)
{
    return TestSupport::runPython(QString::fromUtf8(script), {path}).ok() ? QFileInfo(path).canonicalFilePath()
                                                                          : QString();
}

QPushButton *startButton(QWidget *page)
{
    for (const QString &text : {QStringLiteral("执行"), QStringLiteral("开始"), QStringLiteral("导出")}) {
        if (QPushButton *button = buttonWithText<QPushButton>(*page, text); button && button->isVisible())
            return button;
    }
    return nullptr;
}

// Accepts the tool's dialog that the start opens, after the given steps on it.
void acceptNextDialog(const std::function<void(QWidget *)> &before = {})
{
    TablePageTest::onNextModal([before](QWidget *modal) {
        if (before)
            before(modal);
        if (auto *accept = modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept")))
            accept->click();
    });
}

} // namespace

class TestPageKinds : public QObject
{
    Q_OBJECT

private:
    Folders folders;

private slots:
    void init() { folders.next(); }
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void endBoxAndLogNames_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("ending"); // <out>: the export folder or file
        QTest::addColumn<QString>("named"); // a file name the log must name; empty: none asked
        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QString mode = office.isEmpty() ? QStringLiteral("normal") : office;
            QTest::addRow("list, %s", qPrintable(mode))
                << 59 << "list" << office << false << "提示|任务完成，导出位置：<out>" << "客户.xlsx";
            QTest::addRow("template, %s", qPrintable(mode))
                << 36 << "template" << office << false << "提示|任务完成，导出位置：<out>" << "客户.xlsx";
            QTest::addRow("two-path, %s", qPrintable(mode))
                << 28 << "two-path" << office << false << "提示|任务完成，导出位置：<out>" << "";
            QTest::addRow("sheet-table, %s", qPrintable(mode))
                << 1 << "sheet-table" << office << false << "提示|任务完成，导出位置：<out>" << "提取：客户";
            QTest::addRow("table, %s", qPrintable(mode))
                << 61 << "table" << office << false << "提示|任务完成，导出位置：<out>" << "";
        }
        // In place, the end box names the rewritten files.
        for (const QString &office : {QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            QTest::addRow("list in place, %s", qPrintable(office))
                << 59 << "list" << office << true << "提示|任务完成\n已覆盖原文件1个：\n客户.xlsx" << "客户.xlsx";
            QTest::addRow("template in place, %s", qPrintable(office))
                << 36 << "template" << office << true << "提示|任务完成\n已覆盖原文件1个：\n客户.xlsx" << "客户.xlsx";
        }
    }

    void endBoxAndLogNames()
    {
        QFETCH(int, id);
        QFETCH(QString, kind);
        QFETCH(QString, office);
        QFETCH(bool, cover);
        QFETCH(QString, ending);
        QFETCH(QString, named);
        const QString in = folders.path + QStringLiteral("/in");
        const QString outFolder = folders.path + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(outFolder));
        const QString book = made(bookScript, in + QStringLiteral("/客户.xlsx"));
        QVERIFY(!book.isEmpty());
        WorkerCom::defaultOffice = office;

        auto *created = qobject_cast<ExcelBase *>(createToolPage(toolRecord(id)));
        QVERIFY(created);
        created->setAttribute(Qt::WA_DeleteOnClose, false);
        std::unique_ptr<ExcelBase> page(created);
        page->resize(1000, 700);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const bool call = !office.isEmpty();
        if (page->comboBoxMode->isEnabled())
            page->comboBoxMode->setCurrentText(call ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
        QCOMPARE(page->isCom, call);
        if (cover) {
            QVERIFY(page->checkBoxCover->isVisible());
            page->checkBoxCover->setChecked(true);
        }

        Prompt::Script script;
        QString out = outFolder;
        if (kind == QLatin1String("list")) {
            drop(page.get(), {book});
        } else if (kind == QLatin1String("template")) {
            const QString table = made(tableScript, in + QStringLiteral("/替换表.xlsx"));
            QVERIFY(!table.isEmpty());
            script.answerPath(table);
            buttonWithText<QPushButton>(*page, QStringLiteral("浏览"))->click();
            QWidget *area = page->findChild<QLabel *>(QStringLiteral("dropLabel"));
            QVERIFY(area);
            drop(page.get(), {book}, area->mapTo(page.get(), area->rect().center()));
            acceptNextDialog();
        } else if (kind == QLatin1String("two-path")) {
            const QString task = made(taskScript, in + QStringLiteral("/任务.xlsx"));
            QVERIFY(!task.isEmpty());
            QList<QLineEdit *> boxes;
            for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
                if (edit->isVisible() && edit->toolTip() == QStringLiteral("支持拖拽文件"))
                    boxes.append(edit);
            }
            std::sort(boxes.begin(), boxes.end(), [](QLineEdit *a, QLineEdit *b) { return a->y() < b->y(); });
            QCOMPARE(boxes.size(), 2);
            dropOn(boxes.at(1), {task});
            out = outFolder + QStringLiteral("/新表.xlsx");
        } else if (kind == QLatin1String("table")) {
            drop(page.get(), {book}, QPoint(page->width() / 2, page->height() / 2));
            QTRY_VERIFY(page->findChild<QTableView *>() && page->findChild<QTableView *>()->isVisible());
            out = outFolder + QStringLiteral("/隔行.xlsx");
        } else {
            const QString second = made(bookScript, in + QStringLiteral("/客户二.xlsx"));
            drop(page.get(), {book, second});
            auto *sheets = dynamic_cast<ExcelBaseSheet *>(page.get());
            QVERIFY(sheets);
            QTRY_VERIFY_WITH_TIMEOUT(!sheets->isListInUse(), 30000);
            acceptNextDialog();
            out = outFolder + QStringLiteral("/合并.xlsx");
        }
        if (!cover)
            script.answerPath(out);
        QPushButton *start = startButton(page.get());
        QVERIFY(start);
        const QString idle = start->text();
        start->click();
        QTRY_COMPARE_WITH_TIMEOUT(start->text(), idle, 60000);
        // A table page's start keeps its text while the task runs: its end is the box.
        QTRY_VERIFY_WITH_TIMEOUT(!promptTexts(script).isEmpty()
                                     && promptTexts(script).last().startsWith(QStringLiteral("提示|")),
                                 60000);
        // A table page has no log: its lines go to the debug output.
        auto *log = page->findChild<QTextBrowser *>();
        const QStringList lines = log ? logTexts(log) : QStringList();
        const QStringList prompts = promptTexts(script);
        QVERIFY2(!prompts.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QString expected = ending;
        expected.replace(QStringLiteral("<out>"), QDir::toNativeSeparators(out));
        QCOMPARE(prompts.last(), expected);

        // The log speaks of the user's files: a working copy (".~客户.…xlsx", "拆分-…") never shows.
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(QStringLiteral(".~")) && !line.contains(QStringLiteral("拆分-")),
                     qPrintable(line));
        }
        if (!named.isEmpty()) {
            QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(named); }),
                     qPrintable(lines.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_MAIN(TestPageKinds)
#include "tst_pagekinds.moc"

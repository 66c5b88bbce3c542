// The unique-rows page as a user drives it, offscreen: a workbook dropped on the page, "执行" pressed, key columns
// ticked in the dialog, the folded table read from the model and the export read back by openpyxl.
#include "tools/stats/ExtrUnique.h"
#include "tools/stats/UniqueDialog.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace TablePageTest;
using PageTest::toolRecord;

namespace {

// Run once with the fixture folder as its argument. Most books are a header and a few rows built
// to separate two outcomes: in case.xlsx the values differ only in letter case, in spaces.xlsx the
// keys differ only by a space.
const char *fixtureScript = R"(
import sys, openpyxl
d = sys.argv[1]
def book(name, rows):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
    for row in rows:
        ws.append(row)
    wb.save(d + '/' + name)
book('keys.xlsx', [['键', '值'], ['x', 1], ['y', 2], ['x', 3], ['x', 4]])
book('join.xlsx', [['键', '值'], ['x', 1], ['x', 2], ['x', 1]])
book('three.xlsx', [['键', '甲', '乙'], ['x', 'a', 1], ['x', 'a', 2]])
book('case.xlsx', [['键', '值'], ['x', 'abc'], ['x', 'ABC']])
book('five.xlsx', [['键', '值'], ['x', 5], ['x', 5], ['y', 7]])
book('spaces.xlsx', [['键', '值'], ['a b', 1], ['ab', 2]])
book('blanks.xlsx', [['键', '值'], ['x', 1], [None, 2], [None, None], ['y', 3]])
book('wide.xlsx', [['a', 'b', 'c'], [1, 2, 3]])
# Dates under a Chinese format, booleans, ¥ amounts, a column of blanks and one with a single value.
import datetime
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['键', '日期', '真假', '金额', '空', '部分'])
ws.append(['x', datetime.datetime(2024, 1, 1), True, 1234.5, None, 'a'])
ws.append(['x', datetime.datetime(2024, 2, 3), False, 8, None, None])
for r in (2, 3):
    ws.cell(r, 2).number_format = 'yyyy"年"m"月"d"日"'
    ws.cell(r, 4).number_format = '"¥"#,##0.00'
wb.save(d + '/shown.xlsx')
)";

// One set of answers for the settings dialog, filled by position as in {{0}, 2, false, false}.
// Reordering the fields would change what every such call means, and the two flags would swap
// without a compile error.
struct Choice
{
    // Zero-based column numbers, so {0} ticks the first column alone.
    QVector<int> keys;
    // 1 keeps the first row of each key; 2 joins the other columns' values.
    int otherType = 2;
    bool ignoreCase = false;
    bool ignoreSpace = false;
};

} // namespace

class ExtrUniqueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    // Qt Test calls this before each test function and also before each data row, so all ten rows
    // of folding start on a new page.
    void init() { page = new ExtrUnique(toolRecord(56)); }
    void cleanup() { delete page; }

    void pageAndDialogDefaults()
    {
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(56)));
        QVERIFY(qobject_cast<ExtrUnique *>(made.get()));
        QCOMPARE(page->aboutList.value(0).title, QStringLiteral("选项解释"));
        load("keys.xlsx");
        // Starts true, and seen starts empty, so a dialog that never opens fails the checks below
        // instead of passing them.
        bool checked = true;
        QString seen;
        Prompt::Script script;
        onNextModal([&](QWidget *dialog) {
            auto *checks = static_cast<GridStore *>(dialog->findChild<QTableView *>("tableView")->model());
            checked = checks->item(0, 0)->checkState == Qt::Checked || checks->item(0, 1)->checkState == Qt::Checked;
            // Four digits in the order join, ignore case, ignore spaces, checkBoxLine. The
            // expected "1001" means that join and checkBoxLine are on and both ignore options are
            // off.
            seen = QString::number(dialog->findChild<QRadioButton *>("radioButton2")->isChecked())
                   + QString::number(dialog->findChild<QCheckBox *>("checkBoxCase")->isChecked())
                   + QString::number(dialog->findChild<QCheckBox *>("checkBoxSpace")->isChecked())
                   + QString::number(dialog->findChild<QCheckBox *>("checkBoxLine")->isChecked());
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
            // No key is ticked, so the accept is expected to be refused with a message; closing
            // the dialog here lets the click that opened it return.
            dialog->close();
        });
        page->pushButtonExport->click();
        QVERIFY(!checked);
        QCOMPARE(seen, QStringLiteral("1001"));
        QCOMPARE(messages(script), QStringList{"提示|至少需要勾选一个列，用于判断重复值"});
    }

    // The settings' row of key columns, in the program's look: a clicked tick shows alone, no box beside it.
    void nothingBesideTheTick()
    {
        load("keys.xlsx");
        // The passing result is an empty list, so the placeholder keeps an unopened dialog from
        // looking like a pass.
        QStringList seen{"not opened"};
        onNextModal([&](QWidget *dialog) {
            wearProgramLook(dialog);
            auto *table = dialog->findChild<QTableView *>("tableView");
            table->setFocus();
            seen = besideTheTick(table, 0, 0);
            dialog->close();
        });
        page->pushButtonExport->click();
        QCOMPARE(seen, QStringList());
    }

    // Every case uses column 0 as the only key. An expected row is its cells separated by "|",
    // while ";" separates values joined inside one cell.
    void folding_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("otherType");
        QTest::addColumn<int>("options"); // 1 ignore case, 2 ignore spaces
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("keep first") << "keys.xlsx" << 1 << 0 << QStringList{"x|1", "y|2"};
        // With a single joined column a repeated value appears once: 1, 2, 1 gives "1;2".
        QTest::newRow("join") << "join.xlsx" << 2 << 0 << QStringList{"x|1;2"};
        // With two joined columns the repeats stay, giving "a;a" beside "1;2", so the nth value in
        // each cell comes from the same source row.
        QTest::newRow("join two columns") << "three.xlsx" << 2 << 0 << QStringList{"x|a;a|1;2"};
        // Ignoring case applies to the joined values too: "ABC" counts as a repeat of "abc", and
        // the first spelling is kept.
        QTest::newRow("join ignoring case") << "case.xlsx" << 2 << 1 << QStringList{"x|abc"};
        QTest::newRow("join repeats") << "five.xlsx" << 2 << 0 << QStringList{"x|5", "y|7"};
        QTest::newRow("spaces kept") << "spaces.xlsx" << 1 << 0 << QStringList{"a b|1", "ab|2"};
        // "a b" and "ab" become one key, and the result shows the key as the first row wrote it.
        QTest::newRow("spaces ignored") << "spaces.xlsx" << 1 << 2 << QStringList{"a b|1"};
        // Rows with a blank key are dropped rather than grouped, even when another cell holds a
        // value, as the 2 in this book does.
        QTest::newRow("blank keys, keep first") << "blanks.xlsx" << 1 << 0 << QStringList{"x|1", "y|3"};
        QTest::newRow("blank keys, join") << "blanks.xlsx" << 2 << 0 << QStringList{"x|1", "y|3"};
        QTest::newRow("join as shown, blanks left out")
            << "shown.xlsx" << 2 << 0 << QStringList{"x|2024年1月1日;2024年2月3日|TRUE;FALSE|¥1,234.50;¥8.00||a"};
    }

    void folding()
    {
        QFETCH(QString, file);
        QFETCH(int, otherType);
        QFETCH(int, options);
        QFETCH(QStringList, rows);
        load(file);
        Prompt::Script script;
        // Bit 1 of options becomes ignoreCase and bit 2 ignoreSpace, matching the field order of
        // Choice.
        run({{0}, otherType, bool(options & 1), bool(options & 2)});
        QCOMPARE(rowTexts(page->model).join('\n'), rows.join('\n'));
        // A single value left of a join keeps its kind: the number 5 stays a number.
        if (file == QLatin1String("five.xlsx")) {
            QVERIFY(page->model->data(0, 1).userType() != int(QMetaType::QString));
            QVERIFY(page->model->data(1, 1).userType() != int(QMetaType::QString));
        }
        // The export's save dialog was asked and cancelled: the folded table stays.
        QCOMPARE(script.requests().size(), 1);
    }

    // Every column a key: keep-first, remembered for the next dialog; keys beyond the next table are not shown.
    void everyColumnAKey()
    {
        load("three.xlsx");
        Prompt::Script script;
        // Join is asked for, but with all three columns as keys nothing is left to join, so the
        // page is expected to switch to keep-first.
        run({{0, 1, 2}, 2, false, false});
        QCOMPARE(page->m_otherType, 1);
        load("keys.xlsx");
        bool first = false;
        QVector<int> sent;
        onNextModal([&](QWidget *dialog) {
            first = dialog->findChild<QRadioButton *>("radioButton1")->isChecked();
            auto *checks = static_cast<GridStore *>(dialog->findChild<QTableView *>("tableView")->model());
            QCOMPARE(checks->columnCount(), 2);
            auto *unique = qobject_cast<UniqueDialog *>(dialog);
            QObject::connect(unique, &UniqueDialog::signalOnDialogAccept, [&sent](QVector<int> keys) { sent = keys; });
            // Accepted without touching a tick, so the signal carries just the remembered keys
            // that fit: 0, 1 and 2 were chosen before, and this table has only columns 0 and 1.
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page->pushButtonExport->click();
        QVERIFY(first);
        QCOMPARE(sent, (QVector<int>{0, 1}));
    }

    // The export after the fold, read back by openpyxl; the loaded file's own path gives "-1".
    void exportAfterFold()
    {
        QTemporaryDir folder;
        const QString source = folder.filePath("join.xlsx");
        // Works on a copy because the export lands beside its source, and the fixture folder is
        // shared by all tests.
        QVERIFY(QFile::copy(fixture("join.xlsx"), source));
        page->resize(800, 600);
        PageTest::drop(page, {source});
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring() && page->model->rowCount() > 0, 30000);
        // The source's bytes before the export, compared afterwards to show that choosing its own
        // path did not overwrite it.
        const QByteArray before = [&] {
            QFile file(source);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        Prompt::Script script;
        script.answerPath(source);
        run({{0}, 2, false, false});
        const QString written = folder.filePath("join-1.xlsx");
        // The file can exist while it is still being written, so the wait also needs the transfer
        // to have ended.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(written) && !page->isTransferring(), 30000);
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        TABULON_VERIFY_LINT(written);
        TABULON_PYTHON(result, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
)"),
                       {written});
        QCOMPARE(result.output.trimmed(), QStringLiteral("键|值\nx|1;2"));
    }

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // Drops a fixture on the page and waits up to 30 seconds, since the file is read
    // asynchronously and the tests need its rows in the model.
    void load(const QString &name)
    {
        PageTest::drop(page, {fixture(name)});
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring() && page->model->rowCount() > 0, 30000);
    }
    // Arms the answer first and then presses the button, because the dialog is answered while the
    // click is still being handled. The choice is captured by value, so the callback does not
    // depend on the caller's temporary.
    void run(const Choice &choice)
    {
        onNextModal([choice](QWidget *dialog) {
            auto *checks = static_cast<GridStore *>(dialog->findChild<QTableView *>("tableView")->model());
            // Sets every column either way, since the dialog can open with ticks remembered from
            // an earlier run.
            for (int column = 0; column < checks->columnCount(); ++column)
                checks->item(0, column)->checkState = choice.keys.contains(column) ? Qt::Checked : Qt::Unchecked;
            dialog->findChild<QRadioButton *>(choice.otherType == 1 ? "radioButton1" : "radioButton2")->click();
            dialog->findChild<QCheckBox *>("checkBoxCase")->setChecked(choice.ignoreCase);
            dialog->findChild<QCheckBox *>("checkBoxSpace")->setChecked(choice.ignoreSpace);
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page->pushButtonExport->click();
    }

    // Filled by initTestCase and shared by all tests; the folder is deleted along with the test
    // object.
    QTemporaryDir fixtures;
    // Created by init and deleted by cleanup, so it is valid only while a test runs.
    ExtrUnique *page = nullptr;
};

QTEST_MAIN(ExtrUniqueTest)
#include "tst_extrunique.moc"

// The totalled split page driven as a user drives it, offscreen: workbooks dropped, the settings chosen, a folder
// and then the output file chosen, the task run or cancelled; every workbook written read back by openpyxl and
// checked by the xlsx lint tool.
#include "tools/split/SplitSheetTotal.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tests/tools/split/SplitPageSupport.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace SplitFixtures;
using namespace SplitPageSupport;
using TablePageTest::onNextModal;

// Drives a SplitSheetTotal page through Qt Test. A test has openTool put a fresh page in m_page
// and drop workbooks on it, queues the path answers in a Prompt::Script and the settings in an
// onNextModal handler, and then presses the export button. Answers and handler have to be in place
// before the press, since the page asks for them as a result of it. The button's text going back
// to "执行" marks the end of the task; after that the tests look at the recorded requests, the files
// in the output folder and the cells in them. The input folder is written once and shared.
class TestSplitSheetTotal : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and written before the first of them, so outputs go to a QTemporaryDir
    // of each test's own and an input that has to sit among the outputs is copied there first.
    QTemporaryDir m_inputs;
    std::unique_ptr<Held<SplitSheetTotal>> m_page;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    // Dropped workbooks are still being taken in when drop() returns, so the helper waits until
    // the list is free again; a test can then press buttons at once.
    void openTool(const QStringList &paths)
    {
        m_page.reset(new Held<SplitSheetTotal>(10));
        PageTest::drop(m_page.get(), paths);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 30000);
    }

    // Presses "执行", fills the dialog, answers the folder and the file dialogs and lets the task run to its end.
    void run(const Settings &settings, Prompt::Script &prompts, const QString &folder, const QString &file)
    {
        // The answers are used up in the order given: the page asks for the folder first and for
        // the file second.
        prompts.answerPath(folder);
        prompts.answerPath(file);
        onNextModal([settings](QWidget *dialog) { fillDialog(dialog, settings, "spinBoxTotal"); });
        m_page->pushButtonExport->click();
        // The button carries this same text before a task starts, so the wait also passes at once
        // if none did. The callers therefore go on to check the closing message or the files
        // written.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
    }

    // The folder and file dialogs are recorded in the same list as the message boxes, so this is
    // the closing message only once a task has ended. With nothing recorded it gives an empty
    // string.
    static QString lastBox(const Prompt::Script &prompts)
    {
        return prompts.requests().isEmpty() ? QString() : prompts.requests().last().text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_inputs.isValid());
        writeTotalInputs(m_inputs.path());
    }

    // Qt Test calls this after each test function and each data row, failed ones too. The page is
    // destroyed first, so it is gone by the time the FileAccess overrides are emptied.
    void cleanup()
    {
        m_page.reset();
        FileAccess::setOverrides({});
    }

    void factoryMakesThePage()
    {
        // The unique_ptr owns the widget and the page pointer below only looks at it. The cast
        // gives null for a widget of another class, which the check after it catches before the
        // pointer is used.
        std::unique_ptr<QWidget> made(createToolPage(appInfoList.at(9)));
        auto *page = qobject_cast<SplitSheetTotal *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->comboBoxMode->currentText(), NormalMode);
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->rangeButtonText, QStringLiteral("调整"));
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(std::none_of(page->aboutList.begin(), page->aboutList.end(), [](const auto &entry) {
            return entry.title == QStringLiteral("普通模式和调用模式有何区别？");
        }));
        // This default piece size of 1000 is the number dialogs() expects to find in spinBoxTotal
        // when the settings open for the first time.
        QCOMPARE(page->splitInfo.mode, 4);
        QCOMPARE(page->splitInfo.partSize, 1000);
    }

    // The folder answer seeds the file dialog; cancelling either starts nothing and keeps the settings.
    void dialogs()
    {
        openTool({input("t2.xlsx")});
        QTemporaryDir first;
        Prompt::Script prompts;
        prompts.answerPath(first.path());
        // An empty path stands for a cancelled dialog: here the folder is chosen and the file
        // dialog is then cancelled.
        prompts.answerPath(QString());
        int seen = 0;
        bool tailShown = true;
        onNextModal([&](QWidget *dialog) {
            // Read before fillDialog puts 7 in the box, or the check for the default of 1000 would
            // see the test's own value.
            seen = dialog->findChild<QSpinBox *>("spinBoxTotal")->value();
            // isVisibleTo tells whether the box would show along with the dialog, so the answer
            // does not depend on the dialog itself being on screen.
            tailShown = dialog->findChild<QSpinBox *>("spinBoxBottom")->isVisibleTo(dialog);
            fillDialog(dialog, Settings{1, 0, 7, 2, false}, "spinBoxTotal");
        });
        m_page->pushButtonExport->click();
        QCOMPARE(seen, 1000);
        QVERIFY(!tailShown);
        // Two requests and no third: the cancelled file dialog is not followed by a message box.
        QCOMPARE(prompts.requests().size(), 2);
        QCOMPARE(prompts.requests().at(0).kind, Prompt::Kind::ExistingFolder);
        QCOMPARE(prompts.requests().at(0).title, QStringLiteral("请选择一个空文件夹"));
        QCOMPARE(prompts.requests().at(1).kind, Prompt::Kind::SaveFile);
        QCOMPARE(prompts.requests().at(1).title, QStringLiteral("请输入基本文件名"));
        QCOMPARE(prompts.requests().at(1).directory, first.path() + QStringLiteral("/拆分工作表.xlsx"));
        QCOMPARE(prompts.requests().at(1).filter, QStringLiteral("Microsoft Excel 2007(*.xlsx)"));
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));

        // A folder chosen inside the save dialog decides where the pieces go.
        QTemporaryDir second;
        // The second round goes through to the end. The box should open with 7, kept from the
        // round that was cancelled. Export mode 2 puts the pieces in one workbook, so a single
        // B.xlsx is expected without a number in its name.
        onNextModal([&](QWidget *dialog) {
            seen = dialog->findChild<QSpinBox *>("spinBoxTotal")->value();
            fillDialog(dialog, Settings{1, 0, 7, 2, false}, "spinBoxTotal");
        });
        prompts.answerPath(first.path());
        prompts.answerPath(second.filePath("B.xlsx"));
        m_page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(seen, 7);
        // The message shows the folder with its links resolved, so the expected text uses
        // canonicalPath; a temporary folder may be reached through a link.
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + QDir(second.path()).canonicalPath());
        QCOMPARE(filesUnder(first.path()), QStringList());
        QCOMPARE(filesUnder(second.path()), QStringList{"B.xlsx"});
    }

    void splits_data()
    {
        QTest::addColumn<QStringList>("books");
        QTest::addColumn<QString>("range"); // the first sheet's first row; empty: the sheet
        // The file name given in the save dialog. Its base name gives the names of the numbered
        // workbooks and of their sheets.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("count");
        // 1 writes a workbook per piece, 2 writes one workbook with a sheet per piece.
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<QStringList>("files");
        // A check reads file|sheet|cell or property|expected value. The sheet is left empty for a
        // property of the whole workbook, such as sheets or active.
        QTest::addColumn<QStringList>("checks");

        const QStringList batch{"t1.xlsx", "t2.xlsx"};
        // The sheets hold 150, 70 and 30 data rows, 250 in all, so pieces of 100 come out as 100,
        // 100 and 50. B-2 takes one-101 to one-150 in rows 2-51 and two-1 to two-50 in rows
        // 52-101; B-3 takes the last 20 rows of "two" in rows 2-21 and the 30 of "three" in rows
        // 22-51. The head fills row 1 of each, hence a last row of 101 or 51.
        QTest::newRow("pieces across sheets and workbooks")
            << batch << "" << "B.xlsx" << 1 << 100 << 1 << QStringList{"B-1.xlsx", "B-2.xlsx", "B-3.xlsx"}
            << QStringList{"B-1.xlsx||sheets|B", "B-1.xlsx|B|A1|名称", "B-1.xlsx|B|B1|数", "B-1.xlsx|B|A2|one-1",
                           "B-1.xlsx|B|A101|one-100", "B-1.xlsx|B|maxRow|101", "B-1.xlsx|B|height:1|30",
                           "B-1.xlsx|B|width:A|18", "B-2.xlsx|B|A1|名称", "B-2.xlsx|B|A2|one-101",
                           "B-2.xlsx|B|A51|one-150", "B-2.xlsx|B|A52|two-1", "B-2.xlsx|B|A101|two-50",
                           "B-2.xlsx|B|height:1|30", "B-2.xlsx|B|width:A|18", "B-3.xlsx|B|A2|two-51",
                           "B-3.xlsx|B|A21|two-70", "B-3.xlsx|B|A22|three-1", "B-3.xlsx|B|A51|three-30",
                           "B-3.xlsx|B|B51|30", "B-3.xlsx|B|maxRow|51"};
        // The same three pieces, now as Sheet1 to Sheet3 of one workbook that opens on the first
        // of them.
        QTest::newRow("one workbook") << batch << "" << "B.xlsx" << 1 << 100 << 2 << QStringList{"B.xlsx"}
                                      << QStringList{"B.xlsx||sheets|Sheet1,Sheet2,Sheet3", "B.xlsx||active|0",
                                                     "B.xlsx|Sheet2|A52|two-1", "B.xlsx|Sheet3|A1|名称",
                                                     "B.xlsx|Sheet3|A51|three-30"};
        const QString longName = QString(40, QChar('n'));
        // The file keeps all 40 letters, while the sheet name is cut to 31, the longest Excel
        // allows.
        QTest::newRow("a long base name")
            << QStringList{"t2.xlsx"} << "" << longName + ".xlsx" << 1 << 100 << 1
            << QStringList{longName + "-1.xlsx"} << QStringList{longName + "-1.xlsx||sheets|" + longName.left(31)};
        // Just the last suffix is taken off, leaving "a.b" for files and sheets. Of 30 data rows
        // the second piece gets 10, so three-30 lands in A11.
        QTest::newRow("a dotted name") << QStringList{"t2.xlsx"} << "" << "a.b.xlsx" << 1 << 20 << 1
                                       << QStringList{"a.b-1.xlsx", "a.b-2.xlsx"}
                                       << QStringList{"a.b-2.xlsx||sheets|a.b", "a.b-2.xlsx|a.b|A11|three-30"};
        // Data rows arrive as values, without their formats and merges; their heights come along.
        QTest::newRow("data formats") << QStringList{"t2.xlsx"} << "" << "B.xlsx" << 1 << 100 << 1
                                      << QStringList{"B-1.xlsx"}
                                      << QStringList{"B-1.xlsx|B|bold|A1,B1", "B-1.xlsx|B|merges|",
                                                     "B-1.xlsx|B|A5|three-4", "B-1.xlsx|B|height:6|40"};
        QTest::newRow("the head from the first sheet with data")
            << QStringList{"headonly.xlsx", "t2.xlsx"} << "" << "B.xlsx" << 1 << 100 << 1 << QStringList{"B-1.xlsx"}
            << QStringList{"B-1.xlsx|B|A1|名称", "B-1.xlsx|B|A2|three-1"};
        // The task still ends with its usual message, yet it leaves no file behind.
        QTest::newRow("no data rows") << QStringList{"headonly.xlsx"} << "" << "B.xlsx" << 1 << 100 << 1
                                      << QStringList() << QStringList();
        // With two head rows the data starts at row 3, so the merge A2:A3 ties the last head row
        // to the first data row. It is repeated in both pieces, and x5 opens the second one after
        // two data rows in the first.
        QTest::newRow("a head merge reaching into the data")
            << QStringList{"m1.xlsx"} << "" << "B.xlsx" << 2 << 2 << 1 << QStringList{"B-1.xlsx", "B-2.xlsx"}
            << QStringList{"B-1.xlsx|B|merges|A2:A3", "B-2.xlsx|B|merges|A2:A3", "B-2.xlsx|B|B3|x5",
                           "B-2.xlsx|B|A1|h1"};
        // The range starts at row 2, so x2 becomes the head in row 1 and x3 the first data row.
        // The merge is not carried over.
        QTest::newRow("a head merge above the range")
            << QStringList{"m2.xlsx"} << "2" << "B.xlsx" << 1 << 10 << 1 << QStringList{"B-1.xlsx"}
            << QStringList{"B-1.xlsx|B|merges|", "B-1.xlsx|B|B1|x2", "B-1.xlsx|B|B2|x3", "B-1.xlsx|B|maxRow|5"};
    }

    void splits()
    {
        QFETCH(QStringList, books);
        QFETCH(QString, range);
        QFETCH(QString, chosen);
        QFETCH(int, head);
        QFETCH(int, count);
        QFETCH(int, exportMode);
        QFETCH(QStringList, files);
        QFETCH(QStringList, checks);

        QStringList paths;
        for (const QString &book : books)
            paths << input(book);
        openTool(paths);
        if (!range.isEmpty()) {
            // The handler is set before the click that opens the range dialog; it changes the
            // first row and leaves the other fields as they are.
            onNextModal([range](QWidget *dialog) {
                dialog->findChild<QSpinBox *>("spinBoxFirstRow")->setValue(range.toInt());
                dialog->findChild<QPushButton *>("pushButtonAccept")->click();
            });
            qobject_cast<QPushButton *>(m_page->m_tableWidget->cellWidget(0, 6))->click();
        }
        QTemporaryDir out;
        const QString folder = QDir(out.path()).canonicalPath();
        Prompt::Script prompts;
        run(Settings{head, 0, count, exportMode, false}, prompts, out.path(), out.filePath(chosen));
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + folder);
        for (const Prompt::Request &request : prompts.requests())
            QVERIFY2(request.kind != Prompt::Kind::Warning, qPrintable(request.text));
        QCOMPARE(filesUnder(out.path()), files);
        QStringList written;
        for (const QString &file : files)
            written << out.filePath(file);
        // The row without data expects no files, so there is nothing to hand to the lint tool.
        if (!written.isEmpty())
            TABULON_VERIFY_LINT(written);
        const QString failures = checkAll(out.path(), checks);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    // The head rows count once per piece: the bar ends at 100 and never goes past it.
    void progressEndsAtHundred()
    {
        openTool({input("big.xlsx")});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{1, 0, 100, 1, false}, prompts, out.path(), out.filePath("B.xlsx"));
        // Four pieces of at most 100 rows.
        QCOMPARE(filesUnder(out.path()).size(), 4);
        // The bar alone would not show an overshoot, because QProgressBar ignores a value above
        // its maximum; the highest figure recorded by the page is checked as well.
        QCOMPARE(m_page->highest.load(), 100);
        QCOMPARE(m_page->progressBar->value(), 100);
    }

    // One workbook: an unrelated file of its name goes to the trash; a listed input of its name stays and the
    // output takes "-1".
    void oneWorkbookBesideOthers_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("an unrelated file") << false;
        QTest::newRow("a listed input") << true;
    }

    void oneWorkbookBesideOthers()
    {
        QFETCH(bool, listed);
        QTemporaryDir out;
        const QString there = out.filePath("B.xlsx");
        // In the listed case the copy is itself the workbook dropped on the page; otherwise it is
        // a different workbook that merely has the output's name.
        QVERIFY(QFile::copy(input(listed ? "t2.xlsx" : "m1.xlsx"), there));
        const QByteArray before = [&] { QFile f(there); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        openTool({listed ? there : input("t2.xlsx")});
        Prompt::Script prompts;
        run(Settings{1, 0, 100, 2, false}, prompts, out.path(), there);
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + QDir(out.path()).canonicalPath());
        // Deleted files land in Trash/files below XDG_DATA_HOME, so the test run needs that
        // variable set.
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/B.xlsx");
        if (listed) {
            QCOMPARE(filesUnder(out.path()), (QStringList{"B-1.xlsx", "B.xlsx"}));
            QFile input(there);
            QVERIFY(input.open(QIODevice::ReadOnly));
            QCOMPARE(input.readAll(), before);
            QVERIFY(!QFileInfo::exists(trash));
        } else {
            QCOMPARE(filesUnder(out.path()), QStringList{"B.xlsx"});
            QFile trashed(trash);
            QVERIFY(trashed.open(QIODevice::ReadOnly));
            QCOMPARE(trashed.readAll(), before);
            // The next data row expects no B.xlsx in the trash, so this one takes its own away.
            trashed.remove();
        }
        const QString failures = checkAll(out.path(), {(listed ? "B-1.xlsx" : "B.xlsx") + QStringLiteral("|Sheet1|A31|three-30")});
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    // A cancel after the first piece deletes every workbook written, in both export modes.
    void cancel_data()
    {
        QTest::addColumn<int>("exportMode");
        QTest::newRow("a workbook per piece") << 1;
        QTest::newRow("one workbook") << 2;
    }

    void cancel()
    {
        QFETCH(int, exportMode);
        openTool({input("big.xlsx")});
        // Set before the press, so the task cannot run past the mark. big.xlsx makes four pieces
        // of about a quarter each, which puts 26 just beyond the first.
        m_page->holdAtPercent = 26; // after the first piece is saved
        QTemporaryDir out;
        Prompt::Script prompts;
        prompts.answerPath(out.path());
        prompts.answerPath(out.filePath("B.xlsx"));
        onNextModal([exportMode](QWidget *dialog) {
            fillDialog(dialog, Settings{1, 0, 100, exportMode, false}, "spinBoxTotal");
        });
        // Pressed here and not through run(), which would wait for the task's end while it is
        // being held.
        m_page->pushButtonExport->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_page->held, 60000);
        if (exportMode == 1)
            QCOMPARE(filesUnder(out.path()), QStringList{"B-1.xlsx"});
        // Drops the folder and file dialogs from the record, so that the last check sees just what
        // the cancel brings up: no message box.
        prompts.clearRequests();
        // While a task is running the same button cancels it.
        m_page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        // Polled and not compared once, as the files may disappear a little after the button's
        // text has changed.
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(out.path()), QStringList(), 30000);
        QVERIFY(prompts.requests().isEmpty());
    }

    // The xlsx report's rows gathered and split by 4 (rows 2-5, then 6-9): its note (B7) goes where row 7 landed,
    // the chart reading D1 and rows 6-9 into the second piece, its series where they landed, the logo on the head
    // row into both; the charts no one piece holds (over both pieces' rows, or reading another sheet) are named.
    void objectsGoWithTheirRows()
    {
        QString logo;
        // Also fills in logo, which objectLines later uses to tell whether the pictures in the
        // pieces are the same. An empty path means the workbook was not made.
        const QString book = splitObjectsBook(QStringLiteral("xlsx"), m_inputs.path(), logo);
        QVERIFY(!book.isEmpty());
        openTool({book});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{1, 0, 4, 1, false}, prompts, out.path(), out.filePath("拆分.xlsx"));
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + QDir(out.path()).canonicalPath());
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        // The second piece has the head in row 1 and source rows 6-9 in rows 2-5. The note
        // therefore moves from B7 to B3 and the chart's series to rows 2-5, while its title
        // reference stays on D1 of the head.
        QCOMPARE(objectLines(out.path(), logo),
                 (QStringList{"拆分-1.xlsx|拆分|picture F1 same",
                              "拆分-2.xlsx|拆分|chart barChart F2 拆分!$D$1 拆分!$B$2:$B$5 拆分!$D$2:$D$5",
                              "拆分-2.xlsx|拆分|note B3 审核: 请复核", "拆分-2.xlsx|拆分|picture F1 same"}));
        const QString named = QStringLiteral("<%1>的工作表<Sheet>中的图表不在拆分的区域内，已略过").arg(book);
        // The time at the start of a log line changes from run to run and is cut off before
        // comparing. Exactly one such line is expected.
        QCOMPARE(PageTest::logLines(m_page->textBrowserLog).filter(QStringLiteral("中的")).replaceInStrings(
                     QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")), QString()),
                 QStringList{named});
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSplitSheetTotal)
#include "tst_splitsheettotal.moc"

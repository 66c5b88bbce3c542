// The row-count and part-count split pages driven as a user drives them, offscreen, in normal mode and in call
// mode under both suites: workbooks dropped, a sheet's range narrowed, the settings chosen in the dialog, the
// export folder chosen, the task run, cancelled or failing; every workbook written read back by openpyxl and
// checked by the xlsx lint tool.
#include "tools/split/SplitSheetFile.h"
#include "tools/split/SplitSheetRow.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/farcellbook.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tests/tools/split/SplitPageSupport.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>

using namespace SplitFixtures;
using namespace SplitPageSupport;
using TablePageTest::onNextModal;


// A test case here goes through the page itself: openTool builds it, load drops the books and
// waits for the list, and run answers the dialogs and waits for the task to end. What follows is
// then read from outside, from the boxes recorded by the Prompt::Script, the log browser and the
// files in the export folder. Where a test needs a given suite it sets WorkerCom::defaultOffice
// before openTool, and cleanup puts that static back.
class TestSplitSheetRows : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase and shared by the tests after it, so a test must not export into
    // it or change its books. exportBesideTheInputs, which does write beside its inputs, copies
    // the books into a folder of its own first.
    QTemporaryDir m_inputs;
    // Held through the base class because openTool puts either of two page types here. A reset
    // destroys the page before, so pointers taken from an earlier openTool are dead after the next
    // one.
    std::unique_ptr<ExcelBaseSheet> m_page;

    // Gives the absolute path of a book in the shared folder; it does not check that the book
    // exists.
    QString input(const QString &name) const { return m_inputs.filePath(name); }

    // The page of tool 7 (rows) or 8 (parts) in the given working mode.
    Holding *openTool(bool rows, const QString &mode)
    {
        // The number passed must match the page type: 7 goes with the row-count page and 8 with
        // the part-count page, as factoryMakesBothPages checks against the factory.
        if (rows)
            m_page.reset(new Held<SplitSheetRow>(7));
        else
            m_page.reset(new Held<SplitSheetFile>(8));
        // The mode is set before any book is dropped, so the list is read and the task run with
        // the mode already chosen.
        m_page->comboBoxMode->setCurrentText(mode);
        // ExcelBaseSheet is the static type of m_page, so reaching the Holding side of the same
        // object takes a run-time cast across its bases. The result is not owned by the caller and
        // lives as long as m_page keeps this page; it is needed just where a test stops a task
        // half way.
        return dynamic_cast<Holding *>(m_page.get());
    }

    void load(const QStringList &paths)
    {
        // The drop only starts the reading of the books. Callers touch the table and the export
        // button next, so load returns once the page says its list is free, or fails after 30
        // seconds.
        PageTest::drop(m_page.get(), paths);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 30000);
    }

    // Presses "执行", fills the dialog, picks the folder and lets the task run to its end.
    void run(const Settings &settings, bool rows, Prompt::Script &prompts, const QString &folder)
    {
        // Both answers must be in place before the click: the settings dialog runs modally inside
        // click(), so nothing after that line executes until the dialog is gone. The order of use
        // is settings first, then the folder, which is asked for once the settings are accepted.
        prompts.answerPath(folder);
        onNextModal([settings, rows](QWidget *dialog) { fillDialog(dialog, settings, rows); });
        m_page->pushButtonExport->click();
        // The button reads "执行" when the page is idle, so its return marks the end of the task
        // whether it succeeded or failed. It reads the same if no task ever started, which is why
        // callers go on to check the closing box and the files.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
    }

    // The log's lines without their time.
    QStringList log() const
    {
        // The pattern is anchored at the start and takes "12:34:56 " with its space, so a time
        // inside a message stays. With the prefix gone, tests can look for a whole line with
        // contains().
        QStringList lines = PageTest::logLines(m_page->textBrowserLog);
        for (QString &line : lines)
            line.remove(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")));
        return lines;
    }

    // Returns an empty string when nothing was asked, since last() on an empty list is not
    // allowed. The folder dialog is recorded as a request too, so without a closing box it is that
    // request's text that comes back.
    static QString lastBox(const Prompt::Script &prompts)
    {
        return prompts.requests().isEmpty() ? QString() : prompts.requests().last().text;
    }

private slots:
    // A failure here makes Qt Test skip the test functions, so no later test runs against a
    // missing folder.
    void initTestCase()
    {
        QVERIFY(m_inputs.isValid());
        writeInputs(m_inputs.path());
    }

    // Runs after each data row, passed or failed. The page is destroyed first, while the seam and
    // the file overrides it ran with are still in place; then the statics are restored, so that a
    // failure armed by failNext but not used up cannot strike the next row.
    void cleanup()
    {
        m_page.reset();
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
        Office::TestSeam::reset();
    }

    void factoryMakesBothPages()
    {
        // Tool numbers count from 1 and appInfoList from 0, so tool 7 is entry 6. The two
        // comparisons on the page type work as a pair: each tool must be its own class and must
        // not be the other one.
        for (const int tool : {7, 8}) {
            std::unique_ptr<QWidget> made(createToolPage(appInfoList.at(tool - 1)));
            auto *page = qobject_cast<ExcelBaseSheet *>(made.get());
            QVERIFY(page);
            QCOMPARE(tool == 7, qobject_cast<SplitSheetRow *>(page) != nullptr);
            QCOMPARE(tool == 8, qobject_cast<SplitSheetFile *>(page) != nullptr);
            QCOMPARE(page->comboBoxMode->currentText(), NormalMode);
            QCOMPARE(page->rangeButtonText, QStringLiteral("调整"));
            // The page is not closed here, so this attribute does not come into play and the
            // unique_ptr is what deletes it.
            QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
            QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        }
    }

    // The dialog shows the presets, then the settings last accepted, also when the folder dialog was cancelled.
    void settingsStayOnThePage_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::newRow("row count") << true;
        QTest::newRow("part count") << false;
    }

    // Opens the settings dialog twice on one page. The first time it must show the presets and is
    // then filled and accepted, with the folder refused; the second time it must show what was
    // accepted, although no task ran in between.
    void settingsStayOnThePage()
    {
        QFETCH(bool, rows);
        openTool(rows, NormalMode);
        load({input("book.xlsx")});
        // The two dialogs share the head, tail and export widgets but name their count box
        // differently.
        const char *countBox = rows ? "spinBoxRows" : "spinBoxCount";
        QList<int> seen;
        // Reads the dialog into one list of head, tail, count and export mode, where the mode is 1
        // if the workbook-per-piece button is checked and 2 otherwise. It writes to a local by
        // reference, which works because the dialog opens and closes inside click(), while that
        // local is alive.
        const auto look = [&seen, countBox](QWidget *dialog) {
            seen = {dialog->findChild<QSpinBox *>("spinBoxHead")->value(),
                    dialog->findChild<QSpinBox *>("spinBoxBottom")->value(),
                    dialog->findChild<QSpinBox *>(countBox)->value(),
                    dialog->findChild<QRadioButton *>("radioButtonBook")->isChecked() ? 1 : 2};
        };
        Prompt::Script prompts;
        prompts.answerPath(QString()); // the folder dialog cancelled
        onNextModal([&](QWidget *dialog) {
            look(dialog);
            fillDialog(dialog, Settings{2, 1, 5, 2, false}, rows);
        });
        m_page->pushButtonExport->click();
        // The presets differ in the count alone: 1000 rows a piece for one page, 4 parts for the
        // other. The look at the dialog comes before it is filled, so these are the page's own
        // values.
        QCOMPARE(seen, (QList<int>{1, 0, rows ? 1000 : 4, 1}));
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(prompts.requests().first().kind, Prompt::Kind::ExistingFolder);
        QCOMPARE(prompts.requests().first().title, QStringLiteral("请选择一个空文件夹"));
        QCOMPARE(prompts.requests().first().directory, desktopPath);
        // An empty answer to the folder dialog starts no task, so the page is idle at once and
        // needs no waiting.
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));

        onNextModal([&](QWidget *dialog) {
            look(dialog);
            dialog->close();
        });
        m_page->pushButtonExport->click();
        QCOMPARE(seen, (QList<int>{2, 1, 5, 2}));
        // Still the one request from before: closing the settings dialog without accepting it must
        // not lead on to the folder dialog.
        QCOMPARE(prompts.requests().size(), 1);
    }

    // Each case is repeated for normal mode and for both suites with the same expected cells,
    // which is how the modes are held to one result. Where call mode names its files differently,
    // callFiles gives those names and the checks stay written for normal mode.
    void splits_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("range"); // first row, last row, first column, last column; empty: the sheet
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<QStringList>("files");     // normal mode
        QTest::addColumn<QStringList>("callFiles"); // call mode, in the same order; empty: as in normal mode
        QTest::addColumn<QStringList>("checks");    // against the normal-mode names
        QTest::addColumn<QStringList>("logged");

        const QStringList pieces{"book-1.xlsx", "book-2.xlsx", "book-3.xlsx"};
        // With several sheets in the book and a workbook per piece, normal mode puts book, sheet
        // and number into one file name, while call mode makes a folder named after the book. The
        // two lists must keep the same order, because splits() pairs them by position.
        const QStringList two1{"two-A-1.xlsx", "two-A-2.xlsx", "two-A-3.xlsx",
                               "two-B-1.xlsx", "two-B-2.xlsx", "two-B-3.xlsx"};
        const QStringList two1Call{"two/A-1.xlsx", "two/A-2.xlsx", "two/A-3.xlsx",
                                   "two/B-1.xlsx", "two/B-2.xlsx", "two/B-3.xlsx"};
        for (const QString &flavour : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QString mode = flavour.isEmpty() ? NormalMode : CallMode;
            const QByteArray tag = (flavour.isEmpty() ? QStringLiteral("normal") : flavour).toUtf8();
            // Row 1 is the head, row 9 the tail and rows 2-8 the data, so 3 rows a piece give 2-4,
            // 5-7 and 8. The first piece has 1+3+1 = 5 rows and the last 1+1+1 = 3. The tail's
            // height of 30 must follow it, to row 5 in one and row 3 in the other.
            QTest::addRow("%s: rows, head and tail", tag.constData())
                << mode << flavour << true << "book.xlsx" << "" << 1 << 1 << 3 << 1 << pieces << QStringList()
                << QStringList{"book-1.xlsx|S|A1|名称", "book-1.xlsx|S|A2|r2", "book-1.xlsx|S|A4|r4",
                               "book-1.xlsx|S|A5|合计", "book-1.xlsx|S|maxRow|5", "book-1.xlsx|S|B2|3",
                               "book-1.xlsx|S|format:B2|0.00", "book-1.xlsx|S|bold|A1,B1,C1",
                               "book-1.xlsx|S|width:A|20", "book-1.xlsx|S|width:B|12", "book-1.xlsx|S|height:2|25",
                               "book-1.xlsx|S|height:5|30", "book-1.xlsx||sheets|S", "book-1.xlsx|S|selection|A1 A1",
                               "book-2.xlsx|S|A2|r5", "book-2.xlsx|S|A5|合计", "book-3.xlsx|S|A2|r8",
                               "book-3.xlsx|S|A3|合计", "book-3.xlsx|S|maxRow|3", "book-3.xlsx|S|height:3|30"}
                << QStringList{"分组个数：3", "分组：(第1组)(2行~4行)(共3行)", "分组：(第3组)(8行~8行)(共1行)"};
            // The same 7 data rows into 3 parts give 3, 2 and 2: the row left over goes to the
            // front. Hence rows 2-4, 5-6 and 7-8, and 1+2+1 = 4 rows in the last workbook.
            QTest::addRow("%s: three parts", tag.constData())
                << mode << flavour << false << "book.xlsx" << "" << 1 << 1 << 3 << 1 << pieces << QStringList()
                << QStringList{"book-1.xlsx|S|A4|r4", "book-2.xlsx|S|A2|r5", "book-2.xlsx|S|A3|r6",
                               "book-2.xlsx|S|A4|合计", "book-3.xlsx|S|A2|r7", "book-3.xlsx|S|A3|r8",
                               "book-3.xlsx|S|maxRow|4"}
                << QStringList{"分组：(第2组)(5行~6行)(共2行)"};
            // 10 rows into 4 parts leave a remainder of 2, which the first two parts take, one row
            // each: 3, 3, 2, 2. The last part is rows 10-11, so r11 lands in row 3 below the head.
            // Cutting by a rounded-up size would give 3, 3, 3, 1 instead.
            QTest::addRow("%s: ten rows into four parts", tag.constData())
                << mode << flavour << false << "eleven.xlsx" << "" << 1 << 0 << 4 << 1
                << QStringList{"eleven-1.xlsx", "eleven-2.xlsx", "eleven-3.xlsx", "eleven-4.xlsx"} << QStringList()
                << QStringList{"eleven-1.xlsx|S|maxRow|4", "eleven-2.xlsx|S|maxRow|4", "eleven-3.xlsx|S|maxRow|3",
                               "eleven-4.xlsx|S|maxRow|3", "eleven-4.xlsx|S|A3|r11"}
                << QStringList{"分组：(第4组)(10行~11行)(共2行)"};
            // 7 data rows at 7 a piece make a single group, and then no number is added to the
            // file name. The sheet keeps its name S in export mode 1 but is called Sheet1 in mode
            // 2, where sheets are numbered even when there is one.
            for (const int exportMode : {1, 2})
                QTest::addRow("%s: one group keeps the name, export mode %d", tag.constData(), exportMode)
                    << mode << flavour << true << "book.xlsx" << "" << 1 << 1 << 7 << exportMode
                    << QStringList{"book.xlsx"} << QStringList()
                    << QStringList{"book.xlsx|" + QString(exportMode == 1 ? "S" : "Sheet1") + "|A9|合计",
                                   "book.xlsx||sheets|" + QString(exportMode == 1 ? "S" : "Sheet1")}
                    << QStringList{"分组个数：1"};
            // Rows 2-10 of each sheet fall into 2-4, 5-7 and 8-10, so the last row, r10, is row 4
            // of the third piece.
            QTest::addRow("%s: two sheets, a workbook per piece", tag.constData())
                << mode << flavour << true << "two.xlsx" << "" << 1 << 0 << 3 << 1 << two1 << two1Call
                << QStringList{"two-A-1.xlsx||sheets|A", "two-B-3.xlsx||sheets|B", "two-B-3.xlsx|B|A4|r10",
                               "two-A-2.xlsx|A|selection|A1 A1"}
                << QStringList{};
            // In export mode 2 the pieces become Sheet1 to Sheet3 of one workbook per source
            // sheet. Both modes use the same file names here, hence the empty call list. Each
            // sheet must have its own selection at A1, and the first must be the active one.
            QTest::addRow("%s: two sheets, a workbook per sheet", tag.constData())
                << mode << flavour << true << "two.xlsx" << "" << 1 << 0 << 3 << 2
                << QStringList{"two-A.xlsx", "two-B.xlsx"} << QStringList()
                << QStringList{"two-A.xlsx||sheets|Sheet1,Sheet2,Sheet3", "two-A.xlsx||active|0",
                               "two-B.xlsx|Sheet2|A2|r5", "two-B.xlsx|Sheet3|A4|r10",
                               "two-B.xlsx|Sheet1|selection|A1 A1", "two-B.xlsx|Sheet3|selection|A1 A1"}
                << QStringList{};
            // The sheet is called a|b: the file name drops the bar and becomes "ab", but the sheet
            // inside keeps it. The expected value of the check therefore has a separator character
            // in it.
            QTest::addRow("%s: a sheet name no file name holds", tag.constData())
                << mode << flavour << true << "bar.xlsx" << "" << 1 << 0 << 3 << 1
                << QStringList{"bar-S-1.xlsx", "bar-S-2.xlsx", "bar-ab-1.xlsx", "bar-ab-2.xlsx"}
                << QStringList{"bar/S-1.xlsx", "bar/S-2.xlsx", "bar/ab-1.xlsx", "bar/ab-2.xlsx"}
                << QStringList{"bar-ab-2.xlsx||sheets|a|b"} << QStringList{};
            // Rows 3-20 of columns 3-5, with row 3 as the head, leave 17 data rows: 4-9, 10-15 and
            // 16-20. Cells move to the corner, so R3C3 is found at A1 and R20C3 at A6 of the third
            // piece. The merge B4:C5 in the first piece stands for D6:E7 of the source, the part
            // of it inside the range.
            QTest::addRow("%s: a range inside the sheet", tag.constData())
                << mode << flavour << true << "wide.xlsx" << "3,20,3,5" << 1 << 0 << 6 << 1
                << QStringList{"wide-1.xlsx", "wide-2.xlsx", "wide-3.xlsx"} << QStringList()
                << QStringList{"wide-1.xlsx|W|A1|R3C3", "wide-1.xlsx|W|C1|R3C5", "wide-1.xlsx|W|maxCol|3",
                               "wide-1.xlsx|W|A2|R4C3", "wide-1.xlsx|W|maxRow|7",
                               "wide-3.xlsx|W|maxRow|6", "wide-3.xlsx|W|A6|R20C3", "wide-2.xlsx|W|merges|"}
                       // A merge partly outside the range is clipped to it, in both modes.
                       + QStringList{"wide-1.xlsx|W|merges|B4:C5"}
                << QStringList{"分组个数：3"};
            // Data rows 2-5 at 2 a piece give 2-3 and 4-5. The output is xlsx although the input
            // is xls.
            QTest::addRow("%s: an xls workbook", tag.constData())
                << mode << flavour << true << "old.xls" << "" << 1 << 0 << 2 << 1
                << QStringList{"old-1.xlsx", "old-2.xlsx"} << QStringList()
                << QStringList{"old-2.xlsx|X|A1|名称", "old-2.xlsx|X|A2|r4", "old-2.xlsx|X|A3|r5",
                               "old-2.xlsx|X|maxRow|3"}
                << QStringList{};
        }
    }

    void splits()
    {
        QFETCH(QString, mode);
        QFETCH(QString, office);
        QFETCH(bool, rows);
        QFETCH(QString, book);
        QFETCH(QString, range);
        QFETCH(int, head);
        QFETCH(int, tail);
        QFETCH(int, count);
        QFETCH(int, exportMode);
        QFETCH(QStringList, files);
        QFETCH(QStringList, callFiles);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, logged);

        // Set before the page is made, so the page and the task it runs see the suite of this row
        // from the start.
        WorkerCom::defaultOffice = office;
        openTool(rows, mode);
        load({input(book)});
        if (!range.isEmpty()) {
            const QStringList bounds = range.split(',');
            // The bounds come in the order first row, last row, first column, last column. The
            // handler is registered ahead of the click below, because that click blocks until the
            // range dialog is closed.
            onNextModal([bounds](QWidget *dialog) {
                dialog->findChild<QSpinBox *>("spinBoxFirstRow")->setValue(bounds.at(0).toInt());
                dialog->findChild<QSpinBox *>("spinBoxLastRow")->setValue(bounds.at(1).toInt());
                dialog->findChild<QSpinBox *>("spinBoxFirstCol")->setValue(bounds.at(2).toInt());
                dialog->findChild<QSpinBox *>("spinBoxLastCol")->setValue(bounds.at(3).toInt());
                dialog->findChild<QPushButton *>("pushButtonAccept")->click();
            });
            // Column 6 of the table holds the range button. Row 0 is the first sheet listed, so a
            // case with a range narrows that sheet and no other.
            qobject_cast<QPushButton *>(m_page->m_tableWidget->cellWidget(0, 6))->click();
        }

        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{head, tail, count, exportMode, false}, rows, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());

        QStringList written = mode == CallMode && !callFiles.isEmpty() ? callFiles : files;
        // A sorted copy, because filesUnder lists in sorted order while written must keep the
        // order of files: the loop below finds a call mode name by the position of the normal one.
        QStringList sorted = written;
        sorted.sort();
        // Compares the complete listing, so a surplus file fails the test just as a missing one
        // does.
        QCOMPARE(filesUnder(out.path()), sorted);
        QStringList paths;
        for (const QString &file : written)
            paths << out.filePath(file);
        TABULON_VERIFY_LINT(paths);
        const QJsonObject folder = describeFolder(out.path());
        for (QString expectation : checks) {
            const QString file = expectation.section('|', 0, 0);
            // Swaps the file name at the front of the check for the one this mode wrote:
            // "two-B-3.xlsx|B|A4|r10" becomes "two/B-3.xlsx|B|A4|r10". A check must name a file
            // from the files column, otherwise indexOf gives -1 and at() has no such entry.
            expectation.replace(0, file.size(), written.at(files.indexOf(file)));
            const QString failure = check(folder, expectation);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        const QStringList lines = log();
        // The expected lines must each appear in full, but the log may hold others, so a case
        // lists just the ones that matter to it.
        for (const QString &line : logged)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
    }

    // An xls report's logo (on the head row, right of the data), its note (on B6) and its charts go with the rows
    // they sit on: the logo into every piece with the head row, the note into the piece holding row 6, at the row it
    // lands on. Split by 3 rows or into 3 parts (rows 2-4, 5-7, 8-10 either way), both charts read rows of two
    // pieces and are named once as in no piece. Call mode copies the data's cells as the suites do, with the objects
    // inside them: the logo beside them is named as in no piece too. The Notes sheet, too short to split, is
    // passed whole with its note.
    void xlsObjectsGoWithTheirRows_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("exportMode");
        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")})
            for (const bool rows : {true, false})
                for (const int exportMode : {1, 2})
                    QTest::addRow("%s, %s, export %d", office.isEmpty() ? "normal" : qPrintable(office),
                                  rows ? "3 rows" : "3 parts", exportMode)
                        << office << rows << exportMode;
    }

    // The count of 3 serves both pages because the sheet has 9 data rows: 3 rows a piece and 3
    // parts cut it at the same places. One set of expectations then covers both.
    void xlsObjectsGoWithTheirRows()
    {
        QFETCH(QString, office);
        QFETCH(bool, rows);
        QFETCH(int, exportMode);
        WorkerCom::defaultOffice = office;
        openTool(rows, office.isEmpty() ? NormalMode : CallMode);
        const QString book = placeDataFile(m_inputs.path(), "xls/lo-objects.xls");
        QVERIFY(!book.isEmpty());
        load({book});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{1, 0, 3, exportMode, false}, rows, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());

        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        const QJsonObject objects = describeObjects(out.path(), fixtureLogo());
        // Normal mode must give the logo to all three pieces. In call mode the list is empty, and
        // the picture shows up in the log as left out instead.
        const QStringList logo = office.isEmpty() ? QStringList{"picture F1 same"} : QStringList();
        // The second piece holds rows 5-7 below the head row, so row 5 lands on row 2 and the note
        // from B6 on B3.
        const QString note = QStringLiteral("note B3  : 请复核"); // the file's author is a space
        // A file or sheet absent from the description reads as an empty list, not as an error.
        const auto of = [&](const QString &file, const QString &sheet) {
            return objects.value(file).toObject().value(sheet).toVariant().toStringList();
        };
        // The piece number belongs to the file name when each piece is a workbook and to the sheet
        // name when each is a sheet. Keeping "file|sheet" in one pattern lets part() fill in the
        // number once and then cut at the bar. The sheet name is in the file name because the book
        // has a second sheet, Notes.
        QString piece = office.isEmpty() ? QStringLiteral("lo-objects-Data-%1.xlsx|Data")
                                         : QStringLiteral("lo-objects/Data-%1.xlsx|Data");
        if (exportMode == 2)
            piece = QStringLiteral("lo-objects-Data.xlsx|Sheet%1");
        const auto part = [&](int k) { return of(piece.arg(k).section('|', 0, 0), piece.arg(k).section('|', 1)); };
        QCOMPARE(part(1), logo);
        QCOMPARE(part(2), logo + QStringList{note});
        QCOMPARE(part(3), logo);

        // This arg() fills in the book and leaves %2 open; the calls below then put in the kind of
        // object.
        const QString named = QStringLiteral("<%1>的工作表<Data>中的%2不在拆分的区域内，已略过").arg(book);
        QStringList expected{named.arg("图表")};
        // Order counts in the comparison: the line about pictures is logged before the one about
        // charts.
        if (!office.isEmpty())
            expected.prepend(named.arg("图片"));
        // The filter picks the lines on objects left out, and comparing the whole list proves that
        // each is logged once for the sheet and not once per piece.
        QCOMPARE(log().filter(QStringLiteral("中的")), expected);
        QVERIFY(log().contains(QStringLiteral("【Notes】提取总行数：1，小于等于表头+表尾行数：1，跳过")));
    }

    // A report split by 4 rows or into 2 parts (rows 2-5, then 6-9): the chart reading the head row's D1 and rows
    // 6-9 comes into the second piece's sheet, its series at the rows they landed on; the chart over both pieces'
    // rows is named as in no piece, once with the others. The xlsx report's logo (on the head row) goes into every piece, its note (B7) where row 7 went, and its
    // chart reading another sheet (below the data) is named as in no piece. Call mode copies the head row and the
    // data rows apart, the xls report's chart coming along all the same; the charts' places are not copied there.
    void objectsGoWithTheirPiece_data()
    {
        // 8 data rows make 4 rows a piece and 2 parts the same split, so the expectations do not
        // depend on the page; the flag picks the page and the count.
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<QStringList>("objects"); // file|sheet|object
        QTest::addColumn<QStringList>("logged");  // %1 the report
        for (const bool rows : {true, false}) {
            const char *tool = rows ? "" : "2 parts, ";
            // The sheet reference is a marker used several times, and arg() replaces them all at
            // once. Rows 6-9 land on rows 2-5 of the second piece, hence $2:$5, while the title
            // stays in the head row at D1.
            const QString chart = QStringLiteral("chart barChart F2 %1$D$1 %1$B$2:$B$5 %1$D$2:$D$5");
            // The marker for the book is left open on purpose: its path is known once the test has
            // placed the file, and objectsGoWithTheirPiece fills it in.
            const QString named = QStringLiteral("<%1>的工作表<Sheet>中的图表");
            for (const QString &office : {QString(), QStringLiteral("Excel")}) {
                const QString mode = office.isEmpty() ? QString() : QStringLiteral("call, ");
                const QStringList logged{named + "不在拆分的区域内，已略过"};
                // This report has one sheet, so the pieces are named by the book alone. Its charts
                // come out with the sheet name in quotes, those of the xlsx report without.
                QTest::addRow("%sxls, %sa workbook a piece", tool, qPrintable(mode))
                    << rows << office << "xls" << 1 << QStringList{"split-charts-2.xlsx|Sheet|" + chart.arg("'Sheet'!")} << logged;
                QTest::addRow("%sxls, %sa sheet a piece", tool, qPrintable(mode))
                    << rows << office << "xls" << 2 << QStringList{"split-charts.xlsx|Sheet2|" + chart.arg("'Sheet2'!")} << logged;
            }
            const QStringList xlsxLogged{named + "不在拆分的区域内，已略过"};
            for (const int exportMode : {1, 2}) {
                const QString pieces = exportMode == 1 ? "split-objects-Sheet-%1.xlsx|Sheet|" : "split-objects-Sheet.xlsx|Sheet%1|";
                // Takes the sheet name back out of the pattern, giving "Sheet!" for a workbook per
                // piece and "Sheet2!" for a sheet per piece, so the chart must refer to the sheet
                // it has landed on.
                const QString sheet = pieces.arg(2).section('|', 1, 1) + QLatin1Char('!');
                // The second piece starts with row 6 at row 2, so the note from B7 is at B3. The
                // lines must be listed in sorted order, chart before note before picture, since
                // they are compared with objectLines as they stand.
                QTest::addRow("%sxlsx, export %d", tool, exportMode)
                    << rows << QString() << "xlsx" << exportMode
                    << QStringList({pieces.arg(1) + "picture F1 same", pieces.arg(2) + chart.arg(sheet),
                                    pieces.arg(2) + "note B3 审核: 请复核", pieces.arg(2) + "picture F1 same"})
                    << xlsxLogged;
                // The copies hold the data's columns only: the logo beside them is named.
                const QString called = exportMode == 1 ? "split-objects/Sheet-2.xlsx|Sheet|" : pieces.arg(2);
                // Cutting two characters off the shared text removes 图表, so that 图片 can take its
                // place in the line about the logo. The picture line comes first, as in the log.
                QTest::addRow("%sxlsx, call, export %d", tool, exportMode)
                    << rows << QStringLiteral("Excel") << "xlsx" << exportMode
                    << QStringList({called + chart.arg(sheet), called + "note B3 审核: 请复核"})
                    << QStringList{named.left(named.size() - 2) + "图片不在拆分的区域内，已略过",
                                   named + "不在拆分的区域内，已略过"};
            }
        }
    }

    void objectsGoWithTheirPiece()
    {
        QFETCH(bool, rows);
        QFETCH(QString, office);
        QFETCH(QString, source);
        QFETCH(int, exportMode);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, logged);
        WorkerCom::defaultOffice = office;
        openTool(rows, office.isEmpty() ? NormalMode : CallMode);
        QString logo;
        const QString book = splitObjectsBook(source, m_inputs.path(), logo);
        QVERIFY(!book.isEmpty());
        load({book});
        QTemporaryDir out;
        Prompt::Script prompts;
        // The second number is rows a piece for one page and the number of parts for the other; 4
        // and 2 both cut after row 5.
        run(Settings{1, 0, rows ? 4 : 2, exportMode, false}, rows, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        QCOMPARE(objectLines(out.path(), logo), objects);
        for (QString &line : logged)
            line = line.arg(book);
        QCOMPARE(log().filter(QStringLiteral("中的")), logged);
    }

    // A sheet whose formats reach far past its data (a formatted empty cell at XFD1048576, XFD1 or A1048576)
    // splits into the pieces of the same sheet without that cell, each holding the same values.
    void farFormattedCell_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("far");
        for (const QString &mode : {NormalMode, CallMode}) {
            for (const char *far : {"XFD1048576", "XFD1", "A1048576"})
                QTest::addRow("%s: %s", qPrintable(mode), far) << mode << QString::fromLatin1(far);
        }
    }

    void farFormattedCell()
    {
        QFETCH(QString, mode);
        QFETCH(QString, far);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        QTemporaryDir dir;
        // Two folders, because both books must have the same file name: pieces are named after
        // their book, and the listings of the two runs are compared name by name.
        QVERIFY(QDir(dir.path()).mkpath("clean") && QDir(dir.path()).mkpath("far"));
        QVERIFY(FarCellBook::write(dir.filePath("clean/数据.xlsx"), "none", 300));
        QVERIFY(FarCellBook::write(dir.filePath("far/数据.xlsx"), far, 300));
        QStringList outputs;
        // The same split is run on the plain book and on the one with the far cell, each on a new
        // page and into its own export folder, which must exist before it is chosen.
        for (const char *kind : {"clean", "far"}) {
            openTool(true, mode);
            load({dir.filePath(QStringLiteral("%1/数据.xlsx").arg(kind))});
            outputs << dir.filePath(QStringLiteral("out-%1").arg(kind));
            QVERIFY(QDir().mkpath(outputs.last()));
            Prompt::Script prompts;
            run(Settings{1, 0, 100, 1, false}, true, prompts, outputs.last());
            QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + outputs.last());
        }
        // The names are compared first; the count of 3 then makes sure that two equally wrong
        // listings do not pass.
        QCOMPARE(filesUnder(outputs.at(1)), filesUnder(outputs.at(0)));
        QCOMPARE(filesUnder(outputs.at(0)).size(), 3);
        // The stored values of every piece, read without walking the formatted rectangle.
        const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, os, openpyxl
def values(root):
    out = {}
    for name in sorted(os.listdir(root)):
        wb = openpyxl.load_workbook(os.path.join(root, name))
        for ws in wb.worksheets:
            out[(name, ws.title)] = {k: c.value for k, c in ws._cells.items() if c.value is not None}
    return out
a, b = values(sys.argv[1]), values(sys.argv[2])
print("same" if a == b and a else "differ: %d %d" % (len(a), len(b)))
)"),
                                                                       {outputs.at(0), outputs.at(1)});
        // The script prints "same" just when both runs hold equal values and the first is not
        // empty, so two empty results do not count as a match. Going by the sheet's dimensions
        // would mean 1048576 rows of 16384 columns for the farthest cell, over 17 billion cells.
        QCOMPARE(read.output.trimmed(), QStringLiteral("same"));
        for (const QString &piece : filesUnder(outputs.at(1)))
            TABULON_VERIFY_LINT(outputs.at(1) + QLatin1Char('/') + piece);
    }

    // A sheet too short for the settings is passed over with a warning; nothing is written for it.
    void shortSheetsAreSkipped_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        QTest::addColumn<QString>("warning");
        for (const QString &mode : {NormalMode, CallMode}) {
            // With 1 head row, 2 data rows are fewer than the 3 asked for, so the sheet is passed
            // over. The limit is below the count, not at it: in splits_data, 7 data rows at 7 a
            // piece still give one workbook.
            QTest::addRow("%s: too few data rows", qPrintable(mode))
                << mode << "short.xlsx" << 1 << 0 << "【S】数据行数：2，不足以拆分，跳过";
            // Here 2+2 rows of head and tail use up all 4 rows. Equality is already too short, as
            // no data row is left.
            QTest::addRow("%s: head and tail cover the sheet", qPrintable(mode))
                << mode << "four.xlsx" << 2 << 2 << "【S】提取总行数：4，小于等于表头+表尾行数：4，跳过";
        }
    }

    void shortSheetsAreSkipped()
    {
        QFETCH(QString, mode);
        QFETCH(QString, book);
        QFETCH(int, head);
        QFETCH(int, tail);
        QFETCH(QString, warning);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(true, mode);
        load({input(book)});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{head, tail, 3, 1, false}, true, prompts, out.path());
        // Nothing written: the task ends with the sheets it passed over, not with "任务完成".
        QCOMPARE(lastBox(prompts), QStringLiteral("没有拆分出任何文件\n跳过的工作表1个：\n") + warning);
        // The warning must be in the log as well as in the closing box.
        QVERIFY2(log().contains(warning), qPrintable(log().join('\n')));
        QCOMPARE(filesUnder(out.path()), QStringList());
    }

    // Exported beside the inputs: an input keeps its place (the piece takes "-1"), an unrelated file of a piece's
    // name goes to the trash.
    void exportBesideTheInputs_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << NormalMode;
        QTest::newRow("call") << CallMode;
    }

    // Head 1, no tail and 8 rows a piece: book.xlsx has rows 2-9, one group, whose plain name
    // would be that of the input itself, so it becomes book-1.xlsx. eleven.xlsx gives rows 2-9 and
    // 10-11, and its second piece meets the unrelated file of that name.
    void exportBesideTheInputs()
    {
        QFETCH(QString, mode);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        QTemporaryDir folder;
        const QString book = folder.filePath("book.xlsx");
        const QString eleven = folder.filePath("eleven.xlsx");
        QVERIFY(QFile::copy(input("book.xlsx"), book));
        QVERIFY(QFile::copy(input("eleven.xlsx"), eleven));
        PageTest::makeFile(folder.filePath("eleven-2.xlsx"), "unrelated");
        // The input's bytes are kept from before the task, to show afterwards that it was neither
        // rewritten nor replaced.
        const QByteArray before = [&] { QFile f(book); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // What earlier cases of this run put in the trash is not this case's doing.
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/");
        // Removes the trash as a whole, the files folder together with its info folder beside it.
        QDir(trash + "..").removeRecursively();
        openTool(true, mode);
        load({book, eleven});
        Prompt::Script prompts;
        run(Settings{1, 0, 8, 1, false}, true, prompts, folder.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + folder.path());

        QCOMPARE(filesUnder(folder.path()),
                 (QStringList{"book-1.xlsx", "book.xlsx", "eleven-1.xlsx", "eleven-2.xlsx", "eleven.xlsx"}));
        QFile input(book);
        QVERIFY(input.open(QIODevice::ReadOnly));
        QCOMPARE(input.readAll(), before);
        // Checked separately from the listing: an input that was trashed and written anew would
        // still be listed under its name.
        QVERIFY(!QFileInfo::exists(trash + "book.xlsx"));
        // Finding the old bytes in the trash shows that the file was moved there and not
        // overwritten.
        QFile trashed(trash + "eleven-2.xlsx");
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), QByteArray("unrelated"));
        // The next row trashes a file of the same name.
        QFile::remove(trash + "eleven-2.xlsx");
        QFile::remove(trash + "../info/eleven-2.xlsx.trashinfo");
        const QJsonObject written = describeFolder(folder.path());
        // book-1.xlsx has the head and 8 data rows, 9 in all. eleven-2.xlsx has the head, r10 and
        // r11, so r11 is in row 3.
        QVERIFY(check(written, "book-1.xlsx|S|maxRow|9").isEmpty());
        QVERIFY(check(written, "eleven-2.xlsx|S|A3|r11").isEmpty());
        TABULON_VERIFY_LINT((QStringList{folder.filePath("book-1.xlsx"), folder.filePath("eleven-2.xlsx")}));
    }

    // A cancel leaves no piece of the task behind and shows no closing notice.
    void cancelRemovesThePieces_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exportMode");
        QTest::newRow("normal, a workbook per piece") << NormalMode << 1;
        QTest::newRow("call, a workbook per piece") << CallMode << 1;
        QTest::newRow("normal, a workbook per sheet") << NormalMode << 2;
        QTest::newRow("call, a workbook per sheet") << CallMode << 2;
    }

    void cancelRemovesThePieces()
    {
        QFETCH(QString, mode);
        QFETCH(int, exportMode);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        // holding and page are two views of one object: the first stops the task at a chosen
        // point, the second is used to press its button.
        Holding *holding = openTool(true, mode);
        ExcelBaseSheet *page = m_page.get();
        load({input("two.xlsx")});
        // Must be set before the task starts. The second of the two sheets is chosen so that the
        // first has already left output on disk when the cancel comes.
        holding->holdAt = QStringLiteral("工作表 2 / 2");
        QTemporaryDir out;
        Prompt::Script prompts;
        prompts.answerPath(out.path());
        // run() cannot be used here, because it waits for the end of the task, while this test has
        // to act in the middle of it.
        onNextModal([exportMode](QWidget *dialog) { fillDialog(dialog, Settings{1, 0, 3, exportMode, false}, true); });
        page->pushButtonExport->click();
        QTRY_VERIFY_WITH_TIMEOUT(holding->held, 60000);
        // Without output at this point the empty folder below would prove nothing about the
        // cancel.
        QVERIFY(!filesUnder(out.path()).isEmpty());
        // Drops the folder dialog from the record, so that an empty list at the end means no box
        // appeared after the cancel.
        prompts.clearRequests();
        // The same button that started the task cancels it while it runs.
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        // Waited for on its own: the button going back to idle is not taken as a sign that the
        // files are gone already.
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(out.path()), QStringList(), 30000);
        QVERIFY(prompts.requests().isEmpty());
    }

    // Call mode copies formulas only when asked to; without head rows the data block sets the column widths.
    void formulas_data()
    {
        QTest::addColumn<bool>("formula");
        QTest::addColumn<QString>("b1");
        QTest::newRow("values") << false << "2";
        QTest::newRow("formulas") << true << "=A1*2";
    }

    // 3 rows without head or tail at 3 a piece form one group, so the file keeps the book's name.
    // B1 holds =A1*2 with 1 in A1: it reads 2 when values are copied and stays a formula when the
    // option is set.
    void formulas()
    {
        QFETCH(bool, formula);
        QFETCH(QString, b1);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(true, CallMode);
        load({input("formula.xlsx")});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{0, 0, 3, 1, formula}, true, prompts, out.path());
        const QJsonObject folder = describeFolder(out.path());
        for (const QString &expectation : {"formula.xlsx|F|B1|" + b1, QStringLiteral("formula.xlsx|F|width:A|15"),
                                           QStringLiteral("formula.xlsx|F|A3|3")}) {
            const QString failure = check(folder, expectation);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        TABULON_VERIFY_LINT(out.filePath("formula.xlsx"));
    }

    // Failures of the suite end the task with their message; the page is idle again.
    void callFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        // The rows are built before the export folder exists, so its path is put in for the mark
        // when the test runs.
        QTest::addColumn<QString>("box");      // the error shown; "<out>" stands for the export folder
        QTest::addColumn<QString>("warning");  // a log line before it
        QTest::newRow("the input does not open") << "Excel" << "Open" << 0 << "打开工作簿失败：\nbook" << "";
        QTest::newRow("Excel refuses the save") << "Excel" << "SaveAs" << 0
                                                << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/book-1.xlsx" << "";
        QTest::newRow("WPS refuses the save") << "WPS" << "SaveAs" << 0
                                              << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/book-1.xlsx" << "";
        // Two copies go through and the third fails, which is the one for the first group's data.
        // It leaves two traces, the warning on the copy in the log and the error on the group in
        // the box.
        QTest::newRow("the data copy fails") << "Excel" << "Copy" << 2 << "导出(第1组)数据(2行~4行)失败"
                                             << "拷贝(第1组)数据(2行~4行)写入(2行~4行)失败";
    }

    void callFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, box);
        QFETCH(QString, warning);
        WorkerCom::defaultOffice = office;
        openTool(true, CallMode);
        load({input("book.xlsx")});
        QTemporaryDir out;
        box.replace("<out>", out.path());
        Prompt::Script prompts;
        // Armed after the books are loaded, so that the uses to skip are counted from the task on.
        // The trace starts here for the same reason.
        Office::TestSeam::failNext(member, skip);
        Office::TestSeam::startTrace();
        run(Settings{1, 1, 3, 1, false}, true, prompts, out.path());
        const QStringList trace = Office::TestSeam::takeTrace();
        QCOMPARE(prompts.requests().last().kind, Prompt::Kind::Warning);
        QCOMPARE(lastBox(prompts), box);
        // Looks through all the requests, not just the last, so a notice of success shown before
        // the error fails the test too.
        for (const Prompt::Request &request : prompts.requests())
            QVERIFY(!request.text.startsWith(QStringLiteral("任务完成")));
        if (!warning.isEmpty())
            QVERIFY2(log().contains(warning), qPrintable(log().join('\n')));
        // After a failure the suite must still be told to quit, or its process would stay behind.
        // The call is matched by its beginning, whatever follows in the trace line.
        QVERIFY(std::any_of(trace.begin(), trace.end(),
                            [](const QString &call) { return call.startsWith(QStringLiteral("Application.Quit")); }));
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
    }
};

// Supplies main() with an application object, which the widgets need. The moc file comes after it
// because a class with Q_OBJECT in a source file needs its generated code compiled here, below the
// class definition.
QTEST_MAIN(TestSplitSheetRows)
#include "tst_splitsheetrows.moc"

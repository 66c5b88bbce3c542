// The column-count split page driven as a user drives it, offscreen, in normal mode and in call mode under both
// suites: workbooks dropped, a sheet's range narrowed, the settings chosen, the export folder chosen, the task run,
// cancelled or failing; every workbook written read back by openpyxl and checked by the xlsx lint tool.
#include "tools/split/SplitSheetCol.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tests/tools/split/SplitPageSupport.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>

using namespace SplitFixtures;
using namespace SplitPageSupport;
using TablePageTest::onNextModal;

// Qt Test runs the private slots in the order they are declared, and a slot named like a test plus
// "_data" supplies its rows. A test usually sets the default office, opens a page, loads a
// workbook, runs the export and then checks the last message box, the files in the folder and the
// page's log. cleanup() follows each row, so no test depends on what an earlier one left on a
// page.
class TestSplitSheetCol : public QObject
{
    Q_OBJECT

private:
    // One folder of source workbooks serves the whole class. It is declared before m_page, so on
    // destruction the page goes first and the folder it read from is removed after it.
    QTemporaryDir m_inputs;
    // Rebuilt by openTool() for each test that uses it and dropped by cleanup(). The Held wrapper
    // supplies the holdAt and held members with which cancel() stops a task midway.
    std::unique_ptr<Held<SplitSheetCol>> m_page;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    // Replaces any page of an earlier call with a fresh one, so the settings a page remembers
    // start again from their presets.
    void openTool(const QString &mode)
    {
        m_page.reset(new Held<SplitSheetCol>(9));
        m_page->comboBoxMode->setCurrentText(mode);
    }

    // Returns once the list is free again. narrow() needs this, since it presses a button in the
    // table's first row, and run() needs a filled list to export.
    void load(const QStringList &paths)
    {
        PageTest::drop(m_page.get(), paths);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 30000);
    }

    // Narrows the first listed sheet to rows first..last and columns firstCol..lastCol through its "调整" button.
    void narrow(int first, int last, int firstCol, int lastCol)
    {
        // The handler has to be registered before the click: the dialog is modal, so click() does
        // not return until the dialog has been dealt with, and nothing after it could fill the
        // fields.
        onNextModal([=](QWidget *dialog) {
            dialog->findChild<QSpinBox *>("spinBoxFirstRow")->setValue(first);
            dialog->findChild<QSpinBox *>("spinBoxLastRow")->setValue(last);
            dialog->findChild<QSpinBox *>("spinBoxFirstCol")->setValue(firstCol);
            dialog->findChild<QSpinBox *>("spinBoxLastCol")->setValue(lastCol);
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        qobject_cast<QPushButton *>(m_page->m_tableWidget->cellWidget(0, 6))->click();
    }

    // Presses "执行", fills the dialog, picks the folder and lets the task run to its end.
    void run(const Settings &settings, Prompt::Script &prompts, const QString &folder)
    {
        // Both answers are prepared before the button is pressed, because the settings dialog and
        // then the folder prompt come up while the click is being handled.
        prompts.answerPath(folder);
        onNextModal([settings](QWidget *dialog) { fillDialog(dialog, settings, "spinBoxRows"); });
        m_page->pushButtonExport->click();
        // The button carries another text while a task runs and gets "执行" back however the task
        // ends, so this wait serves completed, skipped and failing runs alike. The outcome has to
        // be read from lastBox() and log().
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
    }

    // Strips the leading time so that lines can be compared whole: "12:03:45 分组个数：3" becomes
    // "分组个数：3". The pattern is anchored at the start, so a time later in a line stays.
    QStringList log() const
    {
        QStringList lines = PageTest::logLines(m_page->textBrowserLog);
        for (QString &line : lines)
            line.remove(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")));
        return lines;
    }

    // The folder prompt is recorded among the requests too, so this is the task's closing message
    // only if the task showed one after the folder was chosen. Without any request it gives an
    // empty string, which makes the comparison fail instead of reading from an empty list.
    static QString lastBox(const Prompt::Script &prompts)
    {
        return prompts.requests().isEmpty() ? QString() : prompts.requests().last().text;
    }

private slots:
    // Runs once before all tests. The workbooks are shared, so a test that exports beside its
    // input works on a copy in a folder of its own.
    void initTestCase()
    {
        QVERIFY(m_inputs.isValid());
        writeInputs(m_inputs.path());
        writeColumnInputs(m_inputs.path());
    }

    // Qt Test calls this after every test function and every data row, failed ones included. The
    // office name, the file overrides and the test seam are global, so a value left behind would
    // change the next row; chartsGoWithTheirColumns() sets no office and relies on finding it
    // cleared.
    void cleanup()
    {
        // The page goes first, while the global settings it worked under are still in place.
        m_page.reset();
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
        Office::TestSeam::reset();
    }

    // Checks the page as the factory builds it, without the Held wrapper: the type made for entry
    // 8 of the list, the starting mode and the presets. The part size of 1 is the same preset that
    // settingsStayOnThePage() reads from the dialog.
    void factoryMakesThePage()
    {
        // The unique_ptr may own the page although it has WA_DeleteOnClose, because the test never
        // closes it; closing it here would lead to a second delete.
        std::unique_ptr<QWidget> made(createToolPage(appInfoList.at(8)));
        auto *page = qobject_cast<SplitSheetCol *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->comboBoxMode->currentText(), NormalMode);
        QVERIFY(page->comboBoxMode->isEnabled());
        QCOMPARE(page->rangeButtonText, QStringLiteral("调整"));
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        QCOMPARE(page->splitInfo.mode, 3);
        QCOMPARE(page->splitInfo.partSize, 1);
    }

    // The dialog shows the presets, then the settings last accepted, also when the folder dialog was cancelled;
    // closing the dialog starts nothing.
    void settingsStayOnThePage()
    {
        openTool(NormalMode);
        load({input("cols.xlsx")});
        QList<int> seen;
        // Reads the dialog in the order of the first four Settings fields: head, tail, columns per
        // piece, export mode. The radio button becomes 1 when checked and 2 otherwise, so the list
        // compares directly with the values given to fillDialog().
        const auto look = [&seen](QWidget *dialog) {
            seen = {dialog->findChild<QSpinBox *>("spinBoxHead")->value(),
                    dialog->findChild<QSpinBox *>("spinBoxBottom")->value(),
                    dialog->findChild<QSpinBox *>("spinBoxRows")->value(),
                    dialog->findChild<QRadioButton *>("radioButtonBook")->isChecked() ? 1 : 2};
        };
        Prompt::Script prompts;
        // An empty path plays the user cancelling the folder dialog. The settings were accepted
        // before that, which is why they must still be there when the dialog opens again.
        prompts.answerPath(QString());
        onNextModal([&](QWidget *dialog) {
            look(dialog);
            fillDialog(dialog, Settings{2, 1, 5, 2, false}, "spinBoxRows");
        });
        m_page->pushButtonExport->click();
        // Can be compared straight after the click, as the modal dialog has been filled and closed
        // by then. look() ran before fillDialog(), so these are the presets and not the new
        // values.
        QCOMPARE(seen, (QList<int>{1, 0, 1, 1}));
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(prompts.requests().first().title, QStringLiteral("请选择一个空文件夹"));
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));

        onNextModal([&](QWidget *dialog) {
            look(dialog);
            dialog->close();
        });
        m_page->pushButtonExport->click();
        QCOMPARE(seen, (QList<int>{2, 1, 5, 2}));
        // The count is still the one from the first round: closing the settings dialog must not
        // lead on to the folder prompt.
        QCOMPARE(prompts.requests().size(), 1);
    }

    // Nine cases, each run in normal mode and in call mode under Excel and WPS, with the same
    // expected content. A check reads file|sheet|cell or property|value, with the sheet left empty
    // for facts about the whole workbook. Many fixture cells hold their own source position, so
    // "B1|R1C12" says that column 12 landed in column B.
    void splits_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("range"); // first row, last row, first column, last column; empty: the sheet
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        QTest::addColumn<int>("count");
        // 1 writes a workbook for each piece, 2 a workbook for each listed sheet with the pieces
        // as its sheets.
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<QStringList>("files");     // normal mode
        QTest::addColumn<QStringList>("callFiles"); // call mode, in the same order; empty: as in normal mode
        QTest::addColumn<QStringList>("checks");    // against the normal-mode names
        QTest::addColumn<QStringList>("logged");

        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray tag = (office.isEmpty() ? QStringLiteral("normal") : office).toUtf8();
            // 25 columns with one head column leave 24 to split by ten: 2 to 11, 12 to 21 and 22
            // to 25. The head column is repeated in front of each group, so the pieces are 11, 11
            // and 5 columns wide.
            QTest::addRow("%s: pieces of ten columns", tag.constData())
                << office << "cols.xlsx" << "" << 1 << 0 << 10 << 1
                << QStringList{"cols-1.xlsx", "cols-2.xlsx", "cols-3.xlsx"} << QStringList()
                << QStringList{"cols-1.xlsx|S|A1|R1C1", "cols-1.xlsx|S|B1|R1C2", "cols-1.xlsx|S|K20|R20C11",
                               "cols-1.xlsx|S|maxCol|11", "cols-1.xlsx|S|maxRow|20", "cols-1.xlsx|S|width:A|20",
                               "cols-1.xlsx|S|height:2|25", "cols-1.xlsx||sheets|S",
                               "cols-1.xlsx|S|selection|A1 A1", "cols-2.xlsx|S|A2|R2C1", "cols-2.xlsx|S|B1|R1C12",
                               "cols-2.xlsx|S|K1|R1C21", "cols-2.xlsx|S|maxCol|11", "cols-3.xlsx|S|B1|R1C22",
                               "cols-3.xlsx|S|E20|R20C25", "cols-3.xlsx|S|maxCol|5", "cols-3.xlsx|S|width:A|20"}
                << QStringList{"分组个数：3", "分组：(第1组)(2列~11列)(共10列)", "分组：(第3组)(22列~25列)(共4列)"};
            // Head and groups count from the narrowed range, not from the sheet: column 3 is the
            // head and 4 to 25 split into 4 to 13, 14 to 23 and 24 to 25. Rows 3 to 20 become rows
            // 1 to 18. The merge covers source columns 12 to 15, so two of its columns end the
            // first piece and two open the second.
            QTest::addRow("%s: a range inside the sheet", tag.constData())
                << office << "cols.xlsx" << "3,20,3,25" << 1 << 0 << 10 << 1
                << QStringList{"cols-1.xlsx", "cols-2.xlsx", "cols-3.xlsx"} << QStringList()
                << QStringList{"cols-1.xlsx|S|A1|R3C3", "cols-1.xlsx|S|B1|R3C4", "cols-1.xlsx|S|K18|R20C13",
                               "cols-1.xlsx|S|maxRow|18", "cols-1.xlsx|S|maxCol|11", "cols-2.xlsx|S|B1|R3C14",
                               "cols-3.xlsx|S|C18|R20C25", "cols-3.xlsx|S|maxCol|3"}
                       // A merge across a group boundary is cut at it, in both modes.
                       + QStringList{"cols-1.xlsx|S|merges|J3:K4", "cols-2.xlsx|S|merges|B3:C4"}
                << QStringList{"分组：(第2组)(14列~23列)(共10列)"};
            // Seven columns less one head and two tail columns leave 2 to 5, split as 2 to 3 and 4
            // to 5. Each piece is head, group, tail, so both are five columns wide and end with
            // source columns 6 and 7.
            QTest::addRow("%s: head and tail columns", tag.constData())
                << office << "wide.xlsx" << "" << 1 << 2 << 2 << 1
                << QStringList{"wide-1.xlsx", "wide-2.xlsx"} << QStringList()
                << QStringList{"wide-1.xlsx|W|A1|R1C1", "wide-1.xlsx|W|B1|R1C2", "wide-1.xlsx|W|C1|R1C3",
                               "wide-1.xlsx|W|D1|R1C6", "wide-1.xlsx|W|E25|R25C7", "wide-1.xlsx|W|maxCol|5",
                               "wide-2.xlsx|W|B1|R1C4", "wide-2.xlsx|W|C1|R1C5", "wide-2.xlsx|W|E1|R1C7"}
                << QStringList{};
            // All 24 data columns fit in one group, so the file name takes no number.
            QTest::addRow("%s: one group keeps the name", tag.constData())
                << office << "cols.xlsx" << "" << 1 << 0 << 24 << 1 << QStringList{"cols.xlsx"} << QStringList()
                << QStringList{"cols.xlsx|S|Y20|R20C25"} << QStringList{"分组个数：1"};
            // The 24 data columns divide evenly into 2 to 13 and 14 to 25, with no empty third
            // group. Column M of the second piece is its 13th, the head plus twelve, and so holds
            // source column 25.
            QTest::addRow("%s: two groups", tag.constData())
                << office << "cols.xlsx" << "" << 1 << 0 << 12 << 1 << QStringList{"cols-1.xlsx", "cols-2.xlsx"}
                << QStringList() << QStringList{"cols-2.xlsx|S|M1|R1C25"} << QStringList{};
            // Sheet s has four data columns and makes one unnumbered piece; sheet t has eight and
            // makes two. With more than one sheet the sheet name enters the file name: joined by a
            // dash in normal mode, inside a folder named after the workbook in call mode.
            QTest::addRow("%s: two listed sheets", tag.constData())
                << office << "st.xlsx" << "" << 1 << 0 << 4 << 1
                << QStringList{"st-s.xlsx", "st-t-1.xlsx", "st-t-2.xlsx"}
                << QStringList{"st/s.xlsx", "st/t-1.xlsx", "st/t-2.xlsx"}
                << QStringList{"st-s.xlsx||sheets|s", "st-s.xlsx|s|E3|R3C5", "st-t-2.xlsx||sheets|t",
                               "st-t-2.xlsx|t|B1|R1C6", "st-t-2.xlsx|t|E3|R3C9"}
                << QStringList{};
            // Here the pieces are sheets named Sheet1 and Sheet2, and the source sheet's name
            // appears in the file name only. The first sheet has to be the active one, with A1
            // selected on the second as well.
            QTest::addRow("%s: a workbook per sheet", tag.constData())
                << office << "bar.xlsx" << "" << 1 << 0 << 1 << 2 << QStringList{"bar-S.xlsx", "bar-ab.xlsx"}
                << QStringList()
                << QStringList{"bar-ab.xlsx||sheets|Sheet1,Sheet2", "bar-ab.xlsx||active|0",
                               "bar-ab.xlsx|Sheet2|B1|序号", "bar-ab.xlsx|Sheet2|A7|r7",
                               "bar-ab.xlsx|Sheet2|selection|A1 A1", "bar-S.xlsx|Sheet1|B2|3"}
                << QStringList{};
            QTest::addRow("%s: a workbook of one listed sheet", tag.constData())
                << office << "book.xlsx" << "" << 1 << 0 << 1 << 2 << QStringList{"book.xlsx"} << QStringList()
                << QStringList{"book.xlsx||sheets|Sheet1,Sheet2", "book.xlsx|Sheet2|B9|9"} << QStringList{};
            // An xls source is still written as xlsx. Each of the two pieces holds the head and
            // one data column.
            QTest::addRow("%s: an xls workbook", tag.constData())
                << office << "old.xls" << "" << 1 << 0 << 1 << 1 << QStringList{"old-1.xlsx", "old-2.xlsx"}
                << QStringList() << QStringList{"old-2.xlsx|X|A5|r5", "old-2.xlsx|X|B1|序号", "old-2.xlsx|X|maxCol|2"}
                << QStringList{};
        }
    }

    // Runs one row of splits_data() and compares the exact set of files before their contents, so
    // a missing or surplus piece is reported as such.
    void splits()
    {
        QFETCH(QString, office);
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

        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        load({input(book)});
        if (!range.isEmpty()) {
            // The four numbers are passed on in the order narrow() takes them: first row, last
            // row, first column, last column.
            const QStringList b = range.split(',');
            narrow(b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), b.at(3).toInt());
        }
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{head, tail, count, exportMode, false}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());

        const QStringList written = !office.isEmpty() && !callFiles.isEmpty() ? callFiles : files;
        // Only a copy is sorted. written has to keep the order of files, because the renaming
        // below pairs the two lists by index.
        QStringList sorted = written;
        sorted.sort();
        QCOMPARE(filesUnder(out.path()), sorted);
        QStringList paths;
        for (const QString &file : written)
            paths << out.filePath(file);
        TABULON_VERIFY_LINT(paths);
        QStringList renamed;
        // Turns a check written for normal mode into one for the names actually used. In call mode
        // "st-t-2.xlsx|t|B1|R1C6" has its file at index 2, so its first 11 characters are replaced
        // and it becomes "st/t-2.xlsx|t|B1|R1C6". The loop takes copies, as replace() edits in
        // place. Every check must name an entry of files, since at() needs a valid index.
        for (QString expectation : checks) {
            const QString file = expectation.section('|', 0, 0);
            renamed << expectation.replace(0, file.size(), written.at(files.indexOf(file)));
        }
        const QString failures = checkAll(out.path(), renamed);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        const QStringList lines = log();
        // Each expected line must match a whole log line; other lines in the log are allowed.
        for (const QString &line : logged)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
    }

    // Two separate reasons to skip a sheet, each with its own message, in both modes.
    void shortSheetsAreSkipped_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        QTest::addColumn<QString>("warning");
        for (const QString &mode : {NormalMode, CallMode}) {
            // Seven columns less one head leave six, fewer than the ten asked for in a piece.
            // Exactly as many as asked for is enough, as the "one group keeps the name" case of
            // splits_data() shows with 24 of 24.
            QTest::addRow("%s: too few data columns", qPrintable(mode))
                << mode << "wide.xlsx" << 1 << 0 << "【W】数据列数：6，不足以拆分，跳过";
            // Two head columns and one tail column use up all three columns, so equality already
            // counts as nothing to split.
            QTest::addRow("%s: head and tail cover the sheet", qPrintable(mode))
                << mode << "book.xlsx" << 2 << 1 << "【S】提取总列数：3，小于等于表头+表尾列数：3，跳过";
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
        openTool(mode);
        load({input(book)});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{head, tail, 10, 1, false}, prompts, out.path());
        // Nothing written: the task ends with the sheets it passed over, not with "任务完成".
        QCOMPARE(lastBox(prompts), QStringLiteral("没有拆分出任何文件\n跳过的工作表1个：\n") + warning);
        QVERIFY2(log().contains(warning), qPrintable(log().join('\n')));
        QCOMPARE(filesUnder(out.path()), QStringList());
    }

    // Exported beside its input, a piece named like the input takes "-1"; the input stays where it is. The same
    // page then runs in the other working mode.
    void exportBesideTheInput()
    {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        QTemporaryDir folder;
        const QString book = folder.filePath("book.xlsx");
        QVERIFY(QFile::copy(input("book.xlsx"), book));
        // The bytes are read before the page touches the file, so the comparison at the end covers
        // both runs.
        const QByteArray before = [&] { QFile f(book); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        openTool(CallMode);
        load({book});
        Prompt::Script prompts;
        // Three columns with one head and two per piece make a single group, which would be called
        // book.xlsx; that name is taken by the input, hence book-1.xlsx.
        run(Settings{1, 0, 2, 1, false}, prompts, folder.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + folder.path());
        QCOMPARE(filesUnder(folder.path()), (QStringList{"book-1.xlsx", "book.xlsx"}));
        // Clears away the first run's piece, so the second run meets the same folder and must
        // arrive at the same name. The content checks at the end therefore read the piece written
        // in normal mode.
        QFile::remove(folder.filePath("book-1.xlsx"));

        m_page->comboBoxMode->setCurrentText(NormalMode);
        run(Settings{1, 0, 2, 1, false}, prompts, folder.path());
        QCOMPARE(filesUnder(folder.path()), (QStringList{"book-1.xlsx", "book.xlsx"}));
        // This local file hides the input() helper for the rest of the function.
        QFile input(book);
        QVERIFY(input.open(QIODevice::ReadOnly));
        QCOMPARE(input.readAll(), before);
        // Unchanged bytes at the old path do not show that nothing was thrown away on the way, so
        // the trash folder is checked as well.
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/");
        QVERIFY(!QFileInfo::exists(trash + "book.xlsx"));
        const QString failures = checkAll(folder.path(), {"book-1.xlsx|S|C9|9", "book-1.xlsx|S|format:B2|0.00"});
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        TABULON_VERIFY_LINT(folder.filePath("book-1.xlsx"));
    }

    // Call mode: the row heights come with the head, or with the data when there is no head; the widths with
    // every block; formulas only when asked for.
    // An xls report split by columns (A the head, two columns a piece): the note on B6 goes into the first piece at
    // B6 in both modes; the logo and the charts, right of the split columns, are named as in no piece.
    void xlsObjectsGoWithTheirColumns_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("piece");
        QTest::addRow("normal") << QString() << "lo-objects-Data-%1.xlsx";
        QTest::addRow("call") << QStringLiteral("Excel") << "lo-objects/Data-%1.xlsx";
    }

    // One head column and two per piece put source columns A to C in the first piece and A, D and
    // E in the second. B is a data column here, so its note belongs to the first piece alone.
    void xlsObjectsGoWithTheirColumns()
    {
        QFETCH(QString, office);
        QFETCH(QString, piece);
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        const QString book = placeDataFile(m_inputs.path(), "xls/lo-objects.xls");
        QVERIFY(!book.isEmpty());
        load({book});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{1, 0, 2, 1, false}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        const QJsonObject objects = describeObjects(out.path(), fixtureLogo());
        QCOMPARE(objects.value(piece.arg(1)).toObject().value("Data").toVariant().toStringList(),
                 QStringList{"note B6  : 请复核"});
        // A piece without an entry for the sheet also gives an empty list, since a missing JSON
        // value converts to one.
        QCOMPARE(objects.value(piece.arg(2)).toObject().value("Data").toVariant().toStringList(), QStringList());
        const QStringList lines = log();
        // The first arg() fills %1 and leaves %2, which takes the kind of object when the two
        // expected lines are built below.
        const QString named = QStringLiteral("<%1>的工作表<Data>中的%2不在拆分的区域内，已略过").arg(book);
        for (const QString &line : {named.arg("图片"), named.arg("图表")})
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
    }

    // With A:B the head and a column a piece, the charts reading D (its head D1 and data) by B come into the piece
    // of column D, which lands in C: their series point at C and B, and they move a column left with it. The logo,
    // right of the split columns, is named as in no piece; the xlsx report's chart reading another sheet, on A12,
    // as not carried.
    void chartsGoWithTheirColumns_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("source"); // a fixture of tests/data, or "xlsx" for split-objects.xlsx
        QTest::addColumn<QStringList>("objects"); // file|sheet|object
        QTest::addColumn<QStringList>("logged");  // %1 the report
        // The path of the report is known only when the test runs. The two-argument arg() replaces
        // both markers in one pass, so putting "%1" in for %1 keeps that marker for the path while
        // %2 becomes the sheet name.
        const QString picture = QStringLiteral("<%1>的工作表<%2>中的图片不在拆分的区域内，已略过");
        const QString xls = QStringLiteral("lo-objects-Data-%1.xlsx|Data|");
        QTest::addRow("xls") << NormalMode << "xls/lo-objects.xls"
                             << QStringList({xls.arg(1) + "note B6  : 请复核",
                                             xls.arg(2) + "chart barChart H2 'Data'!$C$1 'Data'!$B$2:$B$10 'Data'!$C$2:$C$10",
                                             xls.arg(2) + "chart pieChart H20 'Data'!$C$1 'Data'!$B$2:$B$5 'Data'!$C$2:$C$5",
                                             xls.arg(2) + "note B6  : 请复核"})
                             << QStringList{picture.arg("%1", "Data")};
        const QString xlsx = QStringLiteral("split-objects-Sheet-%1.xlsx|Sheet|");
        QTest::addRow("xlsx") << NormalMode << "xlsx"
                              << QStringList({xlsx.arg(1) + "note B7 审核: 请复核",
                                              xlsx.arg(2) + "chart barChart E6 Sheet!$C$1 'Sheet'!$B$6:$B$9 Sheet!$C$6:$C$9",
                                              xlsx.arg(2) + "chart pieChart K2 Sheet!C1 'Sheet'!$B$2:$B$9 Sheet!$C$2:$C$9",
                                              xlsx.arg(2) + "note B7 审核: 请复核"})
                              << QStringList({picture.arg("%1", "Sheet"), "<%1>的工作表<Sheet>中的图表不在拆分的区域内，已略过"});
        // The suite's copies hold the data's rows only: the chart below them is named as in no piece.
        const QString called = QStringLiteral("split-objects/Sheet-%1.xlsx|Sheet|");
        QTest::addRow("xlsx, call")
            << CallMode << "xlsx"
            << QStringList({called.arg(1) + "note B7 审核: 请复核",
                            called.arg(2) + "chart barChart E6 Sheet!$C$1 'Sheet'!$B$6:$B$9 Sheet!$C$6:$C$9",
                            called.arg(2) + "chart pieChart K2 Sheet!C1 'Sheet'!$B$2:$B$9 Sheet!$C$2:$C$9",
                            called.arg(2) + "note B7 审核: 请复核"})
            << QStringList({picture.arg("%1", "Sheet"), "<%1>的工作表<Sheet>中的图表不在拆分的区域内，已略过"});
    }

    // Column B is part of the head here, so its note is expected in every piece, unlike in
    // xlsObjectsGoWithTheirColumns(), where B is data.
    void chartsGoWithTheirColumns()
    {
        QFETCH(QString, mode);
        QFETCH(QString, source);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, logged);
        openTool(mode);
        // Filled by splitObjectsBook() and handed on to objectLines(), so it has to be declared
        // ahead of both calls.
        QString logo;
        const QString book = splitObjectsBook(source, m_inputs.path(), logo);
        QVERIFY(!book.isEmpty());
        load({book});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{2, 0, 1, 1, false}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        QCOMPARE(objectLines(out.path(), logo), objects);
        for (QString &line : logged)
            line = line.arg(book);
        // The filter keeps the lines about pictures and about charts, as both words begin with 图.
        // Comparing the whole list also catches an object named twice, in another order or without
        // need.
        QCOMPARE(log().filter(QStringLiteral("中的图")), logged);
    }

    // With a head, book.xlsx gives two pieces of two columns; without one it gives three pieces of
    // a single column. So the width 12 of source column B is found at B in the first case and at A
    // of the second piece in the other.
    void callCopies_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("head");
        QTest::addColumn<bool>("formula");
        QTest::addColumn<QStringList>("checks");
        QTest::newRow("head") << "book.xlsx" << 1 << false
                              << QStringList{"book-1.xlsx|S|height:2|25", "book-1.xlsx|S|width:A|20",
                                             "book-1.xlsx|S|width:B|12", "book-2.xlsx|S|height:9|30",
                                             "book-2.xlsx|S|B9|9"};
        QTest::newRow("no head") << "book.xlsx" << 0 << false
                                 << QStringList{"book-1.xlsx|S|height:2|25", "book-1.xlsx|S|width:A|20",
                                                "book-2.xlsx|S|width:A|12", "book-3.xlsx|S|height:9|30"};
        // The two formula rows differ only in the flag: B1 arrives as the value 2 or as the
        // formula =A1*2. One data column makes one piece, so the file keeps its plain name.
        QTest::newRow("values") << "formula.xlsx" << 1 << false
                                << QStringList{"formula.xlsx|F|B1|2", "formula.xlsx|F|width:A|15"};
        QTest::newRow("formulas") << "formula.xlsx" << 1 << true
                                  << QStringList{"formula.xlsx|F|B1|=A1*2", "formula.xlsx|F|B3|=A3*2"};
    }

    void callCopies()
    {
        QFETCH(QString, book);
        QFETCH(int, head);
        QFETCH(bool, formula);
        QFETCH(QStringList, checks);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(CallMode);
        load({input(book)});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Settings{head, 0, 1, 1, formula}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        const QString failures = checkAll(out.path(), checks);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    // A failing copy is told twice, in general terms in the message box and with source and target
    // columns in the log. For a refused save the warning column is empty and only the box is
    // checked.
    void callFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("box"); // "<out>" stands for the export folder
        QTest::addColumn<QString>("warning");
        QTest::newRow("the data copy fails") << "Excel" << "Copy" << 2 << "导出(第1组)数据(2列~11列)失败"
                                             << "拷贝(第1组)数据(2列~11列)写入(2列~11列)失败";
        QTest::newRow("Excel refuses the save") << "Excel" << "SaveAs" << 0
                                                << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/cols-1.xlsx" << "";
        QTest::newRow("WPS refuses the save") << "WPS" << "SaveAs" << 0
                                              << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/cols-1.xlsx" << "";
    }

    void callFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, box);
        QFETCH(QString, warning);
        WorkerCom::defaultOffice = office;
        openTool(CallMode);
        load({input("cols.xlsx")});
        QTemporaryDir out;
        box.replace("<out>", out.path());
        Prompt::Script prompts;
        // Armed after the workbook is loaded, so that calls made during loading cannot use up the
        // skip count. cleanup() resets the seam, so a failure that was never triggered does not
        // reach the next row.
        Office::TestSeam::failNext(member, skip);
        run(Settings{1, 0, 10, 1, false}, prompts, out.path());
        // The box must be a warning and not just carry the right text.
        QCOMPARE(prompts.requests().last().kind, Prompt::Kind::Warning);
        QCOMPARE(lastBox(prompts), box);
        if (!warning.isEmpty())
            QVERIFY2(log().contains(warning), qPrintable(log().join('\n')));
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    // A cancel deletes the pieces, the workbooks per sheet included, and the sub-folders it made.
    void cancel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("normal, a workbook per piece") << NormalMode << 1 << QStringList();
        QTest::newRow("normal, a workbook per sheet") << NormalMode << 2 << QStringList();
        QTest::newRow("call, a workbook per piece") << CallMode << 1 << QStringList();
        QTest::newRow("call, a workbook per sheet") << CallMode << 2 << QStringList();
    }

    // Does not use run(), which would wait for the task to end. Here the task is held partway,
    // cancelled with a second press of the same button, and then checked for what it leaves
    // behind.
    void cancel()
    {
        QFETCH(QString, mode);
        QFETCH(int, exportMode);
        QFETCH(QStringList, left);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(mode);
        load({input("st.xlsx")});
        // Set before the task starts. Holding at the second of two sheets means that the first
        // sheet's output is already on disk, so the cancel has something to delete.
        m_page->holdAt = QStringLiteral("工作表 2 / 2");
        QTemporaryDir out;
        Prompt::Script prompts;
        prompts.answerPath(out.path());
        onNextModal([exportMode](QWidget *dialog) {
            fillDialog(dialog, Settings{1, 0, 2, exportMode, false}, "spinBoxRows");
        });
        m_page->pushButtonExport->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_page->held, 60000);
        // Without this check the empty folder at the end would prove nothing, as it could come
        // from a task that had not yet written a file.
        QVERIFY(!filesUnder(out.path()).isEmpty());
        // Drops the recorded folder prompt, so the last check on the requests shows that the
        // cancel itself brought up no message box.
        prompts.clearRequests();
        m_page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        // Waits for the files separately from the button, as their removal need not be finished
        // when the button text is back.
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(out.path()), left, 30000);
        QVERIFY(prompts.requests().isEmpty());
        // The per-sheet folder the task made is left empty by the cancel, so it goes too.
        if (exportMode == 1)
            QVERIFY(!QFileInfo::exists(out.filePath("st")));
    }
};

// QTEST_MAIN supplies main() with the application object the widgets need. The class has Q_OBJECT
// inside a .cpp file, so its moc output must be included below the class definition, or the link
// fails.
QTEST_MAIN(TestSplitSheetCol)
#include "tst_splitsheetcol.moc"

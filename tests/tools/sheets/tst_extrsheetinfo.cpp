// The sheet-information tool: its page driven offscreen as a user would (files and folders dropped or imported,
// "获取子文件夹", the mode box, "取消", "清空", "导出") in normal mode and in call mode under both suites' call forms,
// its table read back by role, and its worker's two slots run directly.
#include "tools/sheets/ExtrSheetInfo.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "tests/support/chartsheetbook.h"

#include <GridStore.h>
#include <officetestseam.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

using namespace SheetFixtures;

namespace {

const QStringList Modes{"normal", "Excel", "WPS"};

void modeRows()
{
    QTest::addColumn<QString>("mode");
    for (const QString &mode : Modes)
        QTest::newRow(qPrintable(mode)) << mode;
}

const AppInfo &infoRecord()
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == 53)
            return info;
    }
    return appInfoList.first();
}

std::unique_ptr<ExtrSheetInfo> newPage(const QString &mode)
{
    WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
    std::unique_ptr<ExtrSheetInfo> page(qobject_cast<ExtrSheetInfo *>(createToolPage(infoRecord())));
    if (!page)
        return page;
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    page->comboBoxMode->setCurrentText(mode == "normal" ? "普通模式" : "调用模式");
    return page;
}

void dropOn(ExtrSheetInfo *page, const QStringList &paths)
{
    PageTest::drop(page, paths, page->rect().center());
}

bool isIdle(const ExtrSheetInfo *page)
{
    return page->pushButtonImport->text() == QStringLiteral("导入") && page->pushButtonExport->isEnabled()
        && page->pushButtonClear->isEnabled();
}

// The table's rows as "a|b|c|d|e|f" (display role), each marked "~" in front when it is drawn as hidden: grey
// (foreground role) and italic (font role) in all six columns; "?" when only some columns are.
QStringList tableRows(const ExtrSheetInfo *page)
{
    QStringList rows;
    GridStore *model = page->model;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        int drawnHidden = 0;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->data(row, column, Qt::DisplayRole).toString();
            const QVariant font = model->data(row, column, Qt::FontRole);
            const QVariant colour = model->data(row, column, Qt::ForegroundRole);
            if (font.isValid() && font.value<QFont>().italic() && colour.value<QColor>() == QColor(Qt::gray))
                ++drawnHidden;
        }
        const QString mark = drawnHidden == 0 ? "" : drawnHidden == model->columnCount() ? "~" : "?";
        rows << mark + cells.join('|');
    }
    return rows;
}

QStringList headerTexts(const ExtrSheetInfo *page)
{
    QStringList texts;
    for (int column = 0; column < page->model->columnCount(); ++column)
        texts << page->model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

void writeCsv(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("名称,数量\n甲,1\n乙,2\n丙,3\n");
}

// What one worker run sent.
struct Sent
{
    QStringList rows;
    QList<int> progress;
    QStringList messages;
    QStringList errors;
    QStringList finished;
    QStringList unreadable;
};

Sent runWorker(const QString &mode, const QStringList &files, int stopAfterRows = -1)
{
    WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
    WorkerExtrSheetInfo worker;
    QSignalSpy progress(&worker, &Worker::workerComplete);
    QSignalSpy messages(&worker, &Worker::workerMessage);
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy unreadable(&worker, &WorkerExtrSheetInfo::fileUnreadable);
    Sent sent;
    QObject::connect(&worker, &WorkerExtrSheetInfo::signalToAddRow, &worker,
                     [&sent, &worker, stopAfterRows](const SheetInfoE &info) {
                         sent.rows << QStringList{info.fileName, info.workbook, info.fileType, info.sheetName,
                                                  QString::number(info.rows), QString::number(info.cols)}
                                          .join('|')
                                          .prepend(info.hidden ? "~" : "");
                         if (sent.rows.size() == stopAfterRows)
                             worker.stop();
                     });
    if (mode == "normal")
        worker.slotToExtrSheetInfoXlsx(files);
    else
        worker.slotToExtrSheetInfoCom(files);
    sent.progress = numbersOf(progress);
    sent.messages = textsOf(messages);
    sent.errors = textsOf(errors);
    sent.finished = textsOf(finished);
    sent.unreadable = textsOf(unreadable);
    return sent;
}

bool startedTheSuite(const QStringList &trace)
{
    return !trace.filter("Workbooks").isEmpty();
}

} // namespace

class TestExtrSheetInfo : public QObject
{
    Q_OBJECT

private:
    BookCache m_books;
    TaskFolders m_folders;

private slots:
    void init() { m_folders.next(); }

    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // Every sheet of an xlsx, an xls and a csv file: names, used sizes, hidden sheets grey and italic.
    void listsTheSheets_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        for (const QString &mode : Modes) {
            QTest::addRow("%s: hidden and very hidden", qPrintable(mode))
                << mode << "a.xlsx"
                << QStringList{"a.xlsx|a|xlsx|S1|3|3", "~a.xlsx|a|xlsx|S2|3|3", "~a.xlsx|a|xlsx|S3|3|3"};
            QTest::addRow("%s: xls", qPrintable(mode))
                << mode << "b.xls" << QStringList{"b.xls|b|xls|B1|3|3", "b.xls|b|xls|B2|3|3"};
            QTest::addRow("%s: csv", qPrintable(mode)) << mode << "c.csv" << QStringList{"c.csv|c|csv|c|4|2"};
        }
    }

    void listsTheSheets()
    {
        QFETCH(QString, mode);
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        const QString path = m_folders.in + "/" + file;
        if (file.endsWith(".csv"))
            writeCsv(path);
        else
            m_books.place({{path, file.endsWith(".xls") ? QStringList{"B1", "B2"} : QStringList{"S1", "~S2", "!S3"}}});
        if (QTest::currentTestFailed())
            return;
        auto page = newPage(mode);
        QVERIFY(page);
        dropOn(page.get(), {path});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QCOMPARE(tableRows(page.get()), expected);
        // The counts stand to the right, as numbers do in a sheet; the names to the left.
        const auto horizontal = [&page](int row, int column) {
            return Qt::Alignment(page->model->data(row, column, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        };
        for (int row = 0; row < page->model->rowCount(); ++row) {
            QCOMPARE(horizontal(row, 4), Qt::AlignRight);
            QCOMPARE(horizontal(row, 5), Qt::AlignRight);
            QVERIFY(horizontal(row, 3) != Qt::AlignRight);
        }
        QCOMPARE(page->progressBar->value(), 100);
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成"));
    }

    // A workbook with chart sheets (an xls whose first tab is one, a workbook Excel wrote) is listed whole, each
    // chart sheet without cells, alike in every mode; never reported unreadable.
    void chartSheetsListed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("xls") << "chartsheets.xls"
                             << QStringList{"趋势|0|0", "Data|5|3", "柱形图|0|0", "Plain|1|1", "~饼图|0|0", "面积|0|0"};
        QTest::newRow("xlsx") << "chartsheet01.xlsx" << QStringList();
    }

    void chartSheetsListed()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        const QString path = ChartSheetBook::place(QFileInfo(file).suffix(), m_folders.in);
        QCOMPARE(QFileInfo(path).fileName(), file);
        QStringList first;
        for (const QString &mode : Modes) {
            const Sent sent = runWorker(mode, {path});
            QVERIFY2(sent.errors.isEmpty() && sent.unreadable.isEmpty(),
                     qPrintable(mode + ": " + (sent.errors + sent.unreadable).join('\n')));
            QStringList rows;
            for (const QString &row : sent.rows) {
                const QStringList fields = row.split('|');
                rows << (row.startsWith('~') ? "~" : "") + fields.mid(3).join('|');
            }
            if (!expected.isEmpty())
                QCOMPARE(rows, expected);
            else
                QVERIFY2(rows.filter(QRegularExpression("\\|0\\|0$")).size() >= 1, qPrintable(rows.join(' ')));
            if (first.isEmpty())
                first = rows;
            QCOMPARE(rows, first);
        }
    }

    // Folders: the workbooks directly in the dropped folder; with "获取子文件夹" ticked every level depth first,
    // each file once, and a link back up is not followed around.
    void walksFolders_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("expected");
        for (const QString &mode : Modes)
            QTest::addRow("%s: ticked", qPrintable(mode))
                << mode << true
                << QStringList{"a.xlsx|A1", "e.xlsx|E1", "f2.xlsx|F2", "f10.xlsx|F10", "b.xls|B1", "c.csv|c"};
        QTest::newRow("normal: unticked")
            << "normal" << false << QStringList{"a.xlsx|A1", "e.xlsx|E1", "f2.xlsx|F2", "f10.xlsx|F10"};
    }

    void walksFolders()
    {
        QFETCH(QString, mode);
        QFETCH(bool, ticked);
        QFETCH(QStringList, expected);
        const QString root = m_folders.in + "/tree";
        QVERIFY(QDir().mkpath(root + "/sub/deep"));
        m_books.place({{root + "/a.xlsx", {"A1"}}, {root + "/sub/b.xls", {"B1"}}, {root + "/e.xlsx", {"E1"}},
                       {root + "/f10.xlsx", {"F10"}}, {root + "/f2.xlsx", {"F2"}}});
        writeCsv(root + "/sub/deep/c.csv");
        PageTest::makeFile(root + "/sub/notes.txt");
        QVERIFY(QFile::link(root, root + "/sub/loop"));

        auto page = newPage(mode);
        QVERIFY(page);
        page->checkBoxSubfolder->setChecked(ticked);
        QCOMPARE(page->includeSubfolders, ticked);
        dropOn(page.get(), {root});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QVERIFY(page->tableView->isVisible() || !page->tableView->isHidden());
        QVERIFY(page->dropLabel->isHidden());
        QCOMPARE(headerTexts(page.get()), (QStringList{"文件名称", "工作簿", "类型", "工作表", "行数", "列数"}));
        QStringList seen;
        for (const QString &row : tableRows(page.get()))
            seen << row.section('|', 0, 0) + "|" + row.section('|', 3, 3);
        QCOMPARE(seen, expected);
    }

    // Rows add up over runs, a file already listed is not listed again (and the user is told so); "清空" takes rows
    // and columns away and the next run sets the six titles again.
    void runsAddUpUntilCleared()
    {
        const QString path = m_folders.in + "/a.xlsx";
        const QString other = m_folders.in + "/b.xlsx";
        m_books.place({{path, {"S1"}}, {other, {"T1"}}});
        auto page = newPage("normal");
        QVERIFY(page);
        Prompt::Script script;
        dropOn(page.get(), {path});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        dropOn(page.get(), {path});
        QCOMPARE(PageTest::promptTexts(script), QStringList{"提示|1个文件已在列表中，未重复添加"});
        QVERIFY(isIdle(page.get()));
        dropOn(page.get(), {other, path});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QCOMPARE(PageTest::promptTexts(script).size(), 2);
        QCOMPARE(tableRows(page.get()), (QStringList{"a.xlsx|a|xlsx|S1|3|3", "b.xlsx|b|xlsx|T1|3|3"}));
        script.answerButton(QMessageBox::Yes);
        page->pushButtonClear->click();
        QCOMPARE(page->model->rowCount(), 0);
        QCOMPARE(page->model->columnCount(), 0);
        QVERIFY(page->tableView->isHidden());
        dropOn(page.get(), {path});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QCOMPARE(headerTexts(page.get()), (QStringList{"文件名称", "工作簿", "类型", "工作表", "行数", "列数"}));
        QCOMPARE(tableRows(page.get()), QStringList{"a.xlsx|a|xlsx|S1|3|3"});
    }

    // Text files named like workbooks among good ones, in normal mode: the other files' rows still come, and one
    // box at the end lists the bad files, each with its reason, the guesses once; the page is idle, without bar
    // or status. Call mode does the same.
    void aBadFileAmongGoodOnes_data() { modeRows(); }

    void aBadFileAmongGoodOnes()
    {
        QFETCH(QString, mode);
        const QString good1 = m_folders.in + "/a.xlsx";
        const QString bad = m_folders.in + "/bad.xlsx";
        const QString good2 = m_folders.in + "/c.xlsx";
        const QString bad2 = m_folders.in + "/d.xls";
        m_books.place({{good1, {"S1"}}, {good2, {"T1"}}});
        PageTest::makeFile(bad, "just some text");
        PageTest::makeFile(bad2, "more text");
        // A workbook cut short, as an interrupted copy leaves it.
        const QString cut = m_folders.in + "/e.xlsx";
        QFile whole(good1);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        PageTest::makeFile(cut, bytes.left(bytes.size() / 2));
        auto page = newPage(mode);
        QVERIFY(page);
        Prompt::Script script;
        dropOn(page.get(), {good1, bad, good2, bad2, cut});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()) && !PageTest::promptTexts(script).isEmpty(), 30000);
        QCOMPARE(page->progressBar->value(), 100);
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成"));
        const QStringList boxes = PageTest::promptTexts(script);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(tableRows(page.get()), (QStringList{"a.xlsx|a|xlsx|S1|3|3", "c.xlsx|c|xlsx|T1|3|3"}));
        QCOMPARE(boxes.first(), QStringLiteral("提示|以下文件无法读取（已跳过）：\nbad.xlsx：不是表格文件\n"
                                               "d.xls：不是表格文件\ne.xlsx：文件损坏"));
    }

    // Progress per file, rounded up, and "k/n" in the status line; an empty list ends at once without the suite.
    void reportsProgress_data() { modeRows(); }

    void reportsProgress()
    {
        QFETCH(QString, mode);
        QStringList files;
        for (const QString name : {"a", "b", "c"}) {
            files << m_folders.in + "/" + name + ".xlsx";
            m_books.place({{files.last(), {"S1", "S2"}}});
        }
        Sent sent = runWorker(mode, files);
        QCOMPARE(sent.errors, QStringList());
        QCOMPARE(sent.progress, (QList<int>{34, 67, 100}));
        QCOMPARE(sent.messages.filter("/"), (QStringList{"1/3", "2/3", "3/3"}));
        QCOMPARE(sent.rows.size(), 6);
        QCOMPARE(sent.finished, QStringList{"完成"});

        Office::TestSeam::startTrace();
        sent = runWorker(mode, {});
        QCOMPARE(sent.finished, QStringList{"完成"});
        QCOMPARE(sent.rows, QStringList());
        QCOMPARE(Office::TestSeam::takeTrace(), QStringList());
    }

    // A cancel ends the run at the next sheet: the rows sent stay, "完成" still comes, the suite is quit.
    void cancelEndsTheRun_data() { modeRows(); }

    void cancelEndsTheRun()
    {
        QFETCH(QString, mode);
        QStringList files;
        for (const QString name : {"a", "b"}) {
            files << m_folders.in + "/" + name + ".xlsx";
            m_books.place({{files.last(), {"S1", "S2"}}});
        }
        Office::TestSeam::startTrace();
        const Sent sent = runWorker(mode, files, 1);
        const QStringList trace = Office::TestSeam::takeTrace();
        QCOMPARE(sent.rows, QStringList{"a.xlsx|a|xlsx|S1|3|3"});
        QCOMPARE(sent.finished, QStringList{"完成"});
        QCOMPARE(sent.errors, QStringList());
        if (mode != "normal")
            QVERIFY2(trace.last().contains("Quit"), qPrintable(trace.join('\n')));
    }

    // The page's cancel: idle again after about a second with the rows of the workbooks listed whole kept; the next
    // run starts the suite again.
    void pageCancelsACallModeRun()
    {
        QStringList files;
        for (int i = 1; i <= 40; ++i) {
            files << m_folders.in + QString("/f%1.xlsx").arg(i);
            m_books.place({{files.last(), {"S1", "S2", "S3"}}});
        }
        auto page = newPage("Excel");
        QVERIFY(page);
        bool cancelled = false;
        QElapsedTimer clock;
        connect(page->worker, &WorkerExtrSheetInfo::signalToAddRow, page.get(), [&] {
            if (cancelled)
                return;
            cancelled = true;
            clock.start();
            page->pushButtonImport->click();
        });
        dropOn(page.get(), files);
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 30000);
        QVERIFY(isIdle(page.get()));
        QVERIFY(clock.elapsed() >= 900);
        QCOMPARE(page->labelMessage->text(), QStringLiteral("任务已取消"));
        const int kept = page->model->rowCount();
        QVERIFY2(kept % 3 == 0, qPrintable(tableRows(page.get()).join('\n')));
        QVERIFY2(kept < 120, "the run was not stopped");
        QTest::qWait(200);

        const QString fresh = m_folders.in + "/g.xlsx";
        m_books.place({{fresh, {"S1", "S2", "S3"}}});
        Office::TestSeam::startTrace();
        dropOn(page.get(), {fresh});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()) && page->progressBar->value() == 100, 30000);
        QVERIFY(startedTheSuite(Office::TestSeam::takeTrace()));
        QCOMPARE(tableRows(page.get()).mid(page->model->rowCount() - 3).first(), QString("g.xlsx|g|xlsx|S1|3|3"));
    }

    // A run started right after a cancel, while the cancelled one may still be reading: the cancelled run adds
    // nothing more (the workbook it was reading is taken away) and its end does not end the new run on screen; the
    // new run lists its own file once.
    void cancelThenANewRun_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << "normal";
        QTest::newRow("Excel") << "Excel";
    }

    void cancelThenANewRun()
    {
        QFETCH(QString, mode);
        QStringList files;
        for (int i = 1; i <= 40; ++i) {
            files << m_folders.in + QString("/f%1.xlsx").arg(i);
            m_books.place({{files.last(), {"S1", "S2", "S3"}}});
        }
        const QString next = m_folders.in + "/next.xlsx";
        m_books.place({{next, {"N1"}}});
        auto page = newPage(mode);
        QVERIFY(page);
        bool cancelled = false;
        connect(page->worker, &WorkerExtrSheetInfo::signalToAddRow, page.get(), [&] {
            if (cancelled)
                return;
            cancelled = true;
            page->pushButtonImport->click();
            dropOn(page.get(), {next});
        });
        dropOn(page.get(), files);
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QTest::qWait(300);
        QCOMPARE(tableRows(page.get()), QStringList{"next.xlsx|next|xlsx|N1|3|3"});
        QVERIFY(isIdle(page.get()));
    }

    // A workbook whose listing a cancel cut short is not counted as listed: its rows go, and dropped again it is
    // listed whole, without "已在列表中"; a workbook listed whole before the cancel stays listed.
    void cancelHalfwayLeavesTheWorkbookUnlisted_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << "normal";
        QTest::newRow("Excel") << "Excel";
    }

    void cancelHalfwayLeavesTheWorkbookUnlisted()
    {
        QFETCH(QString, mode);
        const QString whole = m_folders.in + "/a.xlsx";
        const QString cut = m_folders.in + "/b.xlsx";
        m_books.place({{whole, {"A1"}}, {cut, {"B1", "B2", "B3"}}});
        auto page = newPage(mode);
        QVERIFY(page);
        Prompt::Script script;
        bool cancelled = false;
        connect(page->worker, &WorkerExtrSheetInfo::signalToAddRow, page.get(), [&](const SheetInfoE &info) {
            if (cancelled || info.sheetName != "B1")
                return;
            cancelled = true;
            page->pushButtonImport->click();
        });
        dropOn(page.get(), {whole, cut});
        QTRY_VERIFY_WITH_TIMEOUT(cancelled && isIdle(page.get()), 30000);
        QCOMPARE(tableRows(page.get()), QStringList{"a.xlsx|a|xlsx|A1|3|3"});

        dropOn(page.get(), {whole, cut});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()) && page->progressBar->value() == 100, 30000);
        QCOMPARE(PageTest::promptTexts(script), QStringList{"提示|1个文件已在列表中，未重复添加"});
        QCOMPARE(tableRows(page.get()), (QStringList{"a.xlsx|a|xlsx|A1|3|3", "b.xlsx|b|xlsx|B1|3|3",
                                                     "b.xlsx|b|xlsx|B2|3|3", "b.xlsx|b|xlsx|B3|3|3"}));
    }

    // The mode box picks the slot of the next run; a switch during a run leaves that run alone.
    void modeBoxPicksTheNextRun()
    {
        const QString path = m_folders.in + "/a.xlsx";
        const QString second = m_folders.in + "/b.xlsx";
        const QString third = m_folders.in + "/c.xlsx";
        m_books.place({{path, {"S1"}}, {second, {"S1"}}, {third, {"S1"}}});
        auto page = newPage("normal");
        QVERIFY(page);
        WorkerCom::defaultOffice = "Excel";

        Office::TestSeam::startTrace();
        dropOn(page.get(), {path});
        page->comboBoxMode->setCurrentText("调用模式"); // during the run
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QCOMPARE(Office::TestSeam::takeTrace(), QStringList());

        Office::TestSeam::startTrace();
        dropOn(page.get(), {second});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QVERIFY(startedTheSuite(Office::TestSeam::takeTrace()));

        page->comboBoxMode->setCurrentText("普通模式");
        Office::TestSeam::startTrace();
        dropOn(page.get(), {third});
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QCOMPARE(Office::TestSeam::takeTrace(), QStringList());
        QCOMPARE(page->model->rowCount(), 3);
    }

    // The page as built, files imported through "导入", and the table exported through "导出".
    void pageImportsAndExports()
    {
        const QString path = m_folders.in + "/a.xlsx";
        m_books.place({{path, {"S1", "~S2"}}});
        auto page = newPage("normal");
        QVERIFY(page);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose) == false);
        QCOMPARE(page->dropLabel->text(), QStringLiteral("框选文件夹或多个表格文件拖入窗口"));
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("导出"));
        QCOMPARE(page->comboBoxMode->toolTip().split('\n'),
                 (QStringList{"两种工作模式获取到的行数可能不一样", "调用模式获取的是当前使用范围",
                              "普通模式获取的是文件实际行数"}));
        QVERIFY(!page->comboBoxMode->isHidden());
        QVERIFY(!page->includeSubfolders);
        QCOMPARE(page->checkBoxSubfolder->text(), QStringLiteral("获取子文件夹"));
        QBoxLayout *row = nullptr;
        for (QBoxLayout *layout : page->findChildren<QBoxLayout *>()) {
            if (layout->indexOf(page->checkBoxSubfolder) >= 0)
                row = layout;
        }
        QVERIFY(row);
        // The tool's own box leads the options, just before 覆盖原文件.
        QCOMPARE(row->indexOf(page->checkBoxSubfolder) + 1, row->indexOf(page->checkBoxCover));
        QStringList help;
        for (const AboutInfo &entry : page->aboutList)
            help << entry.title + ":" + entry.lines.join('/');
        QCOMPARE(help, (QStringList{"功能说明:1、提取表格文件名、工作表名、行数、列数。/"
                                    "2、支持获取文件夹下每层子文件夹内的表格文件信息。",
                                    "两种工作模式获取到的行数不一样？:调用模式：获取的是当前使用范围。/"
                                    "普通模式：获取的是文件实际行数。xlsx格式的文件会自动忽略底部空白行和右侧空白列。"}));

        Prompt::Script script;
        script.answerPaths({path});
        page->pushButtonImport->click();
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(page.get()), 30000);
        QCOMPARE(script.requests().first().filter, QStringLiteral("Excel(*.xlsx *.xls *.xlsm *.csv)"));
        QCOMPARE(tableRows(page.get()), (QStringList{"a.xlsx|a|xlsx|S1|3|3", "~a.xlsx|a|xlsx|S2|3|3"}));

        const QString exported = m_folders.out + "/信息.xlsx";
        script.answerPath(exported);
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(PageTest::promptTexts(script).last(), "提示|导出成功：" + exported, 30000);
        TABULON_VERIFY_LINT(exported);
        const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(values_only=True):
    print("|".join(str(v) for v in row))
)"),
                                                                       {exported});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        QCOMPARE(read.output.trimmed().split('\n'),
                 (QStringList{"文件名称|工作簿|类型|工作表|行数|列数", "a.xlsx|a|xlsx|S1|3|3", "a.xlsx|a|xlsx|S2|3|3"}));
    }

    // Closing the page during a run stops the worker before the page waits for its thread.
    void closingDuringARunStopsIt()
    {
        QStringList files;
        for (int i = 1; i <= 40; ++i) {
            files << m_folders.in + QString("/f%1.xlsx").arg(i);
            m_books.place({{files.last(), {"S1", "S2", "S3"}}});
        }
        auto page = newPage("normal");
        QVERIFY(page);
        int rowsAtClose = -1;
        connect(page->worker, &WorkerExtrSheetInfo::signalToAddRow, page.get(), [&] {
            if (rowsAtClose < 0) {
                rowsAtClose = page->model->rowCount();
                page->close();
            }
        });
        dropOn(page.get(), files);
        QTRY_VERIFY_WITH_TIMEOUT(rowsAtClose >= 0, 30000);
        QVERIFY(!page->worker->running);
        page.reset(); // waits for the thread
    }
};

QTEST_MAIN(TestExtrSheetInfo)
#include "tst_extrsheetinfo.moc"

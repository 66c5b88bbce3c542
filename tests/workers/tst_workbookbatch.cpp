// The per-workbook loop's variations, which later tools pick: status, open and close lines, skipped workbooks
// without a close line, the order of close line and progress, steps before and after the loop, the activation of
// the first chosen sheet before the save; and how a cancel or a failure leaves each input: complete or unchanged;
// in both modes.
#include "workers/WorkbookBatch.h"

#include "tests/support/passwordfixtures.h"
#include "tests/support/stagedreplace.h"
#include "tests/tools/sheets/SheetFixtures.h"

#include "workers/FileAccess.h"

#include <SheetDoc.h>
#include <officetestseam.h>

#include <QAxObject>
#include <QTextCodec>

#include <cerrno>
#include <cstring>

using namespace SheetFixtures;
using WorkbookBatch::Verdict;

namespace {

// A worker whose test sets up the loop. One class serves both loops (a WorkerCom is a Worker).
class BatchWorker : public WorkerCom
{
public:
    // The notices in the order they came, as "kind:text".
    QStringList events;

    BatchWorker()
    {
        connect(this, &Worker::workerShowLog, this, [this](const QString &text) { events << "log:" + text; });
        connect(this, &Worker::workerComplete, this, [this](int percent) { events << QString("progress:%1").arg(percent); });
        connect(this, &Worker::workerMessage, this, [this](const QString &text) { events << "status:" + text; });
        connect(this, &Worker::workerWarning, this, [this](const QString &text) { events << "warning:" + text; });
        connect(this, &Worker::workerOnError, this, [this](const QString &text) { events << "error:" + text; });
        connect(this, &Worker::workerFinished, this, [this](const QString &text) { events << "finished:" + text; });
    }

    // Runs the loop of the mode: "normal" or a suite ("Excel", "WPS"). `setUp` gets the loop's variation and the
    // generic hooks; `comSetUp`/`xlsxSetUp` the mode's own.
    void run(const QString &mode, const WorkbookBatch::Request &request,
             const std::function<void(WorkbookBatch::LoopBase &)> &setUp,
             const std::function<void(WorkbookBatch::ComLoop &)> &comSetUp = {},
             const std::function<void(WorkbookBatch::XlsxLoop &)> &xlsxSetUp = {})
    {
        if (mode == "normal") {
            WorkbookBatch::XlsxLoop loop(this, request);
            setUp(loop);
            if (xlsxSetUp)
                xlsxSetUp(loop);
            loop.run();
            return;
        }
        WorkerCom::defaultOffice = mode;
        WorkbookBatch::ComLoop loop(this, request);
        setUp(loop);
        if (comSetUp)
            comSetUp(loop);
        loop.run();
    }

    QStringList eventsWithout(const QString &kind) const
    {
        QStringList kept;
        for (const QString &event : events) {
            if (!event.startsWith(kind + ":"))
                kept << event;
        }
        return kept;
    }
};

const QStringList Modes{"normal", "Excel", "WPS"};
const QStringList ThreeShown{"S1", "S2", "S3"};

} // namespace

class TestWorkbookBatch : public QObject
{
    Q_OBJECT

private:
    BookCache m_books;
    TaskFolders m_folders;
    QString m_in;
    QString m_out;

    // a.xlsx and b.xlsx, three shown sheets each, and the request for them.
    WorkbookBatch::Request twoBooks(const SheetFilterInfo &filter = ofType(SheetFilterType::AllSheets))
    {
        const QString a = m_in + "/a.xlsx";
        const QString b = m_in + "/b.xlsx";
        m_books.place({{a, ThreeShown}, {b, ThreeShown}});
        return {{a, b}, {m_out + "/a.xlsx", m_out + "/b.xlsx"}, m_out, false, filter};
    }

private slots:
    void init()
    {
        m_folders.next();
        m_in = m_folders.in;
        m_out = m_folders.out;
    }

    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
    }

    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    // A tool with its own status and open and close labels, whose skipped workbooks get no close line, no
    // progress and no output but a line in the closing notice, and whose close line comes before the progress.
    void ownTextsAndSkippedWorkbooks_data() { modes_data(); }

    void ownTextsAndSkippedWorkbooks()
    {
        QFETCH(QString, mode);
        BatchWorker worker;
        worker.run(mode, twoBooks(), [](WorkbookBatch::LoopBase &loop) {
            loop.variation.status = "批量替换";
            loop.variation.openLabel = "打开文件：";
            loop.variation.closeLabel = "关闭文件：";
            loop.variation.skippedGetsClose = false;
            loop.variation.closeLineFirst = true;
        }, [&worker](WorkbookBatch::ComLoop &loop) {
            loop.preCheck = [&worker](WorkbookBatch::ComBook &book) {
                if (book.name != "a.xlsx")
                    return Verdict::Go;
                emit worker.workerWarning("【" + book.name + "】没有可处理的工作表\n跳过该文件");
                return Verdict::Skip;
            };
        }, [&worker](WorkbookBatch::XlsxLoop &loop) {
            loop.preCheck = [&worker](WorkbookBatch::XlsxBook &book) {
                if (book.name != "a.xlsx")
                    return Verdict::Go;
                emit worker.workerWarning("【" + book.name + "】没有可处理的工作表\n跳过该文件");
                return Verdict::Skip;
            };
        });

        QStringList expected;
        if (mode != "normal")
            expected << "status:启动办公软件" << (mode == "WPS" ? "log:启动WPS表格成功" : "log:启动Office Excel成功");
        expected << "status:批量替换"
                 << "log:打开文件：a.xlsx"
                 << "warning:【a.xlsx】没有可处理的工作表\n跳过该文件"
                 << "log:打开文件：b.xlsx"
                 << "log:关闭文件：b.xlsx\n"
                 << "progress:100";
        // The closing notice names the workbook passed, with the reason its warning gave.
        const QString notice = "任务完成，导出位置：" + m_out + "\n未处理的文件1个：\na.xlsx：没有可处理的工作表";
        expected << "log:" + notice << "finished:" + notice;
        QCOMPARE(worker.events, expected);
        // The skipped workbook leaves no copy behind; the other is written.
        QVERIFY(!QFileInfo::exists(m_out + "/a.xlsx"));
        QVERIFY(QFileInfo::exists(m_out + "/b.xlsx"));
    }

    // The open line after "Sheets": a workbook whose sheet collection is missing is never logged as opened.
    void openLineAfterSheets_data()
    {
        QTest::addColumn<bool>("afterOpen");
        QTest::newRow("after Open") << true;
        QTest::newRow("after Sheets") << false;
    }

    void openLineAfterSheets()
    {
        QFETCH(bool, afterOpen);
        Office::TestSeam::failNext("Sheets");
        BatchWorker worker;
        worker.run("Excel", twoBooks(), [afterOpen](WorkbookBatch::LoopBase &loop) {
            loop.variation.openLineAfterOpen = afterOpen;
        });
        QCOMPARE(worker.events.contains("log:打开：a.xlsx"), afterOpen);
        // The box says what the stop left: nothing done, b.xlsx not reached.
        QCOMPARE(worker.events.last(), QString("error:打开工作表集合失败：\na.xlsx\n\n已完成0个\n未处理1个：b.xlsx"));
    }

    // Steps around the loop: a refusal before it ends the task without its status line and notice; the step at
    // the end runs on every way out, the step after the loop only before the closing notice.
    void stepsAroundTheLoop_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("refuse");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, going on", qPrintable(mode)) << mode << false;
            QTest::addRow("%s, refused", qPrintable(mode)) << mode << true;
        }
    }

    void stepsAroundTheLoop()
    {
        QFETCH(QString, mode);
        QFETCH(bool, refuse);
        BatchWorker worker;
        worker.run(mode, twoBooks(byName("S2")), [&worker, refuse](WorkbookBatch::LoopBase &loop) {
            loop.beforeLoop = [&worker, refuse] {
                worker.events << "before";
                if (refuse)
                    emit worker.workerOnError("模板打不开");
                return !refuse;
            };
            loop.afterLoop = [&worker] { worker.events << "after"; };
            loop.atEnd = [&worker] { worker.events << "end"; };
        });
        QStringList kept = worker.eventsWithout("log");
        kept.removeAll("status:启动办公软件");
        if (refuse) {
            QCOMPARE(kept, (QStringList{"before", "error:模板打不开", "end"}));
            QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
        } else {
            QCOMPARE(kept, (QStringList{"before", "status:批量作业", "progress:50", "progress:100", "after",
                                        "finished:任务完成，导出位置：" + m_out, "end"}));
        }
    }

    // Each target ends complete or unchanged. A cancel during the sheets of a workbook leaves the rest of its
    // sheets: no working copy stays, an overwritten input is closed unsaved and keeps its bytes. A failure in the second workbook leaves
    // the first one's output and removes the second one's half-done copy; an overwritten second input keeps its
    // bytes. With old outputs of the same names in the export folder, each stays byte for byte until its new output
    // is saved whole and then goes to the recycle bin: a failure, a skip, a cancel, a refused replace or an old file
    // that will not go leave it as it was.
    void endsCompleteOrUnchanged_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<bool>("oldOutputs");
        QTest::addColumn<int>("at"); // the workbook the ending comes on
        for (const QString &mode : Modes) {
            for (const bool cover : {false, true}) {
                const char *where = cover ? "覆盖原文件" : "copies";
                QTest::addRow("%s, cancel, %s", qPrintable(mode), where) << mode << "cancel" << cover << false << 0;
                QTest::addRow("%s, failure, %s", qPrintable(mode), where) << mode << "failure" << cover << false << 1;
            }
            // The folder refuses the rewritten workbook its input's place.
            QTest::addRow("%s, replace refused, 覆盖原文件", qPrintable(mode))
                << mode << "replace refused" << true << false << 0;
            for (const char *ending : {"done", "failure", "skip", "cancel", "replace refused", "trash refused"})
                QTest::addRow("%s, old outputs, %s", qPrintable(mode), ending) << mode << ending << false << true << 0;
        }
    }

    void endsCompleteOrUnchanged()
    {
        QFETCH(QString, mode);
        QFETCH(QString, ending);
        QFETCH(bool, cover);
        QFETCH(bool, oldOutputs);
        QFETCH(int, at);
        const bool cancel = ending == "cancel";
        BatchWorker worker;
        WorkbookBatch::Request request = twoBooks();
        if (cover) {
            request.filePathListExport = request.filePathListImport;
            request.isCover = true;
        }
        const auto bytesOf = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        };
        const QByteArray a = bytesOf(request.filePathListImport.at(0));
        const QByteArray b = bytesOf(request.filePathListImport.at(1));
        const QStringList outputs = request.filePathListExport;
        if (oldOutputs) {
            for (const QString &output : outputs) {
                QFile old(output);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("old " + QFileInfo(output).fileName().toUtf8());
            }
        }
        StagedReplace staged(ending == "replace refused", ending == "trash refused");
        // The step changes a cell of the sheet in hand; the ending comes on the first sheet of workbook `at`.
        QList<int> worked;
        const auto step = [&](int ordinal, int number) {
            worked << number;
            if (ordinal != at || number != 1)
                return Verdict::Go;
            if (cancel)
                worker.stop();
            if (ending == "failure") {
                emit worker.workerOnError(QStringLiteral("出错"));
                return Verdict::Stop;
            }
            if (ending == "skip") {
                emit worker.workerWarning(QStringLiteral("没有可处理的内容，跳过该文件"));
                return Verdict::Skip;
            }
            return Verdict::Go;
        };
        worker.run(mode, request, [](WorkbookBatch::LoopBase &) {}, [&](WorkbookBatch::ComLoop &loop) {
            loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) {
                QAxObject *cell = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1"));
                cell->setProperty("Value", QStringLiteral("changed"));
                delete cell;
                return step(book.ordinal, number);
            };
        }, [&](WorkbookBatch::XlsxLoop &loop) {
            loop.workOnSheet = [&](WorkbookBatch::XlsxBook &book, int index) {
                book.doc->openSheet(index);
                book.doc->write(1, 1, QStringLiteral("changed"));
                return step(book.ordinal, index + 1);
            };
        });
        const QStringList errors = worker.events.filter("error:");
        QCOMPARE(worker.events.filter("finished:").isEmpty(), ending != "done" && ending != "skip");
        // No working copy is left beside the inputs or the outputs, whatever the ending.
        QCOMPARE(QDir(m_in).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.xlsx", "b.xlsx"}));
        const auto rewritten = [](const QString &path) {
            SheetDoc doc(path);
            return doc.openSheet(0) && doc.readText(1, 1) == QStringLiteral("changed");
        };
        if (oldOutputs) {
            QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.xlsx", "b.xlsx"}));
            const bool aDone = ending == "done";
            const bool bDone = ending == "done" || ending == "skip";
            QCOMPARE(bytesOf(outputs.at(0)) == "old a.xlsx", !aDone);
            QCOMPARE(bytesOf(outputs.at(1)) == "old b.xlsx", !bDone);
            QCOMPARE(rewritten(outputs.at(0)), aDone);
            QCOMPARE(rewritten(outputs.at(1)), bDone);
            if (bDone)
                TABULON_VERIFY_LINT(outputs.at(1));
            // An old output goes to the recycle bin only as its new one takes its place.
            QStringList trashed;
            if (aDone)
                trashed << "a.xlsx";
            if (bDone)
                trashed << "b.xlsx";
            if (ending == "trash refused")
                trashed << "a.xlsx"; // asked, and refused: the batch stops there
            QStringList asked = staged.trashed; // a refused move is asked again after a permission fix
            asked.removeDuplicates();
            QCOMPARE(asked, trashed);
            if (ending == "replace refused" || ending == "trash refused") {
                QCOMPARE(errors.size(), 1);
                const QString expected = ending == "trash refused"
                    ? "error:导出失败：导出位置存在同名文件且无法删除：\n" + outputs.at(0)
                    : "error:保存失败：" + QString::fromLocal8Bit(std::strerror(EACCES)) + "：" + outputs.at(0);
                QVERIFY2(errors.first().startsWith(expected), qPrintable(errors.first()));
            }
            return;
        }
        QVERIFY(worker.events.filter("finished:").isEmpty());
        if (cancel) {
            QCOMPARE(worked, QList<int>{1});
            QVERIFY(!worker.events.contains("log:打开：b.xlsx"));
            // Overwriting, the workbook in hand is closed unsaved; a working copy is saved, then removed.
            QCOMPARE(worker.events.contains("log:关闭：a.xlsx\n"), !cover);
            QCOMPARE(bytesOf(request.filePathListImport.at(0)), a);
            QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        if (ending == "replace refused") {
            // a's rewritten copy may not take its place: the batch stops there, both inputs as they were.
            QCOMPARE(worked, (QList<int>{1, 2, 3}));
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().startsWith("error:保存失败：" + QString::fromLocal8Bit(std::strerror(EACCES)) + "："
                                               + request.filePathListImport.at(0)),
                     qPrintable(errors.first()));
            QCOMPARE(bytesOf(request.filePathListImport.at(0)), a);
            QCOMPARE(bytesOf(request.filePathListImport.at(1)), b);
            return;
        }
        QCOMPARE(worked, (QList<int>{1, 2, 3, 1}));
        QVERIFY(worker.events.contains("log:关闭：a.xlsx\n"));
        QCOMPARE(bytesOf(request.filePathListImport.at(1)), b);
        if (cover) {
            QVERIFY(bytesOf(request.filePathListImport.at(0)) != a);
            QVERIFY(rewritten(request.filePathListImport.at(0)));
            QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
        } else {
            QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
            TABULON_VERIFY_LINT(m_out + "/a.xlsx");
        }
    }

    // A workbook none of whose chosen sheets was worked on (the second sheet is a chart sheet, lies beyond the
    // workbook, or is one the tool finds nothing to do on) is passed, not done: no output, a warning naming why,
    // and the closing notice names it. When every workbook was passed so, the batch ends saying nothing was done.
    void everySheetPassedIsNotDone_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("bothPassed");
        for (const QString &mode : Modes) {
            for (const char *kind : {"chart sheet", "beyond the workbook", "nothing to do"})
                QTest::addRow("%s, %s", qPrintable(mode), kind) << mode << kind << false;
            QTest::addRow("%s, nothing done in the batch", qPrintable(mode)) << mode << "chart sheet" << true;
        }
    }

    void everySheetPassedIsNotDone()
    {
        QFETCH(QString, mode);
        QFETCH(QString, kind);
        QFETCH(bool, bothPassed);
        const QString a = m_in + "/a.xlsx";
        const QString b = m_in + "/b.xlsx";
        const QStringList passedSheets = kind == "chart sheet" ? QStringList{"S1", "#C1"}
                                       : kind == "beyond the workbook" ? QStringList{"S1"}
                                                                       : QStringList{"S1", "S2"};
        m_books.place({{a, passedSheets}, {b, bothPassed ? passedSheets : QStringList{"S1", "S2"}}});
        BatchWorker worker;
        WorkbookBatch::LoopBase *running = nullptr;
        QStringList worked;
        const auto step = [&](const QString &name, int number) {
            if (kind == "nothing to do" && name == "a.xlsx")
                running->passSheet(QStringLiteral("第%1个工作表是空表").arg(number));
            else
                worked << QStringLiteral("%1:%2").arg(name).arg(number);
            return Verdict::Go;
        };
        worker.run(mode, {{a, b}, {m_out + "/a.xlsx", m_out + "/b.xlsx"}, m_out, false, byNumbers({2})},
                   [&](WorkbookBatch::LoopBase &loop) {
                       running = &loop;
                       loop.variation.refusalsEndTask = true;
                   },
                   [&](WorkbookBatch::ComLoop &loop) {
                       loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *, int number) {
                           return step(book.name, number);
                       };
                   },
                   [&](WorkbookBatch::XlsxLoop &loop) {
                       loop.workOnSheet = [&](WorkbookBatch::XlsxBook &book, int index) {
                           return step(book.name, index + 1);
                       };
                   });
        const QString reason = kind == "chart sheet" ? QStringLiteral("图表工作表【C1】没有单元格")
                             : kind == "beyond the workbook" ? QStringLiteral("输入的工作表编号：2，大于当前文件的工作表个数：1")
                                                             : QStringLiteral("第2个工作表是空表");
        const QString warning = "warning:【a.xlsx】选中的工作表都没有可处理的内容（" + reason + "），跳过该文件";
        QVERIFY2(worker.events.contains(warning), qPrintable(worker.events.join('\n')));
        const QString line = "a.xlsx：选中的工作表都没有可处理的内容（" + reason + "）";
        if (bothPassed) {
            QCOMPARE(worked, QStringList());
            QCOMPARE(worker.events.filter("finished:"), QStringList());
            const QString b = "b.xlsx：选中的工作表都没有可处理的内容（" + reason + "）";
            QCOMPARE(worker.events.filter("error:"),
                     QStringList{"error:没有处理任何文件\n未处理的文件2个：\n" + line + "\n" + b});
            QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        QCOMPARE(worked, QStringList{"b.xlsx:2"});
        QCOMPARE(worker.events.filter("finished:"),
                 QStringList{"finished:任务完成，导出位置：" + m_out + "\n未处理的文件1个：\n" + line});
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"b.xlsx"});
    }

    // A batch of four whose third input is a text file under a workbook's name, or a workbook on which the tool
    // itself reports an error: the error box names it with its reason, the workbooks done before it (with
    // "覆盖原文件": rewritten) and the one left; nothing after it is touched.
    void stoppedBatchNamesDoneAndLeft_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<bool>("toolError");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, copies", qPrintable(mode)) << mode << false << false;
            QTest::addRow("%s, 覆盖原文件", qPrintable(mode)) << mode << true << false;
            QTest::addRow("%s, the tool's error", qPrintable(mode)) << mode << false << true;
        }
    }

    void stoppedBatchNamesDoneAndLeft()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cover);
        QFETCH(bool, toolError);
        QStringList inputs, outputs;
        for (const QString name : {"a.xlsx", "b.xlsx", "c.xlsx", "d.xlsx"}) {
            inputs << m_in + '/' + name;
            outputs << (cover ? m_in : m_out) + '/' + name;
        }
        m_books.place({{inputs.at(0), ThreeShown}, {inputs.at(1), ThreeShown}, {inputs.at(3), ThreeShown}});
        if (toolError) {
            m_books.place({{inputs.at(2), ThreeShown}});
        } else {
            QFile text(inputs.at(2));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("编号,姓名\n1,张三\n");
        }
        BatchWorker worker;
        const QString ownError = QStringLiteral("【c.xlsx】删除工作表失败");
        const auto stopAtThird = [&](auto &loop) {
            if (toolError)
                loop.work = [&loop, &ownError](auto &book) { return book.ordinal == 2 ? loop.stop(ownError) : Verdict::Go; };
        };
        worker.run(mode, {inputs, outputs, cover ? QString() : m_out, cover, ofType(SheetFilterType::AllSheets)},
                   [](WorkbookBatch::LoopBase &) {}, stopAtThird, stopAtThird);
        const QStringList errors = worker.events.filter("error:");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("c.xlsx") && errors.first().contains(toolError ? ownError : "不是表格文件"),
                 qPrintable(errors.first()));
        QVERIFY2(errors.first().endsWith(cover ? "\n\n已完成2个（已覆盖原文件）：a.xlsx、b.xlsx\n未处理1个：d.xlsx\n"
                                                 "出错的文件和未处理的文件保持原样"
                                               : "\n\n已完成2个：a.xlsx、b.xlsx\n未处理1个：d.xlsx"),
                 qPrintable(errors.first()));
        if (!cover)
            QCOMPARE(QDir(m_out).entryList(QDir::Files), (QStringList{"a.xlsx", "b.xlsx"}));
    }

    // An export folder the file system refuses ends the task once, with the reason, before any workbook is copied
    // or opened.
    void readOnlyExportFolderRefused_data() { modes_data(); }
    void readOnlyExportFolderRefused()
    {
        QFETCH(QString, mode);
        const WorkbookBatch::Request request = twoBooks();
        const QString out = m_out;
        FileAccess::setOverrides({{}, [out](const QString &path) { return !path.startsWith(out); }, {}});
        BatchWorker worker;
        worker.run(mode, request, [](WorkbookBatch::LoopBase &) {});
        FileAccess::setOverrides({});
        QCOMPARE(worker.events.filter("error:"),
                 QStringList{"error:导出文件夹无法写入：\n" + QDir::toNativeSeparators(m_out)
                             + "\n没有写入权限（文件夹只读或文件被占用）"});
        QCOMPARE(worker.events.filter("log:打开"), QStringList());
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
    }

    // Workbooks that do not open end the task with their name and the reason their bytes show, in each mode, the
    // export folder left empty.
    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QList<QPair<QString, QString>> kinds{{"text", "不是表格文件"},
                                                   {"damaged", "文件损坏"},
                                                   {"encrypted xlsx", "文件有密码保护"},
                                                   {"encrypted xls", "文件有密码保护"}};
        for (const QString mode : {"normal", "Excel"})
            for (const auto &[kind, reason] : kinds)
                QTest::addRow("%s, %s", qPrintable(mode), qPrintable(kind)) << mode << kind << reason;
    }

    void failuresSayWhy()
    {
        QFETCH(QString, mode);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString plain = m_in + "/plain.xlsx";
        m_books.place({{plain, ThreeShown}});
        const QString input = m_in + (kind == "encrypted xls" ? "/坏.xls" : "/坏.xlsx");
        if (kind == "text" || kind == "damaged") {
            QFile source(plain), target(input);
            QVERIFY(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly));
            const QByteArray bytes = source.readAll();
            target.write(kind == "text" ? QByteArray("编号,姓名\n1,张三\n") : bytes.left(bytes.size() / 2));
        } else if (kind == "encrypted xlsx") {
            QVERIFY(PasswordFixtures::run("password_fixtures.py", {"agile", plain, input, "123"}).ok());
        } else {
            const QString clear = m_in + "/clear.xls";
            QVERIFY(PasswordFixtures::run("xls_fixtures.py", {"plain", clear}).ok());
            QVERIFY(PasswordFixtures::run("xls_fixtures.py", {"protect", clear, input, "123", "", "cryptoapi"}).ok());
        }
        const QString target = m_out + '/' + QFileInfo(input).completeBaseName()
            + (mode == "normal" ? ".xlsx" : '.' + QFileInfo(input).suffix());
        BatchWorker worker;
        worker.run(mode, {{input}, {target}, m_out, false, ofType(SheetFilterType::AllSheets)},
                   [](WorkbookBatch::LoopBase &) {});
        const QStringList errors = worker.events.filter("error:");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QFileInfo(input).fileName()) && errors.first().contains(reason),
                 qPrintable(errors.first()));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
    }

    // Call mode: a csv input whose text is not clean in the configured codec is read in another one, and the loop
    // says so once, as the normal-mode document does; one read in the configured codec is not mentioned.
    void csvInAnotherCodecIsSaid_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QStringList>("said");
        for (const QString mode : {"Excel", "WPS"}) {
            QTest::addRow("%s, GBK text, UTF-8 set", qPrintable(mode))
                << mode << "UTF-8" << QByteArray("GBK") << QStringList{"warning:【g.csv】不是UTF-8编码，已按GBK编码读取"};
            QTest::addRow("%s, UTF-8 text, UTF-8 set", qPrintable(mode))
                << mode << "UTF-8" << QByteArray("UTF-8") << QStringList();
            QTest::addRow("%s, GBK text, GBK set", qPrintable(mode)) << mode << "GBK" << QByteArray("GBK") << QStringList();
        }
    }

    void csvInAnotherCodecIsSaid()
    {
        QFETCH(QString, mode);
        QFETCH(QString, setting);
        QFETCH(QByteArray, encoding);
        QFETCH(QStringList, said);
        const QString csv = m_in + "/g.csv";
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QTextCodec::codecForName(encoding)->fromUnicode(QStringLiteral("姓名,金额\n张三,12\n李四,30\n")));
        file.close();
        const QString savedCode = Worker::csvCode;
        const QString savedSplit = Worker::csvSplit;
        Worker::csvCode = setting;
        Worker::csvSplit = QStringLiteral(",");
        BatchWorker worker;
        const QString target = m_out + "/g.csv";
        worker.run(mode, {{csv}, {target}, m_out, false, ofType(SheetFilterType::AllSheets)},
                   [](WorkbookBatch::LoopBase &) {});
        Worker::csvCode = savedCode;
        Worker::csvSplit = savedSplit;
        QCOMPARE(worker.events.filter("编码"), said);
        QVERIFY(worker.events.contains("finished:任务完成，导出位置：" + m_out));
        QVERIFY(QFileInfo::exists(target));
    }

    // The first chosen sheet becomes the active one before the save; a first number beyond the workbook changes
    // nothing.
    void activatesFirstChosen_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVector<int>>("numbers");
        QTest::addColumn<int>("active");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, 3 then 1", qPrintable(mode)) << mode << QVector<int>{3, 1} << 2;
            QTest::addRow("%s, 7 then 2", qPrintable(mode)) << mode << QVector<int>{7, 2} << 0;
        }
    }

    void activatesFirstChosen()
    {
        QFETCH(QString, mode);
        QFETCH(QVector<int>, numbers);
        QFETCH(int, active);
        BatchWorker worker;
        const WorkbookBatch::Request request = twoBooks(byNumbers(numbers));
        worker.run(mode, request, [](WorkbookBatch::LoopBase &loop) {
            loop.variation.activateFirstChosen = true;
            loop.variation.saveLock = WorkbookBatch::SaveLock::SaveAndClose;
        });
        QVERIFY(worker.events.contains("finished:任务完成，导出位置：" + m_out));
        for (const QString &target : request.filePathListExport) {
            TABULON_VERIFY_LINT(target);
            QCOMPARE(readBook(target).active, active);
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkbookBatch)
#include "tst_workbookbatch.moc"

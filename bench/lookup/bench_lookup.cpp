// bench_lookup JOB ...: the conditional lookups, offscreen, as the program runs them.
//   compare equal|contains|reverse TABLE1.tsv TABLE2.tsv LINKS: both tables (a title line, then tab-separated rows) put into
//       two models, then the compare slot of the lookup workers run on table 1 cut into groups (as many as the page
//       plans for this machine, at most eight), each group on a thread of its own; every link found is written as
//       "table-1 row<TAB>table-2 row", groups in order. equal: column 1 of both tables equal, 引用一个 (First).
//       contains: the table-1 key contains the table-2 key, case ignored, 引用拼接 (JoinAll). Prints the seconds
//       of the compare (the models filled before the clock starts). reverse: 包含 with 反向 (the table-2 key
//       contains the table-1 key), case ignored, 引用拼接.
//   page TABLE1.xlsx TABLE2.xlsx OUTPUT: "条件引用1" — both workbooks imported through 导入表1 / 导入表2, 引用 pressed
//       and its dialog answered (columns 2 and 4 of table 2 returned, 引用一个, the condition the dialog offers:
//       the title both tables share, 等于), then 导出表1 into OUTPUT.
//   office TABLE1.xlsx TABLE2.xlsx OUTPUT: "条件引用2" in the Excel flavour of the built-in office engine — both
//       paths given, 开始 pressed and the dialog answered as above, the save dialog answered with OUTPUT; ends when
//       the page reports the saved workbook.
#include "../common/PageDriver.h"
#include "app/AppInfo.h"
#include "tools/compare/LookupRun.h"
#include "tools/compare/VLookup1.h"
#include "tools/compare/VLookup2.h"
#include "tools/compare/VLookupDialog.h"
#include "tools/compare/VLookupMatch.h"
#include "tools/compare/WorkerVlookup1.h"
#include "workers/TaskGuard.h"
#include "workers/WorkerCom.h"

#include <GridStore.h>
#include <ProcessHeap.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>
#include <vector>

using namespace VLookup;

namespace {

void fillFromTsv(GridStore *model, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The lines and cells are read as views of the file's text; only the cells become strings of their own.
    const QString text = QString::fromUtf8(file.readAll());
    QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;
    QStringList titles;
    for (const QStringRef &title : lines.takeFirst().split(QLatin1Char('\t')))
        titles.append(title.toString());
    model->setColumnCount(titles.size());
    model->setHeadList(titles);
    model->setRowCount(lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        const QVector<QStringRef> cells = lines.at(row).split(QLatin1Char('\t'));
        for (int column = 0; column < cells.size() && column < titles.size(); ++column)
            model->item(row, column)->value = cells.at(column).toString();
    }
}

int compareJob(const QString &mode, const QString &path1, const QString &path2, const QString &linksPath)
{
    GridStore model1;
    GridStore model2;
    fillFromTsv(&model1, path1);
    fillFromTsv(&model2, path2);
    VLookupInfo info;
    FilterInfo filter;
    const bool reverse = mode == QLatin1String("reverse");
    filter.logic = mode == QLatin1String("contains") || reverse ? Contains : Equal;
    info.filters = {filter};
    info.reverse = reverse;
    info.refCols = {1};
    info.refType = filter.logic == Contains ? JoinAll : First;
    info.ignoreCase = filter.logic == Contains;
    registerMetaTypes();

    QElapsedTimer clock;
    clock.start();
    // As the page runs it: one worker per group on its own thread, the table-2 rows offered to all, every row counted
    // in its worker's thread and the GUI thread told when the percentage changes.
    const QList<RowGroup> groups = compareGroups(model1.rowCount(), model2.rowCount(), threadCount());
    QList<int> freeRows;
    for (int row = 0; row < model2.rowCount(); ++row)
        freeRows.append(row);
    LookupRun run({});
    std::vector<QList<QList<int>>> teams(size_t(groups.size()));
    int finished = 0;
    QMutex countMutex;
    int doneRows = 0;
    int shownPercent = 0;
    const int rows1 = model1.rowCount();
    QString failure;
    for (int g = 0; g < groups.size(); ++g) {
        const RowGroup group = groups.at(g);
        QList<QList<int>> *team = &teams[size_t(g)];
        auto *worker = new WorkerVlookup1;
        QThread *thread = run.addThread(worker);
        QObject::connect(
            worker, &Worker::workerComplete, &model1,
            [&] {
                QMutexLocker lock(&countMutex);
                const int done = ++doneRows;
                const auto percent = [rows1](qint64 rows) { return int((rows * 100 + rows1 - 1) / rows1); };
                if (percent(done) != percent(done - 1))
                    QMetaObject::invokeMethod(
                        &model1, [&shownPercent, value = percent(done)] { shownPercent = value; },
                        Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        QObject::connect(worker, &Worker::workerFinished, &model1, [&run, &finished, thread] {
            run.endThread(thread);
            ++finished;
        });
        QObject::connect(worker, &Worker::workerOnError, &model1, [&run, &finished, &failure, thread](QString text) {
            failure = text;
            run.endThread(thread);
            ++finished;
        });
        thread->start();
        QMetaObject::invokeMethod(
            worker,
            [=, &model1, &model2, &freeRows] {
                runGuarded(worker, [&] {
                    worker->slotToCompare(&model1, &model2, group.first, group.last, info, team, &freeRows);
                });
            },
            Qt::QueuedConnection);
    }
    while (finished < groups.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = clock.elapsed() / 1000.0;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    QFile out(linksPath);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    QByteArray text;
    for (const QList<QList<int>> &team : teams) {
        for (const QList<int> &link : team)
            text += QByteArray::number(link.value(0)) + '\t' + QByteArray::number(link.value(1)) + '\n';
    }
    out.write(text);
    std::printf("%.3f\n", seconds);
    std::fprintf(stderr, "%d groups, %d rows compared (%d%% shown), %d links\n", int(groups.size()), doneRows,
                 shownPercent, int(text.count('\n')));
    return 0;
}

// Answers the lookup dialog: the returned table-2 columns ticked, 引用一个, 确定.
void answerLookup(QWidget *modal, const QList<int> &returned)
{
    auto *dialog = qobject_cast<VLookupDialog *>(modal);
    for (int column : returned)
        dialog->m_refModel->setData(0, column, Qt::Checked, Qt::CheckStateRole);
    dialog->comboBox->setCurrentIndex(dialog->comboBox->findData(int(First)));
    dialog->pushButtonAccept->click();
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString job = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (job == QLatin1String("compare") && argc >= 6) {
        return compareJob(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    if ((job != QLatin1String("page") && job != QLatin1String("office")) || argc < 5) {
        std::fprintf(stderr, "usage: bench_lookup compare equal|contains|reverse T1.tsv T2.tsv LINKS\n"
                             "       bench_lookup page|office T1.xlsx T2.xlsx OUTPUT\n");
        return 2;
    }
    const QString path1 = QString::fromLocal8Bit(argv[2]);
    const QString path2 = QString::fromLocal8Bit(argv[3]);
    const QString output = QString::fromLocal8Bit(argv[4]);
    const bool onPage = job == QLatin1String("page");
    // On the page the write-back's "任务完成" comes before the export; 条件引用2 ends with "任务完成，导出位置：".
    PageDriver driver({path1, path2}, output, onPage ? QStringLiteral("导出成功") : QStringLiteral("任务完成"),
                      onPage ? QStringList{QStringLiteral("任务完成")} : QStringList());
    if (onPage) {
        AppInfo info;
        info.id = 23;
        info.name = QStringLiteral("条件引用1");
        QPointer<VLookup1> page = new VLookup1(info);
        page->setWindowTitle(info.name);
        driver.step("page");
        page->pushButtonImport_1->click();
        bool ok = driver.waitUntil([&] { return !page->isTransferring() && page->model1->rowCount() > 0; });
        if (ok) {
            driver.step("table 1 imported");
            page->pushButtonImport_2->click();
            ok = driver.waitUntil([&] { return !page->isTransferring() && page->model2->rowCount() > 0; });
            driver.step("table 2 imported");
        }
        if (ok) {
            PageDriver::onModal("VLookupDialog", [](QWidget *dialog) { answerLookup(dialog, {1, 3}); });
            page->pushButtonTodo->click();
            // The dialog has been answered and the run started; it ends with the write-back's "任务完成".
            ok = page->isRunning() && driver.waitUntil([&] { return !page->isRunning(); });
            driver.step("referenced");
        }
        if (ok) {
            page->pushButtonExport_1->click();
            driver.waitForDone();
            driver.step("table 1 exported");
        }
        delete page;
    } else {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        AppInfo info;
        info.id = 24;
        info.name = QStringLiteral("条件引用2");
        QPointer<VLookup2> page = new VLookup2(info);
        page->setWindowTitle(info.name);
        page->lineEditTemplate->setText(path1);
        page->lineEditTask->setText(path2);
        // The phases of the run show in the page's message: 读取, 比对, 回写.
        QString phase;
        QObject::connect(page->progressBar, &QProgressBar::valueChanged, page, [&driver, &phase, page] {
            const QString now = page->labelMessage->text();
            if (now == phase)
                return;
            driver.step(phase.isEmpty() ? "started" : qPrintable(phase));
            phase = now;
        });
        PageDriver::onModal("VLookupDialog", [](QWidget *dialog) { answerLookup(dialog, {1, 3}); });
        page->pushButtonStart->click();
        driver.waitForDone();
        driver.step(qPrintable(phase));
        delete page;
    }
    return driver.exitCode();
}

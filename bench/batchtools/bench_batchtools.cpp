// One batch tool's task as one fresh process, handed the choices its page hands its worker (the folder pages as a
// user drives them): "bench_batchtools JOB ARGS..." exits 0 when the task finished without an error. run.sh times
// it beside Python scripts doing the same jobs and compares the outputs.
//   createsheet TASK TEMPLATE OUTPUT   批量创建空表 (normal mode): a sheet per name of TASK's first column, each a
//                                      copy of TEMPLATE's first sheet with "{工作表名}" filled in
//   createdir TABLE BASE               批量创建文件夹: TABLE loaded on the page, the folders made under BASE
//   removedir FOLDER...                删除空文件夹, mode 3: every empty folder at every depth
//   inserthead HEAD OUT FILE...        批量添加表头 (call mode): HEAD's used range above every active sheet
//   insertcell OUT FILE...             批量插入行列 (call mode): 2 rows at row 5 holding "新增", with borders
//   removecell OUT FILE...             批量删除行列 (call mode): the rows whose column C reads "删除"
//   removecell-runs OUT FILE...        the same deleting run by run from the last, as the tool did before it sent
//                                      a sheet's runs in one call (for the before-and-after figure)
//   showcell OUT FILE...               批量显示行列 (normal mode): rows 10-20 of every sheet shown
//   password FILE...                   批量设置密码 (call mode): open password "pw1234" set, in place
//   renamesheet OUT FILE...            批量修改表名 (normal mode): "数据" replaced by "资料" in every sheet name
#include "Base/ExcelBaseView.h"
#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tools/cells/InsertCell.h"
#include "tools/cells/InsertHead.h"
#include "tools/cells/RemoveCell.h"
#include "tools/cells/RowTeamWork.h"
#include "tools/cells/ShowCell.h"
#include "tools/files/WorkerPassword.h"
#include "tools/files/WorkerRemoveDir.h"
#include "tools/sheets/CreateSheet.h"
#include "tools/sheets/RenameSheet.h"
#include "../common/PageDriver.h"

#include <GridStore.h>
#include <ProcessHeap.h>
#include <SheetDoc.h>
#include "workers/WorkbookBatch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

bool failed = false;
bool finished = false;

void watch(Worker &worker)
{
    QObject::connect(&worker, &Worker::workerFinished, [] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError, [](const QString &text) {
        failed = true;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// The targets of the inputs in `folder`, as the list pages name them in call mode: xlsx beside xls kept as it is.
QStringList targetsIn(const QString &folder, const QStringList &inputs)
{
    QStringList targets;
    for (const QString &input : inputs)
        targets.append(QDir(folder).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx")));
    return targets;
}

QStringList absolute(char **first, char **last)
{
    QStringList paths;
    for (char **arg = first; arg != last; ++arg)
        paths.append(QFileInfo(QString::fromLocal8Bit(*arg)).absoluteFilePath());
    return paths;
}

int createDir(const QString &table, const QString &base)
{
    PageDriver driver({}, base, QStringLiteral("任务完成"));
    for (const AppInfo &info : appInfoList) {
        if (info.id != 29)
            continue;
        std::unique_ptr<QWidget> widget(createToolPage(info));
        auto *page = qobject_cast<ExcelBaseView *>(widget.get());
        if (!page)
            return 2;
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->loadFile(table);
        if (!driver.waitUntil([page] { return !page->isTransferring() && page->model->rowCount() > 0; }))
            return driver.exitCode();
        page->slotOnPushButtonExportClicked();
        return driver.exitCode();
    }
    return 2;
}

// The row deletion as the tool made it before: one "Delete" per run, from the last run to the first.
class WorkerRemoveRuns : public WorkerCom
{
public:
    void removeRuns(const QStringList &inputs, const QStringList &targets, const QString &folder,
                    const SheetFilterInfo &filter, const RowTeamRange &set)
    {
        WorkbookBatch::ComLoop loop(this, {inputs, targets, folder, false, filter});
        loop.variation.activateFirstChosen = true;
        loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
        loop.workOnSheet = [this, &set, &loop](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
            const RowTeamWork::LocatedSheet located =
                RowTeamWork::locateCom(*this, sheet, book.name, set, RowTeamWork::NothingLocated::Warning, loop);
            RowTeamWork::eachRunCom(*this, sheet, located, set, true, true,
                                    [](QAxObject *range) { return range->dynamicCall("Delete()").toBool(); });
            return WorkbookBatch::Verdict::Go;
        };
        loop.run();
    }
};

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_batchtools JOB ARGS...\n");
        return 2;
    }
    const QByteArray job(argv[1]);
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    SheetFilterInfo active;
    active.type = SheetFilterType::ActiveSheet;
    if (job == "createsheet" && argc == 5) {
        std::unique_ptr<SheetDoc> task(new SheetDoc(QString::fromLocal8Bit(argv[2]), nullptr));
        if (!task->openSheet(0))
            return 1;
        QStringList names;
        for (int row = 1; row <= task->m_rows; ++row)
            names.append(task->readText(row, 1));
        task.reset();
        WorkerCreateSheetXlsx worker;
        watch(worker);
        worker.slotToCreateSheet(QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath(), names,
                                 QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath());
    } else if (job == "createdir" && argc == 4) {
        return createDir(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(),
                         QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath());
    } else if (job == "removedir") {
        WorkerRemoveDir worker;
        watch(worker);
        worker.slotToCheckAndRemoveDir(absolute(argv + 2, argv + argc), 3);
    } else if (job == "inserthead" && argc > 4) {
        const QString folder = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
        const QStringList inputs = absolute(argv + 4, argv + argc);
        WorkerInsertHead worker;
        watch(worker);
        worker.slotToInsertHead(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), inputs,
                                targetsIn(folder, inputs), folder, false, active, DirectType::Top, false);
    } else if ((job == "insertcell" || job == "removecell" || job == "removecell-runs" || job == "showcell"
                || job == "renamesheet")
               && argc > 3) {
        const QString folder = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        const QStringList inputs = absolute(argv + 3, argv + argc);
        const QStringList targets = targetsIn(folder, inputs);
        if (job == "insertcell") {
            WorkerInsertCell worker;
            watch(worker);
            worker.slotToInsertCell(inputs, targets, folder, false, active, 1, 5, 2, QStringLiteral("新增"), true);
        } else if (job.startsWith("removecell")) {
            RowTeamRange set;
            set.action = QStringLiteral("删除");
            set.unit = QStringLiteral("行");
            set.posType = 3;
            set.filterIndexes = {RowTeam(3, 3)};
            set.filterLogic = OperType::Equal;
            set.filterKeyword = QStringLiteral("删除");
            if (job == "removecell-runs") {
                WorkerRemoveRuns worker;
                watch(worker);
                worker.removeRuns(inputs, targets, folder, active, set);
            } else {
                WorkerRemoveCell worker;
                watch(worker);
                worker.slotToRemoveCell(inputs, targets, folder, false, active, set);
            }
        } else if (job == "showcell") {
            RowTeamRange set;
            set.action = QStringLiteral("取消隐藏");
            set.unit = QStringLiteral("行");
            set.posType = 1;
            set.positions = {RowTeam(10, 20)};
            WorkerShowCellXlsx worker;
            watch(worker);
            worker.slotToShowCell(inputs, targets, folder, false, SheetFilterInfo(), set);
        } else {
            RenameSheetInfo rename;
            rename.renameType = 1;
            rename.before = QStringLiteral("数据");
            rename.after = QStringLiteral("资料");
            WorkerRenameSheetXlsx worker;
            watch(worker);
            worker.slotToRenameSheet(inputs, targets, folder, false, rename);
        }
    } else if (job == "password") {
        PasswordInfo passwords;
        passwords.openNew = QStringLiteral("pw1234");
        WorkerPassword worker;
        watch(worker);
        worker.slotToPassword(absolute(argv + 2, argv + argc), passwords);
    } else {
        std::fprintf(stderr, "unknown job or arguments\n");
        return 2;
    }
    return finished && !failed ? 0 : 1;
}

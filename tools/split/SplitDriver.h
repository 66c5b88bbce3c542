#pragma once
// The skeleton of the split tools. A split tool says what the pieces of a sheet are (its plan: blocks of the source
// sheet and where they land in a piece); the driver of the working mode does the rest: the walk over the listed
// workbooks and sheets, the input opened once per workbook, the outputs claimed, created, written with the
// sheet's objects carried along the blocks, saved with the save checked, and on a cancel removed again.
#include "tools/split/SplitCopy.h"
#include "tools/split/SplitObjects.h"
#include "tools/split/SplitPlan.h"
#include "workers/WorkBookInfo.h"
#include "workers/RowTeam.h"
#include "workers/TaskOutputs.h"
#include "workers/Worker.h"
#include "workers/WorkerCom.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QAxObject;
class SheetDoc;

namespace SplitDriver {

const QString XlsxSuffix = QStringLiteral(".xlsx");

// A chart sheet has no cells to split (its chart reads other sheets): the split tools name every chart sheet of a
// workbook, in both modes, once its listed sheets are split; a page listing chart sheets as rows passes them over
// in the walk.
void nameChartSheets(Worker *worker, const WorkBookInfo &book);

// Normal mode: the input read through SheetDoc, each piece written into a new xlsx workbook.
class NormalTask
{
public:
    using WorkerType = Worker;

    NormalTask(Worker *worker, const QList<WorkBookInfo *> &books, const QString &directory);
    virtual ~NormalTask();
    NormalTask(const NormalTask &) = delete;
    NormalTask &operator=(const NormalTask &) = delete;

    // Walks the listed workbooks and sheets; false after a reported failure.
    bool run();
    TaskOutputs &outputs() { return m_outputs; }

protected:
    // The input workbook goes into m_source before its sheets and is let go after them.
    virtual bool openBook(const WorkBookInfo &book);
    virtual bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) = 0;
    virtual bool closeBook(const WorkBookInfo &book);

    // A document of the task: its errors end the task, its warnings go to the log.
    std::unique_ptr<SheetDoc> newDocument(const QString &path);
    // A new workbook for the output `path`, written beside it: save() puts it in the place of `path` only once it
    // is written whole, an old file there going to the trash then.
    std::unique_ptr<SheetDoc> newOutput(const QString &path);
    bool fail(const QString &text);
    // The end of a sheet's split (`done` when it went through): the objects no piece took are named, unless the
    // task was cancelled; the result is `done`.
    bool finishObjects(bool done);
    // The path of the output folders/stem.xlsx; empty after a reported failure.
    QString claim(const QStringList &folders, const QString &stem);
    // Adds a sheet named `name` (cleaned as a sheet name when it is none) to `target`.
    static bool addSheet(SheetDoc &target, const QString &name);
    // Writes the piece's blocks into the current sheet of `target` through writeBlock, each after its log line;
    // false after reporting the failure of a block.
    bool writePiece(SheetDoc &target, const SplitPlan::Piece &piece, SplitObjects::Along along);
    // One block: copied as a range, with the objects `along` it.
    virtual bool writeBlock(SheetDoc &target, const SplitPlan::Piece &piece, const SplitPlan::Block &block,
                            SplitObjects::Along along);
    // Saves `target`, made by newOutput (its first sheet the active one when `selectFirst`), and records it;
    // `failure` and the path when it cannot be saved and the document did not say why. A cancelled output is not
    // saved.
    bool save(SheetDoc &target, const QString &path, const QString &failure, bool selectFirst = true);

    Worker *m_worker;
    const QList<WorkBookInfo *> &m_books;
    TaskOutputs m_outputs;
    std::unique_ptr<SheetDoc> m_source;
    std::unique_ptr<SplitObjects> m_objects; // the objects of the sheet being split, when they are carried
};

// Call mode: the input opened in the office suite, each piece copied by the suite into a new xlsx workbook, or cut
// out of a copy of the input (SplitCopy).
class CallTask
{
public:
    using WorkerType = WorkerCom;

    CallTask(WorkerCom *worker, const QList<WorkBookInfo *> &books, const QString &directory);
    virtual ~CallTask();
    CallTask(const CallTask &) = delete;
    CallTask &operator=(const CallTask &) = delete;

    // Walks the listed workbooks and sheets after the status line "批量作业"; false after a reported failure.
    bool run();
    TaskOutputs &outputs() { return m_outputs; }
    // Lets every office object go, children before the objects they came from.
    virtual void releaseAll();

protected:
    // The input workbook opened in the suite (m_input, m_inputSheets) before its sheets, closed after them.
    virtual bool openBook(const WorkBookInfo &book);
    virtual bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) = 0;
    virtual bool closeBook(const WorkBookInfo &book);

    static void release(QAxObject *&object);
    bool fail(const QString &text);
    // As NormalTask::finishObjects.
    bool finishObjects(bool done);
    // Opens the input in the suite under m_base, "开始处理：【…】" logged first when `announce`.
    bool openInput(const WorkBookInfo &book, bool announce);
    void closeInput();
    // The listed sheet of the input, into m_source; false after "打开工作表失败：" with `detail`.
    bool takeSource(const SheetInfo &sheet, const QString &detail);
    // Claims folders/stem.xlsx, creates a workbook with the sheets `names` beside it and opens that in the suite
    // (m_output, m_outputSheets; m_target too for one sheet). The working file is recorded at once and removed when
    // the output is saved or dropped: a cancel or a failure from here on leaves no stray workbook, and an old file
    // of the output's name stays until saveOutput replaces it. False after a reported failure.
    bool openOutput(const QStringList &folders, const QString &stem, const QStringList &names, QString *path);
    // Sheet `position` (from 1) of the output into m_target; false after "打开工作表失败：" with the path.
    bool takeTarget(int position, const QString &path);
    // Lets the output's objects go; its working file goes too once the suite closed it (`closed`).
    void releaseOutput(bool closed = false);
    // Copies the piece's blocks from m_source into m_target, formulas when `formulas`; column widths come with
    // every block of a row cut and row heights with every block of a column cut, the others with the first block
    // only (`columns` says the cut). The sheet's objects inside each block are counted. False after the failure.
    bool copyPiece(const SplitPlan::Piece &piece, bool formulas, bool columns);
    // Saves the output as xlsx at `path` (the checked save, which replaces an old file only once written whole),
    // closes it and removes its working file; a cancelled output is closed unsaved.
    bool saveOutput(const QString &path);
    // The output of a sheet cut into several sheets: each sheet with A1 selected, the first one active, saved and
    // closed; a workbook of one listed sheet (not `severalSheets`) then takes the input's own name when it is free.
    bool finishSheetBook(const QString &path, int sheetCount, bool severalSheets);
    static void selectFirstCell(QAxObject *sheet);

    WorkerCom *m_worker;
    const QList<WorkBookInfo *> &m_books;
    TaskOutputs m_outputs;
    QString m_base; // the input's file name without its suffix
    QAxObject *m_input = nullptr;
    QAxObject *m_inputSheets = nullptr;
    QAxObject *m_source = nullptr;
    std::unique_ptr<SplitObjects> m_objects; // the objects of the sheet being split, counted
    QAxObject *m_output = nullptr;
    QAxObject *m_outputSheets = nullptr;
    QAxObject *m_target = nullptr;
    QString m_outputWorking; // the file the output was created in, beside its path
};

// Call mode cutting each piece out of a copy of the input (SplitCopy::TrimmedCopy), so that everything the suite
// keeps with the sheet stays.
class TrimmingTask : public CallTask
{
public:
    TrimmingTask(WorkerCom *worker, const QList<WorkBookInfo *> &books, const QString &directory);
    ~TrimmingTask() override;
    void releaseAll() override;

protected:
    SplitCopy::TrimmedCopy m_copy;
};

// The page's list of workbooks, or an empty one.
inline const QList<WorkBookInfo *> &listOf(const QList<WorkBookInfo *> *books)
{
    static const QList<WorkBookInfo *> none;
    return books ? *books : none;
}

// A driver holding what a tool keeps of its request (`Settings`, as m_set).
template <class Driver, class Settings>
class Keeping : public Driver
{
public:
    Keeping(typename Driver::WorkerType *worker, const QList<WorkBookInfo *> &books, const QString &directory,
            const Settings &settings)
        : Driver(worker, books, directory)
        , m_set(settings)
    {
    }

protected:
    Settings m_set;
};

// The sheets a task passed over, as its warnings name them ("…跳过…"), and its closing: a task that wrote no file
// ends with them as its error, never with "任务完成" over an empty folder.
class Closing
{
public:
    explicit Closing(Worker *worker);
    ~Closing();
    Closing(const Closing &) = delete;
    Closing &operator=(const Closing &) = delete;

    void finish(const TaskOutputs &outputs, const QString &directory) const;

private:
    Worker *m_worker;
    QStringList m_skipped;
    QMetaObject::Connection m_watch;
};

// Runs a normal-mode task of the driver class `Task`, made with the books, the folder and `args`.
template <class Task, class... Args>
void runXlsx(Worker *worker, const QList<WorkBookInfo *> *books, const QString &directory, const Args &...args)
{
    worker->progress = 0;
    worker->lastProgress = 0;
    Closing closing(worker);
    Task task(worker, listOf(books), directory, args...);
    if (task.run())
        closing.finish(task.outputs(), directory);
    if (!worker->running)
        task.outputs().removeCreated();
}

// Runs a call-mode task: the suite started, the task, every office object let go, the suite quit. A task that
// copied through the clipboard (`clipboard`) has it cleared.
template <class Task, class... Args>
void runCom(WorkerCom *worker, bool clipboard, const QList<WorkBookInfo *> *books, const QString &directory,
            const Args &...args)
{
    emit worker->workerMessage(QStringLiteral("启动办公软件"));
    worker->progress = 0;
    worker->lastProgress = 0;
    Closing closing(worker);
    Task task(worker, listOf(books), directory, args...);
    if (worker->startExcel() && task.run())
        closing.finish(task.outputs(), directory);
    task.releaseAll();
    if (clipboard)
        emit worker->workerClearClipboard();
    worker->quitExcel();
    if (!worker->running)
        task.outputs().removeCreated();
}

} // namespace SplitDriver

#pragma once
// The loop of the file-list tools that change many workbooks one by one: a working copy of each input beside its
// target, a write check, open, the sheet choice, the tool's work, a checked save, the copy taking the target's
// place, close, progress, and at the end the closing notice, or the removal of the outputs this task created after
// a cancel. ComLoop walks the inputs through the office suite of a WorkerCom, XlsxLoop through SheetDoc.
//
// A worker builds one loop in its work slot, picks the variations it needs and plugs in its steps:
//     WorkbookBatch::ComLoop loop(this, {imports, exports, directory, isCover, sheetFilter});
//     loop.variation.saveLock = WorkbookBatch::SaveLock::Save;
//     loop.checkChosen = [&](WorkbookBatch::ComBook &book) { ... };
//     loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) { ... };
//     loop.run();
// A step that skips a workbook reports its warning itself and returns Skip (its working copy is removed again);
// one that stops the task reports the error itself and returns Stop. Any workerOnError of the worker during the
// loop (a SheetDoc failure included) stops it at the next step. The working copy is a file under a name of its own
// beside the target (the input itself with "覆盖原文件", else the output in the export folder) that takes the
// target's place only once it was saved whole, an old output of that name going to the recycle bin then. A failure,
// a skip or a cancel removes the working copy of the workbook in hand (which a cancel with "覆盖原文件" closes
// unsaved, see cancelSavesWorkbook; into a folder it is saved and goes no further); a cancel also removes the outputs this task created under names that were free (one that
// replaced an old file stays: that file is in the recycle bin). So each target ends complete or byte for byte
// unchanged, and no working copy is left.
#include "workers/SheetFilterInfo.h"
#include "workers/SkippedFiles.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QAxObject;
class SheetDoc;
class Worker;
class WorkerCom;

namespace WorkbookBatch {

// What a page sends to every worker on the loop, in the order of its request.
struct Request
{
    QStringList filePathListImport;
    QStringList filePathListExport; // one target per input; the inputs themselves when overwriting
    QString directory;              // the export folder, empty when overwriting
    bool isCover = false;
    SheetFilterInfo sheetFilter;
};

// The outcome of one step for the workbook in hand.
// What the error box of a stopped batch adds after the reason: the inputs finished before it (their outputs
// written, or with "覆盖原文件" the inputs rewritten) and those not reached. Empty for a batch of one.
QString stopNote(const QStringList &finished, const QStringList &left, bool rewritten);

enum class Verdict {
    Go,   // on to the next step
    Skip, // the step has warned; the workbook is closed unsaved, its working copy removed, and counts as passed
    Stop, // the step has reported an error; the task ends without its closing notice, the input's copy removed
};

// What Worker::mutex covers around the save of a workbook in call mode.
enum class SaveLock {
    None,
    Save,         // "Save()" alone
    SaveStep,     // the activation of the first chosen sheet and "Save()"
    SaveAndClose, // the activation, "Save()", "Close(Variant)" and the release of the workbook's objects
};

// The differences between the tools on the loop.
struct Variation
{
    QString status = QStringLiteral("批量作业");
    // An empty label gives no open (or close) line.
    QString openLabel = QStringLiteral("打开：");
    // Call mode: the open line follows "Open(Variant)", or, with false, "Sheets".
    bool openLineAfterOpen = true;
    QString closeLabel = QStringLiteral("关闭：");
    // A skipped workbook gets its close line and its progress step too.
    bool skippedGetsClose = true;
    // The close line comes before the progress step.
    bool closeLineFirst = false;
    // Progress i x 100 / n after each workbook; tools that count their own items report progress themselves.
    bool progressPerWorkbook = true;
    // Read the sheet names on opening; tools that need them only sometimes read them in their own step.
    bool readSheetNames = true;
    // The first chosen sheet becomes the active one before the save.
    bool activateFirstChosen = false;
    SaveLock saveLock = SaveLock::None;
    // With "覆盖原文件" a cancel during a workbook's steps saves it with the steps done so far (tools whose steps
    // only set options, each complete on its own); without it, or into a folder, the workbook is closed unsaved.
    bool cancelSavesWorkbook = false;
    // The inputs are only read (tools writing one output of their own, or none): no working copy, no write check,
    // no save. Call mode opens each input read-only ("Open(Variant, Variant, Variant)" with no link updates) and
    // closes it unsaved after its work.
    bool readOnly = false;
    // Normal mode: a failure the input's document reports is an error of the task; without it the tool's own
    // checks (an empty sheet list...) tell.
    bool documentErrorsEndTask = true;
    // Normal mode: a workbook that does not open (damaged, not a workbook, encrypted) is passed with a warning
    // giving the reason; the task goes on and its closing notice names the workbooks passed so.
    bool skipUnreadable = false;
    // The per-sheet loop passes a chart sheet (it has no cells) with a log line instead of giving it to the tool's
    // step; tools with something to do on chart sheets too (hiding, showing, page setup, printing) take them.
    bool passChartSheets = true;
    // A task that handled no workbook at all (each passed with its reason, or unreadable) ends with those reasons
    // as its error rather than "任务完成".
    bool refusalsEndTask = false;
    // With "覆盖原文件" the closing notice names the rewritten workbooks ("已覆盖原文件N个：") instead of a folder.
    bool namesRewritten = false;
};

// The workbook in hand in call mode.
struct ComBook
{
    int ordinal = 0;       // 0-based position among the inputs
    QString source;        // native separators
    QString target;        // native separators; the source when overwriting
    QString working;       // the file opened and saved: a copy beside the target, which takes its place once saved
    QString name;          // the source's file name
    QAxObject *workBook = nullptr;
    QAxObject *sheets = nullptr;
    QStringList sheetNames;
    QVector<int> chosen;   // 1-based sheet numbers
};

// The workbook in hand in normal mode.
struct XlsxBook
{
    int ordinal = 0;
    QString source;
    QString target;
    QString working;       // as in ComBook
    QString name;          // the source's file name (the log names the user's file, not an xlsx made of it)
    SheetDoc *doc = nullptr;
    QStringList sheetNames;
    QVector<int> chosen;   // 0-based sheet indexes
};

// Shared by both loops: the request, the counters, the cancel clean-up and the error watch.
class LoopBase
{
public:
    LoopBase(Worker *worker, const Request &request);
    ~LoopBase();
    LoopBase(const LoopBase &) = delete;
    LoopBase &operator=(const LoopBase &) = delete;

    Variation variation;
    // Before the loop (after the office suite has started): opening a template and the like; false stops.
    std::function<bool()> beforeLoop;
    // After the last workbook (also after a cancel), before the closing notice; an error it reports replaces the
    // notice.
    std::function<void()> afterLoop;
    // On every way out, before the office suite is quit (clearing the clipboard and the like).
    std::function<void()> atEnd;
    // Said after the closing notice's first line: what the task could not do though it finished. Workbooks a
    // step passed (Verdict::Skip) are named after it with the reason the step warned of.
    QString finishNote;
    // Asked at the end of a task that went through: true when it wrote no file. The closing notice is then
    // nothingWrittenNotice, without an export location.
    std::function<bool()> wroteNothing;
    QString nothingWrittenNotice = QStringLiteral("任务结束，没有写入任何文件");

    const Request &request() const { return m_request; }
    int inputCount() const { return m_request.filePathListImport.size(); }
    // Reports a percentage (emitted when it changes).
    void reportProgress(int percent);
    bool errorReported() const { return m_errorReported; }
    // Ends the batch with a tool's own error: the error box names, after the text, the workbooks done and those
    // left, as the loop's own stops do. A step returns what it gives.
    Verdict stop(const QString &text);
    // A per-sheet step that finds nothing to do on its sheet (a blank sheet...) says so, with the reason, and
    // returns Go: a workbook none of whose chosen sheets was worked on is passed with that reason (closed unsaved,
    // named in the closing notice), not counted as done.
    void passSheet(const QString &reason);
    // passSheet for a sheet without a value: warns "跳过空白的工作表【name】" (with `warning` in its place when given).
    void passBlankSheet(const QString &sheetName, const QString &warning = QString());

protected:
    // Both loops: the step before, the status line, each workbook while the task may go on, the step after and
    // the closing notice (unless stopped), the step at the end, `quit`, and the clean-up after a cancel.
    void walk(bool started, const std::function<Verdict(int)> &runBookAt, const std::function<void()> &quit);
    // The export folder takes new files; refused once, with the reason, before any workbook is touched.
    bool exportFolderWritable();
    bool running() const;
    bool mayGoOn() const { return running() && !m_errorReported; }
    bool checkWritable(const QString &target, const QString &name);
    // The working file of an input: a byte copy of it under a new name beside `target`. False after reporting a
    // copy that failed.
    bool copyToWorking(const QString &source, const QString &target, QString &working);
    // The saved working copy takes the target's place (an old output going to the recycle bin, an input
    // overwritten simply replaced); false after reporting why not, the target as it was.
    bool putInPlace(const QString &working, const QString &target);
    // A working copy that did not take its target's place is removed (never the target, nor a read-only input).
    void dropWorking(const QString &working, const QString &target);
    // With "覆盖原文件", a cancel came during the steps of the workbook in hand: it is closed unsaved.
    bool cancelledInHand() const;
    // The close line and the progress step of a finished workbook, in the variation's order.
    void closeWorkbook(const QString &name, bool skipped);
    // After a cancel: removes the outputs this task created where no file was. Overwritten inputs, and outputs
    // that replaced an old file, are never touched.
    void removeOutputsIfCancelled();
    // The closing notice of a task that went through: finishTask, or the notice that nothing was written.
    void finish();
    void warn(const QString &text);
    void fail(const QString &text);
    void passChartSheet(const QString &name);
    // The sheets `sheetFilter` picks among the names (any type but the active sheet), counted from `first`;
    // warns and gives false when none.
    bool chooseByFilter(const QStringList &sheetNames, int first, const QString &name, QVector<int> &chosen);
    // The per-sheet loop: `work` for each chosen sheet, in order; a position beyond the workbook is reported and
    // passed over. Positions count from `first`.
    template <typename Work>
    Verdict eachChosenSheet(const QVector<int> &chosen, int sheetCount, int first, Work work);

    Worker *m_worker;
    Request m_request;
    int m_done = 0;

    // The workbooks passed because they did not open (Variation::skipUnreadable).
    QStringList m_unreadable;

private:
    // What a failure that stops the batch adds after its reason: the workbooks finished before it (their files
    // written, or with "覆盖原文件" rewritten) and those not reached.
    QString stopNote() const;
    int m_current = -1;       // the input in hand during the walk
    QStringList m_finished;   // the inputs whose work was done and saved

    QStringList m_written; // outputs this task created under free names
    int m_sheetsPassed = 0;
    QString m_passReason; // the last reason a sheet of the workbook in hand was passed
    bool m_errorReported = false;
    QMetaObject::Connection m_errorWatch;
    SkippedFiles m_skipped;
};

// The loop in call mode, over the office suite of a WorkerCom.
class ComLoop : public LoopBase
{
public:
    ComLoop(WorkerCom *worker, const Request &request);

    // Reasons to skip the whole workbook before the sheet choice.
    std::function<Verdict(ComBook &)> preCheck;
    // The sheet choice; chooseSheets when not set. A tool that replaces it fills book.chosen (or does its work).
    std::function<Verdict(ComBook &)> choose;
    // Checks on the chosen list.
    std::function<Verdict(ComBook &)> checkChosen;
    // The work on the workbook; workSheetBySheet when not set.
    std::function<Verdict(ComBook &)> work;
    // The work on one fetched sheet of the per-sheet loop.
    std::function<Verdict(ComBook &, QAxObject *sheet, int number)> workOnSheet;

    // Runs the whole task; returns when it has ended.
    void run();

    // The standard steps, for tools that wrap them.
    Verdict chooseSheets(ComBook &book);
    Verdict workSheetBySheet(ComBook &book);
    bool readSheetNames(ComBook &book);
    WorkerCom *worker() const { return m_com; }

private:
    Verdict runBook(ComBook &book);
    Verdict runBookSteps(ComBook &book);
    bool save(ComBook &book);
    void activateFirstChosen(ComBook &book);
    void release(ComBook &book);

    WorkerCom *m_com;
};

// The loop in normal mode, over one SheetDoc per workbook.
class XlsxLoop : public LoopBase
{
public:
    XlsxLoop(Worker *worker, const Request &request);

    std::function<Verdict(XlsxBook &)> preCheck;
    std::function<Verdict(XlsxBook &)> choose;
    std::function<Verdict(XlsxBook &)> checkChosen;
    std::function<Verdict(XlsxBook &)> work;
    std::function<Verdict(XlsxBook &, int index)> workOnSheet;

    void run();

    Verdict chooseSheets(XlsxBook &book);
    // chooseSheets without positions before the first sheet (the last sheet of a workbook without sheet names, a
    // stored 0); when none remains the workbook is skipped as when none was chosen.
    Verdict chooseSheetsFromFirst(XlsxBook &book);
    Verdict workSheetBySheet(XlsxBook &book);

private:
    Verdict runBookSteps(XlsxBook &book);
    bool makeWorkingCopy(XlsxBook &book);
};

} // namespace WorkbookBatch

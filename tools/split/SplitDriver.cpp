/*
 * Holds the frame shared by the split tasks: opening each input, making outputs under temporary
 * names, copying pieces, saving, and the closing message. NormalTask reads and writes through
 * SheetDoc, CallTask drives the office suite through COM objects, and TrimmingTask adds a trimmed
 * copy to CallTask. Both run functions hand SheetListLoop callbacks for opening a book, splitting
 * a sheet and closing the book. An output is made at a temporary path and takes its claimed path
 * only when it is saved. Closing collects the skip warnings of a task for the case that no file is
 * made.
 */
#include "tools/split/SplitDriver.h"

#include "Base/ExcelBaseSheet.h"
#include "Base/UnreadableFiles.h"
#include "workers/OutputReplace.h"
#include "workers/SheetListLoop.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <xls.h>
#include <sheetdoc_replace.h>
#include <xlsxdurablesaves.h>

#include <QAxObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SplitDriver {

namespace {

// A block with its own failure text uses it; otherwise the text is built from the piece number and
// the block's part.
QString failureOf(const SplitPlan::Piece &piece, const SplitPlan::Block &block)
{
    return block.failure.isEmpty() ? QStringLiteral("导出(第%1组)%2失败").arg(QString::number(piece.number), block.part)
                                   : block.failure;
}

} // namespace

// ---- the closing of a task

Closing::Closing(Worker *worker)
    : m_worker(worker)
{
    // The warnings come from the task on this thread: a direct call while the task runs.
    m_watch = QObject::connect(worker, &Worker::workerWarning, [this](const QString &text) {
        // Skipped sheets are recognised by this word alone, so a warning about a skip has to
        // contain it to be repeated at the end.
        if (text.contains(QStringLiteral("跳过")))
            m_skipped.append(text);
    });
}

Closing::~Closing()
{
    // The lambda captures this object, so the connection must end before the object does; a later
    // warning would reach a destroyed Closing.
    QObject::disconnect(m_watch);
}

void Closing::finish(const TaskOutputs &outputs, const QString &directory) const
{
    // A task that recorded an output ends as finished. Without one, a cancelled task ends
    // silently, and otherwise the user is told that nothing was made, together with the sheets
    // skipped.
    if (!outputs.created().isEmpty()) {
        m_worker->finishTask(directory);
        return;
    }
    // The user who cancelled expects no output, so no error is raised.
    if (!m_worker->running)
        return;
    QString text = QStringLiteral("没有拆分出任何文件");
    if (!m_skipped.isEmpty())
        text += QStringLiteral("\n跳过的工作表%1个：\n%2").arg(m_skipped.size()).arg(m_skipped.join(QLatin1Char('\n')));
    emit m_worker->workerOnError(text);
}

void nameChartSheets(Worker *worker, const WorkBookInfo &book)
{
    // Listed among the sheets, where the page takes whole sheets, or kept apart.
    QStringList names;
    for (const SheetInfo &sheet : book.sheets)
        if (SheetListLoop::isChartSheet(sheet))
            names.append(sheet.name);
    for (const SheetInfo &chart : book.chartSheets)
        names.append(chart.name);
    // An xls file's chart sheets of kinds no mode reads are no listed sheets: the file names them all, in tab order.
    if (QFileInfo(book.filePath).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
        // The names read from the file replace those collected above, which avoids naming a chart
        // sheet twice. If the file cannot be opened here, the collected names are used.
        if (const std::unique_ptr<Xls::Workbook> xls = Xls::Workbook::open(QFile::encodeName(book.filePath).toStdString())) {
            names.clear();
            for (const Xls::ChartSheet &chart : xls->chartSheets())
                names.append(QString::fromStdString(chart.name));
        }
    }
    for (const QString &name : qAsConst(names))
        emit worker->workerWarning(QStringLiteral("【%1】中的图表工作表【%2】没有单元格，不单独拆分，已略过")
                                       .arg(QFileInfo(book.filePath).fileName(), name));
}

// ---- normal mode

NormalTask::NormalTask(Worker *worker, const QList<WorkBookInfo *> &books, const QString &directory)
    : m_worker(worker)
    , m_books(books)
    , m_outputs(directory, listedFilePaths(books))
{
}

NormalTask::~NormalTask() = default;

bool NormalTask::run()
{
    // The three callbacks tie the loop to this object: splitSheet does the work for a sheet, while
    // openBook and closeBook set and drop the source document around the sheets of a book.
    SheetListLoop loop(m_worker, m_books);
    return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                    [this](const WorkBookInfo &book) { return openBook(book); },
                    [this](const WorkBookInfo &book) { return closeBook(book); });
}

bool NormalTask::openBook(const WorkBookInfo &book)
{
    m_source = newDocument(book.filePath);
    return true;
}

bool NormalTask::closeBook(const WorkBookInfo &)
{
    // The source is dropped with its book, so only one input document is held at a time.
    m_source.reset();
    return true;
}



std::unique_ptr<SheetDoc> NormalTask::newDocument(const QString &path)
{
    auto doc = std::make_unique<SheetDoc>(path, nullptr, Worker::csvCode, Worker::csvSplit);
    // The document's errors and warnings are passed on as the worker's own, for inputs and outputs
    // alike. A caller that reports a failure too adds its text to these.
    QObject::connect(doc.get(), &SheetDoc::signExcelError, m_worker, &Worker::workerOnError);
    QObject::connect(doc.get(), &SheetDoc::signExcelWarning, m_worker, &Worker::workerWarning);
    return doc;
}

std::unique_ptr<SheetDoc> NormalTask::newOutput(const QString &path)
{
    // The document is built at a temporary path and paired with the final one, so a file already
    // at `path` is not touched while the output is being filled.
    std::unique_ptr<SheetDoc> doc = newDocument(FileReplace::temporaryPath(path));
    OutputReplace::replaceWhenSaved(*doc, path);
    return doc;
}

bool NormalTask::fail(const QString &text)
{
    emit m_worker->workerOnError(text);
    return false;
}

bool NormalTask::finishObjects(bool done)
{
    // The collected objects are finished only when the split succeeded and was not cancelled. They
    // are dropped in either case, and `done` is returned unchanged so that a caller can end with
    // this call.
    if (done && m_worker->running && m_objects)
        m_objects->finish();
    m_objects.reset();
    return done;
}

QString NormalTask::claim(const QStringList &folders, const QString &stem)
{
    QString error;
    const QString path = m_outputs.claim(folders, stem, XlsxSuffix, &error);
    // The error is reported here, so a caller that gets an empty path only has to stop.
    if (path.isEmpty())
        fail(error);
    return path;
}

bool NormalTask::addSheet(SheetDoc &target, const QString &name)
{
    // The name is tried as it stands first, and cleaned by validName only if the workbook refuses
    // it. A target without an xlsx workbook gives false.
    return target.m_xlsx && (target.m_xlsx->addSheet(name) || target.m_xlsx->addSheet(validName(name, 2)));
}

bool NormalTask::writePiece(SheetDoc &target, const SplitPlan::Piece &piece, SplitObjects::Along along)
{
    // The blocks are written in order, each log line before its block, and the first failure ends
    // the piece with one message. Blocks written earlier stay in the target, so the caller should
    // not save it after false.
    for (const SplitPlan::Block &block : piece.blocks) {
        if (!block.log.isEmpty())
            emit m_worker->workerShowLog(block.log);
        if (!writeBlock(target, piece, block, along))
            return fail(failureOf(piece, block));
    }
    return true;
}

bool NormalTask::writeBlock(SheetDoc &target, const SplitPlan::Piece &piece, const SplitPlan::Block &block,
                            SplitObjects::Along along)
{
    // The cells go first, and objects are carried only for a block whose cells were written. Both
    // use block.row and block.column as the top-left cell in the target.
    if (!target.writeRangeCopy(m_source.get(), block.from, block.row, block.column, true))
        return false;
    if (m_objects)
        m_objects->carry(block.from, along, block.row, block.column, &target, piece.number);
    return true;
}

bool NormalTask::save(SheetDoc &target, const QString &path, const QString &failure, bool selectFirst)
{
    // A cancelled output takes no place: an old file of its name stays as it was.
    if (!m_worker->running)
        return true;
    // The first sheet has to be selected before the save, as the selection is part of the saved
    // file.
    if (selectFirst && (!target.m_xlsx || !target.m_xlsx->selectSheet(0)))
        return fail(failure + path);
    if (!OutputReplace::save(target, m_worker, failure + path))
        return false;
    // Recorded only after the save succeeded, because Closing::finish takes a recorded path as
    // proof of an output.
    m_outputs.recordCreated(path);
    return true;
}

// ---- call mode

CallTask::CallTask(WorkerCom *worker, const QList<WorkBookInfo *> &books, const QString &directory)
    : m_worker(worker)
    , m_books(books)
    , m_outputs(directory, listedFilePaths(books))
{
}

CallTask::~CallTask()
{
    // The class is named because a derived part no longer exists at this point. TrimmingTask
    // closes its copy in its own destructor, which runs before this one.
    CallTask::releaseAll();
}

bool CallTask::run()
{
    emit m_worker->workerMessage(QStringLiteral("批量作业"));
    // The outputs go to the disk while the next ones are made; the task ends once every one is there.
    Xlsx::DurableSaves saves;
    SheetListLoop loop(m_worker, m_books);
    const bool done =
        loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                 [this](const WorkBookInfo &book) { return openBook(book); },
                 [this](const WorkBookInfo &book) { return closeBook(book); });
    // The wait comes after the loop whether it succeeded or not, so no output is still being
    // written when the task returns.
    const QStringList lost = saves.wait();
    // Lost files are reported only if the loop itself succeeded. After a failed loop the result is
    // false in any case, and no second message is added.
    if (!lost.isEmpty() && done)
        return fail(WorkerCom::saveFailure(QDir::toNativeSeparators(lost.join(QLatin1Char('\n'))), QString()));
    return done && lost.isEmpty();
}

void CallTask::releaseAll()
{
    // COM objects are released from the inside out: the output, the source sheet, the input's
    // sheet collection and last the input workbook they came from.
    releaseOutput();
    release(m_source);
    release(m_inputSheets);
    release(m_input);
}

bool CallTask::openBook(const WorkBookInfo &book)
{
    return openInput(book, true);
}

bool CallTask::closeBook(const WorkBookInfo &)
{
    closeInput();
    return true;
}

void CallTask::release(QAxObject *&object)
{
    // The pointer is taken by reference and set to null, so releasing twice does nothing and the
    // null tests elsewhere stay valid.
    delete object;
    object = nullptr;
}

bool CallTask::fail(const QString &text)
{
    emit m_worker->workerOnError(text);
    return false;
}

bool CallTask::finishObjects(bool done)
{
    // Works as in normal mode: finish on success without cancellation, drop the objects always,
    // and pass `done` through.
    if (done && m_worker->running && m_objects)
        m_objects->finish();
    m_objects.reset();
    return done;
}

bool CallTask::openInput(const WorkBookInfo &book, bool announce)
{
    // Set before the workbook is opened, since the failure texts and finishSheetBook use it. Only
    // the last suffix goes: "a.b.xlsx" gives "a.b".
    m_base = QFileInfo(book.filePath).completeBaseName();
    if (announce)
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_base));
    m_input = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(book.filePath));
    if (!m_input)
        return fail(QStringLiteral("打开工作簿失败：\n") + m_base + UnreadableFiles::reasonNote(book.filePath));
    m_inputSheets = m_input->querySubObject("Sheets");
    if (!m_inputSheets)
        return fail(QStringLiteral("打开工作表集合失败：\n") + m_base);
    return true;
}

void CallTask::closeInput()
{
    // The workbook is closed before its object is deleted, as deleting the object alone would
    // leave it open in the suite. releaseAll then also drops an output that is still held.
    if (m_input)
        m_input->dynamicCall("Close(Variant)", 0);
    releaseAll();
}

bool CallTask::takeSource(const SheetInfo &sheet, const QString &detail)
{
    release(m_source);
    // Name and index are both passed, so the sheet is looked up as it was listed. The one found
    // before is released first, which leaves m_source null if the lookup fails.
    m_source = WorkerCom::listedSheet(m_inputSheets, sheet.name, sheet.index);
    return m_source || fail(QStringLiteral("打开工作表失败：\n") + detail);
}

bool CallTask::openOutput(const QStringList &folders, const QString &stem, const QStringList &names, QString *path)
{
    QString error;
    *path = m_outputs.claim(folders, stem, XlsxSuffix, &error);
    // An empty path means that no name could be claimed. Nothing has been created by then, and the
    // former output is still held.
    if (path->isEmpty())
        return fail(error);
    // A csv file's name may be no sheet name; it is then cleaned as one.
    releaseOutput();
    // The suite works on this temporary file; the claimed path is first written by saveOutput.
    m_outputWorking = FileReplace::temporaryPath(*path);
    // The retry with a cleaned name applies to a single sheet name only. With several names a
    // refusal fails at once, so callers must pass names that are valid for sheets.
    if (!SheetDoc::createXlsx(m_outputWorking, names)
        && !(names.size() == 1 && SheetDoc::createXlsx(m_outputWorking, {validName(names.first(), 2)}))) {
        QFile::remove(m_outputWorking);
        m_outputWorking.clear();
        return fail(QStringLiteral("创建工作簿失败：\n") + *path);
    }
    m_outputs.recordCreated(m_outputWorking);
    m_output = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(m_outputWorking));
    if (!m_output)
        return fail(QStringLiteral("打开工作簿失败：\n") + *path);
    m_outputSheets = m_output->querySubObject("Sheets");
    if (!m_outputSheets)
        return fail(QStringLiteral("打开工作表集合失败：\n") + *path);
    // A workbook with one sheet gets its target right away. With several, the caller must call
    // takeTarget for each sheet before copying into it.
    return names.size() != 1 || takeTarget(1, *path);
}

bool CallTask::takeTarget(int position, const QString &path)
{
    release(m_target);
    // The position counts from 1, as the suite's collections do.
    m_target = m_outputSheets->querySubObject("Item(int)", position);
    return m_target || fail(QStringLiteral("打开工作表失败：\n") + path);
}

void CallTask::releaseOutput(bool closed)
{
    // The sheet and the collection go before the workbook, and the working file is removed last,
    // once the suite no longer holds it open. `closed` tells that the caller has closed the
    // workbook already, so it is not closed a second time.
    release(m_target);
    release(m_outputSheets);
    if (m_output && !closed && !m_outputWorking.isEmpty())
        m_output->dynamicCall("Close(Variant)", 0);
    release(m_output);
    if (!m_outputWorking.isEmpty())
        QFile::remove(m_outputWorking);
    m_outputWorking.clear();
}



bool CallTask::copyPiece(const SplitPlan::Piece &piece, bool formulas, bool columns)
{
    const QString unit = columns ? QStringLiteral("列") : QStringLiteral("行");
    // A cancelled task leaves the loop between two blocks and still returns true; saveOutput then
    // discards the half-filled output.
    for (int k = 0; k < piece.blocks.size() && m_worker->running; ++k) {
        const SplitPlan::Block &block = piece.blocks.at(k);
        if (!block.log.isEmpty())
            emit m_worker->workerShowLog(block.log);
        // The target range has the size of the source. A5:F20 has 16 rows and 6 columns, so placed
        // at row 2, column 1 it fills rows 2 to 17 and columns 1 to 6.
        const Xlsx::CellRange to(block.row, block.column, block.row + block.from.rowCount() - 1,
                                 block.column + block.from.columnCount() - 1);
        // The two flags depend on the direction of the split. The first block gets both; later
        // blocks get only the second when splitting by rows, and only the first when splitting by
        // columns.
        if (!m_worker->copyRowTeam(m_source, m_target, block.from, to, formulas, columns || k == 0,
                                   !columns || k == 0, piece.number, block.part, unit))
            return fail(failureOf(piece, block));
        // The target document is null because in this mode the suite, and not a SheetDoc, holds
        // the output.
        if (m_objects)
            m_objects->carry(block.from, SplitObjects::Along::Block, to.firstRow(), to.firstColumn(), nullptr,
                             piece.number);
    }
    return true;
}

bool CallTask::saveOutput(const QString &path)
{
    // A cancelled output takes no place: an old file of its name stays as it was.
    if (!m_worker->running) {
        // The unsaved workbook is closed and its working file removed.
        releaseOutput();
        return true;
    }
    const bool saved = m_worker->saveAsXlsx(m_output, path);
    // The workbook is closed even if the save failed. The release that follows is told so, and it
    // removes the working file, which is no longer needed in either case.
    m_output->dynamicCall("Close(Variant)", 0);
    releaseOutput(true);
    if (saved)
        m_outputs.recordCreated(path);
    return saved;
}

bool CallTask::finishSheetBook(const QString &path, int sheetCount, bool severalSheets)
{
    release(m_target);
    // Going from the last sheet to the first leaves sheet 1 active when the workbook is saved,
    // with cell A1 selected on each sheet.
    for (int k = sheetCount; k >= 1; --k) {
        if (QAxObject *sheet = m_outputSheets->querySubObject("Item(int)", k)) {
            sheet->dynamicCall("Activate");
            selectFirstCell(sheet);
            delete sheet;
        }
    }
    if (!saveOutput(path))
        return false;
    // Two cases stop here: a workbook with several listed sheets keeps the name it has, and a
    // cancelled task has no saved file to rename, although saveOutput returned true.
    if (severalSheets || !m_worker->running)
        return true;
    QString error;
    // With a single listed sheet the output takes the input's base name. The steps below run in
    // order and stop at the first failure; the old file must go first, because QFile::rename does
    // not overwrite.
    const QString finalPath = m_outputs.claim({}, m_base, XlsxSuffix, &error);
    // The output is whole: an old file of that name goes to the trash now; one that will not go keeps the output
    // under `path`.
    if (!finalPath.isEmpty() && Worker::removeFile(finalPath) && QFile::rename(path, finalPath))
        m_outputs.recordRenamed(path, finalPath);
    // A rename that did not happen is no failure, since the output is already saved and recorded
    // under `path`.
    return true;
}

void CallTask::selectFirstCell(QAxObject *sheet)
{
    // The caller has to activate the sheet beforehand, because Excel refuses a selection on a
    // sheet that is not active.
    if (QAxObject *first = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1"))) {
        first->dynamicCall("Select()");
        first->dynamicCall("Activate()");
        delete first;
    }
}

// ---- call mode, trimmed copies

TrimmingTask::TrimmingTask(WorkerCom *worker, const QList<WorkBookInfo *> &books, const QString &directory)
    : CallTask(worker, books, directory)
    , m_copy(worker)
{
}

TrimmingTask::~TrimmingTask()
{
    // The copy is closed while the base part, with its pointer to the worker, still exists. If
    // releaseAll has closed it already, this does nothing.
    m_copy.close();
}

void TrimmingTask::releaseAll()
{
    // The copy is a workbook apart from the input and output that the base class holds, so the
    // base version would not close it.
    m_copy.close();
    CallTask::releaseAll();
}

} // namespace SplitDriver

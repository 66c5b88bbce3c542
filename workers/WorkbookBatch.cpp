#include "workers/WorkbookBatch.h"

#include "workers/OutputReplace.h"
#include "workers/UnreadableReasons.h"
#include "workers/WorkerCom.h"

#include <SheetDoc.h>
#include <xlsxworkbook.h>

#include <QAxObject>
#include <sheetdoc_replace.h>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace WorkbookBatch {

namespace {

QString noSheetWarning(const QString &name)
{
    return QStringLiteral("【%1】没有匹配到满足条件的工作表，跳过该文件").arg(name);
}

// A workbook that did not open, named with the reason its bytes show.
QString openFailure(const QString &name, const QString &path)
{
    return QStringLiteral("打开工作簿失败：\n") + UnreadableFiles::lineFor(name, UnreadableFiles::knownReason(path));
}

QString activeNotFoundWarning(const QString &name)
{
    return QStringLiteral("【%1】定位活动工作表失败，跳过该文件").arg(name);
}

// The steps of one workbook after the sheet names, in order; stops at the first that does not go on.
template <typename Book, typename Loop>
Verdict toolSteps(Loop &loop, Book &book)
{
    Verdict verdict = loop.preCheck ? loop.preCheck(book) : Verdict::Go;
    if (verdict == Verdict::Go)
        verdict = loop.choose ? loop.choose(book) : loop.chooseSheets(book);
    if (verdict == Verdict::Go && loop.checkChosen)
        verdict = loop.checkChosen(book);
    if (verdict == Verdict::Go)
        verdict = loop.work ? loop.work(book) : loop.workSheetBySheet(book);
    return verdict;
}

} // namespace

// ---- LoopBase ----

LoopBase::LoopBase(Worker *worker, const Request &request)
    : m_worker(worker)
    , m_request(request)
    , m_skipped(worker)
{
    m_errorWatch = QObject::connect(
        worker, &Worker::workerOnError, worker, [this] { m_errorReported = true; }, Qt::DirectConnection);
}

LoopBase::~LoopBase()
{
    QObject::disconnect(m_errorWatch);
}

bool LoopBase::running() const
{
    return m_worker->running;
}

void LoopBase::reportProgress(int percent)
{
    m_worker->updateProgress(percent);
}

void LoopBase::warn(const QString &text)
{
    emit m_worker->workerWarning(text);
}

void LoopBase::fail(const QString &text)
{
    emit m_worker->workerOnError(text + stopNote());
}

Verdict LoopBase::stop(const QString &text)
{
    fail(text);
    return Verdict::Stop;
}

bool LoopBase::exportFolderWritable()
{
    if (variation.readOnly || m_request.isCover || !QFileInfo(m_request.directory).isDir())
        return true;
    // A file that would be made there tells why the folder refuses it.
    const QString reason = UnreadableFiles::saveReasonNote(QDir(m_request.directory).filePath(QStringLiteral(".tabulon-probe")));
    if (reason.isEmpty())
        return true;
    fail(QStringLiteral("导出文件夹无法写入：\n") + QDir::toNativeSeparators(m_request.directory) + reason);
    return false;
}

QString stopNote(const QStringList &finished, const QStringList &left, bool rewritten)
{
    if (finished.size() + left.size() < 1)
        return QString();
    const auto listed = [](const QString &heading, const QStringList &names) {
        const QString count = heading.arg(names.size());
        return names.isEmpty() ? count : count + QStringLiteral("：") + names.join(QStringLiteral("、"));
    };
    QString note = QStringLiteral("\n\n")
        + listed(rewritten ? QStringLiteral("已完成%1个（已覆盖原文件）") : QStringLiteral("已完成%1个"), finished);
    note += QLatin1Char('\n') + listed(QStringLiteral("未处理%1个"), left);
    if (rewritten)
        note += QStringLiteral("\n出错的文件和未处理的文件保持原样");
    return note;
}

QString LoopBase::stopNote() const
{
    if (m_current < 0 || inputCount() < 2)
        return QString();
    QStringList left;
    for (int i = m_current + 1; i < inputCount(); ++i)
        left << QFileInfo(m_request.filePathListImport.at(i)).fileName();
    return WorkbookBatch::stopNote(m_finished, left, m_request.isCover && !variation.readOnly);
}

bool LoopBase::copyToWorking(const QString &source, const QString &target, QString &working)
{
    QString error;
    working = QDir::toNativeSeparators(OutputReplace::workingCopy(source, target, &error));
    if (!working.isEmpty())
        return true;
    fail(m_request.isCover
             ? QStringLiteral("拷贝文件失败：\n原文件：%1\n失败原因：%2").arg(source, error)
             : QStringLiteral("拷贝文件失败：\n原文件：%1\n拷贝至：%2\n失败原因：%3").arg(source, target, error));
    return false;
}

bool LoopBase::putInPlace(const QString &working, const QString &target)
{
    // After a cancel an output for the export folder goes no further: an old file of its name stays.
    if (!m_request.isCover && !running())
        return true;
    const QFileInfo old(target);
    const bool fresh = !m_request.isCover && !old.exists() && !old.isSymLink();
    QString error;
    // An old output of the name goes to the recycle bin only now; an input overwritten is simply replaced.
    if (!OutputReplace::commit(working, target, !m_request.isCover, &error)) {
        fail(error);
        return false;
    }
    if (fresh)
        m_written.append(target);
    return true;
}

void LoopBase::dropWorking(const QString &working, const QString &target)
{
    if (!variation.readOnly && !working.isEmpty() && working != target)
        QFile::remove(working);
}

bool LoopBase::cancelledInHand() const
{
    return m_request.isCover && !running() && !variation.readOnly && !variation.cancelSavesWorkbook;
}

bool LoopBase::checkWritable(const QString &target, const QString &name)
{
    if (Worker::checkWrite(target))
        return true;
    fail(QStringLiteral("文件无写入权限，请检查是否占用，或是否只读：\n") + name);
    return false;
}

void LoopBase::closeWorkbook(const QString &name, bool skipped)
{
    ++m_done;
    if (skipped && !variation.skippedGetsClose)
        return;
    const auto progressStep = [this] {
        if (variation.progressPerWorkbook)
            reportProgress(m_done * 100 / inputCount());
    };
    if (!variation.closeLineFirst)
        progressStep();
    if (!variation.closeLabel.isEmpty())
        emit m_worker->workerShowLog(variation.closeLabel + name + QLatin1Char('\n'));
    if (variation.closeLineFirst)
        progressStep();
}

void LoopBase::walk(bool started, const std::function<Verdict(int)> &runBookAt, const std::function<void()> &quit)
{
    bool ended = !started || !exportFolderWritable() || (beforeLoop && !beforeLoop());
    if (!ended) {
        emit m_worker->workerMessage(variation.status);
        for (int i = 0; i < inputCount() && mayGoOn(); ++i) {
            m_skipped.nextFile();
            const int unreadable = m_unreadable.size();
            m_current = i;
            const Verdict verdict = runBookAt(i);
            m_current = -1;
            if (verdict == Verdict::Stop) {
                ended = true;
                break;
            }
            if (verdict == Verdict::Go)
                m_finished << QFileInfo(m_request.filePathListImport.at(i)).fileName();
            // A workbook passed because it did not open is named among those already.
            if (verdict == Verdict::Skip && running() && m_unreadable.size() == unreadable)
                m_skipped.skip(QFileInfo(m_request.filePathListImport.at(i)).fileName());
        }
    }
    if (!ended && !errorReported()) {
        if (afterLoop)
            afterLoop();
        if (!errorReported())
            finish();
    }
    if (atEnd)
        atEnd();
    if (quit)
        quit();
    removeOutputsIfCancelled();
}

void LoopBase::finish()
{
    QString note = finishNote;
    if (!m_unreadable.isEmpty()) {
        if (!note.isEmpty())
            note += QLatin1Char('\n');
        note += QStringLiteral("打开失败，未处理的文件%1个：\n%2")
                    .arg(m_unreadable.size())
                    .arg(m_unreadable.join(QLatin1Char('\n')));
    }
    note = m_skipped.appendTo(note);
    if (variation.refusalsEndTask && m_finished.isEmpty() && (!m_skipped.isEmpty() || !m_unreadable.isEmpty())) {
        if (running())
            emit m_worker->workerOnError(QStringLiteral("没有处理任何文件\n") + note);
        return;
    }
    if (variation.namesRewritten && m_request.isCover && !variation.readOnly) {
        const QString rewritten = QStringLiteral("已覆盖原文件%1个：\n%2")
                                      .arg(m_finished.size())
                                      .arg(m_finished.join(QLatin1Char('\n')));
        m_worker->finishTask(QString(), note.isEmpty() ? rewritten : rewritten + QLatin1Char('\n') + note);
        return;
    }
    if (!(wroteNothing && wroteNothing())) {
        m_worker->finishTask(m_request.directory, note);
        return;
    }
    if (!running())
        return;
    QString text = nothingWrittenNotice;
    if (!note.isEmpty())
        text += QLatin1Char('\n') + note;
    emit m_worker->workerShowLog(text);
    emit m_worker->workerFinished(text);
}

bool LoopBase::chooseByFilter(const QStringList &sheetNames, int first, const QString &name, QVector<int> &chosen)
{
    chosen.clear();
    for (const int number : m_request.sheetFilter.selectSheets(sheetNames))
        chosen.append(number - 1 + first);
    if (!chosen.isEmpty())
        return true;
    warn(noSheetWarning(name));
    return false;
}

template <typename Work>
Verdict LoopBase::eachChosenSheet(const QVector<int> &chosen, int sheetCount, int first, Work work)
{
    int worked = 0;
    m_passReason.clear();
    for (const int position : chosen) {
        if (!running())
            return Verdict::Go;
        const int number = position - first + 1;
        if (number > sheetCount || number < 1) {
            m_passReason = QStringLiteral("输入的工作表编号：%1，大于当前文件的工作表个数：%2").arg(number).arg(sheetCount);
            warn(m_passReason);
            continue;
        }
        const int passed = m_sheetsPassed;
        const Verdict verdict = work(position);
        if (verdict != Verdict::Go)
            return verdict;
        if (m_sheetsPassed == passed)
            ++worked;
    }
    // Nothing was done on the workbook: it is passed, not counted among the finished ones.
    if (worked > 0 || chosen.isEmpty() || !running())
        return Verdict::Go;
    warn(QStringLiteral("【%1】选中的工作表都没有可处理的内容（%2），跳过该文件")
             .arg(QFileInfo(m_request.filePathListImport.value(m_current)).fileName(), m_passReason));
    return Verdict::Skip;
}

void LoopBase::passSheet(const QString &reason)
{
    ++m_sheetsPassed;
    m_passReason = reason;
}

void LoopBase::passBlankSheet(const QString &sheetName, const QString &warning)
{
    warn(warning.isEmpty() ? QStringLiteral("跳过空白的工作表【%1】").arg(sheetName) : warning);
    passSheet(QStringLiteral("空白的工作表【%1】").arg(sheetName));
}

void LoopBase::passChartSheet(const QString &name)
{
    const QString reason = QStringLiteral("图表工作表【%1】没有单元格").arg(name);
    emit m_worker->workerShowLog(reason + QStringLiteral("，跳过"));
    passSheet(reason);
}

void LoopBase::removeOutputsIfCancelled()
{
    if (running() || m_request.isCover)
        return;
    for (const QString &output : qAsConst(m_written))
        QFile::remove(output);
    m_written.clear();
}

// ---- ComLoop ----

ComLoop::ComLoop(WorkerCom *worker, const Request &request)
    : LoopBase(worker, request)
    , m_com(worker)
{
}

void ComLoop::run()
{
    emit m_worker->workerMessage(QStringLiteral("启动办公软件"));
    const bool started = m_com->startExcel();
    walk(
        started,
        [this](int i) {
            ComBook book;
            book.ordinal = i;
            return runBook(book);
        },
        [this] { m_com->quitExcel(); });
}

bool ComLoop::readSheetNames(ComBook &book)
{
    book.sheetNames = m_com->getSheetNames(book.sheets);
    return !errorReported();
}

Verdict ComLoop::runBook(ComBook &book)
{
    const Verdict verdict = runBookSteps(book);
    // Whatever the ending, no working copy stays: a saved one has taken its target's place.
    dropWorking(book.working, book.target);
    return verdict;
}

Verdict ComLoop::runBookSteps(ComBook &book)
{
    const int i = book.ordinal;
    book.source = QDir::toNativeSeparators(m_request.filePathListImport.at(i));
    book.target = m_request.isCover ? book.source
                                    : QDir::toNativeSeparators(m_request.filePathListExport.value(i));
    book.name = QFileInfo(book.source).fileName();
    book.working = book.target;
    if (variation.readOnly) {
        book.target = book.working = book.source;
    } else if ((m_request.isCover && !checkWritable(book.target, book.name))
               || !copyToWorking(book.source, book.target, book.working)
               || !checkWritable(book.working, book.name)) {
        return Verdict::Stop;
    }

    // On a stop the workbook stays open: quitting the suite closes it.
    book.workBook = variation.readOnly
        ? m_com->workBooks->querySubObject("Open(Variant, Variant, Variant)", book.working, 0, true)
        : m_com->workBooks->querySubObject("Open(Variant)", book.working);
    if (!book.workBook) {
        fail(openFailure(book.name, book.source));
        return Verdict::Stop;
    }
    m_com->warnCsvReadInOtherCodec(book.workBook, book.name);
    const QString openLine = variation.openLabel + book.name;
    if (variation.openLineAfterOpen)
        emit m_worker->workerShowLog(openLine);
    book.sheets = book.workBook->querySubObject("Sheets");
    if (!book.sheets) {
        fail(QStringLiteral("打开工作表集合失败：\n") + book.name);
        return Verdict::Stop;
    }
    if (!variation.openLineAfterOpen)
        emit m_worker->workerShowLog(openLine);
    if (variation.readSheetNames && !readSheetNames(book))
        return Verdict::Stop;

    Verdict verdict = toolSteps(*this, book);
    if (verdict == Verdict::Go && errorReported())
        verdict = Verdict::Stop;
    if (verdict == Verdict::Stop)
        return verdict;
    if (variation.readOnly) {
        book.workBook->dynamicCall("Close(Variant)", 0);
        release(book);
        closeWorkbook(book.name, verdict == Verdict::Skip);
        return verdict;
    }
    // With "覆盖原文件" a cancel during the workbook's steps closes it unsaved: the input stays as it was. (A
    // working copy for the export folder is saved, and then never takes its target's place.)
    if (cancelledInHand()) {
        book.workBook->dynamicCall("Close(Variant)", 0);
        release(book);
        return Verdict::Stop;
    }
    if (verdict == Verdict::Go)
        return save(book) ? Verdict::Go : Verdict::Stop;

    book.workBook->dynamicCall("Close(Variant)", 0);
    release(book);
    closeWorkbook(book.name, true);
    return Verdict::Skip;
}

Verdict ComLoop::chooseSheets(ComBook &book)
{
    const SheetFilterInfo &filter = m_request.sheetFilter;
    if (filter.type == SheetFilterType::ActiveSheet) {
        const int number = m_com->activeSheetIndex(book.workBook);
        if (number <= 0) {
            warn(activeNotFoundWarning(book.name));
            return Verdict::Skip;
        }
        book.chosen = {number};
        return Verdict::Go;
    }
    return chooseByFilter(book.sheetNames, 1, book.name, book.chosen) ? Verdict::Go : Verdict::Skip;
}

Verdict ComLoop::workSheetBySheet(ComBook &book)
{
    return eachChosenSheet(book.chosen, book.sheetNames.size(), 1, [this, &book](int number) {
        QAxObject *sheet = book.sheets->querySubObject("Item(int)", number);
        if (!sheet) {
            fail(QStringLiteral("打开工作表失败：\n") + book.name);
            return Verdict::Stop;
        }
        constexpr int chartSheetType = -4109; // xlChart
        if (variation.passChartSheets && sheet->property("Type").toInt() == chartSheetType) {
            passChartSheet(book.sheetNames.value(number - 1));
            delete sheet;
            return Verdict::Go;
        }
        const Verdict verdict = workOnSheet ? workOnSheet(book, sheet, number) : Verdict::Go;
        delete sheet;
        return verdict;
    });
}

void ComLoop::activateFirstChosen(ComBook &book)
{
    if (book.chosen.isEmpty())
        return;
    // A first number beyond the workbook gives no sheet, and then nothing is activated.
    if (QAxObject *sheet = book.sheets->querySubObject("Item(int)", book.chosen.first())) {
        sheet->dynamicCall("Activate()");
        delete sheet;
    }
}

void ComLoop::release(ComBook &book)
{
    delete book.sheets;
    book.sheets = nullptr;
    delete book.workBook;
    book.workBook = nullptr;
}

// A save counts when the suite reported no failure and the file was rewritten (WorkerCom::saveInPlace).
bool ComLoop::save(ComBook &book)
{
    const SaveLock lock = variation.saveLock;
    const bool lockStep = lock == SaveLock::SaveStep || lock == SaveLock::SaveAndClose;
    bool saved = false;
    QString reason;
    {
        QMutexLocker stepLocker(lockStep ? &Worker::mutex : nullptr);
        if (variation.activateFirstChosen)
            activateFirstChosen(book);
        {
            QMutexLocker saveLocker(lock == SaveLock::Save ? &Worker::mutex : nullptr);
            saved = m_com->saveInPlace(book.workBook, book.working, &reason, book.name);
        }
        if (saved && lock == SaveLock::SaveAndClose) {
            book.workBook->dynamicCall("Close(Variant)", 0);
            release(book);
        }
    }
    if (!saved) {
        fail(WorkerCom::saveFailure(book.target, reason));
        return false;
    }
    if (book.workBook) {
        book.workBook->dynamicCall("Close(Variant)", 0);
        release(book);
    }
    if (!putInPlace(book.working, book.target))
        return false;
    closeWorkbook(book.name, false);
    return true;
}

// ---- XlsxLoop ----

XlsxLoop::XlsxLoop(Worker *worker, const Request &request)
    : LoopBase(worker, request)
{
}

void XlsxLoop::run()
{
    walk(
        true,
        [this](int i) {
            XlsxBook book;
            book.ordinal = i;
            const Verdict verdict = runBookSteps(book);
            delete book.doc;
            // Whatever the ending, no working copy stays: a saved one has taken its target's place.
            dropWorking(book.working, book.target);
            return verdict;
        },
        {});
}

bool XlsxLoop::makeWorkingCopy(XlsxBook &book)
{
    // An xlsx, or an xlsm kept under its own suffix, is copied as it is (so is an input overwritten).
    const QString suffix = QFileInfo(book.source).suffix().toLower();
    if (m_request.isCover || suffix == QLatin1String("xlsx")
        || (suffix == QLatin1String("xlsm") && QFileInfo(book.target).suffix().toLower() == suffix))
        return copyToWorking(book.source, book.target, book.working);
    // Any other input becomes an xlsx working copy.
    book.working = FileReplace::temporaryPath(book.target);
    SheetDoc converter(book.source, nullptr, Worker::csvCode, Worker::csvSplit);
    QObject::connect(&converter, &SheetDoc::signExcelWarning, m_worker, &Worker::workerWarning);
    if (!converter.saveAs(book.working)) {
        fail(QStringLiteral("转换文件失败：\n%1普通模式下转换为xlsx格式失败，请使用批量转换格式功能另存为xlsx后再导入")
                 .arg(book.name)
             + UnreadableFiles::reasonNote(book.source));
        return false;
    }
    return true;
}

Verdict XlsxLoop::runBookSteps(XlsxBook &book)
{
    const int i = book.ordinal;
    book.source = m_request.filePathListImport.at(i);
    book.target = m_request.isCover ? book.source : m_request.filePathListExport.value(i);
    book.name = QFileInfo(book.source).fileName();
    book.working = book.target;
    if (variation.readOnly) {
        book.target = book.working = book.source;
    } else if ((m_request.isCover && !checkWritable(book.target, book.name)) || !makeWorkingCopy(book)
               || !checkWritable(book.working, book.name)) {
        return Verdict::Stop;
    }

    book.doc = new SheetDoc(book.working, m_worker, QStringLiteral("UTF-8"), QStringLiteral(","));
    if (variation.skipUnreadable && book.doc->m_fileType == SheetDoc::NotOpen) {
        const QString reason = UnreadableFiles::knownReason(book.source);
        warn(openFailure(book.name, book.source) + QStringLiteral("\n跳过该文件"));
        m_unreadable.append(UnreadableFiles::lineFor(book.name, reason));
        delete book.doc;
        book.doc = nullptr;
        closeWorkbook(book.name, true);
        return Verdict::Skip;
    }
    if (variation.documentErrorsEndTask && book.doc->m_fileType == SheetDoc::NotOpen) {
        fail(openFailure(book.name, book.source));
        return Verdict::Stop;
    }
    if (variation.documentErrorsEndTask)
        QObject::connect(book.doc, &SheetDoc::signExcelError, m_worker, [this](const QString &text) { fail(text); });
    QObject::connect(book.doc, &SheetDoc::signExcelWarning, m_worker, &Worker::workerWarning);
    // A working copy has a name of its own, and an input other than xlsx an xlsx output: the log, and the
    // document's own messages, name the user's file as the user dropped it.
    OutputReplace::nameAfter(*book.doc, book.source);
    book.name = book.doc->m_fileName;
    if (!variation.openLabel.isEmpty())
        emit m_worker->workerShowLog(variation.openLabel + book.name);
    if (variation.readSheetNames)
        book.sheetNames = book.doc->sheetNames();

    // A document failure has gone to the page as an error, which ends the task there: nothing more is written.
    Verdict verdict = errorReported() ? Verdict::Stop : toolSteps(*this, book);
    if (verdict == Verdict::Go && errorReported())
        verdict = Verdict::Stop;
    if (verdict == Verdict::Stop)
        return verdict;
    // With "覆盖原文件" a cancel during the workbook's steps saves nothing: the input stays as it was. (A working
    // copy for the export folder is saved, and then never takes its target's place.)
    if (cancelledInHand())
        return Verdict::Stop;
    if (verdict == Verdict::Go) {
        if (variation.activateFirstChosen && book.doc->m_xlsx && !book.chosen.isEmpty())
            book.doc->m_xlsx->workbook()->setActiveSheet(book.chosen.first());
        if (!variation.readOnly && !book.doc->save()) {
            fail(QStringLiteral("保存失败：\n") + book.target + UnreadableFiles::saveReasonNote(book.working));
            return Verdict::Stop;
        }
        if (!variation.readOnly && !putInPlace(book.working, book.target))
            return Verdict::Stop;
    }
    if (verdict == Verdict::Skip) {
        delete book.doc;
        book.doc = nullptr;
    }
    closeWorkbook(book.name, verdict == Verdict::Skip);
    return verdict;
}

Verdict XlsxLoop::chooseSheets(XlsxBook &book)
{
    const SheetFilterInfo &filter = m_request.sheetFilter;
    if (filter.type == SheetFilterType::ActiveSheet) {
        const QString active = book.doc->activeSheetName();
        if (active.isEmpty()) {
            warn(QStringLiteral("【%1】未获取到活动工作表（普通模式下仅支持xlsx格式），跳过该文件").arg(book.name));
            return Verdict::Skip;
        }
        const int index = book.sheetNames.indexOf(active);
        if (index < 0) {
            warn(activeNotFoundWarning(book.name));
            return Verdict::Skip;
        }
        book.chosen = {index};
        return Verdict::Go;
    }
    return chooseByFilter(book.sheetNames, 0, book.name, book.chosen) ? Verdict::Go : Verdict::Skip;
}

Verdict XlsxLoop::chooseSheetsFromFirst(XlsxBook &book)
{
    const Verdict verdict = chooseSheets(book);
    if (verdict != Verdict::Go)
        return verdict;
    book.chosen.erase(std::remove_if(book.chosen.begin(), book.chosen.end(), [](int index) { return index < 0; }),
                      book.chosen.end());
    if (!book.chosen.isEmpty())
        return Verdict::Go;
    warn(noSheetWarning(book.name));
    return Verdict::Skip;
}

Verdict XlsxLoop::workSheetBySheet(XlsxBook &book)
{
    return eachChosenSheet(book.chosen, book.sheetNames.size(), 0, [this, &book](int index) {
        if (variation.passChartSheets && book.doc && book.doc->isChartSheet(index)) {
            passChartSheet(book.sheetNames.value(index));
            return Verdict::Go;
        }
        return workOnSheet ? workOnSheet(book, index) : Verdict::Go;
    });
}

} // namespace WorkbookBatch

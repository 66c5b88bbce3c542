// The row-count and part-count splits in call mode: the office suite opens every input workbook and copies each
// block (head, data, tail) of a group as one range into a new xlsx workbook of its own (export mode 1), or into one
// sheet of a workbook per split sheet (export mode 2), keeping what only the suite keeps: formats, formulas when
// asked for, row heights and column widths.
#include "tools/split/SplitPieces.h"
#include "tools/split/SplitObjects.h"
#include "Base/UnreadableFiles.h"

#include "Base/ExcelBaseSheet.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"
#include "workers/WorkerCom.h"

#include <SheetDoc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace SplitPieces {

namespace {

const QString XlsxSuffix = QStringLiteral(".xlsx");

class ComTask
{
public:
    ComTask(WorkerCom *worker, const QList<WorkBookInfo *> &books, const QString &directory, const SplitInfo &info,
            const Cut &cut)
        : m_worker(worker)
        , m_books(books)
        , m_totalLines(totalLines(books, cut))
        , m_outputs(directory, listedFilePaths(books))
        , m_info(info)
        , m_cut(cut)
    {
    }
    ~ComTask() { releaseAll(); }

    // False after a reported failure.
    bool run()
    {
        emit m_worker->workerMessage(QStringLiteral("批量作业"));
        SheetListLoop loop(m_worker, m_books);
        return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                        [this](const WorkBookInfo &book) { return openBook(book); },
                        [this](const WorkBookInfo &) {
                            if (m_inputBook)
                                m_inputBook->dynamicCall("Close(Variant)", 0);
                            releaseAll();
                            return true;
                        });
    }

    TaskOutputs &outputs() { return m_outputs; }

    // Children before the objects they came from.
    void releaseAll()
    {
        release(m_outputSheet);
        release(m_outputSheets);
        release(m_outputBook);
        release(m_source);
        release(m_inputSheets);
        release(m_inputBook);
    }

private:
    static void release(QAxObject *&object)
    {
        delete object;
        object = nullptr;
    }

    bool fail(const QString &text)
    {
        emit m_worker->workerOnError(text);
        return false;
    }

    bool openBook(const WorkBookInfo &book)
    {
        m_baseName = QFileInfo(book.filePath).completeBaseName();
        m_inputBook = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(book.filePath));
        if (!m_inputBook)
            return fail(QStringLiteral("打开工作簿失败：\n") + m_baseName + UnreadableFiles::reasonNote(book.filePath));
        m_inputSheets = m_inputBook->querySubObject("Sheets");
        if (!m_inputSheets)
            return fail(QStringLiteral("打开工作表集合失败：\n") + m_baseName);
        return true;
    }

    // The suite's copies carry the sheet's objects with their lines; those that went nowhere are named once it is
    // done, as are those it cannot convert.
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        m_objects = std::make_unique<SplitObjects>(m_worker, book.filePath, sheet.index, sheet.name);
        const bool done = splitSheetObjects(book, sheet);
        if (done && m_worker->running)
            m_objects->finish();
        m_objects.reset();
        return done;
    }

    bool splitSheetObjects(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        const int rows = sheet.lastRow - sheet.firstRow + 1;
        const int columns = sheet.lastCol - sheet.firstCol + 1;
        // A cancel made while the sheet's status line went out starts no output for it.
        if (!m_worker->running || !longEnough(m_worker, sheet, m_info, m_cut))
            return true;
        emit m_worker->workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                                         .arg(m_baseName, sheet.name, QString::number(rows), QString::number(columns)));
        m_source = m_inputSheets->querySubObject("Item(int)", sheet.index + 1);
        if (!m_source)
            return fail(QStringLiteral("打开工作表失败：\n") + m_baseName + QLatin1Char('\n') + sheet.name);
        const QList<RowTeam> groups = cutGroups(m_worker, sheet, m_info, m_cut);
        if (groups.isEmpty())
            return fail(QStringLiteral("分组校验失败：\n%1\n%2").arg(m_baseName, sheet.name));

        const bool severalSheets = book.sheets.size() > 1;
        const bool oneBookPerGroup = m_info.exportMode != 2;
        QString path;
        if (!oneBookPerGroup) {
            QStringList names;
            for (int i = 1; i <= groups.size(); ++i)
                names << QStringLiteral("Sheet%1").arg(i);
            // A workbook of one listed sheet is written under a working name and takes the book's name once saved.
            const QString stem = severalSheets ? m_baseName + QLatin1Char('-') + validName(sheet.name, 1)
                                               : m_baseName + QStringLiteral("-拆分");
            if (!prepareOutput({}, stem, names, &path))
                return false;
        }
        for (int i = 1; i <= groups.size() && m_worker->running; ++i) {
            if (oneBookPerGroup) {
                QString stem = severalSheets ? sheet.name : m_baseName;
                if (groups.size() > 1)
                    stem += QStringLiteral("-%1").arg(i);
                const QStringList folders = severalSheets ? QStringList{m_baseName} : QStringList();
                if (!prepareOutput(folders, stem, {sheet.name}, &path))
                    return false;
            } else {
                m_outputSheet = m_outputSheets->querySubObject("Item(int)", i);
                if (!m_outputSheet)
                    return fail(QStringLiteral("打开工作表失败：\n") + path);
            }
            if (!writeGroup(sheet, groups.at(i - 1), i))
                return false;
            if (oneBookPerGroup) {
                if (QAxObject *first = m_outputSheet->querySubObject("Range(const QString &)", QStringLiteral("A1"))) {
                    first->dynamicCall("Select()");
                    first->dynamicCall("Activate()");
                    delete first;
                }
                release(m_outputSheet);
                if (!saveAndClose(path))
                    return false;
            } else {
                release(m_outputSheet);
            }
        }
        if (!oneBookPerGroup && !finishSheetBook(path, groups.size(), severalSheets))
            return false;
        release(m_source);
        return true;
    }

    // Claims the output's path, writes the new workbook with the given sheets and opens it in the suite; for one
    // sheet, that sheet is taken as the output sheet.
    bool prepareOutput(const QStringList &folders, const QString &stem, const QStringList &names, QString *path)
    {
        QString error;
        *path = m_outputs.claim(folders, stem, XlsxSuffix, &error);
        if (path->isEmpty())
            return fail(error);
        // A csv file's name may be no sheet name; it is then cleaned as one.
        if (!SheetDoc::createXlsx(*path, names)
            && !(names.size() == 1 && SheetDoc::createXlsx(*path, {validName(names.first(), 2)})))
            return fail(QStringLiteral("创建工作簿失败：\n") + *path);
        m_outputs.recordCreated(*path);
        m_outputBook = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(*path));
        if (!m_outputBook)
            return fail(QStringLiteral("打开工作簿失败：\n") + *path);
        m_outputSheets = m_outputBook->querySubObject("Sheets");
        if (!m_outputSheets)
            return fail(QStringLiteral("打开工作表集合失败：\n") + *path);
        if (names.size() == 1) {
            m_outputSheet = m_outputSheets->querySubObject("Item(int)", 1);
            if (!m_outputSheet)
                return fail(QStringLiteral("打开工作表失败：\n") + *path);
        }
        return true;
    }

    // Copies a block of the source sheet into the piece from line `at` on. The sizes across the cut (column widths
    // of a row cut, row heights of a column cut) come with every block; those along it only with `alongSizes`.
    bool copyBlock(const Xlsx::CellRange &from, int at, bool alongSizes, int group, const QString &part)
    {
        const Xlsx::CellRange to = placedBlock(from, m_cut, at);
        const bool widths = m_cut.columns || alongSizes;
        const bool heights = !m_cut.columns || alongSizes;
        if (m_worker->copyRowTeam(m_source, m_outputSheet, from, to, m_info.copyFormula, widths, heights, group, part,
                                  unitText(m_cut))) {
            m_objects->carry(from, SplitObjects::Along::Block, to.firstRow(), to.firstColumn(), nullptr, group);
            return true;
        }
        // The copy has said what failed; the task ends with the block it could not write.
        return fail(blockFailure(from, m_cut, group, part));
    }

    bool writeGroup(const SheetInfo &sheet, const RowTeam &group, int i)
    {
        const int head = m_info.headRows;
        const int tail = m_info.tailRows;
        const int first = m_cut.columns ? sheet.firstCol : sheet.firstRow;
        const int last = m_cut.columns ? sheet.lastCol : sheet.lastRow;
        if (head > 0) {
            if (!copyBlock(lineBlock(sheet, m_cut, first, first + head - 1), 1, true, i, QStringLiteral("表头")))
                return false;
            if (i == 1)
                m_worker->progress += head;
        }
        if (m_worker->running) {
            if (!copyBlock(lineBlock(sheet, m_cut, group.first, group.last), head + 1, head == 0, i,
                           QStringLiteral("数据")))
                return false;
            m_worker->progress += group.count();
        }
        if (tail > 0) {
            if (!copyBlock(lineBlock(sheet, m_cut, last - tail + 1, last), head + group.count() + 1, false, i,
                           QStringLiteral("表尾")))
                return false;
            if (i == 1)
                m_worker->progress += tail;
        }
        reportLineProgress(m_worker, m_totalLines);
        return true;
    }

    bool saveAndClose(const QString &path)
    {
        const bool saved = m_worker->saveAsXlsx(m_outputBook, path);
        m_outputBook->dynamicCall("Close(Variant)", 0);
        release(m_outputSheets);
        release(m_outputBook);
        return saved;
    }

    // Every sheet opens with its first cell selected and the first sheet is the active one; a workbook of one
    // listed sheet then takes the book's own name, or keeps its working name when that cannot be had.
    bool finishSheetBook(const QString &path, int sheetCount, bool severalSheets)
    {
        for (int k = sheetCount; k >= 1; --k) {
            QAxObject *sheet = m_outputSheets->querySubObject("Item(int)", k);
            if (!sheet)
                continue;
            sheet->dynamicCall("Activate");
            if (QAxObject *cell = sheet->querySubObject("Cells(int, int)", 1, 1)) {
                cell->dynamicCall("Select()");
                cell->dynamicCall("Activate()");
            }
            delete sheet;
        }
        if (!saveAndClose(path))
            return false;
        if (severalSheets)
            return true;
        QString error;
        const QString finalPath = m_outputs.claim({}, m_baseName, XlsxSuffix, &error);
        if (!finalPath.isEmpty() && QFile::rename(path, finalPath))
            m_outputs.recordRenamed(path, finalPath);
        return true;
    }

    WorkerCom *m_worker;
    const QList<WorkBookInfo *> &m_books;
    qint64 m_totalLines;
    TaskOutputs m_outputs;
    SplitInfo m_info;
    Cut m_cut;
    QString m_baseName;
    QAxObject *m_inputBook = nullptr;
    QAxObject *m_inputSheets = nullptr;
    QAxObject *m_source = nullptr;
    std::unique_ptr<SplitObjects> m_objects;
    QAxObject *m_outputBook = nullptr;
    QAxObject *m_outputSheets = nullptr;
    QAxObject *m_outputSheet = nullptr;
};

} // namespace

void runCom(WorkerCom *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
            const Cut &cut)
{
    emit worker->workerMessage(QStringLiteral("启动办公软件"));
    const QList<WorkBookInfo *> none;
    ComTask task(worker, books ? *books : none, directory, info, cut);
    if (worker->startExcel() && task.run())
        worker->finishTask(directory);
    task.releaseAll();
    emit worker->workerClearClipboard();
    worker->quitExcel();
    if (!worker->running)
        task.outputs().removeCreated();
}

} // namespace SplitPieces

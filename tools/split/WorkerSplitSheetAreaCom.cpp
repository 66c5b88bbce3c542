#include "tools/split/WorkerSplitSheetAreaCom.h"
#include "tools/split/SplitObjects.h"
#include "Base/UnreadableFiles.h"

#include "Base/ExcelBaseSheet.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace SplitAreas;

QList<RowTeam> WorkerSplitSheetAreaCom::locateAreas(QAxObject *sheet, const SheetInfo &info, const BeginEndInfo &set)
{
    if (!validRange(this, info.firstRow, info.lastRow, set))
        return {};
    const auto blank = [&](int column) {
        const QString letters = columnToLetters(column);
        QAxObject *range = sheet->querySubObject(
            "Range(const QString &)", Xlsx::CellRange(info.firstRow, column, info.lastRow, column).toString());
        if (!range)
            return false;
        // The suites give no text at all for cells that show different texts, an empty one when all show nothing.
        const QVariant text = isWps ? range->dynamicCall("Text") : range->property("Text");
        delete range;
        return text.isValid() && text.toString().isEmpty();
    };
    if (blank(set.beginIndex)) {
        emit workerWarning(QStringLiteral("指定用于定位起始行的列 %1 是空白列").arg(columnToLetters(set.beginIndex)));
        return {};
    }
    if (blank(set.endIndex)) {
        emit workerWarning(QStringLiteral("指定用于定位结束行的列 %1 是空白列").arg(columnToLetters(set.endIndex)));
        return {};
    }
    const auto text = [&](int row, int column) {
        QAxObject *cell = sheet->querySubObject("Cells(int, int)", row, column);
        if (!cell)
            return QString();
        const QVariant value = set.analyseMerged ? readBeforeSpan(cell) : getValue(cell);
        delete cell;
        return variantToText(value);
    };
    bool startFound = false;
    // The last row never starts an area here.
    const QList<RowTeam> areas = scan(text, info.firstRow, info.lastRow, info.lastRow - 1, set, &startFound);
    report(this, areas, startFound);
    return areas;
}

namespace {

const QString XlsxSuffix = QStringLiteral(".xlsx");

class AreaComTask
{
public:
    AreaComTask(WorkerSplitSheetAreaCom *worker, const QList<WorkBookInfo *> &books, const QString &directory,
                const BeginEndInfo &set, bool copyFormula)
        : m_worker(worker)
        , m_books(books)
        , m_outputs(directory, listedFilePaths(books))
        , m_set(set)
        , m_copyFormula(copyFormula)
    {
    }
    ~AreaComTask() { releaseAll(); }

    // False after a reported failure, or after a failed copy, which has warned.
    bool run()
    {
        emit m_worker->workerMessage(QStringLiteral("批量作业"));
        SheetListLoop loop(m_worker, m_books);
        return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                        [this](const WorkBookInfo &book) { return openBook(book); },
                        [this](const WorkBookInfo &) {
                            if (m_input)
                                m_input->dynamicCall("Close(Variant)", 0);
                            releaseAll();
                            return true;
                        });
    }

    TaskOutputs &outputs() { return m_outputs; }

    // Children before the objects they came from; before the suite is quit.
    void releaseAll()
    {
        releaseOutput();
        release(m_source);
        release(m_inputSheets);
        release(m_input);
    }

private:
    static void release(QAxObject *&object)
    {
        delete object;
        object = nullptr;
    }

    void releaseOutput()
    {
        release(m_target);
        release(m_outputSheets);
        release(m_output);
    }

    bool fail(const QString &text)
    {
        emit m_worker->workerOnError(text);
        return false;
    }

    bool openBook(const WorkBookInfo &book)
    {
        m_base = QFileInfo(book.filePath).completeBaseName();
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_base));
        m_input = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(book.filePath));
        if (!m_input)
            return fail(QStringLiteral("打开工作簿失败：\n") + m_base + UnreadableFiles::reasonNote(book.filePath));
        m_inputSheets = m_input->querySubObject("Sheets");
        if (!m_inputSheets)
            return fail(QStringLiteral("打开工作表集合失败：\n") + m_base);
        return true;
    }

    // Creates the output with the sheets `names` and opens it in the suite.
    bool openOutput(const QString &stem, const QStringList &names, QString *path)
    {
        QString error;
        *path = m_outputs.claim({}, stem, XlsxSuffix, &error);
        if (path->isEmpty())
            return fail(error);
        if (!SheetDoc::createXlsx(*path, names))
            return fail(QStringLiteral("创建工作簿失败：\n") + *path);
        // Recorded at once: a cancel or a failure from here on leaves no stray workbook of the task.
        m_outputs.recordCreated(*path);
        m_output = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(*path));
        if (!m_output)
            return fail(QStringLiteral("打开工作簿失败：\n") + *path);
        m_outputSheets = m_output->querySubObject("Sheets");
        if (!m_outputSheets)
            return fail(QStringLiteral("打开工作表集合失败：\n") + *path);
        return true;
    }

    // Leaves A1 selected and active on the target sheet.
    void selectFirstCell(QAxObject *sheet)
    {
        if (QAxObject *first = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1"))) {
            first->dynamicCall("Select()");
            first->dynamicCall("Activate()");
            delete first;
        }
    }

    bool saveOutput(const QString &path)
    {
        const bool saved = m_worker->saveAsXlsx(m_output, path);
        m_output->dynamicCall("Close(Variant)", 0);
        releaseOutput();
        return saved;
    }

    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        if (!worthSplitting(m_worker, sheet, m_set))
            return true;
        emit m_worker->workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                                         .arg(m_base, sheet.name, QString::number(sheet.lastRow - sheet.firstRow + 1),
                                              QString::number(sheet.lastCol - sheet.firstCol + 1)));
        m_source = m_inputSheets->querySubObject("Item(int)", sheet.index + 1);
        if (!m_source)
            return fail(QStringLiteral("打开工作表失败：\n") + m_base);
        const QList<RowTeam> areas = m_worker->locateAreas(m_source, sheet, m_set);
        bool done = true;
        if (areas.isEmpty()) {
            emit m_worker->workerWarning(
                QStringLiteral("【%1】【%2】根据指定的条件没有定位到行范围，跳过该工作表").arg(m_base, sheet.name));
        } else {
            // The suite's copies carry the objects inside each area; those that went into none are named.
            m_objects = std::make_unique<SplitObjects>(m_worker, book.filePath, sheet.index, sheet.name);
            done = m_set.exportMode == 2 ? writeBook(book, sheet, areas) : writeBooks(book, sheet, areas);
            if (done && m_worker->running)
                m_objects->finish();
            m_objects.reset();
        }
        release(m_source);
        return done;
    }

    bool copyArea(const SheetInfo &sheet, const RowTeam &area, int k)
    {
        emit m_worker->workerShowLog(QStringLiteral("导出(第%1组)(行数：%2)").arg(k).arg(area.count()));
        const Xlsx::CellRange block = areaBlock(sheet, area);
        const Xlsx::CellRange landing(1, 1, block.rowCount(), block.columnCount());
        if (m_worker->copyRowTeam(m_source, m_target, block, landing, m_copyFormula, true, true, k,
                                  QStringLiteral("数据"), QStringLiteral("行"))) {
            m_objects->carry(block, SplitObjects::Along::Block, 1, 1, nullptr, k);
            return true;
        }
        // After the copy's own warning.
        return fail(copyFailure(k, block));
    }

    // Export mode 1: a workbook per area, its one sheet named as the source sheet.
    bool writeBooks(const WorkBookInfo &book, const SheetInfo &sheet, const QList<RowTeam> &areas)
    {
        const bool several = book.sheets.size() > 1;
        for (int k = 1; k <= areas.size() && m_worker->running; ++k) {
            QString path;
            if (!openOutput(areaStem(m_base, sheet.name, several, k), {sheet.name}, &path))
                return false;
            m_target = m_outputSheets->querySubObject("Item(int)", 1);
            if (!m_target)
                return fail(QStringLiteral("打开工作表失败：\n") + path);
            if (!copyArea(sheet, areas.at(k - 1), k))
                return false;
            selectFirstCell(m_target);
            if (!saveOutput(path))
                return false;
        }
        return true;
    }

    // Export mode 2: one workbook for the sheet, a sheet per area; a workbook of one listed sheet is written under
    // a working name and takes the book's name once saved.
    bool writeBook(const WorkBookInfo &book, const SheetInfo &sheet, const QList<RowTeam> &areas)
    {
        const bool several = book.sheets.size() > 1;
        const QString stem = several ? bookStem(m_base, sheet.name, true) : m_base + QStringLiteral("-拆分");
        QString path;
        if (!openOutput(stem, areaSheetNames(sheet.name, areas.size()), &path))
            return false;
        for (int k = 1; k <= areas.size() && m_worker->running; ++k) {
            m_target = m_outputSheets->querySubObject("Item(int)", k);
            if (!m_target)
                return fail(QStringLiteral("打开工作表失败：\n") + path);
            if (!copyArea(sheet, areas.at(k - 1), k))
                return false;
            release(m_target);
        }
        // Every sheet with A1 selected, the first one active.
        for (int i = areas.size(); i >= 1; --i) {
            if (QAxObject *each = m_outputSheets->querySubObject("Item(int)", i)) {
                each->dynamicCall("Activate");
                selectFirstCell(each);
                delete each;
            }
        }
        if (!saveOutput(path))
            return false;
        if (!several) {
            QString error;
            const QString final = m_outputs.claim({}, m_base, XlsxSuffix, &error);
            if (!final.isEmpty() && QFile::rename(path, final))
                m_outputs.recordRenamed(path, final);
        }
        return true;
    }

    WorkerSplitSheetAreaCom *m_worker;
    const QList<WorkBookInfo *> &m_books;
    TaskOutputs m_outputs;
    BeginEndInfo m_set;
    bool m_copyFormula;
    QString m_base;
    QAxObject *m_input = nullptr;
    QAxObject *m_inputSheets = nullptr;
    QAxObject *m_source = nullptr;
    std::unique_ptr<SplitObjects> m_objects;
    QAxObject *m_output = nullptr;
    QAxObject *m_outputSheets = nullptr;
    QAxObject *m_target = nullptr;
};

} // namespace

void WorkerSplitSheetAreaCom::slotToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                   BeginEndInfo set, bool copyFormula)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    const QList<WorkBookInfo *> none;
    AreaComTask task(this, workBookList ? *workBookList : none, directory, set, copyFormula);
    if (startExcel() && task.run())
        finishTask(directory);
    task.releaseAll();
    emit workerClearClipboard();
    quitExcel();
    if (!running)
        task.outputs().removeCreated();
}

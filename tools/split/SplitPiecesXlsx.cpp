// The row-count and part-count splits in normal mode: every listed sheet is read through SheetDoc and each group,
// framed by the sheet's head and tail rows, is written into a new xlsx workbook of its own (export mode 1) or into
// one sheet of a workbook per split sheet (export mode 2).
#include "tools/split/SplitPieces.h"
#include "tools/split/SplitObjects.h"

#include "Base/ExcelBaseSheet.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <SheetDoc.h>

#include <memory>

namespace SplitPieces {

namespace {

const QString XlsxSuffix = QStringLiteral(".xlsx");

class XlsxTask
{
public:
    XlsxTask(Worker *worker, const QList<WorkBookInfo *> &books, const QString &directory, const SplitInfo &info,
             const Cut &cut)
        : m_worker(worker)
        , m_books(books)
        , m_totalLines(totalLines(books, cut))
        , m_outputs(directory, listedFilePaths(books))
        , m_info(info)
        , m_cut(cut)
    {
    }

    // False after a reported failure.
    bool run()
    {
        emit m_worker->workerMessage(QStringLiteral("批量作业"));
        SheetListLoop loop(m_worker, m_books);
        return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                        [this](const WorkBookInfo &book) { return openBook(book); },
                        [this](const WorkBookInfo &) {
                            m_source.reset();
                            return true;
                        });
    }

    TaskOutputs &outputs() { return m_outputs; }

private:
    std::unique_ptr<SheetDoc> newDocument(const QString &path)
    {
        auto doc = std::make_unique<SheetDoc>(path, nullptr, Worker::csvCode, Worker::csvSplit);
        QObject::connect(doc.get(), &SheetDoc::signExcelError, m_worker, &Worker::workerOnError);
        QObject::connect(doc.get(), &SheetDoc::signExcelWarning, m_worker, &Worker::workerWarning);
        return doc;
    }

    bool openBook(const WorkBookInfo &book)
    {
        m_source = newDocument(book.filePath);
        return true;
    }

    bool fail(const QString &text)
    {
        emit m_worker->workerOnError(text);
        return false;
    }

    // The objects of the sheet go with the lines they sit on; those that went nowhere are named once it is done.
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        const bool done = splitSheetObjects(book, sheet);
        if (done && m_worker->running && m_objects)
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
        if (!m_source->openSheet(sheet.index))
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(m_source->m_fileName, sheet.name));
        m_objects = std::make_unique<SplitObjects>(m_worker, *m_source, sheet.name);
        emit m_worker->workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                                         .arg(m_source->m_fileName, sheet.name, QString::number(rows),
                                              QString::number(columns)));
        const QList<RowTeam> groups = cutGroups(m_worker, sheet, m_info, m_cut);
        if (groups.isEmpty())
            return fail(QStringLiteral("分组校验失败：\n%1\n%2").arg(m_source->m_baseName, sheet.name));

        const bool severalSheets = book.sheets.size() > 1;
        const QString baseName = m_source->m_baseName;
        if (m_info.exportMode != 2) {
            for (int g = 0; g < groups.size() && m_worker->running; ++g) {
                QString stem = baseName;
                if (severalSheets)
                    stem += QLatin1Char('-') + sheet.name;
                if (groups.size() > 1)
                    stem += QStringLiteral("-%1").arg(g + 1);
                QString error;
                const QString path = m_outputs.claim({}, stem, XlsxSuffix, &error);
                if (path.isEmpty())
                    return fail(error);
                std::unique_ptr<SheetDoc> target = newDocument(path);
                if (!addSheet(*target, sheet.name))
                    return fail(QStringLiteral("导出文件时打开工作表失败\n") + path + QLatin1Char('\n') + sheet.name);
                if (!writeGroup(*target, sheet, groups.at(g), g))
                    return false;
                // Nothing was written under this name before: a failed first save is a workbook not created.
                if (!target->save())
                    return fail(QStringLiteral("创建工作簿失败：\n") + path);
                m_outputs.recordCreated(path);
            }
            return true;
        }

        QString stem = baseName;
        if (severalSheets)
            stem += QLatin1Char('-') + validName(sheet.name, 1);
        QString error;
        const QString path = m_outputs.claim({}, stem, XlsxSuffix, &error);
        if (path.isEmpty())
            return fail(error);
        std::unique_ptr<SheetDoc> target = newDocument(path);
        for (int g = 0; g < groups.size(); ++g) {
            if (!target->m_xlsx || !target->m_xlsx->addSheet(QStringLiteral("Sheet%1").arg(g + 1)))
                return fail(QStringLiteral("创建工作簿失败：\n") + path);
        }
        for (int g = 0; g < groups.size() && m_worker->running; ++g) {
            target->m_xlsx->selectSheet(g);
            if (!writeGroup(*target, sheet, groups.at(g), g))
                return false;
        }
        // A cancel writes no workbook of part of the groups.
        if (!m_worker->running)
            return true;
        target->m_xlsx->selectSheet(0);
        if (!target->save())
            return fail(QStringLiteral("文件保存失败！\n") + path);
        m_outputs.recordCreated(path);
        return true;
    }

    // The one sheet of a piece, named as the source sheet; a csv file's name may be no sheet name, which is then
    // cleaned as one.
    bool addSheet(SheetDoc &target, const QString &name)
    {
        if (!target.m_xlsx)
            return false;
        return target.m_xlsx->addSheet(name) || target.m_xlsx->addSheet(validName(name, 2));
    }

    // Writes a block of the source sheet into the piece from line `at` on.
    bool copyBlock(SheetDoc &target, const Xlsx::CellRange &block, int at, int group, const QString &part)
    {
        const Xlsx::CellRange written = placedBlock(block, m_cut, at);
        emit m_worker->workerShowLog(
            QStringLiteral("(第%1组)%2(%3)写入(%4)")
                .arg(QString::number(group), part, block.toString(), written.toString()));
        if (target.writeRangeCopy(m_source.get(), block, written.firstRow(), written.firstColumn(), true)) {
            const auto along = m_cut.columns ? SplitObjects::Along::Columns : SplitObjects::Along::Rows;
            m_objects->carry(block, along, written.firstRow(), written.firstColumn(), &target, group);
            return true;
        }
        return fail(blockFailure(block, m_cut, group, part));
    }

    bool writeGroup(SheetDoc &target, const SheetInfo &sheet, const RowTeam &group, int g)
    {
        const int head = m_info.headRows;
        const int tail = m_info.tailRows;
        const int first = m_cut.columns ? sheet.firstCol : sheet.firstRow;
        const int last = m_cut.columns ? sheet.lastCol : sheet.lastRow;
        if (head > 0) {
            if (!copyBlock(target, lineBlock(sheet, m_cut, first, first + head - 1), 1, g + 1, QStringLiteral("表头")))
                return false;
            if (g == 0)
                m_worker->progress += head;
        }
        if (m_worker->running) {
            if (!copyBlock(target, lineBlock(sheet, m_cut, group.first, group.last), head + 1, g + 1,
                           QStringLiteral("数据")))
                return false;
            m_worker->progress += group.count();
        }
        if (tail > 0) {
            if (!copyBlock(target, lineBlock(sheet, m_cut, last - tail + 1, last), head + group.count() + 1, g + 1,
                           QStringLiteral("表尾")))
                return false;
            if (g == 0)
                m_worker->progress += tail;
        }
        reportLineProgress(m_worker, m_totalLines);
        return true;
    }

    Worker *m_worker;
    const QList<WorkBookInfo *> &m_books;
    qint64 m_totalLines;
    TaskOutputs m_outputs;
    SplitInfo m_info;
    Cut m_cut;
    std::unique_ptr<SheetDoc> m_source;
    std::unique_ptr<SplitObjects> m_objects;
};

} // namespace

void runXlsx(Worker *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
             const Cut &cut)
{
    const QList<WorkBookInfo *> none;
    XlsxTask task(worker, books ? *books : none, directory, info, cut);
    if (task.run())
        worker->finishTask(directory);
    if (!worker->running)
        task.outputs().removeCreated();
}

} // namespace SplitPieces

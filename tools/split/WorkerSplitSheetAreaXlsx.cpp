#include "tools/split/WorkerSplitSheetAreaXlsx.h"

#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitObjects.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QFileInfo>
#include <QThread>

#include <deque>
#include <future>
#include <memory>

using namespace SplitAreas;

QList<RowTeam> WorkerSplitSheetAreaXlsx::locateAreas(SheetDoc *doc, const SheetInfo &sheet, const BeginEndInfo &set)
{
    if (!validRange(this, sheet.firstRow, sheet.lastRow, set))
        return {};
    const auto text = [doc, &set](int row, int column) {
        return variantToText(set.analyseMerged ? doc->readBeforeSpan(row, column) : doc->read(row, column, 0));
    };
    bool startFound = false;
    const QList<RowTeam> areas = scan(text, sheet.firstRow, sheet.lastRow, sheet.lastRow, set, &startFound);
    report(this, areas, startFound);
    return areas;
}

namespace {

const QString XlsxSuffix = QStringLiteral(".xlsx");

class AreaXlsxTask
{
public:
    AreaXlsxTask(WorkerSplitSheetAreaXlsx *worker, const QList<WorkBookInfo *> &books, const QString &directory,
                 const BeginEndInfo &set)
        : m_worker(worker)
        , m_books(books)
        , m_outputs(directory, listedFilePaths(books))
        , m_set(set)
    {
    }

    // False after a reported failure.
    bool run()
    {
        SheetListLoop loop(m_worker, m_books);
        return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                        [this](const WorkBookInfo &book) {
                            m_base = QFileInfo(book.filePath).completeBaseName();
                            emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_base));
                            m_source = newDocument(book.filePath);
                            return true;
                        },
                        [this](const WorkBookInfo &) {
                            m_source.reset();
                            emit m_worker->workerShowLog(QStringLiteral("完成：【%1】").arg(m_base));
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

    bool fail(const QString &text)
    {
        emit m_worker->workerOnError(text);
        return false;
    }

    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        if (!worthSplitting(m_worker, sheet, m_set))
            return true;
        if (!m_source->openSheet(sheet.index))
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(m_base, sheet.name));
        const QList<RowTeam> areas = m_worker->locateAreas(m_source.get(), sheet, m_set);
        if (areas.isEmpty()) {
            emit m_worker->workerWarning(
                QStringLiteral("【%1】【%2】根据指定的条件没有定位到行范围，跳过该工作表").arg(m_base, sheet.name));
            return true;
        }
        const bool several = book.sheets.size() > 1;
        SplitObjects objects(m_worker, *m_source, sheet.name);
        m_objects = &objects;
        const bool written = m_set.exportMode == 2 ? writeBook(sheet, areas, several) : writeBooks(sheet, areas, several);
        m_objects = nullptr;
        if (written && m_worker->running)
            objects.finish();
        if (written)
            emit m_worker->workerShowLog(QStringLiteral("【%1】拆分完成").arg(sheet.name));
        return written;
    }

    // Writes area k into the open sheet of `target`.
    bool writeArea(SheetDoc &target, const SheetInfo &sheet, const RowTeam &area, int k)
    {
        emit m_worker->workerShowLog(QStringLiteral("导出(第%1组)(行数：%2)").arg(k).arg(area.count()));
        const Xlsx::CellRange block = areaBlock(sheet, area);
        if (!target.writeRangeCopy(m_source.get(), block, 1, 1, true))
            return fail(copyFailure(k, block));
        m_objects->carry(block, SplitObjects::Along::Rows, 1, 1, &target, k);
        return true;
    }

    bool save(SheetDoc &target, const QString &path)
    {
        target.m_xlsx->workbook()->setActiveSheet(0);
        if (!target.save())
            return fail(QStringLiteral("文件保存失败！\n") + path);
        m_outputs.recordCreated(path);
        return true;
    }

    // Export mode 1: a workbook per area, its one sheet named as the source sheet. A finished workbook is saved on
    // a thread of its own while this one copies the next areas: the save touches nothing but that workbook, which
    // this thread leaves alone until it collects the save. Every save is collected before the sheet is done, so the
    // output names of the next sheet see this one's outputs.
    bool writeBooks(const SheetInfo &sheet, const QList<RowTeam> &areas, bool several)
    {
        const size_t parallel = size_t(qMax(1, QThread::idealThreadCount()));
        m_savedAreas = 0;
        bool ok = true;
        for (int k = 1; ok && k <= areas.size() && m_worker->running; ++k) {
            std::unique_ptr<SheetDoc> target = writeAreaBook(sheet, areas.at(k - 1), k, several);
            if (!target) {
                ok = false;
                break;
            }
            SheetDoc *doc = target.get();
            m_saves.push_back({std::move(target), std::async(std::launch::async, [doc] { return doc->save(); })});
            while (ok && m_saves.size() >= parallel)
                ok = collectSave(areas.size());
        }
        // After a failure the remaining saves are still waited for, but only the first failure is reported.
        while (!m_saves.empty())
            ok = collectSave(areas.size(), ok) && ok;
        return ok;
    }

    // A new workbook holding area k, ready to be saved; null after a reported failure.
    std::unique_ptr<SheetDoc> writeAreaBook(const SheetInfo &sheet, const RowTeam &area, int k, bool several)
    {
        QString error;
        const QString path = m_outputs.claim({}, areaStem(m_base, sheet.name, several, k), XlsxSuffix, &error);
        if (path.isEmpty()) {
            fail(error);
            return nullptr;
        }
        std::unique_ptr<SheetDoc> target = newDocument(path);
        // A csv file's name may be no sheet name; it is then cleaned as one.
        if (!target->m_xlsx
            || !(target->m_xlsx->addSheet(sheet.name) || target->m_xlsx->addSheet(validName(sheet.name, 2)))) {
            fail(QStringLiteral("创建工作簿失败：\n") + path);
            return nullptr;
        }
        if (!writeArea(*target, sheet, area, k))
            return nullptr;
        target->m_xlsx->workbook()->setActiveSheet(0);
        return target;
    }

    // Waits for the oldest save, then records its output and the progress; false after a failed save, which is
    // reported when `report` is true.
    bool collectSave(int areaCount, bool report = true)
    {
        PendingSave pending = std::move(m_saves.front());
        m_saves.pop_front();
        const QString path = pending.doc->m_xlsx->path();
        if (!pending.saved.get())
            return report ? fail(QStringLiteral("文件保存失败！\n") + path) : false;
        m_outputs.recordCreated(path);
        emit m_worker->workerComplete(++m_savedAreas * 100 / areaCount);
        return true;
    }

    // Export mode 2: one workbook for the sheet, a sheet per area.
    bool writeBook(const SheetInfo &sheet, const QList<RowTeam> &areas, bool several)
    {
        QString error;
        const QString path = m_outputs.claim({}, bookStem(m_base, sheet.name, several), XlsxSuffix, &error);
        if (path.isEmpty())
            return fail(error);
        const QStringList names = areaSheetNames(sheet.name, areas.size());
        std::unique_ptr<SheetDoc> target = newDocument(path);
        for (const QString &name : names) {
            if (!target->m_xlsx || !target->m_xlsx->addSheet(name))
                return fail(QStringLiteral("创建导出文件失败：\n%1\n%2").arg(path, names.join(QLatin1Char(','))));
        }
        for (int k = 1; k <= areas.size() && m_worker->running; ++k) {
            target->m_xlsx->selectSheet(k - 1);
            if (!writeArea(*target, sheet, areas.at(k - 1), k))
                return false;
            emit m_worker->workerComplete(k * 100 / areas.size());
        }
        return save(*target, path);
    }

    struct PendingSave
    {
        std::unique_ptr<SheetDoc> doc;
        std::future<bool> saved;
    };

    WorkerSplitSheetAreaXlsx *m_worker;
    const QList<WorkBookInfo *> &m_books;
    TaskOutputs m_outputs;
    BeginEndInfo m_set;
    QString m_base;
    std::unique_ptr<SheetDoc> m_source;
    SplitObjects *m_objects = nullptr; // the sheet's, while it is split
    std::deque<PendingSave> m_saves;
    int m_savedAreas = 0;
};

} // namespace

void WorkerSplitSheetAreaXlsx::slotToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                    BeginEndInfo set)
{
    const QList<WorkBookInfo *> none;
    AreaXlsxTask task(this, workBookList ? *workBookList : none, directory, set);
    if (task.run())
        finishTask(directory);
    if (!running)
        task.outputs().removeCreated();
}

#include "tools/split/WorkerSplitSheetAreaXlsx.h"

#include "tools/split/SplitDriver.h"
#include "workers/OutputReplace.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <future>
#include <memory>

using namespace SplitAreas;

QList<RowTeam> WorkerSplitSheetAreaXlsx::locateAreas(SheetDoc *doc, const SheetInfo &sheet, const BeginEndInfo &set)
{
    if (!validRange(this, sheet.firstRow, sheet.lastRow, set))
        return {};
    // An empty cell inside a merged range reads as the range's top-left cell: the ranges over the two tested
    // columns are looked up by their first row, not searched for every empty cell.
    QHash<int, QMap<int, Xlsx::CellRange>> spans;
    if (set.analyseMerged) {
        for (const Xlsx::CellRange &range : doc->mergedCells()) {
            for (const int column : {set.beginIndex, set.endIndex}) {
                QMap<int, Xlsx::CellRange> &over = spans[column];
                if (range.firstColumn() <= column && column <= range.lastColumn() && !over.contains(range.firstRow()))
                    over.insert(range.firstRow(), range);
            }
        }
    }
    const auto text = [doc, &set, &spans](int row, int column) {
        const QVariant value = doc->read(row, column, 0);
        if (!set.analyseMerged || !SheetDoc::valueText(value).isEmpty())
            return variantToText(value);
        const QMap<int, Xlsx::CellRange> over = spans.value(column);
        auto after = over.upperBound(row);
        if (after == over.constBegin())
            return variantToText(value);
        const Xlsx::CellRange &range = (--after).value();
        return variantToText(range.lastRow() >= row ? doc->read(range.firstRow(), range.firstColumn(), 0) : value);
    };
    bool startFound = false;
    const QList<RowTeam> areas = scan(text, sheet.firstRow, sheet.lastRow, sheet.lastRow, set, &startFound);
    report(this, areas, startFound);
    return areas;
}

namespace {

class AreaXlsxTask : public SplitDriver::Keeping<SplitDriver::NormalTask, BeginEndInfo>
{
public:
    using Keeping::Keeping;

private:
    bool openBook(const WorkBookInfo &book) override
    {
        m_base = QFileInfo(book.filePath).completeBaseName();
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_base));
        return NormalTask::openBook(book);
    }

    bool closeBook(const WorkBookInfo &book) override
    {
        NormalTask::closeBook(book);
        emit m_worker->workerShowLog(QStringLiteral("完成：【%1】").arg(m_base));
        return true;
    }

    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override
    {
        if (!worthSplitting(m_worker, sheet, m_set))
            return true;
        if (!m_source->openSheet(sheet.index))
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(m_base, sheet.name));
        const QList<RowTeam> areas =
            static_cast<WorkerSplitSheetAreaXlsx *>(m_worker)->locateAreas(m_source.get(), sheet, m_set);
        if (areas.isEmpty()) {
            emit m_worker->workerWarning(
                QStringLiteral("【%1】【%2】根据指定的条件没有定位到行范围，跳过该工作表").arg(m_base, sheet.name));
            return true;
        }
        const bool several = book.sheets.size() > 1;
        m_objects = std::make_unique<SplitObjects>(m_worker, *m_source, sheet.name);
        const bool written =
            finishObjects(m_set.exportMode == 2 ? writeBook(sheet, areas, several) : writeBooks(sheet, areas, several));
        if (written && m_worker->running)
            emit m_worker->workerShowLog(QStringLiteral("【%1】拆分完成").arg(sheet.name));
        return written;
    }

    // Export mode 1: a workbook per area, its one sheet named as the source sheet. A finished workbook is saved on
    // another thread while this one copies the next areas: the save touches nothing but that workbook, which this
    // thread leaves alone until it collects the save. Every save is collected before the sheet is done, so the
    // output names of the next sheet see this one's outputs. The saving threads are kept from one workbook to the
    // next: a thread started and ended per workbook cost more than a small workbook's save.
    bool writeBooks(const SheetInfo &sheet, const QList<RowTeam> &areas, bool several)
    {
        const size_t parallel = size_t(qMax(1, QThread::idealThreadCount()));
        m_savers.setMaxThreadCount(int(parallel));
        m_savedAreas = 0;
        bool ok = true;
        for (int k = 1; ok && k <= areas.size() && m_worker->running; ++k) {
            std::unique_ptr<SheetDoc> target = writeAreaBook(sheet, areas.at(k - 1), k, several);
            if (!target) {
                ok = false;
                break;
            }
            SheetDoc *doc = target.get();
            auto stayed = std::make_shared<std::atomic<bool>>(false);
            // The save puts the workbook in place on its own thread: old files go to the trash one at a time, and
            // none once the task was cancelled (the workbook then takes no place).
            Worker *worker = m_worker;
            doc->replaceOnSave(doc->savedPath(), [worker, stayed](const QString &old) {
                static QMutex trashing;
                const QMutexLocker locker(&trashing);
                *stayed = !worker->running || !Worker::removeFile(old);
                return !*stayed;
            });
            auto save = std::make_shared<std::packaged_task<bool()>>([doc] { return doc->save(); });
            m_saves.push_back({std::move(target), stayed, save->get_future()});
            m_savers.start([save] { (*save)(); });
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
        const QString path = claim({}, areaStem(m_base, sheet.name, several, k));
        if (path.isEmpty())
            return nullptr;
        std::unique_ptr<SheetDoc> target = newOutput(path);
        if (!addSheet(*target, sheet.name)) {
            fail(QStringLiteral("创建工作簿失败：\n") + path);
            return nullptr;
        }
        if (!writePiece(*target, areaPiece(sheet, area, k), SplitObjects::Along::Rows))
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
        const QString path = pending.doc->savedPath();
        if (!pending.saved.get()) {
            if (!m_worker->running)
                return true; // cancelled: nothing to report, nothing taken
            if (!report)
                return false;
            return fail(*pending.oldFileStayed ? OutputReplace::oldFileRefusal + path
                                               : QStringLiteral("文件保存失败！\n") + path);
        }
        m_outputs.recordCreated(path);
        emit m_worker->workerComplete(++m_savedAreas * 100 / areaCount);
        return true;
    }

    // Export mode 2: one workbook for the sheet, a sheet per area.
    bool writeBook(const SheetInfo &sheet, const QList<RowTeam> &areas, bool several)
    {
        const QString path = claim({}, bookStem(m_base, sheet.name, several));
        if (path.isEmpty())
            return false;
        const QStringList names = areaSheetNames(sheet.name, areas.size());
        std::unique_ptr<SheetDoc> target = newOutput(path);
        for (const QString &name : names) {
            if (!target->m_xlsx || !target->m_xlsx->addSheet(name))
                return fail(QStringLiteral("创建导出文件失败：\n%1\n%2").arg(path, names.join(QLatin1Char(','))));
        }
        for (int k = 1; k <= areas.size() && m_worker->running; ++k) {
            target->m_xlsx->selectSheet(k - 1);
            if (!writePiece(*target, areaPiece(sheet, areas.at(k - 1), k), SplitObjects::Along::Rows))
                return false;
            emit m_worker->workerComplete(k * 100 / areas.size());
        }
        target->m_xlsx->workbook()->setActiveSheet(0);
        return save(*target, path, QStringLiteral("文件保存失败！\n"), false);
    }

    struct PendingSave
    {
        std::unique_ptr<SheetDoc> doc;
        std::shared_ptr<std::atomic<bool>> oldFileStayed;
        std::future<bool> saved;
    };

    QString m_base;
    std::deque<PendingSave> m_saves;
    int m_savedAreas = 0;
    // Declared after m_saves, so that it goes first: its end waits for every save still running, before the
    // workbooks being saved are deleted.
    QThreadPool m_savers;
};

} // namespace

void WorkerSplitSheetAreaXlsx::slotToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                    BeginEndInfo set)
{
    SplitDriver::runXlsx<AreaXlsxTask>(this, workBookList, directory, set);
}

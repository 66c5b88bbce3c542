// The multi-sheet split in normal mode: the data rows of every listed sheet of a workbook are grouped by the texts of
// the split columns, and each key gets a workbook with one sheet per input sheet holding rows of it: the sheet's
// head rows, its rows of the key one after another and its tail rows, with values, formats, heights and merges.
#include "tools/split/SplitSheetMult.h"

#include "tools/split/SplitDriver.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QDebug>

#include <map>
#include <memory>

namespace {

class MultXlsxTask : public SplitDriver::Keeping<SplitDriver::NormalTask, SplitGroups::KeySettings>
{
public:
    using Keeping::Keeping;

private:
    bool fail(const QString &text)
    {
        m_failed = true;
        return NormalTask::fail(text);
    }

    bool openBook(const WorkBookInfo &book) override
    {
        qDebug() << QString(66, QLatin1Char('*'));
        NormalTask::openBook(book);
        m_keys.clear();
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_source->m_baseName));
        return true;
    }

    // A chart sheet goes into no key's workbook: it is named, as the other splits name it.
    bool closeBook(const WorkBookInfo &book) override
    {
        const bool done = exportBook(book);
        if (done && m_worker->running)
            SplitDriver::nameChartSheets(m_worker, book);
        return done;
    }

    // Every listed sheet is grouped first; the workbooks of its keys are written when the whole book is grouped.
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override { return groupSheet(book, sheet); }

    bool groupSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        if (!m_worker->running)
            return true;
        const QString base = m_source->m_baseName;
        QList<SplitGroups::Group> groups;
        const SplitGroups::Outcome grouped = SplitGroups::groupSheet(
            m_worker, m_set.columns, m_set.info, *m_source, SplitGroups::firstOfTask(m_books, book, sheet), sheet,
            QStringLiteral("【%1】【%2】未能匹配到要拆分的列标题，跳过").arg(base, sheet.name), groups);
        if (grouped == SplitGroups::Outcome::Failed)
            m_failed = true;
        if (grouped != SplitGroups::Outcome::Grouped)
            return grouped == SplitGroups::Outcome::Skipped;
        SplitGroups::addSheetGroups(m_keys, &book, sheet.index, sheet.name, groups);
        // Head and tail rows are written once per key.
        if (groups.size() > 1)
            m_set.total += qint64(groups.size() - 1) * (m_set.info.headRows + m_set.info.tailRows);
        emit m_worker->workerShowLog(QStringLiteral("【%1】【%2】数据分组完成").arg(base, sheet.name));
        return true;
    }

    static const SheetInfo *listedSheet(const WorkBookInfo &book, int index)
    {
        for (const SheetInfo &sheet : book.sheets) {
            if (sheet.index == index)
                return &sheet;
        }
        return nullptr;
    }

    // Writes one workbook per key of the workbook's groups. A cancelled task writes none: what it wrote is deleted.
    bool exportBook(const WorkBookInfo &book)
    {
        const SplitGroups::BookGroups keys = std::move(m_keys);
        m_keys.clear();
        const bool done = m_failed || !m_worker->running || !m_source ? !m_failed : exportKeys(book, keys);
        // What went into no key's workbook is named once every key is written, sheet by sheet.
        for (auto &sheet : m_sheetObjects) {
            if (done && m_worker->running)
                sheet.second->finish();
        }
        m_sheetObjects.clear();
        m_current = nullptr;
        m_source.reset();
        return done;
    }

    bool exportKeys(const WorkBookInfo &book, const SplitGroups::BookGroups &keys)
    {
        int number = 0;
        for (auto key = keys.constBegin(); key != keys.constEnd(); ++key) {
            ++number;
            qDebug() << "导出：" << key.key();
            const SplitFields::OutputName name =
                SplitFields::bookOutputName(m_set.nameType, m_source->m_baseName, SplitFields::keyText(key.key()));
            const QString path = claim(name.folders, name.stem);
            if (path.isEmpty())
                return false;
            std::unique_ptr<SheetDoc> target = newOutput(path);
            for (const SplitGroups::SheetRowsInfo &part : SplitGroups::inSheetOrder(key.value())) {
                if (!writeSheet(*target, book, part, path, number))
                    return false;
            }
            if (!save(*target, path, QStringLiteral("文件保存失败！\n")))
                return false;
            emit m_worker->workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
        }
        return true;
    }

    // The sheet's part of a key: its head rows, its runs of the key one after another, its tail rows.
    bool writeSheet(SheetDoc &target, const WorkBookInfo &book, const SplitGroups::SheetRowsInfo &part,
                    const QString &path, int keyNumber)
    {
        const SheetInfo *listed = listedSheet(book, part.sheetIndex);
        const SheetInfo sheet = listed ? *listed : SheetInfo();
        qDebug() << QString(66, QLatin1Char('=')) << "工作表：" << part.sheetIndex << part.sheetName << "行号："
                 << rowTeamListToString(part.rowTeams, 1);
        if (!m_source->openSheet(part.sheetIndex))
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(m_source->m_baseName, part.sheetName));
        if (!addSheet(target, part.sheetName))
            return fail(QStringLiteral("创建导出表格失败：\n%1").arg(path));
        // Each sheet's objects go with the rows they sit on into every key's copy of it; the sheet's carrier is
        // made once, with the sheet open, and each key's copy is a piece of its own.
        std::unique_ptr<SplitObjects> &objects = m_sheetObjects[part.sheetIndex];
        if (!objects)
            objects = std::make_unique<SplitObjects>(m_worker, *m_source, part.sheetName);
        m_current = objects.get();
        SplitPlan::Piece piece =
            SplitPlan::framed(sheet, false, m_set.info.headRows, m_set.info.tailRows, part.rowTeams, keyNumber);
        for (SplitPlan::Block &block : piece.blocks) {
            block.failure = block.kind == SplitPlan::Block::Head ? QStringLiteral("导出标题失败")
                : block.kind == SplitPlan::Block::Tail
                ? QStringLiteral("导出表尾失败")
                : QStringLiteral("导出【%1】【%2】(第%3行-%4行)失败")
                      .arg(m_source->m_baseName, part.sheetName, QString::number(block.from.firstRow()),
                           QString::number(block.from.lastRow()));
        }
        if (!writePiece(target, piece, SplitObjects::Along::Rows))
            return false;
        reportLineProgress(m_worker, m_set.total);
        return true;
    }

    bool writeBlock(SheetDoc &target, const SplitPlan::Piece &piece, const SplitPlan::Block &block,
                    SplitObjects::Along along) override
    {
        if (!NormalTask::writeBlock(target, piece, block, along))
            return false;
        if (m_current)
            m_current->carry(block.from, along, block.row, block.column, &target, piece.number);
        m_worker->progress += block.from.rowCount();
        if (block.kind == SplitPlan::Block::Data)
            reportLineProgress(m_worker, m_set.total);
        return true;
    }

    SplitGroups::BookGroups m_keys;
    std::map<int, std::unique_ptr<SplitObjects>> m_sheetObjects; // by sheet index, in the workbook's order
    SplitObjects *m_current = nullptr;                           // the objects of the sheet being written
    bool m_failed = false;
};

} // namespace

void WorkerSplitSheetMultXlsx::slotToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                    SplitInfo splitInfo, NameType nameType)
{
    SplitDriver::runXlsx<MultXlsxTask>(this, workBookList, directory, SplitGroups::KeySettings(SplitDriver::listOf(workBookList), splitInfo, nameType));
}

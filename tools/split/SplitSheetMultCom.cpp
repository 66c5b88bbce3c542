// The multi-sheet split in call mode: the office suite reads the key cells of every listed sheet of a workbook, and
// each key's workbook is a copy of the input from which the sheets without rows of the key and, in the others, the
// other keys' data rows are deleted, so everything the suite keeps stays.
#include "tools/split/SplitSheetMult.h"

#include "tools/split/SplitCopy.h"
#include "tools/split/SplitDriver.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitPlan.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/TextFunctions.h"

#include <QAxObject>
#include <QSet>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QtMath>

#include <map>
#include <memory>

namespace {

class MultComTask : public SplitDriver::Keeping<SplitDriver::TrimmingTask, SplitGroups::KeySettings>
{
public:
    using Keeping::Keeping;

private:
    bool fail(const QString &text)
    {
        m_failed = true;
        return CallTask::fail(text);
    }

    bool openBook(const WorkBookInfo &book) override
    {
        ++m_bookNumber;
        m_keys.clear();
        qDebug() << QString(66, QLatin1Char('*'));
        if (openInput(book, true))
            return true;
        m_failed = true;
        return false;
    }

    // A chart sheet goes into no key's workbook: it is named, as the other splits name it.
    bool closeBook(const WorkBookInfo &book) override
    {
        const bool done = exportBook(book);
        if (done && m_worker->running)
            SplitDriver::nameChartSheets(m_worker, book);
        return done;
    }

    // Every listed sheet is grouped first; the copies of the keys are trimmed when the whole book is grouped.
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override { return groupSheet(book, sheet); }

    bool groupSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        if (!m_worker->running)
            return true;
        QList<SplitGroups::Group> groups;
        QAxObject *taken = nullptr;
        const SplitGroups::Outcome grouped = SplitGroups::groupSheet(
            m_worker, m_set.columns, m_set.info, m_inputSheets, m_base, SplitGroups::firstOfTask(m_books, book, sheet),
            sheet, QStringLiteral("【%1】【%2】未能匹配到要拆分的列标题，跳过").arg(m_base, sheet.name), groups, &taken);
        delete taken;
        if (grouped == SplitGroups::Outcome::Failed)
            m_failed = true;
        if (grouped != SplitGroups::Outcome::Grouped)
            return grouped == SplitGroups::Outcome::Skipped;
        SplitGroups::addSheetGroups(m_keys, &book, sheet.index, sheet.name, groups);
        emit m_worker->workerShowLog(QStringLiteral("【%1】【%2】数据分组完成").arg(m_base, sheet.name));
        return true;
    }

    static const SheetInfo *listedSheet(const WorkBookInfo &book, const QString &name)
    {
        for (const SheetInfo &sheet : book.sheets) {
            if (sheet.name == name)
                return &sheet;
        }
        return nullptr;
    }

    // Trims a copy of the input for every key of the workbook. A cancelled task saves none: what it saved is
    // deleted.
    bool exportBook(const WorkBookInfo &book)
    {
        closeInput();
        const SplitGroups::BookGroups keys = std::move(m_keys);
        m_keys.clear();
        if (m_failed)
            return false;
        const bool done = exportKeys(book, keys);
        // What went into no key's workbook is named once every key is written, sheet by sheet.
        for (auto &sheet : m_sheetObjects) {
            if (done && m_worker->running)
                sheet.second->finish();
        }
        m_sheetObjects.clear();
        return done;
    }

    bool exportKeys(const WorkBookInfo &book, const SplitGroups::BookGroups &keys)
    {
        int number = 0;
        for (auto key = keys.constBegin(); key != keys.constEnd() && m_worker->running; ++key) {
            ++number;
            qDebug() << QString(66, QLatin1Char('=')) << "导出：" << key.key();
            emit m_worker->workerMessage(QStringLiteral("导出【%1/%2】").arg(m_bookNumber).arg(m_books.size()));
            const QString keyText = SplitFields::keyText(key.key());
            const SplitFields::OutputName name = SplitFields::bookOutputName(m_set.nameType, m_base, keyText);
            QString error;
            const QString path = m_outputs.claim(name.folders, name.stem, SplitDriver::XlsxSuffix, &error);
            if (path.isEmpty())
                return fail(error);
            countObjects(book, key.value(), number);
            if (!m_copy.open(book.filePath, path) || !trim(book, key.value(), keyText, path))
                return false;
            if (!m_worker->running)
                break;
            if (QAxObject *first = m_copy.sheet(1)) {
                first->dynamicCall("Activate");
                delete first;
            }
            QStringList notes;
            if (!m_copy.saveAs(path, &notes))
                return false;
            // What the save left out of a split sheet is named with the sheet's other objects, once.
            QStringList split;
            for (const auto &sheet : m_sheetObjects)
                split << sheet.second->sheetName();
            const QHash<QString, QStringList> leftOut = SplitCopy::takeLeftOut(notes, split);
            for (auto sheet = leftOut.cbegin(); sheet != leftOut.cend(); ++sheet)
                objectsOf(sheet.key())->leftOut(sheet.value());
            for (const QString &note : qAsConst(notes))
                emit m_worker->workerWarning(note);
            m_outputs.recordCreated(path);
            emit m_worker->workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
        }
        m_copy.close();
        return true;
    }

    // The objects of each sheet of the key go with the rows the key's copy keeps of it (its head rows, the key's
    // rows, its tail rows), as the rows of the normal mode's piece; the copy itself carries them.
    void countObjects(const WorkBookInfo &book, const QList<SplitGroups::SheetRowsInfo> &parts, int number)
    {
        for (const SplitGroups::SheetRowsInfo &part : parts) {
            const SheetInfo *listed = listedSheet(book, part.sheetName);
            std::unique_ptr<SplitObjects> &objects = m_sheetObjects[part.sheetIndex];
            if (!objects)
                objects = std::make_unique<SplitObjects>(m_worker, book.filePath, part.sheetIndex, part.sheetName);
            const SplitPlan::Piece piece = SplitPlan::framed(listed ? *listed : SheetInfo(), false, m_set.info.headRows,
                                                             m_set.info.tailRows, part.rowTeams, number);
            for (const SplitPlan::Block &block : piece.blocks)
                objects->carry(block.from, SplitObjects::Along::Rows, block.row, block.column, nullptr, number);
        }
    }

    SplitObjects *objectsOf(const QString &sheetName) const
    {
        for (const auto &sheet : m_sheetObjects)
            if (sheet.second->sheetName() == sheetName)
                return sheet.second.get();
        return nullptr;
    }

    // From the last sheet of the copy to the first: a sheet with rows of the key keeps only them between its head
    // and tail rows; any other sheet is deleted.
    // A sheet of the key that the copy does not hold fails the task: saving would leak every group's rows.
    bool trim(const WorkBookInfo &book, const QList<SplitGroups::SheetRowsInfo> &parts, const QString &keyText,
              const QString &path)
    {
        const int count = m_copy.sheetCount();
        QStringList held;
        for (const SplitGroups::SheetRowsInfo &part : parts)
            held << part.sheetName;
        QSet<const SplitGroups::SheetRowsInfo *> trimmed;
        for (int k = 0; k < count; ++k) {
            std::unique_ptr<QAxObject> sheet(m_copy.sheet(count - k));
            if (!sheet)
                return false;
            const QString name = sheet->property("Name").toString();
            const SplitGroups::SheetRowsInfo *part = nullptr;
            for (const SplitGroups::SheetRowsInfo &candidate : parts) {
                // A csv file has one sheet, whatever the suite names it.
                if (m_copy.isCsv() ? candidate.sheetIndex == 0 : candidate.sheetName == name) {
                    part = &candidate;
                    break;
                }
            }
            if (part) {
                trimmed.insert(part);
                const SheetInfo *listed = listedSheet(book, part->sheetName);
                const SheetInfo range = listed ? *listed : SheetInfo();
                SplitCopy::deleteRows(m_worker, sheet.get(),
                                      SplitGroups::runsBetween(part->rowTeams, range.firstRow + m_set.info.headRows,
                                                               range.lastRow - m_set.info.tailRows));
                SplitCopy::selectFirstCell(sheet.get());
                if (SplitObjects *objects = m_copy.isCsv() ? nullptr : objectsOf(part->sheetName))
                    objects->dropChartsReadingOthers(sheet.get(), held);
            } else {
                qDebug() << keyText << "不需要" << name;
                emit m_worker->workerShowLog(QStringLiteral("%1 没有 %2").arg(name, keyText));
                sheet->dynamicCall("Delete()");
            }
            emit m_worker->workerComplete(qCeil((k + 1) * 100.0 / count));
        }
        for (const SplitGroups::SheetRowsInfo &part : parts) {
            if (!trimmed.contains(&part)) {
                emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n") + path);
                return false;
            }
        }
        return true;
    }

    int m_bookNumber = 0;
    SplitGroups::BookGroups m_keys;
    std::map<int, std::unique_ptr<SplitObjects>> m_sheetObjects; // by sheet index, in the workbook's order
    bool m_failed = false;
};

} // namespace

void WorkerSplitSheetMultCom::slotToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                   SplitInfo splitInfo, NameType nameType)
{
    SplitDriver::runCom<MultComTask>(this, false, workBookList, directory, SplitGroups::KeySettings(SplitDriver::listOf(workBookList), splitInfo, nameType));
}

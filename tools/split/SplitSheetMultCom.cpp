// The multi-sheet split in call mode: the office suite reads the key cells of every listed sheet of a workbook, and
// each key's workbook is a copy of the input from which the sheets without rows of the key and, in the others, the
// other keys' data rows are deleted, so everything the suite keeps stays.
#include "tools/split/SplitSheetMult.h"

#include "tools/split/SplitCopy.h"
#include "tools/split/SplitDriver.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/TextFunctions.h"

#include <QAxObject>
#include <QSet>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QtMath>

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

    bool closeBook(const WorkBookInfo &book) override { return exportBook(book); }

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
        for (auto key = keys.constBegin(); key != keys.constEnd() && m_worker->running; ++key) {
            qDebug() << QString(66, QLatin1Char('=')) << "导出：" << key.key();
            emit m_worker->workerMessage(QStringLiteral("导出【%1/%2】").arg(m_bookNumber).arg(m_books.size()));
            const QString keyText = SplitFields::keyText(key.key());
            const SplitFields::OutputName name = SplitFields::bookOutputName(m_set.nameType, m_base, keyText);
            QString error;
            const QString path = m_outputs.claim(name.folders, name.stem, SplitDriver::XlsxSuffix, &error);
            if (path.isEmpty())
                return fail(error);
            if (!m_copy.open(book.filePath, path) || !trim(book, key.value(), keyText, path))
                return false;
            if (!m_worker->running)
                break;
            if (QAxObject *first = m_copy.sheet(1)) {
                first->dynamicCall("Activate");
                delete first;
            }
            if (!m_copy.saveAs(path))
                return false;
            m_outputs.recordCreated(path);
            emit m_worker->workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
        }
        m_copy.close();
        return true;
    }

    // From the last sheet of the copy to the first: a sheet with rows of the key keeps only them between its head
    // and tail rows; any other sheet is deleted.
    // A sheet of the key that the copy does not hold fails the task: saving would leak every group's rows.
    bool trim(const WorkBookInfo &book, const QList<SplitGroups::SheetRowsInfo> &parts, const QString &keyText,
              const QString &path)
    {
        const int count = m_copy.sheetCount();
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
    bool m_failed = false;
};

} // namespace

void WorkerSplitSheetMultCom::slotToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                   SplitInfo splitInfo, NameType nameType)
{
    SplitDriver::runCom<MultComTask>(this, false, workBookList, directory, SplitGroups::KeySettings(SplitDriver::listOf(workBookList), splitInfo, nameType));
}

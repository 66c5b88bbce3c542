// The multi-sheet split in call mode: the office suite reads the key cells of every listed sheet of a workbook, and
// each key's workbook is a copy of the input from which the sheets without rows of the key and, in the others, the
// other keys' data rows are deleted, so everything the suite keeps stays.
#include "tools/split/SplitSheetMult.h"
#include "Base/UnreadableFiles.h"

#include "tools/split/SplitCopy.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <QAxObject>
#include <QSet>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QtMath>

#include <memory>

namespace {

const QString XlsxSuffix = QStringLiteral(".xlsx");

class MultComTask
{
public:
    MultComTask(WorkerCom *worker, const QList<WorkBookInfo *> &books, const QString &directory,
                const SplitInfo &info, NameType nameType)
        : m_worker(worker)
        , m_books(books)
        , m_outputs(directory, listedFilePaths(books))
        , m_info(info)
        , m_nameType(nameType)
        , m_columns(info)
        , m_copy(worker)
    {
    }
    ~MultComTask() { releaseAll(); }

    // False after a reported failure.
    bool run()
    {
        emit m_worker->workerMessage(QStringLiteral("批量作业"));
        SheetListLoop loop(m_worker, m_books);
        return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return groupSheet(book, sheet); },
                        [this](const WorkBookInfo &book) { return openBook(book); },
                        [this](const WorkBookInfo &book) { return exportBook(book); });
    }

    TaskOutputs &outputs() { return m_outputs; }

    void releaseAll()
    {
        m_copy.close();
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
        m_failed = true;
        emit m_worker->workerOnError(text);
        return false;
    }

    bool openBook(const WorkBookInfo &book)
    {
        ++m_bookNumber;
        m_keys.clear();
        m_baseName = QFileInfo(book.filePath).completeBaseName();
        qDebug() << QString(66, QLatin1Char('*'));
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_baseName));
        m_inputBook = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(book.filePath));
        if (!m_inputBook)
            return fail(QStringLiteral("打开工作簿失败：\n") + m_baseName + UnreadableFiles::reasonNote(book.filePath));
        m_inputSheets = m_inputBook->querySubObject("Sheets");
        if (!m_inputSheets)
            return fail(QStringLiteral("打开工作表集合失败：\n") + m_baseName);
        return true;
    }

    bool groupSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        if (!m_worker->running)
            return true;
        QList<SplitGroups::Group> groups;
        QAxObject *taken = nullptr;
        const SplitGroups::Outcome grouped = SplitGroups::groupSheet(
            m_worker, m_columns, m_info, m_inputSheets, m_baseName, SplitGroups::firstOfTask(m_books, book, sheet),
            sheet, QStringLiteral("【%1】【%2】未能匹配到要拆分的列标题，跳过").arg(m_baseName, sheet.name), groups, &taken);
        delete taken;
        if (grouped == SplitGroups::Outcome::Failed)
            m_failed = true;
        if (grouped != SplitGroups::Outcome::Grouped)
            return grouped == SplitGroups::Outcome::Skipped;
        SplitGroups::addSheetGroups(m_keys, &book, sheet.index, sheet.name, groups);
        emit m_worker->workerShowLog(QStringLiteral("【%1】【%2】数据分组完成").arg(m_baseName, sheet.name));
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
        if (m_inputBook)
            m_inputBook->dynamicCall("Close(Variant)", 0);
        releaseAll();
        const SplitGroups::BookGroups keys = std::move(m_keys);
        m_keys.clear();
        if (m_failed)
            return false;
        for (auto key = keys.constBegin(); key != keys.constEnd() && m_worker->running; ++key) {
            qDebug() << QString(66, QLatin1Char('=')) << "导出：" << key.key();
            emit m_worker->workerMessage(QStringLiteral("导出【%1/%2】").arg(m_bookNumber).arg(m_books.size()));
            const QString keyText = SplitFields::keyText(key.key());
            const SplitFields::OutputName name = SplitFields::bookOutputName(m_nameType, m_baseName, keyText);
            QString error;
            const QString path = m_outputs.claim(name.folders, name.stem, XlsxSuffix, &error);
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
                                      SplitGroups::runsBetween(part->rowTeams, range.firstRow + m_info.headRows,
                                                               range.lastRow - m_info.tailRows));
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

    WorkerCom *m_worker;
    const QList<WorkBookInfo *> &m_books;
    TaskOutputs m_outputs;
    SplitInfo m_info;
    NameType m_nameType;
    SplitFields::SplitColumns m_columns;
    SplitCopy::TrimmedCopy m_copy;
    QString m_baseName;
    int m_bookNumber = 0;
    SplitGroups::BookGroups m_keys;
    bool m_failed = false;
    QAxObject *m_inputBook = nullptr;
    QAxObject *m_inputSheets = nullptr;
};

} // namespace

void WorkerSplitSheetMultCom::slotToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                   SplitInfo splitInfo, NameType nameType)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    progress = 0;
    lastProgress = 0;
    const QList<WorkBookInfo *> none;
    MultComTask task(this, workBookList ? *workBookList : none, directory, splitInfo, nameType);
    if (startExcel() && task.run())
        finishTask(directory);
    task.releaseAll();
    quitExcel();
    if (!running)
        task.outputs().removeCreated();
}

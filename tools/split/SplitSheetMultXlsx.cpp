// The multi-sheet split in normal mode: the data rows of every listed sheet of a workbook are grouped by the texts of
// the split columns, and each key gets a workbook with one sheet per input sheet holding rows of it: the sheet's
// head rows, its rows of the key one after another and its tail rows, with values, formats, heights and merges.
#include "tools/split/SplitSheetMult.h"

#include "tools/split/SplitFields.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QDebug>

#include <memory>

namespace {

const QString XlsxSuffix = QStringLiteral(".xlsx");

class MultXlsxTask
{
public:
    MultXlsxTask(Worker *worker, const QList<WorkBookInfo *> &books, const QString &directory, const SplitInfo &info,
                 NameType nameType)
        : m_worker(worker)
        , m_books(books)
        , m_total(countRows(books))
        , m_outputs(directory, listedFilePaths(books))
        , m_info(info)
        , m_nameType(nameType)
        , m_columns(info)
    {
    }

    // False after a reported failure.
    bool run()
    {
        SheetListLoop loop(m_worker, m_books);
        return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return groupSheet(book, sheet); },
                        [this](const WorkBookInfo &book) { return openBook(book); },
                        [this](const WorkBookInfo &book) { return exportBook(book); });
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
        m_failed = true;
        emit m_worker->workerOnError(text);
        return false;
    }

    bool openBook(const WorkBookInfo &book)
    {
        qDebug() << QString(66, QLatin1Char('*'));
        m_source = newDocument(book.filePath);
        m_keys.clear();
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_source->m_baseName));
        return true;
    }

    bool groupSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        if (!m_worker->running)
            return true;
        const QString base = m_source->m_baseName;
        QList<SplitGroups::Group> groups;
        const SplitGroups::Outcome grouped = SplitGroups::groupSheet(
            m_worker, m_columns, m_info, *m_source, SplitGroups::firstOfTask(m_books, book, sheet), sheet,
            QStringLiteral("【%1】【%2】未能匹配到要拆分的列标题，跳过").arg(base, sheet.name), groups);
        if (grouped == SplitGroups::Outcome::Failed)
            m_failed = true;
        if (grouped != SplitGroups::Outcome::Grouped)
            return grouped == SplitGroups::Outcome::Skipped;
        SplitGroups::addSheetGroups(m_keys, &book, sheet.index, sheet.name, groups);
        // Head and tail rows are written once per key.
        if (groups.size() > 1)
            m_total += qint64(groups.size() - 1) * (m_info.headRows + m_info.tailRows);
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
        const std::unique_ptr<SheetDoc> source = std::move(m_source);
        const SplitGroups::BookGroups keys = std::move(m_keys);
        m_keys.clear();
        if (m_failed || !m_worker->running || !source)
            return !m_failed;
        for (auto key = keys.constBegin(); key != keys.constEnd(); ++key) {
            qDebug() << "导出：" << key.key();
            const SplitFields::OutputName name =
                SplitFields::bookOutputName(m_nameType, source->m_baseName, SplitFields::keyText(key.key()));
            QString error;
            const QString path = m_outputs.claim(name.folders, name.stem, XlsxSuffix, &error);
            if (path.isEmpty())
                return fail(error);
            std::unique_ptr<SheetDoc> target = newDocument(path);
            for (const SplitGroups::SheetRowsInfo &part : SplitGroups::inSheetOrder(key.value())) {
                if (!writeSheet(*source, *target, book, part, path))
                    return false;
            }
            if (!target->m_xlsx || !target->m_xlsx->selectSheet(0) || !target->save())
                return fail(QStringLiteral("文件保存失败！\n") + path);
            m_outputs.recordCreated(path);
            emit m_worker->workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
        }
        return true;
    }

    bool writeSheet(SheetDoc &source, SheetDoc &target, const WorkBookInfo &book,
                    const SplitGroups::SheetRowsInfo &part, const QString &path)
    {
        const SheetInfo *listed = listedSheet(book, part.sheetIndex);
        const SheetInfo sheet = listed ? *listed : SheetInfo();
        qDebug() << QString(66, QLatin1Char('=')) << "工作表：" << part.sheetIndex << part.sheetName << "行号："
                 << rowTeamListToString(part.rowTeams, 1);
        if (!source.openSheet(part.sheetIndex))
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(source.m_baseName, part.sheetName));
        // A csv file's name may be no sheet name; it is then cleaned as one.
        if (!target.m_xlsx
            || !(target.m_xlsx->addSheet(part.sheetName) || target.m_xlsx->addSheet(validName(part.sheetName, 2))))
            return fail(QStringLiteral("创建导出表格失败：\n%1").arg(path));
        const int head = m_info.headRows;
        const int tail = m_info.tailRows;
        if (head > 0) {
            const Xlsx::CellRange block(sheet.firstRow, sheet.firstCol, sheet.firstRow + head - 1, sheet.lastCol);
            if (!target.writeRangeCopy(&source, block, 1, 1, true)) {
                qDebug() << "导出标题失败" << "headRows" << head << "colCount" << sheet.colCount;
                return fail(QStringLiteral("导出标题失败"));
            }
            m_worker->progress += head;
        }
        int at = head + 1;
        for (const RowTeam &run : part.rowTeams) {
            const Xlsx::CellRange block(run.first, sheet.firstCol, run.last, sheet.lastCol);
            if (!target.writeRangeCopy(&source, block, at, 1, true))
                return fail(QStringLiteral("导出【%1】【%2】(第%3行-%4行)失败")
                                .arg(source.m_baseName, part.sheetName, QString::number(run.first),
                                     QString::number(run.last)));
            at += run.count();
            m_worker->progress += run.count();
            reportLineProgress(m_worker, m_total);
        }
        if (tail > 0) {
            const Xlsx::CellRange block(sheet.lastRow - tail + 1, sheet.firstCol, sheet.lastRow, sheet.lastCol);
            if (!target.writeRangeCopy(&source, block, at, 1, true))
                return fail(QStringLiteral("导出表尾失败"));
            m_worker->progress += tail;
        }
        reportLineProgress(m_worker, m_total);
        return true;
    }

    Worker *m_worker;
    const QList<WorkBookInfo *> &m_books;
    qint64 m_total;
    TaskOutputs m_outputs;
    SplitInfo m_info;
    NameType m_nameType;
    SplitFields::SplitColumns m_columns;
    std::unique_ptr<SheetDoc> m_source;
    SplitGroups::BookGroups m_keys;
    bool m_failed = false;
};

} // namespace

void WorkerSplitSheetMultXlsx::slotToSplitSheetMult(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                    SplitInfo splitInfo, NameType nameType)
{
    progress = 0;
    lastProgress = 0;
    const QList<WorkBookInfo *> none;
    MultXlsxTask task(this, workBookList ? *workBookList : none, directory, splitInfo, nameType);
    if (task.run())
        finishTask(directory);
    if (!running)
        task.outputs().removeCreated();
}

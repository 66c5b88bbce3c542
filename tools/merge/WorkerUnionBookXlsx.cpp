#include "tools/merge/WorkerUnionBookXlsx.h"

#include "tools/merge/UnionBookNames.h"
#include "tools/merge/UnionSheetRules.h"
#include "workers/OutputReplace.h"
#include "workers/RowTeam.h"
#include "workers/SheetListLoop.h"

#include <SheetDoc.h>
#include <sheetdoc_list.h>
#include <sheetdoc_replace.h>

#include <QFile>

#include <memory>

namespace {

// A sheet with more used rows than this is copied in groups, values only.
constexpr int LargeSheetRows = 30000;

// One merge task. The output stays open for the whole task and is written once at its end (or, after a failure,
// with the sheets copied before it); what the user sees is the same as saving after every sheet.
class UnionBookXlsxTask
{
public:
    UnionBookXlsxTask(WorkerUnionBookXlsx *worker, const QList<WorkBookInfo *> &books, const QString &exportPath,
                      NameType nameType)
        : m_worker(worker)
        , m_loop(worker, books, true)
        , m_exportPath(exportPath)
        , m_nameType(nameType)
        , m_output(FileReplace::temporaryPath(exportPath), nullptr, Worker::csvCode, Worker::csvSplit)
    {
        // An old file of the output's name stays in place until the merged workbook is written whole.
        OutputReplace::replaceWhenSaved(m_output, exportPath);
        QObject::connect(&m_output, &SheetDoc::signExcelError, worker, &Worker::workerOnError);
        QObject::connect(&m_output, &SheetDoc::signExcelWarning, worker, &Worker::workerWarning);
    }

    // False after a failure, which has been reported.
    bool run()
    {
        std::unique_ptr<SheetDoc> source;
        const bool walked = m_loop.run(
            [&](const WorkBookInfo &, const SheetInfo &sheet) {
                return SheetListLoop::isChartSheet(sheet) ? copyChartSheet(*source, sheet) : copySheet(*source, sheet);
            },
            [&](const WorkBookInfo &book) {
                source = std::make_unique<SheetDoc>(book.filePath, nullptr, Worker::csvCode, Worker::csvSplit);
                QObject::connect(source.get(), &SheetDoc::signExcelError, m_worker, &Worker::workerOnError);
                QObject::connect(source.get(), &SheetDoc::signExcelWarning, m_worker, &Worker::workerWarning);
                return true;
            });
        if (!walked) {
            keepCopiedSheets();
            return false;
        }
        if (!m_worker->running)
            return true;
        return save(m_lastSheetName);
    }

    // A cancelled task removes the output only if it wrote it.
    void removeWrittenOutput()
    {
        if (m_written && QFile::remove(m_exportPath))
            emit m_worker->workerShowLog(QStringLiteral("已删除未完成的输出文件：") + m_exportPath);
    }

private:
    bool copySheet(SheetDoc &source, const SheetInfo &sheet)
    {
        if (!source.openSheet(sheet.index)) {
            emit m_worker->workerOnError(
                QStringLiteral("打开工作表失败：\n%1\n%2").arg(source.m_fileName, sheet.name));
            return false;
        }
        emit m_worker->workerShowLog(QStringLiteral("提取：%1 - %2").arg(source.m_baseName, sheet.name));
        const QString wanted = UnionBookNames::wantedName(m_nameType, source.m_baseName, sheet.name);
        m_lastSheetName = sheet.name;
        if (!m_output.m_xlsx) { // the output path names no xlsx workbook
            emit m_worker->workerOnError(QStringLiteral("m_xlsx未初始化"));
            return false;
        }

        bool copied = false;
        if (sheet.rowCount > LargeSheetRows) {
            copied = copyGrouped(source, sheet, wanted);
        } else if (sheet.firstRow == 1 && sheet.firstCol == 1 && sheet.lastRow == sheet.rowCount
                   && sheet.lastCol == sheet.colCount) {
            copied = m_output.addSheetCopy(&source, sheet.index, wanted);
            if (!copied)
                emit m_worker->workerOnError(
                    QStringLiteral("工作表拷贝失败：\n%1\n%2").arg(source.m_fileName, sheet.name));
            else
                m_loop.addRowsDone(sheet.rowCount);
        } else {
            const Xlsx::CellRange range(sheet.firstRow, sheet.firstCol, sheet.lastRow, sheet.lastCol);
            QString name;
            copied = m_output.addSheetForCopy(wanted, name)
                && m_output.writeRangeCopy(&source, range, 1, 1, true);
            if (copied)
                m_loop.addRowsDone(qint64(sheet.lastRow) - sheet.firstRow + 1);
        }
        if (copied)
            m_completeSheets = m_output.m_xlsx->sheetNames().size();
        return copied;
    }

    // A chart sheet comes whole, its chart reading the copies of the sheets it read.
    bool copyChartSheet(SheetDoc &source, const SheetInfo &sheet)
    {
        emit m_worker->workerShowLog(QStringLiteral("提取：%1 - %2").arg(source.m_baseName, sheet.name));
        const QString wanted = UnionBookNames::wantedName(m_nameType, source.m_baseName, sheet.name);
        m_lastSheetName = sheet.name;
        if (!m_output.addSheetCopy(&source, sheet.name, wanted)) {
            emit m_worker->workerOnError(QStringLiteral("工作表拷贝失败：\n%1\n%2").arg(source.m_fileName, sheet.name));
            return false;
        }
        m_completeSheets = m_output.m_xlsx->sheetNames().size();
        return true;
    }

    // Values only, in groups of rows, each under its own log line and progress step.
    bool copyGrouped(SheetDoc &source, const SheetInfo &sheet, const QString &wanted)
    {
        QString name;
        if (!m_output.addSheetForCopy(wanted, name))
            return false;
        const QList<RowTeam> groups = stagedRowGroups(sheet.firstRow, sheet.lastRow);
        emit m_worker->workerShowLog(QStringLiteral("分组个数：%1").arg(groups.size()));
        for (int i = 0; i < groups.size() && m_worker->running; ++i) {
            const RowTeam &group = groups.at(i);
            emit m_worker->workerShowLog(QStringLiteral("第%1组：%2 ~ %3").arg(i + 1).arg(group.first).arg(group.last));
            const Xlsx::CellRange range(group.first, sheet.firstCol, group.last, sheet.lastCol);
            if (!m_output.writeRangeCopy(&source, range, group.first - sheet.firstRow + 1, 1, false)) {
                emit m_worker->workerOnError(QStringLiteral("文件暂存失败：\n%1\n%2").arg(m_exportPath, sheet.name));
                return false;
            }
            m_loop.addRowsDone(group.last - group.first + 1);
        }
        return true;
    }

    // The first sheet becomes the active one, then the output is written.
    bool save(const QString &sheetName)
    {
        if (m_output.m_xlsx)
            m_output.m_xlsx->workbook()->setActiveSheet(0);
        if (!OutputReplace::save(m_output, m_worker,
                                                 QStringLiteral("文件保存失败：\n%1\n%2").arg(m_exportPath, sheetName)))
            return false;
        m_written = true;
        return true;
    }

    // After a failure the output holds the sheets copied before it: the sheet being copied is dropped.
    void keepCopiedSheets()
    {
        if (m_completeSheets == 0)
            return;
        const QStringList names = m_output.m_xlsx->sheetNames();
        if (names.size() > m_completeSheets)
            m_output.m_xlsx->deleteSheet(names.last());
        m_output.m_xlsx->workbook()->setActiveSheet(0);
        m_written = m_output.save();
    }

    WorkerUnionBookXlsx *m_worker;
    SheetListLoop m_loop;
    QString m_exportPath;
    NameType m_nameType;
    SheetDoc m_output;
    int m_completeSheets = 0;
    bool m_written = false;
    QString m_lastSheetName;
};

} // namespace

WorkerUnionBookXlsx::WorkerUnionBookXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerUnionBookXlsx::slotToUnionBook(const QList<WorkBookInfo *> *workBookList, QString filePathExport,
                                          NameType nameType)
{
    const QList<WorkBookInfo *> none;
    UnionBookXlsxTask task(this, workBookList ? *workBookList : none, filePathExport, nameType);
    const bool ran = task.run();
    SheetDocList::dropKept(); // what the listing kept and the task did not open (a sheet taken off the list)
    if (!ran)
        return;
    finishTask(filePathExport);
    if (!running)
        task.removeWrittenOutput();
}

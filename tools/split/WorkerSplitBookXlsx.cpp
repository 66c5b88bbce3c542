#include "tools/split/WorkerSplitBookXlsx.h"

#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitDriver.h"
#include "workers/RowTeam.h"
#include "workers/OutputReplace.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>

#include <QFileInfo>

#include <memory>

SplitBookOutput::SplitBookOutput(NameType nameType, const QString &baseName, const QString &sheetName)
{
    if (nameType == NameType::SheetName) {
        folders = QStringList{baseName};
        stem = sheetName;
    } else {
        stem = baseName + QLatin1Char('-') + sheetName;
    }
}

namespace {

// A sheet with more used rows than this is copied in groups, values only.
constexpr int LargeSheetRows = 30000;
const QString XlsxSuffix = QStringLiteral(".xlsx");

// One split task. Each output is built in memory and written once, when its sheet is copied.
class SplitBookXlsxTask
{
public:
    SplitBookXlsxTask(Worker *worker, const QList<WorkBookInfo *> &books, const QString &directory, NameType nameType)
        : m_worker(worker)
        , m_loop(worker, books, true)
        , m_outputs(directory, listedFilePaths(books))
        , m_nameType(nameType)
    {
    }

    // False after a reported failure.
    bool run()
    {
        return m_loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                          [this](const WorkBookInfo &book) {
                              m_source = newDocument(book.filePath);
                              return true;
                          },
                          [this](const WorkBookInfo &book) {
                              m_source.reset();
                              SplitDriver::nameChartSheets(m_worker, book);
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
        // Named with the workbook's other chart sheets once its sheets are split.
        if (SheetListLoop::isChartSheet(sheet))
            return true;
        if (!m_source->openSheet(sheet.index))
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(book.filePath, sheet.name));
        emit m_worker->workerShowLog(QStringLiteral("提取：%1 - %2").arg(m_source->m_fileName, sheet.name));

        const SplitBookOutput output(m_nameType, m_source->m_baseName, sheet.name);
        QString error;
        const QString path = m_outputs.claim(output.folders, output.stem, XlsxSuffix, &error);
        if (path.isEmpty())
            return fail(error);

        // Written beside the path: an old file there stays until the workbook is saved whole.
        std::unique_ptr<SheetDoc> target = newDocument(FileReplace::temporaryPath(path));
        OutputReplace::replaceWhenSaved(*target, path);
        const bool whole = sheet.firstRow == 1 && sheet.firstCol == 1 && sheet.lastRow == sheet.rowCount
            && sheet.lastCol == sheet.colCount;
        QString name;
        // A sheet named after a csv file may hold what no sheet name can.
        const QString wanted = validName(sheet.name, 2);
        if (sheet.rowCount > LargeSheetRows) {
            if (!target->addSheetForCopy(wanted, name) || !copyGrouped(*target, sheet, path))
                return false;
        } else if (whole) {
            if (!target->addSheetCopy(m_source.get(), sheet.index, wanted))
                return fail(QStringLiteral("工作表拷贝失败：\n%1\n%2\n%3").arg(book.filePath, sheet.name, path));
            // One sheet a file: chart sheets are named, not split (SplitDriver::nameChartSheets), whatever the format.
            target->leaveCopiedXlsChartSheets();
        } else {
            // The range lands at A1 with its formats and the merged areas inside it.
            const Xlsx::CellRange range(sheet.firstRow, sheet.firstCol, sheet.lastRow, sheet.lastCol);
            if (!target->addSheetForCopy(wanted, name) || !target->writeRangeCopy(m_source.get(), range, 1, 1, true))
                return false;
        }
        // A cancelled workbook takes no place.
        if (!m_worker->running)
            return true;
        if (!OutputReplace::save(*target, m_worker, QStringLiteral("文件暂存失败：\n%1\n%2").arg(path, sheet.name)))
            return false;
        m_outputs.recordCreated(path);
        if (sheet.rowCount <= LargeSheetRows)
            m_loop.addRowsDone(qint64(sheet.lastRow) - sheet.firstRow + 1);
        return true;
    }

    // Values in the output's body format, in groups of rows, each under its own log line and progress step; a
    // cancel stops after the group being copied.
    bool copyGrouped(SheetDoc &target, const SheetInfo &sheet, const QString &path)
    {
        const QList<RowTeam> groups = stagedRowGroups(sheet.firstRow, sheet.lastRow);
        emit m_worker->workerShowLog(QStringLiteral("分组个数：%1").arg(groups.size()));
        for (int g = 0; g < groups.size() && m_worker->running; ++g) {
            const RowTeam &group = groups.at(g);
            emit m_worker->workerShowLog(QStringLiteral("第%1组：%2 - %3").arg(g + 1).arg(group.first).arg(group.last));
            const Xlsx::CellRange range(group.first, sheet.firstCol, group.last, sheet.lastCol);
            if (!target.writeRangeCopy(m_source.get(), range, group.first - sheet.firstRow + 1, 1, false))
                return fail(QStringLiteral("文件暂存失败：\n%1\n%2").arg(path, sheet.name));
            m_loop.addRowsDone(group.count());
        }
        return true;
    }

    Worker *m_worker;
    SheetListLoop m_loop;
    TaskOutputs m_outputs;
    NameType m_nameType;
    std::unique_ptr<SheetDoc> m_source;
};

} // namespace

void WorkerSplitBookXlsx::slotToSplitBook(const QList<WorkBookInfo *> *workBookList, QString directory,
                                          NameType nameType)
{
    const QList<WorkBookInfo *> none;
    SplitBookXlsxTask task(this, workBookList ? *workBookList : none, directory, nameType);
    if (task.run())
        finishTask(directory);
    if (!running)
        task.outputs().removeCreated();
}

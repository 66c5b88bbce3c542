#include "tools/merge/WorkerUnionBookXlsx.h"

#include "tools/merge/UnionBookNames.h"

#include <SheetDoc.h>

#include <QFile>

namespace {

// A sheet with more used rows than this is copied in groups, values only.
constexpr int LargeSheetRows = 30000;
constexpr int GroupRows = 5000;
// The last group takes up to this many rows rather than leave a small group behind.
constexpr int LastGroupRows = 5500;

struct RowGroup
{
    int first;
    int last;
};

// Groups of 5000 rows over first..last, the last group holding up to 5500; none when last < first.
QList<RowGroup> rowGroups(int first, int last)
{
    QList<RowGroup> groups;
    int start = first;
    while (last - start > LastGroupRows - 1) {
        groups.append({start, start + GroupRows - 1});
        start += GroupRows;
    }
    if (last >= start)
        groups.append({start, last});
    return groups;
}

// The part of `merged` inside `range`; invalid when that part is a single cell or nothing.
Xlsx::CellRange clippedMerge(const Xlsx::CellRange &merged, const Xlsx::CellRange &range)
{
    const int top = qMax(merged.firstRow(), range.firstRow());
    const int bottom = qMin(merged.lastRow(), range.lastRow());
    const int left = qMax(merged.firstColumn(), range.firstColumn());
    const int right = qMin(merged.lastColumn(), range.lastColumn());
    if (top > bottom || left > right || (top == bottom && left == right))
        return Xlsx::CellRange();
    return Xlsx::CellRange(top, left, bottom, right);
}

// One merge task. The output stays open for the whole task and is written once at its end (or, after a failure,
// with the sheets copied before it); what the user sees is the same as saving after every sheet.
class UnionBookXlsxTask
{
public:
    UnionBookXlsxTask(WorkerUnionBookXlsx *worker, const QList<WorkBookInfo *> &books, const QString &exportPath,
                      NameType nameType)
        : m_worker(worker)
        , m_books(books)
        , m_exportPath(exportPath)
        , m_nameType(nameType)
        , m_output(exportPath, nullptr, Worker::csvCode, Worker::csvSplit)
    {
        QObject::connect(&m_output, &SheetDoc::signExcelError, worker, &Worker::workerOnError);
        for (const WorkBookInfo *book : books) {
            m_totalSheets += book->sheets.size();
            for (const SheetInfo &sheet : book->sheets)
                m_totalRows += qint64(sheet.lastRow) - sheet.firstRow + 1;
        }
    }

    // False after a failure, which has been reported.
    bool run()
    {
        for (const WorkBookInfo *book : m_books) {
            if (!m_worker->running)
                return true;
            if (book->sheets.isEmpty())
                continue;
            SheetDoc source(book->filePath, nullptr, Worker::csvCode, Worker::csvSplit);
            QObject::connect(&source, &SheetDoc::signExcelError, m_worker, &Worker::workerOnError);
            for (const SheetInfo &sheet : book->sheets) {
                if (!m_worker->running)
                    return true;
                if (!copySheet(source, sheet)) {
                    keepCopiedSheets();
                    return false;
                }
            }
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
        ++m_ordinal;
        emit m_worker->workerMessage(QStringLiteral("工作表 %1 / %2").arg(m_ordinal).arg(m_totalSheets));
        if (!source.openSheet(sheet.index)) {
            emit m_worker->workerOnError(
                QStringLiteral("打开工作表失败：\n%1\n%2").arg(source.m_fileName, sheet.name));
            return false;
        }
        emit m_worker->workerShowLog(QStringLiteral("提取：%1 - %2").arg(source.m_baseName, sheet.name));
        const QString wanted = UnionBookNames::wantedName(m_nameType, source.m_baseName, sheet.name);
        m_lastSheetName = sheet.name;

        bool copied = false;
        if (sheet.rowCount > LargeSheetRows)
            copied = copyGrouped(source, sheet, wanted);
        else if (sheet.firstRow == 1 && sheet.firstCol == 1 && sheet.lastRow == sheet.rowCount
                 && sheet.lastCol == sheet.colCount)
            copied = copyWhole(source, sheet, wanted);
        else
            copied = copyPart(source, sheet, wanted);
        if (copied)
            m_completeSheets = m_output.m_xlsx->sheetNames().size();
        return copied;
    }

    // Adds the output sheet for `wanted` and makes it current; false with the document's message.
    bool addOutputSheet(const QString &wanted)
    {
        if (!m_output.m_xlsx) { // the output path names no xlsx workbook
            emit m_worker->workerOnError(QStringLiteral("m_xlsx未初始化"));
            return false;
        }
        if (wanted.isEmpty()) {
            emit m_worker->workerOnError(QStringLiteral("未获取到原文件的工作表名"));
            return false;
        }
        const QString name = UnionBookNames::numberedName(wanted, m_output.m_xlsx->sheetNames());
        if (!m_output.m_xlsx->addSheet(name)) {
            emit m_worker->workerOnError(QStringLiteral("<%1>添加工作表<%2>失败").arg(m_output.m_filePath, name));
            return false;
        }
        m_target = m_output.m_xlsx->currentWorksheet();
        return m_target != nullptr;
    }

    bool copyWhole(SheetDoc &source, const SheetInfo &sheet, const QString &wanted)
    {
        if (!addOutputSheet(wanted))
            return false;
        const int rows = source.m_rows;
        const int cols = source.m_cols;
        if (!copyCells(source, Xlsx::CellRange(1, 1, rows, cols), 1, true)) {
            emit m_worker->workerOnError(
                QStringLiteral("工作表拷贝失败：\n%1\n%2").arg(source.m_fileName, sheet.name));
            return false;
        }
        for (const Xlsx::CellRange &merged : source.mergedCells())
            m_target->mergeCells(merged);
        copySizes(source, Xlsx::CellRange(1, 1, rows, cols), 1);
        addRowsCopied(sheet.rowCount);
        return true;
    }

    bool copyPart(SheetDoc &source, const SheetInfo &sheet, const QString &wanted)
    {
        if (!addOutputSheet(wanted))
            return false;
        const Xlsx::CellRange range(sheet.firstRow, sheet.firstCol, sheet.lastRow, sheet.lastCol);
        if (!copyCells(source, range, 1, true))
            return false;
        const int rowShift = 1 - range.firstRow();
        const int colShift = 1 - range.firstColumn();
        for (const Xlsx::CellRange &merged : source.mergedCells()) {
            const Xlsx::CellRange part = clippedMerge(merged, range);
            if (part.isValid())
                m_target->mergeCells(Xlsx::CellRange(part.firstRow() + rowShift, part.firstColumn() + colShift,
                                                     part.lastRow() + rowShift, part.lastColumn() + colShift));
        }
        copySizes(source, range, 1);
        addRowsCopied(qint64(sheet.lastRow) - sheet.firstRow + 1);
        return true;
    }

    // Values only, in groups of rows, each under its own log line and progress step.
    bool copyGrouped(SheetDoc &source, const SheetInfo &sheet, const QString &wanted)
    {
        if (!addOutputSheet(wanted))
            return false;
        const QList<RowGroup> groups = rowGroups(sheet.firstRow, sheet.lastRow);
        emit m_worker->workerShowLog(QStringLiteral("分组个数：%1").arg(groups.size()));
        for (int i = 0; i < groups.size() && m_worker->running; ++i) {
            const RowGroup &group = groups.at(i);
            emit m_worker->workerShowLog(QStringLiteral("第%1组：%2 ~ %3").arg(i + 1).arg(group.first).arg(group.last));
            const Xlsx::CellRange range(group.first, sheet.firstCol, group.last, sheet.lastCol);
            const int targetRow = group.first - sheet.firstRow + 1;
            if (!copyCells(source, range, targetRow, false)) {
                emit m_worker->workerOnError(QStringLiteral("文件暂存失败：\n%1\n%2").arg(m_exportPath, sheet.name));
                return false;
            }
            copySizes(source, range, targetRow);
            addRowsCopied(group.last - group.first + 1);
        }
        return true;
    }

    // Writes the cells of `range` from cell (targetRow, 1) on: with withFormat each cell's own format (cells
    // holding nothing are left out), otherwise every cell with the output's body format. Stops early, with
    // true, when the task is cancelled.
    bool copyCells(SheetDoc &source, const Xlsx::CellRange &range, int targetRow, bool withFormat)
    {
        const int rowShift = targetRow - range.firstRow();
        const int colShift = 1 - range.firstColumn();
        const bool xlsx = source.m_fileType == SheetDoc::XlsxType;
        for (int row = range.firstRow(); row <= range.lastRow(); ++row) {
            if (!m_worker->running)
                return true;
            for (int col = range.firstColumn(); col <= range.lastColumn(); ++col) {
                const int toRow = row + rowShift;
                const int toCol = col + colShift;
                bool written = true;
                if (xlsx) {
                    // The stored value, so a date keeps its exact serial number instead of passing through the
                    // local time zone; it keeps its date format with it. A values-only copy shows dates as dates.
                    const Xlsx::Cell *cell = source.m_xlsx->cellAt(row, col);
                    const QVariant value = !cell ? QVariant() : withFormat || !cell->isDateTime() ? cell->value()
                                                                                              : cell->readValue();
                    if (!withFormat) {
                        written = m_target->write(toRow, toCol, value, m_output.m_bodyFormat);
                    } else if (cell) {
                        // A blank cell keeps its own format (borders, fill) too.
                        const Xlsx::Format format = source.getCellFormat(row, col);
                        if (value.isValid())
                            written = m_target->write(toRow, toCol, value, format);
                        else if (format.isValid())
                            written = m_target->writeBlank(toRow, toCol, format);
                    }
                } else {
                    // xls and csv cells hold no format worth copying without a value.
                    const QVariant value = source.read(row, col, Qt::DisplayRole);
                    if (!withFormat)
                        written = m_target->write(toRow, toCol, value, m_output.m_bodyFormat);
                    else if (value.isValid())
                        written = m_target->write(toRow, toCol, value, source.getCellFormat(row, col));
                }
                if (!written) {
                    emit m_worker->workerOnError(QStringLiteral("写入单元格失败：第%1行第%2列").arg(toRow).arg(toCol));
                    return false;
                }
            }
        }
        return true;
    }

    // Row heights of the range's rows; column widths too when the range lands on the first row. Only sizes the
    // source sets are written: an xlsx row or column without a size of its own keeps the default one, and a
    // csv file has none.
    void copySizes(SheetDoc &source, const Xlsx::CellRange &range, int targetRow)
    {
        if (source.m_fileType == SheetDoc::CsvType)
            return;
        const bool xlsx = source.m_fileType == SheetDoc::XlsxType;
        const int rowShift = targetRow - range.firstRow();
        for (int row = range.firstRow(); row <= range.lastRow(); ++row)
            if (!xlsx || source.m_xlsx->rowHeight(row) > 0)
                m_target->setRowHeight(row + rowShift, source.rowHeight(row));
        if (targetRow != 1)
            return;
        for (int col = range.firstColumn(); col <= range.lastColumn(); ++col)
            if (!xlsx || source.m_xlsx->columnWidth(col) > 0)
                m_target->setColumnWidth(col - range.firstColumn() + 1, source.columnWidth(col));
    }

    void addRowsCopied(qint64 rows)
    {
        m_rowsCopied += rows;
        const qint64 total = qMax<qint64>(m_totalRows, 1);
        m_worker->updateProgress(int((m_rowsCopied * 100 + total - 1) / total));
    }

    // The first sheet becomes the active one, then the output is written.
    bool save(const QString &sheetName)
    {
        if (m_output.m_xlsx)
            m_output.m_xlsx->workbook()->setActiveSheet(0);
        if (!m_output.m_xlsx || !m_output.m_xlsx->save()) {
            emit m_worker->workerOnError(QStringLiteral("文件保存失败：\n%1\n%2").arg(m_exportPath, sheetName));
            return false;
        }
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
        m_written = m_output.m_xlsx->save();
    }

    WorkerUnionBookXlsx *m_worker;
    const QList<WorkBookInfo *> &m_books;
    QString m_exportPath;
    NameType m_nameType;
    SheetDoc m_output;
    Xlsx::Worksheet *m_target = nullptr;
    int m_totalSheets = 0;
    qint64 m_totalRows = 0;
    qint64 m_rowsCopied = 0;
    int m_ordinal = 0;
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
    if (!task.run())
        return;
    finishTask(filePathExport);
    if (!running)
        task.removeWrittenOutput();
}

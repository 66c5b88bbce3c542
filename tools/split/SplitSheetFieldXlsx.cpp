// The split by column values in normal mode: every listed sheet is read through SheetDoc, its data rows grouped by
// the texts of the split columns, and each group written with the sheet's head and tail rows into a workbook of its
// own (export mode 1) or into a sheet of one workbook per split sheet (export mode 2).
#include "tools/split/SplitSheetField.h"

#include "tools/split/SplitFields.h"
#include "tools/split/SplitObjects.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_cellcopy.h>

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

const QString XlsxSuffix = QStringLiteral(".xlsx");
// Merged data cells are made again only in sheets of at most this many rows.
constexpr int MergedRowsLimit = 30000;

class FieldXlsxTask
{
public:
    FieldXlsxTask(Worker *worker, const QList<WorkBookInfo *> &books, const QString &directory, const SplitInfo &info,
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
        return loop.run([this](const WorkBookInfo &book, const SheetInfo &sheet) { return splitSheet(book, sheet); },
                        [this](const WorkBookInfo &book) { return openBook(book); },
                        [this](const WorkBookInfo &) {
                            m_source.reset();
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

    bool openBook(const WorkBookInfo &book)
    {
        qDebug() << QString(66, QLatin1Char('*'));
        m_source = newDocument(book.filePath);
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_source->m_baseName));
        return true;
    }

    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        if (!m_worker->running)
            return true;
        qDebug() << QString(66, QLatin1Char('=')) << "拆分：" << sheet.name;
        QList<SplitGroups::Group> groups;
        const SplitGroups::Outcome grouped =
            SplitGroups::groupSheet(m_worker, m_columns, m_info, *m_source, SplitGroups::firstOfTask(m_books, book, sheet),
                                    sheet, QStringLiteral("未能匹配到要拆分的列标题，跳过"), groups);
        if (grouped != SplitGroups::Outcome::Grouped)
            return grouped == SplitGroups::Outcome::Skipped;
        SheetDoc *source = m_source.get();
        m_merges = std::make_unique<SplitGroups::ColumnMerges>(*source);
        const bool fewRows = sheet.lastRow - sheet.firstRow + 1 <= MergedRowsLimit;
        m_allMerges = fewRows ? source->mergedCells() : QList<Xlsx::CellRange>();

        m_sheetBook.reset();
        m_usedNames.clear();
        const bool severalSheets = book.sheets.size() > 1;
        SplitObjects objects(m_worker, *source, sheet.name);
        m_objects = &objects;
        for (int g = 0; g < groups.size() && m_worker->running; ++g) {
            if (!writePiece(sheet, groups.at(g), g + 1, severalSheets)) {
                m_objects = nullptr;
                return false;
            }
        }
        m_objects = nullptr;
        if (m_sheetBook && m_worker->running) {
            m_sheetBook->m_xlsx->selectSheet(0);
            if (!m_sheetBook->save())
                return fail(QStringLiteral("文件保存失败！\n") + m_sheetBookPath);
            m_outputs.recordCreated(m_sheetBookPath);
        }
        if (m_worker->running)
            objects.finish();
        m_sheetBook.reset();
        emit m_worker->workerShowLog(QStringLiteral("【%1】拆分完成").arg(sheet.name));
        return true;
    }

    bool writePiece(const SheetInfo &sheet, const SplitGroups::Group &group, int number, bool severalSheets)
    {
        const QString key = SplitFields::keyText(group.key);
        const QString base = m_source->m_baseName;
        QString error;
        if (m_info.exportMode == 2) {
            if (!m_sheetBook) {
                const SplitFields::OutputName name =
                    SplitFields::outputName(2, m_nameType, base, sheet.name, key, severalSheets);
                m_sheetBookPath = m_outputs.claim(name.folders, name.stem, XlsxSuffix, &error);
                if (m_sheetBookPath.isEmpty())
                    return fail(error);
                m_sheetBook = newDocument(m_sheetBookPath);
            }
            // Keys that clean to one sheet name, or differ only in letter case, still get sheets of their own.
            const QString name = uniqueName(validName(key, 2), m_usedNames);
            if (!m_sheetBook->m_xlsx || !m_sheetBook->m_xlsx->addSheet(name))
                return fail(QStringLiteral("创建导出工作表失败：\n") + m_sheetBookPath);
            return writeGroup(*m_sheetBook, m_sheetBookPath, name, sheet, group, number);
        }

        const SplitFields::OutputName name = SplitFields::outputName(1, m_nameType, base, sheet.name, key, severalSheets);
        const QString path = m_outputs.claim(name.folders, name.stem, XlsxSuffix, &error);
        if (path.isEmpty())
            return fail(error);
        std::unique_ptr<SheetDoc> target = newDocument(path);
        const QString sheetName = QStringLiteral("Sheet1");
        if (!target->m_xlsx || !target->m_xlsx->addSheet(sheetName))
            return fail(QStringLiteral("创建导出表格失败：\n") + path);
        if (!writeGroup(*target, path, sheetName, sheet, group, number))
            return false;
        if (!m_worker->running)
            return true;
        if (!target->save())
            return fail(QStringLiteral("文件保存失败！\n") + path);
        m_outputs.recordCreated(path);
        return true;
    }

    bool writeGroup(SheetDoc &target, const QString &path, const QString &sheetName, const SheetInfo &sheet,
                    const SplitGroups::Group &group, int number)
    {
        SheetDoc *source = m_source.get();
        const int head = m_info.headRows;
        const int tail = m_info.tailRows;
        if (head > 0) {
            const Xlsx::CellRange block(sheet.firstRow, sheet.firstCol, sheet.firstRow + head - 1, sheet.lastCol);
            if (!target.writeRangeCopy(source, block, 1, 1, true)) {
                qDebug() << "导出标题失败" << "headRows" << head << "colCount" << sheet.colCount;
                return fail(QStringLiteral("导出(第%1组)标题失败").arg(number)
                            + QStringLiteral("\n导出文件路径：【%1】").arg(path)
                            + QStringLiteral("\n导出工作表名：【%1】").arg(sheetName)
                            + QStringLiteral("\n区域：firstRow = %1,firstCol = %2,lastRow = %3,lastCol = %4")
                                  .arg(sheet.firstRow)
                                  .arg(sheet.firstCol)
                                  .arg(block.lastRow())
                                  .arg(sheet.lastCol));
            }
            m_objects->carry(block, SplitObjects::Along::Rows, 1, 1, &target, number);
            if (number == 1)
                m_worker->progress += head;
        }
        emit m_worker->workerShowLog(QStringLiteral("导出(第%1组)(行数：%2)(%3)")
                                         .arg(number)
                                         .arg(group.rows.size())
                                         .arg(group.key.join(QLatin1Char(';'))));
        Xlsx::Worksheet *out = target.m_xlsx->currentWorksheet();
        for (int k = 0; k < group.rows.size() && m_worker->running; ++k) {
            copyRow(out, sheet, group.rows.at(k), head + 1 + k);
            m_objects->carry(Xlsx::CellRange(group.rows.at(k), sheet.firstCol, group.rows.at(k), sheet.lastCol),
                             SplitObjects::Along::Rows, head + 1 + k, 1, &target, number);
            ++m_worker->progress;
            reportLineProgress(m_worker, m_total);
        }
        if (tail > 0) {
            const Xlsx::CellRange block(sheet.lastRow - tail + 1, sheet.firstCol, sheet.lastRow, sheet.lastCol);
            if (!target.writeRangeCopy(source, block, head + group.rows.size() + 1, 1, true))
                return fail(QStringLiteral("导出(第%1组)表尾失败").arg(number));
            m_objects->carry(block, SplitObjects::Along::Rows, head + group.rows.size() + 1, 1, &target, number);
            if (number == 1)
                m_worker->progress += tail;
        }
        mergeAgain(target, sheet, group);
        return true;
    }

    // One data row with its values, formats and height; an empty cell under the top of a merge one column wide
    // shows the merge's value.
    void copyRow(Xlsx::Worksheet *out, const SheetInfo &sheet, int row, int outRow)
    {
        SheetDoc *source = m_source.get();
        const Xlsx::Worksheet *in = source->m_fileType == SheetDoc::XlsxType ? source->currentWorksheet() : nullptr;
        const auto valueAt = [&](int r, int c) -> QVariant {
            if (!in)
                return source->read(r, c);
            const Xlsx::Cell *cell = in->cellAt(r, c);
            return cell ? cell->value() : QVariant();
        };
        for (int column = sheet.firstCol; column <= sheet.lastCol; ++column) {
            int valueRow = row;
            QVariant value = valueAt(row, column);
            const Xlsx::Format format = source->getCellFormat(row, column);
            if (SheetDoc::valueText(value).isEmpty()) {
                const Xlsx::CellRange merged = m_merges->mergeBelowTop(row, column);
                if (merged.isValid()) {
                    valueRow = merged.firstRow();
                    value = valueAt(valueRow, column);
                }
            }
            const int outColumn = column - sheet.firstCol + 1;
            // An xlsx cell goes as stored, of its own kind and with its date in the output's date system; a formula
            // without a stored result as its computed value.
            const Xlsx::Cell *cell = in ? in->cellAt(valueRow, column) : nullptr;
            if (cell && (value.isValid() || cell->hasFormula()))
                SheetDocCopy::writeCellCopy(*source, valueRow, column, out, outRow, outColumn, format);
            else if (value.isValid())
                out->write(outRow, outColumn, value, format);
            else if (format.isValid())
                out->writeBlank(outRow, outColumn, format);
        }
        double height = 0;
        if (source->m_fileType == SheetDoc::XlsxType)
            height = source->m_xlsx->rowHeight(row);
        else if (source->m_fileType == SheetDoc::XlsType)
            height = source->rowHeight(row);
        if (height > 0)
            out->setRowHeight(outRow, outRow, height);
        if (source->isRowHidden(row))
            out->setRowHidden(outRow, true);
    }

    // A merged range of the data rows is merged again when the group holds its top and bottom rows and more than
    // one of its rows; a range in a single row is not.
    void mergeAgain(SheetDoc &target, const SheetInfo &sheet, const SplitGroups::Group &group)
    {
        const QVector<int> &rows = group.rows;
        for (const Xlsx::CellRange &merged : qAsConst(m_allMerges)) {
            const auto top = std::lower_bound(rows.begin(), rows.end(), merged.firstRow());
            const auto end = std::upper_bound(rows.begin(), rows.end(), merged.lastRow());
            const int count = int(end - top);
            if (count < 2 || *top != merged.firstRow() || *(end - 1) != merged.lastRow())
                continue;
            const int firstColumn = qMax(merged.firstColumn(), sheet.firstCol) - sheet.firstCol + 1;
            const int lastColumn = qMin(merged.lastColumn(), sheet.lastCol) - sheet.firstCol + 1;
            if (lastColumn < firstColumn)
                continue;
            const int t = m_info.headRows + int(top - rows.begin()) + 1;
            target.m_xlsx->mergeCells(Xlsx::CellRange(t, firstColumn, t + count - 1, lastColumn), Xlsx::Format());
        }
    }

    Worker *m_worker;
    const QList<WorkBookInfo *> &m_books;
    qint64 m_total;
    TaskOutputs m_outputs;
    SplitInfo m_info;
    NameType m_nameType;
    SplitFields::SplitColumns m_columns;
    std::unique_ptr<SheetDoc> m_source;
    std::unique_ptr<SplitGroups::ColumnMerges> m_merges;
    QList<Xlsx::CellRange> m_allMerges;
    SplitObjects *m_objects = nullptr; // the sheet's, while it is split
    // Export mode 2: the workbook of the sheet being split, its path and the sheet names given in it.
    std::unique_ptr<SheetDoc> m_sheetBook;
    QString m_sheetBookPath;
    QStringList m_usedNames;
};

} // namespace

void WorkerSplitSheetFieldXlsx::slotToSplitSheetField(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                      SplitInfo spInfo, NameType nameType)
{
    progress = 0;
    lastProgress = 0;
    const QList<WorkBookInfo *> none;
    FieldXlsxTask task(this, workBookList ? *workBookList : none, directory, spInfo, nameType);
    if (task.run())
        finishTask(directory);
    if (!running)
        task.outputs().removeCreated();
}

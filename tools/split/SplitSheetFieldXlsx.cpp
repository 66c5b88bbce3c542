// The split by column values in normal mode: every listed sheet is read through SheetDoc, its data rows grouped by
// the texts of the split columns, and each group written with the sheet's head and tail rows into a workbook of its
// own (export mode 1) or into a sheet of one workbook per split sheet (export mode 2).
#include "tools/split/SplitSheetField.h"

#include "tools/split/SplitDriver.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_cellcopy.h>

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

// Merged data cells are made again only in sheets of at most this many rows.
constexpr int MergedRowsLimit = 30000;

class FieldXlsxTask : public SplitDriver::Keeping<SplitDriver::NormalTask, SplitGroups::KeySettings>
{
public:
    using Keeping::Keeping;

private:
    bool openBook(const WorkBookInfo &book) override
    {
        qDebug() << QString(66, QLatin1Char('*'));
        NormalTask::openBook(book);
        emit m_worker->workerShowLog(QStringLiteral("开始处理：【%1】").arg(m_source->m_baseName));
        return true;
    }

    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override
    {
        if (!m_worker->running)
            return true;
        qDebug() << QString(66, QLatin1Char('=')) << "拆分：" << sheet.name;
        QList<SplitGroups::Group> groups;
        const SplitGroups::Outcome grouped =
            SplitGroups::groupSheet(m_worker, m_set.columns, m_set.info, *m_source, SplitGroups::firstOfTask(m_books, book, sheet),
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
        m_objects = std::make_unique<SplitObjects>(m_worker, *source, sheet.name);
        for (int g = 0; g < groups.size() && m_worker->running; ++g) {
            if (!writePiece(sheet, groups.at(g), g + 1, severalSheets)) {
                m_objects.reset();
                return false;
            }
        }
        if (m_sheetBook && m_worker->running && !save(*m_sheetBook, m_sheetBookPath, QStringLiteral("文件保存失败！\n"))) {
            m_objects.reset();
            return false;
        }
        finishObjects(true);
        m_sheetBook.reset();
        // A cancelled sheet is not finished: the log ends with the cancel alone.
        if (m_worker->running)
            emit m_worker->workerShowLog(QStringLiteral("【%1】拆分完成").arg(sheet.name));
        return true;
    }

    bool writePiece(const SheetInfo &sheet, const SplitGroups::Group &group, int number, bool severalSheets)
    {
        const QString key = SplitFields::keyText(group.key);
        const QString base = m_source->m_baseName;
        if (m_set.info.exportMode == 2) {
            if (!m_sheetBook) {
                const SplitFields::OutputName name =
                    SplitFields::outputName(2, m_set.nameType, base, sheet.name, key, severalSheets);
                m_sheetBookPath = claim(name.folders, name.stem);
                if (m_sheetBookPath.isEmpty())
                    return false;
                m_sheetBook = newOutput(m_sheetBookPath);
            }
            // Keys that clean to one sheet name, or differ only in letter case, still get sheets of their own.
            const QString name = uniqueName(validName(key, 2), m_usedNames);
            if (!m_sheetBook->m_xlsx || !m_sheetBook->m_xlsx->addSheet(name))
                return fail(QStringLiteral("创建导出工作表失败：\n") + m_sheetBookPath);
            return writeGroup(*m_sheetBook, m_sheetBookPath, name, sheet, group, number);
        }

        const SplitFields::OutputName name = SplitFields::outputName(1, m_set.nameType, base, sheet.name, key, severalSheets);
        const QString path = claim(name.folders, name.stem);
        if (path.isEmpty())
            return false;
        std::unique_ptr<SheetDoc> target = newOutput(path);
        const QString sheetName = QStringLiteral("Sheet1");
        if (!target->m_xlsx || !target->m_xlsx->addSheet(sheetName))
            return fail(QStringLiteral("创建导出表格失败：\n") + path);
        if (!writeGroup(*target, path, sheetName, sheet, group, number))
            return false;
        return !m_worker->running || save(*target, path, QStringLiteral("文件保存失败！\n"), false);
    }

    // The group's piece: the head rows, each of its data rows on its own, the tail rows.
    bool writeGroup(SheetDoc &target, const QString &path, const QString &sheetName, const SheetInfo &sheet,
                    const SplitGroups::Group &group, int number)
    {
        QList<RowTeam> rows;
        rows.reserve(group.rows.size());
        for (const int row : group.rows)
            rows.append(RowTeam(row, row));
        SplitPlan::Piece piece =
            SplitPlan::framed(sheet, false, m_set.info.headRows, m_set.info.tailRows, rows, number);
        for (SplitPlan::Block &block : piece.blocks) {
            if (block.kind == SplitPlan::Block::Head)
                block.failure = QStringLiteral("导出(第%1组)标题失败").arg(number)
                    + QStringLiteral("\n导出文件路径：【%1】").arg(path)
                    + QStringLiteral("\n导出工作表名：【%1】").arg(sheetName)
                    + QStringLiteral("\n区域：firstRow = %1,firstCol = %2,lastRow = %3,lastCol = %4")
                          .arg(sheet.firstRow)
                          .arg(sheet.firstCol)
                          .arg(block.from.lastRow())
                          .arg(sheet.lastCol);
            else if (block.kind == SplitPlan::Block::Tail)
                block.failure = QStringLiteral("导出(第%1组)表尾失败").arg(number);
            else if (block.from.firstRow() == group.rows.first())
                block.log = QStringLiteral("导出(第%1组)(行数：%2)(%3)")
                                .arg(number)
                                .arg(group.rows.size())
                                .arg(group.key.join(QLatin1Char(';')));
        }
        m_sheet = sheet;
        if (!NormalTask::writePiece(target, piece, SplitObjects::Along::Rows))
            return false;
        mergeAgain(target, sheet, group);
        return true;
    }

    // Head and tail rows as ranges; each data row on its own, its empty cells under a merge's top filled.
    bool writeBlock(SheetDoc &target, const SplitPlan::Piece &piece, const SplitPlan::Block &block,
                    SplitObjects::Along along) override
    {
        if (block.kind != SplitPlan::Block::Data) {
            if (!NormalTask::writeBlock(target, piece, block, along))
                return false;
            // Head and tail rows count once, with the first group.
            if (piece.number == 1)
                m_worker->progress += block.from.rowCount();
            return true;
        }
        if (!m_worker->running)
            return true;
        copyRow(target.m_xlsx->currentWorksheet(), m_sheet, block.from.firstRow(), block.row);
        m_objects->carry(block.from, along, block.row, 1, &target, piece.number);
        ++m_worker->progress;
        reportLineProgress(m_worker, m_set.total);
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
            const int t = m_set.info.headRows + int(top - rows.begin()) + 1;
            target.m_xlsx->mergeCells(Xlsx::CellRange(t, firstColumn, t + count - 1, lastColumn), Xlsx::Format());
        }
    }

    std::unique_ptr<SplitGroups::ColumnMerges> m_merges;
    QList<Xlsx::CellRange> m_allMerges;
    SheetInfo m_sheet; // the listed sheet being split
    // Export mode 2: the workbook of the sheet being split, its path and the sheet names given in it.
    std::unique_ptr<SheetDoc> m_sheetBook;
    QString m_sheetBookPath;
    QStringList m_usedNames;
};

} // namespace

void WorkerSplitSheetFieldXlsx::slotToSplitSheetField(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                      SplitInfo spInfo, NameType nameType)
{
    SplitDriver::runXlsx<FieldXlsxTask>(this, workBookList, directory, SplitGroups::KeySettings(SplitDriver::listOf(workBookList), spInfo, nameType));
}

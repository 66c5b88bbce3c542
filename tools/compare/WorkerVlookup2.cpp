#include "tools/compare/WorkerVlookup2.h"
#include "Base/TablePage.h"
#include "Base/UnreadableFiles.h"

#include "tools/compare/VLookupMatch.h"
#include "workers/OutputReplace.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <sheetdoc_rows.h>

#include <QAxObject>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>
#include <memory>

namespace VLookup {

WorkerVlookup2::WorkerVlookup2(QObject *parent) : WorkerCom(parent) {}

void WorkerVlookup2::slotToLoadFile(SheetDoc *excel, GridStore *model, VLookup::VLookupInfo vLookupInfo, int table)
{
    emit workerShowLog(QStringLiteral("开始读取表%1数据").arg(table));
    // Rows past the last that holds data are formats only (a fill left at row 1048576): they are not read.
    const int rows = excel->lastValidRow();
    if (!model->insertRows(0, rows - 1)) {
        emit workerOnError(QStringLiteral("加载表格数据时发生错误：未能初始化行数，表格行数%1").arg(rows));
    }
    QSet<int> needed;
    for (const FilterInfo &filter : qAsConst(vLookupInfo.filters))
        needed.insert(vLookupInfo.keyColumn(filter, table) + 1);
    if (table == 2) {
        for (int column : qAsConst(vLookupInfo.refCols))
            needed.insert(column + 1);
    }
    QList<int> columns = needed.values();
    std::sort(columns.begin(), columns.end());
    // Table 2's cells bring their number formats along: a returned date or amount is written as its source shows
    // it (a date as a date, ¥ as ¥).
    std::unique_ptr<SheetRowReader> reader;
    QVector<SheetRowReader::Cell> read;
    if (table == 2 && !columns.isEmpty()) {
        reader.reset(new SheetRowReader(*excel));
        read.resize(columns.last());
    }
    for (int row = 2; row <= rows; ++row) {
        // 取消 ends the loading between rows; the page drops the half-filled model.
        if (!running)
            return;
        if (TestSeam::beforeLoadRow)
            TestSeam::beforeLoadRow(row - 2);
        if (reader)
            reader->read(row, read);
        for (int column : qAsConst(columns)) {
            // The model is not shown: its cells are filled without a notice each.
            GridCell *cell = model->item(row - 2, column - 1);
            if (!cell)
                continue;
            if (reader) {
                cell->value = read.at(column - 1).value;
                cell->setNumberFormat(read.at(column - 1).numberFormat);
            } else {
                cell->value = excel->read(row, column, Qt::DisplayRole);
            }
        }
        emit workerComplete(1);
    }
    emit workerFinished(QStringLiteral("读取表%1数据完成").arg(table));
}

void WorkerVlookup2::replaceWhenSaved(const QString &target, bool trashOld)
{
    m_target = target;
    m_trashOld = trashOld;
}

void WorkerVlookup2::slotToCompare(QAbstractItemModel *model1, QAbstractItemModel *model2, int firstRow, int lastRow,
                                   VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *link_team,
                                   QList<int> *m_table2_rows)
{
    compareGroup(this, model1, model2, firstRow, lastRow, vLookupInfo, link_team, m_table2_rows);
}

void WorkerVlookup2::slotToWriteBack(QString filePath, int sheetIndex, GridStore *model1, GridStore *model2,
                                     VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *row1_link_row2,
                                     QList<double> refColumnWidths)
{
    struct NewColumn
    {
        int refCol;
        int newCol;
        QString title;
    };
    QList<NewColumn> newColumns;
    for (int i = 0; i < vLookupInfo.refCols.size(); ++i) {
        const int refCol = vLookupInfo.refCols.at(i);
        newColumns.append({refCol, model1->columnCount() + 1 + i,
                           model2->headText(refCol) + QLatin1Char('-') + refTypeToString(vLookupInfo.refType)});
    }
    const QString result = m_target.isEmpty() ? filePath : m_target;
    const QString fileName = QFileInfo(result).fileName();

    if (!startExcel()) {
        quitExcel();
        return;
    }
    QAxObject *workBook = workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(filePath));
    if (!workBook) {
        emit workerOnError(QStringLiteral("打开工作簿失败：\n") + fileName + UnreadableFiles::reasonNote(filePath));
        quitExcel();
        return;
    }
    QAxObject *sheets = workBook->querySubObject("Sheets");
    if (!sheets) {
        emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + fileName);
        quitExcel();
        return;
    }
    QAxObject *sheet = sheets->querySubObject("Item(int)", sheetIndex + 1);
    if (!sheet) {
        emit workerOnError(QStringLiteral("打开工作表失败：\n") + fileName);
        quitExcel();
        return;
    }

    for (int i = 0; i < newColumns.size(); ++i) {
        const NewColumn &column = newColumns.at(i);
        if (QAxObject *cell = sheet->querySubObject("Cells(int, int)", 1, column.newCol)) {
            setValue(cell, column.title);
            delete cell;
        }
        setColumnWidth(sheet, column.newCol, refColumnWidths.value(i, 6));
    }

    const int rows = model1->rowCount();
    const QVector<QVector<int>> matches = matchesByRow(*row1_link_row2, rows);
    // On 取消 the workbook is closed unsaved: nothing half-written reaches the file.
    const auto closeUnsaved = [&] {
        QMutexLocker lock(&Worker::mutex);
        workBook->dynamicCall("Close(Variant)", 0);
        delete sheet;
        delete sheets;
        delete workBook;
    };
    for (int r = 0; r < rows; ++r) {
        if (!running) {
            closeUnsaved();
            quitExcel();
            return;
        }
        if (TestSeam::beforeWriteRow)
            TestSeam::beforeWriteRow(r);
        updateProgress((r + 1) * 100 / rows);
        for (const NewColumn &column : qAsConst(newColumns)) {
            QAxObject *cell = sheet->querySubObject("Cells(int, int)", r + 2, column.newCol);
            if (!cell)
                continue;
            const int refCol = column.refCol;
            const ReturnedValue returned = returnedValue(
                matches.at(r), vLookupInfo, [model2, refCol](int row) { return model2->data(row, refCol); },
                [model2, refCol](int row) { return TablePage::shownCellText(model2, row, refCol); });
            switch (returned.kind) {
            case ReturnedValue::NoMatch:
                setValue(cell, QVariant());
                break;
            case ReturnedValue::Copied:
            case ReturnedValue::Computed:
            case ReturnedValue::CopiedRed: {
                // An error value goes in as the error it names; setValue would keep its text a text.
                if (returned.error)
                    setComProperty(cell, "Value", returned.value);
                else
                    setValue(cell, returned.value);
                const QString format = returnedFormat(returned, model2, refCol);
                if (!format.isEmpty())
                    setComProperty(cell, "NumberFormat", format);
                if (returned.kind == ReturnedValue::CopiedRed)
                    setFontColor(cell, QColor(255, 0, 0));
                break;
            }
            case ReturnedValue::Unwritten:
                break;
            }
            delete cell;
        }
    }
    // Every cell of the new columns, titles included, is framed: the block's outer and inner borders at once.
    if (!newColumns.isEmpty()) {
        const Xlsx::CellRange block(1, newColumns.first().newCol, rows + 1, newColumns.last().newCol);
        if (QAxObject *range = getRange(sheet, block)) {
            setBorders(range);
            delete range;
        }
    }
    delete sheet;

    bool saved = false;
    QString reason;
    {
        QMutexLocker lock(&Worker::mutex);
        // A cancel is taken under the same lock: either it comes first and nothing is saved, or the save is
        // whole and the run reports it.
        if (!running) {
            workBook->dynamicCall("Close(Variant)", 0);
            delete sheets;
            delete workBook;
            lock.unlock();
            quitExcel();
            return;
        }
        saved = saveInPlace(workBook, filePath, &reason, fileName);
        workBook->dynamicCall("Close(Variant)", 0);
        delete sheets;
        delete workBook;
    }
    QString error;
    if (saved && !m_target.isEmpty() && !OutputReplace::commit(filePath, m_target, m_trashOld, &error)) {
        emit workerOnError(error);
        quitExcel();
        return;
    }
    if (!saved) {
        emit workerOnError(saveFailure(fileName, reason));
        quitExcel();
        return;
    }
    // The save is whole: the run reports it even when a cancel came after it (finishTask would be silent).
    const QString text = QStringLiteral("任务完成，导出位置：") + result;
    emit workerShowLog(text);
    emit workerFinished(text);
    quitExcel();
}

} // namespace VLookup

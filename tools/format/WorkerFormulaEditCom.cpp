/*
 * Writes formulas or texts into chosen cells of many workbooks through the office suite. The
 * workbook loop calls workOnSheet, which records the sheet's name and extent in a Place and hands
 * each table row to fillRow; that cuts the row's ranges to the sheet and passes them cell by cell
 * to fillCell. A false from fillCell travels up through fillRow with its text in `error` and
 * becomes loop.stop. Skipped cells and a stop by the user return true, since neither is a failure.
 */
#include "tools/format/WorkerFormulaEditCom.h"

#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <xlsxcellreference.h>

#include <QAxObject>
#include <QDebug>
#include <QFileInfo>

using WorkbookBatch::Verdict;

namespace {

// The first and last cell a range addresses on a sheet used up to (lastRow, lastColumn): a range reaching the
// sheet's limit ends at the used area, and a first line beyond the used area is counted back from the limit (so
// A1048576 is column A of the last used row). False when no cell of the sheet is left.
bool boundRange(const Xlsx::CellRange &range, int lastRow, int lastColumn, Xlsx::CellRange &bounded)
{
    // Only a range that touches the sheet's limit is cut to the used area. With 50 used rows,
    // B1:B1048576 ends at row 50, while B60:B70 stays as it is, so cells below the data can be
    // filled.
    const qint64 endRow = range.lastRow() >= Xlsx::MaxRows ? lastRow : range.lastRow();
    const qint64 endColumn = range.lastColumn() >= Xlsx::MaxColumns ? lastColumn : range.lastColumn();
    qint64 firstRow = range.firstRow();
    // Possible only for a range cut above, as otherwise its first row is not past its last. The
    // distance to the limit is kept: with 50 used rows, A1048575:A1048576 starts at 50 - 1 = 49
    // and covers rows 49-50.
    if (firstRow > endRow)
        firstRow = endRow - (Xlsx::MaxRows - range.firstRow());
    qint64 firstColumn = range.firstColumn();
    if (firstColumn > endColumn)
        firstColumn = endColumn - (Xlsx::MaxColumns - range.firstColumn());
    // A counted-back line below 1 lies off the sheet: the range holds none of its cells.
    if (endRow < firstRow || endColumn < firstColumn || firstRow < 1 || firstColumn < 1)
        return false;
    bounded = Xlsx::CellRange(int(firstRow), int(firstColumn), int(endRow), int(endColumn));
    return true;
}

// Goes by the type of the value as read, so a text that merely looks like a date does not count.
bool isDateOrTime(const QVariant &value)
{
    const int type = value.userType();
    return type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime;
}

} // namespace

WorkerFormulaEditCom::WorkerFormulaEditCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerFormulaEditCom::slotToFormulaEdit(QStringList filePathListImport, QStringList filePathListExport,
                                             QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                             QList<FormulaInfo> set, bool writeFormula)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    // Captures by reference, which holds because run() is called below while the slot's parameters
    // still exist.
    loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        Place place;
        place.baseName = QFileInfo(book.source).completeBaseName();
        place.sheetName = sheet->dynamicCall("Name").toString();
        getDataRange(sheet, place.lastRow, place.lastColumn);
        if (place.lastRow < 1 || place.lastColumn < 1) {
            loop.passBlankSheet(place.sheetName);
            return Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3")
                               .arg(place.sheetName, QString::number(place.lastRow),
                                    QString::number(place.lastColumn)));
        QString error;
        // Table rows apply in list order, and each cell is read afresh when its turn comes. A
        // later row therefore sees what an earlier one wrote: with ignoreAny set it skips the
        // cells just filled with text.
        for (const FormulaInfo &info : set) {
            if (!fillRow(sheet, place, info, writeFormula, error))
                return loop.stop(error);
        }
        return Verdict::Go;
    };
    loop.run();
}

bool WorkerFormulaEditCom::fillRow(QAxObject *sheet, const Place &place, const FormulaInfo &info, bool writeFormula,
                                   QString &error)
{
    for (const Xlsx::CellRange &range : info.rangeList) {
        Xlsx::CellRange bounded;
        // A range with no cell on this sheet is passed over; the row's other ranges still apply.
        if (!boundRange(range, place.lastRow, place.lastColumn, bounded))
            continue;
        for (int row = bounded.firstRow(); row <= bounded.lastRow() && running; ++row) {
            for (int column = bounded.firstColumn(); column <= bounded.lastColumn(); ++column) {
                if (!fillCell(sheet, place, info, writeFormula, row, column, error))
                    return false;
                // Leaves the column loop; the row loop then ends by its own condition.
                if (!running)
                    break;
            }
        }
    }
    return true;
}

bool WorkerFormulaEditCom::fillCell(QAxObject *sheet, const Place &place, const FormulaInfo &info, bool writeFormula,
                                    int row, int column, QString &error)
{
    // Upper case and without dollar signs, to match the relative address asked of the merged area
    // below.
    const QString address = Xlsx::CellReference(row, column).toString().toUpper();
    QAxObject *cell = sheet->querySubObject("Cells(int, int)", row, column);
    if (!cell)
        return true;
    // The common exit for skipped cells: it logs the line if there is one, frees the cell object
    // and returns true so that the task goes on.
    const auto leave = [cell](const QString &line, Worker *worker) {
        if (!line.isEmpty())
            emit worker->workerShowLog(line);
        delete cell;
        return true;
    };
    // A merged area holds its value in its top-left cell, so only that cell is handled. A range
    // over the merged B2:C3 is thus written once, at B2, and the other three cells are skipped.
    if (cell->property("MergeCells") == QVariant(true)) {
        QAxObject *area = cell->querySubObject("MergeArea");
        QAxObject *first = area ? area->querySubObject("Cells(int, int)", 1, 1) : nullptr;
        const QString firstAddress =
            first ? first->dynamicCall("Address(bool, bool)", false, false).toString().toUpper() : QString();
        // `first` is a child of `area` and is deleted with it, so its address is taken before
        // this.
        delete area;
        // Also true when the area could not be fetched: the empty address matches no cell, and the
        // cell is skipped.
        if (firstAddress != address) {
            qDebug().noquote() << QStringLiteral("跳过合并单元格：") + address;
            return leave(QString(), this);
        }
        if (info.ignoreSpan)
            return leave(QStringLiteral("跳过合并单元格：%1").arg(address), this);
        qDebug().noquote() << QStringLiteral("存在合并单元格：") + address;
    }

    // Both forms are kept: the date rule needs the value's type, the other rules look at its text.
    const QVariant value = getValue(cell);
    const QString text = variantToText(value);
    if (info.ignoreEmpty && text.isEmpty())
        return leave(QStringLiteral("跳过空白单元格：%1").arg(address), this);
    // Together with ignoreEmpty this skips every cell, since a text is either empty or not.
    if (info.ignoreAny && !text.isEmpty())
        return leave(QStringLiteral("跳过非空单元格：%1").arg(address), this);
    if (info.ignoreChs && hasChinese(text))
        return leave(QStringLiteral("跳过有汉字的单元格：%1").arg(address), this);
    if (info.ignoreNum && hasDigit(text))
        return leave(QStringLiteral("跳过有数字的单元格：%1").arg(address), this);
    if (info.ignoreDatetime && isDateOrTime(value))
        return leave(QStringLiteral("跳过有日期时间的单元格：%1").arg(address), this);

    // {列}{行} stands for the text just read (what getText gives).
    const FormulaText::Cell target{row, column, place.baseName, place.sheetName, text};
    QString expanded;
    // A row whose placeholders cannot be expanded ends the whole task, with the reason already in
    // `error`.
    if (!FormulaText::expand(info.formula, target, expanded, error)) {
        delete cell;
        return false;
    }

    // The row's own text decides: a formula only when it begins with "=". What a placeholder put in stays data,
    // whatever it begins with (a cell text "=SUM(B1:B3)", a file named "=1+2.xlsx").
    if (info.formula.startsWith(QLatin1Char('='))) {
        // " D7单元格填写公式 =B7+C7 成功" (or 失败), built in one buffer.
        const bool written = setFormula(cell, expanded, writeFormula);
        QString line;
        // The 12 is the fixed text: 1 leading space, 8 characters in the middle and 3 at the end.
        line.reserve(address.size() + expanded.size() + 12);
        line += QLatin1Char(' ');
        line += address;
        line += QStringLiteral("单元格填写公式 ");
        line += expanded;
        line += written ? QStringLiteral(" 成功") : QStringLiteral(" 失败");
        // A refused formula is only a warning; the function still returns true and the next cell
        // follows.
        if (written)
            emit workerShowLog(line);
        else
            emit workerWarning(line);
    } else if (expanded.isEmpty()) {
        // Clears the content only; the cell keeps its formatting.
        cell->dynamicCall("ClearContents()");
        emit workerShowLog(QStringLiteral("清空%1单元格").arg(address));
    } else {
        setValue(cell, expanded);
        emit workerShowLog(QStringLiteral("%1单元格填写内容 %2").arg(address, expanded));
    }
    delete cell;
    return true;
}

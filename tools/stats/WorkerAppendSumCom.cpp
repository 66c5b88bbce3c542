/*
 * Adds totals to the sheets of Excel workbooks through COM, either as a row of formulas below the
 * data or as a column to the right of it. The slot only sets up hooks on a ComLoop, which then
 * drives the workbooks and calls back for each chosen sheet. The sheet hook finds the extent of
 * the data, asks the settings whether totals are possible there, and passes the extent to totalRow
 * or totalColumn. Both format the new cells first and then write formulas, returning an empty
 * string for success or a message that stops the loop. A cancel shows in `running`, which the
 * writing loops test between cells.
 */
#include "tools/stats/WorkerAppendSumCom.h"

#include "workers/ValueArea.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <xlsxcellrange.h>

#include <QAxObject>
#include <QColor>

#include <memory>

using WorkbookBatch::Verdict;

namespace {

// Rows and columns count from 1: (2, 3, 10, 3) gives "C2:C10".
QString rangeText(int firstRow, int firstCol, int lastRow, int lastCol)
{
    return Xlsx::CellRange(firstRow, firstCol, lastRow, lastCol).toString();
}

QString cellText(int row, int col)
{
    return columnToLetters(col) + QString::number(row);
}

} // namespace

WorkerAppendSumCom::WorkerAppendSumCom(QObject *parent)
    : WorkerCom(parent)
{
}

// The hooks capture the local loop and value areas by reference, so both must live until run() has
// returned.
void WorkerAppendSumCom::slotToAppendSum(QStringList filePathListImport, QStringList filePathListExport,
                                         QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                         AppendSumInfo appendSumInfo)
{
    m_info = appendSumInfo;
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    // An overwritten workbook whose totals a cancel interrupted is closed unsaved: it stays as it was.
    loop.work = [this, &loop, isCover](WorkbookBatch::ComBook &book) {
        const Verdict verdict = loop.workSheetBySheet(book);
        // Only a Go for an overwritten workbook is turned into Skip on a cancel; with a separate
        // export, or after another verdict, the result of the sheets stands.
        return verdict == Verdict::Go && isCover && !running ? Verdict::Skip : verdict;
    };
    std::unique_ptr<FileValueAreas> values;
    loop.preCheck = [&values](WorkbookBatch::ComBook &book) {
        // Each workbook gets its own value areas, replacing those of the one before; the sheet
        // hook relies on them being there.
        values = std::make_unique<FileValueAreas>(book.working);
        return Verdict::Go;
    };
    loop.atEnd = [&values] { values.reset(); };
    loop.workOnSheet = [this, &loop, &values](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) {
        const QString sheetName = sheet->property("Name").toString();
        if (sheet->property("Visible").toInt() != -1) { // hidden or very hidden
            emit workerWarning(QStringLiteral("跳过隐藏的工作表【%1】").arg(sheetName));
            loop.passSheet(QStringLiteral("隐藏的工作表【%1】").arg(sheetName));
            return Verdict::Go;
        }
        int lastRow = 0;
        int lastCol = 0;
        getDataRange(sheet, lastRow, lastCol);
        // Formatted blanks beyond the last value are no data: the totals go right after the values.
        boundToValues(values.get(), number - 1, lastRow, lastCol);
        if (lastRow < 1 || lastCol < 1) {
            loop.passBlankSheet(sheetName);
            return Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3")
            .arg(sheetName, QString::number(lastRow), QString::number(lastCol)));
        // An xls sheet ends at row 65,536 and column IV.
        const bool xls = book.target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
        // Asked before anything is written, so a refused sheet stays untouched. It costs a warning
        // only: Go lets the loop carry on.
        const QString refusal = m_info.refusal(sheetName, lastRow, lastCol, xls ? 65536 : 1048576, xls ? 256 : 16384);
        if (!refusal.isEmpty()) {
            emit workerWarning(refusal);
            return Verdict::Go;
        }
        // Stays empty when appendType is neither 1 nor 2, so such a sheet passes as done with
        // nothing added.
        QString failure;
        if (m_info.appendType == 1)
            failure = totalRow(sheet, book.name, sheetName, lastRow, lastCol);
        else if (m_info.appendType == 2)
            failure = totalColumn(sheet, book.name, sheetName, lastRow, lastCol, values.get(), number - 1);
        return failure.isEmpty() ? Verdict::Go : loop.stop(failure);
    };
    loop.run();
}

// Returns an empty string on success. Failing borders or bold end in a message naming file, sheet
// and range, while the results of setting colour and alignment are not looked at. The parameter
// rangeText hides the function of that name in here.
QString WorkerAppendSumCom::formatTotals(QAxObject *range, const QString &what, const QString &fileName,
                                         const QString &sheetName, const QString &rangeText)
{
    const QString where = fileName + QLatin1Char('\n') + sheetName + QLatin1Char('\n') + rangeText;
    if (!setBorders(range))
        return QStringLiteral("设置合计%1边框样式失败：\n").arg(what) + where;
    if (m_info.bold && !setFontBold(range, true))
        return QStringLiteral("设置合计%1加粗样式失败：\n").arg(what) + where;
    setFontColor(range, QColor(m_info.color));
    setComProperty(range, "HorizontalAlignment", m_info.horAlign);
    setComProperty(range, "VerticalAlignment", m_info.verAlign);
    return QString();
}

// Fills the row right below the data. With data in rows 2 to 10 and a sum over column 3, cell C11
// gets a formula over C2:C10. The formatting spans columns 1 to lastCol, not just the columns with
// a total.
QString WorkerAppendSumCom::totalRow(QAxObject *sheet, const QString &fileName, const QString &sheetName,
                                     int lastRow, int lastCol)
{
    const int row = lastRow + 1;
    const QString text = rangeText(row, 1, row, lastCol);
    QAxObject *range = sheet->querySubObject("Range(const QString &)", text);
    const QString failure = range ? formatTotals(range, QStringLiteral("行"), fileName, sheetName, text)
                                  : QStringLiteral("设置合计行边框样式失败：\n") + fileName + QLatin1Char('\n')
                                        + sheetName + QLatin1Char('\n') + text;
    delete range;
    if (!failure.isEmpty())
        return failure;
    setRowHeight(sheet, row, 24.0);

    int minCol = 9999;
    QList<StatType> written;
    for (const StatInfo &stat : qAsConst(m_info.columnStats)) {
        // A cancel leaves the formulas written so far and still returns an empty string, as it is
        // no failure.
        if (!running)
            break;
        written.append(stat.type);
        minCol = qMin(minCol, stat.col);
        const QString formula = QStringLiteral("=%1(%2)").arg(StatInfo::funcName(stat.type),
                                                              rangeText(m_info.firstRow, stat.col, lastRow, stat.col));
        if (QAxObject *cell = sheet->querySubObject("Range(const QString &)", cellText(row, stat.col))) {
            setComProperty(cell, "Formula", formula);
            delete cell;
        }
    }
    // One label can only describe the row if all its totals are of one kind, and it needs a column
    // to the left of the first total. Sums in C and E put the label in B; a sum in C and an
    // average in E get none. Being left of the smallest column, it cannot overwrite a formula.
    if (!written.isEmpty() && minCol > 1 && written.count(written.first()) == written.size()) {
        if (QAxObject *label = sheet->querySubObject("Range(const QString &)", cellText(row, minCol - 1))) {
            setValue(label, StatInfo::typeName(written.first()));
            delete label;
        }
    }
    return QString();
}

// Fills the column right of the data, one formula per row from firstCol to lastCol. With firstCol
// 2 and lastCol 5, cell F4 gets a formula over B4:E4.
QString WorkerAppendSumCom::totalColumn(QAxObject *sheet, const QString &fileName, const QString &sheetName,
                                        int lastRow, int lastCol, FileValueAreas *values, int index)
{
    const int column = lastCol + 1;
    const int firstRow = qMax(1, m_info.firstRow);
    // Only rows holding data get a total: a lone value far below the table adds one row, not every row to it.
    QVector<int> rows;
    const Xlsx::CellRange block(firstRow, qMax(1, m_info.firstCol), lastRow, lastCol);
    // Without value areas, or when they cannot answer, every row from firstRow to lastRow gets a
    // total. The list is cleared first so that nothing the call left in it is counted twice.
    if (!values || !values->rowsWithValues(index, block, rows)) {
        rows.clear();
        for (int row = firstRow; row <= lastRow; ++row)
            rows.append(row);
    }
    // The label and the totals are formatted run by run of adjacent rows.
    QVector<int> lines = rows;
    // The label's row joins the formatting only; `rows` stays without it, so it gets no formula.
    if (m_info.firstRow > 1)
        lines.prepend(m_info.firstRow - 1);
    // Formatting whole runs saves COM calls compared with going cell by cell. With lastCol 5,
    // firstRow 2 and rows {2, 3, 4, 9}, the lines are {1, 2, 3, 4, 9} and the runs F1:F4 and F9.
    for (int k = 0; k < lines.size();) {
        int end = k;
        while (end + 1 < lines.size() && lines.at(end + 1) == lines.at(end) + 1)
            ++end;
        const QString text = rangeText(lines.at(k), column, lines.at(end), column);
        k = end + 1;
        QAxObject *range = sheet->querySubObject("Range(const QString &)", text);
        const QString failure = range ? formatTotals(range, QStringLiteral("列"), fileName, sheetName, text)
                                      : QStringLiteral("设置合计列边框样式失败：\n") + fileName + QLatin1Char('\n')
                                            + sheetName + QLatin1Char('\n') + text;
        delete range;
        if (!failure.isEmpty())
            return failure;
    }

    for (const int row : qAsConst(rows)) {
        if (!running)
            break;
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", cellText(row, column));
        if (!cell)
            continue;
        // A cell that already shows text keeps its content; only an empty one gets the formula.
        if (getText(cell).isEmpty()) {
            setComProperty(cell, "Formula",
                           QStringLiteral("=%1(%2)").arg(m_info.funcName, rangeText(row, m_info.firstCol, row, lastCol)));
        }
        delete cell;
    }
    // Data starting on row 1 leaves no row above it, hence no label.
    if (m_info.firstRow > 1) {
        if (QAxObject *label = sheet->querySubObject("Range(const QString &)", cellText(m_info.firstRow - 1, column))) {
            setValue(label, StatInfo::typeName(m_info.statType));
            delete label;
        }
    }
    // A title block that ends on the row above the label and on the last column spans the total column too.
    for (int row = 1; row <= m_info.firstRow - 2; ++row) {
        for (int col = 1; col <= lastCol; ++col) {
            QAxObject *cell = sheet->querySubObject("Cells(int, int)", row, col);
            if (!cell)
                continue;
            if (cell->property("MergeCells").toBool()) {
                QAxObject *area = cell->querySubObject("MergeArea");
                QAxObject *rows = area ? area->querySubObject("Rows") : nullptr;
                QAxObject *cols = area ? area->querySubObject("Columns") : nullptr;
                const int height = rows ? rows->property("Count").toInt() : 0;
                const int width = cols ? cols->property("Count").toInt() : 0;
                // Objects from querySubObject are children of the object asked, so these two must
                // go before the area, which would otherwise delete them first.
                delete rows;
                delete cols;
                delete area;
                // Every cell of a merged block reports the whole block, but only its top left cell
                // passes this test. With firstRow 4 and lastCol 5, a title over A1:E2 gives 1 + 2
                // = 3 and 1 + 5 - 1 = 5 at A1 and is merged anew as A1:F2; at B1 the second sum is
                // 6.
                if (row + height == m_info.firstRow - 1 && col + width - 1 == lastCol)
                    mergeCells(sheet, row, col, m_info.firstRow - 2, lastCol + 1);
            }
            delete cell;
        }
    }
    if (QAxObject *last = sheet->querySubObject("Columns(int)", lastCol)) {
        // The new column takes the width of the last data column plus two, so 8.5 becomes 10.5.
        const double width = last->property("ColumnWidth").toDouble();
        delete last;
        setColumnWidth(sheet, column, width + 2);
    }
    return QString();
}

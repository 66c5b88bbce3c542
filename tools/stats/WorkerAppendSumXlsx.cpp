#include "tools/stats/WorkerAppendSumXlsx.h"

#include "workers/ValueArea.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <officeformula.h>
#include <xlsxcellformula.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QColor>
#include <QRegularExpression>

using WorkbookBatch::Verdict;

namespace {

QString rangeText(int firstRow, int firstCol, int lastRow, int lastCol)
{
    return Xlsx::CellRange(firstRow, firstCol, lastRow, lastCol).toString();
}

Xlsx::Format formatOf(const AppendSumInfo &info)
{
    Xlsx::Format format;
    format.setFontSize(11);
    format.setFontBold(info.bold);
    format.setFontColor(QColor(info.color));
    format.setBorderStyle(Xlsx::Format::BorderThin);
    switch (info.horAlign) {
    case -4108: format.setHorizontalAlignment(Xlsx::Format::AlignHCenter); break;
    case -4131: format.setHorizontalAlignment(Xlsx::Format::AlignLeft); break;
    case -4152: format.setHorizontalAlignment(Xlsx::Format::AlignRight); break;
    case -4130: format.setHorizontalAlignment(Xlsx::Format::AlignHJustify); break;
    default: break;
    }
    switch (info.verAlign) {
    case -4108: format.setVerticalAlignment(Xlsx::Format::AlignVCenter); break;
    case -4160: format.setVerticalAlignment(Xlsx::Format::AlignTop); break;
    case -4107: format.setVerticalAlignment(Xlsx::Format::AlignBottom); break;
    case -4130: format.setVerticalAlignment(Xlsx::Format::AlignVJustify); break;
    default: break;
    }
    return format;
}

} // namespace

WorkerAppendSumXlsx::WorkerAppendSumXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerAppendSumXlsx::slotToAppendSum(QStringList filePathListImport, QStringList filePathListExport,
                                          QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                          AppendSumInfo appendSumInfo)
{
    m_info = appendSumInfo;
    totalFormat = formatOf(m_info);
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    // Opening a sheet makes it the active one: the first chosen sheet becomes active only when it exists, else the
    // workbook keeps the sheet that was active.
    loop.work = [this, &loop, isCover](WorkbookBatch::XlsxBook &book) {
        Xlsx::Workbook *workbook = book.doc->m_xlsx ? book.doc->m_xlsx->workbook() : nullptr;
        const int before = workbook ? workbook->activeSheetIndex() : -1;
        const Verdict verdict = loop.workSheetBySheet(book);
        if (workbook && !book.chosen.isEmpty()) {
            const int first = book.chosen.first();
            workbook->setActiveSheet(first < book.sheetNames.size() ? first : before);
        }
        return verdict == Verdict::Go && isCover && !running ? Verdict::Skip : verdict;
    };
    loop.workOnSheet = [this, &loop](WorkbookBatch::XlsxBook &book, int index) {
        SheetDoc *doc = book.doc;
        const QString sheetName = doc->sheetName(index);
        // A hidden sheet is no table the user reads: both modes leave it as it is and say so.
        if (!doc->sheetVisible(index)) {
            emit workerWarning(QStringLiteral("跳过隐藏的工作表【%1】").arg(sheetName));
            loop.passSheet(QStringLiteral("隐藏的工作表【%1】").arg(sheetName));
            return Verdict::Go;
        }
        if (!doc->openSheet(index))
            return loop.stop(QStringLiteral("打开工作表失败：\n%1\n%2").arg(book.name, sheetName));
        // Formatted blanks beyond the last value are no data: the totals go right after the values.
        const ValueArea values = valueArea(*doc);
        const int lastRow = values.rows;
        const int lastCol = values.columns;
        if (values.isEmpty()) {
            loop.passBlankSheet(sheetName);
            return Verdict::Go;
        }
        const QString refusal = m_info.refusal(sheetName, lastRow, lastCol);
        if (!refusal.isEmpty()) {
            emit workerWarning(refusal);
            return Verdict::Go;
        }
        if (m_info.appendType == 1)
            totalRow(doc, lastRow);
        else if (m_info.appendType == 2)
            totalColumn(doc, lastRow, lastCol);
        return Verdict::Go;
    };
    loop.run();
}

void WorkerAppendSumXlsx::writeTotal(SheetDoc *doc, int row, int column, const QString &formula)
{
    // A text the parser refuses would make the file need repair. A typed name that is no function name ("A B")
    // can still parse as an expression around a call, which is not the total asked for.
    static const QRegularExpression functionName(QStringLiteral("^=[A-Za-z_][A-Za-z0-9_.]*\\("));
    if (!functionName.match(formula).hasMatch() || !Office::isValidFormula(formula)) {
        emit workerWarning(QStringLiteral(" %1单元格填写公式 %2 失败")
                               .arg(columnToLetters(column) + QString::number(row), formula));
        return;
    }
    Xlsx::Worksheet *sheet = doc->currentWorksheet();
    // Readers that take stored results see the totals, not zeros; a function the engine does not know stores none.
    const QVariant result = Office::formulaResult(formula, sheet, row, column);
    sheet->writeFormula(row, column, Xlsx::CellFormula(formula.mid(1)), totalFormat, result);
}

void WorkerAppendSumXlsx::totalRow(SheetDoc *doc, int lastRow)
{
    const int row = lastRow + 1;
    int minCol = 9999;
    QList<StatType> written;
    for (const StatInfo &stat : qAsConst(m_info.columnStats)) {
        if (!running)
            break;
        written.append(stat.type);
        minCol = qMin(minCol, stat.col);
        writeTotal(doc, row, stat.col,
                   QStringLiteral("=%1(%2)").arg(StatInfo::funcName(stat.type),
                                                 rangeText(m_info.firstRow, stat.col, lastRow, stat.col)));
    }
    doc->setRowHeight(row, 24);
    if (!written.isEmpty() && minCol > 1 && written.count(written.first()) == written.size())
        doc->write(row, minCol - 1, StatInfo::typeName(written.first()), totalFormat);
}

void WorkerAppendSumXlsx::totalColumn(SheetDoc *doc, int lastRow, int lastCol)
{
    const int column = lastCol + 1;
    const QList<Xlsx::CellRange> merged = doc->mergedCells();
    // Only rows holding data get a total: a lone value far below the table adds one row, not every row to it.
    const Xlsx::CellRange block(qMax(1, m_info.firstRow), qMax(1, m_info.firstCol), lastRow, lastCol);
    for (const int row : rowsWithValues(*doc, block)) {
        if (!running)
            break;
        if (doc->readText(row, column).isEmpty())
            writeTotal(doc, row, column,
                       QStringLiteral("=%1(%2)").arg(m_info.funcName, rangeText(row, m_info.firstCol, row, lastCol)));
    }
    if (m_info.firstRow > 1) {
        doc->write(m_info.firstRow - 1, column, StatInfo::typeName(m_info.statType), totalFormat);
        // The title above the label that ends on the last column spans the total column too.
        const int titleRow = m_info.firstRow - 2;
        for (const Xlsx::CellRange &range : merged) {
            if (range.lastRow() != titleRow || range.lastColumn() != lastCol)
                continue;
            const Xlsx::Format format = doc->getCellFormat(range.firstRow(), range.firstColumn());
            Xlsx::Worksheet *sheet = doc->currentWorksheet();
            sheet->unmergeCells(range);
            sheet->mergeCells(Xlsx::CellRange(range.firstRow(), range.firstColumn(), titleRow, lastCol + 1), format);
            break;
        }
    }
    doc->setColumnWidth(column, doc->columnWidth(lastCol));
}

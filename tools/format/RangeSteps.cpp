/*
 * Links the range boxes of the dialogs to the work on a sheet. A box's text is parsed into a list
 * of ranges, or refused with a message; later the worker cuts each range of that list to the
 * sheet's used area and hands the resulting range object to the tool's callback. The callback's
 * verdict decides whether the next range follows. Nothing is kept between calls.
 */
#include "tools/format/RangeSteps.h"

#include "dialogs/Prompt.h"
#include "workers/CellRangeText.h"
#include "workers/ValueArea.h"
#include "workers/WorkerCom.h"

#include <QAxObject>
#include <QLineEdit>

#include <algorithm>

namespace RangeSteps {

void prepareRangeBox(QLineEdit *box, const QList<Xlsx::CellRange> &ranges)
{
    box->setClearButtonEnabled(true);
    box->setPlaceholderText(QStringLiteral("什么都不填代表不限制范围"));
    if (!ranges.isEmpty())
        box->setText(rangeListToString(ranges));
}

bool readRangeBox(QWidget *dialog, const QString &text, QList<Xlsx::CellRange> &ranges)
{
    if (text.isEmpty()) {
        ranges = {wholeSheetRange};
        return true;
    }
    // An empty list is the sign of a text that does not parse. The caller's ranges are assigned
    // only after this check, so a refusal leaves them as they were.
    const QList<Xlsx::CellRange> parsed = parseRangeList(text);
    if (parsed.isEmpty()) {
        Prompt::information(dialog, QStringLiteral("提示"), rangeRefusal(text));
        return false;
    }
    ranges = parsed;
    return true;
}

Xlsx::CellRange boundToUsed(const Xlsx::CellRange &range, int lastRow, int lastColumn, bool raiseFirst)
{
    // With a used area of 6 rows and 5 columns, A1:B10 becomes A1:B6. D8:D9 becomes rows 8 to 6, a
    // row count of 6 - 8 + 1 = -1, which callers read as nothing left.
    const int firstRow = raiseFirst ? std::max(range.firstRow(), 1) : range.firstRow();
    const int firstColumn = raiseFirst ? std::max(range.firstColumn(), 1) : range.firstColumn();
    return Xlsx::CellRange(firstRow, firstColumn, std::min(range.lastRow(), lastRow),
                           std::min(range.lastColumn(), lastColumn));
}

WorkbookBatch::Verdict forEachRangeCom(WorkbookBatch::ComLoop &loop, QAxObject *sheet, const QList<Xlsx::CellRange> &ranges,
                                       const std::function<WorkbookBatch::Verdict(QAxObject *range,
                                                                                  const Xlsx::CellRange &bounded)>
                                           &apply)
{
    return forEachRangeCom(loop, sheet, ranges, nullptr, -1, apply);
}

WorkbookBatch::Verdict forEachRangeCom(WorkbookBatch::ComLoop &loop, QAxObject *sheet, const QList<Xlsx::CellRange> &ranges,
                                       FileValueAreas *values, int sheetIndex,
                                       const std::function<WorkbookBatch::Verdict(QAxObject *range,
                                                                                  const Xlsx::CellRange &bounded)>
                                           &apply)
{
    using WorkbookBatch::Verdict;
    WorkerCom *worker = loop.worker();
    const QString sheetName = sheet->dynamicCall("Name").toString();
    int lastRow = 0;
    int lastColumn = 0;
    worker->getDataRange(sheet, lastRow, lastColumn);
    // Has to come before the blank check and the log line, as both use the bounded size.
    boundToValues(values, sheetIndex, lastRow, lastColumn);
    if (lastRow < 1 || lastColumn < 1) {
        loop.passBlankSheet(sheetName);
        return Verdict::Go;
    }
    emit worker->workerShowLog(
        QStringLiteral("【%1】总行数：%2，总列数：%3").arg(sheetName, QString::number(lastRow), QString::number(lastColumn)));

    const QList<Xlsx::CellRange> chosen = ranges.isEmpty() ? QList<Xlsx::CellRange>{wholeSheetRange} : ranges;
    for (const Xlsx::CellRange &range : chosen) {
        // A cancelled task leaves the loop with Go, not with a stop message; ranges already
        // handled stay handled.
        if (!worker->running)
            break;
        // Tested on the range as entered: after the cut, reversed bounds only mean that it lies
        // outside the used area, which is no error.
        if (range.firstRow() > range.lastRow() || range.firstColumn() > range.lastColumn())
            return loop.stop(QStringLiteral("输入的范围无效：\n") + rangeListToString(ranges));
        const Xlsx::CellRange bounded = boundToUsed(range, lastRow, lastColumn);
        if (bounded.rowCount() < 1 || bounded.columnCount() < 1)
            continue;
        QAxObject *object = worker->getRange(sheet, bounded);
        if (!object)
            return loop.stop(QStringLiteral("获取单元格范围失败：\n") + bounded.toString());
        const Verdict verdict = apply(object, bounded);
        // Released before the verdict is looked at, so a stop does not leak it. The callback must
        // neither delete the object nor keep it.
        delete object;
        if (verdict != Verdict::Go)
            return verdict;
    }
    return Verdict::Go;
}

} // namespace RangeSteps

/*
 * Finds the areas of rows that lie between a start rule and an end rule, and derives from each
 * area what the split writes. The guards worthSplitting and validRange warn through the worker and
 * return false, scan does the search over texts supplied by a callback, and report tells the
 * outcome. The other functions turn an area and its 1-based number into file stems, sheet names
 * and a SplitPlan piece. Nothing is kept between calls.
 */
#include "tools/split/BeginEndInfo.h"

#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <SheetDoc.h>

QString BeginEndInfo::toString() const
{
    // Each part fills its own placeholders before the parts are joined, so a keyword that contains
    // %1 stays as typed. An export mode other than 1 is described as the many-sheets one.
    return QStringLiteral("起始行定位条件：%1列的文字%2%3").arg(columnToLetters(beginIndex), operTypeText(beginLogic), beginKeyword)
        + QStringLiteral(" 结束行定位条件：%1列的文字%2%3").arg(columnToLetters(endIndex), operTypeText(endLogic), endKeyword)
        + QStringLiteral(" 分析合并单元格：%1").arg(analyseMerged ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(" 导出模式：%1").arg(exportMode == 1 ? QStringLiteral("一薄一表") : QStringLiteral("一薄多表"));
}

namespace SplitAreas {

bool meets(const QString &text, OperType logic, const QString &keyword)
{
    switch (logic) {
    case OperType::Equal:
    case OperType::NotEqual:
    case OperType::Contains:
    case OperType::StartsWith:
    case OperType::EndsWith:
        return matchesText(text, logic, keyword);
    default:
        return false;
    }
}

QList<RowTeam> scan(const std::function<QString(int row, int column)> &text, int firstRow, int lastRow,
                    int lastStartRow, const BeginEndInfo &set, bool *startFound)
{
    QList<RowTeam> areas;
    *startFound = false;
    // With rows 2 to 10, a start at row 2 and the end rule met at rows 5 and 6 only, row 7 closes
    // the area {2, 6} and is the next row tested as a start.
    int r = firstRow;
    while (r <= lastStartRow) {
        if (!meets(text(r, set.beginIndex), set.beginLogic, set.beginKeyword)) {
            ++r;
            continue;
        }
        *startFound = true;
        // A start on the last row sets startFound but makes no area, since the end must lie below
        // the start.
        if (r == lastRow)
            break;
        bool endSeen = false;
        int resume = -1;
        for (int i = r + 1; i <= lastRow; ++i) {
            if (meets(text(i, set.endIndex), set.endLogic, set.endKeyword)) {
                endSeen = true;
                // A run of end rows that reaches the last row has no following row to close it, so
                // it is closed here.
                if (i == lastRow) {
                    areas.append({r, lastRow});
                    return areas;
                }
            } else if (endSeen) {
                // Row i is the first one past the unbroken run, so the area ends one row above it.
                areas.append({r, i - 1});
                // The row that ended the area may start the next one.
                resume = i;
                break;
            }
        }
        // No row below this start meets the end rule, so none below a later start does: each row is read once.
        if (resume < 0)
            break;
        r = resume;
    }
    return areas;
}

bool validRange(Worker *worker, int firstRow, int lastRow, const BeginEndInfo &set)
{
    // A range of a single row passes; only reversed rows or a column below 1 are refused.
    if (set.beginIndex >= 1 && set.endIndex >= 1 && firstRow <= lastRow)
        return true;
    emit worker->workerWarning(QStringLiteral("firstRow = %1, lastRow = %2, col1 = %3, col2 = %4")
                                   .arg(firstRow).arg(lastRow).arg(set.beginIndex).arg(set.endIndex));
    return false;
}

void report(Worker *worker, const QList<RowTeam> &areas, bool startFound)
{
    if (!startFound) {
        emit worker->workerWarning(QStringLiteral("没有定位到起始行"));
        return;
    }
    // A start without an end below it gives a count of 0 here, not the warning above.
    emit worker->workerShowLog(QStringLiteral("分组个数：%1").arg(areas.size()));
    for (int k = 0; k < areas.size(); ++k)
        emit worker->workerShowLog(QStringLiteral("分组：(第%1组)(%2行~%3行)(共%4行)")
                                       .arg(k + 1).arg(areas.at(k).first).arg(areas.at(k).last).arg(areas.at(k).count()));
}

bool worthSplitting(Worker *worker, const SheetInfo &sheet, const BeginEndInfo &set)
{
    const int rows = sheet.lastRow - sheet.firstRow + 1;
    // Both ends count: rows 2 to 5 make 4 and pass, rows 2 to 4 make 3 and are skipped.
    if (rows < 4) {
        // SplitDriver::Closing recognises skipped sheets by the word 跳过 in the warning, so the
        // word must stay in both texts here.
        emit worker->workerWarning(QStringLiteral("【%1】总行数：%2，不足以拆分，跳过").arg(sheet.name, QString::number(rows)));
        return false;
    }
    if (sheet.lastCol < set.beginIndex || sheet.lastCol < set.endIndex) {
        emit worker->workerWarning(QStringLiteral("【%1】总列数：%2，小于定位的列编号，跳过")
            .arg(sheet.name, QString::number(sheet.lastCol)));
        return false;
    }
    return true;
}

QString areaStem(const QString &base, const QString &sheet, bool severalSheets, int area)
{
    return bookStem(base, sheet, severalSheets) + QStringLiteral("-%1").arg(area);
}

QString bookStem(const QString &base, const QString &sheet, bool severalSheets)
{
    // Base "A" and sheet "B" give "A-B" when there are several sheets, else "A"; areaStem then
    // makes "A-B-3" or "A-3" for area 3.
    return severalSheets ? base + QLatin1Char('-') + validName(sheet, 1) : base;
}

QStringList areaSheetNames(const QString &sheet, int areas)
{
    QStringList names;
    for (int k = 1; k <= areas; ++k)
        names << SheetDoc::sheetNameWithSuffix(sheet, QStringLiteral("-%1").arg(k));
    return names;
}

Xlsx::CellRange areaBlock(const SheetInfo &sheet, const RowTeam &area)
{
    return Xlsx::CellRange(area.first, sheet.firstCol, area.last, sheet.lastCol);
}

QString copyFailure(int k, const Xlsx::CellRange &block)
{
    return QStringLiteral("导出(第%1组)(%2)失败！").arg(k).arg(block.toString());
}

SplitPlan::Piece areaPiece(const SheetInfo &sheet, const RowTeam &area, int k)
{
    SplitPlan::Piece piece = SplitPlan::framed(sheet, false, 0, 0, {area}, k);
    // The log and failure texts are set on the first block only, so this relies on framed
    // returning a block for the one area given.
    SplitPlan::Block &block = piece.blocks.first();
    block.log = QStringLiteral("导出(第%1组)(行数：%2)").arg(k).arg(area.count());
    block.failure = copyFailure(k, block.from);
    return piece;
}

} // namespace SplitAreas

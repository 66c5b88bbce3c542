#pragma once
// The rules of the split at start and end markers ("按行区域拆分"): an area of rows begins at a row whose text in
// one column meets the start rule and runs down through the first unbroken run of rows, below it, whose text in
// another column meets the end rule. With the rules travel the merged-cell choice and the export mode.
#include "tools/split/SplitPlan.h"
#include "workers/OperType.h"
#include "workers/WorkBookInfo.h"
#include "workers/RowTeam.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

class Worker;

struct BeginEndInfo
{
    int beginIndex = 1;
    int endIndex = 2;
    OperType beginLogic = OperType::Equal;
    OperType endLogic = OperType::Equal;
    QString beginKeyword;
    QString endKeyword;
    // A tested cell inside a merged area reads as the area's top-left cell.
    bool analyseMerged = true;
    // 1: a workbook per area ("一簿一表"); 2: a workbook per split sheet, a sheet per area ("一簿多表").
    int exportMode = 1;

    // The one line that describes the rules (written to the debug stream when they are accepted).
    QString toString() const;
};

Q_DECLARE_METATYPE(BeginEndInfo)

namespace SplitAreas {

// Whether a cell's text meets a rule: 等于, 包含, 开头是, 结尾是, 不等于 (an empty keyword: blank, not blank); any
// other comparison never.
bool meets(const QString &text, OperType logic, const QString &keyword);

// The areas over rows firstRow..lastRow, the cells read through `text`(row, column). Rows up to lastStartRow are
// tested as start rows; `startFound` tells whether any row met the start rule.
QList<RowTeam> scan(const std::function<QString(int row, int column)> &text, int firstRow, int lastRow,
                    int lastStartRow, const BeginEndInfo &set, bool *startFound);

// The guard before a scan: the columns must be 1 or more and the rows not reversed; else the worker warns and the
// result is false.
bool validRange(Worker *worker, int firstRow, int lastRow, const BeginEndInfo &set);

// What the locators tell about the areas found: "没有定位到起始行" when no start row was met, else the count and
// each area.
void report(Worker *worker, const QList<RowTeam> &areas, bool startFound);

// The skip rules before a sheet is located: fewer than 4 listed rows, or a rule's column beyond the listed ones;
// the worker warns and the result is false.
bool worthSplitting(Worker *worker, const SheetInfo &sheet, const BeginEndInfo &set);

// The output stems: of area k (export mode 1) and of a split sheet's workbook (export mode 2), by whether the
// workbook has several listed sheets.
QString areaStem(const QString &base, const QString &sheet, bool severalSheets, int area);
QString bookStem(const QString &base, const QString &sheet, bool severalSheets);
// The sheets of a split sheet's workbook: "<sheet>-<k>", shortened to fit a sheet name.
QStringList areaSheetNames(const QString &sheet, int areas);
// The block of area `area` within the listed columns.
Xlsx::CellRange areaBlock(const SheetInfo &sheet, const RowTeam &area);
// "导出(第k组)(A5:F20)失败！".
QString copyFailure(int k, const Xlsx::CellRange &block);
// The plan of area k: its block within the listed columns, logged "导出(第k组)(行数：n)", failing with copyFailure.
SplitPlan::Piece areaPiece(const SheetInfo &sheet, const RowTeam &area, int k);

} // namespace SplitAreas

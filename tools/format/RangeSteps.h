#pragma once
// What the range tools of this folder share (fonts and colours, clearing formulas): the range box of their
// dialogs, and the step that bounds every chosen range to a sheet's used area and hands it to the tool.
//
// A range box holds ranges joined by ";" ("A1:B10;D5", "F:G", "2:3"); an empty box stands for the whole sheet,
// so the list that reaches a worker is never empty.
#include "workers/WorkbookBatch.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QString>
#include <functional>

class FileValueAreas;
class QAxObject;
class QLineEdit;
class QWidget;

namespace RangeSteps {

// Prepares a range box: a clear button, the placeholder, and the list as text (the whole sheet shows empty).
void prepareRangeBox(QLineEdit *box, const QList<Xlsx::CellRange> &ranges);

// The ranges a box's text stands for: the whole sheet for an empty box. When a part does not parse, the box
// "提示" says so over `dialog` and the result is false.
bool readRangeBox(QWidget *dialog, const QString &text, QList<Xlsx::CellRange> &ranges);

// A range cut at the used area's last row and column. Its first row and column stay, or are raised to 1 with
// `raiseFirst`. The result has no rows or columns (rowCount() or columnCount() below 1) when nothing is left.
Xlsx::CellRange boundToUsed(const Xlsx::CellRange &range, int lastRow, int lastColumn, bool raiseFirst = false);

// Call mode, one fetched sheet: measures its used area ("跳过空白的工作表【name】" for an empty one, else the size
// log line), then, while the task runs, for each range in order: an invalid range stops the task with
// "输入的范围无效：\n" and the list's text (through `loop`, as every failure here); the range is bounded to the used area and skipped when nothing is
// left; its range object ("获取单元格范围失败：\n" and the bounded range when there is none) goes to `apply`,
// and is released after it. An empty list stands for the whole sheet.
WorkbookBatch::Verdict forEachRangeCom(WorkbookBatch::ComLoop &loop, QAxObject *sheet, const QList<Xlsx::CellRange> &ranges,
                                       const std::function<WorkbookBatch::Verdict(QAxObject *range,
                                                                                  const Xlsx::CellRange &bounded)>
                                           &apply);
// The same with the used size bounded by the value area of the sheet at `sheetIndex` (0-based) in `values`,
// read from the workbook's file: formatted blanks beyond the last value are left alone.
WorkbookBatch::Verdict forEachRangeCom(WorkbookBatch::ComLoop &loop, QAxObject *sheet, const QList<Xlsx::CellRange> &ranges,
                                       FileValueAreas *values, int sheetIndex,
                                       const std::function<WorkbookBatch::Verdict(QAxObject *range,
                                                                                  const Xlsx::CellRange &bounded)>
                                           &apply);

} // namespace RangeSteps

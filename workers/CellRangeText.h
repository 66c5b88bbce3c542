#pragma once
// Cell ranges as users type them: "A1:B10", "A5", "C:E" (whole columns), "1:5" (whole rows), several joined by
// ";", or nothing for the whole sheet.
#include <xlsxcellrange.h>

#include <QList>
#include <QString>

// The whole sheet of the xlsx format: rows 1..1048576, columns 1..16384.
extern const Xlsx::CellRange wholeSheetRange;

// The shortest text of a range: empty for the whole sheet, "C:E", "1:5", "C5" or "A1:B10".
QString rangeToString(int firstRow, int firstColumn, int lastRow, int lastColumn);
QString rangeToString(const Xlsx::CellRange &range);

// One range from user text (either case, blanks and full-width colon allowed); the empty text is the whole sheet;
// an invalid range for anything else.
Xlsx::CellRange parseCellRange(const QString &text);

// What a range box takes, for the refusal of a text that does not parse: the forms and the sheet's bounds.
extern const QString rangeFormatHint;
// The refusal of a range box's text that does not parse: "范围解析失败请检查：", the text, and what the box takes
// (rangeFormatHint, or without the list of ranges for a box taking one range).
QString rangeRefusal(const QString &text, bool severalRanges = true);

// Ranges joined with ";".
QString rangeListToString(const QList<Xlsx::CellRange> &ranges);
// Ranges separated by ";" (empty parts skipped); the empty list when any part is wrong.
QList<Xlsx::CellRange> parseRangeList(const QString &text);

#pragma once
// What both working modes of the merge-sheets tool share: the lines a sheet contributes, the skip rule, the
// numbering of repeated title keys, the source-label colours and the mapping of merged areas into the output.
//
// "Along" lines are the lines appended sheet after sheet (rows when stacking, columns side by side); "cross" lines
// are the lines lined up between sheets (columns when stacking, rows side by side).
#include "workers/WorkBookInfo.h"

#include <xlsxcellrange.h>

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class SheetDoc;
class Worker;

namespace UnionSheetRules {

constexpr int SideBySide = 1;
constexpr int Stacked = 2;

// The taken range of a listed sheet in along and cross lines.
struct SheetLines
{
    int alongFirst = 1;
    int alongLast = 0;
    int crossFirst = 1;
    int crossLast = 0;

    int crossCount() const { return crossLast - crossFirst + 1; }
};

SheetLines sheetLines(const SheetInfo &sheet, int direction);

// The warning of a sheet passed over because its along lines (alongFirst..alongLast, after any dropped titles) are
// no more than `threshold` title lines; empty when the sheet is taken. `name` names the sheet in the warning.
QString skipWarning(int direction, const QString &name, const SheetLines &lines, int threshold);

// The refusal of a sheet whose lines would end past the last line of the output's format (1,048,576 rows and
// 16,384 columns, an .xls output 65,536 and 256): its file, sheet and the line it would reach, and the output left
// unsaved; empty when they fit.
// `alongEnd` and `crossEnd` are the last along and cross lines the output sheet would hold with it.
QString limitRefusal(const QString &outputPath, int direction, const QString &fileName, const QString &sheetName,
                     qint64 alongEnd, qint64 crossEnd);

// Ends a task that merged no sheet (every listed one was skipped) with "没有可合并的工作表" in the log and the
// closing notice; it wrote no file.
void finishNothingMerged(Worker *worker);

// The label colours: light blue for even sheet numbers, purple for odd ones (index number % 2).
QList<QColor> sourceColors();

// How often each title texts were met in one sheet so far.
using TextsMet = QHash<QStringList, int>;

// The title key of a cross line in one sheet: its title texts followed by an occurrence number, "0" for the first
// line with those texts in the sheet, "1" for the second... `met` counts the texts of the sheet so far and counts
// these too.
QStringList numberedKey(const QStringList &texts, TextsMet &met);

// The title keys of the output in order, each found in constant time; a key listed twice is found at its first place.
class TitleKeys
{
public:
    TitleKeys &operator=(const QList<QStringList> &keys);
    int indexOf(const QStringList &key) const { return m_places.value(key, -1); }
    void append(const QStringList &key);
    int size() const { return m_keys.size(); }

private:
    QList<QStringList> m_keys;
    QHash<QStringList, int> m_places;
};

// The call-mode keys: keys met more than once in one sheet get a running number (1, 2, ...) as an extra text;
// keys met once stay as they are.
void numberRepeatedKeys(QList<QStringList> &keys);

using CellOrigin = QPair<int, int>; // (row, column); (0, 0) when the output range needs no value written

// Maps the merged areas of a source sheet onto the output. Each area is cut to `taken` (the copied data range);
// nothing is left of one cell or less. Along lines follow the copy: line - taken's first + offset + 1. Cross lines go
// through `indexMap` (source line to output line). When the cross lines of the area land on adjacent output lines in
// their order, one output range results, whose origin is the area's top-left cell when the cut removed it, else
// (0, 0). Otherwise the mapped lines, sorted, are cut into runs of adjacent lines and each run of two or more gives
// one range with the area's top-left cell as origin. Appends to outRanges and origins in step.
void mapMergedRanges(const QList<Xlsx::CellRange> &merged, QList<Xlsx::CellRange> &outRanges,
                     QList<CellOrigin> &origins, int direction, int offset, const Xlsx::CellRange &taken,
                     const QMap<int, int> &indexMap);

} // namespace UnionSheetRules

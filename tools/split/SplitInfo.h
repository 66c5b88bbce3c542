#pragma once
// The settings of the count and column-content split tools: filled by SplitSheetDialog, kept by the tool page and
// sent by value with each task. `mode` says which split the record describes and is set by the page alone.
#include <QMetaType>
#include <QString>
#include <QVector>

class SheetDoc;

struct SplitInfo
{
    // 0 by column content, 1 by row count, 2 into a number of parts, 3 by column count, 4 after totalling.
    int mode = 0;
    // Rows (columns in mode 3) at the top (left) copied into every piece and never split.
    int headRows = 1;
    // Rows (columns in mode 3) at the bottom (right) copied into every piece; not offered in mode 4.
    int tailRows = 0;
    // Modes 1 and 4: data rows per piece; mode 3: data columns per piece.
    int partSize = 1000;
    // Mode 2: pieces per sheet.
    int partCount = 4;
    // 1 one workbook per piece ("一簿一表"), 2 one workbook per sheet ("一簿多表"), 0 no choice offered.
    int exportMode = 2;
    // Mode 0: split columns found by their title text (1) or by their numbers (2).
    int locateMode = 2;
    // Mode 0: the ticked column numbers, 1-based and ascending.
    QVector<int> splitColumns;
    // Mode 0: the document whose open sheet the dialog shows while it is open; not owned.
    SheetDoc *excel = nullptr;
    // Call mode: pieces keep the formulas of the copied cells.
    bool copyFormula = false;

    // The settings as lines of text, for the debug stream.
    QString toString() const;
};

Q_DECLARE_METATYPE(SplitInfo)

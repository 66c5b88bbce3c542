#pragma once
// The choices of the unpivot tool: how many title rows the table has, the block of columns turned into rows, and
// the titles of the new columns.
#include <QMetaType>
#include <QStringList>

struct PivotCancelInfo
{
    int headRows = 1;       // title rows at the top of the table, the first being its header
    int firstCol = 0;       // 1-based first column of the block; 0 while none is chosen
    int lastCol = 0;        // 1-based last column of the block
    QStringList newTitles;  // one per title row, then the value column's
};

Q_DECLARE_METATYPE(PivotCancelInfo)

#pragma once
// The choices of the totals tool: a total row over chosen columns or a total column over each row, the rows and
// columns that take part, the statistic, and how the total cells look.
#include "widgets/StatInfo.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct AppendSumInfo
{
    int appendType = 1; // 1 a total row, 2 a total column
    int firstRow = 3;   // 1-based: the first row taking part
    int firstCol = 2;   // 1-based: the first column taking part (total column)
    StatType statType = StatType::Sum;          // the total column's statistic
    QString funcName = QStringLiteral("Sum");   // the total column's function name (typed for a custom one)
    QList<StatInfo> columnStats;                // the total row: one column with its statistic each
    bool bold = true;
    QString color = QStringLiteral("#000000");
    int horAlign = -4108; // the suites' alignment constants
    int verAlign = -4108;

    // Why no total goes on a sheet whose data ends at (lastRow, lastCol) in a sheet of maxRows x maxColumns: no
    // room is left beyond the data, or no row (column) at or after the first one taking part holds data. Empty
    // when the total can be written.
    QString refusal(const QString &sheetName, int lastRow, int lastCol, int maxRows = 1048576,
                    int maxColumns = 16384) const;

    // Registers "AppendSumInfo", "AppendSumInfo &", "StatType", "QList<StatInfo>" and "QList<StatInfo> &".
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(AppendSumInfo)

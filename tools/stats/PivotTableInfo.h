#pragma once
// The layout of a pivot: the titles whose values make its rows, its columns and its computed cells, the statistic
// and the totals.
#include "widgets/StatInfo.h"

#include <QMetaType>
#include <QStringList>

struct PivotTableInfo
{
    QStringList rowTitles;   // the first gives the leftmost column
    QStringList colTitles;   // the first gives the top header row
    QStringList valueTitles;
    StatType stat = StatType::Sum;
    bool rowTotal = true;    // a total column per value title
    bool colTotal = true;    // a total row

    // Registers "PivotTableInfo" and "PivotTableInfo &".
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(PivotTableInfo)

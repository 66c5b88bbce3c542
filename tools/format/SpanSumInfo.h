#pragma once
// The choices of the merged-cell sum tool: the result column whose merged areas get a formula, the columns the
// formula takes, and the function name written.
#include "widgets/StatInfo.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct SpanSumInfo
{
    int sumCol = 5;                 // 1-based
    QList<int> calcCols{3, 4};      // 1-based, in the order typed; repeats stay
    StatType stat = StatType::Sum;  // what the dialog showed; the workers read funcName
    QString funcName = QStringLiteral("Sum");

    // "=funcName(C<first>:C<last>,D<first>:D<last>)" over the rows first..last of the calculation columns.
    QString formula(int firstRow, int lastRow) const;
    // Registers "SpanSumInfo" and "SpanSumInfo &".
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(SpanSumInfo)

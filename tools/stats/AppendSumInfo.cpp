/*
 * Decides whether a total row or column can go on a sheet and registers the settings type with
 * Qt's meta-type system, so that a signal can carry it between threads.
 */
#include "tools/stats/AppendSumInfo.h"

void AppendSumInfo::registerMetaTypes()
{
    registerStatTypes();
    qRegisterMetaType<AppendSumInfo>("AppendSumInfo");
    qRegisterMetaType<AppendSumInfo>("AppendSumInfo &");
    qRegisterMetaType<QList<StatInfo>>("QList<StatInfo> &");
}

QString AppendSumInfo::refusal(const QString &sheetName, int lastRow, int lastCol, int maxRows, int maxColumns) const
{
    if (appendType == 1 && lastRow >= maxRows)
        return QStringLiteral("工作表【%1】已到达最大行，无法添加合计行").arg(sheetName);
    // Room is checked before data: data ending in column 16384 of 16384 leaves none for a total
    // column.
    if (appendType == 2 && lastCol >= maxColumns)
        return QStringLiteral("工作表【%1】已到达最大列，无法添加合计列").arg(sheetName);
    if ((appendType == 1 || appendType == 2) && lastRow < firstRow)
        return QStringLiteral("工作表【%1】第%2行及以下没有数据，跳过添加合计").arg(sheetName).arg(firstRow);
    if (appendType == 2 && lastCol < firstCol)
        return QStringLiteral("工作表【%1】第%2列及右侧没有数据，跳过添加合计").arg(sheetName).arg(firstCol);
    return QString();
}

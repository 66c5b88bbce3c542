/*
 * Builds the formula text one merged block receives and registers the type with Qt.
 */
#include "tools/format/SpanSumInfo.h"

#include <xlsxcellrange.h>

#include <QStringList>

QString SpanSumInfo::formula(int firstRow, int lastRow) const
{
    QStringList parts;
    for (const int column : calcCols)
        parts.append(Xlsx::CellRange(firstRow, column, lastRow, column).toString());
    // Both texts go in through one arg call, so a "%2" inside funcName stays literal.
    return QStringLiteral("=%1(%2)").arg(funcName, parts.join(QLatin1Char(',')));
}

void SpanSumInfo::registerMetaTypes()
{
    registerStatTypes();
    qRegisterMetaType<SpanSumInfo>("SpanSumInfo");
    qRegisterMetaType<SpanSumInfo>("SpanSumInfo &");
}

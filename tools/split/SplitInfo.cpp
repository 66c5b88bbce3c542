/*
 * Turns a settings record into labelled lines of text joined by newlines. The mode picks the
 * title, the unit in the labels and which grouping fields are printed, so a size or column list
 * that the mode does not use stays out of the log.
 */
#include "tools/split/SplitInfo.h"

#include <QStringList>

QString SplitInfo::toString() const
{
    const QString unit = mode == 3 ? QStringLiteral("列") : QStringLiteral("行");
    QStringList lines;
    switch (mode) {
    case 0:
        // An exportMode of 0 still gets a title here but no export line at the end; a negative one
        // gets neither.
        if (exportMode > 0)
            lines << QStringLiteral("拆分模式：按列内容拆分");
        else if (exportMode == 0)
            lines << QStringLiteral("拆分模式：一簿一表拆分");
        break;
    case 1: lines << QStringLiteral("拆分模式：按行数拆分"); break;
    case 2: lines << QStringLiteral("拆分模式：按个数拆分"); break;
    case 3: lines << QStringLiteral("拆分模式：按列数拆分"); break;
    case 4: lines << QStringLiteral("拆分模式：汇总后拆分"); break;
    default: break;
    }
    lines << QStringLiteral("表头%1数：%2").arg(unit, QString::number(headRows));
    lines << QStringLiteral("表尾%1数：%2").arg(unit, QString::number(tailRows));
    if (mode == 0) {
        lines << QStringLiteral("定位方式：%1").arg(locateMode == 1 ? QStringLiteral("寻找标题") : QStringLiteral("按列编号"));
        QStringList columns;
        for (const int column : splitColumns)
            columns << QString::number(column);
        lines << QStringLiteral("勾选列编号：%1").arg(columns.join(QLatin1Char(',')));
    } else if (mode == 2) {
        lines << QStringLiteral("分组个数：%1").arg(partCount);
    } else {
        // Modes 1, 3 and 4 end here: mode 3 with partSize 1 gives "分组列数：1".
        lines << QStringLiteral("分组%1数：%2").arg(unit, QString::number(partSize));
    }
    if (exportMode > 0)
        lines << QStringLiteral("导出模式：%1").arg(exportMode == 1 ? QStringLiteral("一簿一表") : QStringLiteral("一簿多表"));
    return lines.join(QLatin1Char('\n'));
}

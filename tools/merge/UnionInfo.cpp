/*
 * Turns the merge options into readable lines, deriving the wording from the numeric codes and the
 * sign of the title count.
 */
#include "tools/merge/UnionInfo.h"

#include <QStringList>

namespace {
QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString UnionInfo::toString() const
{
    QStringList lines;
    lines << QStringLiteral("合并方向：%1").arg(direction == 1 ? QStringLiteral("横向") : QStringLiteral("纵向"));
    QString titles;
    // The sign picks the wording and the size gives the number: 2 reads as 自动匹配:2, -2 as 跳过2.
    if (titleRows == 0)
        titles = QStringLiteral("不自动匹配");
    else if (titleRows > 0)
        titles = QStringLiteral("自动匹配:") + QString::number(titleRows);
    else
        titles = QStringLiteral("跳过") + QString::number(-titleRows);
    lines << QStringLiteral("标题匹配：%1").arg(titles);
    // A value other than 1 or 2 reads as the same-name mode, just as a direction other than 1
    // reads as stacked.
    const QString mode = mergeMode == 1 ? QStringLiteral("合并所有工作表")
        : mergeMode == 2                ? QStringLiteral("整合工作簿")
                                        : QStringLiteral("合并同名表");
    lines << QStringLiteral("合并模式：%1").arg(mode);
    lines << QStringLiteral("最大行高：") << flagText(maxRowHeight);
    lines << QStringLiteral("最大列宽：") << flagText(maxColWidth);
    lines << QStringLiteral("合并单元格：") << flagText(keepMerged);
    lines << QStringLiteral("提取公式：") << flagText(copyFormula);
    lines << QStringLiteral("添加来源：") << flagText(addSource);
    return lines.join(QLatin1Char('\n'));
}

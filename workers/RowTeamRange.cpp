/*
 * Describes a chosen range of rows or columns as one line of text for the log. A common beginning
 * gives the verb and the unit, then posType picks the one group of settings to print, so values
 * left over from other modes do not appear. Lines and the cells tested across them are numbered in
 * opposite styles, digits for rows and letters for columns.
 */
#include "workers/RowTeamRange.h"

#include "workers/TextFunctions.h"

QString RowTeamRange::toString() const
{
    // Any unit other than "行" is described as columns.
    const bool rows = unit == QStringLiteral("行");
    const QString cross = rows ? QStringLiteral("列") : QStringLiteral("行");
    // Line numbers are digits for rows and letters for columns; cross numbers the other way round.
    const int lineType = rows ? 1 : 2;
    const int crossType = rows ? 2 : 1;
    const auto crossNumber = [rows](int number) { return rows ? columnToLetters(number) : QString::number(number); };

    QString text = QStringLiteral("%1%2 定位方式：按").arg(action, unit);
    switch (posType) {
    case 1:
        text += QStringLiteral("绝对位置 ") + QStringLiteral("范围：") + rowTeamListToString(positions, lineType);
        break;
    case 2:
        text += QStringLiteral("相对位置 ") + QStringLiteral("尾部数量：%1").arg(tailCount);
        break;
    case 3:
        // For rows with filterIndexes holding 3, Equal and keyword "x" this adds "该行C列文字等于x ". The
        // texts go into one arg call, which fills the places in a single pass, so a keyword
        // containing "%1" is printed as typed.
        text += QStringLiteral("关键词筛选 ")
            + QStringLiteral("该%1%2%3文字%4%5 ")
                  .arg(unit, rowTeamListToString(filterIndexes, crossType), cross, operTypeText(filterLogic),
                       filterKeyword);
        break;
    case 4:
        text += QStringLiteral("关键词查找 ")
            + QStringLiteral("起始：%1%2%3%4 ")
                  .arg(crossNumber(beginIndex), cross, operTypeText(beginLogic), beginKeyword);
        // An endType outside 1 to 3 adds no ending, leaving just the start condition.
        if (endType == 1)
            text += QStringLiteral("结束：%1%2%3%4").arg(crossNumber(endIndex), cross, operTypeText(endLogic), endKeyword);
        else if (endType == 2)
            text += QStringLiteral("结束：一共%1%2").arg(QString::number(totalCount), unit);
        else if (endType == 3)
            text += QStringLiteral("结束：最后%1").arg(unit);
        break;
    case 5: {
        // Kinds other than 1 and 2 are shown as text.
        const QString kind = cellType == 1 ? QStringLiteral("数值")
            : cellType == 2                ? QStringLiteral("日期")
                                           : QStringLiteral("文本");
        text += QStringLiteral("单元格类型 ")
            + QStringLiteral("该%1%2%3单元格类型是%4 ")
                  .arg(unit, rowTeamListToString(cellTypeIndexes, crossType), cross, kind);
        break;
    }
    default:
        break;
    }
    return text;
}

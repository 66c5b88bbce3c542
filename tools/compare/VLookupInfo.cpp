/*
 * Resolves which column of each table a lookup condition reads, turns lookup settings into Chinese
 * text, and registers the setting types with Qt's meta-type system. The text description names its
 * comparisons and reference mode through the same switch-based helpers that are exposed to
 * callers.
 */
#include "tools/compare/VLookupInfo.h"

#include <QStringList>

namespace VLookup {

// The two tests act as an exclusive or, so reversing swaps the columns: with col1 = 4 and col2 =
// 7, table 1 reads 4 normally and 7 when reversed, and table 2 the other.
int VLookupInfo::keyColumn(const FilterInfo &filter, int table) const
{
    return (table == 1) != reverse ? filter.col1 : filter.col2;
}

QString VLookupInfo::toString() const
{
    const auto yesNo = [](bool flag) { return flag ? QStringLiteral("是") : QStringLiteral("否"); };
    QString text;
    for (const FilterInfo &filter : filters) {
        // Columns are stored from 0 and shown from 1: a reversed record with col1 = 0 and col2 = 2
        // names column 1 of table 2, then column 3 of table 1.
        text += QStringLiteral("表%1的第%2列 %3 表%4的第%5列")
                    .arg(QString::number(reverse ? 2 : 1), QString::number(filter.col1 + 1), operTypeText(filter.logic),
                         QString::number(reverse ? 1 : 2), QString::number(filter.col2 + 1));
    }
    text += QStringLiteral("\n引用方式：") + refTypeToString(refType);
    if (refType == JoinAll)
        text += QStringLiteral("\n拼接符号：") + joiner;
    QStringList numbers;
    for (int column : refCols)
        numbers.append(QString::number(column + 1));
    text += QStringLiteral("\n引用列号：") + numbers.join(QLatin1Char(','));
    text += QStringLiteral("\n是否加速：") + yesNo(accelerate);
    text += QStringLiteral("\n是否反向：") + yesNo(reverse);
    text += QStringLiteral("\n是否忽略大小写：") + yesNo(ignoreCase);
    text += QStringLiteral("\n是否忽略空格：") + yesNo(ignoreSpace);
    text += QStringLiteral("\n是否忽略换行符：") + yesNo(ignoreLine);
    text += QStringLiteral("\n是否忽略中英文符号：") + yesNo(ignoreSymbols);
    text += QStringLiteral("\n排除字符：") + excludeChars;
    return text;
}

QString refTypeToString(RefType type)
{
    switch (type) {
    case FirstMarkRed:
        return QStringLiteral("引用首个");
    case First:
        return QStringLiteral("引用一个");
    case JoinAll:
        return QStringLiteral("引用拼接");
    case SumAll:
        return QStringLiteral("引用求和");
    case SkipRow:
        return QStringLiteral("跳过该行");
    }
    // Reached only by a number cast to RefType that is no enumerator, such as 0.
    return QString();
}

QString refTypeText(RefType type)
{
    switch (type) {
    case FirstMarkRed:
        return QStringLiteral("引用首个，标记红色");
    case First:
        return QStringLiteral("引用首个，不需标记");
    case JoinAll:
        return QStringLiteral("引用所有，文字拼接");
    case SumAll:
        return QStringLiteral("引用所有，求和");
    case SkipRow:
        return QStringLiteral("跳过该行");
    }
    return QString();
}

QString operTypeText(OperType type)
{
    switch (type) {
    case Equal:
        return QStringLiteral("等于");
    case Contains:
        return QStringLiteral("包含");
    case StartsWith:
        return QStringLiteral("开头是");
    case EndsWith:
        return QStringLiteral("结尾是");
    }
    return QString();
}

void registerMetaTypes()
{
    // Must run before a queued connection carries these types, because Qt looks up argument types
    // by name; the strings therefore keep the namespace qualification used in signal signatures.
    qRegisterMetaType<OperType>("VLookup::OperType");
    qRegisterMetaType<RefType>("VLookup::RefType");
    qRegisterMetaType<FilterInfo>("VLookup::FilterInfo");
    qRegisterMetaType<VLookupInfo>("VLookup::VLookupInfo");
    qRegisterMetaType<QList<FilterInfo>>("QList<VLookup::FilterInfo>");
    qRegisterMetaType<QList<QList<int>>>("QList<QList<int>>");
}

} // namespace VLookup

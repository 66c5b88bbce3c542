#pragma once
// The options of the group statistics: whether the table is already sorted by the group columns, how blanks and
// texts count, the separator of joined texts, and whether each group's result cells are merged.
#include <QMetaType>
#include <QString>

struct GroupStatInfo
{
    bool sorted = false;      // already sorted by the group columns: no sort, and no question before a statistic
    bool countEmpty = false;  // 分组计数 counts blank cells too
    bool emptyAsZero = false; // blanks take part as 0 in averages, variances and deviations
    bool textAsZero = false;  // texts that are no number take part as 0 there
    QString joinText = QStringLiteral(";");
    bool unique = false;      // 文本拼接 keeps a text only once, ignoring case
    bool mergeCells = true;   // each group's result cells are merged (never for ranks)

    // Registers "GroupStatInfo".
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(GroupStatInfo)

#pragma once
// Which rows, or which columns, of every chosen sheet a row-and-column tool acts on. The range dialog fills it, the
// page keeps the last one and sends it with its task, and the locate functions turn it into runs sheet by sheet.
#include "workers/OperType.h"
#include "workers/RowTeam.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct RowTeamRange
{
    // The tool's verb: "提取", "隐藏", "删除", "取消隐藏" (and "插入"); captions and input rules follow it.
    QString action = QStringLiteral("提取");
    // "行" when the lines are rows, "列" when they are columns.
    QString unit = QStringLiteral("行");
    // 1 absolute runs, 2 the last lines, 3 keyword filter, 4 start and end found by keyword, 5 cell type.
    int posType = 1;

    // Mode 1: runs of line numbers.
    QList<RowTeam> positions = {RowTeam(1, 10), RowTeam(30, 30), RowTeam(50, 60)};
    // Mode 2: how many lines counted back from the last one.
    int tailCount = 10;

    // Mode 3: the cells at these cross numbers are compared with the keyword.
    QList<RowTeam> filterIndexes;
    OperType filterLogic = OperType::Equal;
    QString filterKeyword;

    // Mode 5: the cells at these cross numbers are tested for the kind: 1 number, 2 date or time, 3 text.
    QList<RowTeam> cellTypeIndexes;
    int cellType = 1;

    // Mode 4: a block starts at a line whose cell at beginIndex matches; it ends (endType) 1 at a line whose cell
    // at endIndex matches, 2 after totalCount lines in all, 3 at the last line.
    int endType = 1;
    int beginIndex = 0;
    int endIndex = 0;
    OperType beginLogic = OperType::Equal;
    OperType endLogic = OperType::Equal;
    QString beginKeyword;
    QString endKeyword;
    int totalCount = 10;

    // "显示来源": only the extracting tool reads it.
    bool showSource = true;

    // One line for the task log: the verb, the unit, the locate mode and its settings.
    QString toString() const;

    bool operator==(const RowTeamRange &other) const
    {
        return action == other.action && unit == other.unit && posType == other.posType
            && positions == other.positions && tailCount == other.tailCount && filterIndexes == other.filterIndexes
            && filterLogic == other.filterLogic && filterKeyword == other.filterKeyword
            && cellTypeIndexes == other.cellTypeIndexes && cellType == other.cellType && endType == other.endType
            && beginIndex == other.beginIndex && endIndex == other.endIndex && beginLogic == other.beginLogic
            && endLogic == other.endLogic && beginKeyword == other.beginKeyword && endKeyword == other.endKeyword
            && totalCount == other.totalCount && showSource == other.showSource;
    }
    bool operator!=(const RowTeamRange &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(RowTeamRange)

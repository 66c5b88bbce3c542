#pragma once
// One rule of the cell-extraction tool: a position rule takes the cell at (row, col) of every sheet; a keyword rule
// takes every cell whose neighbour `distance` cells away in `direction` matches `keyword` by `logic`. Each rule is
// one column of the output, in list order.
#include "Base/DirectType.h"
#include "workers/OperType.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct ExtrPosInfo
{
    int row = 0;
    int col = 0;
    // Where the keyword cell lies as seen from the wanted cell; 0 in a position rule.
    DirectType direction = DirectType(0);
    int distance = 1;
    OperType logic = OperType::Equal;
    QString keyword;
    bool flag = false;

    bool isPosition() const { return row >= 1 && col >= 1; }

    bool operator==(const ExtrPosInfo &other) const
    {
        return row == other.row && col == other.col && direction == other.direction && distance == other.distance
            && logic == other.logic && keyword == other.keyword && flag == other.flag;
    }
};

Q_DECLARE_METATYPE(ExtrPosInfo)
Q_DECLARE_METATYPE(QList<ExtrPosInfo>)

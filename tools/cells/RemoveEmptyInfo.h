#pragma once
// What the remove-empty tool deletes in each chosen sheet. The record has no defaults of its own: the page gives
// it its starting values and the dialog sets all four flags on accept.
#include <QMetaType>

struct RemoveEmptyInfo
{
    bool bottomRows; // the blank rows below the data ("删除底部空白行")
    bool rightCols;  // the blank columns right of the data ("删除右侧空白列")
    bool middleRows; // every empty row before and inside the data ("删除前面及中间空白行")
    bool middleCols; // every empty column before and inside the data ("删除左边及中间空白列")
};
Q_DECLARE_TYPEINFO(RemoveEmptyInfo, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(RemoveEmptyInfo)

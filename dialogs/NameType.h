#pragma once
// How outputs made from the sheets of many workbooks are named. Each tool joins and cleans the parts itself.
#include <QMetaType>
#include <QString>

enum class NameType : int {
    FileName = 0,          // the source file's name without its last suffix
    SheetName = 1,         // the source sheet's name
    FileSheetName = 2,     // file name, then sheet name
    CellText = 3,          // a cell's text, as the calling tool defines it
    SheetCellText = 4,     // sheet name, then cell text
    FileCellText = 5,      // file name, then cell text
    FileSheetCellText = 6, // file name, sheet name, then cell text
};

Q_DECLARE_METATYPE(NameType)

// The choice text ("原文件名", "原工作表名"...); empty for a value outside the enumeration.
QString nameTypeText(NameType type);

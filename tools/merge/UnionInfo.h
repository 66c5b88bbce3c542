#pragma once
// The options of the merge-sheets tool, filled by its dialog and sent by value with each merge request.
#include <QMetaType>
#include <QString>

struct UnionInfo
{
    // 1 side by side (the sheets' columns one after another), 2 stacked (the sheets' rows one below another).
    int direction = 2;
    // 0 no title lines; -N: N title lines in one fixed order (later sheets lose theirs); +N: N title lines matched
    // by their texts.
    int titleRows = 0;
    // 1 all sheets into one sheet; 2 one sheet per sheet name in one workbook; 3 one workbook per sheet name.
    int mergeMode = 1;
    bool maxRowHeight = false;
    bool maxColWidth = false;
    bool keepMerged = false;
    bool copyFormula = false;
    bool addSource = false;

    // The settings as lines of text, for the debug stream.
    QString toString() const;
};

Q_DECLARE_METATYPE(UnionInfo)

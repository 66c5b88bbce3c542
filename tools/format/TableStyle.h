#pragma once
// One colour scheme of the alternate-row colouring: the title rows' pair and the two pairs the data rows take in
// turn (a pair is a text colour and a background colour), and the rules that hand a row its pair.
#include "workers/RowTeam.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

#include <xlsxcellrange.h>

struct TableStyle
{
    QString name;
    QColor headFont;
    QColor headBack;
    QColor dataFont1;
    QColor dataBack1;
    QColor dataFont2;
    QColor dataBack2;

    // The ten preset schemes, in the order the page offers them.
    static QList<TableStyle> presets();
};

Q_DECLARE_METATYPE(TableStyle)

struct ColorPair
{
    QColor font;
    QColor back;
};

// The pair of 1-based sheet row `row`: the title pair within the first `headRows` rows, then the first pair for
// the first data row and the two data pairs in turn.
ColorPair rowColors(const TableStyle &style, int row, int headRows);
// The pair of the group at 0-based position `group` among the data groups.
ColorPair groupColors(const TableStyle &style, int group);

// The row groups of the group mode: every merged range that covers column `spanColumn` below the title rows is
// one group; every other data row up to `rowCount` is a group of its own; groups ordered by their first row. A
// range reaching from the title rows into the data is no group (its rows become one-row groups).
QList<RowTeam> rowGroups(const QList<Xlsx::CellRange> &mergedRanges, int headRows, int spanColumn, int rowCount);

// Where a colouring ends: the worker colours a working copy, which takes the place of `path` once saved (an old
// file there going to the recycle bin with `trashOld`; the loaded file itself, with 覆盖原文件, replaced as it was).
// An empty path: the file coloured is the result itself.
struct DiffColorTarget
{
    QString path;
    bool trashOld = true;
};

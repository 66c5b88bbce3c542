#pragma once
// The sheets of a workbook file (xlsx, xls or csv) with the names, states and used sizes a SheetDoc gives for them
// once each sheet is open (sheetName, sheetVisible, lastValidRow, lastValidCol), read without loading the cells:
// what a page lists when workbooks are dropped on it, before a task loads them.
#include "sheetdoc_global.h"

#include <QString>
#include <QVector>

namespace SheetDocList {

struct Sheet
{
    QString name;
    bool visible = true;
    int rows = 0;    // SheetDoc::lastValidRow()
    int columns = 0; // SheetDoc::lastValidCol()
};

// Lists the sheets of the file at `path`; csvCodec and csvSplit apply to csv files as SheetDoc takes them. False
// when the file cannot be listed this way (not a regular file of a known kind, damaged, or a kind of content only
// a full read sizes): open it with SheetDoc then, which also says what is wrong with it.
SHEETDOC_EXPORT bool listSheets(const QString &path, const QString &csvCodec, const QString &csvSplit,
                                QVector<Sheet> *sheets);

} // namespace SheetDocList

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
    bool chart = false; // a chart sheet (or another sheet without cells)
    // A work sheet holding pictures, charts, shapes or notes: a sheet of its own even when no cell holds a value.
    bool objects = false;
};

// Lists the sheets of the file at `path`; csvCodec and csvSplit apply to csv files as SheetDoc takes them. False
// when the file cannot be listed this way (not a regular file of a known kind, damaged, or a kind of content only
// a full read sizes): open it with SheetDoc then, which also says what is wrong with it.
SHEETDOC_EXPORT bool listSheets(const QString &path, const QString &csvCodec, const QString &csvSplit,
                                QVector<Sheet> *sheets);

// While a KeepRead(true) lives, xlsx workbooks listed on its thread are read whole and kept (small files only,
// within a budget) for the next SheetDoc that opens the same unchanged file, on any thread: a task run on listed
// workbooks then reads each of them once. The listing is the same either way.
class SHEETDOC_EXPORT KeepRead
{
public:
    explicit KeepRead(bool keep = true);
    ~KeepRead();
    KeepRead(const KeepRead &) = delete;
    KeepRead &operator=(const KeepRead &) = delete;

private:
    bool m_before;
};

// Drops the workbooks kept and not opened since: a task that ended, or a page that closed, leaves none behind.
SHEETDOC_EXPORT void dropKept();

} // namespace SheetDocList

#pragma once
// The listed workbooks of a sheet-table page: one record per workbook, one per sheet with the rows and columns a
// task takes from it. Pages own the records; task workers only read them.
#include <QList>
#include <QMetaType>
#include <QString>

struct SheetInfo
{
    int index = 0; // 0-based position in the workbook
    QString name;
    bool visible = true;
    int rowCount = 1; // last used row
    int colCount = 1; // last used column
    // The part of the sheet a task takes, inclusive and 1-based.
    int firstRow = 1;
    int lastRow = 1;
    int firstCol = 1;
    int lastCol = 1;
    // A work sheet holding pictures, charts, shapes or notes (set for any sheet, whether its cells hold values).
    bool objects = false;

    bool operator==(const SheetInfo &other) const
    {
        return index == other.index && name == other.name && visible == other.visible
            && rowCount == other.rowCount && colCount == other.colCount && firstRow == other.firstRow
            && lastRow == other.lastRow && firstCol == other.firstCol && lastCol == other.lastCol;
    }
    bool operator!=(const SheetInfo &other) const { return !(*this == other); }
};

struct WorkBookInfo
{
    // Lists the workbook at the path without loading its cells: every sheet with data goes to sheets, the others
    // to emptySheets. A workbook that cannot be listed so is opened whole; reading then stops at the first sheet
    // that cannot be opened; nothing is reported, but when no sheet could be read at all readError keeps the
    // reason the spreadsheet library gave.
    explicit WorkBookInfo(const QString &filePath = QString());

    QString filePath;
    QList<SheetInfo> sheets;      // rowCount and colCount both non-zero, ascending index
    QList<SheetInfo> emptySheets; // read with no rows or no columns
    // Chart sheets: no cells, but sheets all the same, which copies of whole workbooks take (ascending index).
    QList<SheetInfo> chartSheets;
    QString readError;            // why the workbook could not be read; empty when it was

    // The empty sheets that hold objects (pictures, charts, shapes, notes) and no value: nothing for a tool working
    // on cells, a sheet all the same for copies of whole sheets (ascending index).
    QList<SheetInfo> objectSheets() const;

private:
    void add(int index, const QString &name, bool visible, int rows, int columns, bool chart = false,
             bool objects = false);
};

Q_DECLARE_METATYPE(SheetInfo)
Q_DECLARE_METATYPE(WorkBookInfo)
Q_DECLARE_METATYPE(WorkBookInfo *)

// Registers "SheetInfo", "WorkBookInfo" and "QList<WorkBookInfo*>" by name; safe to call again.
void registerWorkBookTypes();

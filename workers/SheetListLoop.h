#pragma once
// The loop of the sheet-table tools over the page's workbook list, in both working modes: the workbooks in list
// order, each one's listed sheets in order, the status line "工作表 n / total", the cancel checks and the progress
// of the rows done against the rows of every listed range. A tool gives what it does per workbook and per sheet.
#include "workers/WorkBookInfo.h"

#include <QList>
#include <functional>

class Worker;

class SheetListLoop
{
public:
    // What a tool does with one workbook (before and after its sheets) or one sheet; false ends the walk after a
    // failure the step has reported.
    using BookStep = std::function<bool(const WorkBookInfo &book)>;
    using SheetStep = std::function<bool(const WorkBookInfo &book, const SheetInfo &sheet)>;

    // A tool that copies whole sheets walks the sheets without cells (chart sheets, and work sheets holding only
    // pictures, charts, shapes or notes) among the listed ones, in their places; cell tools leave them out.
    SheetListLoop(Worker *worker, const QList<WorkBookInfo *> &books, bool wholeSheets = false);

    // For pages whose tasks take whole sheets: the workbook's sheets without cells join its listed sheets, in
    // their places, so that the user sees and removes them as the others; a workbook holding nothing else is
    // listed all the same.
    static void listWholeSheets(WorkBookInfo &book);
    // A listed sheet without cells (listed by listWholeSheets, or walked for whole sheets): no range to take.
    static bool holdsNoCells(const SheetInfo &sheet) { return sheet.rowCount == 0 || sheet.colCount == 0; }
    // A listed sheet without cells that holds no objects of a work sheet: a chart sheet.
    static bool isChartSheet(const SheetInfo &sheet) { return holdsNoCells(sheet) && !sheet.objects; }

    int totalSheets() const { return m_totalSheets; }
    // The rows of every listed range (lastRow - firstRow + 1, summed).
    qint64 totalRows() const { return m_totalRows; }
    // The 1-based ordinal of the current sheet over the whole list.
    int ordinal() const { return m_ordinal; }

    // The sheets walked in a workbook: its listed sheets, and for whole sheets its chart sheets and those holding
    // only objects, in index order.
    QList<SheetInfo> sheetsOf(const WorkBookInfo &book) const;

    // Walks the list. A workbook without sheets to walk is passed over; openBook runs before a workbook's sheets,
    // closeBook after them, also when a sheet failed or the task was cancelled in it (a false from it ends the
    // walk too). The run flag is tested before each workbook and each sheet. True when the list was walked or the
    // task cancelled; false after a failed step.
    bool run(const SheetStep &eachSheet, const BookStep &openBook = {}, const BookStep &closeBook = {});

    // Adds rows done and reports the percentage of totalRows, rounded up and at most 100, when it changes.
    void addRowsDone(qint64 rows);

private:
    Worker *m_worker;
    const QList<WorkBookInfo *> &m_books;
    bool m_wholeSheets;
    int m_totalSheets = 0;
    qint64 m_totalRows = 0;
    qint64 m_rowsDone = 0;
    int m_ordinal = 0;
};

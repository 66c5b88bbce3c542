/*
 * Walks the sheets of a workbook list for a tool that supplies the work as callbacks. The
 * constructor counts sheets through sheetsOf and run walks the same lists, so the status line ends
 * at its total if nothing changes in between. Rows are counted apart, by calls to addRowsDone.
 */
#include "workers/SheetListLoop.h"

#include "workers/Worker.h"

#include <algorithm>

// The list is held by reference and must outlive the loop; ordinal and rows done are never reset,
// so one object serves one walk.
SheetListLoop::SheetListLoop(Worker *worker, const QList<WorkBookInfo *> &books, bool wholeSheets)
    : m_worker(worker)
    , m_books(books)
    , m_wholeSheets(wholeSheets)
{
    for (const WorkBookInfo *book : books) {
        m_totalSheets += sheetsOf(*book).size();
        for (const SheetInfo &sheet : book->sheets)
            m_totalRows += qint64(sheet.lastRow) - sheet.firstRow + 1;
    }
}

namespace {

// The sheets of a workbook without cells, in index order; chart sheets marked as holding no work sheet's objects.
QList<SheetInfo> sheetsWithoutCells(const WorkBookInfo &book)
{
    QList<SheetInfo> found = book.objectSheets();
    for (SheetInfo chart : book.chartSheets) {
        // Zero counts with objects cleared are what isChartSheet tests for.
        chart.rowCount = chart.colCount = chart.lastRow = chart.lastCol = 0;
        chart.objects = false;
        found.append(chart);
    }
    return found;
}

void sortByIndex(QList<SheetInfo> &sheets)
{
    std::stable_sort(sheets.begin(), sheets.end(),
                     [](const SheetInfo &a, const SheetInfo &b) { return a.index < b.index; });
}

} // namespace

void SheetListLoop::listWholeSheets(WorkBookInfo &book)
{
    book.sheets += sheetsWithoutCells(book);
    sortByIndex(book.sheets);
    book.chartSheets.clear();
    // Backwards, since removeAt shifts the entries behind it.
    for (int i = book.emptySheets.size() - 1; i >= 0; --i)
        if (book.emptySheets.at(i).objects)
            book.emptySheets.removeAt(i);
}

QList<SheetInfo> SheetListLoop::sheetsOf(const WorkBookInfo &book) const
{
    if (!m_wholeSheets)
        return book.sheets;
    QList<SheetInfo> walked = book.sheets + sheetsWithoutCells(book);
    sortByIndex(walked);
    return walked;
}

bool SheetListLoop::run(const SheetStep &eachSheet, const BookStep &openBook, const BookStep &closeBook)
{
    for (const WorkBookInfo *book : m_books) {
        if (!m_worker->running)
            return true;
        const QList<SheetInfo> walked = sheetsOf(*book);
        if (walked.isEmpty())
            continue;
        if (openBook && !openBook(*book))
            return false;
        bool ok = true;
        for (const SheetInfo &sheet : walked) {
            // Leaves only the inner loop, so closeBook still runs for a workbook that openBook
            // opened.
            if (!m_worker->running)
                break;
            ++m_ordinal;
            emit m_worker->workerMessage(QStringLiteral("工作表 %1 / %2").arg(m_ordinal).arg(m_totalSheets));
            if (!eachSheet(*book, sheet)) {
                ok = false;
                break;
            }
        }
        // closeBook stands first in the condition, so an earlier failure cannot skip it.
        if (closeBook)
            ok = closeBook(*book) && ok;
        if (!ok)
            return false;
    }
    return true;
}

void SheetListLoop::addRowsDone(qint64 rows)
{
    m_rowsDone += rows;
    const qint64 total = qMax<qint64>(m_totalRows, 1);
    // Rounded up: 11 of 1000 rows give (1100 + 999) / 1000 = 2.
    m_worker->updateProgress(int(qMin<qint64>(100, (m_rowsDone * 100 + total - 1) / total)));
}

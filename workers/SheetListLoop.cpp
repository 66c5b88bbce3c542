#include "workers/SheetListLoop.h"

#include "workers/Worker.h"

#include <algorithm>

SheetListLoop::SheetListLoop(Worker *worker, const QList<WorkBookInfo *> &books, bool wholeSheets)
    : m_worker(worker)
    , m_books(books)
    , m_wholeSheets(wholeSheets)
{
    for (const WorkBookInfo *book : books) {
        m_totalSheets += book->sheets.size() + (wholeSheets ? book->objectSheets().size() : 0);
        for (const SheetInfo &sheet : book->sheets)
            m_totalRows += qint64(sheet.lastRow) - sheet.firstRow + 1;
    }
}

QList<SheetInfo> SheetListLoop::sheetsOf(const WorkBookInfo &book) const
{
    if (!m_wholeSheets)
        return book.sheets;
    QList<SheetInfo> walked = book.sheets + book.objectSheets();
    std::stable_sort(walked.begin(), walked.end(),
                     [](const SheetInfo &a, const SheetInfo &b) { return a.index < b.index; });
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
        m_chartsGiven = 0;
        if (openBook && !openBook(*book))
            return false;
        bool ok = true;
        for (const SheetInfo &sheet : walked) {
            if (!m_worker->running)
                break;
            ++m_ordinal;
            emit m_worker->workerMessage(QStringLiteral("工作表 %1 / %2").arg(m_ordinal).arg(m_totalSheets));
            if (!eachSheet(*book, sheet)) {
                ok = false;
                break;
            }
        }
        if (closeBook)
            ok = closeBook(*book) && ok;
        if (!ok)
            return false;
    }
    return true;
}

QList<SheetInfo> SheetListLoop::chartSheetsBefore(const WorkBookInfo &book, int index)
{
    QList<SheetInfo> before;
    while (m_chartsGiven < book.chartSheets.size()
           && (index < 0 || book.chartSheets.at(m_chartsGiven).index < index))
        before.append(book.chartSheets.at(m_chartsGiven++));
    return before;
}

void SheetListLoop::addRowsDone(qint64 rows)
{
    m_rowsDone += rows;
    const qint64 total = qMax<qint64>(m_totalRows, 1);
    m_worker->updateProgress(int(qMin<qint64>(100, (m_rowsDone * 100 + total - 1) / total)));
}

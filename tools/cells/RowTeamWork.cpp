/*
 * Turns a locate rule into runs of rows or columns on one sheet and acts on them, through the
 * office suite or directly on an xlsx document. Locating comes first and yields a LocatedSheet;
 * the acting functions then walk its runs and log each one. Blank sheets and sheets without a
 * match are reported during locating and simply leave the run list empty, so the acting loops need
 * no case of their own for them.
 */
#include "tools/cells/RowTeamWork.h"

#include "workers/TextFunctions.h"
#include "workers/WorkbookBatch.h"
#include "workers/WorkerCom.h"

#include <SheetDoc.h>

#include <QAxObject>

namespace RowTeamWork {

namespace {

// The text is the same either way; the caller's choice decides only whether it goes out as a
// warning or as a plain log line.
void reportNothingLocated(Worker &worker, const QString &fileName, const QString &sheetName, const QString &unit,
                          NothingLocated nothing)
{
    const QString text = QStringLiteral("【%1】【%2】根据指定的条件没有定位到%3范围，跳过该工作表").arg(fileName, sheetName, unit);
    if (nothing == NothingLocated::Warning)
        emit worker.workerWarning(text);
    else
        emit worker.workerShowLog(text);
}

} // namespace

LocatedSheet locateCom(WorkerCom &worker, QAxObject *sheet, const QString &fileName, const RowTeamRange &set,
                       NothingLocated nothing, WorkbookBatch::LoopBase &loop)
{
    LocatedSheet located;
    located.sheetName = sheet->property("Name").toString();
    int lastRow = 0;
    int lastCol = 0;
    worker.getDataRange(sheet, lastRow, lastCol);
    // Either size being zero counts as blank. Returning here keeps the locate rule from running on
    // an empty area and leaves runs empty.
    if (lastRow == 0 || lastCol == 0) {
        loop.passBlankSheet(located.sheetName);
        return located;
    }
    located.runs = worker.locateRowTeamsCom(sheet, set, lastRow, lastCol);
    if (located.runs.isEmpty())
        reportNothingLocated(worker, fileName, located.sheetName, set.unit, nothing);
    return located;
}

// The result tells only whether the sheet could be opened. Blank sheets and sheets without a match
// answer true with empty runs, so callers must look at located.runs as well.
bool locateXlsx(Worker &worker, SheetDoc *doc, int index, const QString &fileName, const RowTeamRange &set,
                NothingLocated nothing, WorkbookBatch::LoopBase &loop, LocatedSheet &located)
{
    // Clears what the caller's record held, so no runs of an earlier sheet survive an early
    // return.
    located = LocatedSheet();
    located.sheetName = doc->sheetName(index);
    if (!doc->openSheet(index)) {
        // An error already reported is not followed by a second message for the same failure.
        if (!loop.errorReported())
            loop.stop(QStringLiteral("打开工作表失败：\n%1\n%2").arg(fileName, located.sheetName));
        return false;
    }
    if (doc->m_rows == 0 || doc->m_cols == 0) {
        loop.passBlankSheet(located.sheetName);
        return true;
    }
    located.runs = worker.locateRowTeams(doc, set);
    if (located.runs.isEmpty())
        reportNothingLocated(worker, fileName, located.sheetName, set.unit, nothing);
    return true;
}

QAxObject *lineRange(QAxObject *sheet, const RowTeam &run, const QString &unit)
{
    if (unit == QStringLiteral("行"))
        return sheet->querySubObject("Rows(const QString&)", QStringLiteral("%1:%2").arg(run.first).arg(run.last));
    // Columns are addressed by letters, so the run's numbers are converted: 27 to 28 becomes
    // "AA:AB". A single column still gets both ends, such as "C:C".
    if (unit == QStringLiteral("列"))
        return sheet->querySubObject("Columns(const QString&)",
                                     columnToLetters(run.first) + QLatin1Char(':') + columnToLetters(run.last));
    return nullptr;
}

QString doneLine(const QString &sheetName, const RowTeamRange &set, const RowTeam &run)
{
    return QStringLiteral("【%1】%2第 %3 %4成功").arg(sheetName, set.action, run.toString(), set.unit);
}


void eachRunCom(Worker &worker, QAxObject *sheet, const LocatedSheet &located, const RowTeamRange &set,
                bool lastFirst, bool reportRefusal, const std::function<bool(QAxObject *)> &act)
{
    const int count = located.runs.size();
    for (int i = 0; i < count; ++i) {
        // With three runs, lastFirst visits indexes 2, 1, 0. Order matters when act removes lines:
        // with runs 3-4 and 8, deleting 3-4 first would move row 8 up to row 6, and the stored
        // number would hit the wrong row.
        const RowTeam &run = located.runs.at(lastFirst ? count - 1 - i : i);
        QAxObject *range = lineRange(sheet, run, set.unit);
        if (!range)
            continue;
        // The range is deleted right after the call, so act must neither delete it nor keep the
        // pointer.
        const bool done = act(range);
        delete range;
        // Without reportRefusal the success line is logged whatever act answered.
        if (done || !reportRefusal)
            emit worker.workerShowLog(doneLine(located.sheetName, set, run));
        else
            emit worker.workerWarning(QStringLiteral("【%1】%2第 %3 %4失败").arg(located.sheetName, set.action,
                                                                                run.toString(), set.unit));
    }
}

void setHiddenCom(WorkerCom &worker, QAxObject *sheet, const LocatedSheet &located, const RowTeamRange &set,
                  bool hidden)
{
    // The answer of the write is not examined: the suites answer it in different ways.
    eachRunCom(worker, sheet, located, set, false, false, [&worker, hidden](QAxObject *range) {
        worker.setComProperty(range, "Hidden", hidden);
        return true;
    });
}

bool setHiddenOnSheetXlsx(Worker &worker, SheetDoc *doc, int index, const QString &fileName, const RowTeamRange &set,
                          WorkbookBatch::LoopBase &loop, bool hidden)
{
    LocatedSheet located;
    if (!locateXlsx(worker, doc, index, fileName, set, NothingLocated::Warning, loop, located))
        return false;
    const bool rows = set.unit == QStringLiteral("行");
    // With no xlsx document behind it, or a unit that is neither rows nor columns, nothing is
    // changed or logged. The answer is still true, because false is kept for a sheet that could
    // not be opened.
    if (!doc->m_xlsx || (!rows && set.unit != QStringLiteral("列")))
        return true;
    // The flags are set on the open document only; saving it is left to the caller.
    for (const RowTeam &run : located.runs) {
        if (rows)
            doc->m_xlsx->setRowHidden(run.first, run.last, hidden);
        else
            doc->m_xlsx->setColumnHidden(run.first, run.last, hidden);
        emit worker.workerShowLog(doneLine(located.sheetName, set, run));
    }
    return true;
}

} // namespace RowTeamWork

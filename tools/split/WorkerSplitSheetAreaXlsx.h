#pragma once
// The split at start and end markers without an office suite: every listed sheet is read through SheetDoc, its
// areas located by the rules, and each area written with values, formats, sizes and merged areas into a workbook of
// its own (export mode 1) or into one sheet of a workbook per split sheet (export mode 2).
#include "tools/split/BeginEndInfo.h"
#include "workers/WorkBookInfo.h"
#include "workers/Worker.h"

class SheetDoc;

class WorkerSplitSheetAreaXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetAreaXlsx(QObject *parent = nullptr) : Worker(parent) {}

    // The areas of the sheet open in `doc`, over its listed rows, with what was found logged; empty when the sheet
    // is to be skipped.
    QList<RowTeam> locateAreas(SheetDoc *doc, const SheetInfo &sheet, const BeginEndInfo &set);

public slots:
    void slotToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory, BeginEndInfo set);
    // The page's request carries the formula choice too, which normal mode has no use for.
    void slotToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory, BeginEndInfo set,
                              bool copyFormula)
    {
        Q_UNUSED(copyFormula)
        slotToSplitSheetArea(workBookList, directory, set);
    }
};

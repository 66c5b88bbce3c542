#pragma once
// The split at start and end markers through the office suite: the suite opens every input, the areas are located
// by the rules, and the suite copies each area range to range (formulas on request) into a workbook of its own
// (export mode 1) or into one sheet of a workbook per split sheet (export mode 2).
#include "tools/split/BeginEndInfo.h"
#include "workers/WorkBookInfo.h"
#include "workers/WorkerCom.h"

class WorkerSplitSheetAreaCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSplitSheetAreaCom(QObject *parent = nullptr) : WorkerCom(parent) {}

    // The areas of the suite's worksheet `sheet`, over the listed rows of `info`, with what was found logged; empty
    // when the sheet is to be skipped (also when a rule's column is blank over the rows).
    QList<RowTeam> locateAreas(QAxObject *sheet, const SheetInfo &info, const BeginEndInfo &set);

public slots:
    void slotToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory, BeginEndInfo set,
                              bool copyFormula);
};

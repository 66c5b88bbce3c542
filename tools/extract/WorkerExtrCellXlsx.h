#pragma once
// The work of the extract-rows-or-columns tool: the located rows (or columns) of the chosen sheets of every input
// workbook, with values, formats, merges and sizes, appended one run after another to the first sheet of one new
// workbook, each optionally led by three source cells (file, sheet, line number).
#include "workers/RowTeamRange.h"
#include "workers/SheetFilterInfo.h"
#include "workers/Worker.h"

#include <QString>
#include <QStringList>

class WorkerExtrCellXlsx : public Worker
{
    Q_OBJECT

public:
    using Worker::Worker;

public slots:
    void slotToExtrCell(QStringList filePathListImport, QString filePathExport, SheetFilterInfo sheetFilter,
                        RowTeamRange set);
};

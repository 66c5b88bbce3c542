#pragma once
// The batch printing task on the per-workbook loop: each input opened read-only, its chosen sheets printed
// through the office suite (whole, or pages begin to end), the first page number of each printed sheet set when
// the pages are numbered on across the task, the workbook closed unsaved.
#include "tools/print/PrintExcelInfo.h"
#include "workers/WorkerCom.h"

#include <QStringList>

class WorkerPrintExcel : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerPrintExcel(QObject *parent = nullptr);

public slots:
    void slotToPrintExcel(QStringList filePathList, PrintExcelInfo info);
};

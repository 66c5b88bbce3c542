#pragma once
// Transposes the chosen sheets of each input in the office suite: a file copy of the input is opened beside it,
// each chosen sheet's used range is copied and pasted transposed at A1 of the copy's sheet, and at the end the
// copies take their inputs' names in the export folder.
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

#include <QStringList>

class WorkerTransTableCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerTransTableCom(QObject *parent = nullptr);

public slots:
    void slotToTransTable(QStringList filePathListImport, QString directory, SheetFilterInfo sheetFilter);
};

#pragma once
// The work of the CSV merge.
#include "workers/CsvSet.h"
#include "workers/Worker.h"

#include <QStringList>

class WorkerCsvUnion : public Worker
{
    Q_OBJECT

public:
    using Worker::Worker;

public slots:
    void slotToCsvUnion(QStringList filePathList, QString filePathExport, CsvSet csvset);
};

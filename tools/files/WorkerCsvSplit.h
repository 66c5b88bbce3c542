#pragma once
// The work of the CSV splitting.
#include "workers/CsvSet.h"
#include "workers/Worker.h"

#include <QStringList>

class WorkerCsvSplit : public Worker
{
    Q_OBJECT

public:
    using Worker::Worker;

public slots:
    void slotToCsvSplit(QStringList filePathList, QString directory, CsvSet csvset);
};

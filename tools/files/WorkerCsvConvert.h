#pragma once
// The work of the CSV encoding conversion.
#include "workers/CsvSet.h"
#include "workers/Worker.h"

#include <QStringList>

class WorkerCsvConvert : public Worker
{
    Q_OBJECT

public:
    using Worker::Worker;

public slots:
    void slotToCsvConvert(QStringList filePathList, QString directory, bool isCover, CsvSet csvset);
};

/*
 * Sends at most one progress signal per call, once the lines done reach a higher whole percentage;
 * a non-positive total sends nothing.
 */
#include "workers/TaskProgress.h"

#include "workers/Worker.h"

bool reportLineProgress(Worker *worker, qint64 total)
{
    if (total <= 0)
        return false;
    const qint64 done = worker->progress;
    if (done * 100 / total <= qint64(worker->lastProgress) * 100 / total)
        return false;
    worker->lastProgress = worker->progress;
    emit worker->workerComplete(int((done * 100 + total - 1) / total));
    return true;
}

/*
 * Runs a task's work inside a catch-all, turns whatever escapes it into one worker error message,
 * and returns whether it ended without throwing.
 */
#include "workers/TaskGuard.h"

#include "workers/Worker.h"

#include <QString>
#include <exception>

bool runGuarded(Worker *worker, const std::function<void()> &work)
{
    QString reason;
    try {
        work();
        return true;
    } catch (const std::exception &error) {
        reason = QString::fromLocal8Bit(error.what());
    } catch (...) {
        reason = QStringLiteral("未知异常");
    }
    emit worker->workerOnError(QStringLiteral("任务异常结束：") + reason);
    return false;
}

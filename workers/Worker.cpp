/*
 * Supplies what task objects share: a cancel flag, progress and closing signals, file checks and
 * the cutting of lines into groups. A task runs while `running` holds; stop() clears it, after
 * which finishTask() emits nothing. The file helpers build on each other, since removal makes a
 * file writable only after a first move to the trash has failed. Splitting reports through the
 * same signals as the task, so a refused split shows up as a warning and an empty list.
 */
#include "workers/Worker.h"

#include "workers/FileAccess.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

QMutex Worker::mutex;
SharedText Worker::csvCode(QStringLiteral("GBK"));
SharedText Worker::csvSplit(QStringLiteral(","));

Worker::Worker(QObject *parent)
    : QObject(parent)
{
}

Worker::~Worker() = default;

void Worker::finishTask(const QString &exportPath, const QString &note)
{
    if (!running)
        return;
    QString text = exportPath.isEmpty() ? QStringLiteral("任务完成")
                                        : QStringLiteral("任务完成，导出位置：") + exportPath;
    if (!note.isEmpty())
        text += QLatin1Char('\n') + note;
    emit workerShowLog(text);
    emit workerFinished(text);
}

void Worker::stop()
{
    // The lock is one for the whole process, so a cancel waits here while any other holder has it.
    QMutexLocker locker(&mutex);
    running = false;
}

void Worker::updateProgress(int percent)
{
    // Both fields start at 0, so a first call with 0 emits nothing.
    progress = percent;
    if (progress == lastProgress)
        return;
    lastProgress = progress;
    emit workerComplete(progress);
}

bool Worker::checkRead(const QString &path)
{
    return QFileInfo::exists(path) && FileAccess::isReadable(path);
}

namespace {

// Adds owner read and write and keeps every other permission: the Linux form of clearing a read-only attribute.
bool makeOwnerWritable(const QString &path)
{
    // Setting permissions replaces the whole set, so the present bits are read first and group and
    // other rights survive.
    const QFileDevice::Permissions wanted = QFile::permissions(path) | QFileDevice::ReadOwner
                                            | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser;
    return QFile::setPermissions(path, wanted);
}

bool readableAndWritable(const QString &path)
{
    return FileAccess::isReadable(path) && FileAccess::isWritable(path);
}

} // namespace

bool Worker::checkWrite(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        qDebug() << "Worker::checkWrite file not exists" << path;
        return false;
    }
    if (readableAndWritable(path))
        return true;
    return makeOwnerWritable(path);
}

bool Worker::removeFile(const QString &path)
{
    // A link whose target is gone counts as missing too: nothing is touched.
    if (!QFileInfo::exists(path))
        return true;
    // The move is tried before any permission is touched, so a file that can go as it is keeps its
    // mode.
    if (FileAccess::moveToTrash(path))
        return true;
    if (!readableAndWritable(path) && !makeOwnerWritable(path))
        return false;
    return FileAccess::moveToTrash(path);
}

QList<RowTeam> Worker::splitRowTeams(int first, int last, int headCount, int tailCount, int mode, int count,
                                     const QString &unit)
{
    QList<RowTeam> runs;
    if (count < 1)
        return runs;
    // Widened before adding, so limits near the end of the int range cannot wrap. With first 1,
    // last 12 and one head and one tail line, begin is 2 and end is 11.
    const qint64 begin = qint64(first) + headCount;
    const qint64 end = qint64(last) - tailCount;
    if (mode == 1) {
        for (qint64 start = begin; start <= end;) {
            const qint64 stop = std::min(start + count - 1, end);
            runs.append(RowTeam(int(start), int(stop)));
            start = stop + 1;
        }
    } else {
        const qint64 lines = (qint64(last) - first + 1) - headCount - tailCount;
        // One entry per group is made before any check: a count beyond the lines any sheet holds is refused.
        constexpr int mostLines = 1048576;
        if (count > mostLines) {
            emit workerWarning(QStringLiteral("分组个数%1超过表格最大行数%2").arg(count).arg(mostLines));
            return {};
        }
        QList<qint64> sizes;
        sizes.reserve(count);
        qint64 total = 0;
        for (int i = 0; i < count; ++i) {
            // The remainder goes one line each to the first groups: 10 lines in 3 groups give 4, 3
            // and 3.
            sizes.append(lines / count + (i < lines % count ? 1 : 0));
            total += sizes.last();
        }
        if (total != lines) {
            emit workerWarning(QStringLiteral("分组校验失败：dataRowCount=%1 vector=%2").arg(lines).arg(total));
            return {};
        }
        qint64 start = begin;
        for (const qint64 size : sizes) {
            runs.append(RowTeam(int(start), int(start + size - 1)));
            start += size;
        }
        if (runs.last().last != end) {
            emit workerWarning(
                QStringLiteral("分组校验失败：dataRowEnd=%1 last=%2").arg(end).arg(runs.last().last));
            return {};
        }
    }
    emit workerShowLog(QStringLiteral("分组个数：%1").arg(runs.size()));
    for (int i = 0; i < runs.size(); ++i) {
        const RowTeam &run = runs[i];
        emit workerShowLog(QStringLiteral("分组：(第%1组)(%2%3~%4%3)(共%5%3)")
                               .arg(QString::number(i + 1), QString::number(run.first), unit,
                                    QString::number(run.last), QString::number(run.count())));
    }
    return runs;
}

#include "workers/Worker.h"

#include "workers/FileAccess.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

QMutex Worker::mutex;
QString Worker::csvCode = QStringLiteral("GBK");
QString Worker::csvSplit = QStringLiteral(",");

Worker::Worker(QObject *parent)
    : QObject(parent)
{
}

Worker::~Worker() = default;

void Worker::finishTask(const QString &exportPath)
{
    if (!running)
        return;
    const QString text = exportPath.isEmpty() ? QStringLiteral("任务完成")
                                              : QStringLiteral("任务完成，导出位置：") + exportPath;
    emit workerShowLog(text);
    emit workerFinished(text);
}

void Worker::stop()
{
    QMutexLocker locker(&mutex);
    running = false;
}

void Worker::updateProgress(int percent)
{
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
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (FileAccess::moveToTrash(path))
        return true;
    if (!readableAndWritable(path) && !makeOwnerWritable(path))
        return false;
    return FileAccess::moveToTrash(path);
}

#include "workers/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex overridesLock;
FileAccess::Overrides overrides;

FileAccess::Overrides currentOverrides()
{
    QMutexLocker locker(&overridesLock);
    return overrides;
}

} // namespace

namespace FileAccess {

bool isReadable(const QString &path)
{
    const auto hook = currentOverrides().readable;
    return hook ? hook(path) : QFileInfo(path).isReadable();
}

bool isWritable(const QString &path)
{
    const auto hook = currentOverrides().writable;
    return hook ? hook(path) : QFileInfo(path).isWritable();
}

bool moveToTrash(const QString &path)
{
    const auto hook = currentOverrides().moveToTrash;
    return hook ? hook(path) : QFile::moveToTrash(path);
}

void setOverrides(const Overrides &replacement)
{
    QMutexLocker locker(&overridesLock);
    overrides = replacement;
}

} // namespace FileAccess

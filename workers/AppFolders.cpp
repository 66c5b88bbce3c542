#include "workers/AppFolders.h"

#include "workers/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex rootLock;
QString rootOverride;

} // namespace

QString appRootPath()
{
    {
        QMutexLocker locker(&rootLock);
        if (!rootOverride.isEmpty())
            return rootOverride;
    }
    QDir dir(QCoreApplication::applicationDirPath());
    // cdUp() fails at the file system root, so a root or mount point named "...build..." cannot loop.
    while (dir.canonicalPath().contains(QLatin1String("build")) && dir.cdUp()) {
    }
    const QString canonical = dir.canonicalPath();
    return canonical.isEmpty() ? dir.absolutePath() : canonical;
}

void setAppRootPath(const QString &folder)
{
    QString path;
    if (!folder.isEmpty()) {
        const QFileInfo info(folder);
        path = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    }
    QMutexLocker locker(&rootLock);
    rootOverride = path;
}

QString configFolderPath()
{
    const QString root = appRootPath();
    const QString programConfig = root + QLatin1String("/config");
    // An existing "config" folder must itself be writable; otherwise the program folder must be, to create it.
    const QString decisive = QFileInfo(programConfig).isDir() ? programConfig : root;
    if (FileAccess::isWritable(decisive))
        return programConfig;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1String("/config");
}

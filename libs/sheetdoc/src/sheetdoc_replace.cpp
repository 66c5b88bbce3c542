#include "sheetdoc_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace FileReplace {

namespace {

QMutex refusalLock;
std::function<QString(const QString &)> refusalHook;

QString refusalFor(const QString &target)
{
    QMutexLocker locker(&refusalLock);
    return refusalHook ? refusalHook(target) : QString();
}

QMutex trashLock;
std::function<bool(const QString &)> trashHook;

} // namespace

bool moveToTrash(const QString &path)
{
    std::function<bool(const QString &)> trash;
    {
        QMutexLocker locker(&trashLock);
        trash = trashHook;
    }
    return trash ? trash(path) : QFile::moveToTrash(path);
}

void setTrash(std::function<bool(const QString &)> trash)
{
    QMutexLocker locker(&trashLock);
    trashHook = std::move(trash);
}

namespace TestSeam {
void setRefusal(std::function<QString(const QString &target)> hook)
{
    QMutexLocker locker(&refusalLock);
    refusalHook = std::move(hook);
}
} // namespace TestSeam

QString temporaryPath(const QString &target)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // A hidden name: a file manager open on the folder does not show it for the moment it exists.
    for (;;) {
        const QString candidate = folder + QStringLiteral(".~") + info.completeBaseName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36) + suffix;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

bool commit(const QString &temporary, const QString &target, const std::function<bool(const QString &)> &putAside,
            QString *reason)
{
    const auto fail = [&](const QString &why) {
        QFile::remove(temporary);
        if (reason)
            *reason = why;
        return false;
    };
    const QString refused = refusalFor(target);
    if (!refused.isEmpty())
        return fail(refused + QStringLiteral("：") + target);
    const QFileInfo old(target);
    if (old.exists()) {
        // The new file gets the permissions the old one had, as a save in place would keep them.
        QFile::setPermissions(temporary, QFile::permissions(target));
        if (putAside && !putAside(target))
            return fail(QStringLiteral("原文件无法移除：") + target);
    }
    // One rename replaces the target at once: there is never a moment without a whole file under its name.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("：") + target);
    return true;
}

bool replace(const QString &target, const std::function<bool(const QString &)> &write,
             const std::function<bool(const QString &)> &putAside, QString *reason)
{
    const QString temporary = temporaryPath(target);
    if (!write(temporary)) {
        QFile::remove(temporary);
        return false;
    }
    return commit(temporary, target, putAside, reason);
}

} // namespace FileReplace

#include "workers/FileAccess.h"

#include "workers/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <sheetdoc_replace.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QMutex overridesLock;
FileAccess::Overrides overrides;

FileAccess::Overrides currentOverrides()
{
    QMutexLocker locker(&overridesLock);
    return overrides;
}

constexpr QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ExeUser;

// Makes a folder (owner-only when new) unless it is there; false when the path is not a folder afterwards.
bool ensureFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkdir(path))
        return false;
    QFile::setPermissions(path, OwnerOnly);
    return QFileInfo(path).isDir();
}

// The user's home trash ($XDG_DATA_HOME/Trash with files and info), created mode 0700 where missing; empty when it
// cannot be made. Without it the system trash call falls back to the working folder.
QString homeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        return {};
    // The data folder and its missing parents, outermost first.
    for (const QString &folder : missingFolders(dataHome)) {
        if (!ensureFolder(folder))
            return {};
    }
    const QString trash = QDir::cleanPath(dataHome) + QLatin1String("/Trash");
    if (!ensureFolder(trash) || !ensureFolder(trash + QLatin1String("/files"))
        || !ensureFolder(trash + QLatin1String("/info")))
        return {};
    return trash;
}

// A freedesktop trash's "files" folder: the home trash's, or a volume's ".Trash/<uid>" or ".Trash-<uid>".
bool isTrashFilesFolder(const QString &folder, const QString &home)
{
    const QFileInfo files(folder);
    if (files.fileName() != QLatin1String("files"))
        return false;
    const QString trash = QFileInfo(files.path()).canonicalFilePath();
    if (!home.isEmpty() && trash == QFileInfo(home).canonicalFilePath())
        return true;
    const QString uid = QString::number(::getuid());
    const QFileInfo trashInfo(trash);
    return trashInfo.fileName() == QLatin1String(".Trash-") + uid
        || (trashInfo.fileName() == uid && QFileInfo(trashInfo.path()).fileName() == QLatin1String(".Trash"));
}

// Moves to the trash and nowhere else: a move that did not end in a trash is undone and counts as failed.
bool moveToSystemTrash(const QString &path)
{
    const QString home = homeTrash();
    if (home.isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString trashed;
    if (!QFile::moveToTrash(path, &trashed))
        return false;
    if (isTrashFilesFolder(QFileInfo(trashed).path(), home))
        return true;
    QFile::rename(trashed, absolute);
    return false;
}

// The workbook library's own replacements (an xls converted over an old file) go to the recycle bin this way too,
// so they reach the same trash and can be refused in tests.
[[maybe_unused]] const bool libraryTrashRouted = [] {
    FileReplace::setTrash([](const QString &path) { return FileAccess::moveToTrash(path); });
    return true;
}();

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
    return hook ? hook(path) : moveToSystemTrash(path);
}

void setOverrides(const Overrides &replacement)
{
    QMutexLocker locker(&overridesLock);
    overrides = replacement;
    if (const auto hook = replacement.replace)
        FileReplace::TestSeam::setRefusal([hook](const QString &target) {
            return hook(target) ? QString() : QString::fromLocal8Bit(std::strerror(EACCES));
        });
    else
        FileReplace::TestSeam::setRefusal(nullptr);
}

} // namespace FileAccess

#include "tools/files/WorkerRemoveDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Every entry of a folder but itself and its parent: hidden and system ones too, links as they are.
QFileInfoList entriesOf(const QDir &dir)
{
    return dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDir::Unsorted);
}

bool isRealFolder(const QFileInfo &entry)
{
    return entry.isDir() && !entry.isSymLink();
}

// Removes folders with the system's folder removal, which takes an empty folder (never a link, a file or a folder
// holding an entry) and otherwise leaves everything as it was. The removal holds the folder open over it and lets
// go of it on a few threads of its own: the removal then only takes the name, while the file system's freeing of
// the folder, which on disks that discard freed blocks waits for the device each time, runs beside the next ones.
class FolderRemover
{
public:
    FolderRemover() { m_pool.setMaxThreadCount(16); }
    ~FolderRemover() { finish(); }

    // True when `path` was removed; `error` gets the reason otherwise.
    bool remove(const QString &path, int &error)
    {
        const QByteArray name = QFile::encodeName(path);
        const int held = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (::rmdir(name.constData()) != 0) {
            error = errno;
            if (held >= 0)
                ::close(held);
            return false;
        }
        if (held >= 0) {
            // Handles stay few: past a bound a removal waits until one is let go of.
            m_free.acquire();
            m_pool.start([this, held] {
                ::close(held);
                m_free.release();
            });
        }
        return true;
    }

    // Removes an empty folder; a folder that is gone already counts as removed.
    bool removeEmpty(const QString &path)
    {
        int error = 0;
        return remove(path, error) || error == ENOENT;
    }

    // Waits until every removed folder is freed.
    void finish() { m_pool.waitForDone(); }

private:
    QSemaphore m_free{256};
    QThreadPool m_pool;
};

} // namespace

WorkerRemoveDir::WorkerRemoveDir(QObject *parent) : Worker(parent) {}

namespace {

// countFiles and collectSubDirs below `path`, the canonical path of a folder: a sub-folder that is no link has
// the canonical path `path` + "/" + its name, so no path is resolved again on the way down.
void countFilesIn(const QString &path, int &count)
{
    QStringList folders;
    for (const QFileInfo &entry : entriesOf(QDir(path))) {
        if (isRealFolder(entry))
            folders.append(path + QLatin1Char('/') + entry.fileName());
        else
            ++count;
    }
    for (const QString &folder : qAsConst(folders)) {
        if (count >= 1)
            return;
        countFilesIn(folder, count);
    }
}

void collectSubDirsIn(const QString &path, QStringList &dirPathList)
{
    for (const QFileInfo &entry : entriesOf(QDir(path))) {
        if (!isRealFolder(entry))
            continue;
        const QString folder = path + QLatin1Char('/') + entry.fileName();
        collectSubDirsIn(folder, dirPathList);
        dirPathList.append(folder);
    }
}

} // namespace

// A folder that is gone has no canonical path, and nothing below it.
void WorkerRemoveDir::countFiles(const QDir &dir, int &count)
{
    const QString path = dir.canonicalPath();
    if (!path.isEmpty())
        countFilesIn(path, count);
}

void WorkerRemoveDir::collectSubDirs(const QDir &dir, QStringList &dirPathList)
{
    const QString path = dir.canonicalPath();
    if (!path.isEmpty())
        collectSubDirsIn(path, dirPathList);
}

void WorkerRemoveDir::slotToCheckAndRemoveDir(QStringList dirPathList, int type)
{
    if (type == 3) {
        QStringList all;
        for (const QString &path : qAsConst(dirPathList))
            collectSubDirs(QDir(path), all);
        all += dirPathList;
        dirPathList = all;
        type = 1;
    }
    if (type != 1 && type != 2)
        return;
    const int n = dirPathList.size();
    // What the end tells: a task that removed nothing says why instead of "处理完成".
    QStringList skipped;
    QStringList failed;
    int removedCount = 0;
    FolderRemover remover;
    for (int i = 1; i <= n && running; ++i) {
        const QString &path = dirPathList.at(i - 1);
        // A folder without entries goes at once; any other, or one the removal refuses, is looked at below, the
        // failed removal having changed nothing.
        int error = 0;
        if (type == 1 && remover.remove(path, error)) {
            ++removedCount;
            emit workerShowLog(QStringLiteral("删除成功：") + path);
            updateProgress(int(std::ceil(i * 100.0 / n)));
            continue;
        }
        const QDir dir(path);
        const QFileInfo info(path);
        // Gone since it was listed (or removed as a sub-folder earlier in this task): nothing was deleted here.
        if (!info.exists() && !info.isSymLink()) {
            skipped << QStringLiteral("文件夹不存在，跳过：") + path;
            emit workerShowLog(skipped.last());
            updateProgress(int(std::ceil(i * 100.0 / n)));
            continue;
        }
        bool empty = true;
        QStringList removals; // deepest first, the folder itself last
        if (type == 1) {
            empty = entriesOf(dir).isEmpty();
        } else {
            int count = 0;
            countFiles(dir, count);
            empty = count < 1;
            if (empty && dir.exists())
                collectSubDirs(dir, removals);
        }
        if (!empty) {
            skipped << QStringLiteral("文件夹内有文件，跳过：") + path;
            emit workerShowLog(skipped.last());
        } else {
            removals.append(path);
            bool removed = true;
            for (const QString &folder : qAsConst(removals))
                removed = remover.removeEmpty(folder) && removed;
            if (removed)
                ++removedCount;
            else
                failed << path;
            emit workerShowLog((removed ? QStringLiteral("删除成功：") : QStringLiteral("删除失败：")) + path);
        }
        updateProgress(int(std::ceil(i * 100.0 / n)));
    }
    remover.finish();
    if (!running)
        return;
    QStringList failures;
    for (const QString &path : qAsConst(failed))
        failures << QStringLiteral("删除失败：") + path;
    if (removedCount == 0) {
        emit workerOnError(QStringLiteral("没有删除任何文件夹\n") + (skipped + failures).join(QLatin1Char('\n')));
        return;
    }
    QString closing = QStringLiteral("处理完成");
    if (!failures.isEmpty())
        closing += QStringLiteral("\n删除失败%1个：\n").arg(failures.size()) + failed.join(QLatin1Char('\n'));
    emit workerFinished(closing);
}

/*
 * Runs the fsync of saved files on a small thread pool, so that a save can go on while the disk
 * works. While a set lives it is its thread's current one; flushLater hands it an open descriptor,
 * and wait blocks until the flushes end, deletes the files whose flush failed and returns their
 * paths. This works on Linux only: elsewhere current gives null and flushLater does nothing.
 */
#include "xlsxdurablesaves.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>
#include <QVector>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace Xlsx {

namespace {

thread_local DurableSaves *openSet = nullptr;
QMutex failingMutex;
QString failingPath; // the package whose flush a test made fail

bool flushFailsForTest(const QString &path)
{
    QMutexLocker lock(&failingMutex);
    if (failingPath.isEmpty() || QDir::cleanPath(path) != failingPath)
        return false;
    // Cleared on the first match, so one request fails one flush.
    failingPath.clear();
    return true;
}

} // namespace

struct DurableSaves::Impl
{
    static constexpr int threads = 4;
    static constexpr int inFlight = 16; // descriptors held open at most
    QThreadPool pool;
    QSemaphore room{inFlight};
    QMutex mutex;
    QVector<int> failed;
    DurableSaves *outer = nullptr;
};

DurableSaves::DurableSaves()
    : d(std::make_unique<Impl>())
{
    d->pool.setMaxThreadCount(Impl::threads);
    d->outer = openSet;
    openSet = this;
}

DurableSaves::~DurableSaves()
{
    wait();
    // Sets nest per thread, so they must be destroyed in reverse order on the thread that made
    // them.
    openSet = d->outer;
}

DurableSaves *DurableSaves::current()
{
#ifdef Q_OS_LINUX
    return openSet;
#else
    return nullptr;
#endif
}

void DurableSaves::flushLater(int descriptor, const QString &path)
{
#ifdef Q_OS_LINUX
    // Blocks the caller while 16 flushes are pending, until a task releases its place.
    d->room.acquire();
    Impl *impl = d.get();
    d->pool.start(QRunnable::create([impl, descriptor, path] {
        const bool flushed = fsync(descriptor) == 0 && !flushFailsForTest(path);
        if (flushed) {
            close(descriptor);
        } else {
            // The descriptor stays open here because wait needs it to find the file's present
            // name.
            QMutexLocker lock(&impl->mutex);
            impl->failed.append(descriptor);
        }
        impl->room.release();
    }));
#else
    Q_UNUSED(descriptor)
    Q_UNUSED(path)
#endif
}

QStringList DurableSaves::wait()
{
    d->pool.waitForDone();
    QStringList paths;
#ifdef Q_OS_LINUX
    QMutexLocker lock(&d->mutex);
    for (const int descriptor : std::as_const(d->failed)) {
        // The descriptor follows the file through renames: its link names where the file is now.
        const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
        if (!path.isEmpty() && QFile::exists(path)) {
            QFile::remove(path);
            paths << path;
        }
        close(descriptor);
    }
    d->failed.clear();
#endif
    return paths;
}

void DurableSaves::failFlushOf(const QString &path)
{
    QMutexLocker lock(&failingMutex);
    failingPath = QDir::cleanPath(path);
}

} // namespace Xlsx

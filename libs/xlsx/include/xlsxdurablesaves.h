#pragma once
// Saves in flight: a task writing many packages one after another need not wait for each to reach the disk.
#include "xlsx_global.h"

#include <QStringList>

#include <memory>

namespace Xlsx {

// While one is open on a thread, every package written on that thread (PackageWriter to a file) is still whole and
// in place when its writer commits, but the flush of its bytes to the disk runs on a few worker threads, a bounded
// number at a time. wait() (and the destructor) returns once every flush has ended; a task reports its end only
// after wait(). On systems without the worker flush each package is flushed as it is written.
class XLSX_EXPORT DurableSaves
{
public:
    DurableSaves();
    ~DurableSaves();
    DurableSaves(const DurableSaves &) = delete;
    DurableSaves &operator=(const DurableSaves &) = delete;

    // Waits for every flush begun. The files whose flush failed are removed (nothing half written stays) and named
    // here by the path they have now (a file renamed since is named by its new path).
    QStringList wait();

    // For tests: the flush of the next package written to `path` fails, as a full or failing disk would make it.
    static void failFlushOf(const QString &path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class PackageWriter;
    // The set open on this thread, or null; the writer hands it the descriptor of a file just put in place.
    static DurableSaves *current();
    void flushLater(int descriptor, const QString &path);
};

} // namespace Xlsx

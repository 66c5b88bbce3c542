// Workbooks read whole when they were listed, kept for the task that opens them next: a task run on a listed
// workbook then inflates and parses each of its parts once, not once for the listing and again for the task.
#include "sheetdoc_keep_p.h"

#include "sheetdoc_list.h"

#include <xlsxdocument.h>

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <deque>

namespace {

// A workbook is kept only when its file is this small, and no more than this much is kept at once, the oldest
// dropped first (the files' sizes; what the read workbooks hold in memory is a few times more).
constexpr qint64 MaxKeptFile = 8 << 20;
constexpr qint64 MaxKeptTotal = 32 << 20;

thread_local bool keepOnThisThread = false;

struct Kept
{
    QString path;
    qint64 size = 0;
    QDateTime modified;
    std::unique_ptr<Xlsx::Document> document;
};

QMutex keptLock;
std::deque<Kept> kept; // oldest first
qint64 keptTotal = 0;

// The file as it is now: a kept workbook serves only while its file has not changed.
bool sameFile(const Kept &entry, const QFileInfo &file)
{
    return file.size() == entry.size && file.lastModified() == entry.modified;
}

} // namespace

namespace SheetDocList {

KeepRead::KeepRead(bool keep) : m_before(keepOnThisThread)
{
    keepOnThisThread = keep;
}

KeepRead::~KeepRead()
{
    keepOnThisThread = m_before;
}

void dropKept()
{
    std::deque<Kept> dropped;
    {
        QMutexLocker locker(&keptLock);
        dropped.swap(kept);
        keptTotal = 0;
    }
}

} // namespace SheetDocList

namespace SheetDocKeep {

bool keeping(const QFileInfo &file)
{
    return keepOnThisThread && file.size() <= MaxKeptFile;
}

void keep(const QFileInfo &file, std::unique_ptr<Xlsx::Document> document)
{
    // The workbook may be taken on another thread: it belongs to none until then.
    document->moveToThread(nullptr);
    Kept entry;
    entry.path = file.canonicalFilePath();
    entry.size = file.size();
    entry.modified = file.lastModified();
    entry.document = std::move(document);
    std::deque<Kept> dropped; // an earlier one of the same file, and the oldest when the budget is spent
    QMutexLocker locker(&keptLock);
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const Kept &k) { return k.path == entry.path; });
    if (same != kept.end()) {
        keptTotal -= same->size;
        dropped.push_back(std::move(*same));
        kept.erase(same);
    }
    while (!kept.empty() && keptTotal + entry.size > MaxKeptTotal) {
        keptTotal -= kept.front().size;
        dropped.push_back(std::move(kept.front()));
        kept.pop_front();
    }
    keptTotal += entry.size;
    kept.push_back(std::move(entry));
}

Xlsx::Document *take(const QString &canonicalPath, QObject *parent)
{
    std::unique_ptr<Xlsx::Document> document;
    {
        QMutexLocker locker(&keptLock);
        if (kept.empty())
            return nullptr;
        const auto found =
            std::find_if(kept.begin(), kept.end(), [&](const Kept &k) { return k.path == canonicalPath; });
        if (found == kept.end())
            return nullptr;
        const bool unchanged = sameFile(*found, QFileInfo(canonicalPath));
        keptTotal -= found->size;
        document = std::move(found->document);
        kept.erase(found);
        if (!unchanged)
            return nullptr; // read again from the file as it is now
    }
    document->moveToThread(QThread::currentThread());
    document->setParent(parent);
    return document.release();
}

} // namespace SheetDocKeep

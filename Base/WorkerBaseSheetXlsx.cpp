/*
 * Reads the workbooks a page hands over and merges them into the list that page owns, putting what
 * has no data or cannot be read into three reports. slotToLoadFileList works from the front of
 * pendingPaths: each path is either turned away into a report or read, merged and passed to
 * finishPath, which sends the percentage. The counters and path lists are changed under loadMutex,
 * because resetLoadState may come from another thread. The loaded paths are announced before that
 * state is cleared.
 */
#include "Base/WorkerBaseSheetXlsx.h"

#include "Base/UnreadableFiles.h"
#include "workers/SheetListLoop.h"

#include <sheetdoc_list.h>

#include <QFileInfo>
#include <QMutexLocker>

WorkerBaseSheetXlsx::WorkerBaseSheetXlsx(QObject *parent) : Worker(parent) {}

WorkerBaseSheetXlsx::~WorkerBaseSheetXlsx() = default;

void WorkerBaseSheetXlsx::resetLoadState()
{
    QMutexLocker locker(&loadMutex);
    progress = 0;
    lastProgress = 0;
    queuedCount = 0;
    pendingPaths.clear();
    loadedFiles.clear();
}

void WorkerBaseSheetXlsx::slotToLoadFileList(QList<WorkBookInfo *> *workBookList, QStringList filePathList,
                                             QStringList *emptyList, QStringList *unSupportList,
                                             QStringList *invalidList)
{
    emit workerMessage(QStringLiteral("读取中"));
    // The flag is read once here, and the object lives until the slot returns, so one setting
    // covers every file of the request.
    const SheetDocList::KeepRead keep(keepRead);
    {
        QMutexLocker locker(&loadMutex);
        queuedCount += filePathList.size();
        pendingPaths.append(filePathList);
        emptyList->clear();
        unSupportList->clear();
        invalidList->clear();
    }

    static const QStringList supported{QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")};
    while (!pendingPaths.isEmpty()) {
        const QString path = pendingPaths.first();
        const QString fileName = QFileInfo(path).fileName();
        if (!supported.contains(QFileInfo(path).suffix().toLower())) {
            unSupportList->append(fileName);
            QMutexLocker locker(&loadMutex);
            pendingPaths.removeFirst();
            continue;
        }
        // A file that cannot be read at all is no empty workbook: it is reported as unreadable, with the reason.
        if (!checkRead(path)) {
            invalidList->append(QStringLiteral("%1：没有读取权限，或被其他程序占用").arg(fileName));
            QMutexLocker locker(&loadMutex);
            pendingPaths.removeFirst();
            continue;
        }
        auto *fresh = new WorkBookInfo(path);
        if (wholeSheets)
            SheetListLoop::listWholeSheets(*fresh);
        // No sheets and no read error means a workbook without data; with an error, the reason is
        // reported instead. Either way nothing takes over `fresh`, so it is deleted here.
        if (fresh->sheets.isEmpty()) {
            if (fresh->readError.isEmpty())
                emptyList->append(fileName);
            else
                invalidList->append(UnreadableFiles::lineFor(path));
            delete fresh;
            QMutexLocker locker(&loadMutex);
            pendingPaths.removeFirst();
            continue;
        }
        for (const SheetInfo &sheet : qAsConst(fresh->emptySheets))
            emptyList->append(fileName + QStringLiteral(" - ") + sheet.name);
        {
            QMutexLocker locker(&loadMutex);
            loadedFiles.append(path);
        }

        // A path already listed keeps its WorkBookInfo object and only takes over the new
        // contents; otherwise the list receives `fresh` itself and with it the ownership.
        WorkBookInfo *listed = nullptr;
        for (WorkBookInfo *book : qAsConst(*workBookList)) {
            if (book->filePath == path) {
                listed = book;
                break;
            }
        }
        if (listed) {
            mergeInto(listed, *fresh);
            listed->chartSheets = fresh->chartSheets;
            listed->emptySheets = fresh->emptySheets;
            delete fresh;
        } else {
            workBookList->append(fresh);
        }
        finishPath();
    }

    emit workerMessage(QStringLiteral("绘制表格"));
    // The copy lets the signal go out with the mutex free: a directly connected receiver that
    // called resetLoadState would otherwise deadlock.
    QStringList loaded;
    {
        QMutexLocker locker(&loadMutex);
        loaded = loadedFiles;
    }
    emit workerLoadFinished(loaded);
    resetLoadState();
}

void WorkerBaseSheetXlsx::finishPath()
{
    QMutexLocker locker(&loadMutex);
    // The current path is still in pendingPaths, hence the + 1, and it must be removed only
    // afterwards. With three files queued, the first gives (3 - 3 + 1) * 100 / 3 = 33, the next
    // 66, the last 100.
    const int percent = int((queuedCount - pendingPaths.size() + 1) * 100.0 / queuedCount);
    progress = percent;
    if (progress != lastProgress) {
        emit workerComplete(progress);
        lastProgress = progress;
    }
    pendingPaths.removeFirst();
}

// Relies on `listed->sheets` being in ascending index order and keeps it so: with sheets 1 and 3
// listed, a fresh sheet 2 stops at 3 and is inserted at position 1. A sheet above all the others
// goes to the end.
void WorkerBaseSheetXlsx::mergeInto(WorkBookInfo *listed, const WorkBookInfo &fresh)
{
    for (const SheetInfo &sheet : fresh.sheets) {
        int position = listed->sheets.size();
        bool replaced = false;
        for (int i = 0; i < listed->sheets.size(); ++i) {
            if (listed->sheets.at(i).index == sheet.index) {
                // The fresh reading wins, range included: the sheet may have changed since it was listed.
                listed->sheets[i] = sheet;
                replaced = true;
                break;
            }
            if (listed->sheets.at(i).index > sheet.index) {
                position = i;
                break;
            }
        }
        if (!replaced)
            listed->sheets.insert(position, sheet);
    }
}

#pragma once
// The persistent loader of a sheet-table page: on its own thread it reads the sheets and sizes of the workbooks
// the user drops or imports and merges them into the page's workbook list, one request after another.
#include "workers/WorkBookInfo.h"
#include "workers/Worker.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>

class WorkerBaseSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerBaseSheetXlsx(QObject *parent = nullptr);
    ~WorkerBaseSheetXlsx() override;

    // Forgets the progress and the paths of the last load; safe from any thread.
    void resetLoadState();

    QMutex loadMutex;
    int queuedCount = 0;
    QStringList pendingPaths;
    QStringList loadedFiles;
    // Set by a page whose task reads every listed workbook whole: the listing reads small xlsx workbooks whole and
    // keeps them for the task (SheetDocList::KeepRead), so that each is read once.
    std::atomic<bool> keepRead{false};
    // Set by a page whose task copies whole sheets: chart sheets and sheets holding only objects (pictures, charts,
    // shapes, notes) are listed among the sheets with data, not called empty, a workbook of nothing else included.
    std::atomic<bool> wholeSheets{false};

signals:
    void workerLoadFinished(QStringList paths);

public slots:
    // Reads every path and merges what it finds into `workBookList` (the page's, owned by the page). The three
    // report lists are emptied first: workbooks and sheets without data, unsupported suffixes, and files that could
    // not be read (one entry each: the reason, which names the file).
    void slotToLoadFileList(QList<WorkBookInfo *> *workBookList, QStringList filePathList, QStringList *emptyList,
                            QStringList *unSupportList, QStringList *invalidList);

private:
    void finishPath();
    static void mergeInto(WorkBookInfo *listed, const WorkBookInfo &fresh);
};

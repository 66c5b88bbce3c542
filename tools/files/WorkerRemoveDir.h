#pragma once
// Removes the empty ones among a list of folders, one log line per folder. Nothing that holds an entry is ever
// deleted: hidden entries and links count as entries, and folders go one at a time with a plain folder removal
// (never a recursive delete), so a file that appears after the check stays with its folder.
#include "workers/Worker.h"

#include <QStringList>

class QDir;

class WorkerRemoveDir : public Worker
{
    Q_OBJECT

public:
    explicit WorkerRemoveDir(QObject *parent = nullptr);

    // Adds to `count` the entries of `dir` that are not folders (files, links, hidden and system entries), and
    // while none is found, those of its sub-folders at every depth. Linked folders are not entered.
    static void countFiles(const QDir &dir, int &count);
    // Appends every sub-folder of `dir` at every depth, each after its own sub-folders. Linked folders are entries,
    // not sub-folders.
    static void collectSubDirs(const QDir &dir, QStringList &dirPathList);

public slots:
    // type 1: remove each folder that lists no entry; 2: each folder without any file below it, with its empty
    // sub-folders, deepest first; 3: type 1 over every sub-folder, deepest first, then over the folders themselves.
    void slotToCheckAndRemoveDir(QStringList dirPathList, int type);
};

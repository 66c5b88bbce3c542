#pragma once
// The file system as the tests of outputs that replace a file only after success stage it (tests run as root, so
// refusals are staged through the FileAccess seam): moves to the trash are done as removals and recorded by file
// name; with `refuseReplace` every finished file is refused its target's place, as a folder refusing the write
// would. The real file system is back when the object goes.
#include "workers/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

class StagedReplace
{
public:
    explicit StagedReplace(bool refuseReplace, bool refuseTrash = false)
    {
        FileAccess::Overrides overrides;
        overrides.moveToTrash = [this, refuseTrash](const QString &path) {
            trashed << QFileInfo(path).fileName();
            return !refuseTrash && QFile::remove(path);
        };
        if (refuseReplace)
            overrides.replace = [](const QString &) { return false; };
        FileAccess::setOverrides(overrides);
    }
    ~StagedReplace() { FileAccess::setOverrides({}); }
    StagedReplace(const StagedReplace &) = delete;
    StagedReplace &operator=(const StagedReplace &) = delete;

    // The file names moved to the trash, in order.
    QStringList trashed;
};

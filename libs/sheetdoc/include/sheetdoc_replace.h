#pragma once
// Replacing a file only once its new content is complete: the new content is written under a temporary name in the
// target's folder and renamed over the target when, and only when, the write succeeded. A refused or failed write
// leaves the old file byte for byte and nothing under a new name.
#include "sheetdoc_global.h"

#include <QString>

#include <functional>

namespace FileReplace {

// A name beside `target` (same folder, so the final rename never crosses file systems) under which no file exists
// now; it keeps the target's suffix, which the writers go by.
SHEETDOC_EXPORT QString temporaryPath(const QString &target);

// Puts the complete file at `temporary` in the place of `target`. An existing target is first handed to `putAside`
// when one is given (a move to the recycle bin); when that or the rename fails, the temporary file is removed, the
// target stays as it was and `reason` (when given) says why.
SHEETDOC_EXPORT bool commit(const QString &temporary, const QString &target,
                            const std::function<bool(const QString &)> &putAside = {}, QString *reason = nullptr);

// Writes `target` anew: `write` gets the temporary path and says whether it wrote it all; only then is the result
// committed as above. Whatever a failed write left is removed.
SHEETDOC_EXPORT bool replace(const QString &target, const std::function<bool(const QString &temporary)> &write,
                             const std::function<bool(const QString &)> &putAside = {}, QString *reason = nullptr);

// Moves a replaced file to the recycle bin: the program's own way when it gave one (setTrash), else
// QFile::moveToTrash.
SHEETDOC_EXPORT bool moveToTrash(const QString &path);
// The program's way to the recycle bin (its file access layer, where tests stage refusals); empty restores QFile's.
SHEETDOC_EXPORT void setTrash(std::function<bool(const QString &path)> trash);

namespace TestSeam {
// Asked with the target before each commit; a non-empty text refuses the commit with that reason, as a file system
// refusing the write would. An empty function removes it.
SHEETDOC_EXPORT void setRefusal(std::function<QString(const QString &target)> hook);
} // namespace TestSeam

} // namespace FileReplace

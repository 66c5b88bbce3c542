/*
 * Puts a finished output in the place of an older file, either through a document's own save or by
 * moving a temporary file over the target. Both routes remove the old file through
 * Worker::removeFile and remember whether it refused to go, because that refusal gets its own
 * message. The document route keeps the answer as a property on the document, set during save and
 * read back afterwards; commit keeps it in a local variable.
 */
#include "workers/OutputReplace.h"

#include "workers/Worker.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>

#include <QFile>

namespace OutputReplace {

namespace {
const char oldFileStayedProperty[] = "oldFileStayed";
} // namespace

const QString oldFileRefusal = QStringLiteral("导出失败：导出位置存在同名文件且无法删除：\n");

void replaceWhenSaved(SheetDoc &document, const QString &target)
{
    // The stored callback holds this plain pointer, so it must not run once the document is
    // destroyed.
    SheetDoc *doc = &document;
    document.replaceOnSave(target, [doc](const QString &old) {
        const bool removed = Worker::removeFile(old);
        doc->setProperty(oldFileStayedProperty, !removed);
        return removed;
    });
}

bool oldFileStayed(const SheetDoc &document)
{
    return document.property(oldFileStayedProperty).toBool();
}

bool save(SheetDoc &document, Worker *worker, const QString &failure)
{
    bool told = false;
    const QMetaObject::Connection telling =
        QObject::connect(&document, &SheetDoc::signExcelError, [&told] { told = true; });
    const bool saved = document.save();
    // The slot writes to the local `told` by reference, so the connection must end before this
    // function returns.
    QObject::disconnect(telling);
    if (saved)
        return true;
    // Asked before `told`, so a refused old file is reported with its path even if the document
    // also signalled an error.
    if (oldFileStayed(document))
        emit worker->workerOnError(oldFileRefusal + document.savedPath());
    else if (!told)
        emit worker->workerOnError(failure);
    return false;
}

bool commit(const QString &temporary, const QString &target, bool trashOld, QString *error)
{
    return commit(temporary, target, trashOld, error, nullptr);
}

bool commit(const QString &temporary, const QString &target, bool trashOld, QString *error, bool *oldFileStayed)
{
    bool stayed = false;
    const auto putAside = [&stayed](const QString &old) {
        stayed = !Worker::removeFile(old);
        return !stayed;
    };
    QString reason;
    // Without trashOld an empty function is passed, `stayed` remains false, and a failure is
    // worded with the reason from FileReplace.
    if (FileReplace::commit(temporary, target, trashOld ? std::function<bool(const QString &)>(putAside) : nullptr,
                            &reason))
        return true;
    if (error)
        *error = stayed ? oldFileRefusal + target : QStringLiteral("保存失败：") + reason;
    // Written on failure alone; after a success the caller's variable keeps the value it had.
    if (oldFileStayed)
        *oldFileStayed = stayed;
    return false;
}

QString workingCopy(const QString &source, const QString &target, QString *error)
{
    const QString working = FileReplace::temporaryPath(target);
    QFile file(source);
    if (file.copy(working))
        return working;
    QFile::remove(working);
    if (error)
        *error = file.errorString();
    return QString();
}

} // namespace OutputReplace

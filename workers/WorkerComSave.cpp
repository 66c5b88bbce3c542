// Call mode: the checked save of a workbook, the one every call-mode save goes through.
#include "workers/WorkerCom.h"

#include "workers/OutputReplace.h"

#include <officecsv.h>
#include <sheetdoc_replace.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

namespace {

// What tells a newly written file from the one that was there: its identity, size and time of change.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};

    explicit FileStamp(const QString &path)
    {
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return;
        exists = true;
        device = info.st_dev;
        inode = info.st_ino;
        size = info.st_size;
        changed = info.st_mtim;
    }
    // File times follow a coarse clock: a file written a moment ago could keep its time through a rewrite, so
    // wait until the clock is clearly past it.
    void waitPast() const
    {
        if (!exists)
            return;
        const qint64 written = qint64(changed.tv_sec) * 1000 + changed.tv_nsec / 1000000;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now >= written && now < written + 20)
            QThread::msleep(static_cast<unsigned long>(written + 20 - now));
    }
    bool differsFrom(const FileStamp &before) const
    {
        return exists
            && (!before.exists || device != before.device || inode != before.inode || size != before.size
                || changed.tv_sec != before.changed.tv_sec || changed.tv_nsec != before.changed.tv_nsec);
    }
};

} // namespace

bool WorkerCom::checkedSaveCall(QAxObject *workBook, const QString &path,
                                const std::function<QVariant(QAxObject *)> &call, QString *reason)
{
    if (reason)
        reason->clear();
    const FileStamp before(path);
    before.waitPast();
    if (!workBook)
        return false;
    QString why;
    const QMetaObject::Connection heard = QObject::connect(
        workBook, &QAxObject::exception, [&why](int, const QString &, const QString &desc, const QString &) { why = desc; });
    const QVariant answer = call(workBook);
    QObject::disconnect(heard);
    // Microsoft's form answers whether the call worked; the WPS form may answer nothing, and then the file on disk
    // alone tells. Either way the file must have been rewritten by the call.
    const bool refused = isWps ? answer.isValid() && !answer.toBool() : !answer.toBool();
    const bool saved = !refused && FileStamp(path).differsFrom(before);
    if (reason && !saved)
        *reason = why;
    return saved;
}

// What the engine left out of a workbook it saved (objects of xls sheets it could not convert, what an xls file
// cannot hold) is logged, so that a save never passes for complete when it was not. A note naming the workbook as
// `bookName` (a working copy's) names it as `shownAs` (the user's file) instead.
static QStringList saveNotes(QAxObject *workBook, const QString &bookName, const QString &shownAs)
{
    const QString named = QStringLiteral("【%1】").arg(bookName);
    QStringList notes = Office::takeSaveNotes(workBook);
    for (QString &note : notes) {
        if (!bookName.isEmpty() && !shownAs.isEmpty() && note.startsWith(named))
            note.replace(0, named.size(), QStringLiteral("【%1】").arg(shownAs));
    }
    return notes;
}

static void logSaveNotes(WorkerCom *worker, QAxObject *workBook, const QString &bookName = QString(),
                         const QString &shownAs = QString())
{
    for (const QString &note : saveNotes(workBook, bookName, shownAs))
        emit worker->workerWarning(note);
}

bool WorkerCom::saveInPlace(QAxObject *workBook, const QString &path, QString *reason, const QString &shownAs)
{
    const QString bookName = shownAs.isEmpty() || !workBook ? QString() : workBook->property("Name").toString();
    const bool saved =
        checkedSaveCall(workBook, path, [](QAxObject *book) { return book->dynamicCall("Save()"); }, reason);
    if (saved)
        logSaveNotes(this, workBook, bookName, shownAs);
    return saved;
}

QAxObject *WorkerCom::listedSheet(QAxObject *sheets, const QString &name, int index)
{
    if (!sheets)
        return nullptr;
    if (QAxObject *named = sheets->querySubObject("Item(const QString&)", name))
        return named;
    return sheets->property("Count").toInt() == 1 && index == 0 ? sheets->querySubObject("Item(int)", 1) : nullptr;
}

void WorkerCom::copySheet(QAxObject *sheet, QAxObject *before, QString *reason)
{
    QString why;
    const QMetaObject::Connection heard = QObject::connect(
        sheet, &QAxObject::exception, [&why](int, const QString &, const QString &desc, const QString &) { why = desc; });
    sheet->dynamicCall("Copy(const QVariant &)", before->asVariant());
    QObject::disconnect(heard);
    if (reason)
        *reason = why;
}

QString WorkerCom::saveFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("保存失败：\n") + path + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
}

bool WorkerCom::saveAsXlsx(QAxObject *workBook, const QString &path, int fileFormat, const QString &shownAs,
                           QStringList *notes)
{
    // The name before the SaveAs, which renames the workbook after its new file. A note naming the workbook names
    // the file written (a new workbook's or a working copy's name means nothing to the user), or `shownAs`.
    const QString bookName = workBook->property("Name").toString();
    const QString shown = shownAs.isEmpty() ? QFileInfo(path).fileName() : shownAs;
    // An old file of the name stays as it was until the new one is written whole beside it: the suite writes a
    // temporary file, which then takes the old one's place, the old one going to the recycle bin.
    const bool replacing = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    const QString written = replacing ? FileReplace::temporaryPath(path) : path;
    // A workbook saved over the file it was opened from (a piece the task made, then filled) replaces it as a save
    // in place would: that file is the task's own, not an old output for the recycle bin.
    const QString ownFile = workBook->property("FullName").toString();
    const bool ownPlace = replacing && !ownFile.isEmpty()
        && QFileInfo(QDir::fromNativeSeparators(ownFile)).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    QString reason;
    const bool saved = checkedSaveCall(workBook, written, [&written, fileFormat](QAxObject *book) {
        return book->dynamicCall("SaveAs(const QString &, const QVariant &)", QDir::toNativeSeparators(written),
                                 fileFormat);
    }, &reason);
    if (!saved) {
        if (replacing)
            QFile::remove(written);
        // A refusal the suite explains is shown with its reason; one it does not explain is taken for a file in use.
        emit workerOnError(reason.isEmpty() ? QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n") + path
                                            : saveFailure(path, reason));
        return false;
    }
    QString error;
    if (replacing && !OutputReplace::commit(written, path, !ownPlace, &error)) {
        emit workerOnError(error);
        return false;
    }
    if (notes)
        *notes += saveNotes(workBook, bookName, shown);
    else
        logSaveNotes(this, workBook, bookName, shown);
    return true;
}

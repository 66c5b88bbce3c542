// Call mode: the checked save of an output workbook.
#include "workers/WorkerCom.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// The suites' file format number of an xlsx workbook.
constexpr int XlsxFileFormat = 51;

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
    bool differsFrom(const FileStamp &before) const
    {
        return exists
            && (!before.exists || device != before.device || inode != before.inode || size != before.size
                || changed.tv_sec != before.changed.tv_sec || changed.tv_nsec != before.changed.tv_nsec);
    }
};

} // namespace

bool WorkerCom::saveAsXlsx(QAxObject *workBook, const QString &path)
{
    const FileStamp before(path);
    const QVariant result = workBook
        ? workBook->dynamicCall("SaveAs(const QString &, const QVariant &)", QDir::toNativeSeparators(path), XlsxFileFormat)
        : QVariant();
    // WPS gives no result for the call; the file on disk speaks for both suites.
    const bool written = FileStamp(path).differsFrom(before);
    if (!written || (!isWps && !result.toBool())) {
        emit workerOnError(QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n") + path);
        return false;
    }
    return true;
}

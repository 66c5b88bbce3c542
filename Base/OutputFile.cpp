/*
 * Settles where a tool's single result goes, in one pass through choose. The dialog starts at
 * proposedPath, pathFor turns the answer into a path that is none of the inputs, and only then is
 * the folder of that final path probed. An empty string from choose means no path; no state is
 * kept between calls.
 */
#include "Base/OutputFile.h"

#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "workers/FileAccess.h"

#include <QDate>
#include <QFileInfo>

namespace OutputFile {

namespace {

bool isInput(const QString &candidate, const QStringList &inputs)
{
    const QFileInfo info(candidate);
    for (const QString &path : inputs) {
        const QFileInfo input(path);
        // canonicalFilePath is empty for a missing file, so without the exists test two different
        // missing files would count as the same one. For existing files it also matches an input
        // reached through a link.
        if (input == info || (info.exists() && input.canonicalFilePath() == info.canonicalFilePath()))
            return true;
    }
    return false;
}

} // namespace

QString proposedPath(const ExcelBase *page, const QString &suffix)
{
    return desktopPath + QLatin1Char('/') + page->windowTitle() + QLatin1Char('-')
        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + suffix;
}

QString pathFor(const QString &chosen, const QStringList &inputs, const QString &suffix)
{
    // Only the part after the last dot counts: "sales.v2" becomes "sales.v2.xlsx", "sales.XLSX"
    // stays. The inputs are compared afterwards, since "a" may become the input "a.xlsx" only
    // here.
    QString path = chosen;
    // The save dialog does not add the suffix everywhere.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    if (!isInput(path, inputs))
        return path;
    // A listed input is never trashed to make room: the output takes the first free name beside it.
    const QFileInfo info(path);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    // With a.xlsx chosen, itself an input, and a-1.xlsx on disk, the result is a-2.xlsx. A
    // dangling link does not "exist", hence the separate isSymLink test.
    for (int n = 1;; ++n) {
        const QString candidate = stem + QStringLiteral("-%1.").arg(n) + info.suffix();
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink() && !isInput(candidate, inputs))
            return candidate;
    }
}

QString choose(ExcelBase *page, const QStringList &inputs, const QString &suffix, const QString &filter)
{
    const QString chosen = Prompt::saveFileName(page, QStringLiteral("选择位置"), proposedPath(page, suffix), filter);
    if (chosen.isEmpty())
        return QString();
    const QString path = pathFor(chosen, inputs, suffix);
    // Told now rather than after the whole task has run.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !FileAccess::isWritable(folder.absoluteFilePath())) {
        Prompt::information(page, QStringLiteral("提示"),
                            QStringLiteral("文件无写入权限，请检查是否占用，或是否只读：\n%1").arg(path),
                            QMessageBox::Ok);
        return QString();
    }
    return path;
}

} // namespace OutputFile

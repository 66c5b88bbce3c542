#include "workers/UnreadableReasons.h"

#include "workers/FileAccess.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace UnreadableFiles {

namespace {

const QByteArray compoundSignature = QByteArray::fromHex("D0CF11E0A1B11AE1");
const QByteArray zipSignature = QByteArrayLiteral("PK\x03\x04");
const QByteArray endOfDirectory = QByteArrayLiteral("PK\x05\x06");
// The beginning of an xls workbook stream: BOF of BIFF8 workbook globals (record 0x0809, 16 bytes, version 0x0600,
// type 0x0005); FILEPASS (0x002F) follows it directly in a workbook with a password.
const QByteArray workbookGlobals = QByteArray::fromHex("0908100000060500");
const QByteArray filePass = QByteArray::fromHex("2F00");
// Whole files are read up to this size; past it only what the first part shows counts.
constexpr qint64 readLimit = qint64(256) << 20;

QByteArray utf16(const char *latin)
{
    QByteArray bytes;
    for (const char *c = latin; *c; ++c) {
        bytes.append(*c);
        bytes.append('\0');
    }
    return bytes;
}

bool hasPasswordRecord(const QByteArray &bytes)
{
    for (int at = bytes.indexOf(workbookGlobals); at >= 0; at = bytes.indexOf(workbookGlobals, at + 1)) {
        if (bytes.mid(at + 20, 2) == filePass)
            return true;
    }
    return false;
}

} // namespace

QString knownReason(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(readLimit);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (bytes.startsWith(compoundSignature)) {
        // An encrypted xlsx is a compound file holding the encrypted package and how it was encrypted.
        if (bytes.contains(utf16("EncryptedPackage")) || bytes.contains(utf16("EncryptionInfo")))
            return QStringLiteral("文件有密码保护");
        if (hasPasswordRecord(bytes))
            return QStringLiteral("文件有密码保护");
        // An xls workbook lives in a stream named "Workbook" (or "Book" in older files).
        if (!bytes.contains(utf16("Book")))
            return QStringLiteral("不是表格文件");
        return suffix == QLatin1String("xls") ? QStringLiteral("文件损坏") : QStringLiteral("文件格式与文件扩展名不符");
    }
    if (bytes.startsWith(zipSignature)) {
        // Names of zip members are stored as they are, so a workbook part shows in the bytes.
        if (suffix == QLatin1String("xls") && bytes.contains("xl/workbook"))
            return QStringLiteral("文件格式与文件扩展名不符");
        // A Word or PowerPoint package is no workbook; any other package that did not open is a damaged one (its
        // workbook part may lie in the part that is missing).
        if (bytes.contains("word/document") || bytes.contains("ppt/presentation"))
            return QStringLiteral("不是表格文件");
        // A whole package (its central directory's end within the last 64 KB) holding a workbook part tells
        // nothing: the open failed for another reason (a file in use, a suite refusing).
        const bool whole = file.size() <= readLimit && bytes.right(65557).contains(endOfDirectory);
        if (whole && bytes.contains("xl/workbook"))
            return QString();
        return QStringLiteral("文件损坏");
    }
    return QStringLiteral("不是表格文件");
}

QString reasonNote(const QString &path)
{
    const QString reason = knownReason(path);
    return reason.isEmpty() ? QString() : QLatin1Char('\n') + reason;
}

QString saveReasonNote(const QString &target)
{
    const QFileInfo info(target);
    if (!FileAccess::isWritable(info.absolutePath()) || (info.exists() && !FileAccess::isWritable(target)))
        return QStringLiteral("\n没有写入权限（文件夹只读或文件被占用）");
    QSaveFile probe(target);
    if (probe.open(QIODevice::WriteOnly)) {
        probe.cancelWriting();
        return QString();
    }
    return QLatin1Char('\n') + (probe.error() == QFileDevice::ResourceError ? QStringLiteral("磁盘空间不足") : probe.errorString());
}

QString lineFor(const QString &fileName, const QString &reason)
{
    return reason.isEmpty() ? fileName : fileName + QStringLiteral("：") + reason;
}

QString lineFor(const QString &path)
{
    return lineFor(QFileInfo(path).fileName(), knownReason(path));
}

QString text(const QString &heading, const QStringList &lines)
{
    // The guesses are for files whose bytes told nothing; a file with its reason needs none.
    const bool unexplained = std::any_of(lines.cbegin(), lines.cend(),
                                         [](const QString &line) { return !line.contains(QStringLiteral("：")); });
    QString text = heading + lines.join(QLatin1Char('\n'));
    if (unexplained)
        text += QStringLiteral("\n\n可能的原因：\n1.文件格式与文件扩展名不符\n2.文件损坏\n3.文件有密码保护\n4.文件被其他程序占用中");
    return text;
}

} // namespace UnreadableFiles

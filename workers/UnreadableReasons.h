#pragma once
// Why files would not open as workbooks or could not be saved, in the words the user reads: each file on a line of
// its own with the reason its bytes show, and the common guesses only once, after the list.
#include <QString>
#include <QStringList>

namespace UnreadableFiles {

// Why a file that did not open as a workbook did not, as far as its bytes tell; empty when they tell nothing:
// "文件有密码保护" (an encrypted package, or an xls workbook with a password), "不是表格文件" (neither a zip
// package nor a compound file, a Word or PowerPoint package, a compound file without a workbook stream),
// "文件格式与文件扩展名不符" (an xls workbook named .xlsx or a workbook package named .xls), "文件损坏" (a package
// cut short or without a workbook part, a compound workbook that did not open); empty for a whole workbook package.
QString knownReason(const QString &path);

// "\n" and the reason its bytes show (knownReason), else empty: what a message about a workbook that did not
// open adds, so that every such message says why.
QString reasonNote(const QString &path);

// "\n" and why a file cannot be created or replaced at `target` (a folder refused by the file system, or what
// the system says when a new file is tried beside it); empty when nothing stands in the way.
QString saveReasonNote(const QString &target);

// The line of one file: its name, then "：" and the reason when one is known.
QString lineFor(const QString &fileName, const QString &reason);
QString lineFor(const QString &path);

// The whole text: the heading, one line per file, and the common guesses once at the end when a file's bytes
// told no reason.
QString text(const QString &heading, const QStringList &lines);

} // namespace UnreadableFiles

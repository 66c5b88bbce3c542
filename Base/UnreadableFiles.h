#pragma once
// Files that would not open as workbooks, told to the user at once: each file on a line of its own with the
// reason its bytes show, and the common guesses only once, after the list.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace UnreadableFiles {

// Why a file that did not open as a workbook did not, as far as its bytes tell; empty when they tell nothing:
// "文件有密码保护" (an encrypted package, or an xls workbook with a password), "不是表格文件" (neither a zip
// package nor a compound file, a Word or PowerPoint package, a compound file without a workbook stream),
// "文件格式与文件扩展名不符" (an xls workbook named .xlsx or a workbook package named .xls), "文件损坏" (any other
// package or compound workbook that did not open).
QString knownReason(const QString &path);

// The line of one file: its name, then "：" and the reason when one is known.
QString lineFor(const QString &fileName, const QString &reason);
QString lineFor(const QString &path);

// The whole text: the heading, one line per file, and the common guesses once at the end.
QString text(const QString &heading, const QStringList &lines);

// Shows the text in one information box "提示", which scrolls when the list is long.
void show(QWidget *parent, const QString &heading, const QStringList &lines);

} // namespace UnreadableFiles

/*
 * Tells the user in one information box which files could not be read, and checks whether a
 * SheetDoc has opened its file.
 */
#include "Base/UnreadableFiles.h"

#include "dialogs/Prompt.h"

#include <SheetDoc.h>

#include <QFileInfo>

namespace UnreadableFiles {

void show(QWidget *parent, const QString &heading, const QStringList &lines)
{
    // An empty list opens no box, so callers need not test it first.
    if (!lines.isEmpty())
        Prompt::information(parent, QStringLiteral("提示"), text(heading, lines));
}

bool confirmOpened(QWidget *parent, SheetDoc *doc, const QString &path)
{
    if (doc->m_fileType != SheetDoc::NotOpen)
        return true;
    const QFileInfo info(path);
    // Suffixes are compared in lower case, so "A.XLS" still counts as a workbook.
    static const QStringList workbookSuffixes{QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("xls")};
    if (workbookSuffixes.contains(info.suffix().toLower()))
        show(parent, QStringLiteral("以下文件无法读取：\n"), {lineFor(path)});
    else
        Prompt::information(parent, QStringLiteral("提示"), QStringLiteral("文件类型不支持：%1").arg(info.fileName()));
    return false;
}

} // namespace UnreadableFiles

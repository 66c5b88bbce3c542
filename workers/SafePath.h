#pragma once
// Paths built from workbook content (sheet names, cell texts) must land inside the folder the user chose before
// anything is created, written, trashed or deleted there.
#include <QString>
#include <QStringList>

// True when `path` names something strictly inside `folder` once both are resolved: ".." steps and symbolic links
// of the parts that exist are followed. The folder must exist; the path need not.
bool isInsideFolder(const QString &path, const QString &folder);

// `folder` + "/" + the cleaned name (validName with `type`), or the empty text when the result would not lie
// inside `folder`.
QString pathInFolder(const QString &folder, const QString &name, int type = 1);

// The folders of `path` that do not exist yet (`path` itself among them), outermost first: those a mkpath makes.
QStringList missingFolders(const QString &path);

#pragma once
// Files that would not open as workbooks, told to the user at once in one box (the texts come from
// workers/UnreadableReasons).
#include "workers/UnreadableReasons.h"

class QWidget;
class SheetDoc;

namespace UnreadableFiles {

// Shows the text in one information box "提示", which scrolls when the list is long.
void show(QWidget *parent, const QString &heading, const QStringList &lines);

// Whether `doc` opened its file `path`. When it did not, the user gets one box "提示" saying why: a workbook with
// its line under "以下文件无法读取：", any other file as a type the page does not take. The document's own
// error signal stays silent about it, so no second box follows.
bool confirmOpened(QWidget *parent, SheetDoc *doc, const QString &path);

} // namespace UnreadableFiles

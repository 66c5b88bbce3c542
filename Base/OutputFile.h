#pragma once
// The one output file of the tools that write a single workbook (merging workbooks, sheets, csv files...): the
// save dialog with its proposed name, the suffix, the inputs kept safe, an old file of the name moved to the trash
// and the folder checked for writing, all before the task starts.
#include <QString>
#include <QStringList>

class ExcelBase;

namespace OutputFile {

// "<Desktop>/<page title>-yyyyMMdd.<suffix>" for today.
QString proposedPath(const ExcelBase *page, const QString &suffix = QStringLiteral("xlsx"));

// The chosen path with ".<suffix>" added when it ends otherwise (ignoring case), and never one of `inputs`:
// a chosen input gives way to the first free "<name>-1.<suffix>", "<name>-2.<suffix>"... beside it.
QString pathFor(const QString &chosen, const QStringList &inputs, const QString &suffix = QStringLiteral("xlsx"));

// Asks for the output file ("选择位置", starting at proposedPath), then makes room for it: an existing file of
// that name is moved to the trash, and the folder must take a new file. Empty when the user cancelled or the
// target was refused (the user has been told why); otherwise the path the task writes.
QString choose(ExcelBase *page, const QStringList &inputs, const QString &suffix = QStringLiteral("xlsx"),
               const QString &filter = QStringLiteral("Microsoft Excel 2007(*.xlsx)"));
// The same for a task that may end without writing anything: an old file of the name stays where it is, and the
// task moves it to the trash when it writes its output (Worker::removeFile).
QString chooseReplacedLater(ExcelBase *page, const QStringList &inputs);

} // namespace OutputFile

#pragma once
// The one output file of the tools that write a single workbook (merging workbooks, sheets, csv files...): the
// save dialog with its proposed name, the suffix, the inputs kept safe and the folder checked for writing, all
// before the task starts.
#include <QString>
#include <QStringList>

class ExcelBase;

namespace OutputFile {

// "<Desktop>/<page title>-yyyyMMdd.<suffix>" for today.
QString proposedPath(const ExcelBase *page, const QString &suffix = QStringLiteral("xlsx"));

// The chosen path with ".<suffix>" added when it ends otherwise (ignoring case), and never one of `inputs`:
// a chosen input gives way to the first free "<name>-1.<suffix>", "<name>-2.<suffix>"... beside it.
QString pathFor(const QString &chosen, const QStringList &inputs, const QString &suffix = QStringLiteral("xlsx"));

// Asks for the output file ("选择位置", starting at proposedPath) and checks that its folder takes a new file.
// Empty when the user cancelled or the folder was refused (the user has been told why); otherwise the path the
// task writes. An old file of that name stays where it is: the task writes its output beside it and puts it in
// its place only once it is written whole (OutputReplace), so a task that fails or writes nothing leaves it.
QString choose(ExcelBase *page, const QStringList &inputs, const QString &suffix = QStringLiteral("xlsx"),
               const QString &filter = QStringLiteral("Microsoft Excel 2007(*.xlsx)"));

} // namespace OutputFile

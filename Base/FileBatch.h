#pragma once
// The batch of input files shown as icons, shared by the file-list and template-and-files pages: adding dropped or
// imported paths, removing one, the pre-start checks of the batch and the export paths of its outputs.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class ExcelBase;
class QLabel;
class QListWidget;
class QPoint;
class QWidget;
class TaskCycle;

namespace FileBatch {

// A list widget set up for the batch: icon view, static, hidden until files arrive, with a context menu.
QListWidget *createListWidget(QWidget *parent);

// The target of a symbolic link, followed to its end; the path itself when it is no link; empty for a dangling
// link or a loop of links.
QString resolveLink(const QString &path);
// The local paths of dropped URLs with every link replaced by its target; dangling links and loops left out.
QStringList resolvedPaths(const QList<QUrl> &urls);

// The paths a drop brings: a folder gives the files directly inside it (hidden ones excluded), a file itself when
// it exists. With firstOnly, only the first URL is taken.
QStringList droppedPaths(const QList<QUrl> &urls, bool firstOnly);

// A row or table that takes one file, given a drop of `dropped` files, names the one it took in a box
// ("只处理第一个文件：…") when there were more: the others are not silently lost.
void tellFirstOnly(QWidget *parent, int dropped, const QString &taken);

// The files directly inside a folder (hidden ones excluded), as paths, in natural name order.
QStringList folderFiles(const QString &folder);

// Name order as a file manager shows it: runs of digits compare by their value ("分公司2" before "分公司10"),
// other text ignoring case; names equal that way fall back to plain comparison.
bool naturalLess(const QString &left, const QString &right);

// The open-file filter of pages that take workbooks and csv files.
extern const QString workbookFilter;

// Adds the paths to the batch (links resolved, folders skipped, unsupported and repeated files reported in red
// lines of the log) and shows the list. Refused while a task runs (TaskCycle::refuseNewFiles).
void addFiles(ExcelBase *page, const QStringList &paths, QStringList &filePathList, QListWidget *listWidget,
              QLabel *dropLabel, TaskCycle *cycle);

// Shows the "删除" menu for the item at `pos` (viewport coordinates) and removes that file when chosen.
void showItemMenu(const QPoint &pos, QStringList &filePathList, QListWidget *listWidget);

// True when any path has the suffix "xls" (ignoring case).
bool hasXlsFile(const QStringList &filePathList);

// Every file readable, and no two outputs of the same name in one folder (not checked when overwriting, nor
// without distinctNames, for tools that write no file per input).
bool checkFiles(ExcelBase *page, const QStringList &filePathList, bool distinctNames = true);

// Asks for the export folder and appends the output path of every input to exportPaths (the inputs themselves
// when overwriting). An output is "<base>.xlsx", except that an xlsm input keeps its suffix (with its macros), and
// in call mode an xls input keeps its suffix too.
// Nothing is moved or written here: an old file of an output's name stays until that output is saved whole, and
// then takes its place (OutputReplace). `otherInputs` (a template) are read by the task too: an output never takes
// the name of one of theirs in the export folder, it takes "-1".
bool chooseExportFolder(ExcelBase *page, const QStringList &filePathList, QString &directory,
                        QStringList &exportPaths, const QStringList &otherInputs = {});

// Appends the help entry about the progress bar, unless the tool is a Word tool or a sheet tool.
void appendProgressHelp(ExcelBase *page);

// The refusal shared by the batch pages: normal mode may not overwrite its inputs.
extern const QString lossyCoverRefusal;

} // namespace FileBatch

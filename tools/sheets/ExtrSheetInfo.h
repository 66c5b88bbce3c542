#pragma once
// Listing the sheets of many spreadsheet files: for every sheet of every dropped or imported xlsx, xls, xlsm and
// csv file (folders walked on request) one table row with the file, the workbook, its type, the sheet and its used
// rows and columns; hidden sheets are drawn grey and italic. No file is changed. The page keeps one worker on a
// thread of its own for its whole life; the mode box decides which of the worker's two slots takes the next run.
#include "Base/ExcelBaseView.h"
#include "Base/TaskCycle.h"
#include "workers/WorkerCom.h"

#include <QMetaType>
#include <QSet>
#include <QStringList>

class QAbstractItemModel;
class QCheckBox;

// One row of the table.
struct SheetInfoE
{
    QString path;      // the file as it was handed to the run
    QString fileName;  // with its suffix
    QString workbook;  // the file name without its last suffix
    QString fileType;  // the suffix in lower case
    QString sheetName;
    int rows = 0;      // the last used row, 0 for an empty sheet
    int cols = 0;      // the last used column, 0 for an empty sheet
    bool hidden = false;
};
Q_DECLARE_METATYPE(SheetInfoE)

class WorkerExtrSheetInfo : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerExtrSheetInfo(QObject *parent = nullptr);

signals:
    void signalToAddRow(SheetInfoE info);
    // A file of the run that did not open, as "name：reason"; the run goes on.
    void fileUnreadable(QString line);
    // Every sheet of the file was sent (a cancel had not cut its listing short).
    void fileListed(QString path);
    // After every run, finished, failed or cancelled, once the worker is free for the next one.
    void runEnded();

public slots:
    // Through the office suite, every workbook opened read-only: the suite's used range of each sheet.
    void slotToExtrSheetInfoCom(QStringList filePathList);
    // Through the document library: the size each sheet really has.
    void slotToExtrSheetInfoXlsx(QStringList filePathList);

private:
    // k of n files done.
    void reportFileDone(int k, int n);
};

class ExtrSheetInfo : public ExcelBaseView
{
    Q_OBJECT

public:
    ExtrSheetInfo(const AppInfo &info, QWidget *parent = nullptr);
    ~ExtrSheetInfo() override;

    // Expands dropped or chosen paths into the spreadsheet files among them, each as its canonical path: a folder
    // gives the workbooks directly in it, and with includeSubfolders set those of every folder below, depth first.
    // No folder is entered twice, so a link back up ends, and no file is listed twice.
    void collectFiles(const QStringList &paths, QStringList &files);
    // Shows the table (its six columns set when it has none), turns "导入" into "取消" and sends the run.
    void startExtract(QStringList filePathList);

    QStringList headers;
    bool includeSubfolders = false;
    // This page's own worker and thread, beside the page kind's table loader (which serves only the export).
    WorkerExtrSheetInfo *worker = nullptr;
    QThread *workerThread = nullptr;
    QCheckBox *checkBoxSubfolder = nullptr;
    // "name：reason" of each file of the running run that did not open.
    QStringList unreadableLines;
    // A run is on the worker's thread (until its runEnded); the user cancelled it, so what it still sends is
    // dropped; a run asked for meanwhile waits for it to end.
    bool runGoing = false;
    bool runCancelled = false;
    bool hasWaitingRun = false;
    QStringList waitingFiles;
    // The files whose sheets the table lists whole: a file dropped again is not listed twice.
    QSet<QString> listedFiles;
    // The file whose rows are coming in, and its first row: a run cancelled halfway through it takes them away,
    // so that a workbook is listed whole or not at all.
    QString unfinishedFile;
    int unfinishedFrom = 0;

signals:
    void signalToExtrSheetInfo(QStringList filePathList, QAbstractItemModel *model);

public slots:
    void slotOnPushButtonImportClicked() override;
    void slotToAddRow(SheetInfoE info);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    // `nested`: the paths are the entries of a folder, whose folders are entered only with includeSubfolders.
    void collectFiles(const QStringList &paths, QStringList &files, QSet<QString> &entered, bool nested);
    void connectRequest(bool callMode);
    // Sends the run to the worker, which is free.
    void launch(const QStringList &filePathList);
    // What the worker sends belongs to the run on screen (not to a cancelled one).
    bool fromShownRun() const { return !runCancelled; }
    // The files of the run that did not open, in one box, once.
    void reportUnreadable();
    void dropUnfinishedRows();
    // Back to idle: no status and no bar, "导入" again, "导出" and "清空" enabled.
    void becomeIdle(TaskCycle::End end, const QString &text = QString());
};

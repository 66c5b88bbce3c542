#pragma once
// "条件引用2": the lookup of "条件引用1" without showing the tables. Only the columns the lookup needs are read
// from both workbooks, on two threads at once, into models that are never shown; the rows are compared in groups
// as in "条件引用1"; then the returned columns are written into the table-1 workbook, or a copy of it, through the
// office suite, so everything else in that workbook stays. The page chains the three steps itself, one run at a
// time: while a run lasts, the path fields and drops rest, 开始 reads 取消, and closing the page waits for the
// run's threads. A cancel stops every step between two rows and leaves nothing half-written under the output name.
#include "Base/ExcelBaseLine.h"
#include "tools/compare/LookupRun.h"
#include "tools/compare/VLookupInfo.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <memory>

class GridStore;
class QAbstractItemModel;
class SheetDoc;

namespace VLookup {

class VLookup2 : public ExcelBaseLine
{
    Q_OBJECT

public:
    VLookup2(const AppInfo &info, QWidget *parent = nullptr);
    ~VLookup2() override;

    // True from the loading to the end of the write-back (or of a failure).
    bool isRunning() const { return m_run->isActive(); }

    SheetDoc *m_excel1 = nullptr;
    SheetDoc *m_excel2 = nullptr;
    int m_sheetIndex1 = -1;
    int m_sheetIndex2 = -1;
    QString m_filePath;
    QString m_target;
    GridStore *m_model1 = nullptr;
    GridStore *m_model2 = nullptr;
    QMutex m_mutex;
    int m_finishedLoaders = 0;
    int m_doneRows = 0;
    int m_totalRows = 0;
    int m_finishedWorkers = 0;
    QList<QList<QList<int>> *> m_link_teams;
    QList<QList<int>> m_row1_link_row2;
    QList<int> *m_table2_rows = nullptr;
    VLookupInfo m_vLookupInfo;
    // The widths of the returned table-2 columns, in the order of refCols; they travel with the write-back.
    QList<double> m_refColumnWidths;
    // Of the open sheets: the rows up to the last that holds data (title row included), and the columns of table 1
    // the new columns follow (its data and its merges), whatever formats lie beyond.
    int m_dataRows1 = 0;
    int m_dataRows2 = 0;
    int m_usedColumns1 = 0;

signals:
    void signalToLoadFile(SheetDoc *excel, GridStore *model, VLookup::VLookupInfo vLookupInfo, int table);
    void signalToCompare(QAbstractItemModel *model1, QAbstractItemModel *model2, int firstRow, int lastRow,
                         VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *link_team, QList<int> *m_table2_rows);
    void signalToWriteBack(QString filePath, int sheetIndex, GridStore *model1, GridStore *model2,
                           VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *row1_link_row2,
                           QList<double> refColumnWidths);

public slots:
    void slotOnPushButtonStartClicked() override;
    void slotOnDialogAccept(VLookup::VLookupInfo vLookupInfo);
    void startToCompare();
    void startToWriteBack();
    void slotOnPushButtonTemplateClicked() override;
    void slotOnPushButtonTaskClicked() override;

protected:
    void dropEvent(QDropEvent *event) override;

private:
    // The work sheet of a workbook to use: the only one, or the user's choice among several; -1 when the user chose
    // none, -2 when the workbook has no work sheet (the user is told).
    int chooseSheet(SheetDoc *excel);
    // The texts of row 1 in columns 1..columns.
    static QStringList titles(SheetDoc *excel, int columns);
    bool openSheetOf(SheetDoc *excel, int sheetIndex);
    // The workbook written back: a copy of table 1 beside the file it ends as (m_target: table 1 itself, or where
    // the user wants it). Empty when the run stops.
    QString chooseOutput();
    void closeDocuments();
    void onLoaderFinished(QThread *thread);
    void onLoaderError(QThread *thread, const QString &text);
    void onCompareFinished(QThread *thread, int groups);
    void onCompareError(QThread *thread, const QString &text, int groups);
    void onWriteBackFinished(QThread *thread, const QString &text);
    // The status after a finished lookup: its end text's first line, the whole as the tooltip.
    void showResult(const QString &text);
    void onWriteBackError(QThread *thread, const QString &text);
    void addProgress();
    void abandonRun();
    // A loader that ended without finishing (an exception out of its slot) ends the loading as failed.
    void onLoaderEnded(bool failed);
    // The copy of table 1 made for this run, removed when the run fails.
    void removeCopy();
    // 取消 pressed during a run: the workers stop at their next row; the run ends once all have left.
    void cancelRun();
    void finishCancel();
    // The start button's look: "取消" while a run lasts, "正在取消…" (resting) while a cancel waits, else "开始".
    void showRunning(bool running);
    void clearLinkTeams();

    bool m_failed = false;
    bool m_loadFailed = false;
    bool m_copyMade = false;
    bool m_cancelling = false;
    // The closing text of a write-back whose save was complete before the cancel reached it.
    QString m_finishedWhileCancelling;
    // The loaders of this run that reported finished.
    QSet<QThread *> m_loadersDone;
    QMetaObject::Connection m_loadRoute;
    QMetaObject::Connection m_compareRoute;
    QMetaObject::Connection m_writeBackRoute;
    // Declared last: destroyed first (after the destructor has ended every thread).
    std::unique_ptr<LookupRun> m_run;
};

} // namespace VLookup

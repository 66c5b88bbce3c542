#pragma once
// What the two table page kinds (one table, two tables) share: the table views, loading one sheet of a dropped or
// imported workbook into a model, exporting a model into a new workbook, the header and cell menus, their help
// entries, and the hand-over of a table to the loader worker and back.
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TableRun.h"

#include <QDebug>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QString>
#include <QStringList>

class GridStore;
class QMenu;
class QMimeData;
class QPoint;

namespace TablePage {

// Sheets of more rows than this (title row included), and models of more rows, go through the loader worker.
constexpr int guiThreadRowLimit = 5000;

// A view of a page's table: read-only, drops accepted, per-pixel scrolling, context menus on cells and header,
// dates drawn by the date delegate, rows never lower than a line of its text. Hidden until a table is loaded.
QTableView *createTableView(ExcelBase *page, QAbstractItemModel *model);

// The file a drop brings: its first URL, a link followed to its target. Empty when nothing is to be loaded: no
// URL, a file without suffix or that does not exist, or a dangling link (which is told to the user).
QString droppedFile(ExcelBase *page, const QMimeData *mime);

// A workbook for a table, without parent; its errors show in the page's error box. Null, the user told why in one
// box, when the file did not open.
SheetDoc *openWorkbook(ExcelBase *page, const QString &path);

// Opens sheet `index` of `doc` with m_rows and m_cols bounded by the cells that hold a value or a formula: formats
// on empty cells far beyond the data (a fill left at XFD1048576) neither load nor export. False when it did not open.
bool openDataSheet(SheetDoc *doc, int index);

// The sheet to load: the only one that opens with rows, or the one the user picks among all sheets when several
// do. -1 when none does (the user is told: file name + "表格为空") or the user picked none.
int chooseSheet(ExcelBase *page, SheetDoc *doc, const QString &fileName);

// The sheet the user picks among the work sheets of `doc` (chart sheets have no cells and are not offered): the
// only one without asking, else the one chosen in the sheet dialog. -1 when there is none or none was chosen.
int askSheet(QWidget *parent, SheetDoc *doc);

// Empties the model and the view's spans, then gives the model the shape of a sheet of `sheetRows` rows (the first
// is the header) and `sheetColumns` columns.
void prepareModel(GridStore *model, QTableView *view, int sheetRows, int sheetColumns);

// Copies the open sheet into the model, then its sizes and spans into the view, on the calling (GUI) thread.
void copySmallSheet(SheetDoc *doc, GridStore *model, QTableView *view);

// The text a model cell shows, as its sheet showed it: the value through the cell's number format
// (GridStore::NumberFormatRole; dates without one as the table shows dates), booleans as TRUE and FALSE, empty for a
// blank cell. What joins and keys made from cells take as a cell's text.
QString shownCellText(const QAbstractItemModel *model, int row, int column);

// The offered export file: Desktop + "/" + baseName + "-" + title + ".xlsx" (without "baseName-" while empty).
QString defaultExportPath(const QString &baseName, const QString &title);

// The first steps of a table export: asks for the file, makes room for it (never trashing one of `inputs`), makes
// the workbook (its sheet named `sheetName` when given) and saves it once. Null when the export stops; the user has
// been told why.
SheetDoc *beginExport(ExcelBase *page, const QString &defaultPath, const QString &sheetName,
                      const QStringList &inputs);

// Writes a table of at most guiThreadRowLimit rows on the calling thread and saves; false when saving failed, with
// the text to show in `refusal`.
bool exportSmallTable(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, bool hasHead,
                      QString *refusal = nullptr);

// True, the user told in one box before anything is written, when a table of `rows` rows and `columns` columns
// does not fit into a sheet (1,048,576 rows, 16,384 columns): a cut table would pass for the whole one.
bool refusesOversize(ExcelBase *page, qint64 rows, qint64 columns);

// The end of an export the page made itself: "导出成功", or the save refusal (`refusal` when given).
void reportExport(ExcelBase *page, bool saved, const QString &refusal = QString(), const QString &path = QString());
// The page property that makes the end of a task name the file its worker names (a task otherwise ends "完成").
constexpr const char *namesExportedFile = "namesExportedFile";
// "导出成功", followed by the file written when there is one.
QString exportSucceededText(const QString &path);
// The status line after an export, kept until the next step: the end box's text on one line, whole as its tooltip.
void showExportEnd(QLabel *label, bool saved, const QString &refusal, const QString &path);

// The header menu of the column under `pos` (header viewport coordinates), shown at the cursor.
void showHeadMenu(ExcelBase *page, const QPoint &pos, QAbstractItemModel *model, QTableView *view);
// The page kind's shared header entries for `column`, appended to `menu` in their order.
void addHeadMenuEntries(QMenu *menu, ExcelBase *page, int column, QAbstractItemModel *model, QTableView *view);
// The "复制" menu of the cell under `pos` (viewport coordinates), shown at the cursor.
void showCellMenu(const QPoint &pos, QAbstractItemModel *model, QTableView *view);

// Appends the help entries of the table pages to the page's list.
void appendAboutEntries(ExcelBase *page);

} // namespace TablePage

// Keeps the page's own code away from a table while the loader worker uses it. The page announces each request
// just before it is queued; the worker's end of a transfer (finished, or its error) closes the oldest one. While
// any runs, the given widgets are disabled and the page asks isBusy() before touching a table.
// An imported table is hidden and its model silent until it comes back; an exported view's sizes and spans are
// read on the GUI thread when the request leaves, so the worker never touches a widget.
class TransferLink : public QObject
{
public:
    TransferLink(QObject *parent, const QList<QWidget *> &lockedWidgets);

    void beginImport(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, QThread *workerThread);
    // `keep` (when given) stays usable while the export lasts: the button that cancels it.
    void beginExport(QAbstractItemModel *model, QTableView *view, QWidget *keep = nullptr);
    // Called for importFinished, exportFinished and the worker's error, before the page's own handling.
    void end();
    bool isBusy() const { return !m_pending.isEmpty(); }
    // Widgets a tool adds that must rest while a table is away.
    void addLockedWidget(QWidget *widget) { m_locked.append(widget); }

private:
    struct Transfer
    {
        bool import = false;
        QPointer<QAbstractItemModel> model;
    };

    void lock();
    void unlock();

    QList<QPointer<QWidget>> m_locked;
    QList<bool> m_wasEnabled;
    QPointer<QWidget> m_keep;
    QList<Transfer> m_pending;
};

namespace TablePage {

// Connects a page's copy request to its loader worker (the hand-over runs first, on the GUI thread), and the
// worker's progress, status, log lines, errors and the end of an export to the page.
template <typename Page>
void connectLoader(Page *page, WorkerView *worker, QThread *thread, TransferLink *link, QProgressBar *progressBar,
                   QLabel *labelMessage)
{
    QObject::connect(
        page, &Page::signalToCopySheetToModel, link,
        [link, thread](SheetDoc *doc, QAbstractItemModel *model, QTableView *view) {
            link->beginImport(doc, model, view, thread);
        },
        Qt::DirectConnection);
    // An allocation failure or any other escape ends that transfer with its message, never the program.
    QObject::connect(page, &Page::signalToCopySheetToModel, worker,
                     [worker](SheetDoc *doc, QAbstractItemModel *model, QTableView *view) {
                         runGuarded(worker, [&] { worker->slotToCopySheetToModel(doc, model, view); });
                     });
    QObject::connect(worker, &Worker::workerComplete, progressBar, &QProgressBar::setValue);
    QObject::connect(worker, &Worker::workerMessage, labelMessage, &QLabel::setText);
    QObject::connect(worker, &Worker::workerShowLog, page, [](const QString &text) { qDebug().noquote() << text; });
    // A transfer that fails leaves no bar behind and its reason as the status.
    QObject::connect(worker, &Worker::workerOnError, page, [page, link, progressBar, labelMessage](const QString &text) {
        link->end();
        labelMessage->setText(text.simplified());
        labelMessage->setToolTip(text);
        progressBar->hide();
        Prompt::warning(page, QStringLiteral("提示"), text);
    });
    QObject::connect(worker, &WorkerView::exportFinished, page, [page, link, progressBar, labelMessage](const QString &path) {
        link->end();
        showExportEnd(labelMessage, true, QString(), path);
        Prompt::information(page, QStringLiteral("提示"), exportSucceededText(path));
        progressBar->hide();
    });
}

// Exports a large table on the page's loader worker, the page resting meanwhile but for `button`, which reads
// "取消" and cancels: nothing is saved then and a file at the target stays as it was. The end is reported as the
// loader reports its transfers (exportFinished, workerOnError).
template <typename Page>
void exportLargeTable(Page *page, SheetDoc *doc, QAbstractItemModel *model, QTableView *view, bool hasHead,
                      QPushButton *button, TransferLink *link)
{
    WorkerView *worker = page->worker;
    auto *run = new TableRun(worker, button, page->progressBar, {}, page);
    QObject::connect(run, &TableRun::finished, run, &QObject::deleteLater);
    // The page's handlers see a transfer and leave the table alone; the view's sizes are held for the sheet.
    link->beginExport(model, view, button);
    page->labelMessage->setText(QStringLiteral("导出表格数据"));
    const bool plain = model->rowCount() >= WorkerView::styleRowLimit;
    const auto write = [model, view, hasHead, plain](SheetDoc *written, TableRun::Steps &steps) {
        steps.setTotal(model->rowCount());
        // A stopped table is dropped unsaved: no sizes are written into it.
        if (!writeTableToSheetWhile(written, model, hasHead, plain, [&steps](int done) { return steps.at(done); }))
            return false;
        writeViewStyleToSheet(written, model, view, hasHead);
        return true;
    };
    const auto ended = [worker](bool saved, const QString &refusal, const QString &path) {
        if (saved)
            emit worker->exportFinished(path);
        else
            emit worker->workerOnError(refusal == TableExport::saveRefusal ? QStringLiteral("保存失败：\n%1").arg(path)
                                                                         : refusal);
    };
    // The page takes its table back; the sizes held for a sheet that is not written go.
    const auto release = [link, view] {
        link->end();
        dropHeldViewStyles(view);
    };
    const auto cancelled = [page, release] {
        release();
        page->labelMessage->setText(QStringLiteral("任务已取消"));
    };
    if (!run->startExport(doc, write, ended, cancelled)) {
        release();
        run->deleteLater();
    }
}

// Exports a page's table into a new workbook the user names: a small one at once on the GUI thread, a large one
// on the page's loader worker (exportLargeTable), `button` cancelling it.
template <typename Page>
void exportTable(Page *page, const QString &baseName, const QString &sheetName, const QString &input,
                 QAbstractItemModel *model, QTableView *view, bool hasHead, QPushButton *button, TransferLink *link)
{
    if (refusesOversize(page, model->rowCount() + (hasHead ? 1 : 0), model->columnCount()))
        return;
    SheetDoc *doc = beginExport(page, defaultExportPath(baseName, page->windowTitle()), sheetName, {input});
    if (!doc)
        return;
    if (model->rowCount() <= guiThreadRowLimit) {
        QString refusal;
        const bool saved = exportSmallTable(doc, model, view, hasHead, &refusal);
        const QString path = TableExport::targetOf(doc);
        delete doc;
        showExportEnd(page->labelMessage, saved, refusal, path);
        reportExport(page, saved, refusal, path);
        return;
    }
    exportLargeTable(page, doc, model, view, hasHead, button, link);
}

} // namespace TablePage

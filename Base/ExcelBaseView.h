#pragma once
// The page of tools that work on one table shown in the window: one sheet of a dropped or imported workbook is
// loaded into a model (its first row becomes the header), the header menu offers the table commands, and "执行"
// exports the table into a new workbook. Tools derive from it and replace the action button, the import, the
// loading or the header menu.
//
// Beside it, the loader worker of both table page kinds and the two style steps of a transfer: a sheet's row
// heights, column widths and merged ranges onto a view, and back.
#include "Base/ExcelBase.h"
#include "workers/Worker.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QRect>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVector>

class GridStore;
class QAbstractItemModel;
class QHeaderView;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QTableView;
class QThread;
class SheetDoc;
class TransferLink;

// Sets the view's row heights (points as pixels, rounded up), column widths (ten pixels a character, rounded up)
// and spans (merged ranges below the title row) from the sheet open in `doc`. Called off the view's thread, it
// reads the sheet there and leaves the view calls to the view's thread.
void copySheetStyleToView(SheetDoc *doc, QAbstractItemModel *model, QTableView *view);

// Sets the sheet's row heights (pixels less 8; below styleRowLimit rows), column widths (a tenth of the pixels,
// rounded up, at least 8) and merged ranges from the view's spans; model row r is sheet row r + 2 with a header row, r + 1
// without. Then saves the workbook and returns whether that worked. Called off the view's thread, it uses the
// sizes held for the view by holdViewStyle.
bool copyViewStyleToSheet(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, const bool &hasHead,
                          QString *refusal = nullptr);
// The sizes and merged ranges of copyViewStyleToSheet, written without saving.
void writeViewStyleToSheet(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, bool hasHead);

// Writes the model into the open sheet of `doc` as the table pages export it: the header row (bold) when hasHead,
// then every cell with its value (error values as errors), number format, font, colours (no fill for white) and
// alignment, or with `plain` the values and number formats alone; hidden rows and columns stay hidden. `rowDone`
// hears the rows done so far. Nothing is saved.
void writeTableToSheet(SheetDoc *doc, QAbstractItemModel *model, bool hasHead, bool plain,
                       const std::function<void(int)> &rowDone = {});
// writeTableToSheet asking `goOn` after each row with the rows done so far: its false stops the writing there, the
// sheet holding part of the table, and the answer is false.
bool writeTableToSheetWhile(SheetDoc *doc, QAbstractItemModel *model, bool hasHead, bool plain,
                            const std::function<bool(int)> &goOn);

// A cell of a table written by streamTableToSheet: the GridStore holding it and its place there; a null grid
// stands for an empty cell.
struct TableCellRef
{
    const GridStore *grid = nullptr;
    int row = 0;
    int column = 0;
};
// Points the cells of row `row` (one per column) at the cells they take.
using TableRowSource = std::function<void(int row, QVector<TableCellRef> &cells)>;

// Writes a table that is never held whole into the open sheet of `doc`, as writeTableToSheet writes a GridStore
// with its header and styles: the header row `heads`, then `rows` rows of heads.size() cells, each a copy of the
// cell `rowAt` points it at. The rows go straight into the sheet's saved form; a row holding a cell of a hidden row
// is hidden (columns are not). False, having written nothing, when the workbook has no sheet open for that; false
// too when `goOn`, told the rows written so far after each row, answers false (the rest is not written).
// Nothing is saved.
bool streamTableToSheet(SheetDoc *doc, const QStringList &heads, int rows, const TableRowSource &rowAt,
                        const std::function<bool(int)> &goOn = {});

// Sets the sizes of the header's first sections (each at least `least`), at a constant cost each; the header is
// painted once at the end.
void resizeSections(QHeaderView *header, const QVector<int> &sizes, int least = 0);

// The view's spans over its first rows and columns, as (column, row, columns, rows) rectangles, top to bottom.
QList<QRect> viewSpans(const QTableView *view, int rows, int columns);

// Reads the view's sizes and spans now, on its thread, for the next copyViewStyleToSheet of this view that runs on
// another thread.
void holdViewStyle(QTableView *view, QAbstractItemModel *model);
// Forgets what is held for the view (its page is going away).
void dropHeldViewStyles(QTableView *view);

// Copies a sheet into a page's model, or a model into a workbook, on the page's loader thread. The workbook of a
// request is the worker's from the request on: it is deleted when the transfer ends, on every path. The model and
// the view stay the page's, which leaves them alone until the transfer reports its end.
class WorkerView : public Worker
{
    Q_OBJECT

public:
    explicit WorkerView(QObject *parent = nullptr);
    ~WorkerView() override;

    // Styles are copied only for tables up to this many rows (the sheet's rows on import, the model's on export);
    // exports of this many rows or more write plain cells with their number formats, column widths and merges.
    static constexpr int styleRowLimit = 30000;

signals:
    void importFinished();
    void exportFinished(const QString &path);

public slots:
    void slotToCopySheetToModel(SheetDoc *excelImport, QAbstractItemModel *model, QTableView *tableView);
};

class ExcelBaseView : public ExcelBase
{
    Q_OBJECT

public:
    ExcelBaseView(const AppInfo &info, QWidget *parent = nullptr);
    ~ExcelBaseView() override;

    // Runs a tool's task worker (already moved to `thread`, its request connected) with the progress bar.
    virtual void startWorker(Worker *worker, QThread *thread);
    // Loads one sheet of the workbook at `path` into the table.
    virtual void loadFile(const QString &path);
    // True while the loader worker holds the table; the page and its tools leave model and view alone then.
    bool isTransferring() const;

    WorkerView *worker = nullptr;
    QThread *workerThread = nullptr;
    GridStore *model = nullptr;
    QList<Xlsx::CellRange> mergedRanges;
    QString fileBaseName;
    QString filePath;
    QString sheetName;
    int sheetIndex = -1;
    int sheetRowCount = 0;
    bool isRunning = false;
    QLabel *dropLabel = nullptr;
    QTableView *tableView = nullptr;
    QLabel *labelMessage = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *pushButtonImport = nullptr;
    QPushButton *pushButtonExport = nullptr;
    QPushButton *pushButtonAbout = nullptr;
    QPushButton *pushButtonClear = nullptr;

signals:
    void signalToCopySheetToModel(SheetDoc *excelImport, QAbstractItemModel *model, QTableView *tableView);

public slots:
    void getAboutList() override;
    virtual void slotOnPushButtonImportClicked();
    virtual void slotOnPushButtonExportClicked();
    virtual void slotOnPushButtonClearClicked();
    // Empties the table without asking.
    void clearTable();
    virtual void slotOnHeadViewMenu(QPoint pos);
    virtual void slotOnTableViewMenu(QPoint pos);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    TransferLink *transferLink = nullptr;

private:
    QSpacerItem *horizontalSpacer = nullptr;
};

/*
 * Builds a page with two halves, each holding one workbook sheet in its own GridStore, and lets
 * the user search, export and clear them. A path from the import dialog or a drop goes through
 * loadTable(), which copies a small sheet at once and hands the open workbook of a larger one to a
 * WorkerView on its own thread. The worker's importFinished then makes the page idle and shows the
 * filled views. Until then isTransferring() turns away loads, searches, exports, clearing and
 * menus, because the loader is writing into a model.
 */
#include "Base/ExcelBaseTwo.h"

#include "Base/ExcelBaseView.h"
#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TableLoading.h"
#include "Base/TablePage.h"
#include "widgets/ElidedLabel.h"
#include "widgets/HintedLineEdit.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QCheckBox>
#include <QDebug>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

ExcelBaseTwo::ExcelBaseTwo(const AppInfo &info, QWidget *parent) : ExcelBase(info, parent)
{
    resize(1024, 600);
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    // The splitter has to exist before createHalf() runs, since each half is created as its child.
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(createHalf(titleLabel1, QStringLiteral("表1"), "titleLabel1", searchEdit1, exactCheck1,
                                   pushButtonSerch1, dropLabel1, "dropLabel1", tableView1, model1));
    splitter->addWidget(createHalf(titleLabel2, QStringLiteral("表2"), "titleLabel2", searchEdit2, exactCheck2,
                                   pushButtonSerch2, dropLabel2, "dropLabel2", tableView2, model2));
    // The sizes count as proportions once they exceed the real width, so two equal large numbers
    // give two equal halves.
    splitter->setSizes({10000, 10000});

    labelMessage = createStatusLabel(waitingStatus());
    progressBar = createProgressBar();
    spacer = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    pushButtonAbout = createAboutButton();
    const auto button = [this](const char *icon, const QString &text) {
        return new QPushButton(QIcon(QString::fromLatin1(icon)), text, this);
    };
    pushButtonClear = button(":/images/button/clear.png", QStringLiteral("清空"));
    pushButtonTodo = button(":/images/button/trans.png", QStringLiteral("处理"));
    pushButtonImport_1 = button(":/images/button/import.png", QStringLiteral("导入表1"));
    pushButtonImport_2 = button(":/images/button/import.png", QStringLiteral("导入表2"));
    pushButtonExport_1 = button(":/images/button/export.png", QStringLiteral("导出表1"));
    pushButtonExport_2 = button(":/images/button/export.png", QStringLiteral("导出表2"));
    // Both widgets come from the base class. They still go into the status row below, but hidden,
    // so they take no room there.
    checkBoxCover->hide();
    comboBoxMode->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(splitter);
    column->addLayout(createStatusRow(labelMessage, progressBar, spacer,
                                      {checkBoxCover, comboBoxMode, pushButtonAbout, pushButtonClear,
                                       pushButtonImport_1, pushButtonImport_2, pushButtonTodo, pushButtonExport_1,
                                       pushButtonExport_2}));

    // A queued signal can carry only registered types. The loader sets the model's header data
    // from its own thread, and a model's header change signal carries an orientation.
    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");

    // Both keyword boxes hold one keyword; both check boxes one choice.
    connect(searchEdit1, &QLineEdit::textChanged, searchEdit2, &QLineEdit::setText);
    // The two connections do not call each other endlessly: setText() with the text a box already
    // holds emits no textChanged.
    connect(searchEdit2, &QLineEdit::textChanged, searchEdit1, &QLineEdit::setText);
    // Ticking one box stores the choice in exactMatch, which search() reads for either table, and
    // copies it to the other box. That box's own signal then sets the first to the state it
    // already has, which emits nothing, so the exchange ends there.
    const auto followExact = [this](QCheckBox *source, QCheckBox *other) {
        connect(source, &QCheckBox::stateChanged, this, [this, source, other] {
            exactMatch = source->isChecked();
            other->setChecked(exactMatch);
        });
    };
    followExact(exactCheck1, exactCheck2);
    followExact(exactCheck2, exactCheck1);
    connect(searchEdit1, &QLineEdit::returnPressed, this, &ExcelBaseTwo::slotOnPushButtonSerch1Clicked);
    connect(pushButtonSerch1, &QPushButton::clicked, this, &ExcelBaseTwo::slotOnPushButtonSerch1Clicked);
    connect(searchEdit2, &QLineEdit::returnPressed, this, &ExcelBaseTwo::slotOnPushButtonSerch2Clicked);
    connect(pushButtonSerch2, &QPushButton::clicked, this, &ExcelBaseTwo::slotOnPushButtonSerch2Clicked);
    // The lambdas copy the view and model pointers, because they run long after the loop variables
    // are gone. This is how one menu slot learns which half was clicked.
    for (const auto &half : {std::make_pair(tableView1, model1), std::make_pair(tableView2, model2)}) {
        QTableView *view = half.first;
        GridStore *model = half.second;
        connect(view->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
                [this, view, model](const QPoint &pos) { slotOnHeadViewMenu(pos, model, view); });
        connect(view, &QTableView::customContextMenuRequested, this,
                [this, view, model](const QPoint &pos) { slotOnTableViewMenu(pos, model, view); });
    }
    // The import, export, process and clear slots are virtual, so a click runs the override of a
    // derived page where there is one.
    connect(pushButtonImport_1, &QPushButton::clicked, this, [this] { slotOnPushButtonImport_1_Clicked(); });
    connect(pushButtonImport_2, &QPushButton::clicked, this, [this] { slotOnPushButtonImport_2_Clicked(); });
    connect(pushButtonExport_1, &QPushButton::clicked, this, [this] { slotOnPushButtonExport_1_Clicked(); });
    connect(pushButtonExport_2, &QPushButton::clicked, this, [this] { slotOnPushButtonExport_2_Clicked(); });
    connect(pushButtonTodo, &QPushButton::clicked, this, [this] { slotOnPushButtonTodoClicked(); });
    connect(pushButtonClear, &QPushButton::clicked, this, [this] { slotOnPushButtonClearClicked(); });
    connect(pushButtonAbout, &QPushButton::clicked, this, [this] { slotOnPushButtonAboutClicked(); });

    // The worker has no parent because an object with a parent cannot be moved to another thread.
    // The destructor therefore deletes both the worker and its thread by hand.
    worker = new WorkerView;
    workerThread = new QThread;
    worker->moveToThread(workerThread);
    transferLink = new TransferLink(this, {pushButtonClear, pushButtonImport_1, pushButtonImport_2, pushButtonTodo,
                                           pushButtonExport_1, pushButtonExport_2});
    TablePage::connectLoader(this, worker, workerThread, transferLink, progressBar, labelMessage);
    // With the page as context object this runs in the window's thread, where widgets may be
    // touched. The signal does not say which table was loaded, so both halves are checked and each
    // one with rows shows its view instead of the drop label.
    connect(worker, &WorkerView::importFinished, this, [this] {
        transferLink->end();
        QString loaded = QStringLiteral("加载完成");
        for (const auto &half : {std::make_tuple(model1, tableView1, dropLabel1),
                                 std::make_tuple(model2, tableView2, dropLabel2)}) {
            if (std::get<0>(half)->rowCount() > 0) {
                std::get<2>(half)->hide();
                std::get<1>(half)->show();
            }
        }
        for (QTableView *view : {tableView1, tableView2}) {
            // loadTable() left the closing status on the view it was filling. It is taken from
            // there and then cleared, so that a later load of the other half does not show it
            // again.
            if (!view->property("loadedStatus").toString().isEmpty())
                loaded = view->property("loadedStatus").toString();
            view->setProperty("loadedStatus", QVariant());
        }
        progressBar->hide();
        labelMessage->setText(loaded);
    });
    workerThread->start(QThread::InheritPriority);
}

ExcelBaseTwo::~ExcelBaseTwo()
{
    // A run on a table stops at its next step.
    for (TableRun *run : findChildren<TableRun *>())
        run->cancel();
    // A copy under way ends before the models and views go.
    workerThread->quit();
    // quit() only ends the thread's event loop once the running slot returns, so closing the page
    // during a large load waits here for that copy. The worker may be deleted from this thread
    // only after its own thread has finished.
    workerThread->wait();
    delete worker;
    delete workerThread;
    // Held styles are kept in a global list and found by the view's address. One left behind could
    // be taken for a later view created at the same address.
    dropHeldViewStyles(tableView1);
    dropHeldViewStyles(tableView2);
    model1->clear();
    model2->clear();
}

// Builds one half and hands its widgets back through the pointer references, which are the page's
// own members. The constructor calls it once per table, so both halves have the same layout and
// behaviour.
QWidget *ExcelBaseTwo::createHalf(QLabel *&title, const QString &titleText, const char *titleName,
                                  QLineEdit *&searchEdit, QCheckBox *&exactCheck, QPushButton *&searchButton,
                                  QLabel *&dropLabel, const char *dropName, QTableView *&view, GridStore *&model)
{
    auto *half = new QWidget(splitter);
    // A long file name in the title is cut with "…" (whole in its tooltip); the search box keeps room for its hint.
    auto *elided = new ElidedLabel(titleText, half);
    elided->setLeastText(titleText);
    title = elided;
    title->setObjectName(QString::fromLatin1(titleName));
    searchEdit = new HintedLineEdit(QStringLiteral("输入关键词，按回车开始匹配"), half);
    searchEdit->setClearButtonEnabled(true);
    exactCheck = new QCheckBox(QStringLiteral("精确匹配"), half);
    searchButton = new QPushButton(QIcon(QStringLiteral(":/images/button/find.png")), QStringLiteral("查找"), half);
    dropLabel = new QLabel(QStringLiteral("将表格文件拖入窗口\n表格的第一行必须是标题行"), half);
    dropLabel->setObjectName(QString::fromLatin1(dropName));
    dropLabel->setAlignment(Qt::AlignCenter);
    dropLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The model belongs to the page rather than to the half that shows it.
    model = new GridStore(this);
    view = TablePage::createTableView(this, model);
    view->setParent(half);
    // Hidden explicitly, so that showing the page does not reveal it. The view and the drop label
    // share one place in the column and are swapped when a table is loaded or cleared.
    view->hide();

    auto *column = new QVBoxLayout(half);
    column->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *searchRow = createRow({title, searchEdit, exactCheck, searchButton});
    searchRow->setStretchFactor(title, 1);
    column->addLayout(searchRow);
    column->addWidget(dropLabel);
    column->addWidget(view);
    return half;
}

bool ExcelBaseTwo::isTransferring() const
{
    return transferLink->isBusy();
}

// Bundles the first half's state. The struct holds references, so even a copy of it writes to the
// page's own fields; it must not be used after the page is gone.
ExcelBaseTwo::Table ExcelBaseTwo::table1()
{
    return {fileBaseName1, filePath1, sheetName1, sheetIndex1, importFailed1, model1, tableView1, dropLabel1};
}

ExcelBaseTwo::Table ExcelBaseTwo::table2()
{
    return {fileBaseName2, filePath2, sheetName2, sheetIndex2, importFailed2, model2, tableView2, dropLabel2};
}

void ExcelBaseTwo::loadTable1(const QString &path)
{
    loadTable(table1(), path);
}

void ExcelBaseTwo::loadTable2(const QString &path)
{
    loadTable(table2(), path);
}

// Opens the workbook, has a sheet chosen, checks it and fills the half's model. This method owns
// `doc` and deletes it on every early return and after a small copy; only the final emit passes it
// on.
void ExcelBaseTwo::loadTable(Table table, const QString &path)
{
    if (isTransferring())
        return;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // completeBaseName() drops only the last suffix: "a.b.xlsx" gives "a.b".
    table.fileBaseName = info.completeBaseName();
    table.filePath = info.canonicalFilePath();

    // The reads run off the window's thread; the page may be closed meanwhile.
    const TablePage::Loading loading(this, transferLink, labelMessage, fileName);
    SheetDoc *doc = TablePage::openWorkbook(this, path);
    table.sheetIndex = -1;
    if (!doc) {
        table.importFailed = true;
        return;
    }
    table.sheetIndex = TablePage::chooseSheet(this, doc, fileName);
    // A negative index means there is no sheet to open. The workbook is freed, and importFailed
    // keeps the value it had.
    if (table.sheetIndex < 0) {
        delete doc;
        return;
    }
    const bool opened = TablePage::openDataSheet(doc, table.sheetIndex);
    // Tested before anything below uses the page: after a close, `this` and the references in
    // `table` may no longer be valid, and only the workbook is left to free.
    if (loading.pageClosed()) {
        delete doc;
        return;
    }
    if (!opened) {
        table.importFailed = true;
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("【%1】中选择的工作表加载失败").arg(fileName));
        delete doc;
        return;
    }
    table.sheetName = doc->sheetName(table.sheetIndex);
    // The row count includes the title row. A sheet with titles only has 1 row and passes the
    // check below; the log line subtracts 1 to give the data rows.
    const int rows = doc->m_rows;
    const int columns = doc->m_cols;
    if (rows < 1 || columns < 1) {
        table.importFailed = true;
        const QString sheetName = doc->sheetName(table.sheetIndex);
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("【%1】的工作表【%2】内容为空").arg(fileName, sheetName));
        qWarning() << fileName << sheetName << rows - 1 << columns;
        delete doc;
        return;
    }
    TablePage::prepareModel(table.model, table.view, rows, columns);
    // A small sheet is copied right here, without the worker, so importFinished is not emitted for
    // it. The view and the status therefore have to be switched in this branch.
    if (rows <= TablePage::guiThreadRowLimit) {
        TablePage::copySmallSheet(doc, table.model, table.view);
        table.dropLabel->hide();
        table.view->show();
        // The status is read from the workbook, so it must be built before the delete.
        labelMessage->setText(TablePage::loadedStatus(doc));
        delete doc;
        return;
    }
    table.importFailed = false;
    // The status the load ends with, kept on the view while the loader copies the sheet.
    table.view->setProperty("loadedStatus", TablePage::loadedStatus(doc));
    progressBar->setValue(0);
    progressBar->show();
    // From here the workbook belongs to the loader, whose slot holds it in a unique_ptr and frees
    // it. `doc` must not be used or deleted after this.
    emit signalToCopySheetToModel(doc, table.model, table.view);
}

void ExcelBaseTwo::slotOnPushButtonImport_1_Clicked()
{
    // Reset before the dialog opens. Cancelling the dialog counts as a failed import and sets the
    // flag again.
    importFailed1 = false;
    const QString path = Prompt::openFileName(this, QStringLiteral("选择文件"), desktopPath,
                                              FileBatch::workbookFilter);
    if (path.isEmpty())
        importFailed1 = true;
    else
        loadTable1(path);
}

void ExcelBaseTwo::slotOnPushButtonImport_2_Clicked()
{
    // With table2Importable off, the second table is one the page makes itself, so no file may
    // replace it.
    if (!table2Importable)
        return;
    importFailed2 = false;
    const QString path = Prompt::openFileName(this, QStringLiteral("选择文件"), desktopPath,
                                              FileBatch::workbookFilter);
    if (path.isEmpty())
        importFailed2 = true;
    else
        loadTable2(path);
}

void ExcelBaseTwo::dropEvent(QDropEvent *event)
{
    if (isTransferring())
        return;
    const QString path = TablePage::droppedFile(this, event->mimeData());
    if (path.isEmpty())
        return;
    const int x = qRound(event->posF().x());
    // The halves are measured on the window's width, wherever the splitter stands. At a width of
    // 1024, x from 1 to 511 loads table 1 and 513 to 1023 loads table 2, while 0 and 512 load
    // neither.
    const int half = width() / 2;
    const bool left = 0 < x && x < half;
    if (!left && !(table2Importable && half < x && x <= width() - 1))
        return;
    // Comes after the position check, so a drop that no half accepts brings up no message.
    FileBatch::tellFirstOnly(this, event->mimeData()->urls().size(), path);
    if (left)
        loadTable1(path);
    else
        loadTable2(path);
}

void ExcelBaseTwo::exportTable(const QString &fileBaseName, const QString &filePath, const QString &sheetName,
                               GridStore *model, QTableView *view, bool hasHead)
{
    if (isTransferring() || model->rowCount() < 1)
        return;
    // The view tells which half is exported and so which export button goes along with the run.
    TablePage::exportTable(this, fileBaseName, sheetName, filePath, model, view, hasHead,
                           view == tableView1 ? pushButtonExport_1 : pushButtonExport_2, transferLink);
}

void ExcelBaseTwo::slotOnPushButtonExport_1_Clicked()
{
    exportTable(fileBaseName1, filePath1, sheetName1, model1, tableView1, true);
}

void ExcelBaseTwo::slotOnPushButtonExport_2_Clicked()
{
    // A table the page made from the first one (a pivot) is named after the first one's sheet.
    exportTable(fileBaseName2, filePath2, table2Importable ? sheetName2 : sheetName1, model2, tableView2,
                table2HasHead);
}

void ExcelBaseTwo::slotOnPushButtonTodoClicked()
{
    qDebug() << " ExcelBaseTwo::slotOnPushButtonTodoClicked()";
}

// Selects the next row with a matching cell, starting at `searchRow` and wrapping round to the
// top. `searchRow` is the row after the last hit, so pressing Enter again moves on, and a row with
// several matches is visited once.
void ExcelBaseTwo::search(QLineEdit *edit, GridStore *model, QTableView *view, int &searchRow)
{
    const QString key = edit->text();
    // An empty keyword is turned away because every text contains it.
    if (key.isEmpty() || model->rowCount() < 1 || isTransferring())
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    const int start = searchRow;
    // With 10 rows and a start of 4, the passes cover rows 4 to 9 and then 0 to 3. After a hit in
    // the last row the start is 10: the first pass is empty and the second covers the whole table.
    QList<QPair<int, int>> passes{{start, rows}};
    if (start != 0)
        passes.append({0, start});
    for (const auto &pass : passes) {
        for (int r = pass.first; r < pass.second; ++r) {
            for (int k = 0; k < columns; ++k) {
                const QString text = model->data(r, k, Qt::DisplayRole).toString();
                // Both comparisons are case-sensitive. The keyword "12" finds "3120" by
                // containment, but an exact match needs the whole text to be "12".
                if (exactMatch ? text == key : text.contains(key)) {
                    view->selectRow(r);
                    searchRow = r + 1;
                    return;
                }
            }
        }
        searchRow = 0;
    }
    Prompt::information(this, QStringLiteral("提示"), QStringLiteral("没有找到"));
    searchRow = 0;
}

void ExcelBaseTwo::slotOnPushButtonSerch1Clicked()
{
    search(searchEdit1, model1, tableView1, searchRow1);
}

void ExcelBaseTwo::slotOnPushButtonSerch2Clicked()
{
    search(searchEdit2, model2, tableView2, searchRow2);
}

void ExcelBaseTwo::slotOnPushButtonClearClicked()
{
    if (isTransferring())
        return;
    // Columns count too: a sheet with only a title row leaves a table without rows that can still
    // be cleared.
    const bool loaded = model1->rowCount() > 0 || model1->columnCount() > 0 || model2->rowCount() > 0
                        || model2->columnCount() > 0;
    if (confirmClear(loaded ? QStringLiteral("已加载的表格") : QString()))
        clearTables();
}

void ExcelBaseTwo::clearTables()
{
    // The next search has to start at the top, as the old positions mean nothing for a new table.
    searchRow1 = 0;
    searchRow2 = 0;
    labelMessage->setText(waitingStatus());
    progressBar->setValue(0);
    progressBar->hide();
    // Only the models are emptied. File and sheet names keep their values, which does no harm to
    // exports, since exportTable() refuses a table without rows.
    model1->clear();
    model2->clear();
    tableView1->hide();
    dropLabel1->show();
    // A second table that cannot be imported keeps its empty view on show, because a label asking
    // for a file would have no use there.
    tableView2->setVisible(!table2Importable);
    dropLabel2->setVisible(table2Importable);
    // Emitted last, so that directly connected slots find both models empty and the widgets
    // already reset.
    emit pageCleared();
}

void ExcelBaseTwo::slotOnHeadViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView)
{
    // The menu works on the model and view, which must be left alone while the loader fills them
    // from its thread.
    if (!isTransferring())
        TablePage::showHeadMenu(this, pos, model, tableView);
}

void ExcelBaseTwo::slotOnTableViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView)
{
    if (!isTransferring())
        TablePage::showCellMenu(pos, model, tableView);
}

void ExcelBaseTwo::getAboutList()
{
    TablePage::appendAboutEntries(this);
    ExcelBase::getAboutList();
}

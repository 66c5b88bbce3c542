/*
 * Loads workbooks on a thread of its own and lists their sheets in a table, one row per sheet, for
 * tools that work on chosen row and column ranges. The same sheets are held twice, as records in
 * workBookList and as table rows, and a removal or range change has to reach both. loadFiles sends
 * a request to the loader, and onLoadFinished merges the result into the table and starts the next
 * waiting request. No lock protects the records: the editing slots return while isListInUse
 * reports a load or a task, and checkBeforeStart compares the two counts before a run.
 */
#include "Base/ExcelBaseSheet.h"

#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/UnreadableFiles.h"
#include "Base/TaskCycle.h"
#include "Base/WorkerBaseSheetXlsx.h"
#include "dialogs/SheetRangeDialog.h"
#include "workers/SheetListLoop.h"
#include "workers/Worker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The values are the table's column positions, so the header labels in the constructor must follow
// the same order. Loops run from RowCountColumn to ColRangeColumn and need those four side by
// side, and ColumnCount has to stay last.
enum Column { BookColumn, SheetColumn, RowCountColumn, ColCountColumn, RowRangeColumn, ColRangeColumn,
              RangeButtonColumn, RemoveButtonColumn, IndexColumn, ColumnCount };

// Bounds 2 and 40 give "2~40". rangeNumbers splits on the same sign, so the two functions must
// change together.
QString rangeText(int first, int last)
{
    return QStringLiteral("%1~%2").arg(first).arg(last);
}

// The two numbers of a range text; 0 for both when it is not "a~b".
QPair<int, int> rangeNumbers(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('~'));
    if (parts.size() != 2)
        return {0, 0};
    // Each part is converted on its own, and toInt gives 0 for text that is not a number: "3~x"
    // becomes 3 and 0.
    return {parts.at(0).toInt(), parts.at(1).toInt()};
}

// The caller owns the new item until setItem hands it to a table.
QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Marks the size cells of a row that lists a sheet without cells (Qt::UserRole of its "总行数" cell).
constexpr int NoCellsRole = Qt::UserRole;

// The size and range cells of a row, and whether its range can be adjusted. A sheet without cells, listed by a
// page that takes whole sheets, has no rows to count and no range to take: it says what it is instead.
void showSheetSize(QTableWidget *table, int row, const SheetInfo &sheet)
{
    const bool noCells = SheetListLoop::holdsNoCells(sheet);
    const bool chart = SheetListLoop::isChartSheet(sheet);
    const QString kind = chart ? QStringLiteral("图表工作表") : QStringLiteral("仅含对象");
    const QString tip = !noCells ? QString()
        : chart                  ? QStringLiteral("图表工作表，没有单元格")
                                 : QStringLiteral("没有数据，只有图片、图表、形状或批注");
    // The row's cells must exist already, as they are used without a null test; addRowItemsOnTable
    // creates them before it calls here.
    QTableWidgetItem *rows = table->item(row, RowCountColumn);
    rows->setText(noCells ? kind : QString::number(sheet.rowCount));
    // An empty tip is set as well, which removes the old one when a reload finds cells in a sheet
    // that had none.
    rows->setToolTip(tip);
    // Stored for both outcomes, so rowHoldsCells follows the latest load and does not have to
    // interpret the shown text.
    rows->setData(NoCellsRole, noCells);
    table->item(row, ColCountColumn)->setText(noCells ? QString() : QString::number(sheet.colCount));
    table->item(row, RowRangeColumn)->setText(noCells ? QString() : rangeText(sheet.firstRow, sheet.lastRow));
    table->item(row, ColRangeColumn)->setText(noCells ? QString() : rangeText(sheet.firstCol, sheet.lastCol));
    if (QWidget *button = table->cellWidget(row, RangeButtonColumn))
        button->setEnabled(!noCells);
}

bool rowHoldsCells(const QTableWidget *table, int row)
{
    // A row without a count cell is taken as holding cells; only a stored true marks the opposite.
    const QTableWidgetItem *rows = table->item(row, RowCountColumn);
    return !rows || !rows->data(NoCellsRole).toBool();
}

// Whether a sheet name matches the typed word under one of the six comparisons, ignoring case.
bool nameMatches(const QString &name, const QString &removeType, const QString &word)
{
    // The rule names are the very words of the menu in slotOnHeadViewMenu, so a new rule has to be
    // added in both places. For the name "Sheet1" and the word "sheet", "开头是" matches and "等于"
    // does not.
    if (removeType == QStringLiteral("等于"))
        return name.compare(word, Qt::CaseInsensitive) == 0;
    if (removeType == QStringLiteral("包含"))
        return name.contains(word, Qt::CaseInsensitive);
    if (removeType == QStringLiteral("开头是"))
        return name.startsWith(word, Qt::CaseInsensitive);
    if (removeType == QStringLiteral("结尾是"))
        return name.endsWith(word, Qt::CaseInsensitive);
    if (removeType == QStringLiteral("不等于"))
        return name.compare(word, Qt::CaseInsensitive) != 0;
    if (removeType == QStringLiteral("不包含"))
        return !name.contains(word, Qt::CaseInsensitive);
    // An unknown rule matches nothing, so a misspelt one removes no sheet.
    return false;
}

// Deletes the sheet records that `matches` and the workbooks left without any.
template <typename Matches>
void removeSheetRecords(QList<WorkBookInfo *> &list, Matches matches)
{
    // Both loops run backwards, because removeAt moves the later entries down and a forward loop
    // would skip one.
    for (int b = list.size() - 1; b >= 0; --b) {
        WorkBookInfo *book = list.at(b);
        for (int s = book->sheets.size() - 1; s >= 0; --s) {
            if (matches(book, book->sheets.at(s)))
                book->sheets.removeAt(s);
        }
        // The list holds owning pointers, so the workbook is taken out first and then deleted.
        // This test also drops a workbook that had no sheets to begin with.
        if (book->sheets.isEmpty()) {
            list.removeAt(b);
            delete book;
        }
    }
}

} // namespace

// Matches the number of table rows as long as list and table are in step; checkBeforeStart relies
// on that.
int countSheets(const QList<WorkBookInfo *> &list)
{
    int count = 0;
    for (const WorkBookInfo *book : list)
        count += book->sheets.size();
    return count;
}

int countRows(const QList<WorkBookInfo *> &list)
{
    int count = 0;
    for (const WorkBookInfo *book : list) {
        // Adds up the chosen ranges, not the full sizes. Both bounds are included, so a range of
        // 2~10 counts 9 rows.
        for (const SheetInfo &sheet : book->sheets)
            count += sheet.lastRow - sheet.firstRow + 1;
    }
    return count;
}

int countColumns(const QList<WorkBookInfo *> &list)
{
    int count = 0;
    for (const WorkBookInfo *book : list) {
        // Counts the chosen columns, both bounds included: 3~5 adds 3.
        for (const SheetInfo &sheet : book->sheets)
            count += sheet.lastCol - sheet.firstCol + 1;
    }
    return count;
}

int countCsvFiles(const QList<WorkBookInfo *> &list)
{
    int count = 0;
    for (const WorkBookInfo *book : list) {
        // The suffix is lowered first, so "A.CSV" is counted too.
        if (QFileInfo(book->filePath).suffix().toLower() == QStringLiteral("csv"))
            ++count;
    }
    return count;
}

QStringList listedFilePaths(const QList<WorkBookInfo *> &list)
{
    QStringList paths;
    for (const WorkBookInfo *book : list)
        paths.append(book->filePath);
    return paths;
}

// Finds a sheet by exact, case-sensitive path and name and returns a copy, so changing the result
// does not change the list. A miss returns a default SheetInfo, which a caller can tell from a
// real one only through `found`.
SheetInfo locateSheetInfo(const QList<WorkBookInfo *> &list, const QString &filePath, const QString &sheetName,
                          bool *found)
{
    for (const WorkBookInfo *book : list) {
        if (book->filePath != filePath)
            continue;
        for (const SheetInfo &sheet : book->sheets) {
            if (sheet.name == sheetName) {
                if (found)
                    *found = true;
                return sheet;
            }
        }
    }
    if (found)
        *found = false;
    const QString text = QStringLiteral("定位失败：\n") + filePath + QLatin1Char('\n') + sheetName;
    // Task workers look sheets up too; they never show boxes.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        Prompt::critical(nullptr, QStringLiteral("错误"), text);
    else
        qWarning().noquote() << text;
    return SheetInfo();
}

ExcelBaseSheet::ExcelBaseSheet(const AppInfo &info, QWidget *parent) : ExcelBase(info, parent)
{
    // Set before a row can be added, because addRowItemsOnTable puts this text on the buttons.
    // setSheetRange compares it as well, so it is state and not just a caption.
    rangeButtonText = QStringLiteral("详情");
    resize(960, 600);
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    // Arguments of a queued signal are copied by their registered type. The load request crosses
    // to the loader's thread with pointers to these lists, so the types are registered before the
    // first request.
    registerWorkBookTypes();
    qRegisterMetaType<SheetInfo>("SheetInfo &");
    qRegisterMetaType<WorkBookInfo>("WorkBookInfo &");
    qRegisterMetaType<QList<WorkBookInfo *> *>("QList<WorkBookInfo*>*");
    qRegisterMetaType<QStringList *>("QStringList*");

    splitter = new QSplitter(Qt::Vertical, this);
    m_tableWidget = new QTableWidget(0, ColumnCount, splitter);
    m_tableWidget->setHorizontalHeaderLabels({QStringLiteral("工作簿"), QStringLiteral("工作表(右键)"),
                                              QStringLiteral("总行数"), QStringLiteral("总列数"),
                                              QStringLiteral("行范围"), QStringLiteral("列范围"),
                                              QStringLiteral("调整"), QStringLiteral("删除"), QStringLiteral("index")});
    // Without this policy the header would not emit customContextMenuRequested, and the removal
    // menu would not open.
    m_tableWidget->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableWidget->horizontalHeader()->setStretchLastSection(true);
    for (int column = RowCountColumn; column <= ColRangeColumn; ++column)
        m_tableWidget->setColumnWidth(column, 100);
    m_tableWidget->setColumnWidth(RangeButtonColumn, 80);
    m_tableWidget->setColumnWidth(RemoveButtonColumn, 80);
    // Hidden but in use: slotOnWorkerFinished reads each sheet's index from it to find where a new
    // row belongs.
    m_tableWidget->setColumnHidden(IndexColumn, true);
    m_tableWidget->setShowGrid(false);
    m_tableWidget->setStyleSheet(
        QStringLiteral("QTableWidget::Item { padding: 2px; border: 1px solid #888888; border-width: 0px 1px 1px 0px; }"));
    m_tableWidget->hide();

    dropLabel = new QLabel(QStringLiteral("将表格文件(xlsx,xls,csv)或文件夹拖入窗口"), splitter);
    dropLabel->setObjectName(QStringLiteral("dropLabel"));
    dropLabel->setAlignment(Qt::AlignCenter);
    textBrowserLog = createLog();
    textBrowserLog->hide();
    // Adding a widget that is already in the splitter moves it to the end, so these three calls
    // fix the order from top to bottom: table, drop label, log.
    splitter->addWidget(m_tableWidget);
    splitter->addWidget(dropLabel);
    splitter->addWidget(textBrowserLog);
    // Equal values share out the height equally among the visible parts; they are proportions
    // here, not pixel sizes.
    splitter->setSizes({1, 1, 1});

    labelMessage = createStatusLabel(waitingStatus());
    progressBar = createProgressBar();
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    checkBoxCover->hide();
    comboBoxMode->show();

    pushButtonImport = new QPushButton(QIcon(QStringLiteral(":/images/button/import.png")), QStringLiteral("导入"), this);
    pushButtonExport = createStartButton(QStringLiteral("执行"));
    pushButtonClear = new QPushButton(QIcon(QStringLiteral(":/images/button/clear.png")), QStringLiteral("清空"), this);
    pushButtonAbout = createAboutButton();
    connect(m_tableWidget->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &pos) { slotOnHeadViewMenu(pos); });
    connect(pushButtonImport, &QPushButton::clicked, this, [this] { slotOnPushButtonImportClicked(); });
    connect(pushButtonExport, &QPushButton::clicked, this, [this] { slotOnPushButtonExportClicked(); });
    connect(pushButtonClear, &QPushButton::clicked, this, [this] { slotOnPushButtonClearClicked(); });
    connect(pushButtonAbout, &QPushButton::clicked, this, [this] { slotOnPushButtonAboutClicked(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(splitter);
    column->addLayout(createStatusRow(labelMessage, progressBar, horizontalSpacer,
                                      {checkBoxCover, comboBoxMode, pushButtonAbout, pushButtonClear, pushButtonImport,
                                       pushButtonExport}));

    taskCycle = new TaskCycle(this, pushButtonExport, QStringLiteral("执行"), {pushButtonImport, pushButtonClear},
                              labelMessage, progressBar, textBrowserLog);

    // Created without a parent, since Qt refuses to move an object with a parent to another
    // thread. The destructor therefore deletes the worker and the thread itself.
    loadWorker = new WorkerBaseSheetXlsx;
    loadThread = new QThread;
    loadWorker->moveToThread(loadThread);
    // The worker lives in loadThread, so the request is queued there and emitting it returns at
    // once. The connections below name the page as context, which brings the reports back to the
    // page's thread, where widgets may be touched.
    connect(this, &ExcelBaseSheet::signalToLoadFileList, loadWorker, &WorkerBaseSheetXlsx::slotToLoadFileList);
    connect(loadWorker, &Worker::workerComplete, this, [this](int value) { progressBar->setValue(value); });
    connect(loadWorker, &Worker::workerMessage, this, [this](const QString &text) { labelMessage->setText(text); });
    connect(loadWorker, &WorkerBaseSheetXlsx::workerLoadFinished, this,
            [this](const QStringList &paths) { onLoadFinished(paths); });
    loadThread->start(QThread::InheritPriority);
}

ExcelBaseSheet::~ExcelBaseSheet()
{
    // A task still reading the records, and a load under way writing them, end before the records go.
    delete taskCycle;
    taskCycle = nullptr;
    // quit takes effect after the slot under way has returned, and wait blocks until then. The
    // records and the worker can be deleted only after that, since the loader may still be writing
    // through its pointers.
    loadThread->quit();
    loadThread->wait();
    qDeleteAll(workBookList);
    workBookList.clear();
    delete loadWorker;
    delete loadThread;
}

void ExcelBaseSheet::startWorker(QObject *worker, QThread *thread)
{
    taskCycle->start(worker, thread);
}

void ExcelBaseSheet::toggleStartButton()
{
    taskCycle->toggleStartButton();
}

bool ExcelBaseSheet::isListInUse() const
{
    // A load writes the records and a task reads them on other threads, so either one closes the
    // list to edits from the page.
    return pendingLoads > 0 || taskCycle->isRunning();
}

void ExcelBaseSheet::openInCallMode()
{
    // The mode is picked by its shown text, so this wording must match the entry in the box.
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    // Connected after the preset, so a new page keeps its "详情".
    connect(comboBoxMode, &QComboBox::currentTextChanged, this, [this] {
        // The box lists call mode first.
        rangeButtonText = comboBoxMode->currentIndex() == 0 ? QStringLiteral("详情") : QStringLiteral("调整");
        // Existing rows keep their own buttons and have to be relabelled; later rows take the new
        // text when they are created.
        for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
            if (auto *button = qobject_cast<QPushButton *>(m_tableWidget->cellWidget(row, RangeButtonColumn)))
                button->setText(rangeButtonText);
        }
    });
}

void ExcelBaseSheet::loadFiles(const QStringList &paths)
{
    // A task reads the list on its thread; the list stays as it is until the task ends.
    if (paths.isEmpty() || taskCycle->refuseNewFiles())
        return;
    // One request at a time: the loader writes the list and the reports until the page has read them.
    if (pendingLoads > 0) {
        // Requests wait in the order they came, and onLoadFinished takes the first one when the
        // current load is done.
        waitingLoads.append(paths);
        return;
    }
    pendingLoads = 1;
    progressBar->setValue(0);
    progressBar->show();
    // Start and clear are switched off while the list is being written. Import stays on, because a
    // further request is simply queued.
    pushButtonExport->setEnabled(false);
    pushButtonClear->setEnabled(false);
    // The loader gets pointers to this page's own members, so they must outlive the load; the
    // destructor waits for the thread for this reason.
    emit signalToLoadFileList(&workBookList, paths, &emptyList, &unSupportList, &invalidList);
}

void ExcelBaseSheet::slotOnPushButtonImportClicked()
{
    // An empty answer goes no further, as loadFiles returns on it.
    loadFiles(Prompt::openFileNames(this, QStringLiteral("选择文件"), desktopPath, FileBatch::workbookFilter));
}

void ExcelBaseSheet::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Empty for an address that is not a local file, such as a web link dragged from a
        // browser; such an entry is skipped.
        const QString given = url.toLocalFile();
        if (given.isEmpty())
            continue;
        const QString path = FileBatch::resolveLink(given);
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isDir()) {
            // A folder stands for the files that folderFiles returns for it, put at the folder's
            // place in the drop order.
            paths.append(FileBatch::folderFiles(path));
        } else if (info.exists()) {
            paths.append(path);
        }
    }
    // The whole drop goes out as one request, so its problems are reported once and not per file.
    loadFiles(paths);
}

void ExcelBaseSheet::onLoadFinished(const QStringList &paths)
{
    // The table is brought up to date before the boxes appear, so the user already sees the result
    // behind them.
    slotOnWorkerFinished(paths);
    const auto report = [this](const QStringList &list, const QString &heading, const QString &separator) {
        if (!list.isEmpty())
            Prompt::information(this, QStringLiteral("提示"), heading + list.join(separator));
    };
    // Files that could not be read are told apart from empty sheets, in one box and in the log, each with its
    // reason where it is known.
    textBrowserLog->clear();
    for (const QString &entry : qAsConst(invalidList))
        taskCycle->appendWarning(QStringLiteral("无法读取（已跳过）：") + entry);
    // The log opens only for unreadable files; skipped extensions and empty sheets are told in
    // boxes alone.
    textBrowserLog->setVisible(!invalidList.isEmpty());
    UnreadableFiles::show(this, QStringLiteral("以下文件无法读取（已跳过）：\n"), invalidList);
    report(unSupportList, QStringLiteral("以下文件扩展名不支持（已跳过）：\n"), QStringLiteral("\n"));
    report(emptyList, QStringLiteral("以下工作表为空（已跳过）：\n"), QStringLiteral("\n"));

    // Called directly from the page's thread. The loader has ended its one request by now and gets
    // the next one only after this line.
    loadWorker->resetLoadState();
    // Has to be 0 before a waiting request goes to loadFiles, which would otherwise put it back in
    // the queue. Up to here it was 1, so a load asked for while a box was open was queued.
    pendingLoads = 0;
    // What the list now holds, as the table pages say their load ended.
    labelMessage->setText(QStringLiteral("已加载%1个文件，%2个工作表").arg(workBookList.size()).arg(m_tableWidget->rowCount()));
    progressBar->hide();
    dropLabel->hide();
    m_tableWidget->show();
    if (!waitingLoads.isEmpty()) {
        // Returns with start and clear still switched off, as the next load begins at once; they
        // come back after the last one.
        loadFiles(waitingLoads.takeFirst());
        return;
    }
    pushButtonExport->setEnabled(true);
    pushButtonClear->setEnabled(!taskCycle->isRunning());
}

// Merges the reloaded workbooks into the table. A workbook not yet listed gets its rows at the
// end, and one already listed is walked in step with its rows by sheet index. Workbooks outside
// changeList keep their rows as they are.
void ExcelBaseSheet::slotOnWorkerFinished(QStringList changeList)
{
    QTableWidget *table = m_tableWidget;
    // Rows are about to be inserted, so the merged cells are dropped here and built again at the
    // end.
    table->clearSpans();
    // The tooltip of the first cell holds the full path. The visible text is just the file name,
    // which two folders may share.
    const auto pathOf = [table](int row) {
        const QTableWidgetItem *item = table->item(row, BookColumn);
        return item ? item->toolTip() : QString();
    };
    const auto indexOf = [table](int row) {
        const QTableWidgetItem *item = table->item(row, IndexColumn);
        return item ? item->text().toInt() : -1;
    };
    for (const WorkBookInfo *book : qAsConst(workBookList)) {
        if (!changeList.contains(book->filePath))
            continue;
        const int count = book->sheets.size();
        int first = -1;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (pathOf(row) == book->filePath) {
                first = row;
                break;
            }
        }
        // No row carries this path, so the workbook is new: its sheets are appended in record
        // order.
        if (first < 0) {
            for (const SheetInfo &sheet : book->sheets) {
                const int row = table->rowCount();
                table->insertRow(row);
                addRowItemsOnTable(row, book->filePath, sheet);
            }
            continue;
        }
        // Rows of the workbook are in sheet order: update those listed, insert the new ones in place.
        const QString path = pathOf(first);
        int row = first;
        // `row` is not reset between sheets, so each search goes on from the last match. With rows
        // for indexes 0 and 2 and records 0, 1 and 2, sheet 0 updates the first row, sheet 1 is
        // inserted before the row of 2, and sheet 2 then updates that row.
        for (const SheetInfo &sheet : book->sheets) {
            while (true) {
                const int index = indexOf(row);
                if (sheet.index < index) {
                    table->insertRow(row);
                    addRowItemsOnTable(row, path, sheet);
                    break;
                }
                // Already listed: name and size are refreshed in place, and the row keeps its
                // buttons.
                if (sheet.index == index) {
                    table->item(row, SheetColumn)->setText(sheet.name);
                    showSheetSize(table, row, sheet);
                    break;
                }
                // At the table's last row there is nothing to step to, so the sheet goes directly
                // after it. This test also keeps the step below inside the table.
                if (row == table->rowCount() - 1) {
                    table->insertRow(++row);
                    addRowItemsOnTable(row, path, sheet);
                    break;
                }
                ++row;
                // The step reached another workbook or a higher index. Inserting here pushes that
                // row down and keeps the workbook's rows together and in order.
                if (pathOf(row) != pathOf(row - 1) || sheet.index < indexOf(row)) {
                    table->insertRow(row);
                    addRowItemsOnTable(row, path, sheet);
                    break;
                }
                // Ends the walk past the last row the workbook can fill: starting at row 5 with 3
                // sheets, it stops at row 8.
                if (row >= first + count)
                    break;
            }
        }
    }
    // Row positions are found by adding up sheet counts, which works because the table lists
    // workbooks in the order of workBookList. Counts of 3, 1 and 2 give a merged cell at row 0
    // over three rows and one at row 4 over two.
    int row = 0;
    for (const WorkBookInfo *book : qAsConst(workBookList)) {
        const int count = book->sheets.size();
        if (count > 1)
            table->setSpan(row, BookColumn, count, 1);
        row += count;
    }
}

void ExcelBaseSheet::addRowItemsOnTable(int row, QString filePath, SheetInfo shInfo)
{
    QTableWidget *table = m_tableWidget;
    const QFileInfo info(filePath);
    auto *book = new QTableWidgetItem(iconProvider.icon(info), info.fileName());
    book->setToolTip(filePath);
    book->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // From setItem on the table owns the item, and removing the row deletes it.
    table->setItem(row, BookColumn, book);

    auto *sheet = new QTableWidgetItem(shInfo.name);
    sheet->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A hidden sheet is listed like the others but set apart by dark red italics, so that it is
    // not taken in by oversight.
    if (!shInfo.visible) {
        QFont font = sheet->font();
        font.setItalic(true);
        sheet->setFont(font);
        sheet->setForeground(QBrush(Qt::darkRed, Qt::SolidPattern));
        sheet->setToolTip(QStringLiteral("隐藏的工作表\n本提示只支持xlsx格式表格"));
    }
    table->setItem(row, SheetColumn, sheet);
    // The four cells are created empty and centred; showSheetSize fills them below and needs them,
    // and the range button, to be in place.
    for (int column = RowCountColumn; column <= ColRangeColumn; ++column)
        table->setItem(row, column, centredItem(QString()));
    table->setItem(row, IndexColumn, new QTableWidgetItem(QString::number(shInfo.index)));

    auto *rangeButton = new QPushButton(QIcon(QStringLiteral(":/images/button/trans.png")), rangeButtonText);
    auto *removeButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("删除"));
    // The table becomes the parent of both buttons, so they need no deletion by the page when the
    // table goes.
    table->setCellWidget(row, RangeButtonColumn, rangeButton);
    table->setCellWidget(row, RemoveButtonColumn, removeButton);
    showSheetSize(table, row, shInfo);
    // The row is found when clicked: rows move as others come and go, and a reload may rename the sheet.
    connect(rangeButton, &QPushButton::clicked, this, [this, rangeButton] {
        const int current = rowOfButton(RangeButtonColumn, rangeButton);
        if (current >= 0)
            setSheetRange(m_tableWidget->item(current, BookColumn)->toolTip(),
                          m_tableWidget->item(current, SheetColumn)->text());
    });
    connect(removeButton, &QPushButton::clicked, this, [this, removeButton] { removeSheetRow(removeButton); });
}

int ExcelBaseSheet::rowOfButton(int column, const QPushButton *button) const
{
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        // Compares pointers, so it finds this very button wherever its row has moved; -1 means
        // that the row is gone.
        if (m_tableWidget->cellWidget(row, column) == button)
            return row;
    }
    return -1;
}

void ExcelBaseSheet::removeTableRow(int row)
{
    for (int column : {RangeButtonColumn, RemoveButtonColumn}) {
        // Deletion is put off because removeSheetRow gets here from the button's own clicked
        // signal, and destroying the sender during its signal would crash.
        if (QWidget *button = m_tableWidget->cellWidget(row, column))
            button->deleteLater();
    }
    m_tableWidget->removeRow(row);
}

void ExcelBaseSheet::removeSheetRow(QPushButton *button)
{
    if (isListInUse())
        return;
    const int row = rowOfButton(RemoveButtonColumn, button);
    if (row < 0)
        return;
    // Path and name identify the record, so both are copied before the row is removed.
    const QString path = m_tableWidget->item(row, BookColumn)->toolTip();
    const QString sheetName = m_tableWidget->item(row, SheetColumn)->text();
    for (int b = workBookList.size() - 1; b >= 0; --b) {
        WorkBookInfo *book = workBookList.at(b);
        if (book->filePath != path)
            continue;
        for (int s = 0; s < book->sheets.size(); ++s) {
            if (book->sheets.at(s).name == sheetName) {
                book->sheets.removeAt(s);
                break;
            }
        }
        // The last sheet takes its workbook with it. An empty record would otherwise stay in the
        // list with no row to remove it by.
        if (book->sheets.isEmpty()) {
            workBookList.removeAt(b);
            delete book;
        }
    }
    // Done along with the record: checkBeforeStart refuses to run when the sheet count and the row
    // count differ.
    removeTableRow(row);
}

void ExcelBaseSheet::setSheetRange(QString filePath, QString sheetName)
{
    if (isListInUse())
        return;
    bool found = false;
    // A copy goes to the dialog, so nothing in the list changes until one of the two accept
    // signals comes back.
    const SheetInfo sheet = locateSheetInfo(workBookList, filePath, sheetName, &found);
    if (!found)
        return;
    // The flag is taken from the button text, which openInCallMode switches with the mode; a
    // change of wording must be made here too.
    auto *dialog = new SheetRangeDialog(filePath, sheet, rangeButtonText == QStringLiteral("详情"), this);
    connect(dialog, &SheetRangeDialog::signalOnDialogAccept, this,
            [this](const QString &path, const SheetInfo &info) { slotOnRangeDialogAccept(path, info); });
    connect(dialog, &SheetRangeDialog::signalOnDialogMuliAccept, this,
            [this](int firstRow, int lastRow, int firstCol, int lastCol) {
                slotOnRangeDialogMuliAccept(firstRow, lastRow, firstCol, lastCol);
            });
    // exec returns only when the dialog has closed, so the signals are connected before it and are
    // handled while it runs.
    dialog->exec();
    dialog->deleteLater();
}

void ExcelBaseSheet::slotOnRangeDialogAccept(QString filePath, SheetInfo shInfo)
{
    // Tested again, because time has passed in the dialog's own event loop since setSheetRange
    // looked.
    if (isListInUse())
        return;
    for (WorkBookInfo *book : qAsConst(workBookList)) {
        if (book->filePath != filePath)
            continue;
        for (SheetInfo &sheet : book->sheets) {
            // The record is found by sheet index and replaced as a whole; the table row further
            // down is found by path and name.
            if (sheet.index == shInfo.index) {
                sheet = shInfo;
                break;
            }
        }
        break;
    }
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        if (m_tableWidget->item(row, BookColumn)->toolTip() == filePath
            && m_tableWidget->item(row, SheetColumn)->text() == shInfo.name) {
            m_tableWidget->item(row, RowRangeColumn)->setText(rangeText(shInfo.firstRow, shInfo.lastRow));
            m_tableWidget->item(row, ColRangeColumn)->setText(rangeText(shInfo.firstCol, shInfo.lastCol));
            break;
        }
    }
}

void ExcelBaseSheet::slotOnRangeDialogMuliAccept(int firstRow, int lastRow, int firstCol, int lastCol)
{
    if (isListInUse())
        return;
    // Every sheet is checked before any changes, so a refusal leaves the list as it was.
    for (const WorkBookInfo *book : qAsConst(workBookList)) {
        const QString fileName = QFileInfo(book->filePath).fileName();
        for (const SheetInfo &sheet : book->sheets) {
            if (SheetListLoop::holdsNoCells(sheet))
                continue;
            // The entered bounds are worked out for each sheet separately, because the same entry
            // can mean different rows in sheets of different sizes.
            const int first = SheetRangeDialog::resolveFirst(firstRow, sheet.firstRow);
            const int last = SheetRangeDialog::resolveLast(lastRow, sheet.lastRow, sheet.rowCount);
            if (first > last) {
                Prompt::information(this, QStringLiteral("提示"),
                                    QStringLiteral("批量调整设置错误：\n%1\n%2\n起始行 %3 不能大于终止行 %4 ")
                                        .arg(fileName, sheet.name, QString::number(first), QString::number(last)));
                return;
            }
            const int firstC = SheetRangeDialog::resolveFirst(firstCol, sheet.firstCol);
            const int lastC = SheetRangeDialog::resolveLast(lastCol, sheet.lastCol, sheet.colCount);
            if (firstC > lastC) {
                Prompt::information(this, QStringLiteral("提示"),
                                    QStringLiteral("批量调整设置错误：%1\n%2\n\n起始列 %3 不能大于终止列 %4 ")
                                        .arg(fileName, sheet.name, QString::number(firstC), QString::number(lastC)));
                return;
            }
        }
    }
    // A bound beyond a sheet's size leaves that sheet's bound as it was.
    const auto adjust = [](int &firstBound, int &lastBound, int count, int first, int last) {
        if (first > 0 && count >= first)
            firstBound = first;
        if (last > 0 && count >= last)
            lastBound = last;
        else if (last < 0 && count + last >= firstBound)
            lastBound = count + last;
    };
    for (WorkBookInfo *book : qAsConst(workBookList)) {
        for (SheetInfo &sheet : book->sheets) {
            if (SheetListLoop::holdsNoCells(sheet))
                continue;
            adjust(sheet.firstRow, sheet.lastRow, sheet.rowCount, firstRow, lastRow);
            adjust(sheet.firstCol, sheet.lastCol, sheet.colCount, firstCol, lastCol);
        }
    }
    // The cell holds its range as text only, so the half that stays is read back from it: "1~50"
    // with last 40 becomes "1~40", and with last -3 in a sheet of 100 it becomes "1~97".
    const auto adjustText = [](QTableWidgetItem *item, int count, int first, int last) {
        if (first > 0 && count >= first)
            item->setText(rangeText(first, rangeNumbers(item->text()).second));
        if (last > 0 && count >= last)
            item->setText(rangeText(rangeNumbers(item->text()).first, last));
        else if (last < 0)
            item->setText(rangeText(rangeNumbers(item->text()).first, count + last));
    };
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        // Such a row shows a word in place of its row count, which toInt would turn into 0, and it
        // has no range to rewrite.
        if (!rowHoldsCells(m_tableWidget, row))
            continue;
        adjustText(m_tableWidget->item(row, RowRangeColumn), m_tableWidget->item(row, RowCountColumn)->text().toInt(),
                   firstRow, lastRow);
        adjustText(m_tableWidget->item(row, ColRangeColumn), m_tableWidget->item(row, ColCountColumn)->text().toInt(),
                   firstCol, lastCol);
    }
}

void ExcelBaseSheet::slotOnHeadViewMenu(QPoint pos)
{
    QHeaderView *header = m_tableWidget->horizontalHeader();
    // The menu belongs to the sheet name header alone, and it does not open while the list is in
    // use.
    if (header->logicalIndexAt(pos.x()) != SheetColumn || isListInUse())
        return;
    // popup returns at once, so the menu cannot be a local object; it lives on the heap and
    // deletes itself on closing.
    auto *menu = new QMenu(header);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &type : {QStringLiteral("等于"), QStringLiteral("包含"), QStringLiteral("开头是"),
                                QStringLiteral("结尾是"), QStringLiteral("不等于"), QStringLiteral("不包含")}) {
        // The rule is captured by value, since the loop variable is gone by the time an entry is
        // clicked.
        connect(menu->addAction(QStringLiteral("删除工作表名称") + type), &QAction::triggered, this,
                [this, type] { slotToRemoveBySheetName(type, SheetColumn); });
    }
    menu->popup(QCursor::pos());
}

void ExcelBaseSheet::slotToRemoveBySheetName(QString removeType, int col)
{
    if (isListInUse())
        return;
    bool ok = false;
    // The label names the rule chosen in the menu, so the user knows what the word is matched against.
    const QString word = Prompt::textInput(this, QStringLiteral("提示"),
                                           QStringLiteral("工作表名称%1：").arg(removeType), QString(), &ok);
    // An empty word has to stop here: every name contains the empty string, so "包含" would remove
    // the whole list.
    if (!ok || word.isEmpty())
        return;
    const int total = m_tableWidget->rowCount();
    int removed = 0;
    // The row number stands still after a removal, because the next row moves up into its place.
    for (int row = 0; row < m_tableWidget->rowCount();) {
        const QTableWidgetItem *item = m_tableWidget->item(row, col);
        if (item && nameMatches(item->text(), removeType, word)) {
            removeTableRow(row);
            ++removed;
        } else {
            ++row;
        }
    }
    // The records go through the same test as the rows, which keeps both in step; workbooks left
    // empty are deleted too.
    removeSheetRecords(workBookList, [&](const WorkBookInfo *, const SheetInfo &sheet) {
        return nameMatches(sheet.name, removeType, word);
    });
    if (removed > 0)
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("总行数%1行\n删除%2行\n剩余%3行").arg(total).arg(removed).arg(total - removed));
    else
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("没有匹配到符合条件的工作表"));
}

void ExcelBaseSheet::slotOnPushButtonClearClicked()
{
    if (isListInUse())
        return;
    // Two workbooks with five sheets give "列表中的 2 个工作簿（5 个工作表）"; an empty string stands for an
    // empty list.
    const QString listed = workBookList.isEmpty()
                               ? QString()
                               : QStringLiteral("列表中的 %1 个工作簿（%2 个工作表）")
                                     .arg(workBookList.size())
                                     .arg(m_tableWidget->rowCount());
    if (confirmClear(listed))
        clearList();
}

// Frees the records without asking isListInUse, so a caller must make sure that no load or task is
// using them, as the clear button's slot does.
void ExcelBaseSheet::clearList()
{
    // Goes from the bottom up, so the numbers of the rows still to be removed do not shift.
    for (int row = m_tableWidget->rowCount() - 1; row >= 0; --row)
        removeTableRow(row);
    m_tableWidget->clearContents();
    m_tableWidget->hide();
    textBrowserLog->hide();
    dropLabel->show();
    labelMessage->setText(waitingStatus());
    progressBar->setValue(0);
    progressBar->hide();
    emptyList.clear();
    unSupportList.clear();
    invalidList.clear();
    // Deletes the workbooks but leaves their pointers in the list, so the clear that follows is
    // needed to avoid using them again.
    qDeleteAll(workBookList);
    workBookList.clear();
    emit pageCleared();
}

bool ExcelBaseSheet::checkBeforeStart()
{
    qDebug().noquote() << QStringLiteral("工作模式：") + (isCom ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
    textBrowserLog->clear();
    // Nothing listed or a load still under way: the start is dropped without a message.
    if (m_tableWidget->rowCount() == 0 || pendingLoads > 0)
        return false;
    // The two views of the data must agree. A difference means that a sheet is listed without a
    // record or the other way round, and a task would not process what the user sees.
    if (workBookList.isEmpty() || countSheets(workBookList) != m_tableWidget->rowCount()) {
        Prompt::warning(this, QStringLiteral("错误"),
                        QStringLiteral("核对任务数据失败，请清空后重新导入，如不能解决，请联系客服"));
        return false;
    }
    if (countCsvFiles(workBookList) > 0) {
        const QMessageBox::StandardButton answer = Prompt::choice(
            this, QMessageBox::NoIcon, QStringLiteral("提示"),
            QStringLiteral("检测到您导入了csv文件，建议：\n1、推荐使用普通模式，并提前在主界面环境设置里选择CSV文件编码和分隔符，以防乱码和行数识别错误\n"
                           "2、调用模式也能调用办公软件读取CSV文件，但是会丢失文本型数字（身份证号）的精度"),
            {{QMessageBox::Ok, QStringLiteral("确定")}, {QMessageBox::Cancel, QStringLiteral("取消执行")}},
            QMessageBox::Ok);
        // Anything but OK cancels, including an answer given by closing the box if that yields
        // another button.
        if (answer != QMessageBox::Ok)
            return false;
    }
    // Exactly 1000 sheets pass without a question; 1001 bring it up.
    if (countSheets(workBookList) > 1000) {
        const QMessageBox::StandardButton answer = Prompt::choice(
            this, QMessageBox::Question, QStringLiteral("提示"),
            QStringLiteral("检测到超过1000个工作表合并\n本程序不限表格个数，但是会一边合并一边暂存\n"
                           "一次合并1000个表格到后面暂存一次会非常耗时\n总的来说速度不如分多批次导入合并更快"),
            {{QMessageBox::Yes, QStringLiteral("清空")}, {QMessageBox::No, QStringLiteral("忽略")}},
            QMessageBox::NoButton);
        // "清空" empties the list and also ends this start, as nothing is left to run; "忽略" goes on
        // to the file checks.
        if (answer == QMessageBox::Yes) {
            clearList();
            return false;
        }
    }
    // Files may have been moved or locked since they were loaded. Existence is tested before
    // readability, so that each case gets its own message.
    for (const WorkBookInfo *book : qAsConst(workBookList)) {
        if (!QFileInfo::exists(book->filePath)) {
            Prompt::warning(this, QStringLiteral("错误"), QStringLiteral("请检查导入的文件是否移动或删除：\n") + book->filePath);
            return false;
        }
        if (!Worker::checkRead(book->filePath)) {
            Prompt::warning(this, QStringLiteral("错误"),
                            QStringLiteral("文件无法读取，请检查文件能否正常打开，或是否被其他程序占用：\n") + book->filePath);
            return false;
        }
    }
    // The log is shown only after the last check, so a refused start leaves it out of the window.
    textBrowserLog->show();
    return true;
}

void ExcelBaseSheet::getAboutList()
{
    aboutList.append({QStringLiteral("表格导入后顺序不对怎么调整？"),
                      {QStringLiteral("本程序导入表格时没有写死排序，完全取决于您怎么框选文件，拖动哪一个文件。")}});
    aboutList.append({QStringLiteral("导入时有多余的工作表能否批量删除？"),
                      {QStringLiteral("在窗口顶部标题位置（右键）批量删除")}});
    aboutList.append(
        {QStringLiteral("表格导入失败？"),
         {toolOffered(QStringLiteral("批量转换格式"))
              ? QStringLiteral("1、检查是否xls类型的表格：本程序能读取xls表格，普通模式导出时保存为xlsx格式，调用模式保留xls格式；"
                               "导入失败的xls表格可先用批量转换格式功能转为xlsx。")
              : QStringLiteral("1、检查是否xls类型的表格：本程序能读取xls表格，普通模式导出时保存为xlsx格式，调用模式保留xls格式；"
                               "导入失败的xls表格可先用办公软件另存为xlsx。"),
          toolOffered(QStringLiteral("批量转换格式"))
              ? QStringLiteral("2、某些第三方程序或网站导出的表格，虽然文件扩展名也是显示xls或xlsx，但存储格式不太规范，这类导入失败有个简单的办法，使用批量转换格式功能，就是批量另存为一次，再导入其他功能的窗口处理。")
              : QStringLiteral("2、某些第三方程序或网站导出的表格，虽然文件扩展名也是显示xls或xlsx，但存储格式不太规范，这类导入失败有个简单的办法：用办公软件另存一次，再导入其他功能的窗口处理（批量转换格式功能即将推出）。"),
          QStringLiteral("3、检查表格是不是设置了打开密码，本程序不具备破解密码功能，所以不支持直接导入加密的表格文件。"),
          QStringLiteral("4、文件过大(使用提取表格信息功能检查)：比如一百多万行的表格，或上百兆的大文件表格，很容易内存不足。")}});
    ExcelBase::getAboutList();
}

void ExcelBaseSheet::resizeEvent(QResizeEvent *event)
{
    const int width = event->size().width();
    // The two name columns share the width left after 628 pixels, two parts to one. At a width of
    // 960 that leaves 332, giving 221 and 110; multiplying before dividing loses less to integer
    // rounding.
    m_tableWidget->setColumnWidth(BookColumn, (width - 628) * 2 / 3);
    m_tableWidget->setColumnWidth(SheetColumn, (width - 628) / 3);
    ExcelBase::resizeEvent(event);
}

void ExcelBaseSheet::closeEvent(QCloseEvent *event)
{
    // Only a running task is told to quit here; a load under way is waited for in the destructor.
    if (taskCycle->isRunning())
        emit signalToQuitWorker();
    ExcelBase::closeEvent(event);
}

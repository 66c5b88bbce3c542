#include "Base/TablePage.h"

#include "Base/ExcelBase.h"
#include "Base/ExcelBaseView.h"
#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/RowsByCondition.h"
#include "dialogs/SelectSheetDialog.h"
#include "Base/TableCleanup.h"
#include "Base/TableExport.h"
#include "Base/TableLoading.h"
#include "Base/UnreadableFiles.h"
#include "widgets/TableFit.h"
#include "widgets/DateTimeDelegate.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <sheetdoc_rows.h>
#include <xlsx_global.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QCursor>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QSaveFile>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QThread>
#include <QTextLayout>
#include <QUrl>

#include <cmath>
#include <exception>
#include <functional>
#include <memory>

namespace {

// Draws a cell that kept a number format of its workbook as the sheet shows it ("¥459", "25.0%", "2024年5月1日"); the
// model keeps the value itself for the work and the exports.
class SheetTextDelegate final : public DateTimeDelegate
{
public:
    using DateTimeDelegate::DateTimeDelegate;

    QString cellText(const QModelIndex &index) const override
    {
        const QVariant value = index.data(Qt::DisplayRole);
        const QString code = index.data(GridStore::NumberFormatRole).toString();
        if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
            || value.userType() == QMetaType::Bool || value.userType() == QMetaType::QString || !value.isValid())
            return DateTimeDelegate::cellText(index);
        return SheetDoc::shownText(value, code);
    }
};

} // namespace

namespace TablePage {

QTableView *createTableView(ExcelBase *page, QAbstractItemModel *model)
{
    auto *view = new QTableView(page);
    view->setModel(model);
    view->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DropOnly);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows take the sheet's heights, but never less than a line of text needs.
    TableFit::keepRowsFitting(view);
    // Columns as wide as their texts, within the pane.
    TableFit::keepColumnsFitting(view);
    view->setItemDelegate(new SheetTextDelegate(page));
    view->hide();
    return view;
}


QString loadedStatus(const SheetDoc *doc)
{
    // A title: one merge across several columns holding the first row's only text (a merged heading over some
    // columns beside other titles is a header of its own).
    for (const Xlsx::CellRange &range : doc->mergedCells()) {
        if (range.firstRow() != 1 || range.lastColumn() == range.firstColumn())
            continue;
        bool alone = true;
        for (int column = 1; column <= doc->m_cols && alone; ++column) {
            if (column < range.firstColumn() || column > range.lastColumn())
                alone = doc->read(1, column, Qt::DisplayRole).toString().isEmpty();
        }
        if (alone) {
            const QString title = doc->read(1, range.firstColumn(), Qt::DisplayRole).toString().simplified();
            return QStringLiteral("加载完成；第1行是合并的标题【%1】，已用作表头，列标题请看第2行").arg(title);
        }
    }
    return QStringLiteral("加载完成");
}

QString droppedFile(ExcelBase *page, const QMimeData *mime)
{
    const QList<QUrl> urls = mime ? mime->urls() : QList<QUrl>();
    if (urls.isEmpty())
        return QString();
    const QString given = urls.first().toLocalFile();
    if (given.isEmpty())
        return QString();
    const QString path = FileBatch::resolveLink(given);
    if (path.isEmpty()) {
        // A dangling link has no canonical path of its own; name the link itself.
        Prompt::information(page, QStringLiteral("提示"),
                            QStringLiteral("快捷方式(%1)指向的文件不存在").arg(QFileInfo(given).absoluteFilePath()));
        return QString();
    }
    const QFileInfo info(path);
    if (info.suffix().isEmpty() || !info.exists())
        return QString();
    return path;
}

namespace {

// Put on a page while it loads: closing the page hides it without deleting it, so the load under way keeps its page;
// the Loading deletes it at the end.
class LoadHold : public QObject
{
public:
    explicit LoadHold(QWidget *page)
        : QObject(page), deletesOnClose(page->testAttribute(Qt::WA_DeleteOnClose)), m_page(page)
    {
        setObjectName(QStringLiteral("loadHold"));
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && event->type() == QEvent::Close)
            m_closeAsked = true;
        return false;
    }

    // A close that was not refused has hidden the page.
    bool closed() const { return m_closeAsked && m_page->isHidden(); }

    const bool deletesOnClose;

private:
    QWidget *m_page;
    bool m_closeAsked = false;
};

bool closedWhileLoading(QObject *page)
{
    const auto *hold = dynamic_cast<const LoadHold *>(
        page->findChild<QObject *>(QStringLiteral("loadHold"), Qt::FindDirectChildrenOnly));
    return hold && hold->closed();
}

// Runs `work` on a thread of its own while the window's thread goes on answering, and returns once it has run (an
// exception it threw comes out here). `doc` lives on that thread meanwhile, so that what its reads make belongs
// there, and comes back to the calling thread after, also when `work` made it. Off the window's thread, `work`
// simply runs.
void runOffWindow(SheetDoc *&doc, const std::function<void()> &work)
{
    QThread *home = QThread::currentThread();
    if (home != QCoreApplication::instance()->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        if (doc)
            doc->moveToThread(home);
    }));
    if (doc)
        doc->moveToThread(thread.get());
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The loop ends early when the program quits; the work uses what this call holds.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

// The sheet openBoundedSheet left open and bounded, as a property of the document.
const char *const boundedSheet = "tablePageBoundedSheet";

// openDataSheet on the calling thread.
bool openBoundedSheet(SheetDoc *doc, int index)
{
    doc->setProperty(boundedSheet, QVariant());
    if (!doc->openSheet(index))
        return false;
    if (doc->m_fileType == SheetDoc::XlsxType && doc->m_xlsx) {
        // The used range counts formatted blanks; the data extent does not and is known without a walk.
        const int rows = doc->m_xlsx->lastValidRow();
        const int columns = doc->m_xlsx->lastValidCol();
        doc->m_rows = qMin(doc->m_rows, qMax(rows, 0));
        doc->m_cols = doc->m_rows > 0 ? qMin(doc->m_cols, qMax(columns, 0)) : 0;
        if (doc->m_cols == 0)
            doc->m_rows = 0;
    }
    doc->setProperty(boundedSheet, index);
    return true;
}

} // namespace

Loading::Loading(ExcelBase *page, TransferLink *link, QLabel *status, const QString &fileName)
    : m_page(page), m_link(link), m_status(status), m_hold(new LoadHold(page))
{
    // An import without a table yet: the link locks and refuses as for a copy, and ends it first.
    m_link->beginImport(nullptr, nullptr, nullptr, nullptr);
    m_before = m_status->text();
    m_shown = QStringLiteral("正在加载：") + fileName;
    m_status->setText(m_shown);
}

Loading::~Loading()
{
    m_link->end();
    if (m_status && m_status->text() == m_shown && !m_link->isBusy())
        m_status->setText(m_before);
    auto *hold = static_cast<LoadHold *>(m_hold);
    const bool closed = hold->closed();
    m_page->setAttribute(Qt::WA_DeleteOnClose, hold->deletesOnClose);
    delete m_hold;
    if (closed && m_page->testAttribute(Qt::WA_DeleteOnClose))
        m_page->deleteLater();
}

bool Loading::pageClosed() const
{
    return closedWhileLoading(m_page);
}

SheetDoc *openWorkbook(ExcelBase *page, const QString &path)
{
    SheetDoc *doc = nullptr;
    runOffWindow(doc, [&] { doc = new SheetDoc(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")); });
    if (closedWhileLoading(page) || !UnreadableFiles::confirmOpened(page, doc, path)) {
        delete doc;
        return nullptr;
    }
    QObject::connect(doc, &SheetDoc::signExcelError, page, &ExcelBase::slotToShowExcelError);
    // What the read could not take as the file holds it (a formula without a stored result that cannot be
    // computed, read as empty) goes to the log, from whichever thread the load runs on.
    QObject::connect(doc, &SheetDoc::signExcelWarning, page,
                     [](const QString &text) { qWarning().noquote() << text; });
    return doc;
}

bool openDataSheet(SheetDoc *doc, int index)
{
    // The sheet chooseSheet read last (the first sheet) is open already: a large sheet is not read twice.
    const QVariant bounded = doc->property(boundedSheet);
    if (bounded.isValid() && bounded.toInt() == index && doc->m_sheetIndex == index)
        return true;
    bool opened = false;
    runOffWindow(doc, [&] { opened = openBoundedSheet(doc, index); });
    return opened;
}

int chooseSheet(ExcelBase *page, SheetDoc *doc, const QString &fileName)
{
    QList<int> usable;
    runOffWindow(doc, [&] {
        // From the last sheet to the first, so that the first, where the data usually is, stays open for the load.
        const int count = doc->sheetCount();
        for (int i = count - 1; i >= 0; --i) {
            if (doc->isChartSheet(i)) // no cells to show
                continue;
            if (!openBoundedSheet(doc, i))
                qDebug() << "open faild" << i;
            else if (doc->m_rows > 0)
                usable.prepend(i);
        }
    });
    if (closedWhileLoading(page))
        return -1;
    if (usable.isEmpty()) {
        Prompt::information(page, QStringLiteral("提示"), fileName + QStringLiteral("表格为空"));
        return -1;
    }
    if (usable.size() == 1)
        return usable.first();
    return askSheet(page, doc);
}

int askSheet(QWidget *parent, SheetDoc *doc)
{
    const QStringList names = doc->sheetNames();
    QStringList offered;
    QVector<int> offeredIndexes;
    for (int index = 0; index < names.size(); ++index) {
        if (doc->isChartSheet(index))
            continue;
        offered.append(names.at(index));
        offeredIndexes.append(index);
    }
    if (offeredIndexes.size() <= 1)
        return offeredIndexes.value(0, -1);
    int chosen = -1;
    auto *dialog = new SelectSheetDialog(parent, offered);
    QObject::connect(dialog, &SelectSheetDialog::signalOnSelectDialogAccept, parent,
                     [&chosen, &offeredIndexes](int row) { chosen = offeredIndexes.value(row, -1); });
    dialog->exec();
    // The dialog's report comes before exec returns; nothing may reach `chosen` afterwards.
    QObject::disconnect(dialog, nullptr, parent, nullptr);
    dialog->deleteLater();
    return chosen;
}

void prepareModel(GridStore *model, QTableView *view, int sheetRows, int sheetColumns)
{
    model->clear();
    // Spans belong to the table shown before; the new one brings its own.
    view->clearSpans();
    model->setColumnCount(sheetColumns);
    // A sheet too large for the GUI thread goes to the loader, which makes the rows once the read workbook has
    // given its memory back.
    if (sheetRows - 1 > guiThreadRowLimit)
        model->setRowCountUnmade(sheetRows - 1);
    else
        model->setRowCount(sheetRows - 1);
}

void copySmallSheet(SheetDoc *doc, GridStore *model, QTableView *view)
{
    doc->copySheetToModel(model);
    // What the document's copy leaves out, for the export to write back: the number format codes, error values,
    // the values of formulas that brought no result, hidden rows and columns.
    if (doc->m_fileType == SheetDoc::XlsxType || doc->m_fileType == SheetDoc::XlsType) {
        const int rows = qMin(model->rowCount(), doc->m_rows - 1);
        const int columns = qMin(model->columnCount(), doc->m_cols);
        SheetRowReader reader(*doc);
        QVector<SheetRowReader::Cell> cells(qMax(columns, 0));
        for (int r = 0; r < rows; ++r) {
            reader.read(r + 2, cells);
            for (int k = 0; k < columns; ++k) {
                GridCell *cell = model->item(r, k);
                if (!cell)
                    continue;
                const SheetRowReader::Cell &read = cells.at(k);
                cell->value = read.value;
                cell->setNumberFormat(read.numberFormat);
                cell->error = read.error;
                cell->hiddenLines = (read.rowHidden ? GridCell::HiddenRow : 0)
                    | (read.columnHidden ? GridCell::HiddenColumn : 0);
            }
        }
    }
    copySheetStyleToView(doc, model, view);
}

QString shownCellText(const QAbstractItemModel *model, int row, int column)
{
    const QModelIndex index = model->index(row, column);
    return SheetDoc::shownText(index.data(Qt::DisplayRole), index.data(GridStore::NumberFormatRole).toString());
}

QString defaultExportPath(const QString &baseName, const QString &title)
{
    const QString name = baseName.isEmpty() ? title : baseName + QLatin1Char('-') + title;
    return desktopPath + QLatin1Char('/') + name + QStringLiteral(".xlsx");
}

SheetDoc *beginExport(ExcelBase *page, const QString &defaultPath, const QString &sheetName,
                      const QStringList &inputs)
{
    QString path = TableExport::askSavePath(page, defaultPath);
    if (path.isEmpty())
        return nullptr;
    path = TableExport::exportTarget(path, inputs);
    SheetDoc *doc = TableExport::createWorkbook(page, path, page);
    if (!doc)
        return nullptr;
    // Cells get the fill they have in the table, and none where it shows none.
    doc->m_bodyFormat.setFillPattern(Xlsx::Format::PatternNone);
    doc->m_headFormat.setFillPattern(Xlsx::Format::PatternNone);
    if (!sheetName.isEmpty() && doc->m_xlsx) {
        const QString first = doc->sheetName(0);
        // A name that xlsx refuses (a csv file's name may hold "[" or run long) is cleaned first.
        if (first != sheetName && !doc->m_xlsx->renameSheet(first, sheetName))
            doc->m_xlsx->renameSheet(first, validName(sheetName, 2));
    }
    // A folder that takes no file stops the export before the work: a file is tried under the temporary name and
    // dropped at once, nothing written or waited for on the disk.
    QSaveFile probe(doc->m_filePath);
    const bool takesFile = probe.open(QIODevice::WriteOnly);
    probe.cancelWriting();
    if (!takesFile) {
        Prompt::warning(page, QStringLiteral("错误"), TableExport::saveRefusal);
        delete doc;
        return nullptr;
    }
    return doc;
}

bool exportSmallTable(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, bool hasHead, QString *refusal)
{
    writeTableToSheet(doc, model, hasHead, false);
    return copyViewStyleToSheet(doc, model, view, hasHead, refusal);
}

bool refusesOversize(ExcelBase *page, qint64 rows, qint64 columns)
{
    if (rows <= Xlsx::MaxRows && columns <= Xlsx::MaxColumns)
        return false;
    Prompt::warning(page, QStringLiteral("提示"),
                    QStringLiteral("导出的表格共%1行、%2列，超出工作表的最大行数%3或最大列数%4，无法导出")
                        .arg(rows)
                        .arg(columns)
                        .arg(Xlsx::MaxRows)
                        .arg(Xlsx::MaxColumns));
    return true;
}

QString exportSucceededText(const QString &path)
{
    if (path.isEmpty())
        return TableExport::exportSucceeded;
    return TableExport::exportSucceeded + QStringLiteral("：") + QDir::toNativeSeparators(path);
}

void showExportEnd(QLabel *label, bool saved, const QString &refusal, const QString &path)
{
    const QString text = saved ? exportSucceededText(path)
                               : refusal.isEmpty() ? TableExport::saveRefusal : refusal;
    label->setText(text.simplified());
    label->setToolTip(text);
}

void reportExport(ExcelBase *page, bool saved, const QString &refusal, const QString &path)
{
    if (saved)
        Prompt::information(page, QStringLiteral("提示"), exportSucceededText(path));
    else
        TableExport::showRefusal(page, refusal);
}

void showHeadMenu(ExcelBase *page, const QPoint &pos, QAbstractItemModel *model, QTableView *view)
{
    QHeaderView *header = view->horizontalHeader();
    const int column = header->logicalIndexAt(header->orientation() == Qt::Horizontal ? pos.x() : pos.y());
    if (column < 0 || column >= model->columnCount())
        return;
    auto *menu = new QMenu(header);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addHeadMenuEntries(menu, page, column, model, view);
    menu->popup(QCursor::pos());
}

void addHeadMenuEntries(QMenu *menu, ExcelBase *page, int column, QAbstractItemModel *model, QTableView *view)
{
    menu->addMenu(createMarkRowMenu(menu, column, model, page));
    addClearColorAction(menu, model, page);
    menu->addMenu(createExportRowMenu(menu, column, model, view, page));
    menu->addMenu(createRemoveRowMenu(menu, column, model, page));
    menu->addSeparator();
    menu->addMenu(createRemoveDuplicateMenu(menu, column, model, page));
    menu->addMenu(createRemoveCharMenu(menu, column, model, page));
    addRemoveColumnAction(menu, column, model, page);
    addRemoveEmptyRowAction(menu, model, page);
    addRemoveEmptyColumnAction(menu, model, page);
}

void showCellMenu(const QPoint &pos, QAbstractItemModel *model, QTableView *view)
{
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return;
    auto *menu = new QMenu(view->horizontalHeader());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(QStringLiteral("复制"));
    const QString text = model->data(index, Qt::DisplayRole).toString();
    QObject::connect(copy, &QAction::triggered, menu, [text] { QApplication::clipboard()->setText(text); });
    menu->popup(QCursor::pos());
}

void appendAboutEntries(ExcelBase *page)
{
    page->aboutList.append({QStringLiteral("表格行数不多，但导入特别卡顿？"),
                            {QStringLiteral("可使用提取表格信息功能检查行列数，一般是大量空行或空列导致。")}});
    page->aboutList.append(
        {QStringLiteral("大数据量表格导入闪退？"),
         {QStringLiteral("请确保使用的是64位版本（专为大数据量开发），32位版本仅用于兼容老版xls文件。"),
          QStringLiteral("64位版本仍然闪退可能是内存不足原因，请点击主界面环境检查按钮查看电脑内存大小。"),
          toolOffered(QStringLiteral("批量转换格式"))
              ? QStringLiteral("有一种可能：该文件虽然是xlsx格式，但存储不规范，请使用批量转换格式功能处理后再导入（批量另存为）。")
              : QStringLiteral("有一种可能：该文件虽然是xlsx格式，但存储不规范，请用办公软件另存一次后再导入。"),
          QStringLiteral("如仍遇到Tabulon无法处理的表格，可在关键数据脱敏后发给客服排查。")}});
}

} // namespace TablePage

TransferLink::TransferLink(QObject *parent, const QList<QWidget *> &lockedWidgets) : QObject(parent)
{
    for (QWidget *widget : lockedWidgets)
        m_locked.append(widget);
}

void TransferLink::beginImport(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, QThread *workerThread)
{
    if (doc)
        doc->moveToThread(workerThread);
    if (view) {
        // Nothing on the GUI thread may read the model while the worker fills it: the view neither paints nor
        // has a layout pending, and the model tells nobody about each cell.
        view->hide();
        view->doItemsLayout();
    }
    if (model)
        model->blockSignals(true);
    m_pending.append({true, model});
    lock();
}

void TransferLink::beginExport(QAbstractItemModel *model, QTableView *view, QWidget *keep)
{
    if (m_pending.isEmpty())
        m_keep = keep;
    if (model && view)
        holdViewStyle(view, model);
    m_pending.append({false, model});
    lock();
}

void TransferLink::end()
{
    if (m_pending.isEmpty())
        return;
    const Transfer transfer = m_pending.takeFirst();
    if (transfer.import && transfer.model) {
        QAbstractItemModel *model = transfer.model;
        model->blockSignals(false);
        // One notice for the whole table in place of one per cell.
        const int rows = model->rowCount();
        const int columns = model->columnCount();
        if (columns > 0) {
            emit model->headerDataChanged(Qt::Horizontal, 0, columns - 1);
            if (rows > 0)
                emit model->dataChanged(model->index(0, 0), model->index(rows - 1, columns - 1));
        }
    }
    if (m_pending.isEmpty())
        unlock();
}

void TransferLink::lock()
{
    if (m_pending.size() != 1)
        return;
    m_wasEnabled.clear();
    for (const QPointer<QWidget> &widget : qAsConst(m_locked)) {
        m_wasEnabled.append(widget && widget->isEnabled());
        if (widget && widget != m_keep)
            widget->setEnabled(false);
    }
}

void TransferLink::unlock()
{
    for (int i = 0; i < m_locked.size() && i < m_wasEnabled.size(); ++i) {
        if (m_locked.at(i))
            m_locked.at(i)->setEnabled(m_wasEnabled.at(i));
    }
    m_wasEnabled.clear();
    m_keep = nullptr;
}

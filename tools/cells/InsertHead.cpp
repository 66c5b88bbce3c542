/*
 * Copies the used range of a head workbook's first work sheet to one side of the table in each
 * chosen sheet. The page collects the head file, the targets and the options, then launches the
 * worker. Before the batch the worker opens the head once and notes its size, row heights and
 * merged areas; these and the open range are shared by all sheets. For each sheet it makes room if
 * needed, copies, restores merges and sizes, and fills in file names. The head workbook must stay
 * open until the last copy, so it is closed after the loop.
 */
#include "tools/cells/InsertHead.h"

#include "Base/UnreadableFiles.h"

#include "tools/cells/InsertHeadDialog.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <xlsxcellrange.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using WorkbookBatch::Verdict;

namespace {

// The size and corners of a used range, 1-based sheet positions.
struct Block
{
    // The counts are filled before the corners, so a failed measurement can leave counts set while
    // the corners are still 0. Use the values only when measure() has returned true.
    int rows = 0;
    int columns = 0;
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

// Measures a range by its row and column counts and its corner cells; false when one of them is missing.
bool measure(QAxObject *range, Block &block)
{
    QAxObject *rows = range->querySubObject("Rows");
    QAxObject *columns = range->querySubObject("Columns");
    block.rows = rows ? rows->property("Count").toInt() : 0;
    block.columns = columns ? columns->property("Count").toInt() : 0;
    delete rows;
    delete columns;
    if (block.rows < 1 || block.columns < 1)
        return false;
    // Item counts from the range's own corner, so Item(rows, columns) is its last cell. For C2:F5
    // the counts are 4 and 4, the first corner is row 2, column 3, and the last is row 5, column
    // 6.
    QAxObject *topLeft = range->querySubObject("Item(const int , const int )", 1, 1);
    QAxObject *bottomRight = range->querySubObject("Item(const int , const int )", block.rows, block.columns);
    const bool found = topLeft && bottomRight;
    if (found) {
        block.firstRow = topLeft->property("Row").toInt();
        block.firstColumn = topLeft->property("Column").toInt();
        block.lastRow = bottomRight->property("Row").toInt();
        block.lastColumn = bottomRight->property("Column").toInt();
    }
    delete topLeft;
    delete bottomRight;
    return found;
}

// A value outside the four directions gives an empty text, which the worker takes as the sign of
// an invalid direction and refuses before it handles a sheet.
QString directionText(DirectType direct)
{
    switch (direct) {
    case DirectType::Top: return QStringLiteral("顶部");
    case DirectType::Bottom: return QStringLiteral("底部");
    case DirectType::Left: return QStringLiteral("左侧");
    case DirectType::Right: return QStringLiteral("右侧");
    }
    return QString();
}

// The merged areas of the block `range` covers, its top-left cell counted as row 1, column 1.
QVector<Xlsx::CellRange> mergedAreas(QAxObject *range, const Block &block)
{
    QVector<Xlsx::CellRange> areas;
    // False when no cell of the range is merged: the common head is not walked cell by cell.
    const QVariant any = range->property("MergeCells");
    // Only a plain false ends the search. Excel answers true for a fully merged range and a null
    // for a partly merged one, and both go on to the walk.
    if (any.userType() == QMetaType::Bool && !any.toBool())
        return areas;
    for (int r = 1; r <= block.rows; ++r) {
        for (int c = 1; c <= block.columns; ++c) {
            QAxObject *cell = range->querySubObject("Item(const int , const int )", r, c);
            if (cell && cell->property("MergeCells").toBool()) {
                QAxObject *area = cell->querySubObject("MergeArea");
                // An area is taken only at its own top-left cell, so it is listed once however
                // many cells it covers, and only if it ends inside the block. In a block starting
                // at C2, the area D2:E3 is met at r = 1, c = 2 and stored as rows 1 to 2, columns
                // 2 to 3; at c = 3 its first column no longer matches.
                Block merged;
                if (area && measure(area, merged) && merged.firstRow == block.firstRow + r - 1
                    && merged.firstColumn == block.firstColumn + c - 1 && merged.lastRow <= block.lastRow
                    && merged.lastColumn <= block.lastColumn)
                    areas.append(Xlsx::CellRange(r, c, r + merged.rows - 1, c + merged.columns - 1));
                delete area;
            }
            delete cell;
        }
    }
    return areas;
}

} // namespace

// ---- page ----

InsertHead::InsertHead(const AppInfo &info, QWidget *parent)
    : ExcelBaseMult(info, parent)
{
    sheetFilter.type = SheetFilterType::ActiveSheet;
    setAttribute(Qt::WA_DeleteOnClose);
    labelStepOne->setText(QStringLiteral("第一步：选择一个只有表头的表格"));
    labelTemplate->setText(QStringLiteral("表头文件："));
    labelStepTwo->setText(QStringLiteral("第二步：拖入需要批量插入表头的文件"));
    // The one worker this page launches drives the office suite, so the mode is set to match and
    // locked.
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    suffixList << QStringLiteral("xlsm") << QStringLiteral("xlsx") << QStringLiteral("xls");
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能通过后台调用办公软件批量作业。"),
                       QStringLiteral("2、可选插入到表头、表尾、左侧、右侧（四个方向）。"),
                       QStringLiteral("3、插入表头的同时可选择复制表头行高和列宽。"),
                       QStringLiteral("4、插入位置按实际使用范围插入。")}});
    ExcelBaseMult::getAboutList();
}

void InsertHead::slotOnPushButtonStartClicked()
{
    // The button's own text serves as the running state: while it reads "取消", a click asks the
    // worker to quit and opens no dialog.
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("表头"), QStringLiteral("待处理")))
        return;
    auto *dialog = new InsertHeadDialog(sheetFilter, direct, sysWidth, this);
    connect(dialog, &InsertHeadDialog::signalOnDialogAccept, this, &InsertHead::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void InsertHead::slotOnDialogAccept(SheetFilterInfo acceptedFilter, DirectType acceptedDirect, bool acceptedWidth)
{
    // Kept even when no export folder is chosen afterwards, so the next dialog opens with these
    // choices.
    sheetFilter = acceptedFilter;
    direct = acceptedDirect;
    sysWidth = acceptedWidth;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchWorker(&InsertHead::signalToInsertHead, &WorkerInsertHead::slotToInsertHead, templatePath, filePathList,
                 exportList, directory, isCover, sheetFilter, direct, sysWidth);
}

// ---- worker ----

WorkerInsertHead::WorkerInsertHead(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerInsertHead::slotToInsertHead(QString filePathHead, QStringList filePathListImport,
                                        QStringList filePathListExport, QString directory, bool isCover,
                                        SheetFilterInfo sheetFilter, DirectType direct, bool sysWidth)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.status = QStringLiteral("批量添加表头");
    loop.variation.skippedGetsClose = false;
    loop.variation.closeLineFirst = true;

    // The office suite is given the path with the platform's own separators, where Qt uses forward
    // slashes.
    const QString headPath = QDir::toNativeSeparators(filePathHead);
    // Filled once by beforeLoop and read by workOnSheet through references, so these locals must
    // outlive run().
    Block head;
    QVector<double> headHeights;
    // The head's merged areas, its top-left cell counted as row 1, column 1.
    QVector<Xlsx::CellRange> headMerges;
    // Decides which size is copied without being asked for: column widths for a head at the left
    // or right, row heights for one at the top or bottom. The other size follows only when
    // `sysWidth` is set.
    const bool acrossColumns = direct == DirectType::Left || direct == DirectType::Right;

    // Reads the head; each failure reports an error and returns false.
    loop.beforeLoop = [&] {
        emit workerMessage(QStringLiteral("读取表头文件"));
        headBook = workBooks->querySubObject("Open(Variant)", headPath);
        if (!headBook) {
            emit workerOnError(QStringLiteral("打开表头文件失败：\n") + headPath + UnreadableFiles::reasonNote(headPath));
            return false;
        }
        emit workerShowLog(QStringLiteral("打开表头文件"));
        // The head is read from the first work sheet: chart sheets hold no cells.
        QAxObject *sheets = headBook->querySubObject("Worksheets");
        if (!sheets) {
            emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + headPath);
            return false;
        }
        if (sheets->property("Count").toInt() > 1)
            emit workerShowLog(QStringLiteral("\n表头文件内有多个工作表，程序从第1个工作表读取表头\n"));
        QAxObject *sheet = sheets->querySubObject("Item(int)", 1);
        if (!sheet) {
            emit workerOnError(QStringLiteral("打开表头文件失败：\n") + headPath);
            return false;
        }
        headRange = sheet->querySubObject("UsedRange");
        if (!headRange || !measure(headRange, head)) {
            emit workerOnError(QStringLiteral("获取表头文件数据失败：\n") + headPath);
            return false;
        }
        // Checked before the loop because workOnSheet treats each direction other than top, left
        // and bottom as right.
        const QString text = directionText(direct);
        if (text.isEmpty()) {
            emit workerOnError(QStringLiteral("获取插入方向失败：%1").arg(int(direct)));
            return false;
        }
        // Heights are read by the head's sheet rows, since its used range need not start at row 1;
        // they are later applied from the destination's first row.
        headHeights = getRowHeights(sheet, head.firstRow, head.lastRow);
        headMerges = mergedAreas(headRange, head);
        emit workerShowLog(QStringLiteral("读取表头成功：方向：%1， %2：%3")
                               .arg(text, acrossColumns ? QStringLiteral("列数") : QStringLiteral("行数"),
                                    QString::number(acrossColumns ? head.columns : head.rows)));
        return true;
    };

    loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) {
        // Sheet numbers start at 1 and the name list at 0; value() gives an empty name for a
        // number outside the list.
        const QString sheetName = book.sheetNames.value(number - 1);
        QAxObject *used = sheet->querySubObject("UsedRange");
        Block table;
        const bool measured = used && measure(used, table);
        delete used;
        if (!measured) {
            // Nothing has been changed in this sheet yet, so it can be passed over. The failures
            // further down go through loop.stop instead.
            emit workerWarning(QStringLiteral("【%1】【%2】获取使用范围失败，跳过该工作表").arg(book.name, sheetName));
            return Verdict::Go;
        }
        // Room for the head, and where it lands.
        Xlsx::CellRange destination;
        if (direct == DirectType::Top || direct == DirectType::Left) {
            // Whole rows or columns are inserted at the table's first line, which pushes the table
            // away. With the table at B3 and a head of 2 rows and 4 columns, the top direction
            // inserts "3:4" and the left one "B:E".
            const QString lines = direct == DirectType::Top
                ? QStringLiteral("%1:%2").arg(table.firstRow).arg(table.firstRow + head.rows - 1)
                : QStringLiteral("%1:%2").arg(columnToLetters(table.firstColumn),
                                              columnToLetters(table.firstColumn + head.columns - 1));
            QAxObject *room = sheet->querySubObject("Range(const QString &)", lines);
            const bool inserted =
                room && room->dynamicCall("Insert(const int )", direct == DirectType::Top ? -4121 : -4161).toBool();
            delete room;
            if (!inserted)
                return loop.stop(direct == DirectType::Top ? QStringLiteral("向下移动失败")
                                                           : QStringLiteral("向右移动失败"));
            // `table` still holds the corner measured before the insertion, and that corner is now
            // the start of the empty room: B3:E4 in the example above.
            destination = Xlsx::CellRange(table.firstRow, table.firstColumn, table.firstRow + head.rows - 1,
                                          table.firstColumn + head.columns - 1);
        } else if (direct == DirectType::Bottom) {
            // Below the table no room is made: a table ending at row 10 and a head of 2 rows give
            // rows 11 to 12, as wide as the table.
            destination = Xlsx::CellRange(table.lastRow + 1, table.firstColumn, table.lastRow + head.rows,
                                          table.lastColumn);
        } else {
            // Beside the table the range takes its full height: a last column of 6 and a head of 2
            // columns give columns 7 to 8.
            destination = Xlsx::CellRange(table.firstRow, table.lastColumn + 1, table.lastRow,
                                          table.lastColumn + head.columns);
        }
        const QString address = destination.toString();
        QAxObject *target = sheet->querySubObject("Range(const QString &)", address);
        const QVariant copied =
            target ? headRange->dynamicCall("Copy(const QVariant &)", target->asVariant()) : QVariant(false);
        // A call that gives nothing back failed as well as one that answers false.
        if (!copied.isValid() || (copied.userType() == QMetaType::Bool && !copied.toBool())) {
            // `target` is a plain pointer, so every way out from here on has to delete it.
            delete target;
            return loop.stop(QStringLiteral("【%1】【%2】复制表头%3失败").arg(book.name, sheetName, address));
        }
        // The copy brings values and formats; the head's merges are made again on every copy of it the
        // destination holds (a head to the right repeats down the table).
        for (int top = 0; top + head.rows <= destination.rowCount(); top += head.rows) {
            for (int left = 0; left + head.columns <= destination.columnCount(); left += head.columns) {
                for (const Xlsx::CellRange &merged : qAsConst(headMerges)) {
                    // Both the destination and the merged areas count from 1, so one is taken off.
                    // With a destination starting at row 3 and offset 2, an area's row 1 lands on
                    // 3 + 2 - 1 + 1 = 5.
                    const int row = destination.firstRow() + top - 1;
                    const int column = destination.firstColumn() + left - 1;
                    const Xlsx::CellRange placed(row + merged.firstRow(), column + merged.firstColumn(),
                                                 row + merged.lastRow(), column + merged.lastColumn());
                    QAxObject *corner = sheet->querySubObject("Cells(int, int)", placed.firstRow(), placed.firstColumn());
                    // An area whose corner is already merged, for instance by the copy itself, is
                    // left alone.
                    const bool already = corner && corner->property("MergeCells").toBool();
                    delete corner;
                    if (!already && !mergeCells(sheet, placed)) {
                        delete target;
                        return loop.stop(QStringLiteral("【%1】【%2】合并单元格%3失败").arg(book.name, sheetName, placed.toString()));
                    }
                }
            }
        }
        if (acrossColumns || sysWidth) {
            QAxObject *headColumns = headRange->querySubObject("Columns");
            const int count = headColumns ? headColumns->property("Count").toInt() : 0;
            delete headColumns;
            for (int k = 1; k <= count; ++k) {
                // Column k is counted inside each range, so the widths line up wherever the head
                // lands.
                QAxObject *from = headRange->querySubObject("Columns(int)", k);
                QAxObject *to = target->querySubObject("Columns(int)", k);
                if (from && to)
                    setComProperty(to, "ColumnWidth", from->property("ColumnWidth").toDouble());
                delete from;
                delete to;
            }
        }
        delete target;
        // To the left or right these rows belong to the table as well, so there `sysWidth` also
        // changes the height of the table's first rows.
        if (!acrossColumns || sysWidth)
            setRowHeights(sheet, destination.firstRow(), headHeights);

        // The name comes from the input file, not from the exported copy, and loses only its last
        // suffix.
        const QString baseName = QFileInfo(book.source).completeBaseName();
        for (int r = 0; r < head.rows; ++r) {
            for (int c = 0; c < head.columns; ++c) {
                QAxObject *cell = sheet->querySubObject("Cells(int, int)", destination.firstRow() + r,
                                                        destination.firstColumn() + c);
                if (!cell)
                    continue;
                QString text = getText(cell);
                // Full-width braces are turned into plain ones first, so one test finds both
                // spellings. The mark may stand inside a longer text: "{文件名}报表" in the file
                // "sales.xlsx" becomes "sales报表".
                text.replace(QStringLiteral("｛文件名｝"), QStringLiteral("{文件名}"));
                if (text.contains(QStringLiteral("{文件名}"))) {
                    text.replace(QStringLiteral("{文件名}"), baseName);
                    emit workerShowLog(QStringLiteral("替换%1").arg(text));
                    // Only cells that held the mark are written, so other head cells keep their
                    // copied numbers and formulas.
                    setValue(cell, text);
                }
                delete cell;
            }
        }
        return Verdict::Go;
    };

    loop.afterLoop = [&] {
        // Without an opened head there is nothing to close or release.
        if (!headBook)
            return;
        headBook->dynamicCall("Close(Variant)", 0);
        // The range descends from the workbook object, which deletes its children; it has to go
        // first, or this delete would hit an object already destroyed.
        delete headRange;
        headRange = nullptr;
        delete headBook;
        headBook = nullptr;
        emit workerShowLog(QStringLiteral("关闭表头文件"));
    };
    loop.atEnd = [this] { emit workerClearClipboard(); };
    loop.run();
    // Both pointers outlive this slot, so they are cleared here whichever way the run ended, and a
    // later task cannot meet an old object.
    headRange = nullptr;
    headBook = nullptr;
}

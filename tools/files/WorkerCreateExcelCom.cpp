/*
 * Fills copies of a template workbook through the office suite, one output after another. Both
 * slots start the suite, try the template once, then make, fill and place a working copy for each
 * output. fillWorkbook searches the cells of the shown sheets for the placeholders of one task;
 * fillGroups goes straight to known cells of one sheet and can put several tasks into one file.
 * Both read in blocks through readValues, write single cells through writeCell and end with
 * finishSheets and saveAndClose. The running flag is checked between steps, so a cancel takes
 * effect within a workbook.
 */
#include "tools/files/WorkerCreateExcelCom.h"
#include "Base/UnreadableFiles.h"

#include "workers/TextFunctions.h"

#include <QBitArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QVector>
#include <memory>

using CreateExcelFill::KeyMap;

WorkerCreateExcelCom::WorkerCreateExcelCom(QObject *parent)
    : WorkerCom(parent)
{
}

// On success the caller owns both objects and has to close the workbook itself. The name serves
// only the messages; the path is what gets opened.
bool WorkerCreateExcelCom::openBook(const QString &path, const QString &name, std::unique_ptr<QAxObject> &book,
                                    std::unique_ptr<QAxObject> &sheets)
{
    book.reset(workBooks->querySubObject("Open(Variant)", path));
    if (!book) {
        emit workerOnError(QStringLiteral("打开工作簿失败：\n") + name + UnreadableFiles::reasonNote(path));
        return false;
    }
    sheets.reset(book->querySubObject("Sheets"));
    if (!sheets) {
        emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + name);
        return false;
    }
    return true;
}

// Tried once before the loop, so an unreadable template gives one message before any copy is made.
// It is opened without updating links (0) and read-only (true), then closed without saving.
bool WorkerCreateExcelCom::templateOpens(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    std::unique_ptr<QAxObject> book(workBooks->querySubObject("Open(Variant, Variant, Variant)", native, 0, true));
    if (!book) {
        emit workerOnError(QStringLiteral("打开模板文件失败：\n") + QFileInfo(path).fileName()
                           + UnreadableFiles::reasonNote(path));
        return false;
    }
    book->dynamicCall("Close(Variant)", 0);
    return true;
}

// Hidden (0) and very hidden (2) sheets are both left alone; a suite answering a plain true counts as shown.
bool WorkerCreateExcelCom::isShown(QAxObject *sheet)
{
    const QVariant visible = sheet->property("Visible");
    if (visible.userType() == QMetaType::Bool)
        return visible.toBool();
    return visible.toInt() == -1;
}

// Leaves the workbook on its first sheet with A1 selected, so that it opens there. An empty name
// means that the sheet keeps its own name.
void WorkerCreateExcelCom::finishSheets(QAxObject *sheets, const QString &name)
{
    std::unique_ptr<QAxObject> first(sheets->querySubObject("Item(int)", 1));
    if (!first)
        return;
    // The sheet has to be active before a cell on it can be selected.
    first->dynamicCall("Activate()");
    if (std::unique_ptr<QAxObject> a1{first->querySubObject("Range(const QString &)", QStringLiteral("A1"))}) {
        a1->dynamicCall("Select()");
        a1->dynamicCall("Activate()");
    }
    if (name.isEmpty())
        return;
    const QString wanted = validName(name, 2);
    // Names differing only in case are treated as equal, and the sheet is then not renamed.
    if (first->property("Name").toString().compare(wanted, Qt::CaseInsensitive) != 0)
        setComProperty(first.get(), "Name", wanted);
}

// The workbook is closed whether or not the save worked, and always without a further save; after
// a failure its changes are dropped. The inner scope releases the shared mutex before the error is
// emitted.
bool WorkerCreateExcelCom::saveAndClose(QAxObject *workBook, const QString &path, const QString &fileName)
{
    QString reason;
    {
        QMutexLocker lock(&Worker::mutex);
        const bool saved = saveInPlace(workBook, path, &reason);
        workBook->dynamicCall("Close(Variant)", 0);
        if (saved)
            return true;
    }
    emit workerOnError(saveFailure(fileName, reason));
    return false;
}

// Returns one list per row of the area, with a matching bit row in formulas for the cells that
// hold formulas. Row and column indexes count from the area's first cell, not from A1. An empty
// result means a failed read or a cancel, so a caller has to check running to tell them apart.
QVector<QVariantList> WorkerCreateExcelCom::readValues(QAxObject *sheet, const Xlsx::CellRange &area,
                                                     QVector<QBitArray> &formulas)
{
    // Bands of about 100,000 cells: few calls, and no call holds a whole tall sheet at once.
    constexpr qint64 bandCells = 100000;
    // With 20 columns a band has 5,000 rows, so 12,000 rows are read as 1 to 5000, 5001 to 10000
    // and 10001 to 12000. The lower bound of one row keeps the loop moving, however wide the area
    // is.
    const int bandRows = int(qBound<qint64>(1, bandCells / area.columnCount(), area.rowCount()));
    QVector<QVariantList> values;
    values.reserve(area.rowCount());
    formulas.clear();
    formulas.reserve(area.rowCount());
    for (int top = area.firstRow(); top <= area.lastRow(); top += bandRows) {
        if (!running)
            return {};
        const Xlsx::CellRange band(top, area.firstColumn(), qMin(area.lastRow(), top + bandRows - 1),
                                   area.lastColumn());
        std::unique_ptr<QAxObject> range(sheet->querySubObject("Range(const QString &)", band.toString()));
        if (!range)
            return {};
        // The band's rows; one cell answers with its value, not a table (a formula without a result answers
        // nothing), and a block one row high may come as a flat list.
        const auto rowsOf = [&band](const QVariant &read, QVariantList &rows) {
            if (band.rowCount() == 1 && band.columnCount() == 1) {
                // The explicit QVariant keeps the inner list as one element, the row; without it
                // the braces could be taken as a plain copy of that list.
                rows = QVariantList{QVariant(QVariantList{read})};
                return true;
            }
            if (read.userType() != QMetaType::QVariantList)
                return false;
            rows = read.toList();
            if (band.rowCount() == 1 && !rows.isEmpty() && rows.first().userType() != QMetaType::QVariantList)
                rows = QVariantList{QVariant(rows)};
            // A block with another number of rows would shift all later rows against their sheet
            // rows, so it counts as a failed read.
            return rows.size() == band.rowCount();
        };
        QVariantList rows;
        if (!rowsOf(getValue(range.get()), rows))
            return {};
        for (const QVariant &row : qAsConst(rows))
            values.append(row.toList());
        // The template's formulas stay its own: HasFormula answers for a band without any or of formulas only,
        // the band's Formula texts for a mixed one.
        const QVariant any = range->property("HasFormula");
        // A plain true or false holds for the whole band, so the same bit row is repeated for each
        // of its rows. A mixed band answers with something other than a bool and goes on to the
        // formula texts.
        if (any.userType() == QMetaType::Bool) {
            formulas.insert(formulas.size(), band.rowCount(), QBitArray(band.columnCount(), any.toBool()));
            continue;
        }
        if (!rowsOf(range->dynamicCall("Formula"), rows))
            return {};
        for (const QVariant &row : qAsConst(rows)) {
            const QVariantList texts = row.toList();
            QBitArray marks(band.columnCount());
            for (int c = 0; c < texts.size() && c < marks.size(); ++c)
                marks.setBit(c, texts.at(c).toString().startsWith(QLatin1Char('=')));
            formulas.append(marks);
        }
    }
    return values;
}

// False means that the suite gave no cell object. The fill methods then simply go on to the next
// cell.
bool WorkerCreateExcelCom::writeCell(QAxObject *sheet, int row, int col, const QVariant &value)
{
    std::unique_ptr<QAxObject> cell(sheet->querySubObject("Cells(int, int)", row, col));
    if (!cell)
        return false;
    setValue(cell.get(), value);
    return true;
}

void WorkerCreateExcelCom::slotToCreateExcel(QString filePathTmpl, QStringList filePathListExport, QString directory,
                                             QList<TaskVarInfo> taskVarInfoList, bool isRename)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    // Tasks and paths are paired by index, so the shorter list sets the count: five tasks with
    // three paths make three files.
    const int n = qMin(taskVarInfoList.size(), filePathListExport.size());
    if (startExcel() && templateOpens(filePathTmpl)) {
        bool done = true;
        for (int i = 0; i < n && running; ++i) {
            const QString path = QDir::toNativeSeparators(filePathListExport.at(i));
            const QString working = m_copies.copy(this, filePathTmpl, path);
            // An empty working path means that no copy was made; fillWorkbook is then not called
            // and place is told that the output was not filled.
            const bool filled = !working.isEmpty() && fillWorkbook(working, path, taskVarInfoList.at(i), isRename);
            if (!m_copies.place(this, filled, working, path)) {
                // A failed place while still running is an error and leaves finishTask out; after
                // a cancel it counts as done, and finishTask is called.
                done = !running;
                break;
            }
            emit workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
            // Whole percents rounded down: with three files 33, 66 and 100.
            emit workerComplete((i + 1) * 100 / n);
        }
        if (done)
            finishTask(directory);
    }
    // The suite is quit first, since a workbook still open in it would keep its file locked
    // against the clean-up.
    quitExcel();
    m_copies.removeIfCancelled(*this);
}

bool WorkerCreateExcelCom::fillWorkbook(const QString &working, const QString &, const TaskVarInfo &task, bool isRename)
{
    const QString &fileName = task.fileName;
    // The order of declaration matters: querySubObject makes its result a child of the object
    // asked. Locals are destroyed in reverse, so the sheets go before the book; the other way
    // round the book would delete them first.
    std::unique_ptr<QAxObject> book;
    std::unique_ptr<QAxObject> sheets;
    if (!openBook(working, fileName, book, sheets))
        return false;
    const int count = sheets->property("Count").toInt();
    for (int j = 1; j <= count && running; ++j) {
        std::unique_ptr<QAxObject> sheet(sheets->querySubObject("Item(int)", j));
        if (!sheet) {
            emit workerOnError(QStringLiteral("打开工作表失败：\n") + fileName);
            return false;
        }
        const QString name = sheet->property("Name").toString();
        if (!isShown(sheet.get())) {
            emit workerWarning(QStringLiteral("跳过隐藏的工作表【%1】").arg(name));
            continue;
        }
        int rows = 0;
        int cols = 0;
        getUsedRange(sheet.get(), rows, cols, true);
        if (rows < 1 || cols < 1) {
            emit workerWarning(QStringLiteral("跳过空白的工作表【%1】").arg(name));
            continue;
        }
        emit workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                               .arg(fileName, isRename && j == 1 ? fileName : name)
                               .arg(rows)
                               .arg(cols));
        // The sheet's values come in a few block reads; only the cells that change are written.
        const Xlsx::CellRange area(1, 1, rows, cols);
        QVector<QBitArray> formulas;
        const QVector<QVariantList> values = readValues(sheet.get(), area, formulas);
        // A cancelled read also returns no values; without this check it would pass for a failed
        // one and start the slow reading cell by cell.
        if (!running)
            break;
        for (int row = 1; row <= rows && running; ++row) {
            for (int col = 1; col <= cols && running; ++col) {
                // A formula is the template's own: what it shows of a placeholder is its result, worked out anew
                // from the filled cells.
                QString text;
                // The blocks could not be read, so each cell is asked for its formula flag and its
                // text by itself.
                if (values.isEmpty()) {
                    std::unique_ptr<QAxObject> cell(sheet->querySubObject("Cells(int, int)", row, col));
                    if (!cell || cell->property("HasFormula").toBool())
                        continue;
                    text = getText(cell.get());
                } else {
                    if (formulas.at(row - 1).testBit(col - 1))
                        continue;
                    // Sheet rows and columns count from 1, the lists from 0. A row that came back
                    // short gives an empty value instead of failing.
                    text = variantToText(values.at(row - 1).value(col - 1));
                }
                QVariant value;
                // Only a cell for which fillFromRow reports a result is written; the others cost
                // no call to the suite and keep their content.
                if (CreateExcelFill::fillFromRow(text, task.vars, &value))
                    writeCell(sheet.get(), row, col, value);
            }
        }
    }
    finishSheets(sheets.get(), isRename ? fileName : QString());
    // The sheets object is released before its workbook is saved and closed.
    sheets.reset();
    return saveAndClose(book.get(), working, fileName);
}

// Several tasks go into each output: first is the index of the task that fills group 0 of the
// current file, and it moves on by items per file. With ten tasks, items 4 and four groups, three
// files start at 0, 4 and 8; the last fills two groups and empties two.
void WorkerCreateExcelCom::slotToCreateExcel2(QString filePathTmpl, QStringList filePathListExport, int sheetIndex,
                                              QString directory, KeyMap keyMap, QList<TaskVarInfo> taskVarInfoList,
                                              bool isRename, int items)
{
    emit workerMessage(QStringLiteral("批量创建"));
    const int n = filePathListExport.size();
    if (startExcel() && templateOpens(filePathTmpl)) {
        int first = 0;
        bool done = true;
        for (int i = 0; i < n && running; ++i) {
            const QString path = QDir::toNativeSeparators(filePathListExport.at(i));
            bool skipped = false;
            const QString working = m_copies.copy(this, filePathTmpl, path);
            const bool filled = !working.isEmpty()
                && fillGroups(working, path, sheetIndex, keyMap, taskVarInfoList, first, isRename, &skipped);
            if (!m_copies.place(this, filled, working, path)) {
                done = !running;
                break;
            }
            // A skipped output is placed as copied but is not logged as exported, and it uses up
            // no tasks: the next file starts at the same first.
            if (skipped)
                continue;
            emit workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
            emit workerComplete((i + 1) * 100 / n);
            first += items;
        }
        if (done)
            finishTask(directory);
    }
    quitExcel();
    m_copies.removeIfCancelled(*this);
}

bool WorkerCreateExcelCom::fillGroups(const QString &working, const QString &target, int sheetIndex,
                                      const KeyMap &keyMap, const QList<TaskVarInfo> &tasks, int first,
                                      bool isRename, bool *skipped)
{
    const QFileInfo info(target);
    const QString fileName = info.fileName();
    std::unique_ptr<QAxObject> book;
    std::unique_ptr<QAxObject> sheets;
    if (!openBook(working, fileName, book, sheets))
        return false;
    // sheetIndex counts from 0, the suite's sheets from 1.
    std::unique_ptr<QAxObject> sheet(sheets->querySubObject("Item(int)", sheetIndex + 1));
    if (!sheet) {
        emit workerOnError(QStringLiteral("打开工作表失败：\n") + fileName);
        return false;
    }
    const QString name = sheet->property("Name").toString();
    // A skipped output stays as copied; its workbook is closed unchanged.
    const auto skip = [&](const QString &text) {
        emit workerWarning(text.arg(name));
        sheet.reset();
        sheets.reset();
        book->dynamicCall("Close(Variant)", 0);
        *skipped = true;
        return true;
    };
    if (!isShown(sheet.get()))
        return skip(QStringLiteral("跳过隐藏的工作表【%1】"));
    int rows = 0;
    int cols = 0;
    getUsedRange(sheet.get(), rows, cols, true);
    if (rows < 1 || cols < 1)
        return skip(QStringLiteral("跳过空白的工作表【%1】"));
    emit workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                           .arg(fileName, isRename && sheetIndex == 0 ? info.completeBaseName() : name)
                           .arg(rows)
                           .arg(cols));
    // The placeholder cells' texts come in a few block reads over the rows they lie in.
    int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    for (const QList<Xlsx::CellReference> &refs : keyMap) {
        for (const Xlsx::CellReference &ref : refs) {
            if (!ref.isValid())
                continue;
            firstRow = firstRow ? qMin(firstRow, ref.row()) : ref.row();
            lastRow = qMax(lastRow, ref.row());
            firstCol = firstCol ? qMin(firstCol, ref.column()) : ref.column();
            lastCol = qMax(lastCol, ref.column());
        }
    }
    // Without a valid reference the range stays invalid, and nothing is read.
    const Xlsx::CellRange area = firstRow ? Xlsx::CellRange(firstRow, firstCol, lastRow, lastCol) : Xlsx::CellRange();
    QVector<QBitArray> formulas;
    const QVector<QVariantList> values = area.isValid() ? readValues(sheet.get(), area, formulas)
                                                        : QVector<QVariantList>();
    // Turns a sheet position into a position within the block: for B3:D9, C9 is row 6, column 1 of
    // the lists. If the block read gave nothing, the cell is asked directly, and a cell that can't
    // be had counts as empty text.
    const auto textAt = [&](const Xlsx::CellReference &ref) {
        if (!values.isEmpty())
            return variantToText(values.at(ref.row() - firstRow).value(ref.column() - firstCol));
        std::unique_ptr<QAxObject> cell(sheet->querySubObject("Cells(int, int)", ref.row(), ref.column()));
        return cell ? getText(cell.get()) : QString();
    };
    // The first key's list sets the number of groups; the check for an empty map is needed because
    // first() requires an entry.
    const int groups = keyMap.isEmpty() ? 0 : keyMap.first().size();
    for (int g = 0; g < groups && running; ++g) {
        const int t = first + g;
        for (auto it = keyMap.cbegin(); it != keyMap.cend(); ++it) {
            // A key with fewer cells than the first gives a default reference here, which is not
            // valid and is skipped below.
            const Xlsx::CellReference &ref = it.value().value(g);
            // A formula of the template is never written over.
            if (!ref.isValid()
                || (!formulas.isEmpty() && formulas.at(ref.row() - firstRow).testBit(ref.column() - firstCol)))
                continue;
            // A group without a task row is emptied, as text.
            const QVariant value = t < tasks.size()
                ? CreateExcelFill::fillFromGroupRow(textAt(ref), it.key(), tasks.at(t).vars)
                : QVariant(QString());
            writeCell(sheet.get(), ref.row(), ref.column(), value);
        }
    }
    // The sheet is released before finishSheets fetches the first sheet anew, which need not be
    // the one filled here.
    sheet.reset();
    finishSheets(sheets.get(), isRename ? info.completeBaseName() : QString());
    sheets.reset();
    return saveAndClose(book.get(), working, fileName);
}

#include "tools/extract/WorkerExtrWordTable.h"

#include "workers/TextFunctions.h"

#include <QAxObject>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <memory>

namespace {

using Object = std::unique_ptr<QAxObject>;

// A Word cell's text as a sheet cell holds it: without the end-of-cell mark, its paragraphs and line breaks (U+000B)
// as line feeds.
QString cellText(QAxObject *cell)
{
    Object range(cell->querySubObject("Range"));
    if (!range)
        return QString();
    QString text = range->property("Text").toString();
    text.remove(QChar(0x0007));
    while (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0x000B), QLatin1Char('\n'));
    return text;
}

int countOf(QAxObject *object, const char *member)
{
    Object lines(object->querySubObject(member));
    return lines ? lines->property("Count").toInt() : 0;
}

// The A1-style block of rows first..last and columns firstColumn..lastColumn.
QString areaText(int first, int firstColumn, int last, int lastColumn)
{
    return QStringLiteral("%1%2:%3%4")
        .arg(columnToLetters(firstColumn))
        .arg(first)
        .arg(columnToLetters(lastColumn))
        .arg(last);
}

// The A1-style block of rows first..last and columns 1..columns.
QString blockText(int first, int last, int columns)
{
    return areaText(first, 1, last, columns);
}

// A Word cell as the grid shows it: where it starts (from 0) and the rows and columns it covers.
struct GridCell
{
    int row;
    int column;
    int rows;
    int columns;
};

// The cells of a Word table with what they cover. `starts` tells which grid positions a cell starts at (those
// "Cell(int, int)" reaches), row by row; `written` the cells each row holds ("Rows(int)"."Cells"."Count"), which
// counts a cell that continues a vertical merge from above but a horizontal span once. A position no cell starts
// at is covered from the left (a span) or from above (a vertical merge): a run of such positions is read as merges
// from above as far as the cells above line up with it and the row holds that many continuing cells, the rest of
// it as the span of the cell to its left.
QVector<GridCell> gridCells(const QVector<QVector<bool>> &starts, const QVector<int> &written)
{
    const int rows = starts.size();
    const int columns = rows > 0 ? starts.first().size() : 0;
    QVector<GridCell> cells;
    QVector<int> owner(rows * columns, -1);
    const auto ownerAt = [&owner, columns](int r, int c) -> int & { return owner[r * columns + c]; };
    for (int r = 0; r < rows; ++r) {
        int continuing = written.value(r, 0);
        for (int c = 0; c < columns; ++c) {
            if (!starts.at(r).at(c))
                continue;
            ownerAt(r, c) = cells.size();
            cells.append({r, c, 1, 1});
            --continuing;
        }
        // The cells above that tile columns first..last exactly and end in the row above; -1 when they do not.
        const auto tiles = [&](int first, int last) {
            int count = 0;
            for (int c = first; c <= last; ++count) {
                const int above = r > 0 ? ownerAt(r - 1, c) : -1;
                if (above < 0)
                    return -1;
                const GridCell &cell = cells.at(above);
                if (cell.column != c || cell.column + cell.columns - 1 > last || cell.row + cell.rows != r)
                    return -1;
                c += cell.columns;
            }
            return count;
        };
        for (int c = 0; c < columns;) {
            if (ownerAt(r, c) >= 0) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && ownerAt(r, c) < 0)
                ++c;
            const int last = c - 1;
            const int left = first > 0 ? ownerAt(r, first - 1) : -1;
            const bool spans = left >= 0 && cells.at(left).row == r;
            // Columns first..split-1 span from the left, split..last continue from above.
            for (int split = first; split <= last + 1; ++split) {
                if (split > first && !spans)
                    break;
                const int count = split <= last ? tiles(split, last) : 0;
                if (count < 0 || count > continuing)
                    continue;
                continuing -= count;
                for (int k = first; k < split; ++k)
                    ownerAt(r, k) = left;
                if (split > first)
                    cells[left].columns += split - first;
                for (int k = split; k <= last;) {
                    const int above = ownerAt(r - 1, k);
                    ++cells[above].rows;
                    for (int n = 0; n < cells.at(above).columns; ++n)
                        ownerAt(r, k + n) = above;
                    k += cells.at(above).columns;
                }
                break;
            }
        }
    }
    return cells;
}

} // namespace

WorkerExtrWordTable::WorkerExtrWordTable(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerExtrWordTable::slotToExtrWordTable(QStringList filePathListImport, QStringList filePathListExport,
                                              QString directory, bool isUnion, int extrType)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    m_withoutTables.clear();
    if (startExcel() && startWord() && extractDocuments(filePathListImport, filePathListExport, isUnion, extrType)) {
        const QString empty = QStringLiteral("以下文档中没有表格，导出的工作簿为空：\n")
                              + m_withoutTables.join(QLatin1Char('\n'));
        if (!filePathListImport.isEmpty() && m_withoutTables.size() == filePathListImport.size())
            emit workerOnError(QStringLiteral("没有提取到任何表格\n") + empty);
        else
            finishTask(directory, m_withoutTables.isEmpty() ? QString() : empty);
    }
    quitWord();
    quitExcel();
}

bool WorkerExtrWordTable::extractDocuments(const QStringList &imports, const QStringList &exports, bool isUnion,
                                           int extrType)
{
    emit workerMessage(QStringLiteral("批量提取"));
    const int n = imports.size();
    m_documents = qMax(n, 1);
    for (int i = 0; i < n && running; ++i) {
        m_document = i;
        const QString path = QDir::toNativeSeparators(imports.at(i));
        const QString name = QFileInfo(path).fileName();
        const QString exportPath = QDir::toNativeSeparators(exports.value(i));
        Object doc(documents->querySubObject("Open(Variant)", path));
        if (!doc) {
            emit workerOnError(QStringLiteral("打开文档失败：\n") + path);
            return false;
        }
        if (n != 1)
            emit workerMessage(QStringLiteral("批量提取<%1/%2>").arg(i + 1).arg(n));
        emit workerShowLog(QStringLiteral("打开：") + name);
        Object book(workBooks->querySubObject("Add"));
        if (!book) {
            emit workerOnError(QStringLiteral("新建工作簿失败：\n") + exportPath);
            return false;
        }
        if (!extractDocument(doc.get(), book.get(), path, exportPath, isUnion, extrType))
            return false;

        // The save: Worker::mutex from the save until both are closed.
        QMutexLocker locker(&Worker::mutex);
        const bool saved = saveAsXlsx(book.get(), exportPath);
        book->dynamicCall("Close(bool)", false);
        if (!saved)
            return false; // saveAsXlsx said why
        doc->dynamicCall("Close(bool)", false);
        locker.unlock();
        emit workerShowLog(QStringLiteral("关闭：") + name + QLatin1Char('\n'));
        updateProgress((i + 1) * 100 / n);
    }
    return true;
}

bool WorkerExtrWordTable::extractDocument(QAxObject *doc, QAxObject *book, const QString &path,
                                          const QString &exportPath, bool isUnion, int extrType)
{
    Object sheets(book->querySubObject("Sheets"));
    if (!sheets) {
        emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + exportPath);
        return false;
    }
    Object tables(doc->querySubObject("Tables"));
    if (!tables) {
        emit workerOnError(QStringLiteral("获取表格失败：\n") + path);
        return false;
    }
    const int t = tables->property("Count").toInt();
    emit workerShowLog(QStringLiteral("表格数量：%1").arg(t));
    if (t == 0)
        m_withoutTables << QFileInfo(path).fileName();

    // The sheets: one with isUnion, else one per table (at least one). A sheet the suite refuses to add or delete
    // ends the adjusting rather than looping.
    const auto sheetCount = [&sheets] { return sheets->property("Count").toInt(); };
    const auto addSheet = [&sheets, &sheetCount] {
        const int before = sheetCount();
        Object added(sheets->querySubObject("Add"));
        return sheetCount() > before;
    };
    const auto deleteSheet = [&sheets, &sheetCount](int index) {
        const int before = sheetCount();
        Object sheet(sheets->querySubObject("Item(int)", index));
        if (sheet)
            sheet->dynamicCall("Delete()");
        return sheetCount() < before;
    };
    if (isUnion) {
        if (sheetCount() < 1)
            addSheet();
        while (sheetCount() >= 2 && deleteSheet(2)) {
        }
    } else {
        while (sheetCount() < t && addSheet()) {
        }
        while (sheetCount() > t && sheetCount() > 1 && deleteSheet(sheetCount())) {
        }
    }
    if (t == 0 || !running)
        return true;

    int firstRow = 1;
    for (int j = 1; j <= t; ++j) {
        Object table(doc->querySubObject("Tables(int)", j));
        if (!table) {
            emit workerOnError(QStringLiteral("定位表格失败"));
            return false;
        }
        const int rows = countOf(table.get(), "Rows()");
        const int cols = countOf(table.get(), "Columns()");
        Object sheet(sheets->querySubObject("Item(int)", isUnion ? 1 : j));
        if (!sheet) {
            emit workerOnError(QStringLiteral("打开工作表失败：\n") + exportPath);
            return false;
        }
        int startRow = 1;
        QString range;
        if (isUnion) {
            startRow = firstRow;
            range = blockText(firstRow, firstRow + rows - 1, cols);
            firstRow += rows;
        } else {
            setComProperty(sheet.get(), "Name", QStringLiteral("表%1").arg(j));
            range = blockText(1, rows, cols);
        }
        if (extrType == 1)
            extrTableToRange(table.get(), sheet.get(), startRow, 1);
        else
            copyTableToRange(table.get(), sheet.get(), range);
        resetColWidth(sheet.get());
        // Within its document's share of the bar, short of the end of that share until the document is saved.
        const int before = m_document * 100 / m_documents;
        const int share = (m_document + 1) * 100 / m_documents - before;
        updateProgress(before + qMax(0, share * j / t - 1));
        if (!running)
            break;
    }
    return true;
}

void WorkerExtrWordTable::extrTableToRange(QAxObject *wordTable, QAxObject *workSheet, int firstRow, int firstCol)
{
    const int rows = countOf(wordTable, "Rows");
    const int cols = countOf(wordTable, "Columns");
    QVector<QVector<bool>> starts(rows, QVector<bool>(cols, false));
    QVector<int> written(rows, 0);
    for (int r = 1; r <= rows && running; ++r) {
        {
            Object row(wordTable->querySubObject("Rows(int)", r));
            written[r - 1] = row ? countOf(row.get(), "Cells") : 0;
        }
        for (int k = 1; k <= cols; ++k) {
            Object wordCell(wordTable->querySubObject("Cell(int, int)", r, k));
            if (!wordCell)
                continue; // merged cells leave gaps in the grid
            starts[r - 1][k - 1] = true;
            Object cell(workSheet->querySubObject("Cells(int, int)", firstRow + r - 1, firstCol + k - 1));
            if (!cell)
                continue;
            const QString text = cellText(wordCell.get());
            // Numbers by the tools' rule for cells: codes with leading zeros, exponents and long digit runs (phone
            // numbers, IDs) stay text ("0.1" is a number).
            bool ok = false;
            const double number = cellNumberFromText(text, &ok);
            if (ok) {
                setValue(cell.get(), number);
                continue;
            }
            setComProperty(cell.get(), "NumberFormatLocal", QStringLiteral("@"));
            setValue(cell.get(), text);
        }
    }
    if (!running)
        return;
    // Merged Word cells become merged areas.
    for (const GridCell &merged : gridCells(starts, written)) {
        if (merged.rows == 1 && merged.columns == 1)
            continue;
        const int top = firstRow + merged.row;
        const int left = firstCol + merged.column;
        Object area(workSheet->querySubObject("Range(const QString &)",
                                              areaText(top, left, top + merged.rows - 1, left + merged.columns - 1)));
        if (area)
            setComProperty(area.get(), "MergeCells", true);
    }
}

void WorkerExtrWordTable::copyTableToRange(QAxObject *wordTable, QAxObject *workSheet, QString range)
{
    Object target;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Object tableRange(wordTable->querySubObject("Range"));
        if (tableRange)
            tableRange->dynamicCall("Copy()");
        workSheet->dynamicCall("Activate()");
        target.reset(workSheet->querySubObject("Range(QVariant)", range));
        if (!target)
            return;
        target->dynamicCall("Select()");
        workSheet->dynamicCall("Paste()");
        const QVariant text = target->property("Text");
        if (!(text.isValid() && text.toString().isEmpty()))
            break;
    }
    if (!target)
        return;
    // The paste takes for a number what a suite takes; a Word text that the tools' rule keeps a text (an 11-digit
    // phone number) is written back as that text, so both methods give a cell the same kind. The block's cells lie
    // as the Word table's grid.
    const int rows = countOf(wordTable, "Rows");
    const int cols = countOf(wordTable, "Columns");
    for (int r = 1; r <= rows && running; ++r) {
        for (int k = 1; k <= cols; ++k) {
            Object wordCell(wordTable->querySubObject("Cell(int, int)", r, k));
            if (!wordCell)
                continue;
            const QString text = cellText(wordCell.get());
            bool pastedAsNumber = false;
            bool cellNumber = false;
            numberFromText(text, &pastedAsNumber);
            cellNumberFromText(text, &cellNumber);
            if (!pastedAsNumber || cellNumber)
                continue;
            Object cell(target->querySubObject("Cells(int, int)", r, k));
            if (!cell)
                continue;
            setComProperty(cell.get(), "NumberFormatLocal", QStringLiteral("@"));
            setValue(cell.get(), text);
        }
    }
}

void WorkerExtrWordTable::resetColWidth(QAxObject *workSheet)
{
    int lastRow = 0;
    int lastCol = 0;
    getDataRange(workSheet, lastRow, lastCol);
    if (lastRow == 0 || lastCol == 0)
        return;
    Object block(workSheet->querySubObject("Range(const QString &)", blockText(1, lastRow, lastCol)));
    if (block) {
        setBorders(block.get());
        setComProperty(block.get(), "WrapText", true);
    }
    for (int col = 1; col <= lastCol; ++col)
        setColumnWidth(workSheet, col, 25);
    for (int row = 1; row <= lastRow; ++row) {
        Object line(workSheet->querySubObject("Rows(int)", row));
        if (line)
            line->dynamicCall("AutoFit()");
    }
}

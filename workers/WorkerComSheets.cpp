// Call mode: sheets, used ranges, range objects and cell values.
#include "workers/WorkerCom.h"

#include "workers/TextFunctions.h"

#include <officecsv.h>
#include <officeextent.h>

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

// The suites' Visible value of a shown sheet.
constexpr int sheetShown = -1;

// Counts the sheets whose Visible value passes `test`.
template<typename Test>
int countSheets(QAxObject *sheets, Test test)
{
    // Positions run from 1 to "Count". A count that does not read becomes 0 through toInt(), and
    // the answer is then 0.
    const int count = sheets->property("Count").toInt();
    if (count < 1)
        return 0;
    int matching = 0;
    for (int i = 1; i <= count; ++i) {
        QAxObject *sheet = sheets->querySubObject("Item(int)", i);
        // A position that gives no sheet is left out of both counts.
        if (!sheet)
            continue;
        if (test(sheet->property("Visible").toInt()))
            ++matching;
        delete sheet;
    }
    return matching;
}

} // namespace

// Whether a "Text" read says nothing is shown: the suites give the empty text for a block only when no cell in it
// shows anything. The locate rules use it too.
bool isBlankText(const QVariant &text)
{
    return text.userType() == QMetaType::QString && text.toString().isEmpty();
}

// The position is the suite's own, counted from 1 as Item() takes it; -1 stands for a workbook
// that gives no active sheet.
int WorkerCom::activeSheetIndex(QAxObject *workBook)
{
    QAxObject *sheet = workBook->querySubObject("ActiveSheet");
    if (!sheet)
        return -1;
    const int index = sheet->property("Index").toInt();
    delete sheet;
    return index;
}

int WorkerCom::visibleSheetCount(QAxObject *sheets)
{
    return countSheets(sheets, [](int visible) { return visible == sheetShown; });
}

int WorkerCom::hiddenSheetCount(QAxObject *sheets)
{
    // Every value but -1 counts as hidden here, so a sheet hidden by code (2) is counted along
    // with one hidden through the menu (0).
    return countSheets(sheets, [](int visible) { return visible != sheetShown; });
}

// Adds an empty sheet at the end. Add() puts a new sheet before the one it is given, so the order
// is mended by a move: with A, B, C the Add before C gives A, B, new, C, and moving C before the
// new sheet gives A, B, C, new.
void WorkerCom::appendSheet(QAxObject *sheets)
{
    const int count = sheets->property("Count").toInt();
    QAxObject *lastSheet = sheets->querySubObject("Item(int)", count);
    if (!lastSheet)
        return;
    QAxObject *added = sheets->querySubObject("Add(QVariant)", lastSheet->asVariant());
    delete added;
    // The new sheet took the old last position, so the count read before the Add now finds it.
    QAxObject *newSheet = sheets->querySubObject("Item(int)", count);
    if (newSheet)
        lastSheet->dynamicCall("Move(QVariant)", newSheet->asVariant());
    delete newSheet;
    delete lastSheet;
}

// A sheet that does not open ends the list early: an error is emitted and the names read so far
// are returned, so the list can be shorter than the sheet count.
QStringList WorkerCom::getSheetNames(QAxObject *sheets)
{
    QStringList names;
    const int count = sheets->dynamicCall("Count").toInt();
    for (int i = 1; i <= count; ++i) {
        QAxObject *sheet = sheets->querySubObject("Item(int)", i);
        if (!sheet) {
            emit workerOnError(QStringLiteral("打开工作表失败"));
            return names;
        }
        names.append(sheet->dynamicCall("Name").toString());
        delete sheet;
    }
    return names;
}

// Gives the last used row and column as sheet positions, both 0 for an empty sheet. With
// `checkLast` the blank tail is cut as well, first to the extent of the values and then by reading
// the shown text.
void WorkerCom::getUsedRange(QAxObject *workSheet, int &rowCount, int &colCount, bool checkLast)
{
    // This changes the sheet: rows a filter had hidden are shown from here on, and the filter's
    // choice is not restored.
    if (workSheet->property("FilterMode").toBool()) {
        workSheet->dynamicCall("ShowAllData");
        qDebug() << "ShowAllData";
    }
    QAxObject *usedRange = workSheet->querySubObject("UsedRange");
    if (!usedRange) {
        rowCount = 0;
        colCount = 0;
        return;
    }
    QAxObject *rows = usedRange->querySubObject("Rows");
    QAxObject *columns = usedRange->querySubObject("Columns");
    rowCount = rows ? rows->dynamicCall("Count").toInt() : 0;
    colCount = columns ? columns->dynamicCall("Count").toInt() : 0;
    if (rowCount > 0 && colCount > 0) {
        // The used range need not start at A1, so its size alone is not the last position. For
        // C3:E10 the counts are 8 and 3; the cell at (8, 3) within it is E10, which gives row 10
        // and column 5.
        QAxObject *lastCell = usedRange->querySubObject("Item(const int , const int )", rowCount, colCount);
        if (lastCell) {
            rowCount = lastCell->property("Row").toInt();
            colCount = lastCell->property("Column").toInt();
            // An empty sheet still reports A1 as used, so a lone A1 that shows nothing counts as
            // no data.
            if (rowCount == 1 && colCount == 1 && isBlankText(lastCell->dynamicCall("Text"))) {
                rowCount = 0;
                colCount = 0;
            }
            delete lastCell;
        }
    }
    // The rows and columns objects are children of the used range and go with it.
    delete usedRange;
    if (!checkLast)
        return;
    // Nothing beyond the last value shows anything: the trimming below reads within it only, however far a
    // formatted blank lies. It keeps one row and one column, as the trimming does.
    int valueRows = 0;
    int valueColumns = 0;
    if (rowCount > 0 && colCount > 0 && Office::valueExtent(workSheet, &valueRows, &valueColumns)) {
        rowCount = qBound(1, valueRows, rowCount);
        colCount = qBound(1, valueColumns, colCount);
    }
    qDebug() << "checkLast rowCount" << rowCount << "colCount" << colCount;
    // These limits only decide whether the user is told of the wait; the trimming runs at any
    // size.
    constexpr int manyRows = 30000;
    constexpr int manyColumns = 5000;
    if (rowCount > manyRows)
        emit workerShowLog(QStringLiteral("【%1】工作表的行数超过%2，正在检测末尾是否大量空白行，可能比较耗时")
                               .arg(workSheet->property("Name").toString(), QString::number(manyRows)));
    // Coarse steps first keep the number of calls low. With 2345 rows and the last shown text in
    // row 1207, step 1000 stops at 1345, step 10 at 1215 and step 1 at 1207.
    for (int step : {1000, 10, 1})
        trimBlankTail(workSheet, rowCount, colCount, step, 1);
    // After a stop the counts may still include blank lines, as the trimming was cut short.
    if (!running)
        return;
    if (colCount > manyColumns)
        emit workerShowLog(QStringLiteral("【%1】工作表的列数超过%2，正在检测末尾是否大量空白列，可能比较耗时")
                               .arg(workSheet->property("Name").toString(), QString::number(manyColumns)));
    // Columns come after rows, so their blocks reach down only to the trimmed row count.
    for (int step : {1000, 10, 1})
        trimBlankTail(workSheet, rowCount, colCount, step, 2);
}

void WorkerCom::warnCsvReadInOtherCodec(QAxObject *workBook, const QString &fileName)
{
    QString configured, used;
    // The three texts are filled in by one arg() call, so a file name that itself holds "%2" is
    // left as it is.
    if (Office::csvReadInOtherCodec(workBook, &configured, &used))
        emit workerWarning(QStringLiteral("【%1】不是%2编码，已按%3编码读取").arg(fileName, configured, used));
}

// Unlike getUsedRange with `checkLast`, this reads no shown text and keeps no minimum of one line:
// a sheet without values gives 0 and 0. When the extent cannot be told, the used range stands.
void WorkerCom::getDataRange(QAxObject *workSheet, int &rowCount, int &colCount)
{
    getUsedRange(workSheet, rowCount, colCount, false);
    int valueRows = 0;
    int valueColumns = 0;
    if (rowCount > 0 && colCount > 0 && Office::valueExtent(workSheet, &valueRows, &valueColumns)) {
        rowCount = std::min(rowCount, valueRows);
        colCount = std::min(colCount, valueColumns);
        if (rowCount < 1 || colCount < 1)
            rowCount = colCount = 0;
    }
}

// Lowers one of the two counts in place while the lines at its end show nothing: rows for
// direction 1, columns otherwise. A block that cannot be read ends the trimming as a filled one
// does, so lines are dropped only when they read as blank.
void WorkerCom::trimBlankTail(QAxObject *workSheet, int &rowCount, int &colCount, int step, int direction)
{
    const bool rows = direction == 1;
    int &last = rows ? rowCount : colCount;
    if (step > 1) {
        // Staying above `step` keeps the block's first line at 1 or more. What remains is left to
        // the next smaller step.
        while (last > step && running) {
            const Xlsx::CellRange block = rows ? Xlsx::CellRange(last - step, 1, last, colCount)
                                               : Xlsx::CellRange(1, last - step, rowCount, last);
            const std::unique_ptr<QAxObject> range(workSheet->querySubObject("Range(Variant)", block.toString()));
            if (!range || !isBlankText(range->dynamicCall("Text")))
                return;
            last -= step;
        }
        return;
    }
    // The last remaining line is never tested, so a count of 1 stays 1 even when that line is
    // blank.
    while (last > 1 && running) {
        const std::unique_ptr<QAxObject> line(rows ? workSheet->querySubObject("Rows(int)", last)
                                                   : workSheet->querySubObject("Columns(int)", last));
        if (!line || !isBlankText(line->dynamicCall("Text")))
            return;
        --last;
    }
}

QAxObject *WorkerCom::getRange(QAxObject *workSheet, const Xlsx::CellRange &range)
{
    // A range over the full height is addressed as whole columns, such as "B:D", and one over the
    // full width as whole rows, such as "2:5". The whole sheet meets this first test and goes by
    // columns.
    if (range.firstRow() == 1 && range.lastRow() == Xlsx::MaxRows) {
        const QString columns = columnToLetters(range.firstColumn()) + QLatin1Char(':')
            + columnToLetters(range.lastColumn());
        return workSheet->querySubObject("Columns(const QString &)", columns);
    }
    if (range.firstColumn() == 1 && range.lastColumn() == Xlsx::MaxColumns) {
        const QString rows = QString::number(range.firstRow()) + QLatin1Char(':') + QString::number(range.lastRow());
        return workSheet->querySubObject("Rows(const QString &)", rows);
    }
    return workSheet->querySubObject("Range(const QString &)", range.toString());
}

QString WorkerCom::getText(QAxObject *range)
{
    return variantToText(getValue(range));
}

bool WorkerCom::setValue(QAxObject *range, const QVariant &value)
{
    // The text format must be set before the value is written, or "00123" would be taken in as the
    // number 123. Values of other kinds keep the cell's format.
    if (value.userType() == QMetaType::QString)
        setComProperty(range, "NumberFormat", QStringLiteral("@"));
    return setComProperty(range, "Value", value);
}

bool WorkerCom::setFormula(QAxObject *range, const QString &formula, bool keepFormula)
{
    // A cell in text format, as setValue leaves it after a string, would keep the formula as plain
    // text, so the general format comes first.
    setComProperty(range, "NumberFormat", QStringLiteral("G/通用格式"));
    setComProperty(range, "Formula", formula);
    // A suite may answer a refused formula as written (WPS always does): only a formula that reads back as
    // written, as the suite spells it (letter case and blanks aside), took.
    const auto bare = [](const QString &text) {
        QString kept;
        kept.reserve(text.size());
        for (const QChar c : text) {
            if (!c.isSpace())
                kept += c;
        }
        return kept.toLower();
    };
    const QString stored = (isWps ? range->dynamicCall("Formula") : range->property("Formula")).toString();
    // Both "=sum(a1, b1)" and "=SUM(A1,B1)" reduce to "=sum(a1,b1)" and so count as the same
    // formula.
    if (stored != formula && bare(stored) != bare(formula))
        return false;
    if (keepFormula)
        return true;
    // A formula whose value cannot be read stays: replacing it by nothing would blank the cell.
    const QVariant value = getValue(range);
    // The result goes over the formula through setValue, so a text result also turns the cell to
    // text format.
    return value.isValid() && setValue(range, value);
}

// In a merged area only the top-left cell holds the value, so any cell of the area is answered
// with that one's. If the area cannot be reached, the cell's own value is given.
QVariant WorkerCom::readBeforeSpan(QAxObject *cell)
{
    if (cell->property("MergeCells") == QVariant(true)) {
        QAxObject *area = cell->querySubObject("MergeArea");
        QAxObject *first = area ? area->querySubObject("Cells(int, int)", 1, 1) : nullptr;
        if (first) {
            const QVariant value = getValue(first);
            // `first` is a child of `area` and is deleted with it, so the value has to be read
            // before this.
            delete area;
            return value;
        }
        delete area;
    }
    return getValue(cell);
}

void WorkerCom::keepFirstSheetOnly(QAxObject *sheets)
{
    for (int left = sheets->property("Count").toInt(); left > 1;) {
        // Position 2 is deleted each time because the later sheets move up: 4 sheets become 3, 2
        // and then 1.
        QAxObject *extra = sheets->querySubObject("Item(int)", 2);
        if (extra)
            extra->dynamicCall("Delete()");
        delete extra;
        const int now = sheets->property("Count").toInt();
        // A deletion the suite refuses leaves the count unchanged; without this check the loop
        // would not end.
        if (now >= left)
            break;
        left = now;
    }
}

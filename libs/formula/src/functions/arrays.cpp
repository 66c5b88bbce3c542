// The functions whose results are arrays: SEQUENCE, UNIQUE, SORT, SORTBY, FILTER, VSTACK, HSTACK, TAKE, DROP,
// CHOOSEROWS, CHOOSECOLS, TOROW, TOCOL, WRAPROWS, WRAPCOLS, EXPAND, MUNIT, FREQUENCY, and the least-squares fits
// LINEST, LOGEST, TREND and GROWTH over one set of x values. Empty cells of a block given come out as 0, as the
// suites show them; a result with nothing in it is #CALC!.
#include "cells.h"

#include <formulaevaluator.h>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace Formula {

namespace {

using namespace cells;

Value calcError()
{
    return Value::error(ErrorCode::Calc);
}

Value valueError()
{
    return Value::error(ErrorCode::Value);
}

// An argument as a grid of values; whole columns and rows are cut to the sheet's data.
struct Grid
{
    // Cells are stored row by row, so the vector must hold exactly rows * columns values. In a
    // grid of 2 rows and 3 columns, row 1, column 2 (both counted from 0) is cell 1 * 3 + 2 = 5.
    int rows = 0, columns = 0;
    QVector<Value> cells;

    const Value &at(int r, int c) const { return cells.at(r * columns + c); }
    Value shown(int r, int c) const { return at(r, c).isBlank() ? Value::number(0) : at(r, c); }
};

// Returns false with `error` set, and the grid unchanged, when the argument as a whole turns into
// an error. Errors that are elements of an array stay in the grid, and each function decides what
// to do with them.
bool gridOf(Context &context, const Value &argument, Grid &grid, Value &error)
{
    bool clip = false;
    if (argument.isReference() && argument.areas().size() == 1) {
        const Area &area = argument.areas().constFirst();
        // Only an area with all 1048576 rows or all 16384 columns is clipped. A smaller one keeps
        // its full size, blanks included, so that its line count can be matched against that of
        // another argument.
        clip = area.rows() == 1048576 || area.columns() == 16384;
    }
    const Value array = toArray(context, argument, clip);
    if (array.isError()) {
        error = array;
        return false;
    }
    const ArrayData &data = array.asArray();
    grid.rows = data.rows;
    grid.columns = data.columns;
    grid.cells = data.cells;
    return true;
}

// The common last step for grids. It takes the cells by value, so replacing blanks by 0 leaves the
// caller's vector alone, and it expects rows * columns of them.
Value arrayResult(int rows, int columns, QVector<Value> cells)
{
    // Checked before anything reads a cell: with no rows or columns the vector is empty and
    // constFirst() below would have nothing to return.
    if (rows == 0 || columns == 0)
        return calcError();
    for (Value &v : cells)
        if (v.isBlank())
            v = Value::number(0);
    // A single cell comes back as a plain value, not as an array of 1 x 1.
    if (rows == 1 && columns == 1)
        return cells.constFirst();
    return Value::array(rows, columns, std::move(cells));
}

// Truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2. When it returns false, `error` is
// what the calling function should return.
bool wholeOf(Context &context, const Value &value, double &number, Value &error)
{
    if (!toNumber(value, number, error, context.date1904()))
        return false;
    number = std::trunc(number);
    return true;
}

// A blank argument counts as one left out, so the caller's default stays in force. The size is
// tested first because at() needs a valid index.
bool given(const Arguments &a, int index)
{
    return a.size() > index && !a.at(index).isBlank();
}

Value fnSequence(Context &context, const Arguments &a)
{
    double rows = 1, columns = 1, start = 1, step = 1;
    Value error;
    // The conditions run from left to right and stop at the first failure, so the error returned
    // belongs to the first bad argument.
    if (!wholeOf(context, a.at(0), rows, error) || (given(a, 1) && !wholeOf(context, a.at(1), columns, error))
        || (given(a, 2) && !toNumber(a.at(2), start, error, context.date1904()))
        || (given(a, 3) && !toNumber(a.at(3), step, error, context.date1904())))
        return error;
    // A negative size is a wrong argument (#VALUE!), while a size of 0 is an empty result
    // (#CALC!).
    if (rows < 0 || columns < 0)
        return valueError();
    if (rows == 0 || columns == 0)
        return calcError();
    if (rows * columns > 1048576.0 * 16384)
        return Value::error(ErrorCode::Num);
    QVector<Value> cells;
    cells.reserve(int(rows * columns));
    // Each value is worked out from the start, not from the one before, so rounding errors do not
    // add up. Two rows, three columns, start 10 and step 5 give 10, 15, 20 and then 25, 30, 35.
    for (int i = 0; i < rows * columns; ++i)
        cells.append(Value::number(start + i * step));
    return arrayResult(int(rows), int(columns), cells);
}

// The rows (or, by column, the columns) of a grid as lists of values.
QVector<QVector<Value>> linesOf(const Grid &g, bool byColumn)
{
    QVector<QVector<Value>> lines;
    // `count` is the number of lines and `length` the cells in each. A grid of 2 rows and 3
    // columns gives 2 lines of 3, or by column 3 lines of 2.
    const int count = byColumn ? g.columns : g.rows, length = byColumn ? g.rows : g.columns;
    for (int i = 0; i < count; ++i) {
        QVector<Value> line;
        for (int j = 0; j < length; ++j)
            line.append(byColumn ? g.at(j, i) : g.at(i, j));
        lines.append(line);
    }
    return lines;
}

// The inverse of linesOf; a caller passes the same `byColumn` to both to get its orientation back.
// All lines must be as long as the first, whose length is used for the whole result.
Value fromLines(const QVector<QVector<Value>> &lines, bool byColumn)
{
    if (lines.isEmpty())
        return calcError();
    const int count = lines.size(), length = lines.constFirst().size();
    const int rows = byColumn ? length : count, columns = byColumn ? count : length;
    QVector<Value> cells(rows * columns);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < length; ++j)
            cells[byColumn ? j * columns + i : i * columns + j] = lines.at(i).at(j);
    return arrayResult(rows, columns, cells);
}

// Two lines count as equal in UNIQUE when their keys are equal. The separator after each value
// keeps the line "a", "bc" apart from "ab", "c".
QString lineKey(const QVector<Value> &line)
{
    QString key;
    // Blanks get a fixed key in the form of a zero, in keeping with their coming out as 0 in the
    // result.
    for (const Value &v : line)
        key += (v.isBlank() ? QStringLiteral("n0.00000000000000e+00") : hashKey(v)) + QChar(0x1f);
    return key;
}

// Keeps the first of equal lines, in the original order: a, b, a gives a, b. With `exactlyOnce` it
// gives only b, and if no line is left fromLines returns #CALC!.
Value fnUnique(Context &context, const Arguments &a)
{
    Grid g;
    Value error;
    bool byColumn = false, exactlyOnce = false;
    if (!gridOf(context, a.at(0), g, error) || (given(a, 1) && !toBoolean(a.at(1), byColumn, error))
        || (given(a, 2) && !toBoolean(a.at(2), exactlyOnce, error)))
        return error;
    const QVector<QVector<Value>> lines = linesOf(g, byColumn);
    QHash<QString, int> counts;
    // All lines are counted before any is kept, because the first of two equal lines can be
    // rejected only once the later one is known.
    for (const auto &line : lines)
        ++counts[lineKey(line)];
    QVector<QVector<Value>> kept;
    QSet<QString> seen;
    for (const auto &line : lines) {
        const QString key = lineKey(line);
        if (seen.contains(key) || (exactlyOnce && counts.value(key) > 1))
            continue;
        seen.insert(key);
        kept.append(line);
    }
    return fromLines(kept, byColumn);
}

// The order SORT and SORTBY put values in: numbers, texts, logical values, errors, then blanks.
int sortRank(const Value &v)
{
    switch (v.kind()) {
    case Value::Number: return 0;
    case Value::Text: return 1;
    case Value::Boolean: return 2;
    case Value::Error: return 3;
    default: return 4;
    }
}

// Values of different kinds are ordered by rank alone, so any number comes before any text.
int compareForSort(const Value &x, const Value &y)
{
    const int rx = sortRank(x), ry = sortRank(y);
    if (rx != ry)
        return rx < ry ? -1 : 1;
    // Two errors, or two blanks, are equal here and so keep their original order. compareValues
    // therefore sees only pairs of numbers, of texts or of logical values.
    if (rx >= 3)
        return 0;
    return compareValues(x, y);
}

// One criterion of a sort. Earlier keys in a list decide first, and a later one counts only where
// all before it are equal.
struct SortKey
{
    QVector<Value> values; // one per line
    bool descending = false;
};

// The lines in the order of the keys (stable); blanks stay last in either direction.
QVector<int> sortedOrder(int count, const QVector<SortKey> &keys)
{
    // Line numbers are sorted, not the lines, so the caller can pick its lines in this order. Keys
    // 3, blank, 1, 3 in descending order give 0, 3, 2, 1.
    QVector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        for (const SortKey &key : keys) {
            const Value &x = key.values.at(i), &y = key.values.at(j);
            // Blanks are settled before the direction is applied; otherwise the negation below
            // would bring them to the front of a descending sort.
            if (x.isBlank() != y.isBlank())
                return y.isBlank();
            int c = compareForSort(x, y);
            // This turns the order of the kinds around as well: descending gives errors, logical
            // values, texts, then numbers.
            if (key.descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        // Equal lines must compare as false both ways, as std::stable_sort requires of its
        // comparison; their original order then stays.
        return false;
    });
    return order;
}

// The numbers of an argument, each truncated: a single number or every element of an array.
bool wholeNumbersOf(Context &context, const Value &argument, QVector<double> &numbers, Value &error)
{
    // The numbers are appended row by row to what `numbers` already holds, so a caller with
    // defaults in the list has to clear it first.
    Grid g;
    if (!gridOf(context, argument, g, error))
        return false;
    for (const Value &v : g.cells) {
        double x = 0;
        if (!toNumber(v, x, error, context.date1904()))
            return false;
        numbers.append(std::trunc(x));
    }
    return true;
}

// Sorts by one or more positions within a line. Each index picks the values of one key,
// sortedOrder ranks the lines by these keys, and whole lines are then moved.
Value fnSort(Context &context, const Arguments &a)
{
    Grid g;
    Value error;
    bool byColumn = false;
    // With neither argument given, the sort is by the first position of each line, ascending.
    QVector<double> indexes{1}, orders{1};
    if (!gridOf(context, a.at(0), g, error) || (given(a, 3) && !toBoolean(a.at(3), byColumn, error)))
        return error;
    if (given(a, 1)) {
        indexes.clear();
        if (!wholeNumbersOf(context, a.at(1), indexes, error))
            return error;
    }
    if (given(a, 2)) {
        orders.clear();
        if (!wholeNumbersOf(context, a.at(2), orders, error))
            return error;
    }
    const QVector<QVector<Value>> lines = linesOf(g, byColumn);
    const int length = byColumn ? g.rows : g.columns;
    QVector<SortKey> keys;
    for (int k = 0; k < indexes.size(); ++k) {
        // When there are fewer orders than indexes, the last order serves for the rest: indexes 2,
        // 1, 3 with orders -1, 1 sort by -1, 1, 1.
        const double index = indexes.at(k), order = orders.at(std::min(k, int(orders.size()) - 1));
        // An index counts from 1 within a line, so its limit is the number of columns when rows
        // are sorted and the number of rows when columns are. The range is tested before the
        // conversion to int.
        if (index < 1 || index > length || (order != 1 && order != -1))
            return valueError();
        SortKey key;
        key.descending = order == -1;
        for (const auto &line : lines)
            key.values.append(line.at(int(index) - 1));
        keys.append(key);
    }
    QVector<QVector<Value>> sorted;
    for (const int i : sortedOrder(lines.size(), keys))
        sorted.append(lines.at(i));
    return fromLines(sorted, byColumn);
}

// Sorts by keys that need not be part of the grid. After the first argument come pairs of a key
// range and an order, where the order may be left out and is then 1.
Value fnSortBy(Context &context, const Arguments &a)
{
    Grid g;
    Value error;
    if (!gridOf(context, a.at(0), g, error))
        return error;
    QVector<SortKey> keys;
    bool byColumn = false;
    for (int i = 1; i < a.size(); i += 2) {
        Grid by;
        if (!gridOf(context, a.at(i), by, error))
            return error;
        double order = 1;
        if (given(a, i + 1) && !wholeOf(context, scalarOf(context, a.at(i + 1)), order, error))
            return error;
        if (order != 1 && order != -1)
            return valueError();
        // A column of keys sorts rows, a row of keys columns.
        const bool column = by.columns == 1 && by.rows == g.rows;
        // A single key for a single-cell grid fits both ways and is taken as a column.
        const bool row = by.rows == 1 && by.columns == g.columns && !column;
        if (!column && !row)
            return valueError();
        // The first key sets the direction and the later ones must agree with it, since one call
        // sorts either rows or columns. The first is exempt because `byColumn` still holds its
        // initial value.
        if (i > 1 && row != byColumn)
            return valueError();
        byColumn = row;
        keys.append({by.cells, order == -1});
    }
    const QVector<QVector<Value>> lines = linesOf(g, byColumn);
    QVector<QVector<Value>> sorted;
    for (const int i : sortedOrder(lines.size(), keys))
        sorted.append(lines.at(i));
    return fromLines(sorted, byColumn);
}

// Keeps the lines whose flag is true. The flags must form one column with a flag per row, or one
// row with a flag per column.
Value fnFilter(Context &context, const Arguments &a)
{
    Grid g, include;
    Value error;
    if (!gridOf(context, a.at(0), g, error) || !gridOf(context, a.at(1), include, error))
        return error;
    const bool rows = include.columns == 1 && include.rows == g.rows;
    const bool columns = include.rows == 1 && include.columns == g.columns;
    if (!rows && !columns)
        return valueError();
    // Where both shapes fit, as with a single cell, the flags apply to rows.
    const QVector<QVector<Value>> lines = linesOf(g, !rows);
    QVector<QVector<Value>> kept;
    for (int i = 0; i < lines.size(); ++i) {
        const Value &flag = include.cells.at(i);
        bool keep = false;
        // One error among the flags is the result of the whole call, even when earlier lines were
        // already kept.
        if (flag.isError())
            return flag;
        // A blank flag is not converted and leaves `keep` false, so its line is dropped.
        if (!flag.isBlank() && !toBoolean(flag, keep, error))
            return error;
        if (keep)
            kept.append(lines.at(i));
    }
    // The third argument replaces an empty result and is returned as it came, without passing
    // through arrayResult.
    if (kept.isEmpty())
        return given(a, 2) ? a.at(2) : calcError();
    return fromLines(kept, !rows);
}

// VSTACK and HSTACK: the arguments one after another, short ones padded with #N/A.
Value stack(Context &context, const Arguments &a, bool vertical)
{
    QVector<Grid> grids;
    int length = 0;
    for (const Value &argument : a) {
        Grid g;
        Value error;
        if (!gridOf(context, argument, g, error))
            return error;
        // The common length is known only once all arguments are read, so padding waits for the
        // second loop. Stacking 3 columns over 2 gives a length of 3, and the second block gets
        // one #N/A in each row.
        length = std::max(length, vertical ? g.columns : g.rows);
        grids.append(g);
    }
    QVector<QVector<Value>> lines;
    for (const Grid &g : qAsConst(grids)) {
        for (QVector<Value> line : linesOf(g, !vertical)) {
            while (line.size() < length)
                line.append(Value::error(ErrorCode::NA));
            lines.append(line);
        }
    }
    return fromLines(lines, !vertical);
}

Value fnVStack(Context &context, const Arguments &a)
{
    return stack(context, a, true);
}

Value fnHStack(Context &context, const Arguments &a)
{
    return stack(context, a, false);
}

// The part of a grid from row r0 and column c0, of rows x columns.
Value part(const Grid &g, int r0, int c0, int rows, int columns)
{
    // The caller keeps the part within the grid. With no rows or no columns nothing is read, and
    // arrayResult returns #CALC!.
    QVector<Value> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.append(g.at(r0 + r, c0 + c));
    return arrayResult(rows, columns, cells);
}

// TAKE and DROP: a count from the start, or from the end when negative.
Value takeDrop(Context &context, const Arguments &a, bool take)
{
    Grid g;
    Value error;
    double rows = take ? 0 : 0, columns = 0;
    if (!gridOf(context, a.at(0), g, error) || (given(a, 1) && !wholeOf(context, a.at(1), rows, error))
        || (given(a, 2) && !wholeOf(context, a.at(2), columns, error)))
        return error;
    // Turns a count into a start and a length along one dimension. For a size of 5, taking -2
    // gives start 3, length 2; dropping 2 gives start 2, length 3; dropping -2 gives start 0,
    // length 3.
    const auto span = [take](double n, int size, bool isGiven, int &first, int &count) {
        // A count left out keeps the whole dimension, for TAKE as for DROP.
        if (!isGiven) {
            first = 0;
            count = size;
            return;
        }
        // Limited to the size before it becomes an int: taking 10 of 5 rows gives all 5, and
        // dropping 10 leaves none.
        const int k = int(std::min<double>(std::abs(n), size));
        if (take) {
            count = k;
            first = n >= 0 ? 0 : size - k;
        } else {
            count = size - k;
            first = n >= 0 ? k : 0;
        }
    };
    // Only TAKE is stopped by a 0 given explicitly; for DROP it means that nothing is dropped.
    if (take && ((given(a, 1) && rows == 0) || (given(a, 2) && columns == 0)))
        return calcError();
    int r0, rc, c0, cc;
    span(rows, g.rows, given(a, 1), r0, rc);
    span(columns, g.columns, given(a, 2), c0, cc);
    return part(g, r0, c0, rc, cc);
}

Value fnTake(Context &context, const Arguments &a)
{
    return takeDrop(context, a, true);
}

Value fnDrop(Context &context, const Arguments &a)
{
    return takeDrop(context, a, false);
}

// CHOOSEROWS and CHOOSECOLS: the lines by number, negative numbers counting from the end.
Value choose(Context &context, const Arguments &a, bool columns)
{
    Grid g;
    Value error;
    if (!gridOf(context, a.at(0), g, error))
        return error;
    const QVector<QVector<Value>> lines = linesOf(g, columns);
    QVector<QVector<Value>> chosen;
    for (int i = 1; i < a.size(); ++i) {
        // A fresh list for each argument, because wholeNumbersOf appends. Each argument may hold
        // several numbers.
        QVector<double> numbers;
        if (!wholeNumbersOf(context, a.at(i), numbers, error))
            return error;
        for (const double n : qAsConst(numbers)) {
            if (n == 0 || std::abs(n) > lines.size())
                return valueError();
            // Lines come in the order asked for, and a repeated number repeats its line. With 5
            // lines, -1 is index 5 - 1 = 4 and -5 is index 0.
            chosen.append(lines.at(n > 0 ? int(n) - 1 : lines.size() + int(n)));
        }
    }
    return fromLines(chosen, columns);
}

Value fnChooseRows(Context &context, const Arguments &a)
{
    return choose(context, a, false);
}

Value fnChooseCols(Context &context, const Arguments &a)
{
    return choose(context, a, true);
}

// TOROW and TOCOL: the values in one line, by row or by column; ignore 1 skips blanks, 2 errors, 3 both.
Value flatten(Context &context, const Arguments &a, bool toColumn)
{
    // `byColumn` sets the order of reading and `toColumn` only the shape of the result. Rows 1, 2
    // and 3, 4 read by column give 1, 3, 2, 4 for both functions.
    Grid g;
    Value error;
    double ignore = 0;
    bool byColumn = false;
    if (!gridOf(context, a.at(0), g, error) || (given(a, 1) && !wholeOf(context, a.at(1), ignore, error))
        || (given(a, 2) && !toBoolean(a.at(2), byColumn, error)))
        return error;
    if (ignore < 0 || ignore > 3)
        return valueError();
    QVector<Value> values;
    for (const auto &line : linesOf(g, byColumn)) {
        for (const Value &v : line) {
            // The two lowest bits of `ignore` are separate switches, which is how 3 skips both
            // kinds. Blanks that are not skipped become 0 in arrayResult.
            if ((v.isBlank() && (int(ignore) & 1)) || (v.isError() && (int(ignore) & 2)))
                continue;
            values.append(v);
        }
    }
    if (values.isEmpty())
        return calcError();
    return toColumn ? arrayResult(values.size(), 1, values) : arrayResult(1, values.size(), values);
}

Value fnToRow(Context &context, const Arguments &a)
{
    return flatten(context, a, false);
}

Value fnToCol(Context &context, const Arguments &a)
{
    return flatten(context, a, true);
}

// WRAPROWS and WRAPCOLS: a line of values cut into rows (or columns) of `count`, the last padded.
Value wrap(Context &context, const Arguments &a, bool intoRows)
{
    Grid g;
    Value error;
    double count = 0;
    if (!gridOf(context, a.at(0), g, error) || !wholeOf(context, a.at(1), count, error))
        return error;
    // With only one row or one column, the order of the stored cells is the order of the line, so
    // the loop below can ignore its direction.
    if (g.rows != 1 && g.columns != 1)
        return valueError();
    if (count < 1)
        return Value::error(ErrorCode::Num);
    const Value pad = given(a, 2) ? a.at(2) : Value::error(ErrorCode::NA);
    QVector<QVector<Value>> lines;
    // Five values with a count of 2 make the lines {1,2}, {3,4} and {5,pad}. The padding keeps all
    // lines equally long, as fromLines needs.
    for (int i = 0; i < g.cells.size(); i += int(count)) {
        QVector<Value> line;
        for (int j = 0; j < count; ++j)
            line.append(i + j < g.cells.size() ? g.cells.at(i + j) : pad);
        lines.append(line);
    }
    return fromLines(lines, !intoRows);
}

Value fnWrapRows(Context &context, const Arguments &a)
{
    return wrap(context, a, true);
}

Value fnWrapCols(Context &context, const Arguments &a)
{
    return wrap(context, a, false);
}

// Enlarges a grid to the right and downward, its values staying at the top left and new cells
// taking the pad value, #N/A by default.
Value fnExpand(Context &context, const Arguments &a)
{
    Grid g;
    Value error;
    if (!gridOf(context, a.at(0), g, error))
        return error;
    // Starting from the grid's own size leaves a dimension unchanged when its argument is left
    // out. A size below the grid's own is refused, as nothing is cut off here.
    double rows = g.rows, columns = g.columns;
    if ((given(a, 1) && !wholeOf(context, a.at(1), rows, error)) || (given(a, 2) && !wholeOf(context, a.at(2), columns, error)))
        return error;
    if (rows < g.rows || columns < g.columns)
        return valueError();
    const Value pad = given(a, 3) ? a.at(3) : Value::error(ErrorCode::NA);
    QVector<Value> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.append(r < g.rows && c < g.columns ? g.at(r, c) : pad);
    return arrayResult(int(rows), int(columns), cells);
}

// The size is truncated before it is tested, so 2.9 gives a 2 x 2 unit matrix and 0.9 gives
// #VALUE!.
Value fnMunit(Context &context, const Arguments &a)
{
    double n = 0;
    Value error;
    if (!wholeOf(context, a.at(0), n, error))
        return error;
    if (n < 1)
        return valueError();
    QVector<Value> cells;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            cells.append(Value::number(r == c ? 1 : 0));
    return arrayResult(int(n), int(n), cells);
}

// FREQUENCY(data, bins): how many numbers fall at or below each bin and above the one before (the bins taken in
// order of size, the counts given in the bins' own order), and how many above the largest.
Value fnFrequency(Context &context, const Arguments &a)
{
    QVector<double> data, bins;
    Value error;
    // Each argument is passed in a list of its own, so that data and bins are gathered separately.
    if (!gatherNumbers(context, a.mid(0, 1), 0, Walk(), data, error)
        || !gatherNumbers(context, a.mid(1, 1), 0, Walk(), bins, error))
        return error;
    // The bins stay in place and only their indexes are sorted, so each count can go to the bin's
    // original position.
    QVector<int> order(bins.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return bins.at(i) < bins.at(j); });
    // The extra slot at the end is for numbers above the largest bin.
    QVector<double> counts(bins.size() + 1, 0);
    for (const double x : qAsConst(data)) {
        int slot = bins.size();
        // The first bin in order of size that is not below x takes it. Bins 20, 10 and data 5, 7,
        // 15, 25 give 1, 2, 1: 15 goes to bin 20, 5 and 7 to bin 10, and 25 to the extra slot. Of
        // equal bins only the first gets a count.
        for (const int i : qAsConst(order)) {
            if (x <= bins.at(i)) {
                slot = i;
                break;
            }
        }
        counts[slot] += 1;
    }
    QVector<Value> cells;
    for (const double c : qAsConst(counts))
        cells.append(Value::number(c));
    return Value::array(cells.size(), 1, cells);
}

// ---- least squares over one set of x values ----

struct Fit
{
    // The line is y = slope * x + intercept. For LOGEST and GROWTH y is the natural logarithm, so
    // both values are logarithms too until the caller applies std::exp.
    double slope = 0, intercept = 0;
    // The statistics LINEST gives with stats: standard errors, r², the standard error of y, F, the degrees of
    // freedom, the regression and residual sums of squares.
    double slopeError = 0, interceptError = 0, r2 = 0, yError = 0, f = 0, df = 0, ssReg = 0, ssResid = 0;
};

// The known y's (logarithms where `logarithmic`) and x's (1, 2, 3... where left out).
bool knownValues(Context &context, const Arguments &a, bool logarithmic, QVector<double> &ys, QVector<double> &xs,
                 Value &error)
{
    Grid gy, gx;
    if (!gridOf(context, a.at(0), gy, error))
        return false;
    const bool xGiven = given(a, 1);
    if (xGiven && !gridOf(context, a.at(1), gx, error))
        return false;
    // Only the number of cells has to agree; a row of x's and a column of y's are then paired in
    // storage order.
    if (xGiven && gx.cells.size() != gy.cells.size()) {
        // Several x variables (a block of as many rows or columns as the y's) are beyond this evaluator: the stored
        // result stands. Other shapes do not fit the y's.
        if ((gy.columns == 1 && gx.rows == gy.rows) || (gy.rows == 1 && gx.columns == gy.columns))
            noteUnknownResult();
        error = Value::error(ErrorCode::Ref);
        return false;
    }
    for (int i = 0; i < gy.cells.size(); ++i) {
        double y = 0, x = i + 1;
        // Blanks are refused explicitly, so that a gap in the data is not fitted as a point.
        if (!toNumber(gy.cells.at(i), y, error) || gy.cells.at(i).isBlank()
            || (xGiven && (!toNumber(gx.cells.at(i), x, error) || gx.cells.at(i).isBlank()))) {
            // Replaces whatever error the conversion set, so any unusable x or y gives #VALUE!.
            error = valueError();
            return false;
        }
        if (logarithmic) {
            // A logarithm exists only for y above 0.
            if (y <= 0) {
                error = Value::error(ErrorCode::Num);
                return false;
            }
            y = std::log(y);
        }
        ys.append(y);
        xs.append(x);
    }
    return true;
}

// Fits by the sums of squared and multiplied deviations. For x 1, 2, 3 and y 2, 4, 9 the means are
// 2 and 5, sxx is 2 and sxy 7, so the slope is 3.5, the intercept 5 - 7 = -2, ssReg 24.5 and
// ssResid 1.5.
bool fit(const QVector<double> &ys, const QVector<double> &xs, bool constant, Fit &f, Value &error)
{
    const int n = ys.size();
    double mx = 0, my = 0;
    // Without a constant the means stay 0, so the same sums are taken about the origin and the
    // line passes through it.
    if (constant) {
        for (int i = 0; i < n; ++i) {
            mx += xs.at(i);
            my += ys.at(i);
        }
        mx /= n;
        my /= n;
    }
    double sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        sxx += (xs.at(i) - mx) * (xs.at(i) - mx);
        sxy += (xs.at(i) - mx) * (ys.at(i) - my);
        syy += (ys.at(i) - my) * (ys.at(i) - my);
    }
    // With no spread in the x's no slope can be determined. A single point with a constant ends
    // here too.
    if (sxx == 0) {
        error = Value::error(ErrorCode::Div0);
        return false;
    }
    f.slope = sxy / sxx;
    f.intercept = constant ? my - f.slope * mx : 0;
    f.ssReg = f.slope * sxy;
    f.ssResid = 0;
    for (int i = 0; i < n; ++i) {
        const double r = ys.at(i) - (f.slope * xs.at(i) + f.intercept);
        f.ssResid += r * r;
    }
    // Each fitted coefficient uses up one degree of freedom: slope and intercept, or the slope
    // alone.
    f.df = n - (constant ? 2 : 1);
    const double total = f.ssReg + f.ssResid;
    // When both sums are 0 the ratio is undefined, and the fit counts as perfect.
    f.r2 = total == 0 ? 1 : f.ssReg / total;
    // With no degrees of freedom left the variance would divide by 0. The fields keep their 0, and
    // estimate shows #DIV/0! in their place.
    if (f.df > 0) {
        const double variance = f.ssResid / f.df;
        f.yError = std::sqrt(variance);
        f.slopeError = std::sqrt(variance / sxx);
        f.interceptError = constant ? std::sqrt(variance * (1.0 / n + mx * mx / sxx)) : 0;
        f.f = f.ssResid == 0 ? 0 : f.ssReg / (f.ssResid / f.df);
    }
    return true;
}

Value estimate(Context &context, const Arguments &a, bool logarithmic)
{
    QVector<double> ys, xs;
    Value error;
    bool constant = true, stats = false;
    if (!knownValues(context, a, logarithmic, ys, xs, error) || (given(a, 2) && !toBoolean(a.at(2), constant, error))
        || (given(a, 3) && !toBoolean(a.at(3), stats, error)))
        return error;
    Fit f;
    if (!fit(ys, xs, constant, f, error))
        return error;
    // Only slope and intercept are turned back from logarithms; the statistics stay those of the
    // logarithmic fit. For y 2, 4, 8 the slope is ln 2 and the intercept 0, shown as 2 and 1.
    const auto shown = [logarithmic](double v) { return Value::number(logarithmic ? std::exp(v) : v); };
    if (!stats)
        return Value::array(1, 2, {shown(f.slope), shown(f.intercept)});
    const Value na = Value::error(ErrorCode::NA);
    const Value div0 = Value::error(ErrorCode::Div0);
    const bool some = f.df > 0;
    // Five rows of two: the coefficients, their standard errors, r² with the error of y, F with
    // the degrees of freedom, and the two sums of squares. Without a constant the intercept has no
    // standard error and shows #N/A.
    return Value::array(5, 2, {shown(f.slope), shown(f.intercept),
                               some ? Value::number(f.slopeError) : div0,
                               some ? (constant ? Value::number(f.interceptError) : na) : div0,
                               Value::number(f.r2), some ? Value::number(f.yError) : div0,
                               some ? Value::number(f.f) : div0, Value::number(f.df),
                               Value::number(f.ssReg), Value::number(f.ssResid)});
}

Value fnLinest(Context &context, const Arguments &a)
{
    return estimate(context, a, false);
}

Value fnLogest(Context &context, const Arguments &a)
{
    return estimate(context, a, true);
}

// TREND and GROWTH: the fitted values at new x's (the known x's where left out), in the new x's shape.
Value project(Context &context, const Arguments &a, bool logarithmic)
{
    QVector<double> ys, xs;
    Value error;
    bool constant = true;
    // The constant is the fourth argument here, not the third as in estimate, because the new x's
    // come before it.
    if (!knownValues(context, a, logarithmic, ys, xs, error) || (given(a, 3) && !toBoolean(a.at(3), constant, error)))
        return error;
    Fit f;
    if (!fit(ys, xs, constant, f, error))
        return error;
    Grid at;
    if (given(a, 2)) {
        if (!gridOf(context, a.at(2), at, error))
            return error;
    } else if (given(a, 1)) {
        if (!gridOf(context, a.at(1), at, error))
            return error;
    } else {
        // With no x's at all, the numbers 1, 2, 3... from knownValues are used again, laid out in
        // the shape of the known y's.
        Grid known;
        if (!gridOf(context, a.at(0), known, error))
            return error;
        at.rows = known.rows;
        at.columns = known.columns;
        for (int i = 0; i < xs.size(); ++i)
            at.cells.append(Value::number(xs.at(i)));
    }
    QVector<Value> cells;
    for (const Value &v : qAsConst(at.cells)) {
        double x = 0;
        if (!toNumber(v, x, error))
            return error;
        const double y = f.slope * x + f.intercept;
        // std::exp can overflow for a large exponent, so the value goes through numberOrError.
        cells.append(numberOrError(logarithmic ? std::exp(y) : y));
    }
    return arrayResult(at.rows, at.columns, cells);
}

Value fnTrend(Context &context, const Arguments &a)
{
    return project(context, a, false);
}

Value fnGrowth(Context &context, const Arguments &a)
{
    return project(context, a, true);
}

} // namespace

// The least and greatest argument counts matter to the code above: the functions read required
// arguments with at() and no size test, as wrap does with its second. A greatest count of -1 sets
// no limit. SEQUENCE and MUNIT, which take only single numbers, are the ones without
// ArrayArguments.
QVector<FunctionEntry> arrayFunctions()
{
    return {
        {"SEQUENCE", 1, 4, "v", fnSequence},
        {"UNIQUE", 1, 3, "rvv", fnUnique, FunctionEntry::ArrayArguments},
        {"SORT", 1, 4, "rrrv", fnSort, FunctionEntry::ArrayArguments},
        {"SORTBY", 2, -1, "r", fnSortBy, FunctionEntry::ArrayArguments},
        {"FILTER", 2, 3, "rrv", fnFilter, FunctionEntry::ArrayArguments},
        {"VSTACK", 1, -1, "r", fnVStack, FunctionEntry::ArrayArguments},
        {"HSTACK", 1, -1, "r", fnHStack, FunctionEntry::ArrayArguments},
        {"TAKE", 2, 3, "rvv", fnTake, FunctionEntry::ArrayArguments},
        {"DROP", 2, 3, "rvv", fnDrop, FunctionEntry::ArrayArguments},
        {"CHOOSEROWS", 2, -1, "rr", fnChooseRows, FunctionEntry::ArrayArguments},
        {"CHOOSECOLS", 2, -1, "rr", fnChooseCols, FunctionEntry::ArrayArguments},
        {"TOROW", 1, 3, "rvv", fnToRow, FunctionEntry::ArrayArguments},
        {"TOCOL", 1, 3, "rvv", fnToCol, FunctionEntry::ArrayArguments},
        {"WRAPROWS", 2, 3, "rvv", fnWrapRows, FunctionEntry::ArrayArguments},
        {"WRAPCOLS", 2, 3, "rvv", fnWrapCols, FunctionEntry::ArrayArguments},
        {"EXPAND", 2, 4, "rvvv", fnExpand, FunctionEntry::ArrayArguments},
        {"MUNIT", 1, 1, "v", fnMunit},
        {"FREQUENCY", 2, 2, "r", fnFrequency, FunctionEntry::ArrayArguments},
        {"LINEST", 1, 4, "rrvv", fnLinest, FunctionEntry::ArrayArguments},
        {"LOGEST", 1, 4, "rrvv", fnLogest, FunctionEntry::ArrayArguments},
        {"TREND", 1, 4, "rrrv", fnTrend, FunctionEntry::ArrayArguments},
        {"GROWTH", 1, 4, "rrrv", fnGrowth, FunctionEntry::ArrayArguments},
    };
}

} // namespace Formula

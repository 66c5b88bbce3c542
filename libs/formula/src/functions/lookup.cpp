// Lookup and reference functions: VLOOKUP, HLOOKUP, LOOKUP, MATCH, XLOOKUP, XMATCH, INDEX, OFFSET, INDIRECT, ROW,
// ROWS, COLUMN, COLUMNS, ADDRESS, TRANSPOSE.
//
// Ranges are read through the context, which visits only the cells a sheet holds, so a lookup over whole columns
// costs what the sheet holds. Exact lookups over the same cells are repeated by the thousand (a VLOOKUP filled down
// a column of 100,000 rows): they find their values through the index of a block kept while the workbook does not
// change (cells::valueIndex). Approximate lookups search sorted data by halves, as the suites do.
#include "cells.h"

#include <xlsxcellreference.h>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Formula {

namespace {

using cells::Block;
using cells::blockOf;

Value errorValue(ErrorCode code)
{
    return Value::error(code);
}

// A whole number argument (truncated toward zero, as the suites take positions and counts). False with `error`.
bool integerOf(const Value &value, double &number, Value &error)
{
    if (!toNumber(value, number, error))
        return false;
    number = std::trunc(number);
    return true;
}

// A row or a column to search: a line of sheet cells read through the context, or a line of an array.
class Line
{
public:
    Line() = default;
    Line(Context &context, const Area &area) : m_context(&context), m_area(area), m_size(std::max(area.rows(), area.columns())) {}
    Line(const Value &array, bool vertical, int index, int size)
        : m_array(array), m_vertical(vertical), m_index(index), m_size(size)
    {
    }

    int size() const { return m_size; }
    bool onSheet() const { return m_context != nullptr; }
    Context &context() const { return *m_context; }
    const Area &area() const { return m_area; }

    Value at(int i) const
    {
        if (m_context) {
            const bool vertical = m_area.columns() == 1;
            return m_context->cell(m_area.sheet, m_area.firstRow + (vertical ? i : 0), m_area.firstColumn + (vertical ? 0 : i));
        }
        const ArrayData &data = m_array.asArray();
        return m_vertical ? data.at(i, m_index) : data.at(m_index, i);
    }

    // The cells that hold something, in order, with their positions on the line.
    void forEachStored(const std::function<bool(int i, const Value &value)> &visit) const
    {
        if (m_context) {
            const bool vertical = m_area.columns() == 1;
            m_context->forEachCell(m_area, [&](int row, int column, const Value &value) {
                return visit(vertical ? row - m_area.firstRow : column - m_area.firstColumn, value);
            });
            return;
        }
        for (int i = 0; i < m_size; ++i) {
            const Value value = at(i);
            if (!value.isBlank() && !visit(i, value))
                return;
        }
    }

private:
    Context *m_context = nullptr;
    Area m_area;
    Value m_array;
    bool m_vertical = true;
    int m_index = 0;
    int m_size = 0;
};

// Column `index` (row `index` when !vertical) of a block as a line to search; on a sheet it ends where the data
// ends.
Line lineOf(Context &context, const Block &block, bool vertical, int index)
{
    if (!block.onSheet)
        return Line(block.array, vertical, index, vertical ? block.rows() : block.columns());
    const Area clipped = context.clipToData(block.area);
    Area line = block.area;
    if (vertical) {
        line.firstColumn = line.lastColumn = block.area.firstColumn + index;
        line.lastRow = clipped.lastRow;
    } else {
        line.firstRow = line.lastRow = block.area.firstRow + index;
        line.lastColumn = clipped.lastColumn;
    }
    return Line(context, line);
}

// ---- Matching

// The value searched for: a blank one is searched as 0, as the suites read an empty cell given as the key.
Value keyOf(const Value &value)
{
    return value.isBlank() ? Value::number(0) : value;
}

bool comparable(const Value &a, const Value &b)
{
    return a.kind() == b.kind() && (a.isNumber() || a.isText() || a.isBoolean());
}

bool sameValue(const Value &key, const Value &cell)
{
    return comparable(key, cell) && compareValues(key, cell) == 0;
}

bool hasWildcards(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('~'));
}

// The position of the first (or, !fromFirst, the last) cell of the line equal to the key; -1 when none. Texts
// match without regard to case, and by the suites' wildcards where `wildcards`.
int findExact(const Line &line, const Value &key, bool wildcards, bool fromFirst)
{
    if (wildcards && key.isText() && hasWildcards(key.asText())) {
        int found = -1;
        line.forEachStored([&](int i, const Value &value) {
            if (value.isText() && wildcardMatch(key.asText(), value.asText())) {
                found = i;
                return !fromFirst;
            }
            return true;
        });
        return found;
    }
    if (const auto index = line.onSheet() ? cells::valueIndex(line.context(), line.area()) : nullptr) {
        // The places of values that hash alike: the first (last) that is equal. A line is one row or column, so
        // a place is its position.
        const QVector<int> places = index->places.value(cells::hashKey(key));
        for (int n = 0; n < places.size(); ++n) {
            const int i = places.at(fromFirst ? n : places.size() - 1 - n);
            if (sameValue(key, line.at(i)))
                return i;
        }
        return -1;
    }
    int found = -1;
    line.forEachStored([&](int i, const Value &value) {
        if (sameValue(key, value)) {
            found = i;
            return !fromFirst;
        }
        return true;
    });
    return found;
}

// On a line sorted ascending (descending when `descending`), the last position whose value is at most (at least)
// the key, among the values of the key's kind; -1 when there is none. Cells of other kinds, blanks and errors are
// stepped over, as the suites' search by halves does.
int findSorted(const Line &line, const Value &key, bool descending)
{
    int low = 0, high = line.size() - 1, found = -1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        int at = middle;
        Value value = line.at(at);
        while (!comparable(key, value) && at < high)
            value = line.at(++at);
        if (!comparable(key, value)) {
            high = middle - 1;
            continue;
        }
        const int order = compareValues(value, key);
        if (descending ? order >= 0 : order <= 0) {
            found = at;
            low = at + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

// The next position after `from` holding a value of the key's kind; -1 when none.
int nextComparable(const Line &line, const Value &key, int from)
{
    for (int i = from + 1; i < line.size(); ++i) {
        if (comparable(key, line.at(i)))
            return i;
    }
    return -1;
}

enum class MatchMode { Exact = 0, NextSmaller = -1, NextLarger = 1, Wildcard = 2 };
enum class SearchMode { FirstToLast = 1, LastToFirst = -1, Ascending = 2, Descending = -2 };

// XLOOKUP's and XMATCH's search.
int findX(const Line &line, const Value &key, MatchMode match, SearchMode search)
{
    if (search == SearchMode::Ascending || search == SearchMode::Descending) {
        const bool descending = search == SearchMode::Descending;
        const int at = findSorted(line, key, descending);
        const bool equal = at >= 0 && compareValues(line.at(at), key) == 0;
        if (equal)
            return at;
        switch (match) {
        case MatchMode::NextSmaller:
            // Ascending: the largest value below the key is where the search stopped; descending, the one after.
            return descending ? nextComparable(line, key, at) : at;
        case MatchMode::NextLarger:
            return descending ? at : nextComparable(line, key, at);
        default:
            return -1;
        }
    }
    const bool fromFirst = search == SearchMode::FirstToLast;
    if (match == MatchMode::Exact || match == MatchMode::Wildcard)
        return findExact(line, key, match == MatchMode::Wildcard, fromFirst);
    // The value nearest the key on the chosen side, the key itself first.
    const int exact = findExact(line, key, false, fromFirst);
    if (exact >= 0)
        return exact;
    int best = -1;
    Value bestValue;
    line.forEachStored([&](int i, const Value &value) {
        if (!comparable(key, value))
            return true;
        const int side = compareValues(value, key);
        if ((match == MatchMode::NextSmaller && side > 0) || (match == MatchMode::NextLarger && side < 0))
            return true;
        const int order = best < 0 ? 0 : compareValues(value, bestValue);
        const bool closer = match == MatchMode::NextSmaller ? order > 0 : order < 0;
        if (best < 0 || closer || (order == 0 && !fromFirst)) {
            best = i;
            bestValue = value;
        }
        return true;
    });
    return best;
}

// ---- Functions

// VLOOKUP and HLOOKUP.
Value tableLookup(Context &context, const Arguments &args, bool vertical)
{
    const Value &key = args.at(0);
    if (key.isError())
        return key;
    Block table;
    Value error;
    if (!blockOf(args.at(1), table, error))
        return error;
    double index = 0;
    if (!integerOf(args.at(2), index, error))
        return error;
    if (index < 1)
        return errorValue(ErrorCode::Value);
    if (index > (vertical ? table.columns() : table.rows()))
        return errorValue(ErrorCode::Ref);
    bool sorted = true;
    if (args.size() > 3 && !toBoolean(args.at(3), sorted, error))
        return error;
    // An empty key finds no bracket in a sorted search: the suites give #N/A rather than the first row.
    if (sorted && key.isBlank())
        return errorValue(ErrorCode::NA);
    const Line line = lineOf(context, table, vertical, 0);
    const Value wanted = keyOf(key);
    const int at = sorted ? findSorted(line, wanted, false) : findExact(line, wanted, true, true);
    if (at < 0)
        return errorValue(ErrorCode::NA);
    return vertical ? table.at(context, at, int(index) - 1) : table.at(context, int(index) - 1, at);
}

Value vlookup(Context &context, const Arguments &args)
{
    return tableLookup(context, args, true);
}

Value hlookup(Context &context, const Arguments &args)
{
    return tableLookup(context, args, false);
}

// A block of one row or one column as a line to search; false (#N/A) for a block of several of both.
bool vectorOf(Context &context, const Value &argument, Line &line, bool &vertical, Value &error)
{
    Block block;
    if (!blockOf(argument, block, error))
        return false;
    if (block.rows() > 1 && block.columns() > 1) {
        error = errorValue(ErrorCode::NA);
        return false;
    }
    vertical = block.columns() == 1;
    line = lineOf(context, block, vertical, 0);
    return true;
}

// MATCH and XMATCH: the position (from 1) on a line of one row or column where `find` finds the key.
Value positionOf(Context &context, const Arguments &args,
                 const std::function<bool(const Line &line, const Value &key, int &at, Value &error)> &find)
{
    const Value &key = args.at(0);
    if (key.isError())
        return key;
    Line line;
    bool vertical = true;
    Value error;
    int at = -1;
    if (!vectorOf(context, args.at(1), line, vertical, error) || !find(line, keyOf(key), at, error))
        return error;
    return at < 0 ? errorValue(ErrorCode::NA) : Value::number(at + 1);
}

Value match(Context &context, const Arguments &args)
{
    return positionOf(context, args, [&](const Line &line, const Value &key, int &at, Value &error) {
        double type = 1;
        if (args.size() > 2 && !toNumber(args.at(2), type, error))
            return false;
        if (type != 0 && args.at(0).isBlank()) {
            error = errorValue(ErrorCode::NA); // no bracket holds an empty key
            return false;
        }
        at = type == 0 ? findExact(line, key, true, true) : findSorted(line, key, type < 0);
        return true;
    });
}

bool modesOf(const Arguments &args, int first, MatchMode &match, SearchMode &search, Value &error)
{
    double m = 0, s = 1;
    if (args.size() > first && !args.at(first).isBlank() && !integerOf(args.at(first), m, error))
        return false;
    if (args.size() > first + 1 && !args.at(first + 1).isBlank() && !integerOf(args.at(first + 1), s, error))
        return false;
    if (m < -1 || m > 2 || !(s == 1 || s == -1 || s == 2 || s == -2)) {
        error = errorValue(ErrorCode::Value);
        return false;
    }
    match = MatchMode(int(m));
    search = SearchMode(int(s));
    return true;
}

Value xlookup(Context &context, const Arguments &args)
{
    const Value &key = args.at(0);
    if (key.isError())
        return key;
    Block within, results;
    Value error;
    if (!blockOf(args.at(1), within, error) || !blockOf(args.at(2), results, error))
        return error;
    if (within.rows() > 1 && within.columns() > 1)
        return errorValue(ErrorCode::Value);
    const bool vertical = within.columns() == 1;
    if ((vertical ? results.rows() != within.rows() : results.columns() != within.columns()))
        return errorValue(ErrorCode::Value);
    MatchMode matchMode;
    SearchMode searchMode;
    if (!modesOf(args, 4, matchMode, searchMode, error))
        return error;
    const int at = findX(lineOf(context, within, vertical, 0), keyOf(key), matchMode, searchMode);
    if (at < 0)
        return args.size() > 3 && !args.at(3).isBlank() ? args.at(3) : errorValue(ErrorCode::NA);
    return vertical ? results.part(at, 0, 1, results.columns()) : results.part(0, at, results.rows(), 1);
}

Value xmatch(Context &context, const Arguments &args)
{
    return positionOf(context, args, [&](const Line &line, const Value &key, int &at, Value &error) {
        MatchMode matchMode;
        SearchMode searchMode;
        if (!modesOf(args, 2, matchMode, searchMode, error))
            return false;
        at = findX(line, key, matchMode, searchMode);
        return true;
    });
}

// LOOKUP: a sorted vector searched by halves, the result from the same place of the result vector; of a block
// alone, the first row or column is searched (the longer side) and the last one gives the result.
Value lookup(Context &context, const Arguments &args)
{
    const Value &key = args.at(0);
    if (key.isError())
        return key;
    if (key.isBlank())
        return errorValue(ErrorCode::NA); // a sorted search finds no bracket for an empty key
    Block within;
    Value error;
    if (!blockOf(args.at(1), within, error))
        return error;
    const bool vertical = within.rows() >= within.columns();
    const int at = findSorted(lineOf(context, within, vertical, 0), keyOf(key), false);
    if (at < 0)
        return errorValue(ErrorCode::NA);
    if (args.size() < 3)
        return vertical ? within.at(context, at, within.columns() - 1) : within.at(context, within.rows() - 1, at);
    Block results;
    if (!blockOf(args.at(2), results, error))
        return error;
    const bool down = results.columns() == 1 && (results.rows() > 1 || vertical);
    if (results.onSheet) {
        // A result vector shorter than the one searched goes on in its direction, as the suites read it.
        const int row = results.area.firstRow + (down ? at : 0), column = results.area.firstColumn + (down ? 0 : at);
        if (row > Xlsx::MaxRows || column > Xlsx::MaxColumns)
            return errorValue(ErrorCode::Ref);
        return context.cell(results.area.sheet, row, column);
    }
    if (at >= (down ? results.rows() : results.columns()))
        return errorValue(ErrorCode::NA);
    return down ? results.at(context, at, 0) : results.at(context, 0, at);
}

// INDEX: the cell, row or column of a block (row or column 0: all of them), as a reference when given one.
Value index(Context &, const Arguments &args)
{
    Value source = args.at(0);
    Value error;
    double area = 1;
    if (args.size() > 3 && !args.at(3).isBlank() && !integerOf(args.at(3), area, error))
        return error;
    if (source.isReference()) {
        if (area < 1 || area > source.areas().size())
            return errorValue(ErrorCode::Ref);
        source = Value::reference(source.areas().at(int(area) - 1));
    } else if (area != 1) {
        return errorValue(ErrorCode::Ref);
    }
    Block block;
    if (!blockOf(source, block, error))
        return error;
    double row = 0, column = 0;
    if (!integerOf(args.at(1), row, error))
        return error;
    if (args.size() > 2 && !integerOf(args.at(2), column, error))
        return error;
    // Of a single row, a lone position counts along it.
    if (args.size() < 3 && block.rows() == 1 && block.columns() > 1)
        std::swap(row, column);
    if (row < 0 || column < 0)
        return errorValue(ErrorCode::Value);
    if (row > block.rows() || column > block.columns())
        return errorValue(ErrorCode::Ref);
    const int firstRow = row == 0 ? 0 : int(row) - 1, rowCount = row == 0 ? block.rows() : 1;
    const int firstColumn = column == 0 ? 0 : int(column) - 1, columnCount = column == 0 ? block.columns() : 1;
    return block.part(firstRow, firstColumn, rowCount, columnCount);
}

// OFFSET: a reference moved by rows and columns, of the given height and width (a negative one reaching up or to
// the left); #REF! off the sheet.
Value offset(Context &, const Arguments &args)
{
    const Value &base = args.at(0);
    if (base.isError())
        return base;
    if (!base.isReference() || base.areas().size() != 1)
        return errorValue(ErrorCode::Value);
    const Area &from = base.areas().constFirst();
    double rows = 0, columns = 0, height = from.rows(), width = from.columns();
    Value error;
    if (!integerOf(args.at(1), rows, error) || !integerOf(args.at(2), columns, error))
        return error;
    if (args.size() > 3 && !args.at(3).isBlank() && !integerOf(args.at(3), height, error))
        return error;
    if (args.size() > 4 && !args.at(4).isBlank() && !integerOf(args.at(4), width, error))
        return error;
    if (height == 0 || width == 0)
        return errorValue(ErrorCode::Ref);
    const double top = from.firstRow + rows, left = from.firstColumn + columns;
    const double firstRow = height > 0 ? top : top + height + 1, lastRow = height > 0 ? top + height - 1 : top;
    const double firstColumn = width > 0 ? left : left + width + 1, lastColumn = width > 0 ? left + width - 1 : left;
    if (firstRow < 1 || lastRow > Xlsx::MaxRows || firstColumn < 1 || lastColumn > Xlsx::MaxColumns)
        return errorValue(ErrorCode::Ref);
    Area moved;
    moved.sheet = from.sheet;
    moved.firstRow = int(firstRow);
    moved.lastRow = int(lastRow);
    moved.firstColumn = int(firstColumn);
    moved.lastColumn = int(lastColumn);
    return Value::reference(moved);
}

Value indirect(Context &context, const Arguments &args)
{
    QString text;
    Value error;
    if (!toText(args.at(0), text, error))
        return error;
    bool a1 = true;
    if (args.size() > 1 && !toBoolean(args.at(1), a1, error))
        return error;
    return context.referenceFromText(text.trimmed(), a1);
}

// ROW and COLUMN: where the formula stands, or the first row (column) of a reference; all of its rows (columns)
// as an array in an array formula.
Value rowOrColumn(Context &context, const Arguments &args, bool rows)
{
    if (args.isEmpty())
        return Value::number(rows ? context.row() : context.column());
    const Value &reference = args.at(0);
    if (reference.isError())
        return reference;
    if (!reference.isReference())
        return errorValue(ErrorCode::Value);
    if (reference.areas().size() != 1)
        return errorValue(ErrorCode::Ref);
    const Area &area = reference.areas().constFirst();
    const int first = rows ? area.firstRow : area.firstColumn;
    if (!context.arrayContext())
        return Value::number(first);
    const Area cut = context.cutWholeLines(area);
    const int count = rows ? cut.rows() : cut.columns();
    if (count == 1)
        return Value::number(first);
    return context.lineNumbers(first, count, rows);
}

Value row(Context &context, const Arguments &args)
{
    return rowOrColumn(context, args, true);
}

Value column(Context &context, const Arguments &args)
{
    return rowOrColumn(context, args, false);
}

// ROWS and COLUMNS: of a reference, an array, or 1 for a single value. (A table's column reference is already its
// data part: its header is not counted.)
Value countLines(const Value &argument, bool rows)
{
    switch (argument.kind()) {
    case Value::Error:
        return argument;
    case Value::Reference: {
        if (argument.areas().size() != 1)
            return errorValue(ErrorCode::Ref);
        const Area &area = argument.areas().constFirst();
        return Value::number(rows ? area.rows() : area.columns());
    }
    case Value::Array:
        return Value::number(rows ? argument.asArray().rows : argument.asArray().columns);
    default:
        return Value::number(1);
    }
}

Value rowsOf(Context &, const Arguments &args)
{
    return countLines(args.at(0), true);
}

Value columnsOf(Context &, const Arguments &args)
{
    return countLines(args.at(0), false);
}

// A sheet name as references write it: quoted (quotes doubled) unless it is a plain name that reads as no cell.
QString sheetPrefix(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.]*$"));
    static const QRegularExpression cellLike(QStringLiteral("^([A-Za-z]{1,3}[0-9]+|[Rr][0-9]*[Cc][0-9]*)$"));
    if (plain.match(name).hasMatch() && !cellLike.match(name).hasMatch())
        return name + QLatin1Char('!');
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1String("'!");
}

Value address(Context &, const Arguments &args)
{
    double row = 0, column = 0, kind = 1;
    Value error;
    if (!integerOf(args.at(0), row, error) || !integerOf(args.at(1), column, error))
        return error;
    if (args.size() > 2 && !args.at(2).isBlank() && !integerOf(args.at(2), kind, error))
        return error;
    bool a1 = true;
    if (args.size() > 3 && !args.at(3).isBlank() && !toBoolean(args.at(3), a1, error))
        return error;
    if (row < 1 || row > Xlsx::MaxRows || column < 1 || column > Xlsx::MaxColumns || kind < 1 || kind > 4)
        return errorValue(ErrorCode::Value);
    const bool rowFixed = kind == 1 || kind == 2, columnFixed = kind == 1 || kind == 3;
    const QString r = QString::number(int(row)), c = QString::number(int(column));
    QString text;
    if (a1) {
        text = (columnFixed ? QStringLiteral("$") : QString()) + Xlsx::CellReference::columnName(int(column))
            + (rowFixed ? QStringLiteral("$") : QString()) + r;
    } else {
        text = QLatin1Char('R') + (rowFixed ? r : QLatin1Char('[') + r + QLatin1Char(']')) + QLatin1Char('C')
            + (columnFixed ? c : QLatin1Char('[') + c + QLatin1Char(']'));
    }
    if (args.size() > 4 && !args.at(4).isBlank()) {
        QString sheet;
        if (!toText(args.at(4), sheet, error))
            return error;
        text.prepend(sheet.isEmpty() ? QStringLiteral("!") : sheetPrefix(sheet));
    }
    return Value::text(text);
}

Value transpose(Context &context, const Arguments &args)
{
    const Value &source = args.at(0);
    if (source.isScalar())
        return source;
    // A reference reaching far past the data (whole columns) is cut to it rather than made into a million cells.
    bool clip = false;
    if (source.isReference() && source.areas().size() == 1) {
        const Area &area = source.areas().constFirst();
        clip = qint64(area.rows()) * area.columns() > 65536;
    }
    const Value array = toArray(context, source, clip);
    if (!array.isArray())
        return array;
    const ArrayData &data = array.asArray();
    QVector<Value> cells;
    cells.reserve(data.rows * data.columns);
    for (int c = 0; c < data.columns; ++c)
        for (int r = 0; r < data.rows; ++r)
            cells.append(data.at(r, c));
    return Value::array(data.columns, data.rows, cells);
}

// ANCHORARRAY (A1# as files write it) is the evaluator's: it looks up the block the formula at A1 fills.
Value anchorArray(Context &, const Arguments &)
{
    return errorValue(ErrorCode::Ref);
}

} // namespace

QVector<FunctionEntry> lookupFunctions()
{
    return {
        {"VLOOKUP", 3, 4, "vrvv", vlookup},
        {"HLOOKUP", 3, 4, "vrvv", hlookup},
        {"LOOKUP", 2, 3, "vrr", lookup, FunctionEntry::ArrayArguments},
        {"MATCH", 2, 3, "vrv", match},
        {"XLOOKUP", 3, 6, "vrrrvv", xlookup},
        {"XMATCH", 2, 4, "vrvv", xmatch},
        {"INDEX", 2, 4, "rvvv", index},
        {"OFFSET", 3, 5, "rvvvv", offset, FunctionEntry::Volatile},
        {"INDIRECT", 1, 2, "vv", indirect, FunctionEntry::Volatile},
        {"ANCHORARRAY", 1, 1, "r", anchorArray, FunctionEntry::Binding},
        {"ROW", 0, 1, "r", row},
        {"COLUMN", 0, 1, "r", column},
        {"ROWS", 1, 1, "r", rowsOf},
        {"COLUMNS", 1, 1, "r", columnsOf},
        {"ADDRESS", 2, 5, "vvvvv", address},
        {"TRANSPOSE", 1, 1, "r", transpose},
    };
}

} // namespace Formula

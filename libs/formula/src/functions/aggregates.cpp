// Aggregate functions: SUM, PRODUCT, AVERAGE(A), MAX(A), MIN(A), COUNT(A), COUNTBLANK, SUMSQ, SUMPRODUCT, the
// conditional ones (SUMIF(S), COUNTIF(S), AVERAGEIF(S), MAXIFS, MINIFS), SUBTOTAL and AGGREGATE.
//
// The suites count numbers in ranges and pass over texts and logical values there, while values given directly are
// taken as numbers where they read as ones. Ranges are walked through the context, which visits only the cells a
// sheet holds: whole columns cost what the sheet holds, and the empty cells a condition matches are counted, not
// visited.
#include "cells.h"

#include <xlsx_global.h>
#include <xlsxchanges.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Formula {

namespace cells {

// The value at a place counted from 0 at the block's top left corner. A block keeps its cells
// either on a sheet (`area`) or in `array`, and `onSheet` tells which of the two may be read; the
// sheet's own row and column numbers are made only here and in part().
Value Block::at(Context &context, int row, int column) const
{
    if (onSheet)
        return context.cell(area.sheet, area.firstRow + row, area.firstColumn + column);
    return array.asArray().at(row, column);
}

// Hands over the places that hold something, counted from the block's corner as at() takes them,
// whichever way the block is kept. Blanks are passed over in both cases, so a caller that needs
// the empty places has to work them out from rows() and columns(). The walk ends as soon as visit
// gives false.
void Block::forEachStored(Context &context,
                          const std::function<bool(int row, int column, const Value &value)> &visit) const
{
    if (onSheet) {
        context.forEachCell(area, [&](int row, int column, const Value &value) {
            // A blank gives true, which means "go on": false would end the whole walk at the first
            // blank.
            return value.isBlank() || visit(row - area.firstRow, column - area.firstColumn, value);
        });
        return;
    }
    const ArrayData &data = array.asArray();
    for (int r = 0; r < data.rows; ++r) {
        for (int c = 0; c < data.columns; ++c) {
            const Value &value = data.at(r, c);
            if (!value.isBlank() && !visit(r, c, value))
                return;
        }
    }
}

// Cuts out rowCount x columnCount cells from a place counted from 0. On a sheet nothing is read:
// the result is a reference to the smaller area, while a part of an array is copied. The caller
// keeps the piece inside the block, as neither way checks it.
Value Block::part(int row, int column, int rowCount, int columnCount) const
{
    if (onSheet) {
        Area piece = area;
        piece.firstRow += row;
        piece.firstColumn += column;
        // The last row is counted from the moved first row and is inclusive: for an area starting
        // at row 5, part(2, 0, 3, 1) gives rows 7 to 9.
        piece.lastRow = piece.firstRow + rowCount - 1;
        piece.lastColumn = piece.firstColumn + columnCount - 1;
        return Value::reference(piece);
    }
    const ArrayData &data = array.asArray();
    // A single element comes back as the plain value it is, not as a 1 x 1 array.
    if (rowCount == 1 && columnCount == 1)
        return data.at(row, column);
    QVector<Value> cells;
    cells.reserve(rowCount * columnCount);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            cells.append(data.at(row + r, column + c));
    return Value::array(rowCount, columnCount, cells);
}

// Brings any argument into the one shape the functions here work on; false with `error` set when
// there is none. An error given as the argument itself ends here, but errors inside a range or an
// array stay in the block for the caller to meet. `onSheet` is set but never cleared, so the block
// handed in must be a fresh one.
bool blockOf(const Value &value, Block &block, Value &error)
{
    switch (value.kind()) {
    case Value::Error:
        error = value;
        return false;
    case Value::Reference:
        // Rows and columns have a meaning only for one rectangle, so a reference of several areas
        // gives #VALUE!.
        if (value.areas().size() != 1) {
            error = Value::error(ErrorCode::Value);
            return false;
        }
        block.onSheet = true;
        block.area = value.areas().constFirst();
        return true;
    case Value::Array:
        block.array = value;
        return true;
    default:
        // A single value, a blank included, becomes a 1 x 1 array, so that a block not on a sheet
        // can be read through asArray() without asking further.
        block.array = Value::array(1, 1, {value});
        return true;
    }
}

// A text under which equal values meet in the index. The first letter keeps the kinds apart: the
// number 1, the text "1" and TRUE become "n1.00000000000000e+00", "t1" and "b1". Other kinds,
// blanks among them, give a null string, which callers take as "not to be indexed".
QString hashKey(const Value &value)
{
    switch (value.kind()) {
    case Value::Number: {
        const double x = value.asNumber();
        char written[40];
        // Fourteen decimals make 15 significant digits, so 0.1+0.2 and 0.3 get the same key
        // although their last bits differ. Negative zero is replaced by 0.0, as it would be
        // written with a minus sign and miss the cells holding 0.
        std::snprintf(written, sizeof written, "n%.14e", x == 0 ? 0.0 : x);
        return QString::fromLatin1(written);
    }
    case Value::Text:
        // Lower case on both sides makes the lookup of texts blind to case: "Apple" and "APPLE"
        // share "tapple".
        return QLatin1Char('t') + value.asText().toLower();
    case Value::Boolean:
        return value.asBoolean() ? QStringLiteral("b1") : QStringLiteral("b0");
    case Value::Error:
        return QLatin1Char('e') + QString::number(int(value.asError()));
    default:
        return QString();
    }
}

namespace {

// The indexes of blocks of sheets, per thread (see valueIndex).
class IndexCache
{
public:
    // Gives the index of exactly this area, building it when there is none or when the one kept is
    // stale. An entry holds only while the workbook's change count, the extent of the sheet's data
    // and the sampled values are all as they were when it was filed; otherwise it is dropped and
    // built anew. Null when the sheet belongs to no workbook, as there is then no change count to
    // go by.
    std::shared_ptr<const ValueIndex> find(Context &context, const Area &area)
    {
        const Xlsx::Workbook *book = area.sheet->workbook();
        if (!book)
            return nullptr;
        const quint64 changes = Xlsx::changeCount(*book);
        const Xlsx::CellRange extent = Xlsx::dataExtent(*area.sheet);
        for (int i = 0; i < m_entries.size(); ++i) {
            Entry &entry = m_entries[i];
            const Area &a = entry.area;
            // Only the same corners on the same sheet will do: places are counted from the area's
            // first cell and by its width, so the index of a larger area could not serve a smaller
            // one.
            if (a.sheet != area.sheet || a.firstRow != area.firstRow || a.lastRow != area.lastRow
                || a.firstColumn != area.firstColumn || a.lastColumn != area.lastColumn)
                continue;
            if (entry.changes == changes && entry.extent == extent && entry.samples == samplesOf(context, area)) {
                entry.used = ++m_clock;
                return entry.index;
            }
            m_entries.removeAt(i);
            break;
        }
        // Built before it is filed: reading the cells may compute formulas that use an index themselves.
        Entry entry;
        entry.area = area;
        entry.index = build(context, area);
        // The change count, the extent and the samples are taken after the build, so they describe
        // the state the build left behind, not the one found on entry.
        entry.changes = Xlsx::changeCount(*book);
        entry.extent = Xlsx::dataExtent(*area.sheet);
        entry.samples = samplesOf(context, area);
        entry.used = ++m_clock;
        // A full cache gives up the entry used longest ago, the one with the smallest `used`. This
        // comes before the append, so the number of entries stays within the capacity.
        if (m_entries.size() >= capacity)
            m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(),
                                             [](const Entry &a, const Entry &b) { return a.used < b.used; }));
        m_entries.append(entry);
        return entry.index;
    }

private:
    struct Entry
    {
        Area area;
        quint64 changes = 0;
        Xlsx::CellRange extent;
        QVector<Value> samples;
        std::shared_ptr<const ValueIndex> index;
        // The value of m_clock at the last use; the clock only counts up, so a larger number means
        // a more recent use.
        quint64 used = 0;
    };
    static constexpr int capacity = 16;
    QVector<Entry> m_entries;
    quint64 m_clock = 0;

    // Files the place of every stored cell under the key of its value. The cells come row by row,
    // so each list of places is in that order too, and matches found through the index are visited
    // in it.
    static std::shared_ptr<const ValueIndex> build(Context &context, const Area &area)
    {
        auto index = std::make_shared<ValueIndex>();
        const int columns = area.columns();
        context.forEachCell(area, [&](int row, int column, const Value &value) {
            // A place is one number, row times width plus column, counted from the area's corner.
            // In B2:D10, three columns wide, the cell C4 is at row 2, column 1 and gets 2 * 3 + 1
            // = 7; forEachMatch takes it apart again as 7 / 3 = 2 and 7 % 3 = 1. It fits an int
            // because valueIndex turns larger areas away.
            const int place = (row - area.firstRow) * columns + (column - area.firstColumn);
            const QString key = hashKey(value);
            if (!key.isNull())
                index->places[key].append(place);
            double number = 0;
            // A text that reads as a number is filed twice, under itself and under that number: a
            // cell with the text "5" is found by the key of "5" and by the key of 5. The two keys
            // begin with different letters, so no list gets the same place twice.
            if (value.isText() && textToNumber(value.asText(), number, context.date1904()))
                index->places[hashKey(Value::number(number))].append(place);
            return true;
        });
        return index;
    }

    // Cells at the ends and spread over the area: what tells one filling of the same places from another.
    static QVector<Value> samplesOf(Context &context, const Area &area)
    {
        const qint64 size = qint64(area.rows()) * area.columns();
        QVector<Value> samples;
        const auto take = [&](qint64 place) {
            samples.append(context.cell(area.sheet, area.firstRow + int(place / area.columns()),
                                        area.firstColumn + int(place % area.columns())));
        };
        // Up to four cells from each end, then seven at the eighths between. For 80 cells these
        // are the places 0, 79, 1, 78, 2, 77, 3, 76 and then 10, 20 and so on to 70. The order is
        // fixed, which lets two samplings be compared element by element.
        for (qint64 i = 0; i < 4 && i < size; ++i) {
            take(i);
            take(size - 1 - i);
        }
        for (int i = 1; i < 8; ++i)
            take(size * i / 8);
        return samples;
    }
};

} // namespace

// The index of the area's values, or null where a plain walk has to do: no sheet, fewer than 64
// cells in the area or in the part of it that holds data, or more cells than an int can number.
// Callers must be ready for null.
std::shared_ptr<const ValueIndex> valueIndex(Context &context, const Area &area)
{
    // Small blocks are read directly; a block past the data is cut to it.
    const qint64 size = qint64(area.rows()) * area.columns();
    if (!area.sheet || size < 64 || size > std::numeric_limits<int>::max())
        return nullptr;
    const Area used = context.clipToData(area);
    if (qint64(used.rows()) * used.columns() < 64)
        return nullptr;
    // One cache per thread, so its entries are reached without a lock.
    thread_local IndexCache cache;
    // The whole area is handed on, not the clipped one, because callers take places apart by the
    // width of the range they asked for. The empty rest costs nothing, as the build visits stored
    // cells only.
    return cache.find(context, area);
}

// Feeds visit the values of all arguments from `first` on, telling it whether each came from a
// range. Hidden rows and subtotals are left out here; walk.skipErrors and walk.textsAsNumbers are
// not looked at and remain the business of the visitor.
void forEachArgumentValue(Context &context, const Arguments &args, int first, const Walk &walk,
                          const std::function<bool(const Value &value, bool inRange)> &visit)
{
    // Shared by all the walks below: once visit gives false, neither the further areas nor the
    // further arguments are read.
    bool going = true;
    for (int i = first; going && i < args.size(); ++i) {
        const Value &argument = args.at(i);
        // Whether a row is hidden or a cell holds a subtotal can be asked only of cells with a
        // position, so arrays and single values take the plain way even when the walk skips such
        // cells.
        if (!argument.isReference() || !(walk.skipHiddenRows || walk.skipSubtotals)) {
            forEachValue(context, argument, [&](const Value &value, bool fromReference) {
                going = visit(value, fromReference);
                return going;
            });
            continue;
        }
        for (const Area &area : argument.areas()) {
            context.forEachCell(area, [&](int row, int column, const Value &value) {
                // A skipped cell still gives true, so the walk goes on to the next one.
                if ((walk.skipHiddenRows && context.rowHidden(area.sheet, row))
                    || (walk.skipSubtotals && context.holdsSubtotal(area.sheet, row, column)))
                    return true;
                going = value.isBlank() || visit(value, true);
                return going;
            });
            if (!going)
                break;
        }
    }
}

// Collects the numbers of the arguments in order; false with the first error that counts. On
// false, `numbers` may already hold what came before the error and is not to be used.
bool gatherNumbers(Context &context, const Arguments &args, int first, const Walk &walk, QVector<double> &numbers,
                   Value &error)
{
    bool failed = false;
    forEachArgumentValue(context, args, first, walk, [&](const Value &value, bool inRange) {
        if (value.isError()) {
            if (walk.skipErrors)
                return true;
            error = value;
            failed = true;
            return false;
        }
        // In a range only true numbers are taken. With textsAsNumbers, texts count as 0 and
        // logical values as their number, so they also weigh in an average; blanks are left out
        // either way.
        if (inRange) {
            if (value.isNumber())
                numbers.append(value.asNumber());
            else if (walk.textsAsNumbers && (value.isText() || value.isBoolean()))
                numbers.append(value.isBoolean() ? value.asNumber() : 0.0);
            return true;
        }
        double number = 0;
        Value wrong;
        // A value given directly is converted, and failing to read as a number is an error of its
        // own. With the text "3" in A1, SUMSQ("3", A1) is 9: the direct text counts, the one in
        // the cell does not.
        if (toNumber(value, number, wrong, context.date1904())) {
            numbers.append(number);
            return true;
        }
        if (walk.skipErrors)
            return true;
        error = wrong;
        failed = true;
        return false;
    });
    return !failed;
}

// Counting never fails: errors and texts that are no numbers are simply not counted, and the walk
// always runs to the end.
int countNumbers(Context &context, const Arguments &args, int first, const Walk &walk)
{
    int count = 0;
    forEachArgumentValue(context, args, first, walk, [&](const Value &value, bool inRange) {
        double number = 0;
        Value wrong;
        // In a range the value must be a number already; given directly it is enough that it reads
        // as one. Errors are ruled out before the conversion is tried.
        if (inRange ? value.isNumber() : (!value.isError() && toNumber(value, number, wrong, context.date1904())))
            ++count;
        return true;
    });
    return count;
}

int countValues(Context &context, const Arguments &args, int first, const Walk &walk)
{
    int count = 0;
    forEachArgumentValue(context, args, first, walk, [&](const Value &value, bool inRange) {
        // Only blanks of a range are left out: a blank that arrives as an argument itself is
        // counted. Errors count as values unless the walk skips them.
        if (!(inRange && value.isBlank()) && !(walk.skipErrors && value.isError()))
            ++count;
        return true;
    });
    return count;
}

} // namespace cells

namespace {

using namespace cells;

Value errorValue(ErrorCode code)
{
    return Value::error(code);
}

Value count(Context &context, const Arguments &args)
{
    return Value::number(countNumbers(context, args, 0, Walk()));
}

Value counta(Context &context, const Arguments &args)
{
    return Value::number(countValues(context, args, 0, Walk()));
}

Value sumsq(Context &context, const Arguments &args)
{
    QVector<double> numbers;
    Value error;
    if (!gatherNumbers(context, args, 0, Walk(), numbers, error))
        return error;
    double sum = 0;
    for (const double x : numbers)
        sum += x * x;
    return numberOrError(sum);
}

bool blankOrEmptyText(const Value &value)
{
    return value.isBlank() || (value.isText() && value.asText().isEmpty());
}

// COUNTBLANK: empty cells, and cells whose formula gives the empty text.
Value countblank(Context &context, const Arguments &args)
{
    Block block;
    Value error;
    if (!blockOf(args.at(0), block, error))
        return error;
    // Counts the filled cells and takes them from the size of the block, so the empty ones are
    // never visited. With three texts and one empty text in A1:A10 this gives 10 - 3 = 7. The
    // product is made in 64 bits, as a whole sheet has more cells than an int holds.
    qint64 filled = 0;
    block.forEachStored(context, [&](int, int, const Value &value) {
        if (!blankOrEmptyText(value))
            ++filled;
        return true;
    });
    return Value::number(double(qint64(block.rows()) * block.columns() - filled));
}

// SUMPRODUCT: the sum of the products of elements in the same places; elements that are no numbers count as 0.
Value sumproduct(Context &context, const Arguments &args)
{
    QVector<Block> blocks;
    for (const Value &argument : args) {
        Block block;
        Value error;
        if (!blockOf(argument, block, error))
            return error;
        // Every block is compared with the first one, and there is no stretching: even a single
        // value beside a range gives #VALUE!.
        if (!blocks.isEmpty() && (block.rows() != blocks.first().rows() || block.columns() != blocks.first().columns()))
            return errorValue(ErrorCode::Value);
        // Such a value must read as a number or the function fails, whereas a text inside a range
        // or an array just counts as 0 further down. A blank leaves `number` at 0.
        if (!block.onSheet && block.rows() == 1 && block.columns() == 1 && !argument.isArray()) {
            // A single value given directly: a number, or a text that reads as one.
            double number = 0;
            if (!argument.isBlank() && !toNumber(argument, number, error, context.date1904()))
                return error;
            block.array = Value::array(1, 1, {Value::number(number)});
        }
        blocks.append(block);
    }
    // Past the end of any range's data every product is 0: the blocks are cut to the shortest data.
    int rows = blocks.first().rows(), columns = blocks.first().columns();
    // With data down to row 9 in A:A and to row 5 in B:B, five rows are left to multiply. Clipping
    // keeps the first row and column, so at least one cell always remains. Arrays do not shorten
    // anything.
    for (const Block &block : blocks) {
        if (!block.onSheet)
            continue;
        const Area used = context.clipToData(block.area);
        rows = std::min(rows, used.rows());
        columns = std::min(columns, used.columns());
    }
    // Starts at 1 and is multiplied by one block after the other, so only one range at a time has
    // to be turned into an array.
    QVector<double> products(rows * columns, 1.0);
    for (const Block &block : blocks) {
        // A range is read only as far as the cut. An array stays whole, and the loops read just
        // its upper left rows x columns.
        const Value part = block.onSheet ? toArray(context, block.part(0, 0, rows, columns)) : block.array;
        if (part.isError())
            return part;
        const ArrayData &data = part.asArray();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const Value &value = data.at(r, c);
                if (value.isError())
                    return value;
                products[r * columns + c] *= value.isNumber() ? value.asNumber() : 0.0;
            }
        }
    }
    double sum = 0;
    for (const double product : products)
        sum += product;
    return numberOrError(sum);
}

// ---- Conditions

// A range and the criterion its cells must meet.
struct Condition
{
    Block range;
    Criterion criterion;
    // Whether an empty cell meets the criterion, asked once when the condition is made. Where it
    // does not, a walk over the stored cells finds every match; where it does, such a walk would
    // miss the empty ones.
    bool blankMatches;
    Value given; // the criterion as written
};

// The hashKey of the values a criterion that asks for equality ("x", 5, "=5", TRUE, "2024-1-5") can match: a text
// cell reading as a number is indexed under that number too. Null for other criteria (operators, wildcards, blanks).
QString equalityKey(const Value &criterion, bool date1904)
{
    if (!criterion.isText())
        return criterion.isBlank() ? QString() : hashKey(criterion);
    QString text = criterion.asText();
    // The first sign is enough to turn away "<", "<=", "<>", ">" and ">=": none of them asks for
    // one value.
    if (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('>')))
        return QString();
    if (text.startsWith(QLatin1Char('=')))
        text.remove(0, 1);
    // An empty rest asks for blanks, which the index does not hold, and a text with wildcards or
    // their escape sign can match many different values.
    if (text.isEmpty() || text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('~')))
        return QString();
    double number = 0;
    ErrorCode code;
    // The order decides the kind: "=5" becomes the key of the number 5, "true" that of the logical
    // value, and only what reads as none of these is looked up as a text. The date system must be
    // the one the index was built with, or a date written as text would give another serial
    // number.
    if (textToNumber(text, number, date1904))
        return hashKey(Value::number(number));
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return hashKey(Value::boolean(text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0));
    if (errorFromText(text.toUpper(), code))
        return hashKey(Value::error(code));
    return hashKey(Value::text(text));
}

// The conditions of args[first], args[first + 1] (range, criterion) and so on; all ranges of rows x columns.
bool conditionsOf(Context &context, const Arguments &args, int first, int rows, int columns,
                  QVector<Condition> &conditions, Value &error)
{
    // Takes whole pairs only: with the three arguments of SUMIF, the pair at 0 is read and the
    // values range at 2 is left alone, since 2 + 1 is not below 3.
    for (int i = first; i + 1 < args.size(); i += 2) {
        Block range;
        if (!blockOf(args.at(i), range, error))
            return false;
        if (range.rows() != rows || range.columns() != columns) {
            error = errorValue(ErrorCode::Value);
            return false;
        }
        const Criterion criterion(args.at(i + 1), context.date1904());
        // Matching a blank Value here settles blankMatches for all the empty cells of the range.
        conditions.append({range, criterion, criterion.matches(Value()), args.at(i + 1)});
    }
    return true;
}

// Whether the place meets all conditions but the one numbered `skip`, which the caller has tested
// already. With the default of -1 none is left out.
bool allHold(Context &context, const QVector<Condition> &conditions, int row, int column, int skip = -1)
{
    for (int i = 0; i < conditions.size(); ++i) {
        if (i != skip && !conditions.at(i).criterion.matches(conditions.at(i).range.at(context, row, column)))
            return false;
    }
    return true;
}

// Visits the places where every condition holds and `values` (when given) holds something: found through the
// cells of a condition that empty cells cannot meet, else through the cells of `values`.
void forEachMatch(Context &context, const QVector<Condition> &conditions, const Block *values,
                  const std::function<void(int row, int column)> &visit)
{
    // An equality over cells of a sheet finds its cells through the index of the range.
    for (int i = 0; i < conditions.size(); ++i) {
        const Condition &lead = conditions.at(i);
        // The index holds stored cells only, so a condition that empty cells meet cannot lead, and
        // neither can one over an array.
        if (lead.blankMatches || !lead.range.onSheet)
            continue;
        const QString key = equalityKey(lead.given, context.date1904());
        const auto index = key.isNull() ? nullptr : valueIndex(context, lead.range.area);
        if (!index)
            continue;
        const int columns = lead.range.columns();
        for (const int place : index->places.value(key)) {
            const int row = place / columns, column = place % columns;
            // The key only proposes places, as values that differ past the 15th digit share one;
            // the criterion itself decides. A key that is not in the index gives an empty list and
            // so no match.
            if (lead.criterion.matches(lead.range.at(context, row, column)) && allHold(context, conditions, row, column, i))
                visit(row, column);
        }
        // One leading condition is enough: the others were tested at each of its places, and going
        // on would visit the matches again.
        return;
    }
    // Without an index, the first condition that empty cells fail leads, and only the stored cells
    // of its range are walked.
    int driver = -1;
    for (int i = 0; i < conditions.size() && driver < 0; ++i) {
        if (!conditions.at(i).blankMatches)
            driver = i;
    }
    if (driver >= 0) {
        const Condition &lead = conditions.at(driver);
        lead.range.forEachStored(context, [&](int row, int column, const Value &value) {
            if (lead.criterion.matches(value) && allHold(context, conditions, row, column, driver))
                visit(row, column);
            return true;
        });
        return;
    }
    // Reached only when empty cells meet every condition, so `values` must be given.
    // countConditions may pass null because it calls in only when some condition fails on blanks.
    values->forEachStored(context, [&](int row, int column, const Value &) {
        if (allHold(context, conditions, row, column))
            visit(row, column);
        return true;
    });
}

// COUNTIF and COUNTIFS: the places where every condition holds, empty ones counted without being visited.
Value countConditions(Context &context, const Arguments &args)
{
    Block first;
    Value error;
    if (!blockOf(args.at(0), first, error))
        return error;
    QVector<Condition> conditions;
    if (!conditionsOf(context, args, 0, first.rows(), first.columns(), conditions, error))
        return error;
    const bool blanksCount = std::all_of(conditions.cbegin(), conditions.cend(),
                                         [](const Condition &c) { return c.blankMatches; });
    if (!blanksCount) {
        qint64 count = 0;
        forEachMatch(context, conditions, nullptr, [&](int, int) { ++count; });
        return Value::number(double(count));
    }
    // Every empty place matches: the places some range holds something are judged one by one, the others counted.
    const qint64 columns = first.columns();
    // The places where at least one range holds something; the set keeps a place filled in several
    // ranges from being counted more than once.
    QSet<qint64> held;
    for (const Condition &condition : conditions) {
        condition.range.forEachStored(context, [&](int row, int column, const Value &) {
            held.insert(row * columns + column);
            return true;
        });
    }
    // Starts with the places empty in all ranges, which match by definition, then adds the held
    // ones that pass. Of 10 places with 4 held and 1 of those matching, the result is 6 + 1 = 7.
    qint64 count = qint64(first.rows()) * columns - held.size();
    for (const qint64 place : held) {
        if (allHold(context, conditions, int(place / columns), int(place % columns)))
            ++count;
    }
    return Value::number(double(count));
}

// A range of values to add up: args[valuesAt] (of the shape of `shape` from its first cell when `resize`, as
// SUMIF and AVERAGEIF take it), or `shape` itself when it is not given.
bool valuesOf(const Arguments &args, int valuesAt, const Block &shape, bool resize, Block &values, Value &error)
{
    if (valuesAt >= args.size() || args.at(valuesAt).isBlank()) {
        values = shape;
        return true;
    }
    if (!blockOf(args.at(valuesAt), values, error))
        return false;
    if (values.rows() == shape.rows() && values.columns() == shape.columns())
        return true;
    if (resize && values.onSheet) {
        // Only the first cell of the given range matters: SUMIF(A1:A10, "x", C1:C2) adds up
        // C1:C10. The limits keep the area on the sheet; if they cut it short, the shapes still
        // differ and #VALUE! follows.
        values.area.lastRow = std::min(values.area.firstRow + shape.rows() - 1, Xlsx::MaxRows);
        values.area.lastColumn = std::min(values.area.firstColumn + shape.columns() - 1, Xlsx::MaxColumns);
        if (values.rows() == shape.rows() && values.columns() == shape.columns())
            return true;
    }
    error = errorValue(ErrorCode::Value);
    return false;
}

// The numbers of `values` where every condition holds (texts and logical values passed over); false with the
// first error met there.
bool matchingNumbers(Context &context, const QVector<Condition> &conditions, const Block &values,
                     QVector<double> &numbers, Value &error)
{
    bool failed = false;
    forEachMatch(context, conditions, &values, [&](int row, int column) {
        // forEachMatch cannot be stopped, so after an error the remaining matches are passed over,
        // which also keeps a later error from replacing the first.
        if (failed)
            return;
        const Value value = values.at(context, row, column);
        if (value.isNumber())
            numbers.append(value.asNumber());
        else if (value.isError()) {
            error = value;
            failed = true;
        }
    });
    return !failed;
}

// SUMIF and AVERAGEIF: (range, criterion, [values]).
template<Statistic which>
Value oneCondition(Context &context, const Arguments &args)
{
    Block range, values;
    Value error;
    if (!blockOf(args.at(0), range, error) || !valuesOf(args, 2, range, true, values, error))
        return error;
    QVector<Condition> conditions;
    if (!conditionsOf(context, args, 0, range.rows(), range.columns(), conditions, error))
        return error;
    QVector<double> numbers;
    if (!matchingNumbers(context, conditions, values, numbers, error))
        return error;
    return statistic(which, numbers);
}

// SUMIFS, AVERAGEIFS, MAXIFS and MINIFS: (values, range, criterion, range, criterion...).
template<Statistic which>
Value conditions(Context &context, const Arguments &args)
{
    // The values and whole pairs make an odd number of arguments. With four, the last range would
    // have no criterion, and conditionsOf would drop it silently.
    if (args.size() % 2 == 0)
        return errorValue(ErrorCode::Value);
    Block values;
    Value error;
    if (!blockOf(args.at(0), values, error))
        return error;
    QVector<Condition> conditions;
    if (!conditionsOf(context, args, 1, values.rows(), values.columns(), conditions, error))
        return error;
    QVector<double> numbers;
    if (!matchingNumbers(context, conditions, values, numbers, error))
        return error;
    return statistic(which, numbers);
}

Value countifs(Context &context, const Arguments &args)
{
    return args.size() % 2 ? errorValue(ErrorCode::Value) : countConditions(context, args);
}

// ---- SUBTOTAL and AGGREGATE

Value apply(Statistic which, Context &context, const Arguments &args, int first, const Walk &walk, double k = 0)
{
    // Count and CountA come first because they do not fail on errors; through gatherNumbers, the
    // first error in a range would become the result.
    if (which == Statistic::Count)
        return Value::number(countNumbers(context, args, first, walk));
    if (which == Statistic::CountA)
        return Value::number(countValues(context, args, first, walk));
    QVector<double> numbers;
    Value error;
    if (!gatherNumbers(context, args, first, walk, numbers, error))
        return error;
    return statistic(which, numbers, k);
}

// SUBTOTAL(function, ranges...): 1-11, or 101-111 passing over hidden rows; other subtotals in the ranges are
// never counted twice.
Value subtotal(Context &context, const Arguments &args)
{
    double function = 0;
    Value error;
    if (!toNumber(args.at(0), function, error))
        return error;
    function = std::trunc(function);
    // 109 is split into hidden rows skipped and function 9. A number from 12 to 100 stays as it is
    // and is refused by the range check, as is 112, which becomes 12.
    const bool skipHidden = function > 100;
    const double which = skipHidden ? function - 100 : function;
    if (which < 1 || which > 11)
        return errorValue(ErrorCode::Value);
    // An error given as an argument itself is the result for every function, even for the counts,
    // which would otherwise pass over it or count it.
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i).isError())
            return args.at(i);
    }
    Walk walk;
    walk.skipHiddenRows = skipHidden;
    walk.skipSubtotals = true;
    // The function number is cast straight to Statistic, so the values of that enumeration must
    // keep to the numbers the formulas use.
    return apply(Statistic(int(which)), context, args, 1, walk);
}

// AGGREGATE(function, options, ranges...) for functions 1-13, AGGREGATE(function, options, array, k) for 14-19.
// Options: 0-3 pass over other subtotals; 1, 3, 5, 7 hidden rows; 2, 3, 6, 7 errors.
Value aggregate(Context &context, const Arguments &args)
{
    double function = 0, options = 0;
    Value error;
    // All arguments of AGGREGATE arrive whole (kind 'r'), so the function number and the options
    // may still be references or arrays and are reduced here. SUBTOTAL gets its number reduced
    // already, by its 'v'.
    const Value first = scalarOf(context, args.at(0));
    const Value second = args.size() > 1 ? scalarOf(context, args.at(1)) : Value();
    if (!toNumber(first, function, error) || !toNumber(second, options, error))
        return error;
    function = std::trunc(function);
    options = std::trunc(options);
    if (function < 1 || function > 19 || options < 0 || options > 7 || args.size() < 3)
        return errorValue(ErrorCode::Value);
    const int option = int(options);
    Walk walk;
    // Option 3 skips all three kinds; option 6 skips errors only, being above 3 and even.
    walk.skipSubtotals = option <= 3;
    walk.skipHiddenRows = option % 2 == 1;
    walk.skipErrors = option == 2 || option == 3 || option == 6 || option == 7;
    const Statistic which = Statistic(int(function));
    if (which < Statistic::Large)
        return apply(which, context, args, 2, walk);
    if (args.size() != 4)
        return errorValue(ErrorCode::Value);
    double k = 0;
    if (!toNumber(scalarOf(context, args.at(3)), k, error))
        return error;
    // k is cut off the arguments before the walk, or it would be gathered as one more number of
    // the data.
    return apply(which, context, args.mid(0, 3), 2, walk, k);
}

// Argument kinds of the conditional functions: ranges taken whole, criteria as single values (so that an array
// formula gives one result per criterion).
const char *conditionKinds(bool valuesFirst)
{
    // The strings are static because the table keeps bare pointers into them. 127 pairs make 254
    // letters, and the leading 'r' for the values makes 255.
    static const QByteArray pairs = QByteArray("rv").repeated(127);
    static const QByteArray withValues = "r" + pairs;
    return valuesFirst ? withValues.constData() : pairs.constData();
}

} // namespace

// The functions read args.at(0) and the other required arguments without asking, so the minimum
// counts here must cover what each one reads. COUNTIF takes exactly one pair and goes straight to
// countConditions, while COUNTIFS first has its number of arguments checked for being even.
QVector<FunctionEntry> aggregateFunctions()
{
    return {
        {"SUM", 1, -1, "r", overNumbers<Statistic::Sum>},
        {"PRODUCT", 1, -1, "r", overNumbers<Statistic::Product>},
        {"AVERAGE", 1, -1, "r", overNumbers<Statistic::Average>},
        {"AVERAGEA", 1, -1, "r", overNumbers<Statistic::Average, true>},
        {"MAX", 1, -1, "r", overNumbers<Statistic::Max>},
        {"MAXA", 1, -1, "r", overNumbers<Statistic::Max, true>},
        {"MIN", 1, -1, "r", overNumbers<Statistic::Min>},
        {"MINA", 1, -1, "r", overNumbers<Statistic::Min, true>},
        {"COUNT", 1, -1, "r", count},
        {"COUNTA", 1, -1, "r", counta},
        {"COUNTBLANK", 1, 1, "r", countblank},
        {"SUMSQ", 1, -1, "r", sumsq},
        {"SUMPRODUCT", 1, -1, "r", sumproduct, FunctionEntry::ArrayArguments},
        {"COUNTIF", 2, 2, "rv", countConditions},
        {"COUNTIFS", 2, -1, conditionKinds(false), countifs},
        {"SUMIF", 2, 3, "rvr", oneCondition<Statistic::Sum>},
        {"AVERAGEIF", 2, 3, "rvr", oneCondition<Statistic::Average>},
        {"SUMIFS", 3, -1, conditionKinds(true), conditions<Statistic::Sum>},
        {"AVERAGEIFS", 3, -1, conditionKinds(true), conditions<Statistic::Average>},
        {"MAXIFS", 3, -1, conditionKinds(true), conditions<Statistic::Max>},
        {"MINIFS", 3, -1, conditionKinds(true), conditions<Statistic::Min>},
        {"SUBTOTAL", 2, -1, "vr", subtotal},
        {"AGGREGATE", 3, -1, "r", aggregate, FunctionEntry::ArrayArguments | FunctionEntry::ReferencePerElement},
    };
}

} // namespace Formula

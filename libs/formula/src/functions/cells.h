#pragma once
// What the lookup, aggregate and statistics functions share: a block of cells or of an array element by element,
// the values of arguments as the aggregates count them, and the statistics of a list of numbers.
#include "../coerce.h"

#include <memory>

namespace Formula {
namespace cells {

// A block: cells of one sheet (read through the context: only the cells a sheet holds are visited), or an array.
struct Block
{
    bool onSheet = false;
    Area area;
    Value array;

    int rows() const { return onSheet ? area.rows() : array.asArray().rows; }
    int columns() const { return onSheet ? area.columns() : array.asArray().columns; }
    // The value at (row, column), from 0.
    Value at(Context &context, int row, int column) const;
    // The non-blank values with their places (from 0), row by row.
    void forEachStored(Context &context, const std::function<bool(int row, int column, const Value &value)> &visit) const;
    // The part from (row, column) of rowCount x columnCount (from 0): a reference for cells of a sheet, an array
    // (a single element as itself) for an array.
    Value part(int row, int column, int rowCount, int columnCount) const;
};

// An argument as a block: a reference of one area, an array, a scalar as a one-element array. False, with `error`,
// for an error (that error) and a reference of several areas (#VALUE!).
bool blockOf(const Value &value, Block &block, Value &error);

// The hashed form of a value: values equal to the suites hash alike (texts without regard to case as
// compareValues takes them, numbers to the 15 significant digits the suites hold). Null for blanks.
QString hashKey(const Value &value);

// Where each value stands in a block of a sheet, by hashKey: a place is row * columns + column (from 0), in order.
// A text that reads as a number stands under that number too, as criteria match it.
struct ValueIndex
{
    QHash<QString, QVector<int>> places;
};
// The index of the area, built on first use and kept per thread while the workbook does not change (null for
// small areas and areas of no workbook's sheet): lookups and conditions repeated over the same cells (a VLOOKUP or a
// COUNTIF filled down 100,000 rows) read them once. Kept entries are checked against Xlsx::changeCount, the sheet's
// extent and a sample of the area's cells, since another workbook may be read where a freed one was.
std::shared_ptr<const ValueIndex> valueIndex(Context &context, const Area &area);

// How the values of a range are taken.
struct Walk
{
    bool skipHiddenRows = false; // SUBTOTAL 101-111, AGGREGATE options 1, 3, 5, 7
    bool skipSubtotals = false; // cells holding SUBTOTAL or AGGREGATE formulas
    bool skipErrors = false; // AGGREGATE options 2, 3, 6, 7
    bool textsAsNumbers = false; // AVERAGEA, MAXA, MINA: texts in ranges count as 0, logical values as 1 or 0
};

// Visits the values of arguments args[first...]: `inRange` for cells of references and elements of arrays
// (empty cells are not visited), false for a value given directly. Cells of hidden rows and subtotals are passed
// over as `walk` says. Stops when visit gives false.
void forEachArgumentValue(Context &context, const Arguments &args, int first, const Walk &walk,
                          const std::function<bool(const Value &value, bool inRange)> &visit);

// The numbers of args[first...] as SUM, AVERAGE, MAX, STDEV and the like take them: numbers in ranges (texts and
// logical values there passed over, or counted where walk.textsAsNumbers), values given directly as numbers (a
// text that reads as one, TRUE 1). False, with `error`, at the first error or value given directly that is no
// number (unless walk.skipErrors).
bool gatherNumbers(Context &context, const Arguments &args, int first, const Walk &walk, QVector<double> &numbers,
                   Value &error);
// COUNT's count: numbers in ranges, and values given directly that are numbers or read as ones.
int countNumbers(Context &context, const Arguments &args, int first, const Walk &walk);
// COUNTA's count: every value that is not empty, errors and the empty text included.
int countValues(Context &context, const Arguments &args, int first, const Walk &walk);

// The functions SUBTOTAL and AGGREGATE apply, by their numbers.
enum class Statistic {
    Average = 1, Count, CountA, Max, Min, Product, StDevS, StDevP, Sum, VarS, VarP, // SUBTOTAL 1-11
    Median, Mode, Large, Small, PercentileInc, QuartileInc, PercentileExc, QuartileExc // AGGREGATE 12-19
};
// The statistic of the numbers (reordered where it needs them sorted); `k` is LARGE's and SMALL's k, the
// percentile's fraction or the quartile's number. Count and CountA are not computed here.
Value statistic(Statistic which, QVector<double> &numbers, double k = 0);

// A function of the numbers of every argument (SUM, AVERAGEA, MEDIAN...).
template<Statistic which, bool textsAsNumbers = false>
Value overNumbers(Context &context, const Arguments &args)
{
    Walk walk;
    walk.textsAsNumbers = textsAsNumbers;
    QVector<double> numbers;
    Value error;
    if (!gatherNumbers(context, args, 0, walk, numbers, error))
        return error;
    return statistic(which, numbers);
}

} // namespace cells
} // namespace Formula

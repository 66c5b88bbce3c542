// Statistics functions: MEDIAN, MODE(.SNGL), LARGE, SMALL, RANK(.EQ), STDEV(.S/.P/P), VAR(.S/.P/P),
// PERCENTILE(.INC), QUARTILE(.INC); and the statistics SUBTOTAL and AGGREGATE apply (cells::statistic).
#include "cells.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Formula {

namespace cells {

namespace {

// Turns worksheet arguments into one vector of doubles and computes a statistic from it. Functions
// that need a second argument read it first, gather the numbers, then call the shared dispatcher,
// which hands the longer calculations to the helpers for variance, percentile and mode. Ranking is
// the exception: it gathers in the same way but does its own counting. An error met while reading
// or gathering is returned before anything is computed. Calculations that need order sort the
// caller's vector in place, so its original order is lost afterwards.
double sumOf(const QVector<double> &numbers)
{
    double sum = 0;
    for (const double x : numbers)
        sum += x;
    return sum;
}

// The variance around the mean, divided by n - 1 (a sample) or n (the whole population).
Value variance(const QVector<double> &numbers, bool sample)
{
    const int n = numbers.size();
    // Keeps both divisors above zero: a sample needs two numbers, a population one. For 2, 4, 6
    // the mean is 4 and the squares sum to 8, giving 4 for a sample and 8/3 for a population.
    if (n < (sample ? 2 : 1))
        return Value::error(ErrorCode::Div0);
    const double mean = sumOf(numbers) / n;
    double squares = 0;
    for (const double x : numbers)
        squares += (x - mean) * (x - mean);
    return numberOrError(squares / (sample ? n - 1 : n));
}

// The value at a fractional rank (from 0) of the sorted numbers, between its neighbours.
double interpolate(const QVector<double> &sorted, double rank)
{
    const int below = int(std::floor(rank));
    const double fraction = rank - below;
    // At the last rank there is no upper neighbour to read, so the number there is returned as it
    // is. With 10, 20, 30, 40 and rank 0.75 the result is 10 + 0.75 * 10 = 17.5.
    if (below + 1 >= sorted.size() || fraction == 0)
        return sorted.at(std::min(below, int(sorted.size()) - 1));
    return sorted.at(below) + fraction * (sorted.at(below + 1) - sorted.at(below));
}

Value percentile(QVector<double> &numbers, double k, bool exclusive)
{
    const int n = numbers.size();
    if (n == 0 || k < 0 || k > 1)
        return Value::error(ErrorCode::Num);
    std::sort(numbers.begin(), numbers.end());
    if (!exclusive)
        return numberOrError(interpolate(numbers, k * (n - 1)));
    // The exclusive rank counts from 1 and must fall within the data, hence the shift by one for
    // interpolate(). With four numbers, k = 0.25 gives rank 1.25, while k = 0.1 gives 0.5 and so
    // #NUM!.
    const double rank = k * (n + 1);
    if (rank < 1 || rank > n)
        return Value::error(ErrorCode::Num);
    return numberOrError(interpolate(numbers, rank - 1));
}

// The most frequent number, the first of them in order where several are as frequent; #N/A when none repeats.
Value mode(const QVector<double> &numbers)
{
    QHash<double, int> counts;
    // Zero and minus zero compare equal, so both are counted under one key; the lookup below has
    // to normalise in the same way.
    for (const double x : numbers)
        ++counts[x == 0 ? 0.0 : x];
    int best = 1;
    double found = 0;
    // Walks the vector rather than the hash, whose order is unspecified. In 3, 5, 5, 3 both occur
    // twice, and the strict comparison keeps 3, met first.
    for (const double x : numbers) {
        const int times = counts.value(x == 0 ? 0.0 : x);
        if (times > best) {
            best = times;
            found = x;
        }
    }
    return best > 1 ? Value::number(found) : Value::error(ErrorCode::NA);
}

} // namespace

// Only the Large, Small, percentile and quartile cases read k. What an empty vector gives depends
// on the case: 0, #DIV/0!, #NUM! or #N/A.
Value statistic(Statistic which, QVector<double> &numbers, double k)
{
    const int n = numbers.size();
    switch (which) {
    case Statistic::Average:
        return n ? numberOrError(sumOf(numbers) / n) : Value::error(ErrorCode::Div0);
    case Statistic::Count:
    case Statistic::CountA:
        return Value::number(n);
    case Statistic::Max:
        // On an empty vector max_element returns the end iterator, which must not be dereferenced.
        return Value::number(n ? *std::max_element(numbers.cbegin(), numbers.cend()) : 0.0);
    case Statistic::Min:
        return Value::number(n ? *std::min_element(numbers.cbegin(), numbers.cend()) : 0.0);
    case Statistic::Product: {
        // Without this an empty product would come out as 1.
        if (!n)
            return Value::number(0);
        double product = 1;
        for (const double x : numbers)
            product *= x;
        return numberOrError(product);
    }
    case Statistic::StDevS:
    case Statistic::StDevP: {
        const Value v = variance(numbers, which == Statistic::StDevS);
        return v.isNumber() ? numberOrError(std::sqrt(v.asNumber())) : v;
    }
    case Statistic::Sum:
        return numberOrError(sumOf(numbers));
    case Statistic::VarS:
    case Statistic::VarP:
        return variance(numbers, which == Statistic::VarS);
    case Statistic::Median:
        if (!n)
            return Value::error(ErrorCode::Num);
        std::sort(numbers.begin(), numbers.end());
        // An even count averages the middle two: 1, 3, 5, 9 gives (3 + 5) / 2 = 4.
        return numberOrError(n % 2 ? numbers.at(n / 2) : (numbers.at(n / 2 - 1) + numbers.at(n / 2)) / 2);
    case Statistic::Mode:
        return mode(numbers);
    case Statistic::Large:
    case Statistic::Small: {
        // A fractional k counts up to the next whole place.
        const double place = std::ceil(k);
        // Checked while still a double, so a huge k is never converted to int.
        if (place < 1 || place > n)
            return Value::error(ErrorCode::Num);
        std::sort(numbers.begin(), numbers.end());
        // The sort is ascending, so Large counts back from the end: with five numbers and k = 1.2,
        // place 2 reads index 3.
        return Value::number(numbers.at(which == Statistic::Small ? int(place) - 1 : n - int(place)));
    }
    case Statistic::PercentileInc:
    case Statistic::PercentileExc:
        return percentile(numbers, k, which == Statistic::PercentileExc);
    case Statistic::QuartileInc:
    case Statistic::QuartileExc: {
        // Unlike the places above, a fractional quartile is cut: 2.9 becomes 2, the percentile at
        // 0.5.
        const double quart = std::trunc(k);
        const bool exclusive = which == Statistic::QuartileExc;
        if (quart < (exclusive ? 1 : 0) || quart > (exclusive ? 3 : 4))
            return Value::error(ErrorCode::Num);
        return percentile(numbers, quart / 4, exclusive);
    }
    }
    return Value::error(ErrorCode::Value);
}

} // namespace cells

namespace {

using namespace cells;

// LARGE, SMALL, PERCENTILE and QUARTILE: (numbers, k).
template<Statistic which>
Value withK(Context &context, const Arguments &args)
{
    double k = 0;
    Value error;
    if (!toNumber(args.at(1), k, error, context.date1904()))
        return error;
    QVector<double> numbers;
    // Passes on the first argument alone, so that k is not gathered as one of the numbers.
    if (!gatherNumbers(context, args.mid(0, 1), 0, Walk(), numbers, error))
        return error;
    return statistic(which, numbers, k);
}

// RANK(number, numbers, [ascending]): 1 + how many come before it; equal numbers share a rank.
Value rank(Context &context, const Arguments &args)
{
    double number = 0, order = 0;
    Value error;
    if (!toNumber(args.at(0), number, error, context.date1904()))
        return error;
    if (args.size() > 2 && !toNumber(args.at(2), order, error))
        return error;
    QVector<double> numbers;
    if (!gatherNumbers(context, args.mid(1, 1), 0, Walk(), numbers, error))
        return error;
    int before = 0;
    bool found = false;
    // With 7, 5, 5, 3 in descending order, both 5s have one number before them and rank 2, and 3
    // ranks 4. A number not in the list, such as 4, gives #N/A whatever the count.
    for (const double x : numbers) {
        found = found || x == number;
        if (order == 0 ? x > number : x < number)
            ++before;
    }
    return found ? Value::number(before + 1) : Value::error(ErrorCode::NA);
}

} // namespace

QVector<FunctionEntry> statisticsFunctions()
{
    // Older and newer names of a function share one implementation, so a change to it reaches
    // both.
    return {
        {"MEDIAN", 1, -1, "r", overNumbers<Statistic::Median>},
        {"MODE", 1, -1, "r", overNumbers<Statistic::Mode>},
        {"MODE.SNGL", 1, -1, "r", overNumbers<Statistic::Mode>},
        {"LARGE", 2, 2, "rv", withK<Statistic::Large>},
        {"SMALL", 2, 2, "rv", withK<Statistic::Small>},
        {"RANK", 2, 3, "vrv", rank},
        {"RANK.EQ", 2, 3, "vrv", rank},
        {"STDEV", 1, -1, "r", overNumbers<Statistic::StDevS>},
        {"STDEV.S", 1, -1, "r", overNumbers<Statistic::StDevS>},
        {"STDEVP", 1, -1, "r", overNumbers<Statistic::StDevP>},
        {"STDEV.P", 1, -1, "r", overNumbers<Statistic::StDevP>},
        {"VAR", 1, -1, "r", overNumbers<Statistic::VarS>},
        {"VAR.S", 1, -1, "r", overNumbers<Statistic::VarS>},
        {"VARP", 1, -1, "r", overNumbers<Statistic::VarP>},
        {"VAR.P", 1, -1, "r", overNumbers<Statistic::VarP>},
        {"PERCENTILE", 2, 2, "rv", withK<Statistic::PercentileInc>},
        {"PERCENTILE.INC", 2, 2, "rv", withK<Statistic::PercentileInc>},
        {"QUARTILE", 2, 2, "rv", withK<Statistic::QuartileInc>},
        {"QUARTILE.INC", 2, 2, "rv", withK<Statistic::QuartileInc>},
    };
}

} // namespace Formula

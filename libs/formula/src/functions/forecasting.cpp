// Forecasting by exponential triple smoothing (FORECAST.ETS, FORECAST.ETS.CONFINT, FORECAST.ETS.SEASONALITY,
// FORECAST.ETS.STAT): additive error, trend and season (Holt-Winters) over a timeline of even steps. The points are
// put in order of their times, values at one time aggregated, missing steps filled in; the season is found from the
// autocorrelation of the values with their straight-line trend taken away; the smoothing factors are those with the
// least squared one-step error over a grid refined around its best point.
#include "arguments.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Formula {

namespace {

using namespace arguments;

constexpr int MaxSeason = 8760; // the longest season the suites take: the hours of a year

Value numError()
{
    return Value::error(ErrorCode::Num);
}

// The series on its even timeline.
struct Series
{
    QVector<double> values;
    double start = 0, step = 0;
};

double aggregated(QVector<double> values, int how)
{
    switch (how) {
    case 2:
    case 3: return values.size();
    case 4: return *std::max_element(values.begin(), values.end());
    case 5: {
        std::sort(values.begin(), values.end());
        const int n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    case 6: return *std::min_element(values.begin(), values.end());
    case 7: return std::accumulate(values.begin(), values.end(), 0.0);
    default: return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    }
}

// The values and the timeline (arguments of one size, #N/A otherwise) as a series: #NUM! for a timeline whose
// steps are not whole multiples of the smallest, or that has fewer than three points, or a completion other than 0
// or 1; #VALUE! for an aggregation other than 1 to 7. Missing steps are filled by interpolation (completion 1) or
// with zeros (0).
bool seriesOf(Context &context, const Value &values, const Value &timeline, double completion, double aggregation,
              Series &series, Value &error)
{
    const Value v = toArray(context, values), t = toArray(context, timeline);
    for (const Value &x : {v, t}) {
        if (x.isError()) {
            error = x;
            return false;
        }
    }
    const ArrayData &va = v.asArray(), &ta = t.asArray();
    if (va.cells.size() != ta.cells.size()) {
        error = Value::error(ErrorCode::NA);
        return false;
    }
    completion = std::trunc(completion);
    aggregation = std::trunc(aggregation);
    if (completion != 0 && completion != 1) {
        error = numError();
        return false;
    }
    if (aggregation < 1 || aggregation > 7) {
        error = Value::error(ErrorCode::Value);
        return false;
    }
    QMap<double, QVector<double>> byTime;
    for (int i = 0; i < va.cells.size(); ++i) {
        const Value &time = ta.cells.at(i), &value = va.cells.at(i);
        if (time.isError() || value.isError()) {
            error = time.isError() ? time : value;
            return false;
        }
        if (!time.isNumber()) {
            error = Value::error(ErrorCode::Value);
            return false;
        }
        if (value.isNumber() || aggregation == 3)
            byTime[time.asNumber()].append(value.isNumber() ? value.asNumber() : 0);
        else
            byTime[time.asNumber()];
    }
    if (byTime.size() < 3) {
        error = numError();
        return false;
    }
    const QList<double> times = byTime.keys();
    double step = std::numeric_limits<double>::infinity();
    for (int i = 1; i < times.size(); ++i)
        step = std::min(step, times[i] - times[i - 1]);
    series.start = times.first();
    series.step = step;
    const double span = (times.last() - times.first()) / step;
    if (span > 1e6) {
        error = numError();
        return false;
    }
    const int points = int(std::llround(span)) + 1;
    QVector<double> known(points, std::numeric_limits<double>::quiet_NaN());
    for (auto it = byTime.cbegin(); it != byTime.cend(); ++it) {
        const double place = (it.key() - series.start) / step;
        if (std::abs(place - std::round(place)) > 1e-9 * std::max(1.0, place)) {
            error = numError();
            return false;
        }
        if (!it.value().isEmpty())
            known[int(std::llround(place))] = aggregated(it.value(), int(aggregation));
    }
    // Missing points: the straight line between their known neighbours, or zeros.
    for (int i = 0; i < points; ++i) {
        if (!std::isnan(known[i]))
            continue;
        int before = i - 1, after = i + 1;
        while (after < points && std::isnan(known[after]))
            ++after;
        if (completion == 0 || before < 0 || after >= points) {
            known[i] = completion == 0 ? 0 : before >= 0 ? known[before] : after < points ? known[after] : 0;
            continue;
        }
        known[i] = known[before] + (known[after] - known[before]) * (i - before) / (after - before);
    }
    series.values = known;
    return true;
}

// The season length the values show: the lag (up to half the points) whose autocorrelation, with the least-squares
// line taken away, is highest and clearly positive; 1 for none.
int detectedSeason(const QVector<double> &y)
{
    const int n = y.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        sx += i;
        sy += y[i];
        sxx += double(i) * i;
        sxy += i * y[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), intercept = (sy - slope * sx) / n;
    QVector<double> r(n);
    double variance = 0;
    for (int i = 0; i < n; ++i) {
        r[i] = y[i] - intercept - slope * i;
        variance += r[i] * r[i];
    }
    if (variance <= 1e-12 * std::max(1.0, sy * sy))
        return 1;
    int best = 1;
    double bestCorrelation = 0.2;
    for (int lag = 2; lag <= std::min(n / 2, MaxSeason); ++lag) {
        double c = 0;
        for (int i = lag; i < n; ++i)
            c += r[i] * r[i - lag];
        c /= variance;
        if (c > bestCorrelation + 1e-9) {
            bestCorrelation = c;
            best = lag;
        }
    }
    return best;
}

// The smoothed model of a series for the factors and season length; its one-step errors.
struct Model
{
    double alpha = 0, beta = 0, gamma = 0;
    int season = 1;
    double level = 0, trend = 0;
    QVector<double> seasonal; // the last season's offsets, the next one first
    QVector<double> errors, fitted, actual;

    double forecast(double h) const
    {
        const int whole = int(std::floor(h));
        const auto at = [&](int k) {
            const double offset = season > 1 ? seasonal[(std::max(k, 1) - 1) % season] : 0;
            return level + k * trend + offset;
        };
        if (h == whole)
            return at(whole);
        return at(whole) + (at(whole + 1) - at(whole)) * (h - whole);
    }
};

Model smooth(const QVector<double> &y, int season, double alpha, double beta, double gamma)
{
    Model m;
    m.alpha = alpha, m.beta = beta, m.gamma = gamma, m.season = season;
    const int n = y.size();
    int first = 1;
    QVector<double> offsets;
    if (season > 1) {
        // The first two seasons give the start: the level at the first season's end, the trend between the seasons'
        // means, and each point's distance from that line.
        double mean1 = 0, mean2 = 0;
        for (int i = 0; i < season; ++i) {
            mean1 += y[i];
            mean2 += y[i + season];
        }
        mean1 /= season;
        mean2 /= season;
        m.trend = (mean2 - mean1) / season;
        m.level = mean1 + (season - 1) / 2.0 * m.trend;
        for (int i = 0; i < season; ++i)
            offsets.append(y[i] - (mean1 + (i - (season - 1) / 2.0) * m.trend));
        first = season;
    } else {
        m.level = y[0];
        m.trend = y[1] - y[0];
    }
    for (int t = first; t < n; ++t) {
        const double offset = season > 1 ? offsets[t % season] : 0;
        const double predicted = m.level + m.trend + offset;
        m.errors.append(y[t] - predicted);
        m.fitted.append(predicted);
        m.actual.append(y[t]);
        const double level = alpha * (y[t] - offset) + (1 - alpha) * (m.level + m.trend);
        m.trend = beta * (level - m.level) + (1 - beta) * m.trend;
        m.level = level;
        if (season > 1)
            offsets[t % season] = gamma * (y[t] - level) + (1 - gamma) * offset;
    }
    for (int k = 0; k < season && season > 1; ++k)
        m.seasonal.append(offsets[(n + k) % season]);
    return m;
}

double squaredError(const Model &m)
{
    double sum = 0;
    for (const double e : m.errors)
        sum += e * e;
    return sum;
}

// The model with the least squared one-step error: a grid of factors, then steps around the best point halved
// until they are small.
Model fitted(const QVector<double> &y, int season)
{
    const bool seasonal = season > 1;
    Model best = smooth(y, season, 0.5, 0.5, 0.5);
    double bestError = squaredError(best);
    for (double a = 0.05; a < 1; a += 0.1)
        for (double b = 0.05; b < 1; b += 0.1)
            for (double g = seasonal ? 0.05 : 0.5; g < (seasonal ? 1 : 0.6); g += 0.1) {
                const Model m = smooth(y, season, a, b, g);
                const double error = squaredError(m);
                if (error < bestError - 1e-12) {
                    best = m;
                    bestError = error;
                }
            }
    for (double step = 0.05; step > 1e-4; step /= 2) {
        bool moved = true;
        while (moved) {
            moved = false;
            for (int which = 0; which < (seasonal ? 3 : 2); ++which) {
                for (const double sign : {-1.0, 1.0}) {
                    double f[3] = {best.alpha, best.beta, best.gamma};
                    f[which] = std::clamp(f[which] + sign * step, 0.0, 1.0);
                    const Model m = smooth(y, season, f[0], f[1], f[2]);
                    const double error = squaredError(m);
                    if (error < bestError - 1e-12) {
                        best = m;
                        bestError = error;
                        moved = true;
                    }
                }
            }
        }
    }
    return best;
}

// The arguments every ETS function shares: values and timeline at `values`, then [seasonality],
// [data_completion], [aggregation] from `rest` (seasonality left out where `rest` points past it).
bool modelOf(Context &context, const Arguments &a, int values, int rest, bool takesSeason, Series &series,
             Model &model, Value &error)
{
    QVector<double> x;
    const Arguments options = a.mid(rest);
    if (takesSeason ? !numbersOf(context, options, {1, 1, 1}, x, error) : !numbersOf(context, options, {1, 1}, x, error))
        return false;
    if (!takesSeason)
        x.prepend(1);
    if (!seriesOf(context, a.at(values), a.at(values + 1), x[1], x[2], series, error))
        return false;
    const double asked = std::trunc(x[0]);
    if (asked < 0 || asked > MaxSeason) {
        error = numError();
        return false;
    }
    int season = asked == 1 ? detectedSeason(series.values) : asked == 0 ? 1 : int(asked);
    if (season > 1 && series.values.size() < 2 * season) {
        if (asked != 1) {
            error = numError();
            return false;
        }
        season = 1;
    }
    model = fitted(series.values, season);
    return true;
}

// The steps from the end of the timeline to the target: #NUM! for a target before its end.
bool stepsTo(Context &context, const Value &target, const Series &series, double &steps, Value &error)
{
    double t = 0;
    if (!toNumber(target, t, error, context.date1904()))
        return false;
    steps = (t - series.start) / series.step - (series.values.size() - 1);
    if (steps < -1e-9) {
        error = numError();
        return false;
    }
    steps = std::max(steps, 0.0);
    return true;
}

// FORECAST.ETS(target, values, timeline, [seasonality], [data_completion], [aggregation])
Value fnForecastEts(Context &context, const Arguments &a)
{
    Series series;
    Model model;
    Value error;
    double steps = 0;
    if (!modelOf(context, a, 1, 3, true, series, model, error) || !stepsTo(context, a.at(0), series, steps, error))
        return error;
    return numberOrError(steps == 0 ? series.values.last() : model.forecast(steps));
}

// FORECAST.ETS.CONFINT(target, values, timeline, [confidence_level], [seasonality], [data_completion],
// [aggregation]): half the width of the interval around the forecast at that confidence, from the one-step errors
// and how they grow with the steps ahead.
Value fnForecastEtsConfint(Context &context, const Arguments &a)
{
    Series series;
    Model model;
    Value error;
    QVector<double> level;
    double steps = 0;
    if (!numbersOf(context, a.mid(3, 1), {0.95}, level, error) || !modelOf(context, a, 1, 4, true, series, model, error)
        || !stepsTo(context, a.at(0), series, steps, error))
        return error;
    if (level[0] <= 0 || level[0] >= 1)
        return numError();
    double squares = 0;
    for (const double e : model.errors)
        squares += e * e;
    const double sigma = model.errors.isEmpty() ? 0 : std::sqrt(squares / model.errors.size());
    double spread = 1;
    for (int j = 1; j < int(std::ceil(steps)); ++j) {
        const double c = model.alpha * (1 + j * model.beta)
            + (model.season > 1 && j % model.season == 0 ? model.gamma * (1 - model.alpha) : 0);
        spread += c * c;
    }
    const Value z = findFunction(QStringLiteral("NORM.S.INV"))->call(context, {Value::number((1 + level[0]) / 2)});
    return numberOrError(z.asNumber() * sigma * std::sqrt(spread));
}

// FORECAST.ETS.SEASONALITY(values, timeline, [data_completion], [aggregation])
Value fnForecastEtsSeasonality(Context &context, const Arguments &a)
{
    Series series;
    Model model;
    Value error;
    if (!modelOf(context, a, 0, 2, false, series, model, error))
        return error;
    return Value::number(model.season);
}

// FORECAST.ETS.STAT(values, timeline, statistic, [seasonality], [data_completion], [aggregation]): 1 alpha, 2 beta,
// 3 gamma, 4 MASE, 5 SMAPE, 6 MAE, 7 RMSE, 8 the timeline's step.
Value fnForecastEtsStat(Context &context, const Arguments &a)
{
    double which = 0;
    Value error;
    if (!toNumber(a.at(2), which, error))
        return error;
    which = std::trunc(which);
    if (which < 1 || which > 8)
        return numError();
    Series series;
    Model model;
    if (!modelOf(context, a, 0, 3, true, series, model, error))
        return error;
    const int n = model.errors.size();
    double absolute = 0, squares = 0, symmetric = 0, naive = 0;
    for (int i = 0; i < n; ++i) {
        const double e = model.errors[i];
        absolute += std::abs(e);
        squares += e * e;
        const double scale = (std::abs(model.actual[i]) + std::abs(model.fitted[i])) / 2;
        symmetric += scale > 0 ? std::abs(e) / scale : 0;
    }
    const QVector<double> &y = series.values;
    for (int i = 1; i < y.size(); ++i)
        naive += std::abs(y[i] - y[i - 1]);
    naive /= y.size() - 1;
    switch (int(which)) {
    case 1: return Value::number(model.alpha);
    case 2: return Value::number(model.beta);
    case 3: return Value::number(model.season > 1 ? model.gamma : 0);
    case 4: return naive > 0 ? numberOrError(absolute / n / naive) : Value::number(0);
    case 5: return numberOrError(symmetric / n);
    case 6: return numberOrError(absolute / n);
    case 7: return numberOrError(std::sqrt(squares / n));
    default: return Value::number(series.step);
    }
}

} // namespace

QVector<FunctionEntry> forecastFunctions()
{
    return {
        {"FORECAST.ETS", 3, 6, "vrrvvv", fnForecastEts},
        {"FORECAST.ETS.CONFINT", 3, 7, "vrrvvvv", fnForecastEtsConfint},
        {"FORECAST.ETS.SEASONALITY", 2, 4, "rrvv", fnForecastEtsSeasonality},
        {"FORECAST.ETS.STAT", 3, 6, "rrvvvv", fnForecastEtsStat},
    };
}

} // namespace Formula

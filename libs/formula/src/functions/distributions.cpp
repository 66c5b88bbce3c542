// Statistical distributions with their .DIST/.INV forms and the older names (normal, lognormal, exponential,
// Poisson, binomial, negative binomial, hypergeometric, gamma, beta, Weibull, chi-squared, Student's t, F), the
// tests and intervals built on them (CHISQ.TEST, T.TEST, F.TEST, Z.TEST, CONFIDENCE.*), regression and
// correlation over paired values (SLOPE, INTERCEPT, RSQ, STEYX, FORECAST, PEARSON, CORREL, COVAR, COVARIANCE.*)
// and the descriptive statistics the suites add to them (GAMMA, GAMMALN, FISHER, STANDARDIZE, AVEDEV, DEVSQ,
// GEOMEAN, HARMEAN, KURT, SKEW, PERMUT...). An inverse is searched to the full precision of its distribution.
#include "cells.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace Formula {

namespace {

using namespace cells;

Value numError()
{
    return Value::error(ErrorCode::Num);
}

constexpr double required = std::numeric_limits<double>::quiet_NaN();

bool numbersOf(Context &context, const Arguments &a, std::initializer_list<double> defaults, QVector<double> &x,
               Value &error)
{
    int i = 0;
    for (const double fallback : defaults) {
        double number = fallback;
        if (i < a.size() && !(a.at(i).isBlank() && !std::isnan(fallback))) {
            if (!toNumber(a.at(i), number, error, context.date1904()))
                return false;
        }
        x.append(number);
        ++i;
    }
    return true;
}

bool flagOf(const Arguments &a, int index, bool &flag, Value &error)
{
    return toBoolean(a.at(index), flag, error);
}

// ---- special functions ----

constexpr double epsilon = 1e-16;

// The regularized lower incomplete gamma function P(a, x) and its complement Q(a, x).
void incompleteGamma(double a, double x, double &p, double &q)
{
    if (x <= 0) {
        p = 0;
        q = 1;
        return;
    }
    const double logPrefix = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n < 10000; ++n) {
            term *= x / (a + n);
            sum += term;
            if (std::abs(term) < std::abs(sum) * epsilon)
                break;
        }
        p = sum * std::exp(logPrefix);
        q = 1 - p;
        return;
    }
    // Continued fraction (modified Lentz).
    const double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i < 10000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::abs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::abs(c) < tiny)
            c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::abs(delta - 1) < epsilon)
            break;
    }
    q = std::exp(logPrefix) * h;
    p = 1 - q;
}

double betaContinuedFraction(double a, double b, double x)
{
    const double tiny = 1e-300;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    if (std::abs(d) < tiny)
        d = tiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m < 10000; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::abs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::abs(c) < tiny)
            c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::abs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::abs(c) < tiny)
            c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::abs(delta - 1) < epsilon)
            break;
    }
    return h;
}

// The regularized incomplete beta function I_x(a, b).
double incompleteBeta(double x, double a, double b)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double logFront = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
    if (x < (a + 1) / (a + b + 2))
        return std::exp(logFront) * betaContinuedFraction(a, b, x) / a;
    return 1 - std::exp(logFront) * betaContinuedFraction(b, a, 1 - x) / b;
}

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

double normalDensity(double z)
{
    return std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI);
}

// The x in [low, high] where the increasing function f reaches p, by bisection to the last bit.
double inverse(const std::function<double(double)> &f, double p, double low, double high)
{
    // Widen an open upper end until it holds the answer.
    for (int i = 0; i < 2000 && f(high) < p; ++i)
        high *= 2;
    for (int i = 0; i < 2000; ++i) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high)
            break;
        if (f(middle) < p)
            low = middle;
        else
            high = middle;
    }
    return low + (high - low) / 2;
}

double normalInverse(double p)
{
    if (p == 0.5)
        return 0;
    // Bisection on erfc is exact to the last bit but slow; a few Newton steps from a fair start are as good.
    double z = inverse(normalCdf, p, -40, 40);
    for (int i = 0; i < 3; ++i) {
        const double density = normalDensity(z);
        if (density <= 0)
            break;
        z -= (normalCdf(z) - p) / density;
    }
    return z;
}

double studentCdf(double t, double df)
{
    const double tail = 0.5 * incompleteBeta(df / (df + t * t), df / 2, 0.5);
    return t < 0 ? tail : 1 - tail;
}

double studentDensity(double t, double df)
{
    return std::exp(std::lgamma((df + 1) / 2) - std::lgamma(df / 2) - 0.5 * std::log(df * M_PI)
                    - (df + 1) / 2 * std::log1p(t * t / df));
}

double chiSquaredCdf(double x, double df)
{
    double p, q;
    incompleteGamma(df / 2, x / 2, p, q);
    return p;
}

double chiSquaredUpper(double x, double df)
{
    double p, q;
    incompleteGamma(df / 2, x / 2, p, q);
    return q;
}

double fCdf(double x, double d1, double d2)
{
    return x <= 0 ? 0 : incompleteBeta(d1 * x / (d1 * x + d2), d1 / 2, d2 / 2);
}

double fUpper(double x, double d1, double d2)
{
    return x <= 0 ? 1 : incompleteBeta(d2 / (d2 + d1 * x), d2 / 2, d1 / 2);
}

double logChoose(double n, double k)
{
    return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1);
}

double binomialMass(double k, double n, double p)
{
    if (p == 0)
        return k == 0 ? 1 : 0;
    if (p == 1)
        return k == n ? 1 : 0;
    return std::exp(logChoose(n, k) + k * std::log(p) + (n - k) * std::log1p(-p));
}

double binomialCdf(double k, double n, double p)
{
    double sum = 0;
    for (double i = 0; i <= k; ++i)
        sum += binomialMass(i, n, p);
    return std::min(1.0, sum);
}

// ---- normal family ----

Value fnNormDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required, required}, x, error) || !flagOf(a, 3, cumulative, error))
        return error;
    if (x[2] <= 0)
        return numError();
    const double z = (x[0] - x[1]) / x[2];
    return numberOrError(cumulative ? normalCdf(z) : normalDensity(z) / x[2]);
}

Value fnNormInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    if (x[0] <= 0 || x[0] >= 1 || x[2] <= 0)
        return numError();
    return numberOrError(x[1] + x[2] * normalInverse(x[0]));
}

Value fnNormSDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = true;
    if (!numbersOf(context, a, {required}, x, error) || (a.size() > 1 && !flagOf(a, 1, cumulative, error)))
        return error;
    return numberOrError(cumulative ? normalCdf(x[0]) : normalDensity(x[0]));
}

Value fnNormSInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required}, x, error))
        return error;
    if (x[0] <= 0 || x[0] >= 1)
        return numError();
    return numberOrError(normalInverse(x[0]));
}

Value fnPhi(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required}, x, error))
        return error;
    return numberOrError(normalDensity(x[0]));
}

Value fnGauss(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required}, x, error))
        return error;
    return numberOrError(normalCdf(x[0]) - 0.5);
}

Value fnStandardize(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    if (x[2] <= 0)
        return numError();
    return numberOrError((x[0] - x[1]) / x[2]);
}

// LOGNORM.DIST(x, mean, sd, cumulative) and LOGNORMDIST(x, mean, sd), which is cumulative.
Value lognormal(Context &context, const Arguments &a, bool alwaysCumulative)
{
    QVector<double> x;
    Value error;
    bool cumulative = true;
    if (!numbersOf(context, a, {required, required, required}, x, error)
        || (!alwaysCumulative && !flagOf(a, 3, cumulative, error)))
        return error;
    if (x[0] <= 0 || x[2] <= 0)
        return numError();
    const double z = (std::log(x[0]) - x[1]) / x[2];
    return numberOrError(cumulative ? normalCdf(z) : normalDensity(z) / (x[2] * x[0]));
}

Value fnLognormDist(Context &context, const Arguments &a)
{
    return lognormal(context, a, false);
}

Value fnLognormDistOld(Context &context, const Arguments &a)
{
    return lognormal(context, a, true);
}

Value fnLognormInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    if (x[0] <= 0 || x[0] >= 1 || x[2] <= 0)
        return numError();
    return numberOrError(std::exp(x[1] + x[2] * normalInverse(x[0])));
}

// ---- other continuous distributions ----

Value fnExponDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required}, x, error) || !flagOf(a, 2, cumulative, error))
        return error;
    if (x[0] < 0 || x[1] <= 0)
        return numError();
    return numberOrError(cumulative ? -std::expm1(-x[1] * x[0]) : x[1] * std::exp(-x[1] * x[0]));
}

Value fnWeibull(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required, required}, x, error) || !flagOf(a, 3, cumulative, error))
        return error;
    const double v = x[0], alpha = x[1], beta = x[2];
    if (v < 0 || alpha <= 0 || beta <= 0)
        return numError();
    const double power = std::pow(v / beta, alpha);
    return numberOrError(cumulative ? -std::expm1(-power)
                                    : alpha / std::pow(beta, alpha) * std::pow(v, alpha - 1) * std::exp(-power));
}

double gammaCdf(double v, double alpha, double beta)
{
    double p, q;
    incompleteGamma(alpha, v / beta, p, q);
    return p;
}

Value fnGammaDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required, required}, x, error) || !flagOf(a, 3, cumulative, error))
        return error;
    const double v = x[0], alpha = x[1], beta = x[2];
    if (v < 0 || alpha <= 0 || beta <= 0)
        return numError();
    if (cumulative)
        return numberOrError(gammaCdf(v, alpha, beta));
    if (v == 0)
        return alpha < 1 ? numError() : Value::number(alpha == 1 ? 1 / beta : 0);
    return numberOrError(std::exp((alpha - 1) * std::log(v) - v / beta - std::lgamma(alpha) - alpha * std::log(beta)));
}

Value fnGammaInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    const double p = x[0], alpha = x[1], beta = x[2];
    if (p < 0 || p >= 1 || alpha <= 0 || beta <= 0)
        return numError();
    if (p == 0)
        return Value::number(0);
    return numberOrError(inverse([&](double v) { return gammaCdf(v, alpha, beta); }, p, 0, alpha * beta * 2 + 1));
}

Value fnGamma(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required}, x, error))
        return error;
    if (x[0] <= 0 && x[0] == std::floor(x[0]))
        return numError();
    return numberOrError(std::tgamma(x[0]));
}

Value fnGammaLn(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required}, x, error))
        return error;
    if (x[0] <= 0)
        return numError();
    return numberOrError(std::lgamma(x[0]));
}

// BETA.DIST(x, alpha, beta, cumulative, [A], [B]); BETADIST(x, alpha, beta, [A], [B]) is cumulative.
Value betaDistribution(Context &context, const Arguments &a, bool old)
{
    QVector<double> x;
    Value error;
    bool cumulative = true;
    const int bounds = old ? 3 : 4;
    if (!numbersOf(context, a.mid(0, 3), {required, required, required}, x, error)
        || (!old && !flagOf(a, 3, cumulative, error))
        || !numbersOf(context, a.mid(bounds), {0, 1}, x, error))
        return error;
    const double v = x[0], alpha = x[1], beta = x[2], low = x[3], high = x[4];
    if (alpha <= 0 || beta <= 0 || low >= high || v < low || v > high)
        return numError();
    const double t = (v - low) / (high - low);
    if (cumulative)
        return numberOrError(incompleteBeta(t, alpha, beta));
    if ((t == 0 && alpha < 1) || (t == 1 && beta < 1))
        return numError();
    const double logDensity = std::lgamma(alpha + beta) - std::lgamma(alpha) - std::lgamma(beta)
        + (alpha - 1) * std::log(t) + (beta - 1) * std::log1p(-t);
    return numberOrError(std::exp(logDensity) / (high - low));
}

Value fnBetaDist(Context &context, const Arguments &a)
{
    return betaDistribution(context, a, false);
}

Value fnBetaDistOld(Context &context, const Arguments &a)
{
    return betaDistribution(context, a, true);
}

Value fnBetaInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, 0, 1}, x, error))
        return error;
    const double p = x[0], alpha = x[1], beta = x[2], low = x[3], high = x[4];
    if (p <= 0 || p > 1 || alpha <= 0 || beta <= 0 || low >= high)
        return numError();
    const double t = p == 1 ? 1 : inverse([&](double v) { return incompleteBeta(v, alpha, beta); }, p, 0, 1);
    return numberOrError(low + t * (high - low));
}

// ---- chi-squared, t and F ----

Value fnChisqDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required}, x, error) || !flagOf(a, 2, cumulative, error))
        return error;
    const double v = x[0], df = std::trunc(x[1]);
    if (v < 0 || df < 1 || df > 1e10)
        return numError();
    if (cumulative)
        return numberOrError(chiSquaredCdf(v, df));
    if (v == 0)
        return df == 2 ? Value::number(0.5) : df < 2 ? numError() : Value::number(0);
    return numberOrError(std::exp((df / 2 - 1) * std::log(v) - v / 2 - df / 2 * std::log(2.0) - std::lgamma(df / 2)));
}

Value fnChisqDistRt(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double v = x[0], df = std::trunc(x[1]);
    if (v < 0 || df < 1 || df > 1e10)
        return numError();
    return numberOrError(chiSquaredUpper(v, df));
}

Value chisqInverse(Context &context, const Arguments &a, bool rightTail)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double p = x[0], df = std::trunc(x[1]);
    if (p < 0 || p > 1 || (rightTail ? p == 0 : p == 1) || df < 1 || df > 1e10)
        return numError();
    if (rightTail ? p == 1 : p == 0)
        return Value::number(0);
    if (rightTail)
        return numberOrError(inverse([&](double v) { return -chiSquaredUpper(v, df); }, -p, 0, df + 10));
    return numberOrError(inverse([&](double v) { return chiSquaredCdf(v, df); }, p, 0, df + 10));
}

Value fnChisqInv(Context &context, const Arguments &a)
{
    return chisqInverse(context, a, false);
}

Value fnChisqInvRt(Context &context, const Arguments &a)
{
    return chisqInverse(context, a, true);
}

Value fnTDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required}, x, error) || !flagOf(a, 2, cumulative, error))
        return error;
    const double t = x[0], df = std::trunc(x[1]);
    if (df < 1)
        return Value::error(ErrorCode::Div0);
    return numberOrError(cumulative ? studentCdf(t, df) : studentDensity(t, df));
}

// T.DIST.2T, T.DIST.RT and TDIST(x, df, tails).
Value tTails(Context &context, const Arguments &a, int tails)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    if (tails == 0) {
        QVector<double> t;
        if (!numbersOf(context, a.mid(2), {required}, t, error))
            return error;
        tails = int(std::trunc(t[0]));
        if (tails != 1 && tails != 2)
            return numError();
        if (x[0] < 0)
            return numError();
    }
    const double v = x[0], df = std::trunc(x[1]);
    if (df < 1 || (tails == 2 && v < 0))
        return numError();
    const double upper = 1 - studentCdf(v, df);
    const double tail = v >= 0 ? 0.5 * incompleteBeta(df / (df + v * v), df / 2, 0.5) : upper;
    return numberOrError(tails == 2 ? 2 * tail : tail);
}

Value fnTDist2T(Context &context, const Arguments &a)
{
    return tTails(context, a, 2);
}

Value fnTDistRt(Context &context, const Arguments &a)
{
    return tTails(context, a, 1);
}

Value fnTDistOld(Context &context, const Arguments &a)
{
    return tTails(context, a, 0);
}

// The t for which the two tails hold probability p.
double tTwoTailInverse(double p, double df)
{
    const double x = inverse([&](double v) { return incompleteBeta(v, df / 2, 0.5); }, p, 0, 1);
    return std::sqrt(df * (1 - x) / x);
}

Value fnTInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double p = x[0], df = std::trunc(x[1]);
    if (p <= 0 || p >= 1 || df < 1)
        return numError();
    if (p == 0.5)
        return Value::number(0);
    const double t = tTwoTailInverse(2 * std::min(p, 1 - p), df);
    return numberOrError(p < 0.5 ? -t : t);
}

Value fnTInv2T(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double p = x[0], df = std::trunc(x[1]);
    if (p <= 0 || p > 1 || df < 1)
        return numError();
    return numberOrError(p == 1 ? 0 : tTwoTailInverse(p, df));
}

Value fnFDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required, required}, x, error) || !flagOf(a, 3, cumulative, error))
        return error;
    const double v = x[0], d1 = std::trunc(x[1]), d2 = std::trunc(x[2]);
    if (v < 0 || d1 < 1 || d2 < 1)
        return numError();
    if (cumulative)
        return numberOrError(fCdf(v, d1, d2));
    if (v == 0)
        return d1 == 2 ? Value::number(1) : d1 < 2 ? numError() : Value::number(0);
    const double logDensity = 0.5 * (d1 * std::log(d1 * v) + d2 * std::log(d2) - (d1 + d2) * std::log(d1 * v + d2))
        - std::log(v) - (std::lgamma(d1 / 2) + std::lgamma(d2 / 2) - std::lgamma((d1 + d2) / 2));
    return numberOrError(std::exp(logDensity));
}

Value fnFDistRt(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    const double v = x[0], d1 = std::trunc(x[1]), d2 = std::trunc(x[2]);
    if (v < 0 || d1 < 1 || d2 < 1)
        return numError();
    return numberOrError(fUpper(v, d1, d2));
}

Value fInverse(Context &context, const Arguments &a, bool rightTail)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    const double p = x[0], d1 = std::trunc(x[1]), d2 = std::trunc(x[2]);
    if (p < 0 || p > 1 || d1 < 1 || d2 < 1 || (rightTail ? p == 0 : p == 1))
        return numError();
    if (rightTail ? p == 1 : p == 0)
        return Value::number(0);
    // Solved on the beta variable of the upper tail.
    const double y = inverse([&](double v) { return incompleteBeta(v, d2 / 2, d1 / 2); }, rightTail ? p : 1 - p, 0, 1);
    return numberOrError(d2 * (1 - y) / (d1 * y));
}

Value fnFInv(Context &context, const Arguments &a)
{
    return fInverse(context, a, false);
}

Value fnFInvRt(Context &context, const Arguments &a)
{
    return fInverse(context, a, true);
}

// ---- discrete distributions ----

Value fnBinomDist(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required, required}, x, error) || !flagOf(a, 3, cumulative, error))
        return error;
    const double k = std::trunc(x[0]), n = std::trunc(x[1]), p = x[2];
    if (k < 0 || k > n || p < 0 || p > 1)
        return numError();
    return numberOrError(cumulative ? binomialCdf(k, n, p) : binomialMass(k, n, p));
}

Value fnBinomDistRange(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    const double n = std::trunc(x[0]), p = x[1], s = std::trunc(x[2]);
    double s2 = s;
    if (a.size() > 3) {
        QVector<double> y;
        if (!numbersOf(context, a.mid(3), {required}, y, error))
            return error;
        s2 = std::trunc(y[0]);
    }
    if (n < 0 || p < 0 || p > 1 || s < 0 || s > n || s2 < s || s2 > n)
        return numError();
    double sum = 0;
    for (double i = s; i <= s2; ++i)
        sum += binomialMass(i, n, p);
    return numberOrError(sum);
}

// BINOM.INV and CRITBINOM: the least k whose cumulative probability reaches alpha.
Value fnBinomInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    const double n = std::trunc(x[0]), p = x[1], alpha = x[2];
    if (n < 0 || p < 0 || p > 1 || alpha < 0 || alpha > 1)
        return numError();
    double sum = 0;
    for (double k = 0; k <= n; ++k) {
        sum += binomialMass(k, n, p);
        if (sum >= alpha * (1 - 1e-15))
            return Value::number(k);
    }
    return Value::number(n);
}

// NEGBINOM.DIST(failures, successes, p, cumulative) and NEGBINOMDIST(failures, successes, p).
Value negativeBinomial(Context &context, const Arguments &a, bool old)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required, required}, x, error) || (!old && !flagOf(a, 3, cumulative, error)))
        return error;
    const double f = std::trunc(x[0]), s = std::trunc(x[1]), p = x[2];
    if (f < 0 || s < 1 || p < 0 || p > 1)
        return numError();
    if (cumulative)
        return numberOrError(incompleteBeta(p, s, f + 1));
    if (p == 0 || p == 1)
        return Value::number(p == 1 && f == 0 ? 1 : 0);
    return numberOrError(std::exp(logChoose(f + s - 1, s - 1) + s * std::log(p) + f * std::log1p(-p)));
}

Value fnNegBinomDist(Context &context, const Arguments &a)
{
    return negativeBinomial(context, a, false);
}

Value fnNegBinomDistOld(Context &context, const Arguments &a)
{
    return negativeBinomial(context, a, true);
}

// HYPGEOM.DIST(sample_s, number_sample, population_s, number_pop, cumulative) and HYPGEOMDIST without the flag.
Value hypergeometric(Context &context, const Arguments &a, bool old)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required, required, required}, x, error)
        || (!old && !flagOf(a, 4, cumulative, error)))
        return error;
    const double k = std::trunc(x[0]), n = std::trunc(x[1]), K = std::trunc(x[2]), N = std::trunc(x[3]);
    if (k < 0 || n <= 0 || K <= 0 || N <= 0 || k > n || k > K || n > N || K > N || k < n - N + K)
        return numError();
    const auto mass = [&](double i) {
        return std::exp(logChoose(K, i) + logChoose(N - K, n - i) - logChoose(N, n));
    };
    if (!cumulative)
        return numberOrError(mass(k));
    double sum = 0;
    for (double i = std::max(0.0, n - N + K); i <= k; ++i)
        sum += mass(i);
    return numberOrError(std::min(1.0, sum));
}

Value fnHypgeomDist(Context &context, const Arguments &a)
{
    return hypergeometric(context, a, false);
}

Value fnHypgeomDistOld(Context &context, const Arguments &a)
{
    return hypergeometric(context, a, true);
}

// POISSON.DIST and POISSON.
Value fnPoisson(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    bool cumulative = false;
    if (!numbersOf(context, a, {required, required}, x, error) || !flagOf(a, 2, cumulative, error))
        return error;
    const double k = std::trunc(x[0]), mean = x[1];
    if (k < 0 || mean < 0)
        return numError();
    if (mean == 0)
        return Value::number(cumulative || k == 0 ? 1 : 0);
    if (cumulative) {
        double p, q;
        incompleteGamma(k + 1, mean, p, q);
        return numberOrError(q);
    }
    return numberOrError(std::exp(k * std::log(mean) - mean - std::lgamma(k + 1)));
}

// ---- tests and intervals ----

Value fnConfidenceNorm(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    const double alpha = x[0], sd = x[1], n = std::trunc(x[2]);
    if (alpha <= 0 || alpha >= 1 || sd <= 0 || n < 1)
        return numError();
    return numberOrError(-normalInverse(alpha / 2) * sd / std::sqrt(n));
}

Value fnConfidenceT(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    const double alpha = x[0], sd = x[1], n = std::trunc(x[2]);
    if (alpha <= 0 || alpha >= 1 || sd <= 0 || n < 1)
        return numError();
    if (n == 1)
        return Value::error(ErrorCode::Div0);
    return numberOrError(tTwoTailInverse(alpha, n - 1) * sd / std::sqrt(n));
}

bool numbersOfRange(Context &context, const Value &range, QVector<double> &numbers, Value &error)
{
    return gatherNumbers(context, {range}, 0, Walk(), numbers, error);
}

double meanOf(const QVector<double> &v)
{
    double sum = 0;
    for (const double x : v)
        sum += x;
    return sum / v.size();
}

// The sum of squared deviations from the mean.
double squaresOf(const QVector<double> &v, double mean)
{
    double sum = 0;
    for (const double x : v)
        sum += (x - mean) * (x - mean);
    return sum;
}

Value fnZTest(Context &context, const Arguments &a)
{
    QVector<double> numbers;
    Value error;
    double mu = 0;
    if (!numbersOfRange(context, a.at(0), numbers, error) || !toNumber(a.at(1), mu, error))
        return error;
    const int n = numbers.size();
    if (n == 0)
        return Value::error(ErrorCode::NA);
    const double mean = meanOf(numbers);
    double sigma = 0;
    if (a.size() > 2 && !a.at(2).isBlank()) {
        if (!toNumber(a.at(2), sigma, error))
            return error;
        if (sigma <= 0)
            return numError();
    } else {
        if (n < 2)
            return Value::error(ErrorCode::Div0);
        sigma = std::sqrt(squaresOf(numbers, mean) / (n - 1));
        if (sigma == 0)
            return Value::error(ErrorCode::Div0);
    }
    return numberOrError(1 - normalCdf((mean - mu) / (sigma / std::sqrt(n))));
}

// The elements of two arguments pairwise: both numbers, or (where `paired`) the places where both are numbers;
// #N/A for arguments of different sizes.
bool pairsOf(Context &context, const Value &first, const Value &second, QVector<double> &xs, QVector<double> &ys,
             Value &error)
{
    // Cut to the data, which keeps the pairs aligned only where both come out of one shape.
    const auto sizeOf = [](const Value &v) {
        if (v.isReference())
            return v.areas().size() == 1 ? qint64(v.areas().constFirst().rows()) * v.areas().constFirst().columns() : -1;
        return v.isArray() ? qint64(v.asArray().rows) * v.asArray().columns : 1;
    };
    if (sizeOf(first) != sizeOf(second)) {
        error = Value::error(first.isError() ? first.asError() : second.isError() ? second.asError() : ErrorCode::NA);
        return false;
    }
    Value fullA = toArray(context, first, true), fullB = toArray(context, second, true);
    if (fullA.isError() || fullB.isError()) {
        error = fullA.isError() ? fullA : fullB;
        return false;
    }
    if (fullA.asArray().rows != fullB.asArray().rows || fullA.asArray().columns != fullB.asArray().columns) {
        fullA = toArray(context, first);
        fullB = toArray(context, second);
    }
    const ArrayData &fx = fullA.asArray(), &fy = fullB.asArray();
    for (int i = 0; i < fx.cells.size(); ++i) {
        const Value &u = fx.cells.at(i), &v = fy.cells.at(i);
        if (u.isError() || v.isError()) {
            error = u.isError() ? u : v;
            return false;
        }
        if (u.isNumber() && v.isNumber()) {
            xs.append(u.asNumber());
            ys.append(v.asNumber());
        }
    }
    return true;
}

// The sums regression and correlation rest on: over n pairs, the means and the sums of squares and products of
// the deviations (known_y's first, known_x's second, as the suites take them).
struct Pairs
{
    int n = 0;
    double meanX = 0, meanY = 0, sxx = 0, syy = 0, sxy = 0;
};

bool pairSums(Context &context, const Value &ys, const Value &xs, Pairs &p, Value &error)
{
    QVector<double> y, x;
    if (!pairsOf(context, ys, xs, y, x, error))
        return false;
    p.n = x.size();
    if (p.n == 0) {
        error = Value::error(ErrorCode::Div0);
        return false;
    }
    p.meanX = meanOf(x);
    p.meanY = meanOf(y);
    for (int i = 0; i < p.n; ++i) {
        const double dx = x.at(i) - p.meanX, dy = y.at(i) - p.meanY;
        p.sxx += dx * dx;
        p.syy += dy * dy;
        p.sxy += dx * dy;
    }
    return true;
}

enum class Fit { Slope, Intercept, Rsq, Steyx, Pearson, CovarP, CovarS };

template<Fit which>
Value regression(Context &context, const Arguments &a)
{
    Pairs p;
    Value error;
    if (!pairSums(context, a.at(0), a.at(1), p, error))
        return error;
    const Value div0 = Value::error(ErrorCode::Div0);
    switch (which) {
    case Fit::Slope:
        return p.sxx == 0 ? div0 : numberOrError(p.sxy / p.sxx);
    case Fit::Intercept:
        return p.sxx == 0 ? div0 : numberOrError(p.meanY - p.sxy / p.sxx * p.meanX);
    case Fit::Rsq:
        return p.sxx == 0 || p.syy == 0 ? div0 : numberOrError(p.sxy * p.sxy / (p.sxx * p.syy));
    case Fit::Steyx:
        if (p.n < 3 || p.sxx == 0)
            return div0;
        return numberOrError(std::sqrt((p.syy - p.sxy * p.sxy / p.sxx) / (p.n - 2)));
    case Fit::Pearson:
        return p.sxx == 0 || p.syy == 0 ? div0 : numberOrError(p.sxy / std::sqrt(p.sxx * p.syy));
    case Fit::CovarP:
        return numberOrError(p.sxy / p.n);
    case Fit::CovarS:
        return p.n < 2 ? div0 : numberOrError(p.sxy / (p.n - 1));
    }
    return div0;
}

Value fnForecast(Context &context, const Arguments &a)
{
    double x = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904()))
        return error;
    Pairs p;
    if (!pairSums(context, a.at(1), a.at(2), p, error))
        return error;
    if (p.sxx == 0)
        return Value::error(ErrorCode::Div0);
    const double slope = p.sxy / p.sxx;
    return numberOrError(p.meanY - slope * p.meanX + slope * x);
}

// CHISQ.TEST(actual, expected): the right tail of the chi-squared statistic with (rows-1)(columns-1) degrees of
// freedom (n-1 for a single row or column).
Value fnChisqTest(Context &context, const Arguments &a)
{
    const Value actual = toArray(context, a.at(0)), expected = toArray(context, a.at(1));
    if (actual.isError() || expected.isError())
        return actual.isError() ? actual : expected;
    const ArrayData &o = actual.asArray(), &e = expected.asArray();
    if (o.rows != e.rows || o.columns != e.columns)
        return Value::error(ErrorCode::NA);
    double statistic = 0;
    for (int i = 0; i < o.cells.size(); ++i) {
        const Value &u = o.cells.at(i), &v = e.cells.at(i);
        if (!u.isNumber() || !v.isNumber())
            continue;
        if (v.asNumber() == 0)
            return Value::error(ErrorCode::Div0);
        statistic += (u.asNumber() - v.asNumber()) * (u.asNumber() - v.asNumber()) / v.asNumber();
    }
    const int df = o.rows == 1 || o.columns == 1 ? std::max(o.rows, o.columns) - 1 : (o.rows - 1) * (o.columns - 1);
    if (df < 1)
        return Value::error(ErrorCode::NA);
    return numberOrError(chiSquaredUpper(statistic, df));
}

// T.TEST(array1, array2, tails, type): type 1 paired, 2 equal variances, 3 unequal variances.
Value fnTTest(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a.mid(2), {required, required}, x, error))
        return error;
    const int tails = int(std::trunc(x[0])), type = int(std::trunc(x[1]));
    if ((tails != 1 && tails != 2) || type < 1 || type > 3)
        return numError();
    double t = 0, df = 0;
    if (type == 1) {
        QVector<double> u, v;
        if (!pairsOf(context, a.at(0), a.at(1), u, v, error))
            return error;
        const int n = u.size();
        if (n < 2)
            return Value::error(ErrorCode::Div0);
        QVector<double> d;
        for (int i = 0; i < n; ++i)
            d.append(u.at(i) - v.at(i));
        const double mean = meanOf(d), var = squaresOf(d, mean) / (n - 1);
        if (var == 0)
            return Value::error(ErrorCode::Div0);
        t = mean / std::sqrt(var / n);
        df = n - 1;
    } else {
        QVector<double> u, v;
        if (!numbersOfRange(context, a.at(0), u, error) || !numbersOfRange(context, a.at(1), v, error))
            return error;
        const double n1 = u.size(), n2 = v.size();
        if (n1 < 2 || n2 < 2)
            return Value::error(ErrorCode::Div0);
        const double m1 = meanOf(u), m2 = meanOf(v);
        const double v1 = squaresOf(u, m1) / (n1 - 1), v2 = squaresOf(v, m2) / (n2 - 1);
        if (type == 2) {
            df = n1 + n2 - 2;
            const double pooled = ((n1 - 1) * v1 + (n2 - 1) * v2) / df;
            t = (m1 - m2) / std::sqrt(pooled * (1 / n1 + 1 / n2));
        } else {
            const double s1 = v1 / n1, s2 = v2 / n2;
            t = (m1 - m2) / std::sqrt(s1 + s2);
            df = (s1 + s2) * (s1 + s2) / (s1 * s1 / (n1 - 1) + s2 * s2 / (n2 - 1));
        }
        if (!std::isfinite(t))
            return Value::error(ErrorCode::Div0);
    }
    t = std::abs(t);
    const double tail = 0.5 * incompleteBeta(df / (df + t * t), df / 2, 0.5);
    return numberOrError(tails * tail);
}

Value fnFTest(Context &context, const Arguments &a)
{
    QVector<double> u, v;
    Value error;
    if (!numbersOfRange(context, a.at(0), u, error) || !numbersOfRange(context, a.at(1), v, error))
        return error;
    const double n1 = u.size(), n2 = v.size();
    if (n1 < 2 || n2 < 2)
        return Value::error(ErrorCode::Div0);
    const double v1 = squaresOf(u, meanOf(u)) / (n1 - 1), v2 = squaresOf(v, meanOf(v)) / (n2 - 1);
    if (v1 == 0 || v2 == 0)
        return Value::error(ErrorCode::Div0);
    const double f = v1 / v2;
    const double upper = fUpper(f, n1 - 1, n2 - 1);
    return numberOrError(2 * std::min(upper, 1 - upper));
}

// ---- descriptive statistics ----

Value fnFisher(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required}, x, error))
        return error;
    if (x[0] <= -1 || x[0] >= 1)
        return numError();
    return numberOrError(std::atanh(x[0]));
}

Value fnFisherInv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required}, x, error))
        return error;
    return numberOrError(std::tanh(x[0]));
}

enum class Describe { AveDev, DevSq, GeoMean, HarMean, Kurt, Skew, SkewP };

template<Describe which>
Value describe(Context &context, const Arguments &a)
{
    QVector<double> v;
    Value error;
    if (!gatherNumbers(context, a, 0, Walk(), v, error))
        return error;
    const double n = v.size();
    if (n == 0)
        return numError();
    const double mean = meanOf(v);
    switch (which) {
    case Describe::AveDev: {
        double sum = 0;
        for (const double x : v)
            sum += std::abs(x - mean);
        return numberOrError(sum / n);
    }
    case Describe::DevSq:
        return numberOrError(squaresOf(v, mean));
    case Describe::GeoMean: {
        double logs = 0;
        for (const double x : v) {
            if (x <= 0)
                return numError();
            logs += std::log(x);
        }
        return numberOrError(std::exp(logs / n));
    }
    case Describe::HarMean: {
        double inverses = 0;
        for (const double x : v) {
            if (x <= 0)
                return numError();
            inverses += 1 / x;
        }
        return numberOrError(n / inverses);
    }
    case Describe::Kurt: {
        if (n < 4)
            return Value::error(ErrorCode::Div0);
        const double sd = std::sqrt(squaresOf(v, mean) / (n - 1));
        if (sd == 0)
            return Value::error(ErrorCode::Div0);
        double sum = 0;
        for (const double x : v)
            sum += std::pow((x - mean) / sd, 4);
        return numberOrError(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * sum
                             - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
    }
    case Describe::Skew:
    case Describe::SkewP: {
        const bool sample = which == Describe::Skew;
        if (sample ? n < 3 : n < 1)
            return Value::error(ErrorCode::Div0);
        const double sd = std::sqrt(squaresOf(v, mean) / (sample ? n - 1 : n));
        if (sd == 0)
            return Value::error(ErrorCode::Div0);
        double sum = 0;
        for (const double x : v)
            sum += std::pow((x - mean) / sd, 3);
        return numberOrError(sample ? n / ((n - 1) * (n - 2)) * sum : sum / n);
    }
    }
    return numError();
}

Value fnPermut(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double n = std::trunc(x[0]), k = std::trunc(x[1]);
    if (n < 0 || k < 0 || k > n)
        return numError();
    double product = 1;
    for (double i = n - k + 1; i <= n; ++i)
        product *= i;
    return numberOrError(product);
}

Value fnPermutationA(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double n = std::trunc(x[0]), k = std::trunc(x[1]);
    if (n < 0 || k < 0)
        return numError();
    return numberOrError(std::pow(n, k));
}


// ---- more descriptive statistics ----

// PERCENTILE.EXC and QUARTILE.EXC: (numbers, k).
template<Statistic which>
Value exclusive(Context &context, const Arguments &a)
{
    double k = 0;
    Value error;
    QVector<double> numbers;
    if (!toNumber(a.at(1), k, error, context.date1904()) || !numbersOfRange(context, a.at(0), numbers, error))
        return error;
    return statistic(which, numbers, k);
}

Value fnRankAvg(Context &context, const Arguments &a)
{
    double number = 0, order = 0;
    Value error;
    QVector<double> numbers;
    if (!toNumber(a.at(0), number, error, context.date1904()) || (a.size() > 2 && !a.at(2).isBlank() && !toNumber(a.at(2), order, error))
        || !numbersOfRange(context, a.at(1), numbers, error))
        return error;
    int before = 0, equal = 0;
    for (const double x : qAsConst(numbers)) {
        if (x == number)
            ++equal;
        else if (order == 0 ? x > number : x < number)
            ++before;
    }
    if (!equal)
        return Value::error(ErrorCode::NA);
    return Value::number(before + (equal + 1) / 2.0);
}

// PERCENTRANK(.INC/.EXC)(numbers, x, [significance]): where x stands among the numbers, between neighbours where it
// is none of them, cut (not rounded) to `significance` digits.
Value percentRank(Context &context, const Arguments &a, bool exclusiveRank)
{
    double x = 0, digits = 3;
    Value error;
    QVector<double> numbers;
    if (!numbersOfRange(context, a.at(0), numbers, error) || !toNumber(a.at(1), x, error, context.date1904())
        || (a.size() > 2 && !a.at(2).isBlank() && !toNumber(a.at(2), digits, error)))
        return error;
    digits = std::trunc(digits);
    const int n = numbers.size();
    if (digits < 1 || n == 0)
        return numError();
    std::sort(numbers.begin(), numbers.end());
    if (x < numbers.constFirst() || x > numbers.constLast())
        return Value::error(ErrorCode::NA);
    const auto rankAt = [&](int i) { // the rank of the i-th smallest (from 0)
        return exclusiveRank ? (i + 1.0) / (n + 1) : (n == 1 ? 1.0 : double(i) / (n - 1));
    };
    double rank = 0;
    const auto at = std::lower_bound(numbers.cbegin(), numbers.cend(), x);
    const int i = int(at - numbers.cbegin());
    if (*at == x) {
        rank = rankAt(i);
    } else {
        const double low = numbers.at(i - 1), high = numbers.at(i);
        rank = rankAt(i - 1) + (x - low) / (high - low) * (rankAt(i) - rankAt(i - 1));
    }
    const double scale = std::pow(10.0, digits);
    return numberOrError(std::floor(rank * scale * (1 + 1e-13)) / scale);
}

Value fnPercentRankInc(Context &context, const Arguments &a)
{
    return percentRank(context, a, false);
}

Value fnPercentRankExc(Context &context, const Arguments &a)
{
    return percentRank(context, a, true);
}

Value fnTrimMean(Context &context, const Arguments &a)
{
    double percent = 0;
    Value error;
    QVector<double> numbers;
    if (!numbersOfRange(context, a.at(0), numbers, error) || !toNumber(a.at(1), percent, error))
        return error;
    if (percent < 0 || percent >= 1 || numbers.isEmpty())
        return numError();
    const int drop = int(std::floor(numbers.size() * percent / 2));
    std::sort(numbers.begin(), numbers.end());
    double sum = 0;
    for (int i = drop; i < numbers.size() - drop; ++i)
        sum += numbers.at(i);
    return numberOrError(sum / (numbers.size() - 2 * drop));
}

// MODE.MULT: every most frequent number, in the order of their first appearance, as a column.
Value fnModeMult(Context &context, const Arguments &a)
{
    QVector<double> numbers;
    Value error;
    if (!gatherNumbers(context, a, 0, Walk(), numbers, error))
        return error;
    QHash<double, int> counts;
    int best = 1;
    for (const double x : qAsConst(numbers))
        best = std::max(best, ++counts[x == 0 ? 0.0 : x]);
    if (best < 2)
        return Value::error(ErrorCode::NA);
    QVector<Value> modes;
    QSet<double> taken;
    for (const double x : qAsConst(numbers)) {
        const double key = x == 0 ? 0.0 : x;
        if (counts.value(key) == best && !taken.contains(key)) {
            taken.insert(key);
            modes.append(Value::number(x));
        }
    }
    return modes.size() == 1 ? modes.constFirst() : Value::array(modes.size(), 1, modes);
}

Value fnProb(Context &context, const Arguments &a)
{
    QVector<double> xs, ps;
    Value error;
    if (!pairsOf(context, a.at(0), a.at(1), xs, ps, error))
        return error;
    double lower = 0, upper = 0;
    if (!toNumber(scalarOf(context, a.at(2)), lower, error, context.date1904()))
        return error;
    upper = lower;
    if (a.size() > 3 && !a.at(3).isBlank() && !toNumber(scalarOf(context, a.at(3)), upper, error, context.date1904()))
        return error;
    double total = 0, sum = 0;
    for (int i = 0; i < ps.size(); ++i) {
        if (ps.at(i) < 0 || ps.at(i) > 1)
            return numError();
        total += ps.at(i);
        if (xs.at(i) >= lower && xs.at(i) <= upper)
            sum += ps.at(i);
    }
    if (std::abs(total - 1) > 1e-7)
        return numError();
    return numberOrError(sum);
}
} // namespace

QVector<FunctionEntry> distributionFunctions()
{
    return {
        {"NORM.DIST", 4, 4, "v", fnNormDist},
        {"NORMDIST", 4, 4, "v", fnNormDist},
        {"NORM.INV", 3, 3, "v", fnNormInv},
        {"NORMINV", 3, 3, "v", fnNormInv},
        {"NORM.S.DIST", 2, 2, "v", fnNormSDist},
        {"NORMSDIST", 1, 1, "v", fnNormSDist},
        {"NORM.S.INV", 1, 1, "v", fnNormSInv},
        {"NORMSINV", 1, 1, "v", fnNormSInv},
        {"PHI", 1, 1, "v", fnPhi},
        {"GAUSS", 1, 1, "v", fnGauss},
        {"STANDARDIZE", 3, 3, "v", fnStandardize},
        {"LOGNORM.DIST", 4, 4, "v", fnLognormDist},
        {"LOGNORMDIST", 3, 3, "v", fnLognormDistOld},
        {"LOGNORM.INV", 3, 3, "v", fnLognormInv},
        {"LOGINV", 3, 3, "v", fnLognormInv},
        {"EXPON.DIST", 3, 3, "v", fnExponDist},
        {"EXPONDIST", 3, 3, "v", fnExponDist},
        {"WEIBULL.DIST", 4, 4, "v", fnWeibull},
        {"WEIBULL", 4, 4, "v", fnWeibull},
        {"GAMMA.DIST", 4, 4, "v", fnGammaDist},
        {"GAMMADIST", 4, 4, "v", fnGammaDist},
        {"GAMMA.INV", 3, 3, "v", fnGammaInv},
        {"GAMMAINV", 3, 3, "v", fnGammaInv},
        {"GAMMA", 1, 1, "v", fnGamma},
        {"GAMMALN", 1, 1, "v", fnGammaLn},
        {"GAMMALN.PRECISE", 1, 1, "v", fnGammaLn},
        {"BETA.DIST", 4, 6, "v", fnBetaDist},
        {"BETADIST", 3, 5, "v", fnBetaDistOld},
        {"BETA.INV", 3, 5, "v", fnBetaInv},
        {"BETAINV", 3, 5, "v", fnBetaInv},
        {"CHISQ.DIST", 3, 3, "v", fnChisqDist},
        {"CHISQ.DIST.RT", 2, 2, "v", fnChisqDistRt},
        {"CHIDIST", 2, 2, "v", fnChisqDistRt},
        {"CHISQ.INV", 2, 2, "v", fnChisqInv},
        {"CHISQ.INV.RT", 2, 2, "v", fnChisqInvRt},
        {"CHIINV", 2, 2, "v", fnChisqInvRt},
        {"CHISQ.TEST", 2, 2, "r", fnChisqTest},
        {"CHITEST", 2, 2, "r", fnChisqTest},
        {"T.DIST", 3, 3, "v", fnTDist},
        {"T.DIST.2T", 2, 2, "v", fnTDist2T},
        {"T.DIST.RT", 2, 2, "v", fnTDistRt},
        {"TDIST", 3, 3, "v", fnTDistOld},
        {"T.INV", 2, 2, "v", fnTInv},
        {"T.INV.2T", 2, 2, "v", fnTInv2T},
        {"TINV", 2, 2, "v", fnTInv2T},
        {"T.TEST", 4, 4, "rrvv", fnTTest},
        {"TTEST", 4, 4, "rrvv", fnTTest},
        {"F.DIST", 4, 4, "v", fnFDist},
        {"F.DIST.RT", 3, 3, "v", fnFDistRt},
        {"FDIST", 3, 3, "v", fnFDistRt},
        {"F.INV", 3, 3, "v", fnFInv},
        {"F.INV.RT", 3, 3, "v", fnFInvRt},
        {"FINV", 3, 3, "v", fnFInvRt},
        {"F.TEST", 2, 2, "r", fnFTest},
        {"FTEST", 2, 2, "r", fnFTest},
        {"BINOM.DIST", 4, 4, "v", fnBinomDist},
        {"BINOMDIST", 4, 4, "v", fnBinomDist},
        {"BINOM.DIST.RANGE", 3, 4, "v", fnBinomDistRange},
        {"BINOM.INV", 3, 3, "v", fnBinomInv},
        {"CRITBINOM", 3, 3, "v", fnBinomInv},
        {"NEGBINOM.DIST", 4, 4, "v", fnNegBinomDist},
        {"NEGBINOMDIST", 3, 3, "v", fnNegBinomDistOld},
        {"HYPGEOM.DIST", 5, 5, "v", fnHypgeomDist},
        {"HYPGEOMDIST", 4, 4, "v", fnHypgeomDistOld},
        {"POISSON.DIST", 3, 3, "v", fnPoisson},
        {"POISSON", 3, 3, "v", fnPoisson},
        {"CONFIDENCE.NORM", 3, 3, "v", fnConfidenceNorm},
        {"CONFIDENCE", 3, 3, "v", fnConfidenceNorm},
        {"CONFIDENCE.T", 3, 3, "v", fnConfidenceT},
        {"Z.TEST", 2, 3, "rvv", fnZTest},
        {"ZTEST", 2, 3, "rvv", fnZTest},
        {"SLOPE", 2, 2, "r", regression<Fit::Slope>},
        {"INTERCEPT", 2, 2, "r", regression<Fit::Intercept>},
        {"RSQ", 2, 2, "r", regression<Fit::Rsq>},
        {"STEYX", 2, 2, "r", regression<Fit::Steyx>},
        {"PEARSON", 2, 2, "r", regression<Fit::Pearson>},
        {"CORREL", 2, 2, "r", regression<Fit::Pearson>},
        {"COVAR", 2, 2, "r", regression<Fit::CovarP>},
        {"COVARIANCE.P", 2, 2, "r", regression<Fit::CovarP>},
        {"COVARIANCE.S", 2, 2, "r", regression<Fit::CovarS>},
        {"FORECAST", 3, 3, "vrr", fnForecast},
        {"FORECAST.LINEAR", 3, 3, "vrr", fnForecast},
        {"FISHER", 1, 1, "v", fnFisher},
        {"FISHERINV", 1, 1, "v", fnFisherInv},
        {"AVEDEV", 1, -1, "r", describe<Describe::AveDev>},
        {"DEVSQ", 1, -1, "r", describe<Describe::DevSq>},
        {"GEOMEAN", 1, -1, "r", describe<Describe::GeoMean>},
        {"HARMEAN", 1, -1, "r", describe<Describe::HarMean>},
        {"KURT", 1, -1, "r", describe<Describe::Kurt>},
        {"SKEW", 1, -1, "r", describe<Describe::Skew>},
        {"SKEW.P", 1, -1, "r", describe<Describe::SkewP>},
        {"PERMUT", 2, 2, "v", fnPermut},
        {"PERMUTATIONA", 2, 2, "v", fnPermutationA},
        {"PERCENTILE.EXC", 2, 2, "rv", exclusive<Statistic::PercentileExc>},
        {"QUARTILE.EXC", 2, 2, "rv", exclusive<Statistic::QuartileExc>},
        {"RANK.AVG", 2, 3, "vrv", fnRankAvg},
        {"PERCENTRANK", 2, 3, "rvv", fnPercentRankInc},
        {"PERCENTRANK.INC", 2, 3, "rvv", fnPercentRankInc},
        {"PERCENTRANK.EXC", 2, 3, "rvv", fnPercentRankExc},
        {"TRIMMEAN", 2, 2, "rv", fnTrimMean},
        {"MODE.MULT", 1, -1, "r", fnModeMult},
        {"PROB", 3, 4, "rrvv", fnProb},
        {"STDEVA", 1, -1, "r", overNumbers<Statistic::StDevS, true>},
        {"STDEVPA", 1, -1, "r", overNumbers<Statistic::StDevP, true>},
        {"VARA", 1, -1, "r", overNumbers<Statistic::VarS, true>},
        {"VARPA", 1, -1, "r", overNumbers<Statistic::VarP, true>},
    };
}

} // namespace Formula

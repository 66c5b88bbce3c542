// The financial functions: annuities (PV, FV, PMT, NPER, RATE, IPMT, PPMT, CUMIPMT, CUMPRINC, ISPMT), rates
// (EFFECT, NOMINAL, PDURATION, RRI, FVSCHEDULE), cash flows (NPV, XNPV, IRR, XIRR, MIRR), depreciation (SLN, SYD,
// DB, DDB, VDB, and the French AMORLINC and AMORDEGRC), securities with every day-count basis (the COUP*
// functions, PRICE, YIELD, DURATION, MDURATION, ACCRINT, ACCRINTM, DISC, INTRATE, RECEIVED, PRICEDISC, YIELDDISC,
// PRICEMAT, YIELDMAT, ODDFPRICE, ODDFYIELD, ODDLPRICE, ODDLYIELD, TBILLEQ, TBILLPRICE, TBILLYIELD) and DOLLARDE,
// DOLLARFR. Iterations stop where the suites stop (IRR and RATE after 20 steps, XIRR after 100), and give #NUM!
// when they have not converged.
#include "arguments.h"
#include "cells.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace Formula {

namespace {

using namespace cells;
using namespace arguments;

Value numError()
{
    return Value::error(ErrorCode::Num);
}

// ---- annuities ----

double fvOf(double rate, double nper, double pmt, double pv, double type)
{
    // At a zero rate the annuity factor (growth - 1) / rate would be 0 / 0, so the payments are
    // added up without interest.
    if (rate == 0)
        return -(pv + pmt * nper);
    const double growth = std::pow(1 + rate, nper);
    // The result has the opposite sign of what was paid in, so that all the flows of the annuity
    // balance to zero. With rate 0.1, nper 2, pmt -100 and pv 0, growth is 1.21 and the value is
    // 100 * 0.21 / 0.1 = 210; with type 1 each payment earns one more period and it is 231.
    return -(pv * growth + pmt * (1 + rate * type) * (growth - 1) / rate);
}

// Solves the balance equation of fvOf for the payment. nper must not be 0, since both branches
// would then divide by zero: fnPmt and cumulative check it themselves, and the range check on
// `per` in periodPayment implies it.
double pmtOf(double rate, double nper, double pv, double fv, double type)
{
    if (rate == 0)
        return -(pv + fv) / nper;
    const double growth = std::pow(1 + rate, nper);
    return -(pv * growth + fv) * rate / ((1 + rate * type) * (growth - 1));
}

// The interest of a period is the rate times the balance left by the payments before it, which
// fvOf gives with its sign turned. For rate 0.1, nper 2 and pv 1000, pmt is -576.19: period 1
// bears -100, and period 2 bears -52.38 on the remaining 523.81.
double ipmtOf(double rate, double per, double nper, double pv, double fv, double type)
{
    const double pmt = pmtOf(rate, nper, pv, fv, type);
    // With payments at the start of a period, the first is made before any interest has accrued.
    // For later periods fvOf stops just before payment per - 1, so that payment has to be taken
    // into the balance by hand before the rate is applied.
    if (type != 0) {
        if (per == 1)
            return 0;
        return (fvOf(rate, per - 2, pmt, pv, 1) - pmt) * rate;
    }
    return fvOf(rate, per - 1, pmt, pv, 0) * rate;
}

// Any nonzero type counts as payment at the start of the period. fvOf, pmtOf and ipmtOf multiply
// by the type, so it has to be exactly 0 or 1 when it reaches them.
double typeOf(double type)
{
    return type != 0 ? 1 : 0;
}

// Solves the balance equation of fvOf for the present value. The list given to numbersOf holds one
// entry per argument, either `required` or the default, so x[3] and x[4] can be read even when the
// call leaves them out.
Value fnPv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, 0, 0}, x, error))
        return error;
    const double rate = x[0], nper = x[1], pmt = x[2], fv = x[3], type = typeOf(x[4]);
    if (rate == 0)
        return numberOrError(-(fv + pmt * nper));
    const double growth = std::pow(1 + rate, nper);
    return numberOrError(-(fv + pmt * (1 + rate * type) * (growth - 1) / rate) / growth);
}

Value fnFv(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, 0, 0}, x, error))
        return error;
    return numberOrError(fvOf(x[0], x[1], x[2], x[3], typeOf(x[4])));
}

Value fnPmt(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, 0, 0}, x, error))
        return error;
    // pmtOf divides by nper at a zero rate and by growth - 1 otherwise, and both are 0 here.
    if (x[1] == 0)
        return numError();
    return numberOrError(pmtOf(x[0], x[1], x[2], x[3], typeOf(x[4])));
}

// Solves the balance equation of fvOf for growth, which is (1 + rate)^nper, and takes logarithms.
// For rate 0.1, pmt -576.19 and pv 1000, the ratio is -576.19 / -476.19 = 1.21, and log 1.21 / log
// 1.1 gives 2 periods.
Value fnNper(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, 0, 0}, x, error))
        return error;
    const double rate = x[0], pmt = x[1], pv = x[2], fv = x[3], type = typeOf(x[4]);
    if (rate == 0) {
        // Without interest and without payments the balance never moves, so no number of periods
        // reaches fv.
        if (pmt == 0)
            return numError();
        return numberOrError(-(pv + fv) / pmt);
    }
    const double ratio = (pmt * (1 + rate * type) - fv * rate) / (pmt * (1 + rate * type) + pv * rate);
    // Written as !(ratio > 0) so that a NaN from 0 / 0 is refused together with zero and negative
    // ratios, none of which has a usable logarithm.
    if (!(ratio > 0) || rate <= -1)
        return numError();
    // log1p keeps the digits of a very small rate that would be lost in forming 1 + rate.
    return numberOrError(std::log(ratio) / std::log1p(rate));
}

Value periodPayment(Context &context, const Arguments &a, bool interest)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, required, 0, 0}, x, error))
        return error;
    const double rate = x[0], per = x[1], nper = x[2], pv = x[3], fv = x[4], type = typeOf(x[5]);
    // The period may be a fraction, up to but not including nper + 1: with nper 12.5, 13.4 passes
    // and 13.5 does not. Passing this check also means that nper is above 0, which pmtOf needs.
    if (per < 1 || per >= nper + 1)
        return numError();
    const double ipmt = ipmtOf(rate, per, nper, pv, fv, type);
    // A payment is interest plus principal, so the principal part is what the interest leaves. In
    // the example at ipmtOf, period 1 gives -576.19 + 100 = -476.19.
    return numberOrError(interest ? ipmt : pmtOf(rate, nper, pv, fv, type) - ipmt);
}

Value fnIpmt(Context &context, const Arguments &a)
{
    return periodPayment(context, a, true);
}

Value fnPpmt(Context &context, const Arguments &a)
{
    return periodPayment(context, a, false);
}

// Adds up the interest or principal of the whole periods from start to end, both included, by
// asking ipmtOf for each. The payment is the same in every period and is computed once, before the
// loop, for a loan paid down to zero.
Value cumulative(Context &context, const Arguments &a, bool interest)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, required, required, required}, x, error))
        return error;
    const double rate = x[0], nper = std::trunc(x[1]), pv = x[2], type = x[5];
    const double start = std::trunc(x[3]), end = std::trunc(x[4]);
    // Stricter than the single-period functions: the rate must be positive, and a type other than
    // 0 or 1 is refused rather than passed through typeOf. start and end are already truncated
    // here, so the loop steps through whole periods inside 1 to nper.
    if (rate <= 0 || nper <= 0 || pv <= 0 || start < 1 || end < start || end > nper || (type != 0 && type != 1))
        return numError();
    const double pmt = pmtOf(rate, nper, pv, 0, type);
    double sum = 0;
    for (double per = start; per <= end; ++per) {
        const double ipmt = ipmtOf(rate, per, nper, pv, 0, type);
        sum += interest ? ipmt : pmt - ipmt;
    }
    return numberOrError(sum);
}

Value fnCumIpmt(Context &context, const Arguments &a)
{
    return cumulative(context, a, true);
}

Value fnCumPrinc(Context &context, const Arguments &a)
{
    return cumulative(context, a, false);
}

// The interest when the principal is repaid in equal parts: the rate on what is left after `per`
// of nper parts. With rate 0.1, per 1, nper 4 and pv 1000 it is 1000 * 0.1 * (0.25 - 1) = -75; at
// per equal to nper it is 0.
Value fnIspmt(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, required}, x, error))
        return error;
    if (x[2] == 0)
        return Value::error(ErrorCode::Div0);
    return numberOrError(x[3] * x[0] * (x[1] / x[2] - 1));
}

// RATE: Newton's method from the guess (10%), at most 20 steps, converged when a step moves less than 1e-7.
Value fnRate(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, 0, 0, 0.1}, x, error))
        return error;
    const double nper = x[0], pmt = x[1], pv = x[2], fv = x[3], type = typeOf(x[4]);
    if (nper <= 0)
        return numError();
    double rate = x[5];
    // Each step evaluates the balance f at the current rate and its derivative df, written out
    // analytically, then moves to where the tangent crosses zero.
    for (int step = 0; step < 20; ++step) {
        double f, df;
        // Close to zero the general formulas lose their digits in (growth - 1) / rate, so their
        // limits are used: the annuity factor tends to nper and its derivative to nper * (nper -
        // 1) / 2.
        if (std::abs(rate) < 1e-12) {
            f = pv + pmt * nper + fv;
            df = pv * nper + pmt * (nper * (nper - 1) / 2 + type * nper);
        } else {
            const double growth = std::pow(1 + rate, nper);
            const double dgrowth = nper * std::pow(1 + rate, nper - 1);
            const double annuity = (growth - 1) / rate;
            const double dannuity = (dgrowth * rate - (growth - 1)) / (rate * rate);
            f = pv * growth + pmt * (1 + rate * type) * annuity + fv;
            df = pv * dgrowth + pmt * (type * annuity + (1 + rate * type) * dannuity);
        }
        // A flat slope gives no next step. f stops being finite when growth overflows, or when the
        // rate has fallen below -1 with a fractional nper, where pow gives NaN.
        if (df == 0 || !std::isfinite(f))
            return numError();
        const double next = rate - f / df;
        if (!std::isfinite(next))
            return numError();
        const bool done = std::abs(next - rate) < 1e-7;
        rate = next;
        if (done)
            return Value::number(rate);
    }
    return numError();
}

// Compounds the nominal rate over the periods of one year: 0.1 over 2 periods gives 1.05^2 - 1 =
// 0.1025. The period count is truncated first, so 2.9 counts as 2 and 0.9 is refused.
Value fnEffect(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double nominal = x[0], periods = std::trunc(x[1]);
    if (nominal <= 0 || periods < 1)
        return numError();
    return numberOrError(std::pow(1 + nominal / periods, periods) - 1);
}

// The inverse of fnEffect: 0.1025 over 2 periods gives 2 * (1.1025^0.5 - 1) = 0.1.
Value fnNominal(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    const double effect = x[0], periods = std::trunc(x[1]);
    if (effect <= 0 || periods < 1)
        return numError();
    return numberOrError(periods * (std::pow(1 + effect, 1 / periods) - 1));
}

// The periods in which x[1] grows to x[2] at rate x[0]: from 100 to 121 at 0.1 takes 2. Positive
// amounts keep the logarithms defined, and a positive rate keeps the divisor above zero. A target
// below the start gives a negative result.
Value fnPduration(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    if (x[0] <= 0 || x[1] <= 0 || x[2] <= 0)
        return numError();
    return numberOrError((std::log(x[2]) - std::log(x[1])) / std::log1p(x[0]));
}

// The constant rate per period that takes x[1] to x[2] in x[0] periods: 2, 100 and 121 give
// 1.21^0.5 - 1 = 0.1. Both divisors, the period count and the starting value, are checked before
// use.
Value fnRri(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    if (x[0] <= 0)
        return numError();
    if (x[1] == 0)
        return numError();
    return numberOrError(std::pow(x[2] / x[1], 1 / x[0]) - 1);
}

Value fnFvSchedule(Context &context, const Arguments &a)
{
    double value = 0;
    Value error;
    if (!toNumber(a.at(0), value, error, context.date1904()))
        return error;
    // A rate that cannot be converted leaves its error in `error`, and `ok` carries the failure
    // out of the callback. Otherwise the principal is multiplied by each growth factor in turn:
    // 1000 with 0.1 and 0.2 gives 1320.
    bool ok = true;
    forEachValue(context, a.at(1), [&](const Value &v, bool) {
        double rate = 0;
        if (!toNumber(v, rate, error)) {
            ok = false;
            return false;
        }
        value *= 1 + rate;
        return true;
    });
    return ok ? numberOrError(value) : error;
}

// ---- cash flows ----

// The numbers of a range or array in order, as NPV and IRR take them (texts, logical values and blanks in ranges
// passed over).
bool flowsOf(Context &context, const Arguments &a, int first, QVector<double> &flows, Value &error)
{
    // `first` is the index of the argument gathering starts from. Functions with further arguments
    // after the flows pass a.mid(0, 1), so that a guess or a rate is not gathered as a flow.
    return gatherNumbers(context, a, first, Walk(), flows, error);
}

Value fnNpv(Context &context, const Arguments &a)
{
    double rate = 0;
    Value error;
    QVector<double> flows;
    if (!toNumber(a.at(0), rate, error, context.date1904()) || !flowsOf(context, a, 1, flows, error))
        return error;
    // At this rate the discount factor is 0 and each term would divide by it.
    if (rate == -1)
        return Value::error(ErrorCode::Div0);
    double npv = 0;
    // The first flow is already discounted by one full period, hence i + 1, whereas fnIrr leaves
    // its first flow undiscounted. At 0.1, flows of 110 and 121 give 100 + 100 = 200.
    for (int i = 0; i < flows.size(); ++i)
        npv += flows.at(i) / std::pow(1 + rate, i + 1);
    return numberOrError(npv);
}

// Newton's method on f from the guess: the root, once a step moves less than `tolerance`; NaN when it has not
// converged within `steps`.
template<typename F>
double newton(double guess, int steps, double tolerance, F f)
{
    // f is called as f(x, value, slope) and fills in the last two. Failure is reported as a result
    // that is not finite, so callers have to test the result with isfinite before using it.
    double x = guess;
    for (int step = 0; step < steps; ++step) {
        double value = 0, slope = 0;
        f(x, value, slope);
        if (!std::isfinite(value) || !std::isfinite(slope) || slope == 0)
            return std::numeric_limits<double>::quiet_NaN();
        const double next = x - value / slope;
        if (!std::isfinite(next))
            return next;
        // The tolerance is absolute while the root is below 1 in size and relative above that:
        // 1e-10 allows a last step of 1e-10 near 0.1 but of 5e-9 near 50, where doubles are
        // coarser.
        const bool done = std::abs(next - x) <= tolerance * std::max(1.0, std::abs(next));
        x = next;
        if (done)
            return x;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Tells whether the flows hold at least one positive and one negative amount, in whatever order;
// zeros count as neither. Flows of one sign cannot discount to zero at any rate above -1, so fnIrr
// and fnXirr refuse them before iterating.
bool signsChange(const QVector<double> &flows)
{
    bool positive = false, negative = false;
    for (const double v : flows) {
        positive = positive || v > 0;
        negative = negative || v < 0;
    }
    return positive && negative;
}

Value fnIrr(Context &context, const Arguments &a)
{
    QVector<double> flows;
    Value error;
    if (!flowsOf(context, a.mid(0, 1), 0, flows, error))
        return error;
    double guess = 0.1;
    // A blank guess keeps the default of 0.1, and one that cannot be converted ends the call with
    // its error.
    if (a.size() > 1 && !a.at(1).isBlank() && !toNumber(a.at(1), guess, error))
        return error;
    if (!signsChange(flows))
        return numError();
    // f is the net present value at rate r and df its derivative: the term v / (1 + r)^i
    // contributes -i * v / (1 + r)^(i + 1). Flows of -100 and 110 give f = 0 at the default guess,
    // so the first step does not move and 0.1 is returned.
    const double rate = newton(guess, 20, 1e-10, [&](double r, double &f, double &df) {
        f = 0;
        df = 0;
        for (int i = 0; i < flows.size(); ++i) {
            f += flows.at(i) / std::pow(1 + r, i);
            df -= i * flows.at(i) / std::pow(1 + r, i + 1);
        }
    });
    return std::isfinite(rate) ? Value::number(rate) : numError();
}

Value fnMirr(Context &context, const Arguments &a)
{
    QVector<double> flows;
    Value error;
    double financeRate = 0, reinvestRate = 0;
    if (!flowsOf(context, a.mid(0, 1), 0, flows, error) || !toNumber(a.at(1), financeRate, error)
        || !toNumber(a.at(2), reinvestRate, error))
        return error;
    // Incomes are discounted at the reinvestment rate and outlays at the finance rate, both to the
    // time of the first flow. The incomes are then carried forward to the last flow, and the
    // result is the rate per period linking the two sums. Flows of -100, 0 and 121 give (121 /
    // 100)^(1/2) - 1 = 0.1.
    const int n = flows.size();
    double positive = 0, negative = 0;
    for (int i = 0; i < n; ++i) {
        const double v = flows.at(i);
        if (v > 0)
            positive += v / std::pow(1 + reinvestRate, i);
        else if (v < 0)
            negative += v / std::pow(1 + financeRate, i);
    }
    // The outlays are a divisor and n - 1 is the root taken, so neither may be zero.
    if (positive == 0 || negative == 0 || n < 2)
        return Value::error(ErrorCode::Div0);
    return numberOrError(std::pow(-positive * std::pow(1 + reinvestRate, n - 1) / negative, 1.0 / (n - 1)) - 1);
}

// The values and dates of XNPV and XIRR, pairwise; the dates truncated to days, none before the first.
bool datedFlows(Context &context, const Value &values, const Value &dates, QVector<double> &flows,
                QVector<double> &days, Value &error)
{
    const Value v = toArray(context, values), d = toArray(context, dates);
    if (v.isError() || d.isError()) {
        error = v.isError() ? v : d;
        return false;
    }
    const ArrayData &va = v.asArray(), &da = d.asArray();
    // The number of cells is compared and not the shape, so a row of values can be paired with a
    // column of dates.
    if (va.cells.size() != da.cells.size()) {
        error = numError();
        return false;
    }
    for (int i = 0; i < va.cells.size(); ++i) {
        const Value &value = va.cells.at(i), &date = da.cells.at(i);
        // Error cells are handed on as they are; when both cells of a pair hold one, that of the
        // value wins.
        if (value.isError() || date.isError()) {
            error = value.isError() ? value : date;
            return false;
        }
        double x = 0, day = 0;
        // A value has to be a number already, while a date may be anything toNumber converts,
        // except a blank. A value that is no number gives #VALUE!; a date that fails gives #NUM!,
        // replacing the error toNumber may have set.
        if (!value.isNumber() || !toNumber(date, day, error, context.date1904()) || date.isBlank()) {
            error = value.isNumber() ? numError() : Value::error(ErrorCode::Value);
            return false;
        }
        x = value.asNumber();
        day = std::trunc(day);
        // Later dates are compared with the first alone, so they may be out of order among
        // themselves. The test on i keeps constFirst from being called while the list is still
        // empty.
        if (day < 0 || (i > 0 && day < days.constFirst())) {
            error = numError();
            return false;
        }
        flows.append(x);
        days.append(day);
    }
    return true;
}

Value fnXnpv(Context &context, const Arguments &a)
{
    double rate = 0;
    Value error;
    QVector<double> flows, days;
    if (!toNumber(a.at(0), rate, error, context.date1904()) || !datedFlows(context, a.at(1), a.at(2), flows, days, error))
        return error;
    // At -1 or below the base of the power is zero or negative, and the fractional exponents below
    // have no real result for a negative base.
    if (rate <= -1)
        return numError();
    double npv = 0;
    // Time is counted in years of 365 days from the first date, leap years included, so the first
    // flow is undiscounted. At 0.1, a flow of 110 falling 365 days later is worth 100. Reading
    // constFirst inside the loop also keeps empty lists from reaching it.
    for (int i = 0; i < flows.size(); ++i)
        npv += flows.at(i) / std::pow(1 + rate, (days.at(i) - days.constFirst()) / 365);
    return numberOrError(npv);
}

Value fnXirr(Context &context, const Arguments &a)
{
    Value error;
    QVector<double> flows, days;
    if (!datedFlows(context, a.at(0), a.at(1), flows, days, error))
        return error;
    double guess = 0.1;
    if (a.size() > 2 && !a.at(2).isBlank() && !toNumber(a.at(2), guess, error))
        return error;
    if (!signsChange(flows) || guess <= -1)
        return numError();
    // The same scheme as in fnIrr, with the exponent i replaced by the years t since the first
    // date. Should a step fall below -1, a fractional t makes pow give NaN and newton gives up.
    const double rate = newton(guess, 100, 1e-10, [&](double r, double &f, double &df) {
        f = 0;
        df = 0;
        for (int i = 0; i < flows.size(); ++i) {
            const double t = (days.at(i) - days.constFirst()) / 365;
            f += flows.at(i) / std::pow(1 + r, t);
            df -= t * flows.at(i) / std::pow(1 + r, t + 1);
        }
    });
    return std::isfinite(rate) && rate > -1 ? Value::number(rate) : numError();
}

// ---- depreciation ----

Value fnSln(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return error;
    if (x[2] == 0)
        return Value::error(ErrorCode::Div0);
    return numberOrError((x[0] - x[1]) / x[2]);
}

Value fnSyd(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, required}, x, error))
        return error;
    const double cost = x[0], salvage = x[1], life = x[2], per = x[3];
    if (life <= 0 || per <= 0 || per > life || salvage < 0)
        return numError();
    // Each period takes a share in proportion to the periods left, over the sum life * (life + 1)
    // / 2. For cost 1000, salvage 100 and life 5, period 1 takes 900 * 5 / 15 = 300 and period 5
    // takes 900 * 1 / 15 = 60.
    return numberOrError((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

// DB: fixed-declining balance at the rate rounded to three places; the first and the extra last year take the
// months of the first year into account.
Value fnDb(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, required, 12}, x, error))
        return error;
    const double cost = x[0], salvage = x[1], life = x[2], period = std::trunc(x[3]), month = std::trunc(x[4]);
    // When the first year has fewer than 12 months, the missing months fall into one extra period
    // after the life, so period life + 1 is accepted in that case alone.
    if (cost < 0 || salvage < 0 || life <= 0 || period < 1 || month < 1 || month > 12
        || period > life + (month < 12 ? 1 : 0))
        return numError();
    // The rate below divides by the cost, so a cost of zero is answered first.
    if (cost == 0)
        return Value::number(0);
    // Cost 1000, salvage 100 and life 5 give 1 - 0.1^0.2 = 0.36904, rounded to 0.369. The rounding
    // is part of the method and affects all later figures.
    const double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
    double total = cost * rate * month / 12;
    if (period == 1)
        return numberOrError(total);
    double depreciation = 0;
    // `total` is what earlier years have written off, so each year applies the rate to the
    // remaining book value and must follow the one before it. With 6 months in the first year, the
    // example at the rate gives 184.5, then (1000 - 184.5) * 0.369 = 300.92.
    for (int p = 2; p <= period; ++p) {
        depreciation = (cost - total) * rate;
        if (p == life + 1)
            depreciation *= (12 - month) / 12;
        total += depreciation;
    }
    return numberOrError(depreciation);
}

// The declining-balance depreciation of one period (which may be a fraction), not taking the value below salvage.
double ddbOf(double cost, double salvage, double life, double period, double factor)
{
    // Computes the book value at the start and at the end of the period directly from powers,
    // without going through the earlier periods. For cost 1000, life 5 and factor 2 the rate is
    // 0.4, and period 2 goes from 600 to 360, a depreciation of 240.
    double rate = factor / life;
    double before = 0, after = 0;
    // A rate of 1 or more writes everything off in the first period. The starting value is set by
    // case, because 1 - rate is 0 and a period below 1 would raise it to a negative power, which
    // is infinite.
    if (rate >= 1) {
        rate = 1;
        before = period == 1 ? cost : 0;
    } else {
        before = cost * std::pow(1 - rate, period - 1);
    }
    after = cost * std::pow(1 - rate, period);
    // A period that would end below salvage stops at salvage, and one that already starts below it
    // would come out negative, which the maximum turns into 0. With salvage 500 in the example
    // above, period 2 gives 600 - 500 = 100 and period 3 gives 0.
    const double depreciation = after < salvage ? before - salvage : before - after;
    return std::max(0.0, depreciation);
}

Value fnDdb(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, required, 2}, x, error))
        return error;
    const double cost = x[0], salvage = x[1], life = x[2], period = x[3], factor = x[4];
    if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || period > life || factor <= 0)
        return numError();
    return numberOrError(ddbOf(cost, salvage, life, period, factor));
}

// The depreciation from the start up to time t (in periods, a fraction counting part of its period), declining
// balance switching to straight line over the remaining life once that gives more (unless noSwitch).
double depreciationUpTo(double cost, double salvage, double life, double t, double factor, bool noSwitch)
{
    double total = 0, book = cost;
    bool straight = false;
    double straightAmount = 0;
    // A time of 0 gives no periods and a total of 0, which fnVdb relies on when the span begins at
    // the start.
    const int periods = int(std::ceil(t));
    for (int i = 1; i <= periods; ++i) {
        double amount;
        if (straight) {
            amount = straightAmount;
        } else {
            const double declining = std::min(book * std::min(1.0, factor / life), std::max(0.0, book - salvage));
            const double remaining = life - (i - 1);
            const double line = remaining > 0 ? (book - salvage) / remaining : 0;
            // The switch is made once and for good: the straight-line amount is fixed at this
            // period and reused afterwards. Cost 1000, salvage 0, life 5 and factor 2 give 400,
            // 240 and 144; in period 4 the book value of 216 over 2 years gives 108, more than the
            // declining 86.4, so periods 4 and 5 take 108 each.
            if (!noSwitch && line > declining) {
                straight = true;
                straightAmount = line;
                amount = line;
            } else {
                amount = declining;
            }
        }
        // Keeps the book value from passing below salvage, and gives 0 rather than a negative
        // amount when salvage exceeds the cost from the outset.
        amount = std::max(0.0, std::min(amount, book - salvage));
        // The last period counts in proportion to how far t reaches into it. In the example above,
        // t = 2.5 gives 400 + 240 + 144 * 0.5 = 712.
        const double part = i == periods && t < periods ? t - (periods - 1) : 1;
        total += amount * part;
        book -= amount;
    }
    return total;
}

Value fnVdb(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required, required, required, required, 2}, x, error))
        return error;
    bool noSwitch = false;
    if (a.size() > 6 && !a.at(6).isBlank() && !toBoolean(a.at(6), noSwitch, error))
        return error;
    const double cost = x[0], salvage = x[1], life = x[2], start = x[3], end = x[4], factor = x[5];
    if (cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start || end > life || factor <= 0)
        return numError();
    // The depreciation of a span is the difference of two running totals. Both runs begin at
    // period 1 with the same arguments, so they switch to straight line at the same period. From 1
    // to 2.5 the example gives 712 - 400 = 312.
    return numberOrError(depreciationUpTo(cost, salvage, life, end, factor, noSwitch)
                         - depreciationUpTo(cost, salvage, life, start, factor, noSwitch));
}

// ---- securities ----

struct Dates
{
    // Serials truncated to whole days, the earlier one in `settlement`. The accrual functions put
    // the issue date there and the settlement date in `maturity`. The frequency is a divisor in
    // the coupon code, so the struct has to be filled by securityDates or oddArguments, which let
    // through 1, 2 and 4.
    double settlement = 0, maturity = 0;
    int frequency = 0, basis = 0;
};

// Called with truncated numbers, for which this range means 0 to 4.
bool validBasis(double basis)
{
    return basis >= 0 && basis < 5;
}

// The serial of the date, in the workbook's date system.
double serialOf(const QDate &date, Context &context)
{
    return dateToSerial(date, context.date1904());
}

QDate dateOf(double serial, Context &context)
{
    QDate date;
    serialToDate(serial, context.date1904(), date);
    return date;
}

// The days between two dates as the basis counts them: 30/360 for bases 0 and 4, actual days otherwise.
double daysBetween(Context &context, double from, double to, int basis)
{
    if (basis != 0 && basis != 4)
        return to - from;
    // The 30/360 rules are left to YEARFRAC, whose fraction is turned back into days; rounding
    // removes what the division by 360 left behind. The fraction is taken as a size without sign,
    // and the sign is added here when `to` lies before `from`.
    const Value years = findFunction(QStringLiteral("YEARFRAC"))
                            ->call(context, {Value::number(from), Value::number(to), Value::number(basis)});
    return std::round(years.asNumber() * 360) * (to < from ? -1 : 1);
}

// The fraction of a year from one date to another in the basis.
double yearsBetween(Context &context, double from, double to, int basis)
{
    const Value years = findFunction(QStringLiteral("YEARFRAC"))
                            ->call(context, {Value::number(from), Value::number(to), Value::number(basis)});
    return years.isNumber() ? years.asNumber() : 0;
}

// The days of a year in the basis (actual/actual: the length of the settlement's year).
double yearDays(Context &context, double date, int basis)
{
    switch (basis) {
    // The single year containing `date` decides, even when the span being measured runs into
    // another year.
    case 1: return QDate::isLeapYear(dateOf(date, context).year()) ? 366 : 365;
    case 3: return 365;
    default: return 360;
    }
}

// The coupon dates around the settlement: counted back from maturity by 12/frequency months (month ends staying
// month ends), the last on or before the settlement and the first after it, with the coupons still to come.
struct Coupons
{
    QDate previous, next;
    int remaining = 0;
};

Coupons couponsOf(Context &context, const Dates &d)
{
    const QDate maturity = dateOf(d.maturity, context), settlement = dateOf(d.settlement, context);
    const bool monthEnd = maturity.day() == maturity.daysInMonth();
    const int step = 12 / d.frequency;
    const auto back = [&](int k) {
        // Each date is reckoned from maturity in one jump and not from its neighbour, because
        // addMonths shortens days that do not exist. From a maturity on 30 August, twice a year,
        // one step back is 28 February in a common year and two steps are 30 August again;
        // stepping on from February would give 28 August.
        QDate date = maturity.addMonths(-k * step);
        // Moves a date that addMonths left short of the month's end: a maturity on 30 June paying
        // quarterly has its coupon before that on 31 March and not on 30 March.
        if (monthEnd)
            date = QDate(date.year(), date.month(), date.daysInMonth());
        return date;
    };
    Coupons c;
    int k = 1;
    // Settlement has to lie before maturity, as securityDates ensures, so that back(k - 1) is
    // after it even for k = 1. For maturity 15 November 2030, two coupons a year and settlement 1
    // March 2030, k stops at 2: the previous coupon is 15 November 2029, the next 15 May 2030, and
    // 2 remain.
    while (back(k) > settlement)
        ++k;
    c.previous = back(k);
    c.next = back(k - 1);
    c.remaining = k;
    return c;
}

// Settlement, maturity, frequency and basis at the arguments given; #NUM! for an unknown frequency or basis or a
// settlement not before maturity.
bool securityDates(Context &context, const Arguments &a, int settlement, int maturity, int frequency, int basis,
                   Dates &d, Value &error)
{
    // The int parameters are positions in `a`. A frequency position of -1 marks a function without
    // that argument; f then keeps the value 1, which passes the check below. A basis that is
    // absent or blank stays 0.
    double s = 0, m = 0, f = 1, b = 0;
    if (!toNumber(a.at(settlement), s, error, context.date1904()) || !toNumber(a.at(maturity), m, error, context.date1904())
        || (frequency >= 0 && !toNumber(a.at(frequency), f, error))
        || (basis < a.size() && !a.at(basis).isBlank() && !toNumber(a.at(basis), b, error)))
        return false;
    s = std::trunc(s);
    m = std::trunc(m);
    f = std::trunc(f);
    b = std::trunc(b);
    if (s >= m || !validBasis(b) || (f != 1 && f != 2 && f != 4) || s < 0) {
        error = numError();
        return false;
    }
    d = {s, m, int(f), int(b)};
    return true;
}

struct CouponFigures
{
    // Day counts of the coupon period containing the settlement: from its start to settlement, its
    // normal length, and from settlement to its end. `remaining` counts the coupons from the next
    // one up to and including maturity.
    double daysBefore, days, daysAfter, remaining;
};

CouponFigures couponFigures(Context &context, const Dates &d)
{
    const Coupons c = couponsOf(context, d);
    const double previous = serialOf(c.previous, context), next = serialOf(c.next, context);
    CouponFigures f;
    f.daysBefore = daysBetween(context, previous, d.settlement, d.basis);
    // Basis 1 takes the real length of this period; the others take an even share of a 365 or 360
    // day year, such as 91.25 days for a quarter in basis 3.
    switch (d.basis) {
    case 1: f.days = next - previous; break;
    case 3: f.days = 365.0 / d.frequency; break;
    default: f.days = 360.0 / d.frequency; break;
    }
    // In the 30/360 bases the two parts are made to add up to the period. The other bases count
    // real days to the next coupon, so the parts need not add up: in basis 2 a half year of 184
    // days has 184 days ahead at its start but a length of 180.
    f.daysAfter = d.basis == 0 || d.basis == 4 ? f.days - f.daysBefore : next - d.settlement;
    f.remaining = c.remaining;
    return f;
}

// The choice among the COUP* functions is made as a template argument, so each instance of
// `coupon` has the plain signature the function table takes.
enum class CouponInfo { DaysBefore, Days, DaysAfter, Next, Previous, Count };

template<CouponInfo which>
Value coupon(Context &context, const Arguments &a)
{
    Dates d;
    Value error;
    if (!securityDates(context, a, 0, 1, 2, 3, d, error))
        return error;
    const CouponFigures f = couponFigures(context, d);
    switch (which) {
    case CouponInfo::DaysBefore: return Value::number(f.daysBefore);
    case CouponInfo::Days: return Value::number(f.days);
    case CouponInfo::DaysAfter: return Value::number(f.daysAfter);
    case CouponInfo::Next: return Value::number(serialOf(couponsOf(context, d).next, context));
    case CouponInfo::Previous: return Value::number(serialOf(couponsOf(context, d).previous, context));
    case CouponInfo::Count: return Value::number(f.remaining);
    }
    return numError();
}

// The price per 100 of a security paying coupons at `rate`, at the yield.
double priceOf(const CouponFigures &f, double rate, double yield, double redemption, int frequency)
{
    // `fraction` is the part of a coupon period still to run until the next coupon, so the k-th
    // coupon is k - 1 + fraction periods away.
    const double coupon = 100 * rate / frequency, n = f.remaining, fraction = f.daysAfter / f.days;
    const double accrued = coupon * f.daysBefore / f.days;
    // With a single coupon left the discounting is simple interest and not compound. At a coupon
    // date with rate and yield of 0.05 twice a year, this gives 102.5 / 1.025 = 100.
    if (n == 1)
        return (redemption + coupon) / (1 + fraction * yield / frequency) - accrued;
    const double base = 1 + yield / frequency;
    double price = redemption / std::pow(base, n - 1 + fraction);
    for (int k = 1; k <= n; ++k)
        price += coupon / std::pow(base, k - 1 + fraction);
    // The discounted flows include the whole next coupon, so the part earned before settlement is
    // taken off again.
    return price - accrued;
}

Value fnPrice(Context &context, const Arguments &a)
{
    Dates d;
    Value error;
    QVector<double> x;
    // Dates, frequency and basis are checked before the three numbers between them, so an error in
    // those is the one reported when both are wrong.
    if (!securityDates(context, a, 0, 1, 5, 6, d, error) || !numbersOf(context, a.mid(2, 3), {required, required, required}, x, error))
        return error;
    const double rate = x[0], yield = x[1], redemption = x[2];
    if (rate < 0 || yield < 0 || redemption <= 0)
        return numError();
    return numberOrError(priceOf(couponFigures(context, d), rate, yield, redemption, d.frequency));
}

Value fnYield(Context &context, const Arguments &a)
{
    Dates d;
    Value error;
    QVector<double> x;
    if (!securityDates(context, a, 0, 1, 5, 6, d, error) || !numbersOf(context, a.mid(2, 3), {required, required, required}, x, error))
        return error;
    const double rate = x[0], price = x[1], redemption = x[2];
    if (rate < 0 || price <= 0 || redemption <= 0)
        return numError();
    const CouponFigures f = couponFigures(context, d);
    const double fq = d.frequency;
    // The single-coupon formula of priceOf can be solved for the yield, so no iteration is needed.
    // `paid` is the price plus accrued interest per 1 of face value. At a coupon date with price
    // and redemption 100, rate 0.05 and two coupons a year, it gives (1.025 - 1) / 1 * 2 = 0.05.
    if (f.remaining <= 1) {
        const double paid = price / 100 + f.daysBefore / f.days * rate / fq;
        return numberOrError((redemption / 100 + rate / fq - paid) / paid * fq * f.days / f.daysAfter);
    }
    // Searches from the coupon rate, or from 0.1 when there are no coupons. The slope is a central
    // difference over priceOf; its width has a floor of 1e-8 so that it does not vanish at a yield
    // near zero.
    const double yield = newton(rate > 0 ? rate : 0.1, 100, 1e-12, [&](double y, double &value, double &slope) {
        value = priceOf(f, rate, y, redemption, d.frequency) - price;
        const double h = std::max(1e-8, std::abs(y) * 1e-7);
        slope = (priceOf(f, rate, y + h, redemption, d.frequency) - priceOf(f, rate, y - h, redemption, d.frequency))
            / (2 * h);
    });
    return std::isfinite(yield) ? Value::number(yield) : numError();
}

// ---- securities with an odd first or last period ----

// The coupon date `periods` coupon periods (12 / frequency months each) from the anchor; an anchor at a month's end
// steps to month ends.
QDate couponStep(const QDate &anchor, int periods, int frequency)
{
    // `periods` may be negative to step back. As in couponsOf, dates are to be reckoned from the
    // anchor in one jump, or shortened months would carry over into later dates.
    QDate date = anchor.addMonths(periods * (12 / frequency));
    if (anchor.day() == anchor.daysInMonth())
        date = QDate(date.year(), date.month(), date.daysInMonth());
    return date;
}

// The normal length in days of the (quasi-)coupon period from `start` to `end` in the basis.
double periodLength(Context &context, const QDate &start, const QDate &end, int frequency, int basis)
{
    // The same lengths as in couponFigures, but for a period given by its two dates, since a
    // quasi-coupon period need not contain the settlement.
    switch (basis) {
    case 1: return serialOf(end, context) - serialOf(start, context);
    case 3: return 365.0 / frequency;
    default: return 360.0 / frequency;
    }
}

// The days from one serial to another in the basis, none when the span is empty.
double spanDays(Context &context, double from, double to, int basis)
{
    // The callers cut periods off at issue, settlement or maturity, which can leave the end before
    // the start. Such a piece must add nothing; its negative day count would reduce the sums.
    return to > from ? daysBetween(context, from, to, basis) : 0;
}

// The odd period cut into quasi-coupon periods: the sums the odd-period prices are made of, each day count over
// its quasi-period's normal length.
struct OddPeriod
{
    double counted = 0; // the days of the odd period (DC over NL): the odd coupon is this many coupons
    double accrued = 0; // from its start to settlement (A over NL)
    double ahead = 0; // from settlement to its end (DSC over NL), the odd last period's discounting
    double toNext = 0; // the first odd period: the fraction of a quasi-period from settlement to the next date
    int wholeAhead = 0; // the first odd period: whole quasi-periods from that date to the first coupon
};

// Odd-period arguments: settlement, maturity, one date (`issue` or `last interest`), then rate and yield or price,
// redemption, frequency, [basis]. #NUM! for an unknown frequency or basis, a negative rate, a yield or price out of
// range or dates out of order (as `ordered` checks them).
bool oddArguments(Context &context, const Arguments &a, int dates, Dates &d, QVector<double> &day, QVector<double> &x,
                  Value &error)
{
    // `dates` is the number of dates after settlement and maturity: 2 for an odd first period, 1
    // for an odd last one. The rate therefore stands at index 4 or 3, with the frequency three
    // places after it and the basis after that.
    const int rest = 2 + dates;
    double f = 0, b = 0;
    for (int i = 0; i < rest; ++i) {
        double serial = 0;
        if (!toNumber(a.at(i), serial, error, context.date1904()))
            return false;
        day.append(std::trunc(serial));
    }
    if (!numbersOf(context, a.mid(rest, 3), {required, required, required}, x, error)
        || !toNumber(a.at(rest + 3), f, error)
        || (a.size() > rest + 4 && !a.at(rest + 4).isBlank() && !toNumber(a.at(rest + 4), b, error)))
        return false;
    f = std::trunc(f);
    b = std::trunc(b);
    // The order of the dates and the range of x[1], a yield or a price, are not checked here,
    // because they differ between the functions; the callers do so right after this returns.
    if (!validBasis(b) || (f != 1 && f != 2 && f != 4) || x[0] < 0 || x[2] <= 0) {
        error = numError();
        return false;
    }
    d = {day[0], day[1], int(f), int(b)};
    return true;
}

// The first period from `issue` to `first`, settled at d.settlement.
OddPeriod oddFirst(Context &context, const Dates &d, double issue, double first)
{
    const QDate firstDate = dateOf(first, context);
    OddPeriod odd;
    // Walks back from the first coupon one quasi-period at a time until one reaches the issue
    // date. Twice a year in basis 0, with first coupon 15 November, issue 15 February and
    // settlement 15 June, `counted` is 1 + 90/180 = 1.5 and `accrued` is 30/180 + 90/180 = 0.667.
    for (int k = 1;; ++k) {
        const QDate start = couponStep(firstDate, -k, d.frequency), end = couponStep(firstDate, -k + 1, d.frequency);
        const double from = serialOf(start, context), to = serialOf(end, context);
        const double length = periodLength(context, start, end, d.frequency, d.basis);
        const double begins = std::max(from, issue);
        odd.counted += spanDays(context, begins, to, d.basis) / length;
        odd.accrued += spanDays(context, begins, std::min(to, d.settlement), d.basis) / length;
        // The end is left out, so that a settlement on a quasi-coupon date belongs to one
        // quasi-period only, the one starting there. The k - 1 quasi-periods already walked lie
        // whole between its end and the first coupon.
        if (d.settlement >= from && d.settlement < to) {
            odd.toNext = spanDays(context, d.settlement, to, d.basis) / length;
            odd.wholeAhead = k - 1;
        }
        if (from <= issue)
            break;
    }
    return odd;
}

double oddFirstPrice(const OddPeriod &odd, int regular, double rate, double yield, double redemption, int frequency)
{
    // `lead` is the time from settlement to the first coupon in coupon periods. The odd coupon,
    // `counted` times a regular one, is paid then; the regular coupons follow at whole periods,
    // the last of them together with the redemption.
    const double coupon = 100 * rate / frequency, base = 1 + yield / frequency, lead = odd.wholeAhead + odd.toNext;
    double price = redemption / std::pow(base, regular + lead) + coupon * odd.counted / std::pow(base, lead);
    for (int k = 1; k <= regular; ++k)
        price += coupon / std::pow(base, k + lead);
    return price - coupon * odd.accrued;
}

// ODDFPRICE and ODDFYIELD(settlement, maturity, issue, first coupon, rate, yield or price, redemption, frequency,
// [basis]): a security whose first period is shorter or longer than the others.
template<bool price>
Value oddFirstSecurity(Context &context, const Arguments &a)
{
    Dates d;
    Value error;
    QVector<double> day, x;
    if (!oddArguments(context, a, 2, d, day, x, error))
        return error;
    const double issue = day[2], first = day[3];
    // Requires issue, settlement, first coupon and maturity in strictly rising order, which the
    // walk in oddFirst needs to find the settlement's quasi-period. A yield may be 0, but a price
    // has to be positive.
    if (!(d.maturity > first && first > d.settlement && d.settlement > issue) || issue < 0 || (price && x[1] < 0)
        || (!price && x[1] <= 0))
        return numError();
    // The regular coupons after the first, up to maturity.
    const QDate firstDate = dateOf(first, context);
    int regular = 0;
    // Counts the coupon dates strictly before maturity, and the increment after the loop adds the
    // one paid at maturity. From a first coupon on 15 November 2030 to 15 November 2032, twice a
    // year, that is 3 + 1 = 4.
    while (serialOf(couponStep(firstDate, regular + 1, d.frequency), context) < d.maturity)
        ++regular;
    ++regular;
    const OddPeriod odd = oddFirst(context, d, issue, first);
    if (price)
        return numberOrError(oddFirstPrice(odd, regular, x[0], x[1], x[2], d.frequency));
    // The same search as in fnYield. The split of the odd period does not depend on the yield, so
    // it is made once outside the iteration.
    const double yield = newton(x[0] > 0 ? x[0] : 0.1, 100, 1e-12, [&](double y, double &value, double &slope) {
        value = oddFirstPrice(odd, regular, x[0], y, x[2], d.frequency) - x[1];
        const double h = std::max(1e-8, std::abs(y) * 1e-7);
        slope = (oddFirstPrice(odd, regular, x[0], y + h, x[2], d.frequency)
                 - oddFirstPrice(odd, regular, x[0], y - h, x[2], d.frequency)) / (2 * h);
    });
    return std::isfinite(yield) ? Value::number(yield) : numError();
}

// ODDLPRICE and ODDLYIELD(settlement, maturity, last interest, rate, yield or price, redemption, frequency,
// [basis]): a security whose last period, from the last coupon to maturity, is shorter or longer than the others.
template<bool price>
Value oddLastSecurity(Context &context, const Arguments &a)
{
    Dates d;
    Value error;
    QVector<double> day, x;
    if (!oddArguments(context, a, 1, d, day, x, error))
        return error;
    const double last = day[2];
    if (!(d.maturity > d.settlement && d.settlement > last) || last < 0 || (price && x[1] < 0) || (!price && x[1] <= 0))
        return numError();
    const QDate lastDate = dateOf(last, context);
    OddPeriod odd;
    // Walks forward from the last interest date in quasi-periods, cutting the final one off at
    // maturity. Each is split at the settlement, so one before it adds to `accrued` and one after
    // it to `ahead`.
    for (int k = 1;; ++k) {
        const QDate start = couponStep(lastDate, k - 1, d.frequency), end = couponStep(lastDate, k, d.frequency);
        const double from = serialOf(start, context), to = serialOf(end, context);
        const double length = periodLength(context, start, end, d.frequency, d.basis);
        const double ends = std::min(to, d.maturity);
        odd.counted += spanDays(context, from, ends, d.basis) / length;
        odd.accrued += spanDays(context, from, std::min(ends, d.settlement), d.basis) / length;
        odd.ahead += spanDays(context, std::max(from, d.settlement), ends, d.basis) / length;
        if (to >= d.maturity)
            break;
    }
    const double fq = d.frequency, coupon = 100 * x[0] / fq, redemption = x[2];
    // At maturity the redemption is paid together with the odd coupon. A rate of 0.06 twice a year
    // has a regular coupon of 3, so 1.5 quasi-periods owe 104.5 on a redemption of 100.
    const double owed = redemption + coupon * odd.counted, accrued = coupon * odd.accrued;
    if (price)
        return numberOrError(owed / (1 + odd.ahead * x[1] / fq) - accrued);
    const double paid = x[1] + accrued;
    // The price above uses simple interest over the whole time to maturity, so it can be solved
    // for the yield directly, unlike the odd first period.
    return numberOrError((owed - paid) / paid * fq / odd.ahead);
}

// DURATION and MDURATION: the Macaulay duration in years of a security priced at its yield, and the modified one.
Value duration(Context &context, const Arguments &a, bool modified)
{
    Dates d;
    Value error;
    QVector<double> x;
    if (!securityDates(context, a, 0, 1, 4, 5, d, error) || !numbersOf(context, a.mid(2, 2), {required, required}, x, error))
        return error;
    const double rate = x[0], yield = x[1];
    if (rate < 0 || yield < 0)
        return numError();
    const CouponFigures f = couponFigures(context, d);
    const double fq = d.frequency, coupon = 100 * rate / fq, base = 1 + yield / fq, fraction = f.daysAfter / f.days;
    double weighted = 0, price = 0;
    // Averages the times of the flows, weighted by their present values, with a redemption of 100
    // joined to the last coupon. Times are in coupon periods, hence the division by the frequency.
    // Without coupons, 4 full half-years ahead give 4 / 2 = 2 years.
    for (int k = 1; k <= f.remaining; ++k) {
        const double t = k - 1 + fraction;
        const double flow = coupon + (k == f.remaining ? 100 : 0);
        const double present = flow / std::pow(base, t);
        weighted += t * present;
        price += present;
    }
    const double years = weighted / price / fq;
    return numberOrError(modified ? years / base : years);
}

Value fnDuration(Context &context, const Arguments &a)
{
    return duration(context, a, false);
}

Value fnMduration(Context &context, const Arguments &a)
{
    return duration(context, a, true);
}

// ACCRINT(issue, first_interest, settlement, rate, par, frequency, [basis], [calc_method]): the interest accrued
// from issue to settlement.
Value fnAccrint(Context &context, const Arguments &a)
{
    Dates d;
    Value error;
    QVector<double> x;
    // The issue date goes in as d.settlement and the settlement date as d.maturity, so the order
    // check here means that issue must come before settlement.
    if (!securityDates(context, a, 0, 2, 5, 6, d, error))
        return error;
    double first = 0;
    if (!toNumber(a.at(1), first, error, context.date1904()) || !numbersOf(context, a.mid(3, 2), {required, 1000}, x, error))
        return error;
    const double rate = x[0], par = x[1];
    if (rate <= 0 || par <= 0)
        return numError();
    return numberOrError(par * rate * yearsBetween(context, d.settlement, d.maturity, d.basis));
}

// The functions of (settlement, maturity, x, y, [basis]) over the fraction of a year between the two dates.
Value discounted(Context &context, const Arguments &a, double (*formula)(double x, double y, double years),
                 bool positiveX = true)
{
    Dates d;
    Value error;
    QVector<double> x;
    // These functions have no frequency, hence -1. The formula is a plain function pointer, so the
    // lambdas passed in cannot capture anything and get all they need as arguments.
    if (!securityDates(context, a, 0, 1, -1, 4, d, error) || !numbersOf(context, a.mid(2, 2), {required, required}, x, error))
        return error;
    if ((positiveX && x[0] <= 0) || x[1] <= 0)
        return numError();
    return numberOrError(formula(x[0], x[1], yearsBetween(context, d.settlement, d.maturity, d.basis)));
}

Value fnDisc(Context &context, const Arguments &a)
{
    return discounted(context, a, [](double price, double redemption, double years) {
        // The discount is measured against the redemption: a price of 95, a redemption of 100 and
        // half a year give 5 / 100 / 0.5 = 0.1. fnIntrate and fnYieldDisc divide by the amount
        // paid instead, which gives 0.1053.
        return (redemption - price) / redemption / years;
    });
}

Value fnIntrate(Context &context, const Arguments &a)
{
    return discounted(context, a, [](double investment, double redemption, double years) {
        return (redemption - investment) / investment / years;
    });
}

Value fnReceived(Context &context, const Arguments &a)
{
    Value result = discounted(context, a, [](double investment, double discount, double years) {
        // A discount that uses up the whole amount leaves nothing to divide by, or a negative
        // amount; infinity stands for that case and goes to numberOrError in `discounted`.
        // Otherwise 95 at a discount of 0.1 over half a year gives 95 / 0.95 = 100.
        const double left = 1 - discount * years;
        return left > 0 ? investment / left : std::numeric_limits<double>::infinity();
    });
    return result;
}

Value fnPriceDisc(Context &context, const Arguments &a)
{
    return discounted(context, a, [](double discount, double redemption, double years) {
        return redemption * (1 - discount * years);
    });
}

Value fnYieldDisc(Context &context, const Arguments &a)
{
    return discounted(context, a, [](double price, double redemption, double years) {
        return (redemption - price) / price / years;
    });
}

// PRICEMAT and YIELDMAT: a security paying its interest at maturity, issued at `issue`.
Value atMaturity(Context &context, const Arguments &a, bool price)
{
    Dates d;
    Value error;
    QVector<double> x;
    if (!securityDates(context, a, 0, 1, -1, 5, d, error) || !numbersOf(context, a.mid(2, 3), {required, required, required}, x, error))
        return error;
    // `third` is the yield for PRICEMAT and the price for YIELDMAT.
    const double issue = std::trunc(x[0]), rate = x[1], third = x[2];
    if (rate < 0 || third < 0 || issue > d.settlement)
        return numError();
    // One year length, taken at the settlement, divides all three spans: issue to maturity, issue
    // to settlement and settlement to maturity.
    const double b = yearDays(context, d.settlement, d.basis);
    const double dim = daysBetween(context, issue, d.maturity, d.basis) / b;
    const double a0 = daysBetween(context, issue, d.settlement, d.basis) / b;
    const double dsm = daysBetween(context, d.settlement, d.maturity, d.basis) / b;
    // Face value and all the interest are discounted with simple interest, then the interest
    // accrued before settlement is taken off. With rate and yield 0.06 and half a year on each
    // side of settlement, this is 106 / 1.03 - 3 = 99.91.
    if (price)
        return numberOrError((100 + dim * rate * 100) / (1 + dsm * third) - a0 * rate * 100);
    // The same equation solved for the yield, per 1 of face value: the price and the accrued
    // interest together are what the buyer pays.
    const double paid = third / 100 + a0 * rate;
    return numberOrError((1 + dim * rate - paid) / paid / dsm);
}

Value fnPriceMat(Context &context, const Arguments &a)
{
    return atMaturity(context, a, true);
}

Value fnYieldMat(Context &context, const Arguments &a)
{
    return atMaturity(context, a, false);
}

Value fnAccrintM(Context &context, const Arguments &a)
{
    Dates d;
    Value error;
    QVector<double> x;
    // As in fnAccrint, the issue date takes the place of the settlement and the settlement that of
    // the maturity. A par value left out counts as 1000.
    if (!securityDates(context, a, 0, 1, -1, 4, d, error) || !numbersOf(context, a.mid(2, 2), {required, 1000}, x, error))
        return error;
    if (x[0] <= 0 || x[1] <= 0)
        return numError();
    return numberOrError(x[1] * x[0] * yearsBetween(context, d.settlement, d.maturity, d.basis));
}

// The treasury bills: settlement and maturity at most a year apart.
bool billDates(Context &context, const Arguments &a, double &days, double &third, Value &error)
{
    QVector<double> x;
    if (!numbersOf(context, a, {required, required, required}, x, error))
        return false;
    const double settlement = std::trunc(x[0]), maturity = std::trunc(x[1]);
    third = x[2];
    days = maturity - settlement;
    // The limit is the same calendar day a year later and not a number of days, so 366 days pass
    // when a 29 February lies between. `third`, the discount rate or the price depending on the
    // caller, must be positive.
    const QDate later = dateOf(settlement, context).addYears(1);
    if (days <= 0 || maturity > serialOf(later, context) || third <= 0) {
        error = numError();
        return false;
    }
    return true;
}

Value fnTbillPrice(Context &context, const Arguments &a)
{
    double days = 0, discount = 0;
    Value error;
    if (!billDates(context, a, days, discount, error))
        return error;
    // A discount of 0.08 over 90 days gives 100 * (1 - 0.08 * 90 / 360) = 98.
    const double price = 100 * (1 - discount * days / 360);
    return price <= 0 ? numError() : numberOrError(price);
}

Value fnTbillYield(Context &context, const Arguments &a)
{
    double days = 0, price = 0;
    Value error;
    if (!billDates(context, a, days, price, error))
        return error;
    // The gain is measured against the price paid: 98 over 90 days gives 2 / 98 * 360 / 90 =
    // 0.0816.
    return numberOrError((100 - price) / price * 360 / days);
}

Value fnTbillEq(Context &context, const Arguments &a)
{
    double days = 0, discount = 0;
    Value error;
    if (!billDates(context, a, days, discount, error))
        return error;
    const double left = 360 - discount * days;
    if (left <= 0)
        return numError();
    // Restates the discount as simple interest on the price over a 365-day year: 0.08 over 90 days
    // gives 29.2 / 352.8 = 0.0828.
    return numberOrError(365 * discount / left);
}

// DOLLARDE and DOLLARFR: a price written as whole dollars and a fraction of `fraction` parts, and back.
Value dollar(Context &context, const Arguments &a, bool toDecimal)
{
    QVector<double> x;
    Value error;
    if (!numbersOf(context, a, {required, required}, x, error))
        return error;
    // Truncation comes before the checks, so a fraction between 0 and 1 becomes 0 and gives
    // #DIV/0!.
    const double fraction = std::trunc(x[1]);
    if (fraction < 0)
        return numError();
    if (fraction == 0)
        return Value::error(ErrorCode::Div0);
    // Truncating toward zero gives the part the sign of the price, so negative prices convert like
    // positive ones.
    const double whole = std::trunc(x[0]), part = x[0] - whole;
    // The scale is the power of ten that makes room for the numerator's digits: 16 gives 100 and 8
    // gives 10. So 1.02 in sixteenths means 1 + 2/16 = 1.125, computed as 0.02 * 100 / 16, and the
    // way back gives 0.125 * 16 / 100 = 0.02.
    const double scale = std::pow(10.0, std::ceil(std::log10(fraction)));
    return numberOrError(whole + (toDecimal ? part * scale / fraction : part * fraction / scale));
}

Value fnDollarDe(Context &context, const Arguments &a)
{
    return dollar(context, a, true);
}

Value fnDollarFr(Context &context, const Arguments &a)
{
    return dollar(context, a, false);
}

// ---- French depreciation: AMORLINC and AMORDEGRC(cost, purchased, first period end, salvage, period, rate,
// [basis]); the first period is the part of a year from the purchase to its end.

bool amortizationArguments(Context &context, const Arguments &a, QVector<double> &x, Value &error)
{
    if (!numbersOf(context, a, {required, required, required, required, required, required, 0}, x, error))
        return false;
    x[4] = std::trunc(x[4]);
    x[6] = std::trunc(x[6]);
    // Basis 2 is refused here, although the securities accept it. The purchase may fall on the end
    // of the first period, which then has no length.
    if (x[0] < 0 || x[3] < 0 || x[3] > x[0] || x[4] < 0 || x[5] <= 0 || !validBasis(x[6]) || x[6] == 2
        || x[1] > x[2]) {
        error = numError();
        return false;
    }
    return true;
}

Value fnAmorLinc(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!amortizationArguments(context, a, x, error))
        return error;
    const double cost = x[0], salvage = x[3], period = x[4], rate = x[5];
    const double full = cost * rate;
    const double first = yearsBetween(context, x[1], x[2], int(x[6])) * rate * cost;
    // The number of full yearly amounts that fit after the shortened first period. Cost 1000,
    // salvage 50, rate 0.2 and a first period of half a year give a first amount of 100 and
    // trunc(850 / 200) = 4. Periods 1 to 4 take 200 each, period 5 the remaining 50, and later
    // ones 0, which adds up to 950.
    const double fullPeriods = std::trunc((cost - salvage - first) / full);
    if (period == 0)
        return numberOrError(first);
    if (period <= fullPeriods)
        return numberOrError(full);
    if (period == fullPeriods + 1)
        return numberOrError(cost - salvage - full * fullPeriods - first);
    return Value::number(0);
}

Value fnAmorDegrc(Context &context, const Arguments &a)
{
    QVector<double> x;
    Value error;
    if (!amortizationArguments(context, a, x, error))
        return error;
    double cost = x[0];
    const double salvage = x[3], period = x[4];
    // The rate is raised by a coefficient that grows with the life (1 / rate) of the asset; lives between 0 and 1,
    // 1 and 2, 2 and 3, or 4 and 5 years the suites refuse.
    const double life = 1 / x[5];
    if ((life > 0 && life < 1) || (life > 1 && life < 2) || (life > 2 && life < 3) || (life > 4 && life < 5))
        return numError();
    // A rate of 0.15 means a life of 6.67 years and a coefficient of 2.5, so the rate applied is
    // 0.375. The coefficient 1 is left for lives of exactly 1 or 2 years after the check above.
    const double coefficient = life < 3 ? 1 : life < 5 ? 1.5 : life <= 6 ? 2 : 2.5;
    const double rate = x[5] * coefficient;
    // Each amount is rounded to a whole unit before it is taken off, so later periods build on
    // rounded book values and the order of these steps affects the result.
    double depreciation = std::round(yearsBetween(context, x[1], x[2], int(x[6])) * rate * cost);
    cost -= depreciation;
    double rest = cost - salvage;
    // `cost` is the running book value and `rest` what may still be written off above salvage.
    // Cost 2400, salvage 300, rate 0.15 and a first period of half a year give 450 for period 0,
    // then 731, 457 and 286, leaving a book value of 476 and a rest of 176.
    for (int n = 0; n < period; ++n) {
        depreciation = std::round(rate * cost);
        rest -= depreciation;
        // Once the next amount would pass below salvage, that period takes half the remaining book
        // value and later ones nothing. In the example 179 exceeds the rest of 176, so period 4
        // gives 476 * 0.5 = 238 and period 5 gives 0.
        if (rest < 0)
            return Value::number(period - n <= 1 ? std::round(cost * 0.5) : 0);
        cost -= depreciation;
    }
    return numberOrError(depreciation);
}

} // namespace

// Each entry holds the name, the least and greatest number of arguments (-1 for no upper limit), a
// string in which `r` stands at the arguments read as ranges or arrays, and the function. The
// functions read their required arguments with a.at without testing the size, so the lower limit
// must not fall below what they read.
QVector<FunctionEntry> financialFunctions()
{
    return {
        {"PV", 3, 5, "v", fnPv},
        {"FV", 3, 5, "v", fnFv},
        {"PMT", 3, 5, "v", fnPmt},
        {"NPER", 3, 5, "v", fnNper},
        {"RATE", 3, 6, "v", fnRate},
        {"IPMT", 4, 6, "v", fnIpmt},
        {"PPMT", 4, 6, "v", fnPpmt},
        {"CUMIPMT", 6, 6, "v", fnCumIpmt},
        {"CUMPRINC", 6, 6, "v", fnCumPrinc},
        {"ISPMT", 4, 4, "v", fnIspmt},
        {"EFFECT", 2, 2, "v", fnEffect},
        {"NOMINAL", 2, 2, "v", fnNominal},
        {"PDURATION", 3, 3, "v", fnPduration},
        {"RRI", 3, 3, "v", fnRri},
        {"FVSCHEDULE", 2, 2, "vr", fnFvSchedule},
        {"NPV", 2, -1, "vr", fnNpv},
        {"IRR", 1, 2, "rv", fnIrr},
        {"MIRR", 3, 3, "rvv", fnMirr},
        {"XNPV", 3, 3, "vrr", fnXnpv},
        {"XIRR", 2, 3, "rrv", fnXirr},
        {"SLN", 3, 3, "v", fnSln},
        {"SYD", 4, 4, "v", fnSyd},
        {"DB", 4, 5, "v", fnDb},
        {"DDB", 4, 5, "v", fnDdb},
        {"VDB", 5, 7, "v", fnVdb},
        {"COUPDAYBS", 3, 4, "v", coupon<CouponInfo::DaysBefore>},
        {"COUPDAYS", 3, 4, "v", coupon<CouponInfo::Days>},
        {"COUPDAYSNC", 3, 4, "v", coupon<CouponInfo::DaysAfter>},
        {"COUPNCD", 3, 4, "v", coupon<CouponInfo::Next>},
        {"COUPPCD", 3, 4, "v", coupon<CouponInfo::Previous>},
        {"COUPNUM", 3, 4, "v", coupon<CouponInfo::Count>},
        {"PRICE", 6, 7, "v", fnPrice},
        {"YIELD", 6, 7, "v", fnYield},
        {"ODDFPRICE", 8, 9, "v", oddFirstSecurity<true>},
        {"ODDFYIELD", 8, 9, "v", oddFirstSecurity<false>},
        {"ODDLPRICE", 7, 8, "v", oddLastSecurity<true>},
        {"ODDLYIELD", 7, 8, "v", oddLastSecurity<false>},
        {"DURATION", 5, 6, "v", fnDuration},
        {"MDURATION", 5, 6, "v", fnMduration},
        {"ACCRINT", 6, 8, "v", fnAccrint},
        {"ACCRINTM", 3, 5, "v", fnAccrintM},
        {"DISC", 4, 5, "v", fnDisc},
        {"INTRATE", 4, 5, "v", fnIntrate},
        {"RECEIVED", 4, 5, "v", fnReceived},
        {"PRICEDISC", 4, 5, "v", fnPriceDisc},
        {"YIELDDISC", 4, 5, "v", fnYieldDisc},
        {"PRICEMAT", 5, 6, "v", fnPriceMat},
        {"YIELDMAT", 5, 6, "v", fnYieldMat},
        {"TBILLPRICE", 3, 3, "v", fnTbillPrice},
        {"TBILLYIELD", 3, 3, "v", fnTbillYield},
        {"TBILLEQ", 3, 3, "v", fnTbillEq},
        {"DOLLARDE", 2, 2, "v", fnDollarDe},
        {"DOLLARFR", 2, 2, "v", fnDollarFr},
        {"AMORLINC", 6, 7, "v", fnAmorLinc},
        {"AMORDEGRC", 6, 7, "v", fnAmorDegrc},
    };
}

} // namespace Formula

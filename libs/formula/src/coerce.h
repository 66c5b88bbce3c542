#pragma once
// How the suites turn one kind of value into another, compare values and match criteria: the rules every family
// of functions and the operators share.
#include "functions.h"

#include <QDate>

namespace Formula {

// A scalar as a number: blank 0, FALSE/TRUE 0/1, a text that reads as a number (see textToNumber), else #VALUE!;
// an error stays that error. False, with `error` set, when there is no number.
bool toNumber(const Value &value, double &number, Value &error, bool date1904 = false);
// A scalar as a text: numbers as the General format shows them, TRUE/FALSE, blank "". An error gives false.
bool toText(const Value &value, QString &text, Value &error);
QString toText(const Value &value); // errors as their texts
// A scalar as a logical value: numbers (0 is FALSE), blank FALSE, the texts "TRUE"/"FALSE" in any case; any other
// text #VALUE!; an error stays that error.
bool toBoolean(const Value &value, bool &result, Value &error);
// A text the suites read as a number in arithmetic and VALUE: "12", " 1.5e3 ", "-3", "1,234.5" with grouping,
// "50%", "$12"/"¥12"/"￥12", a date ("2024-3-5", "2024/3/5", "3/5/2024"), a time ("15:43", "8:05:30 PM"), a
// date with a time. Dates count in the workbook's date system.
bool textToNumber(const QString &text, double &number, bool date1904 = false);

// A finite number as a Value; a non-finite one (overflow, 0/0) as #NUM!.
Value numberOrError(double number);

// Orders two scalars as the suites' comparison operators do: numbers before texts before logical values, texts
// without regard to case (unless `caseSensitive`), a blank as 0, "" or FALSE to match the other side. Errors are
// the caller's to handle. -1, 0 or 1.
int compareValues(const Value &a, const Value &b, bool caseSensitive = false);

// A reference or array reduced to one value where one is wanted: a one-cell reference gives its cell, a block by
// implicit intersection with the formula's row or column, else #VALUE!; an array its first element.
Value scalarOf(Context &context, const Value &value);
// Visits every value an argument holds: a scalar once (fromReference false), an array's elements and a
// reference's non-empty cells (fromReference true; empty cells are not visited). Stops when visit gives false.
void forEachValue(Context &context, const Value &argument,
                  const std::function<bool(const Value &value, bool fromReference)> &visit);
// An argument as an array of rows x columns scalars: a reference's cells (blanks as Blank; a block past the data
// cut to it only where `clip`), an array as it is, a scalar as 1 x 1. A reference of several blocks is #VALUE!
// (returned as an Error value instead of an Array).
Value toArray(Context &context, const Value &argument, bool clip = false);

// A criterion as COUNTIF, SUMIF, AVERAGEIF(S), COUNTIFS, MAXIFS and MINIFS read it: "=5", ">=5", "<>x", "a*b?",
// "~*", a number, a logical value, a blank. Of emptiness the suites ask three ways: "" (or a blank criterion)
// matches empty cells and empty texts, "=" empty cells only, "<>" every cell holding something, a formula's ""
// included.
class Criterion
{
public:
    explicit Criterion(const Value &criterion, bool date1904 = false);
    bool matches(const Value &cell) const;

private:
    enum Operator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual } m_operator = Equal;
    Value m_operand;
    enum class Emptiness { None, EmptyOrEmptyText, EmptyOnly, NotEmpty } m_emptiness = Emptiness::None;
    bool m_wildcard = false;
    QString m_pattern;
    bool m_date1904 = false;
};

// Wildcard matching of the suites: "*" any run, "?" one character, "~" escaping the next; case ignored.
bool wildcardMatch(const QString &pattern, const QString &text);

// Serial numbers and dates in the workbook's date system. In the 1900 system serial 60 is the 29 February 1900
// that never was (serialToDate gives 1900-02-28 for it, with `leapDay` true) and serial 0 is "1900-01-00".
bool serialToDate(double serial, bool date1904, QDate &date, bool *leapDay = nullptr);
double dateToSerial(const QDate &date, bool date1904);

} // namespace Formula

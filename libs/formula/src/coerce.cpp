/*
 * Converts formula values to the number, text, boolean, single value or array that an operation
 * needs, and compares and matches them. Text is read as a number by trying a signed number, a
 * time, a date and then a date with a time; toNumber and Criterion both rely on this reading. The
 * conversions return false and fill an error value when they fail, and an error passed in comes
 * out unchanged. Criterion parses its condition once in the constructor, and matches then tests
 * cells against the stored operator and operand.
 */
#include "coerce.h"

#include <xlsxnumberformat.h>

#include <QRegularExpression>

#include <cmath>

namespace Formula {

namespace {

// Accepts ASCII digits only. QChar::isDigit also takes digits of other scripts, whose distance
// from '0' would give readDigits wrong values.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits at `at`: their value and how many there are (0 for none).
int readDigits(const QString &text, int at, int &value, int maxDigits = 9)
{
    // Nine digits at most fit an int without overflow. Digits past the limit are left for the
    // caller to find: "20245" read with a limit of 4 gives 2024 and length 4.
    int i = at;
    value = 0;
    while (i < text.size() && isDigit(text.at(i)) && i - at < maxDigits) {
        value = value * 10 + (text.at(i).unicode() - '0');
        ++i;
    }
    return i - at;
}

// A plain number: digits with optional grouping commas (groups of three), a point, an exponent. No sign.
bool plainNumber(const QString &text, double &number)
{
    const int n = text.size();
    if (n == 0)
        return false;
    QString digits;
    digits.reserve(n);
    int i = 0;
    // sinceComma is -1 until the first comma and then counts the digits after the latest one.
    // "1,234,567" passes, "1234,567" fails at its comma, and "12,34" fails after the loop with a
    // count of 2.
    int intDigits = 0, sinceComma = -1;
    while (i < n && (isDigit(text.at(i)) || text.at(i) == QLatin1Char(','))) {
        if (text.at(i) == QLatin1Char(',')) {
            // A comma groups thousands: after one to three digits, then groups of three.
            if (intDigits == 0 || (sinceComma >= 0 && sinceComma != 3) || (sinceComma < 0 && intDigits > 3))
                return false;
            sinceComma = 0;
        } else {
            digits += text.at(i);
            ++intDigits;
            if (sinceComma >= 0)
                ++sinceComma;
        }
        ++i;
    }
    if (sinceComma >= 0 && sinceComma != 3)
        return false;
    int fraction = 0;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        digits += QLatin1Char('.');
        ++i;
        while (i < n && isDigit(text.at(i))) {
            digits += text.at(i);
            ++fraction;
            ++i;
        }
    }
    // Digits may stand on either side of the point, but a lone "." is no number.
    if (intDigits + fraction == 0)
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        // Always a lower-case "e", whichever was read, as the rounding loop below looks for that
        // letter to find the end of the mantissa.
        digits += QLatin1Char('e');
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            digits += text.at(i++);
        int expDigits = 0;
        while (i < n && isDigit(text.at(i))) {
            digits += text.at(i++);
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    // The suites keep 15 significant digits of a number typed or read from text; the others count as zeros.
    int significant = 0;
    // Digits are cut, not rounded: "1234567890123456" becomes 1234567890123450. Zeros are written
    // in place of the extra digits so that the magnitude stays. Leading zeros do not count, so
    // "0.00012" has two significant digits.
    for (QChar &c : digits) {
        if (c == QLatin1Char('e'))
            break;
        if (!isDigit(c) || (significant == 0 && c == QLatin1Char('0')))
            continue;
        if (++significant > 15)
            c = QLatin1Char('0');
    }
    bool ok = false;
    number = digits.toDouble(&ok);
    return ok && std::isfinite(number);
}

bool isCurrency(QChar c)
{
    return c == QLatin1Char('$') || c == QChar(0x00A5) || c == QChar(0xFFE5) || c == QChar(0x20AC)
        || c == QChar(0x00A3);
}

// A number with its sign, currency, parentheses for negatives and a percent sign.
bool signedNumber(QString text, double &number)
{
    bool negative = false;
    // Parentheses come off before the percent sign, so "(5%)" gives -0.05, while "(5)%" keeps its
    // parentheses and is refused by plainNumber.
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    bool percent = false;
    if (text.endsWith(QLatin1Char('%'))) {
        percent = true;
        text.chop(1);
        text = text.trimmed();
    }
    // Takes at most one sign and one currency mark in either order, so "-$5" and "$-5" both give
    // -5. A second sign stays in the text and makes plainNumber fail.
    bool signSeen = false, currencySeen = false;
    for (;;) {
        if (text.isEmpty())
            return false;
        const QChar c = text.at(0);
        if (!signSeen && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            if (c == QLatin1Char('-')) {
                // "(-5)" would be negative twice and is refused; "(+5)" is read as -5.
                if (negative)
                    return false;
                negative = true;
            }
            signSeen = true;
        } else if (!currencySeen && isCurrency(c)) {
            currencySeen = true;
        } else {
            break;
        }
        text = text.mid(1).trimmed();
    }
    // A trailing currency mark, as in "5€", counts only when none was in front; "€5€" is refused.
    if (!currencySeen && !text.isEmpty() && isCurrency(text.at(text.size() - 1))) {
        text.chop(1);
        text = text.trimmed();
    }
    if (!plainNumber(text, number))
        return false;
    if (percent)
        number /= 100;
    if (negative)
        number = -number;
    return true;
}

// A time of day: "15:43", "8:05:30", "8:05:30.5 PM", "8 PM"; hours beyond 24 without AM/PM. The fraction of a day.
bool timeOfDay(const QString &text, double &fraction)
{
    QString t = text.trimmed();
    int meridiem = 0; // 1 AM, 2 PM
    const QString upper = t.toUpper();
    if (upper.endsWith(QLatin1String("AM")) || upper.endsWith(QLatin1String("PM"))) {
        meridiem = upper.endsWith(QLatin1String("AM")) ? 1 : 2;
        t.chop(2);
        t = t.trimmed();
    } else if (upper.endsWith(QLatin1String("A")) || upper.endsWith(QLatin1String("P"))) {
        meridiem = upper.endsWith(QLatin1String("A")) ? 1 : 2;
        t.chop(1);
        t = t.trimmed();
    }
    int hours = 0, minutes = 0;
    double seconds = 0;
    // Five digits are read so that the limit of 9999 below sees a longer hour count instead of a
    // shortened one.
    int i = readDigits(t, 0, hours, 5);
    if (i == 0)
        return false;
    if (i == t.size()) {
        if (!meridiem) // a bare number is no time
            return false;
    } else {
        if (t.at(i) != QLatin1Char(':'))
            return false;
        const int m = readDigits(t, i + 1, minutes, 2);
        if (m == 0)
            return false;
        // Steps over the colon and the minutes. In "15:430" the third digit is then found where a
        // colon must be, and the text is refused.
        i += 1 + m;
        if (i < t.size()) {
            if (t.at(i) != QLatin1Char(':'))
                return false;
            const QString rest = t.mid(i + 1);
            bool ok = false;
            if (rest.isEmpty() || !isDigit(rest.at(0)))
                return false;
            seconds = rest.toDouble(&ok);
            if (!ok || rest.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                return false;
        }
    }
    if (minutes > 59 || seconds >= 60)
        return false;
    if (meridiem) {
        if (hours < 1 || hours > 12)
            return false;
        // The remainder makes 12 AM hour 0 and 12 PM hour 12, while 8 PM becomes 20.
        hours = hours % 12 + (meridiem == 2 ? 12 : 0);
    } else if (hours > 9999) {
        return false;
    }
    // "15:43" gives 56580 / 86400, about 0.6549. Without AM or PM the result can pass one day:
    // "30:15" gives about 1.26.
    fraction = (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
    return true;
}

// Returns 1 to 12, or 0 for no month. Names are accepted in full or as their first three letters,
// in any case, with "Sept" as the one other short form: "Marc" is no month.
int monthFromName(const QString &name)
{
    static const char *const names[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    const QString upper = name.toUpper();
    if (upper.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QLatin1String full(names[m]);
        if (upper == full || (upper.size() == 3 && full.startsWith(upper)) || (m == 8 && upper == QLatin1String("SEPT")))
            return m + 1;
    }
    return 0;
}

// Two-digit years below 30 fall in the 2000s and the rest in the 1900s: 29 is 2029, 30 is 1930.
// The digit count decides, so "0024" stays year 24.
int fullYear(int year, int digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// A date: "2024-3-5", "2024/3/5", "3/5/2024", "3/5/24", "3/5" (this year), "5-Mar-2024", "5 March 2024",
// "Mar 5, 2024", "2024年3月5日".
bool calendarDate(const QString &text, QDate &date)
{
    const QString t = text.trimmed();
    // Numeric forms.
    {
        // The lengths are kept beside the values because they tell a year from a month and a short
        // year from a full one.
        int parts[3] = {0, 0, 0}, lengths[3] = {0, 0, 0};
        int count = 0, i = 0;
        QChar separator;
        bool cjk = false;
        while (count < 3) {
            const int length = readDigits(t, i, parts[count], 4);
            if (length == 0)
                break;
            lengths[count++] = length;
            i += length;
            if (i >= t.size())
                break;
            const QChar c = t.at(i);
            if (c == QChar(0x5E74) || c == QChar(0x6708) || c == QChar(0x65E5)) { // 年 月 日
                cjk = true;
                ++i;
                if (c == QChar(0x65E5))
                    break;
                continue;
            }
            // The first separator found binds the rest: "2024-3/5" stops at the slash, does not
            // reach the end of the text and so is not taken as a numeric date.
            if (separator.isNull() && (c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.')))
                separator = c;
            if (c != separator)
                break;
            ++i;
        }
        // From here the text is settled as numeric: a failure returns at once and the month-name
        // forms are not tried.
        if (i == t.size() && count >= 2) {
            int y = 0, m = 0, d = 0;
            if (cjk) {
                if (count != 3)
                    return false;
                y = parts[0], m = parts[1], d = parts[2];
            } else if (lengths[0] >= 3) {
                if (count != 3 || lengths[0] != 4)
                    return false;
                y = parts[0], m = parts[1], d = parts[2];
            } else if (count == 3) {
                // Month before day: "3/5/24" is 5 March 2024, and "13/5/24" fails as there is no
                // month 13.
                m = parts[0], d = parts[1], y = fullYear(parts[2], lengths[2]);
                if (lengths[2] == 3)
                    return false;
            } else {
                // Two numbers around a point are a decimal. Without this check "3.5 8:00" would be
                // read as 5 March at eight.
                if (separator == QLatin1Char('.'))
                    return false;
                // The result depends on the day of the computation: "2/29" is a date only in leap
                // years.
                m = parts[0], d = parts[1], y = QDate::currentDate().year();
            }
            date = QDate(y, m, d);
            return date.isValid();
        }
    }
    // Forms with a month name.
    static const QRegularExpression wordBreak(QStringLiteral("[\\s,\\-/]+"));
    const QStringList words = t.split(wordBreak, Qt::SkipEmptyParts);
    // The upper bound also protects the arrays below, which have room for three numbers.
    if (words.size() < 2 || words.size() > 3)
        return false;
    int day = 0, month = 0, year = QDate::currentDate().year();
    int numbers[3], numberLengths[3], numberCount = 0;
    for (const QString &word : words) {
        int value = 0;
        const int length = readDigits(word, 0, value, 4);
        // The whole word must be digits, at most four of them; "5th" or "12345" ends the attempt.
        if (length == word.size()) {
            numbers[numberCount] = value;
            numberLengths[numberCount++] = length;
        } else if (length == 0 && !month) {
            // Only one word may be a name; a second one lands in the branch below and fails.
            month = monthFromName(word);
            if (!month)
                return false;
        } else {
            return false;
        }
    }
    if (!month || numberCount == 0)
        return false;
    if (numberCount == 1) {
        // "Mar 5" is a day of the current year, while "Mar 45" cannot be a day and becomes 1 March
        // 1945.
        if (numberLengths[0] >= 3 || numbers[0] > 31) {
            // "Mar-2024": the first of the month.
            year = fullYear(numbers[0], numberLengths[0]);
            day = 1;
        } else {
            day = numbers[0];
        }
    } else {
        // The day comes before the year wherever the month stands, so "5 March 2024" and "Mar 5,
        // 2024" give the same date.
        day = numbers[0];
        year = fullYear(numbers[1], numberLengths[1]);
    }
    date = QDate(year, month, day);
    return date.isValid();
}

// Equal within a relative difference of 2^-48, about 3.6e-15, measured against both numbers. This
// makes 0.1 + 0.2 equal to 0.3. Zero equals only zero, since its tolerance is 0.
bool approxEqual(double a, double b)
{
    if (a == b)
        return true;
    const double d = std::fabs(a - b);
    return d < std::fabs(a) * (1.0 / 281474976710656.0) && d < std::fabs(b) * (1.0 / 281474976710656.0);
}

} // namespace

// The order of attempts decides what a text means: "3.5" is a number before it could be anything
// else. Surrounding spaces are ignored. `number` may be written even when the result is false, so
// callers must look at the result first.
bool textToNumber(const QString &text, double &number, bool date1904)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (signedNumber(t, number))
        return true;
    double fraction = 0;
    if (timeOfDay(t, fraction)) {
        number = fraction;
        return true;
    }
    QDate date;
    if (calendarDate(t, date)) {
        number = dateToSerial(date, date1904);
        // A date before the start of the date system has a negative serial and is refused:
        // "1/1/1900" is serial 1 normally, but no number in the 1904 system.
        return number >= 0;
    }
    // A date and a time: split at the last space before the time.
    for (int i = t.lastIndexOf(QLatin1Char(' ')); i > 0; i = t.lastIndexOf(QLatin1Char(' '), i - 1)) {
        // In "5 March 2024 8:30 PM" the last space leaves "PM", which is no time, so the search
        // moves one space left and finds "8:30 PM" after a full date.
        if (calendarDate(t.left(i), date) && timeOfDay(t.mid(i + 1), fraction)) {
            number = dateToSerial(date, date1904) + fraction;
            return number >= 0;
        }
    }
    return false;
}

// Blank counts as 0, and text must be readable by textToNumber or gives #VALUE!. Arrays and
// references reach the default branch and also give #VALUE!, so they need scalarOf first. `error`
// is written only when the result is false.
bool toNumber(const Value &value, double &number, Value &error, bool date1904)
{
    switch (value.kind()) {
    case Value::Blank:
        number = 0;
        return true;
    case Value::Number:
    case Value::Boolean:
        number = value.asNumber();
        return true;
    case Value::Text:
        if (textToNumber(value.asText(), number, date1904))
            return true;
        error = Value::error(ErrorCode::Value);
        return false;
    case Value::Error:
        error = value;
        return false;
    default:
        error = Value::error(ErrorCode::Value);
        return false;
    }
}

// Blank becomes empty text and numbers take their general form. On failure `text` is left as it
// was and `error` holds the reason.
bool toText(const Value &value, QString &text, Value &error)
{
    switch (value.kind()) {
    case Value::Blank:
        text = QString();
        return true;
    case Value::Number:
        text = Xlsx::NumberFormats::generalText(value.asNumber());
        return true;
    case Value::Text:
        text = value.asText();
        return true;
    case Value::Boolean:
        text = value.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    case Value::Error:
        error = value;
        return false;
    default:
        error = Value::error(ErrorCode::Value);
        return false;
    }
}

// For callers that want something to show in every case: an error is returned as its own text
// instead of being reported.
QString toText(const Value &value)
{
    QString text;
    Value error;
    if (toText(value, text, error))
        return text;
    return error.isError() ? errorText(error.asError()) : QString();
}

// Any number but 0 is true. Text must be exactly TRUE or FALSE in any case; it is neither trimmed
// nor read as a number, so the text "1" gives #VALUE!.
bool toBoolean(const Value &value, bool &result, Value &error)
{
    switch (value.kind()) {
    case Value::Blank:
        result = false;
        return true;
    case Value::Number:
    case Value::Boolean:
        result = value.asNumber() != 0;
        return true;
    case Value::Text:
        if (value.asText().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            result = true;
            return true;
        }
        if (value.asText().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            result = false;
            return true;
        }
        error = Value::error(ErrorCode::Value);
        return false;
    case Value::Error:
        error = value;
        return false;
    default:
        error = Value::error(ErrorCode::Value);
        return false;
    }
}

// Meant for the end of a computation: an overflow to infinity or an undefined result (NaN) becomes
// #NUM!, so neither gets into a cell value.
Value numberOrError(double number)
{
    if (!std::isfinite(number))
        return Value::error(ErrorCode::Num);
    return Value::number(number == 0 ? 0.0 : number); // no negative zero
}

namespace {

// Two texts compared as their lower-case forms are, without making those forms: whole columns compare every cell.
// Up to the first difference both must be ASCII (lowered one for one); what follows it, or follows the shorter
// text, cannot change the order. Gives false, `order` untouched, when a non-ASCII character comes first.
bool lowerAsciiCompare(const QString &x, const QString &y, int &order)
{
    const auto lower = [](ushort u) { return u >= 'A' && u <= 'Z' ? ushort(u + 32) : u; };
    const ushort *p = x.utf16(), *q = y.utf16();
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        const ushort u = p[i], v = q[i];
        // Joining the bits tests both characters at once: the result is below 0x80 only if both
        // are ASCII.
        if ((u | v) >= 0x80)
            return false;
        if (lower(u) != lower(v)) {
            order = lower(u) < lower(v) ? -1 : 1;
            return true;
        }
    }
    // One text is the start of the other here, or they are equal, and the shorter sorts first.
    order = x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    return true;
}

} // namespace

// Returns -1, 0 or 1. Different kinds are ordered by kind alone: numbers before text before
// booleans, so the text "1" is greater than the number 99.
int compareValues(const Value &a, const Value &b, bool caseSensitive)
{
    const auto rank = [](Value::Kind kind) {
        switch (kind) {
        case Value::Text:
            return 1;
        case Value::Boolean:
            return 2;
        default:
            return 0;
        }
    };
    Value::Kind ka = a.kind(), kb = b.kind();
    if (ka == Value::Blank && kb == Value::Blank)
        return 0;
    // A blank takes the kind of the other side and then counts as empty text, 0 or FALSE. It
    // therefore equals both 0 and "".
    if (ka == Value::Blank)
        ka = kb;
    if (kb == Value::Blank)
        kb = ka;
    if (rank(ka) != rank(kb))
        return rank(ka) < rank(kb) ? -1 : 1;
    if (ka == Value::Text) {
        const QString &x = a.isBlank() ? QString() : a.asText();
        const QString &y = b.isBlank() ? QString() : b.asText();
        int c = 0;
        // The fast comparison settles ASCII text without allocating; only text with another
        // character before the first difference pays for two lower-case copies.
        if (caseSensitive)
            c = x.compare(y);
        else if (!lowerAsciiCompare(x, y, c))
            c = x.toLower().compare(y.toLower());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double x = a.isBlank() ? 0 : a.asNumber(), y = b.isBlank() ? 0 : b.asNumber();
    // The tolerance is checked before the order, so rounding noise makes a number neither smaller
    // nor greater.
    if (approxEqual(x, y))
        return 0;
    return x < y ? -1 : 1;
}

// Reduces an argument to one value: an array gives its first element, and a reference must have
// one area that is a single cell or crosses the formula's row or column.
Value scalarOf(Context &context, const Value &value)
{
    switch (value.kind()) {
    case Value::Array: {
        const ArrayData &data = value.asArray();
        return data.cells.isEmpty() ? Value::error(ErrorCode::Value) : data.cells.first();
    }
    case Value::Reference: {
        const QVector<Area> &areas = value.areas();
        if (areas.size() != 1)
            return Value::error(ErrorCode::Value);
        const Area &a = areas.first();
        if (a.isSingleCell())
            return context.cell(a.sheet, a.firstRow, a.firstColumn);
        // Implicit intersection: the cell of a column on the formula's row, of a row in the formula's column.
        if (a.columns() == 1 && context.row() >= a.firstRow && context.row() <= a.lastRow)
            return context.cell(a.sheet, context.row(), a.firstColumn);
        if (a.rows() == 1 && context.column() >= a.firstColumn && context.column() <= a.lastColumn)
            return context.cell(a.sheet, a.firstRow, context.column());
        // A1:A10 used on row 3 gives A3, but on row 12 it has no cell to offer, and neither does a
        // block such as A1:C3 anywhere.
        return Value::error(ErrorCode::Value);
    }
    default:
        return value;
    }
}

// Visits values until `visit` returns false. fromReference is true for array elements as well as
// cells and false only for a value given directly, which lets a function treat the two
// differently.
void forEachValue(Context &context, const Value &argument,
                  const std::function<bool(const Value &value, bool fromReference)> &visit)
{
    switch (argument.kind()) {
    case Value::Array:
        for (const Value &v : argument.asArray().cells) {
            if (!visit(v, true))
                return;
        }
        return;
    case Value::Reference: {
        // The returned flag ends the walk through one area; keeping it here also ends the walk
        // through the areas that follow.
        bool go = true;
        for (const Area &area : argument.areas()) {
            context.forEachCell(area, [&](int, int, const Value &v) {
                go = visit(v, true);
                return go;
            });
            if (!go)
                return;
        }
        return;
    }
    default:
        visit(argument, false);
    }
}

// Brings any argument to array form. With `clip` the area is first cut to its data, so the array
// can be smaller than the reference and callers must use the array's own size.
Value toArray(Context &context, const Value &argument, bool clip)
{
    switch (argument.kind()) {
    case Value::Array:
        return argument;
    case Value::Reference: {
        if (argument.areas().size() != 1)
            return Value::error(ErrorCode::Value);
        const Area area = clip ? context.clipToData(argument.areas().first()) : argument.areas().first();
        // Computed in 64 bits, as a whole sheet has more cells than an int can count. The limit of
        // 67108864 cells admits 64 full columns of 1048576 rows but not 65.
        const qint64 size = qint64(area.rows()) * area.columns();
        if (size > 64 * 1024 * 1024)
            return Value::error(ErrorCode::Num);
        // Starts out all blank, so a cell that the walk below does not visit stays blank.
        QVector<Value> cells = blankCells(int(size));
        const int columns = area.columns();
        context.forEachCell(area, [&](int row, int column, const Value &v) {
            // Cells are stored row by row from the area's corner: for A2:C4, cell B3 goes to 1 * 3
            // + 1 = 4.
            cells[(row - area.firstRow) * columns + (column - area.firstColumn)] = v;
            return true;
        });
        return Value::array(area.rows(), columns, std::move(cells));
    }
    default:
        return Value::array(1, 1, {argument});
    }
}

// Splits a condition such as ">=5" into operator and operand. Conditions about emptiness are
// stored in m_emptiness instead, because matches answers them without comparing. A number, boolean
// or error is taken as the operand without looking for an operator.
Criterion::Criterion(const Value &criterion, bool date1904) : m_date1904(date1904)
{
    switch (criterion.kind()) {
    case Value::Number:
    case Value::Boolean:
    case Value::Error:
        m_operand = criterion;
        return;
    case Value::Blank:
        m_operand = Value::text(QString());
        m_emptiness = Emptiness::EmptyOrEmptyText;
        return;
    case Value::Text:
        break;
    default:
        m_operand = Value::error(ErrorCode::Value);
        return;
    }
    QString text = criterion.asText();
    if (text.isEmpty()) {
        m_operand = Value::text(QString());
        m_emptiness = Emptiness::EmptyOrEmptyText;
        return;
    }
    // These two tell a blank cell from one holding empty text: "=" takes only the blank one, and
    // "<>" takes the one with empty text too.
    if (text == QLatin1String("=") || text == QLatin1String("<>")) {
        m_operator = text.size() == 1 ? Equal : NotEqual;
        m_operand = Value::text(QString());
        m_emptiness = text.size() == 1 ? Emptiness::EmptyOnly : Emptiness::NotEmpty;
        return;
    }
    // The two-character operators must be tried first, or "<=5" would be read as "<" with the
    // operand "=5".
    if (text.startsWith(QLatin1String("<="))) {
        m_operator = LessEqual;
        text = text.mid(2);
    } else if (text.startsWith(QLatin1String(">="))) {
        m_operator = GreaterEqual;
        text = text.mid(2);
    } else if (text.startsWith(QLatin1String("<>"))) {
        m_operator = NotEqual;
        text = text.mid(2);
    } else if (text.startsWith(QLatin1Char('<'))) {
        m_operator = Less;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1Char('>'))) {
        m_operator = Greater;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1Char('='))) {
        m_operator = Equal;
        text = text.mid(1);
    }
    double number = 0;
    ErrorCode code;
    if (text.isEmpty()) {
        m_operand = Value::text(QString());
    } else if (textToNumber(text, number, date1904)) {
        m_operand = Value::number(number);
    } else if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
        m_operand = Value::boolean(true);
    } else if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        m_operand = Value::boolean(false);
    } else if (errorFromText(text.toUpper(), code)) {
        m_operand = Value::error(code);
    } else {
        m_operand = Value::text(text);
        // Wildcards work only for equality; after "<" or ">" an asterisk is an ordinary character.
        // A "~" alone also turns matching on, since "~*" must find a literal asterisk.
        m_wildcard = (m_operator == Equal || m_operator == NotEqual)
            && (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('~')));
        m_pattern = text;
    }
}

// Emptiness is settled first, then the cell is compared if its kind fits the operand, and the
// operator is applied to that order last.
bool Criterion::matches(const Value &cell) const
{
    switch (m_emptiness) {
    case Emptiness::EmptyOrEmptyText:
        return cell.isBlank() || (cell.isText() && cell.asText().isEmpty());
    case Emptiness::EmptyOnly:
        return cell.isBlank();
    case Emptiness::NotEmpty:
        return !cell.isBlank();
    case Emptiness::None:
        break;
    }
    if (m_operand.isText() && m_operand.asText().isEmpty())
        return false; // "<" or ">=" with nothing after it
    bool same = false; // the cell and the operand are of one kind and can be ordered
    int order = 0;
    switch (m_operand.kind()) {
    case Value::Number:
        if (cell.isNumber()) {
            same = true;
        } else if (cell.isText() && (m_operator == Equal || m_operator == NotEqual)) {
            double number = 0;
            if (textToNumber(cell.asText(), number, m_date1904)) {
                same = true;
                order = compareValues(Value::number(number), m_operand);
                break;
            }
        }
        if (same)
            order = compareValues(cell, m_operand);
        break;
    case Value::Boolean:
        // Booleans meet only booleans here, so a TRUE cell does not match the number 1.
        if (cell.isBoolean()) {
            same = true;
            order = compareValues(cell, m_operand);
        }
        break;
    case Value::Error:
        if (cell.isError()) {
            same = true;
            order = cell.asError() == m_operand.asError() ? 0 : 1;
        }
        break;
    case Value::Text:
        if (cell.isText()) {
            same = true;
            // A match yields only 0 or 1, which is enough because wildcards are enabled for equal
            // and not equal alone.
            if (m_wildcard)
                order = wildcardMatch(m_pattern, cell.asText()) ? 0 : 1;
            else
                order = compareValues(cell, m_operand);
        }
        break;
    default:
        break;
    }
    // A cell of another kind differs from the operand but has no order to it. So "<>5" takes words
    // and blank cells, while "<5" takes neither.
    if (!same)
        return m_operator == NotEqual;
    switch (m_operator) {
    case Equal:
        return order == 0;
    case NotEqual:
        return order != 0;
    case Less:
        return order < 0;
    case LessEqual:
        return order <= 0;
    case Greater:
        return order > 0;
    case GreaterEqual:
        return order >= 0;
    }
    return false;
}

// The pattern must cover the whole text, and case is ignored by folding both sides. Finding a part
// inside a text needs "*" at both ends.
bool wildcardMatch(const QString &pattern, const QString &text)
{
    // Pattern tokens: a literal character, any one, or any run.
    struct Piece
    {
        enum { Literal, One, Run } kind;
        QChar c;
    };
    QVector<Piece> pieces;
    pieces.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // The tilde makes the next character literal, whatever it is, and disappears itself. At
        // the very end of the pattern it has nothing to protect and stands for itself.
        if (c == QLatin1Char('~') && i + 1 < pattern.size()) {
            pieces.append({Piece::Literal, pattern.at(++i).toCaseFolded()});
        } else if (c == QLatin1Char('*')) {
            // Neighbouring runs are merged, since "**" matches just what "*" does.
            if (pieces.isEmpty() || pieces.last().kind != Piece::Run)
                pieces.append({Piece::Run, QChar()});
        } else if (c == QLatin1Char('?')) {
            pieces.append({Piece::One, QChar()});
        } else {
            pieces.append({Piece::Literal, c.toCaseFolded()});
        }
    }
    const QString folded = text.toCaseFolded();
    // Greedy matching with one back-tracking point, the last run seen.
    int p = 0, t = 0, runPiece = -1, runText = 0;
    while (t < folded.size()) {
        if (p < pieces.size() && pieces[p].kind == Piece::Run) {
            // The run first takes no characters; runText remembers where its match would end.
            runPiece = p++;
            runText = t;
        } else if (p < pieces.size()
                   && (pieces[p].kind == Piece::One || pieces[p].c == folded.at(t))) {
            ++p;
            ++t;
        } else if (runPiece >= 0) {
            // On a mismatch the last run takes one more character and matching resumes behind it.
            // With "a*bc" and "abxbc" the run starts empty, "c" fails at "x", and after the run
            // has grown to "bx" the rest "bc" fits. Earlier runs need no retry, as they already
            // left the most text for what follows.
            p = runPiece + 1;
            t = ++runText;
        } else {
            return false;
        }
    }
    // Runs left over at the end match nothing, so "abc*" accepts "abc"; any other piece left means
    // the text was too short.
    while (p < pieces.size() && pieces[p].kind == Piece::Run)
        ++p;
    return p == pieces.size();
}

// The time of day is dropped by rounding down. Serial 60, the 29 February 1900 that the 1900
// system counts, has no real date: it gives 28 February with `leapDay` set, so that a caller can
// tell it from serial 59.
bool serialToDate(double serial, bool date1904, QDate &date, bool *leapDay)
{
    if (leapDay)
        *leapDay = false;
    if (!std::isfinite(serial) || serial < 0)
        return false;
    const qint64 days = qint64(std::floor(serial));
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        date = QDate(1900, 2, 28);
        if (leapDay)
            *leapDay = true;
    } else if (days < 60) {
        // The two starting days differ by one to step over serial 60: 59 gives 28 February 1900
        // and 61 gives 1 March.
        date = QDate(1899, 12, 31).addDays(days);
    } else {
        date = QDate(1899, 12, 30).addDays(days);
    }
    return date.isValid() && date.year() <= 9999;
}

// The reverse of serialToDate for real dates: 28 February 1900 is 59 and 1 March is 61, so no date
// gives 60. Dates before the start of the system come out negative, which textToNumber refuses.
double dateToSerial(const QDate &date, bool date1904)
{
    if (date1904)
        return double(QDate(1904, 1, 1).daysTo(date));
    if (date < QDate(1900, 3, 1))
        return double(QDate(1899, 12, 31).daysTo(date));
    return double(QDate(1899, 12, 30).daysTo(date));
}

} // namespace Formula

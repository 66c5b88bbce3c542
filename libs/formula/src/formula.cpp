#include "formulaevaluator.h"

#include <xlsxcellreference.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace Formula {

namespace {

constexpr int maxDepth = 64;

// Set while computing when a function or a name the evaluator does not know was met: the result is then not the
// formula's own. Each evaluateFormula keeps its own record and hands it back.
thread_local bool unknownMet = false;

QString errorText(const char *text)
{
    return QString::fromLatin1(text);
}

bool isError(const QVariant &value)
{
    return value.userType() == QMetaType::QString && value.toString().startsWith(QLatin1Char('#'))
        && value.toString().size() <= 8 && value.toString() != QLatin1String("#");
}

// TRIM as the suites define it: spaces (U+0020 only) go from both ends and runs of them inside become one; line
// breaks, tabs and other blanks stay.
QString trimSpaces(const QString &text)
{
    QString trimmed;
    trimmed.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            space = !trimmed.isEmpty();
            continue;
        }
        if (space)
            trimmed += QLatin1Char(' ');
        space = false;
        trimmed += c;
    }
    return trimmed;
}

enum class Rounding { Nearest, Up, Down };

// ROUND, ROUNDUP and ROUNDDOWN: decimal rounding of the number as the suites hold it (15 significant digits), so
// 2.675 rounds as written; halves and ROUNDUP go away from zero, ROUNDDOWN toward it.
double roundDecimal(double x, double places, Rounding mode)
{
    if (x == 0 || !std::isfinite(x) || !std::isfinite(places))
        return x;
    const int digits = int(std::trunc(std::max(-400.0, std::min(400.0, places))));
    char written[40];
    std::snprintf(written, sizeof written, "%.14e", std::fabs(x)); // d.dddddddddddddde+XX
    char significant[16];
    significant[0] = written[0];
    std::memcpy(significant + 1, written + 2, 14);
    significant[15] = 0;
    const int exponent = std::atoi(std::strchr(written, 'e') + 1);
    const int keep = exponent + 1 + digits; // significant digits that stay
    if (keep >= 15)
        return x;
    qint64 kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + (significant[i] - '0');
    bool up = false;
    if (mode == Rounding::Nearest)
        up = keep >= 0 && significant[keep] >= '5';
    else if (mode == Rounding::Up)
        up = std::strspn(significant + std::max(keep, 0), "0") < size_t(15 - std::max(keep, 0));
    if (up)
        ++kept;
    const double magnitude = std::strtod(QByteArray::number(kept).append('e').append(QByteArray::number(-digits)).constData(), nullptr);
    return magnitude == 0 ? 0.0 : (x < 0 ? -magnitude : magnitude);
}

// How the suites order values of different kinds in a comparison: numbers, then texts, then logical values.
int kindRank(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return 1;
    case QMetaType::Bool:
        return 2;
    default:
        return 0;
    }
}

// A text the suites read as a number in arithmetic: a time ("15:43", "8:05:30 PM"), a date ("2024-3-5",
// "2024/3/5", with a time after it), a percentage ("50%").
bool textAsNumber(const QString &text, double &result)
{
    static const QRegularExpression time(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}(?:\\.\\d+)?))?(?:\\s*([AaPp])[Mm])?$"));
    static const QRegularExpression date(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:\\s+(.+))?$"));
    const auto timeOf = [](const QString &part, double &fraction) {
        const QRegularExpressionMatch m = time.match(part);
        if (!m.hasMatch())
            return false;
        int hours = m.captured(1).toInt();
        const int minutes = m.captured(2).toInt();
        const double seconds = m.captured(3).toDouble();
        if (!m.captured(4).isEmpty()) {
            if (hours < 1 || hours > 12)
                return false;
            hours = hours % 12 + (m.captured(4).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0 ? 12 : 0);
        }
        if (minutes > 59 || seconds >= 60)
            return false;
        fraction = (hours * 3600 + minutes * 60 + seconds) / 86400.0;
        return true;
    };
    if (timeOf(text, result))
        return true;
    const QRegularExpressionMatch m = date.match(text);
    if (m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        double fraction = 0;
        if (!day.isValid() || (!m.captured(4).isEmpty() && !timeOf(m.captured(4), fraction)))
            return false;
        result = dateToSerial(QDateTime(day, QTime(0, 0))) + fraction;
        return true;
    }
    if (text.endsWith(QLatin1Char('%'))) {
        bool ok = false;
        result = text.chopped(1).trimmed().toDouble(&ok) / 100;
        return ok;
    }
    return false;
}

struct Token
{
    enum Kind { End, Number, Text, Name, Reference, Area, Operator, Open, Close, Comma, Error } kind = End;
    QString text;
    double number = 0;
};

// The scanners below read one token's text at `at` in place; each gives the length it spans (0 for none).

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Rows, numbers and sheet names take the digits 0 to 9 only.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What may go on a plain sheet name after its first character, and what may not follow a whole column or row.
bool isNamePart(QChar c)
{
    return c.isLetter() || isAsciiDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// A sheet before a reference: a quoted name ('My sheet', quotes doubled inside) or a plain one (a letter or "_",
// then letters, digits, "_" and "."), with its "!".
int sheetPrefixLength(const QString &source, int at)
{
    const int n = source.size();
    int i = at;
    if (i < n && source.at(i) == QLatin1Char('\'')) {
        ++i;
        const int first = i;
        while (i < n) {
            if (source.at(i) != QLatin1Char('\'')) {
                ++i;
            } else if (i + 1 < n && source.at(i + 1) == QLatin1Char('\'')) {
                i += 2;
            } else {
                break;
            }
        }
        if (i == first || i >= n || i + 1 >= n || source.at(i + 1) != QLatin1Char('!'))
            return 0;
        return i + 2 - at;
    }
    if (i >= n || !(source.at(i).isLetter() || source.at(i) == QLatin1Char('_')))
        return 0;
    ++i;
    while (i < n && isNamePart(source.at(i)))
        ++i;
    return i < n && source.at(i) == QLatin1Char('!') ? i + 1 - at : 0;
}

// Up to three column letters, with the "$" before them: the length, 0 without a letter.
int columnLength(const QString &source, int at)
{
    const int n = source.size();
    int i = at < n && source.at(at) == QLatin1Char('$') ? at + 1 : at;
    const int first = i;
    while (i < n && i - first < 3 && isAsciiLetter(source.at(i)))
        ++i;
    return i == first ? 0 : i - at;
}

// Digits with the "$" before them: the length, 0 without a digit.
int rowLength(const QString &source, int at)
{
    const int n = source.size();
    int i = at < n && source.at(at) == QLatin1Char('$') ? at + 1 : at;
    const int first = i;
    while (i < n && isAsciiDigit(source.at(i)))
        ++i;
    return i == first ? 0 : i - at;
}

// The length `scan` finds after a sheet prefix at `at`, with the prefix; else the length it finds at `at`.
template<typename Scan>
int withOptionalSheet(const QString &source, int at, Scan scan)
{
    if (const int prefix = sheetPrefixLength(source, at)) {
        if (const int length = scan(at + prefix))
            return prefix + length;
    }
    return scan(at);
}

// A cell reference ("B7", "$B$7", "Sheet2!B7", "'My sheet'!B7"), the sheet being optional.
int referenceLength(const QString &source, int at)
{
    const auto cell = [&source](int from) {
        const int letters = columnLength(source, from);
        if (letters == 0)
            return 0;
        const int digits = rowLength(source, from + letters);
        return digits == 0 ? 0 : letters + digits;
    };
    return withOptionalSheet(source, at, cell);
}

// Whole columns ("A:A", "$B:$D") and whole rows ("1:3"), the sheet being optional; the text after them must not
// go on as a name or a call.
int areaLength(const QString &source, int at)
{
    const int n = source.size();
    const auto lines = [&](int from) {
        for (const auto part : {columnLength, rowLength}) {
            const int first = part(source, from);
            if (first == 0 || from + first >= n || source.at(from + first) != QLatin1Char(':'))
                continue;
            const int second = part(source, from + first + 1);
            if (second == 0)
                continue;
            const int end = from + first + 1 + second;
            if (end < n && (isNamePart(source.at(end)) || source.at(end) == QLatin1Char('(')))
                continue;
            return end - from;
        }
        return 0;
    };
    return withOptionalSheet(source, at, lines);
}

// A number: digits, a point, digits, then an exponent when digits follow its sign.
int numberLength(const QString &source, int at)
{
    const int n = source.size();
    int i = at;
    while (i < n && isAsciiDigit(source.at(i)))
        ++i;
    if (i < n && source.at(i) == QLatin1Char('.'))
        ++i;
    while (i < n && isAsciiDigit(source.at(i)))
        ++i;
    if (i < n && (source.at(i) == QLatin1Char('e') || source.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (source.at(j) == QLatin1Char('+') || source.at(j) == QLatin1Char('-')))
            ++j;
        const int digits = j;
        while (j < n && isAsciiDigit(source.at(j)))
            ++j;
        if (j > digits)
            i = j;
    }
    return i - at;
}

// An error value written in the formula ("#N/A", "#DIV/0!"...).
int errorLength(const QString &source, int at)
{
    static const char *const errors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    const QStringRef rest = source.midRef(at);
    for (const char *error : errors) {
        if (rest.startsWith(QLatin1String(error)))
            return int(qstrlen(error));
    }
    return 0;
}

// Splits a formula into tokens; false on a character that belongs to no token.
bool tokenize(const QString &source, QVector<Token> &tokens)
{
    int i = 0;
    const int n = source.size();
    while (i < n) {
        const QChar c = source.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token token;
        const int whole =
            c.isLetterOrNumber() || c == QLatin1Char('$') || c == QLatin1Char('\'') || c == QLatin1Char('_')
            ? areaLength(source, i)
            : 0;
        if (whole > 0) {
            token.kind = Token::Area;
            token.text = source.mid(i, whole);
            i += whole;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && source.at(i + 1).isDigit())) {
            // Digits of other scripts (a full-width "１") make no number.
            const int length = numberLength(source, i);
            if (length == 0)
                return false;
            token.kind = Token::Number;
            token.number = source.midRef(i, length).toDouble();
            i += length;
        } else if (c == QLatin1Char('"')) {
            QString text;
            ++i;
            while (true) {
                if (i >= n)
                    return false;
                if (source.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && source.at(i + 1) == QLatin1Char('"')) {
                        text += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += source.at(i++);
            }
            token.kind = Token::Text;
            token.text = text;
        } else if (c == QLatin1Char('#')) {
            const int length = errorLength(source, i);
            if (length == 0)
                return false;
            token.kind = Token::Error;
            token.text = source.mid(i, length);
            i += length;
        } else if (c == QLatin1Char('(')) {
            token.kind = Token::Open;
            ++i;
        } else if (c == QLatin1Char(')')) {
            token.kind = Token::Close;
            ++i;
        } else if (c == QLatin1Char(',')) {
            token.kind = Token::Comma;
            ++i;
        } else if (QLatin1String("+-*/^&%:").contains(c)) {
            token.kind = Token::Operator;
            token.text = c;
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            token.kind = Token::Operator;
            token.text = c;
            ++i;
            if (i < n && c != QLatin1Char('=')
                && (source.at(i) == QLatin1Char('=') || (c == QLatin1Char('<') && source.at(i) == QLatin1Char('>'))))
                token.text += source.at(i++);
        } else if (const int prefix = sheetPrefixLength(source, i);
                   prefix > 0 && source.midRef(i + prefix).startsWith(QLatin1String("#REF!"))) {
            // Cells of another sheet that were deleted.
            token.kind = Token::Error;
            token.text = QStringLiteral("#REF!");
            i += prefix + 5;
        } else {
            const int length = referenceLength(source, i);
            const int after = i + length;
            if (length > 0 && (after >= n || !(source.at(after).isLetterOrNumber() || source.at(after) == '(' ||
                                                source.at(after) == '_'))) {
                token.kind = Token::Reference;
                token.text = source.mid(i, length);
                i = after;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                int end = i;
                while (end < n && (source.at(end).isLetterOrNumber() || source.at(end) == '_' || source.at(end) == '.'))
                    ++end;
                token.kind = Token::Name;
                token.text = source.mid(i, end - i);
                i = end;
            } else {
                return false;
            }
        }
        tokens.append(token);
    }
    tokens.append(Token());
    return true;
}

// A value while computing: a single value, or the cells of a range.
struct Value
{
    QVariant single;
    bool isRange = false;
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    const Xlsx::Worksheet *sheet = nullptr;
    QVector<const Xlsx::Worksheet *> sheets = QVector<const Xlsx::Worksheet *>(); // a reference across sheets ('Sheet2:Sheet3'!A1): each of them
};

class Evaluator
{
public:
    Evaluator(const QVector<Token> &tokens, const Xlsx::Worksheet *sheet, int row, int column, int depth,
              bool keepStored)
        : tokens(tokens), sheet(sheet), row(row), column(column), depth(depth), keepStored(keepStored)
    {
    }

    bool failed = false;

    QVariant run()
    {
        const Value value = comparison();
        if (tokens.at(position).kind != Token::End)
            failed = true;
        return scalar(value);
    }

private:
    const QVector<Token> &tokens;
    const Xlsx::Worksheet *sheet;
    int row;
    int column;
    int depth;
    bool keepStored;
    int position = 0;

    const Token &peek() const { return tokens.at(position); }
    bool takeOperator(const char *text)
    {
        if (peek().kind == Token::Operator && peek().text == QLatin1String(text)) {
            ++position;
            return true;
        }
        return false;
    }

    QVariant cell(const Xlsx::Worksheet *from, int r, int c) const
    {
        return cellValue(from, r, c, depth + 1, false, keepStored);
    }

    // A range used where one value is wanted gives its cell in this formula's row or column, else #VALUE!.
    QVariant scalar(const Value &value) const
    {
        if (!value.isRange)
            return value.single;
        if (value.sheets.size() > 1)
            return errorText("#VALUE!");
        if (value.firstRow == value.lastRow && value.firstColumn == value.lastColumn)
            return cell(value.sheet, value.firstRow, value.firstColumn);
        if (value.firstColumn == value.lastColumn && row >= value.firstRow && row <= value.lastRow)
            return cell(value.sheet, row, value.firstColumn);
        if (value.firstRow == value.lastRow && column >= value.firstColumn && column <= value.lastColumn)
            return cell(value.sheet, value.firstRow, column);
        return errorText("#VALUE!");
    }

    static bool number(const QVariant &value, double &result, QVariant &error)
    {
        if (isError(value)) {
            error = value;
            return false;
        }
        switch (value.userType()) {
        case QMetaType::UnknownType:
            result = 0;
            return true;
        case QMetaType::Bool:
            result = value.toBool() ? 1 : 0;
            return true;
        case QMetaType::QString: {
            bool ok = false;
            result = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                ok = textAsNumber(value.toString().trimmed(), result);
            if (!ok)
                error = errorText("#VALUE!");
            return ok;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime:
            result = dateToSerial(value);
            return true;
        default:
            result = value.toDouble();
            return true;
        }
    }

    static QString text(const QVariant &value)
    {
        if (value.userType() == QMetaType::Double)
            return generalNumberText(value.toDouble());
        if (value.userType() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return value.toString();
    }

    Value comparison()
    {
        Value left = concatenation();
        static const char *const operators[] = {"=", "<>", "<=", ">=", "<", ">"};
        for (;;) {
            const char *found = nullptr;
            for (const char *op : operators) {
                if (takeOperator(op)) {
                    found = op;
                    break;
                }
            }
            if (!found)
                return left;
            const QVariant a = scalar(left);
            const QVariant b = scalar(concatenation());
            if (isError(a) || isError(b)) {
                left = Value{isError(a) ? a : b};
                continue;
            }
            int order = 0;
            // A blank cell compares as the empty text, 0 or FALSE, whichever the other side is.
            const QVariant blankAs = b.userType() == QMetaType::QString ? QVariant(QString())
                : b.userType() == QMetaType::Bool                      ? QVariant(false)
                                                                        : QVariant(0.0);
            const QVariant x0 = a.isValid() ? a : blankAs;
            const QVariant y0 = b.isValid() ? b : (x0.userType() == QMetaType::QString ? QVariant(QString())
                                                   : x0.userType() == QMetaType::Bool  ? QVariant(false)
                                                                                       : QVariant(0.0));
            const int aRank = kindRank(x0), bRank = kindRank(y0);
            if (aRank != bRank) {
                order = aRank < bRank ? -1 : 1;
            } else if (aRank == 1) {
                order = x0.toString().compare(y0.toString(), Qt::CaseInsensitive);
            } else {
                double x = 0, y = 0;
                QVariant error;
                number(x0, x, error);
                number(y0, y, error);
                order = x < y ? -1 : (x > y ? 1 : 0);
            }
            const QString op = QString::fromLatin1(found);
            const bool result = op == "=" ? order == 0 : op == "<>" ? order != 0 : op == "<=" ? order <= 0
                : op == ">=" ? order >= 0 : op == "<" ? order < 0 : order > 0;
            left = Value{result};
        }
    }

    Value concatenation()
    {
        Value left = additive();
        while (takeOperator("&")) {
            const QVariant a = scalar(left), b = scalar(additive());
            left = Value{isError(a) ? a : isError(b) ? b : QVariant(text(a) + text(b))};
        }
        return left;
    }

    template<typename Next, typename Apply>
    Value binary(Next next, const char *op1, const char *op2, Apply apply)
    {
        Value left = (this->*next)();
        for (;;) {
            const bool first = takeOperator(op1);
            if (!first && !(op2 && takeOperator(op2)))
                return left;
            const QVariant a = scalar(left), b = scalar((this->*next)());
            double x = 0, y = 0;
            QVariant error;
            if (!number(a, x, error) || !number(b, y, error))
                left = Value{error};
            else
                left = Value{apply(first, x, y)};
        }
    }

    Value additive()
    {
        return binary(&Evaluator::multiplicative, "+", "-",
                      [](bool plus, double x, double y) { return QVariant(plus ? x + y : x - y); });
    }

    Value multiplicative()
    {
        return binary(&Evaluator::power, "*", "/", [](bool times, double x, double y) {
            if (!times && y == 0)
                return QVariant(errorText("#DIV/0!"));
            return QVariant(times ? x * y : x / y);
        });
    }

    Value power()
    {
        return binary(&Evaluator::unary, "^", nullptr, [](bool, double x, double y) {
            const double r = std::pow(x, y);
            return std::isfinite(r) ? QVariant(r) : QVariant(errorText("#NUM!"));
        });
    }

    Value unary()
    {
        if (takeOperator("-")) {
            double x = 0;
            QVariant error;
            if (!number(scalar(unary()), x, error))
                return Value{error};
            return Value{-x};
        }
        if (takeOperator("+"))
            return unary();
        Value value = primary();
        while (takeOperator("%")) {
            double x = 0;
            QVariant error;
            value = number(scalar(value), x, error) ? Value{x / 100} : Value{error};
        }
        return value;
    }

    // The sheets from one to another of a span "First:Last", in workbook order; the first of them, or null.
    const Xlsx::Worksheet *sheetSpan(const QString &name, QVector<const Xlsx::Worksheet *> &span) const
    {
        const int colon = name.indexOf(QLatin1Char(':'));
        const Xlsx::Workbook *book = sheet ? sheet->workbook() : nullptr;
        if (colon <= 0 || !book)
            return nullptr;
        int first = -1, last = -1;
        for (int i = 0; i < book->sheetCount(); ++i) {
            if (book->sheet(i)->sheetName() == name.left(colon))
                first = i;
            if (book->sheet(i)->sheetName() == name.mid(colon + 1))
                last = i;
        }
        if (first < 0 || last < 0)
            return nullptr;
        for (int i = std::min(first, last); i <= std::max(first, last); ++i) {
            if (const auto *each = dynamic_cast<const Xlsx::Worksheet *>(book->sheet(i)))
                span.append(each);
        }
        return span.isEmpty() ? nullptr : span.first();
    }

    Value reference(const QString &text)
    {
        QVector<const Xlsx::Worksheet *> span;
        QString address = text;
        const Xlsx::Worksheet *target = sheet;
        const int bang = text.lastIndexOf(QLatin1Char('!'));
        if (bang >= 0) {
            QString name = text.left(bang);
            if (name.startsWith(QLatin1Char('\'')))
                name = name.mid(1, name.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            target = sheet && sheet->workbook() ? dynamic_cast<const Xlsx::Worksheet *>(sheet->workbook()->sheet(name))
                                                : nullptr;
            address = text.mid(bang + 1);
            if (!target)
                target = sheetSpan(name, span);
        }
        Value value;
        value.sheets = span;
        address.remove(QLatin1Char('$'));
        int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
        const int colon = address.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            const Xlsx::CellReference ref(address);
            firstRow = lastRow = ref.row();
            firstColumn = lastColumn = ref.column();
            // A cell off the sheet (E0, XFE1) makes no formula.
            if (!ref.isValid())
                failed = true;
        } else if (address.at(0).isDigit()) {
            bool ok1 = false, ok2 = false;
            firstRow = address.left(colon).toInt(&ok1);
            lastRow = address.mid(colon + 1).toInt(&ok2);
            firstColumn = 1;
            lastColumn = Xlsx::MaxColumns;
            if (!ok1 || !ok2 || std::min(firstRow, lastRow) < 1 || std::max(firstRow, lastRow) > Xlsx::MaxRows)
                failed = true;
        } else {
            firstColumn = Xlsx::CellReference::columnNumber(address.left(colon));
            lastColumn = Xlsx::CellReference::columnNumber(address.mid(colon + 1));
            firstRow = 1;
            lastRow = Xlsx::MaxRows;
            if (firstColumn < 1 || lastColumn < 1 || std::max(firstColumn, lastColumn) > Xlsx::MaxColumns)
                failed = true;
        }
        if (failed || !target) {
            value.single = errorText("#REF!");
            return value;
        }
        value.isRange = true;
        value.sheet = target;
        value.firstRow = std::min(firstRow, lastRow);
        value.lastRow = std::max(firstRow, lastRow);
        value.firstColumn = std::min(firstColumn, lastColumn);
        value.lastColumn = std::max(firstColumn, lastColumn);
        return value;
    }

    Value primary()
    {
        const Token token = peek();
        ++position;
        switch (token.kind) {
        case Token::Number:
            return Value{token.number};
        case Token::Text:
            return Value{token.text};
        case Token::Error:
            return Value{token.text};
        case Token::Open: {
            const Value inner = comparison();
            if (peek().kind != Token::Close)
                failed = true;
            else
                ++position;
            return inner;
        }
        case Token::Area:
            return reference(token.text);
        case Token::Reference: {
            Value value = reference(token.text);
            if (takeOperator(":")) {
                if (peek().kind != Token::Reference) {
                    failed = true;
                    return value;
                }
                const Value end = reference(peek().text);
                ++position;
                if (!value.isRange || !end.isRange) 
                    return Value{errorText("#REF!")};
                value.firstRow = std::min(value.firstRow, end.firstRow);
                value.lastRow = std::max(value.lastRow, end.lastRow);
                value.firstColumn = std::min(value.firstColumn, end.firstColumn);
                value.lastColumn = std::max(value.lastColumn, end.lastColumn);
            }
            return value;
        }
        case Token::Name: {
            if (peek().kind == Token::Open) {
                ++position;
                QVector<Value> args;
                if (peek().kind != Token::Close) {
                    for (;;) {
                        args.append(comparison());
                        if (peek().kind != Token::Comma)
                            break;
                        ++position;
                    }
                }
                if (peek().kind != Token::Close) {
                    failed = true;
                    return Value{};
                }
                ++position;
                return Value{call(token.text.toUpper(), args)};
            }
            if (token.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                return Value{true};
            if (token.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                return Value{false};
            // A defined name or a name of another program: not computed here.
            unknownMet = true;
            return Value{errorText("#NAME?")};
        }
        default:
            failed = true;
            return Value{};
        }
    }

    // Every value of the arguments, ranges cell by cell; `fromRange` tells the two apart, as the suites' functions
    // count text in a range differently from text given directly.
    template<typename Visit>
    void eachValue(const QVector<Value> &args, Visit visit) const
    {
        for (const Value &arg : args) {
            if (!arg.isRange) {
                visit(arg.single, false);
                continue;
            }
            for (const Xlsx::Worksheet *from : arg.sheets.size() > 1 ? arg.sheets : QVector<const Xlsx::Worksheet *>{arg.sheet}) {
                // Beyond the used area every cell is blank: whole columns and rows cost only what the sheet holds.
                const Xlsx::CellRange used = from ? from->dimension() : Xlsx::CellRange();
                if (!used.isValid())
                    continue;
                const int lastRow = std::min(arg.lastRow, used.lastRow()), lastColumn = std::min(arg.lastColumn, used.lastColumn());
                for (int r = std::max(arg.firstRow, used.firstRow()); r <= lastRow; ++r)
                    for (int c = std::max(arg.firstColumn, used.firstColumn()); c <= lastColumn; ++c)
                        visit(cell(from, r, c), true);
            }
        }
    }

    QVariant aggregate(const QString &name, const QVector<Value> &args) const
    {
        double sum = 0, product = 1, count = 0, countAll = 0;
        double low = std::numeric_limits<double>::infinity(), high = -low;
        QVariant error;
        eachValue(args, [&](const QVariant &value, bool fromRange) {
            if (!error.isNull())
                return;
            if (value.isValid() && !(value.userType() == QMetaType::QString && value.toString().isEmpty() && fromRange))
                ++countAll;
            if (isError(value)) {
                if (name != QLatin1String("COUNT") && name != QLatin1String("COUNTA"))
                    error = value;
                return;
            }
            double x = 0;
            QVariant ignored;
            const bool text = value.userType() == QMetaType::QString, flag = value.userType() == QMetaType::Bool;
            if (!value.isValid() || (fromRange && (text || flag)))
                return;
            if (!number(value, x, ignored)) {
                if (name != QLatin1String("COUNT"))
                    error = ignored;
                return;
            }
            sum += x;
            product *= x;
            low = std::min(low, x);
            high = std::max(high, x);
            ++count;
        });
        if (name == QLatin1String("COUNT"))
            return count;
        if (name == QLatin1String("COUNTA"))
            return countAll;
        if (!error.isNull())
            return error;
        if (name == QLatin1String("SUM"))
            return sum;
        if (name == QLatin1String("PRODUCT"))
            return count ? product : 0.0;
        if (name == QLatin1String("AVERAGE"))
            return count ? QVariant(sum / count) : QVariant(errorText("#DIV/0!"));
        if (name == QLatin1String("MIN"))
            return count ? low : 0.0;
        return count ? high : 0.0;
    }

    QVariant call(const QString &name, const QVector<Value> &args)
    {
        static const QStringList aggregates = {"SUM", "PRODUCT", "AVERAGE", "MIN", "MAX", "COUNT", "COUNTA"};
        if (aggregates.contains(name))
            return aggregate(name, args);
        auto arg = [&](int i) { return i < args.size() ? scalar(args.at(i)) : QVariant(); };
        auto numberArg = [&](int i, double &x, QVariant &error) { return number(arg(i), x, error); };
        QVariant error;
        double x = 0, y = 0;
        if (name == QLatin1String("ROW") || name == QLatin1String("COLUMN")) {
            const bool rows = name == QLatin1String("ROW");
            if (args.isEmpty())
                return double(rows ? row : column);
            if (!args.at(0).isRange)
                return errorText("#VALUE!");
            return double(rows ? args.at(0).firstRow : args.at(0).firstColumn);
        }
        if (name == QLatin1String("IF")) {
            const QVariant condition = arg(0);
            if (isError(condition))
                return condition;
            if (!numberArg(0, x, error))
                return error;
            return x != 0 ? (args.size() > 1 ? arg(1) : QVariant(true)) : (args.size() > 2 ? arg(2) : QVariant(false));
        }
        if (name == QLatin1String("IFERROR"))
            return isError(arg(0)) ? arg(1) : arg(0);
        if (name == QLatin1String("AND") || name == QLatin1String("OR")) {
            bool all = true, any = false;
            eachValue(args, [&](const QVariant &value, bool) {
                double v = 0;
                QVariant ignored;
                if (!value.isValid() || value.userType() == QMetaType::QString)
                    return;
                number(value, v, ignored);
                all = all && v != 0;
                any = any || v != 0;
            });
            return name == QLatin1String("AND") ? all : any;
        }
        if (name == QLatin1String("NOT"))
            return numberArg(0, x, error) ? QVariant(x == 0) : error;
        if (name == QLatin1String("ABS") || name == QLatin1String("INT") || name == QLatin1String("SQRT")) {
            if (!numberArg(0, x, error))
                return error;
            if (name == QLatin1String("ABS"))
                return std::fabs(x);
            if (name == QLatin1String("INT"))
                return std::floor(x);
            return x < 0 ? QVariant(errorText("#NUM!")) : QVariant(std::sqrt(x));
        }
        if (name == QLatin1String("ROUND") || name == QLatin1String("ROUNDUP") || name == QLatin1String("ROUNDDOWN")) {
            if (!numberArg(0, x, error) || !numberArg(1, y, error))
                return error;
            return roundDecimal(x, y, name == QLatin1String("ROUND") ? Rounding::Nearest
                                      : name == QLatin1String("ROUNDUP") ? Rounding::Up
                                                                         : Rounding::Down);
        }
        if (name == QLatin1String("MOD")) {
            if (!numberArg(0, x, error) || !numberArg(1, y, error))
                return error;
            if (y == 0)
                return errorText("#DIV/0!");
            return x - y * std::floor(x / y);
        }
        if (name == QLatin1String("POWER")) {
            if (!numberArg(0, x, error) || !numberArg(1, y, error))
                return error;
            return std::pow(x, y);
        }
        if (name == QLatin1String("LEN"))
            return isError(arg(0)) ? arg(0) : QVariant(double(text(arg(0)).size()));
        if (name == QLatin1String("TRIM"))
            return isError(arg(0)) ? arg(0) : QVariant(trimSpaces(text(arg(0))));
        if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER"))
            return isError(arg(0)) ? arg(0)
                                   : QVariant(name == QLatin1String("UPPER") ? text(arg(0)).toUpper() : text(arg(0)).toLower());
        if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT")) {
            // Lengths count UTF-16 code units, as the suites count them (a character beyond the BMP is two).
            x = 1;
            if (args.size() > 1 && !numberArg(1, x, error))
                return error;
            if (isError(arg(0)))
                return arg(0);
            if (x < 0)
                return errorText("#VALUE!");
            const QString s = text(arg(0));
            const int count = x >= s.size() ? s.size() : int(x);
            return name == QLatin1String("LEFT") ? s.left(count) : s.right(count);
        }
        if (name == QLatin1String("MID")) {
            if (!numberArg(1, x, error) || !numberArg(2, y, error))
                return error;
            if (isError(arg(0)))
                return arg(0);
            if (x < 1 || y < 0)
                return errorText("#VALUE!");
            const QString s = text(arg(0));
            if (x > s.size())
                return QString();
            const int start = int(x) - 1;
            return s.mid(start, y >= s.size() - start ? -1 : int(y));
        }
        if (name == QLatin1String("CONCATENATE")) {
            QString joined;
            for (int i = 0; i < args.size(); ++i) {
                if (isError(arg(i)))
                    return arg(i);
                joined += text(arg(i));
            }
            return joined;
        }
        // A function of the suites this evaluator does not know: the result is theirs to compute.
        unknownMet = true;
        return errorText("#NAME?");
    }
};

QString stripEquals(const QString &formula)
{
    const QString trimmed = formula.trimmed();
    return trimmed.startsWith(QLatin1Char('=')) ? trimmed.mid(1) : trimmed;
}

} // namespace

QVariant evaluateFormula(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column, int depth,
                         bool *unknown, bool keepStored)
{
    if (unknown)
        *unknown = false;
    if (depth > maxDepth)
        return errorText("#REF!");
    QVector<Token> tokens;
    if (!tokenize(stripEquals(formula), tokens) || tokens.size() < 2)
        return QVariant();
    const bool outer = unknownMet;
    unknownMet = false;
    Evaluator evaluator(tokens, sheet, row, column, depth, keepStored);
    const QVariant result = evaluator.run();
    if (unknown)
        *unknown = unknownMet;
    unknownMet = outer;
    if (evaluator.failed)
        return QVariant();
    return result.isValid() ? result : QVariant(0.0);
}

void noteUnknownResult()
{
    unknownMet = true;
}

bool isValidFormula(const QString &formula)
{
    return evaluateFormula(formula, nullptr, 1, 1, 0).isValid();
}

QVariant formulaResult(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column)
{
    bool unknown = false;
    const QVariant result = evaluateFormula(formula, sheet, row, column, 0, &unknown);
    return unknown ? QVariant() : result;
}

namespace {

// Rewrites every cell reference outside quoted text by `move` (row, column, row absolute, column absolute) ->
// (row, column); a result off the sheet becomes #REF!.
QString rewriteReferences(const QString &formula,
                          const std::function<QPair<int, int>(int, int, bool, bool)> &move)
{
    static const QRegularExpression cellReference(
        QStringLiteral("(?<![\\w.$\\p{L}])(\\$?)([A-Za-z]{1,3})(\\$?)(\\d+)(?![\\w(\\p{L}])"));
    QString result;
    // Text in double quotes stays as it is.
    const QStringList parts = formula.split(QLatin1Char('"'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += QLatin1Char('"');
        if (i % 2 == 1) {
            result += parts.at(i);
            continue;
        }
        const QString &part = parts.at(i);
        QString moved;
        int last = 0;
        auto it = cellReference.globalMatch(part);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            moved += part.midRef(last, match.capturedStart() - last);
            last = match.capturedEnd();
            const int column = Xlsx::CellReference::columnNumber(match.captured(2));
            if (column == 0) {
                moved += match.captured(0);
                continue;
            }
            const QPair<int, int> to = move(match.captured(4).toInt(), column, !match.captured(3).isEmpty(),
                                            !match.captured(1).isEmpty());
            if (to.first < 1 || to.first > Xlsx::MaxRows || to.second < 1 || to.second > Xlsx::MaxColumns) {
                moved += QStringLiteral("#REF!");
                continue;
            }
            moved += match.captured(1) + Xlsx::CellReference::columnName(to.second) + match.captured(3)
                + QString::number(to.first);
        }
        moved += part.midRef(last);
        result += moved;
    }
    return result;
}

} // namespace

QString shiftFormula(const QString &formula, int rows, int columns)
{
    if (rows == 0 && columns == 0)
        return formula;
    return rewriteReferences(formula, [rows, columns](int row, int column, bool rowFixed, bool columnFixed) {
        return qMakePair(rowFixed ? row : row + rows, columnFixed ? column : column + columns);
    });
}

QString transposeFormula(const QString &formula, int fromRow, int fromColumn, int toRow, int toColumn)
{
    return rewriteReferences(formula, [=](int row, int column, bool rowFixed, bool columnFixed) {
        if (!rowFixed && !columnFixed)
            return qMakePair(toRow + (column - fromColumn), toColumn + (row - fromRow));
        return qMakePair(rowFixed ? row : row + toRow - fromRow, columnFixed ? column : column + toColumn - fromColumn);
    });
}

} // namespace Formula

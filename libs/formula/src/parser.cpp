/*
 * Turns the text of a spreadsheet formula into a tree of nodes, and separately lists where the
 * cell references stand in such a text. Compiling cuts the text into tokens, builds a cache key
 * from them, and parses them by recursive descent when the cache has no tree under that key.
 * Relative references are stored as offsets from the formula's own cell, in the key as in the
 * tree, so a formula filled down a column shares one tree. Tokens and nodes live in flat vectors;
 * nodes refer to their children by index. Text that cannot be read or parsed gives a null result.
 * The cache is shared by the callers in the process and guarded by a mutex, while lexing and
 * parsing work on local data.
 */
#include "parser.h"

#include <xlsxcellreference.h>

#include <QHash>
#include <QMutex>

#include <cmath>

namespace Formula {

namespace {

// Both limits are inclusive, as rows and columns count from 1. The last column is XFD: 24*676 +
// 6*26 + 4 = 16384.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

// One flat record serves every kind, so which fields mean something depends on kind; the others
// keep their defaults.
struct Token
{
    enum Kind : quint8 {
        End,
        Number,
        String,
        Boolean,
        Error,
        Cell,
        Area,
        Name,
        Function,
        Table,
        Operator,
        Open,
        Close,
        Comma,
        Semicolon,
        BraceOpen,
        BraceClose,
    };
    Kind kind = End;
    bool space = false; // whitespace before it
    bool hasSheet = false;
    bool wholeColumns = false, wholeRows = false;
    int start = 0, length = 0; // in the source, sheet prefix included
    // Stays 0 when there is no sheet prefix. In "Sheet1!A1" at the start of the text, start is 0,
    // length 9 and bodyStart 7.
    int bodyStart = 0; // where the reference follows its sheet prefix
    // A Boolean is kept here as 1 or 0 and an Error as its ErrorCode cast to double; the parser
    // casts both back.
    double number = 0;
    QString text; // a string's value, a name, an operator, a table reference's brackets
    SheetSpec sheet;
    // Counted from 1. A Cell fills the first pair and leaves row2 and column2 at 0.
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    bool rowAbs1 = false, columnAbs1 = false, rowAbs2 = false, columnAbs2 = false;
};

// ASCII only, because column() counts from 'A'; QChar::isLetter would let accented letters into
// that arithmetic.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// ASCII only, because row() subtracts '0'; QChar::isDigit also accepts the digits of other
// scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('\\');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('\\')
        || c == QLatin1Char('?');
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
        || c == QChar(0x00A0);
}

// Keeps a reference to the source, so the string must outlive the lexer. Most scanning methods
// take a position and return the one after what they read, or the same position when nothing
// matches; column() and row() return a length instead.
class Lexer
{
public:
    explicit Lexer(const QString &source) : s(source), n(source.size()) {}

    // On success the list ends with an End token, so even blank text gives one token. On failure
    // the tokens read so far stay in the list.
    bool run(QVector<Token> &tokens)
    {
        int i = 0;
        while (true) {
            bool space = false;
            while (i < n && isSpace(s.at(i))) {
                ++i;
                space = true;
            }
            Token t;
            // Kept because a space between two references is an operator of its own: the parser's
            // intersection() reads it from here.
            t.space = space;
            t.start = i;
            if (i >= n) {
                t.kind = Token::End;
                tokens.append(t);
                return true;
            }
            const int next = token(i, t);
            // A token that ends where it began means nothing matched. Stopping here also keeps the
            // loop from spinning on the same character.
            if (next <= i)
                return false;
            t.length = next - i;
            tokens.append(t);
            i = next;
        }
    }

private:
    const QString &s;
    const int n;

    // Past the end this gives a null character, which equals none of the characters it is compared
    // with, so lookahead needs no bounds check of its own.
    QChar at(int i) const { return i < n ? s.at(i) : QChar(); }

    // "$"? letters{1,3}: the column number, or 0.
    int column(int i, int &value, bool &absolute) const
    {
        // The return value is the number of characters read, "$" included, while the column goes
        // to value. "$AB" returns 3 with value 1*26 + 2 = 28 and absolute set.
        int j = i;
        absolute = at(j) == QLatin1Char('$');
        if (absolute)
            ++j;
        const int first = j;
        value = 0;
        while (j < n && isAsciiLetter(s.at(j)) && j - first < 3) {
            // Base 26 with digits 1 to 26 and no zero, so Z is 26 and AA is 27. Three letters
            // reach ZZZ = 18278, past the last column, which is why reference() checks the limit.
            value = value * 26 + (s.at(j).toUpper().unicode() - 'A' + 1);
            ++j;
        }
        // A fourth letter rules out a column altogether, rather than cutting the word after its
        // third letter.
        if (j == first || (j < n && isAsciiLetter(s.at(j))))
            return 0;
        return j - i;
    }

    // "$"? digits: the row number, or 0.
    int row(int i, int &value, bool &absolute) const
    {
        int j = i;
        absolute = at(j) == QLatin1Char('$');
        if (absolute)
            ++j;
        const int first = j;
        qint64 v = 0;
        // Eight digits at most, so the value fits an int. A ninth makes the check below refuse the
        // whole run, and reference() tests the range of shorter ones.
        while (j < n && isDigit(s.at(j)) && j - first < 8) {
            v = v * 10 + (s.at(j).unicode() - '0');
            ++j;
        }
        if (j == first || (j < n && isDigit(s.at(j))))
            return 0;
        value = int(v);
        return j - i;
    }

    // What may not follow a reference for it to be one.
    bool continuesName(int j) const
    {
        // "LOG10(" shows the need: LOG is column 8509, so LOG10 would be a valid cell if the
        // parenthesis did not make it a function. "A1_x" is likewise a name.
        const QChar c = at(j);
        return j < n && (isNameChar(c) || c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('!')
                         || c == QLatin1Char('$'));
    }

    // A cell ("B7", "$B$7"), whole columns ("A:C") or whole rows ("1:3") at i: the end, or i; -1 for a cell off
    // the sheet.
    int reference(int i, Token &t) const
    {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        bool ca1 = false, ra1 = false, ca2 = false, ra2 = false;
        if (const int lc = column(i, c1, ca1)) {
            // Letters followed directly by digits can only be a cell here; "A1:B2" gives the cell
            // A1, and range() in the parser joins the two corners later.
            if (const int lr = row(i + lc, r1, ra1)) {
                const int end = i + lc + lr;
                if (continuesName(end))
                    return i;
                if (c1 > maxColumns || r1 < 1 || r1 > maxRows)
                    return -1; // a cell off the sheet: no name either
                t.kind = Token::Cell;
                t.column1 = c1, t.row1 = r1, t.columnAbs1 = ca1, t.rowAbs1 = ra1;
                return end;
            }
            if (at(i + lc) == QLatin1Char(':')) {
                if (const int lc2 = column(i + lc + 1, c2, ca2)) {
                    const int end = i + lc + 1 + lc2;
                    // In "A:B2" the text after the colon is a cell, not a column, so the
                    // whole-column reading is given up.
                    if (continuesName(end) || isDigit(at(end)))
                        return i;
                    if (c1 > maxColumns || c2 > maxColumns)
                        return -1;
                    t.kind = Token::Area;
                    t.wholeColumns = true;
                    // The ends are put in order and the "$" marks move with their columns: "$C:A"
                    // becomes columns 1 to 3, with the mark on column2.
                    t.column1 = std::min(c1, c2), t.column2 = std::max(c1, c2);
                    t.columnAbs1 = c1 <= c2 ? ca1 : ca2, t.columnAbs2 = c1 <= c2 ? ca2 : ca1;
                    // The rows are marked absolute although none were written, so the offsets in
                    // the tree and the cache key do not change with the formula's row.
                    t.row1 = 1, t.row2 = maxRows, t.rowAbs1 = t.rowAbs2 = true;
                    return end;
                }
            }
            return i;
        }
        if (const int lr = row(i, r1, ra1)) {
            // Digits without a colon after them are left for token() to read as a number.
            if (at(i + lr) != QLatin1Char(':'))
                return i;
            if (const int lr2 = row(i + lr + 1, r2, ra2)) {
                const int end = i + lr + 1 + lr2;
                if (continuesName(end))
                    return i;
                if (r1 < 1 || r2 < 1 || r1 > maxRows || r2 > maxRows)
                    return -1;
                t.kind = Token::Area;
                t.wholeRows = true;
                // Ordered like whole columns: "5:$2" gives rows 2 to 5 with the mark on row1.
                t.row1 = std::min(r1, r2), t.row2 = std::max(r1, r2);
                t.rowAbs1 = r1 <= r2 ? ra1 : ra2, t.rowAbs2 = r1 <= r2 ? ra2 : ra1;
                t.column1 = 1, t.column2 = maxColumns, t.columnAbs1 = t.columnAbs2 = true;
                return end;
            }
        }
        return i;
    }

    int errorLiteral(int i, Token &t) const
    {
        static const char *const errors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A",
                                             "#GETTING_DATA", "#SPILL!", "#CALC!"};
        // None of these texts is the beginning of another, so their order does not matter. Case is
        // ignored.
        for (const char *e : errors) {
            const QLatin1String text(e);
            if (s.midRef(i, text.size()).compare(text, Qt::CaseInsensitive) == 0) {
                ErrorCode code;
                errorFromText(text, code);
                t.kind = Token::Error;
                t.number = double(int(code));
                return i + text.size();
            }
        }
        return i;
    }

    // Returns i itself when no name starts there, so callers compare the result with i. A digit or
    // "." may continue a name but not begin one.
    int nameEnd(int i) const
    {
        int j = i;
        if (j < n && isNameStart(s.at(j))) {
            ++j;
            while (j < n && isNameChar(s.at(j)))
                ++j;
        }
        return j;
    }

    // Balanced brackets from the "[" at i: the end after the closing "]", or i. "'" escapes the next character.
    int brackets(int i) const
    {
        // Depth matters because table references nest: in "Table1[[#This Row],[A]]" the first "]"
        // closes an inner group. Brackets left open give i.
        int depth = 0;
        for (int j = i; j < n; ++j) {
            const QChar c = s.at(j);
            if (c == QLatin1Char('\'')) {
                ++j;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']')) {
                if (--depth == 0)
                    return j + 1;
            }
        }
        return i;
    }

    // The sheet part of a prefix ("Sheet1", "Jan:Mar", "[1]Sheet1", "[1]"), quotes already taken away.
    static bool sheetSpec(const QString &text, SheetSpec &spec)
    {
        QString rest = text;
        if (rest.startsWith(QLatin1Char('['))) {
            const int close = rest.indexOf(QLatin1Char(']'));
            bool ok = false;
            const int book = rest.mid(1, close - 1).toInt(&ok);
            if (close < 0 || !ok)
                return false;
            spec.book = book;
            // Book 0 is treated as the formula's own workbook, so "[0]Sheet1" ends up as Named
            // with the first part "Sheet1".
            spec.kind = book == 0 ? SheetSpec::Named : SheetSpec::External;
            rest = rest.mid(close + 1);
        } else if (rest.contains(QLatin1Char('[')) || rest.contains(QLatin1Char(']'))) {
            return false; // a path to another workbook written out: not in files
        }
        const int colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // A span of sheets is accepted within the own workbook only; "[1]Jan:Mar" is refused.
            if (spec.kind == SheetSpec::External)
                return false;
            // "Jan:Mar" gives first "Jan" and last "Mar". A colon with nothing on one side is
            // refused.
            spec.kind = SheetSpec::ThreeD;
            spec.first = rest.left(colon);
            spec.last = rest.mid(colon + 1);
            return !spec.first.isEmpty() && !spec.last.isEmpty();
        }
        if (spec.kind == SheetSpec::Own)
            spec.kind = SheetSpec::Named;
        spec.first = rest;
        // Another workbook may stand without a sheet, as "[1]" does before a workbook-wide name,
        // but a Named spec needs its sheet name.
        if (spec.book == 0 && spec.kind == SheetSpec::Named && rest.isEmpty())
            return false;
        return true;
    }

    // What follows "Sheet!": a reference, an error (#REF!) or a name.
    int afterSheet(int i, Token &t) const
    {
        t.hasSheet = true;
        t.bodyStart = i;
        // The reference is tried before the name, because "A1" also has the shape of a name.
        int end = reference(i, t);
        if (end < 0)
            return i;
        if (end > i)
            return end;
        end = errorLiteral(i, t);
        if (end > i)
            return end;
        end = nameEnd(i);
        if (end > i && at(end) != QLatin1Char('(')) {
            t.kind = Token::Name;
            t.text = s.mid(i, end - i);
            return end;
        }
        return i;
    }

    // Reads one token at i, which must lie inside the source. The first character picks the
    // branch, and within a branch the longer or more specific forms are tried first, since many
    // texts fit several: "A1" is a cell and a well-formed name.
    int token(int i, Token &t) const
    {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"')) {
            QString text;
            int j = i + 1;
            while (j < n) {
                if (s.at(j) == QLatin1Char('"')) {
                    // A doubled quote stands for one quote inside the string: "a""b" holds a"b. A
                    // string that is not closed matches nothing.
                    if (at(j + 1) == QLatin1Char('"')) {
                        text += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    t.kind = Token::String;
                    t.text = text;
                    return j + 1;
                }
                text += s.at(j++);
            }
            return i;
        }
        if (c == QLatin1Char('#')) {
            // Error texts go before the "#" operator, otherwise "#REF!" would be split after its
            // first character.
            const int end = errorLiteral(i, t);
            if (end > i)
                return end;
            // A1#: the block the formula at A1 fills.
            t.kind = Token::Operator;
            t.text = QString(c);
            return i + 1;
        }
        if (c == QLatin1Char('\'')) {
            QString name;
            int j = i + 1;
            while (j < n) {
                if (s.at(j) == QLatin1Char('\'')) {
                    if (at(j + 1) == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s.at(j++);
            }
            // j stands on the closing quote and "!" must come right after it, hence the step of 2
            // below. The name was unescaped above, so 'It''s'!A1 names the sheet It's.
            if (j >= n || at(j + 1) != QLatin1Char('!') || !sheetSpec(name, t.sheet))
                return i;
            return afterSheet(j + 2, t);
        }
        if (c == QLatin1Char('[')) {
            // "[1]Sheet1!A1", "[1]!Name": another workbook; else a table reference inside a table ("[@Col]").
            int j = i + 1;
            while (j < n && isDigit(s.at(j)))
                ++j;
            if (j > i + 1 && at(j) == QLatin1Char(']')) {
                int k = j + 1;
                if (at(k) == QLatin1Char('!')) {
                    t.sheet.kind = SheetSpec::External;
                    t.sheet.book = s.midRef(i + 1, j - i - 1).toInt();
                    return afterSheet(k + 1, t);
                }
                // Without a sheet name and "!" after the brackets, digits in brackets are a table
                // column that happens to be called "1", and the code falls through to brackets().
                const int sheetEnd = nameEnd(k);
                if (sheetEnd > k && at(sheetEnd) == QLatin1Char('!')) {
                    if (!sheetSpec(s.mid(i, sheetEnd - i), t.sheet))
                        return i;
                    return afterSheet(sheetEnd + 1, t);
                }
            }
            const int end = brackets(i);
            if (end == i)
                return i;
            t.kind = Token::Table;
            // The text begins with the bracket, so primary() finds an empty table name in front of
            // it.
            t.text = s.mid(i, end - i);
            return end;
        }
        if (isDigit(c) || (c == QLatin1Char('.') && isDigit(at(i + 1))) || c == QLatin1Char('$')
            || isNameStart(c)) {
            if (isNameStart(c)) {
                // A sheet before a reference goes first: "Q1:Q3!A1" names sheets, not cells.
                const int nameStop = nameEnd(i);
                if (at(nameStop) == QLatin1Char('!')) {
                    if (!sheetSpec(s.mid(i, nameStop - i), t.sheet))
                        return i;
                    return afterSheet(nameStop + 1, t);
                }
                if (at(nameStop) == QLatin1Char(':')) {
                    // "A1:B2" passes through here too. No "!" follows B2, so it goes on to
                    // reference() below.
                    const int second = nameEnd(nameStop + 1);
                    if (second > nameStop + 1 && at(second) == QLatin1Char('!')) {
                        if (!sheetSpec(s.mid(i, second - i), t.sheet))
                            return i;
                        return afterSheet(second + 1, t);
                    }
                }
            }
            // Goes before numbers, as "1:3" starts with a digit, and before names, as "A1" would
            // pass for one.
            int end = reference(i, t);
            if (end < 0)
                return i;
            if (end > i)
                return end;
            if (isDigit(c) || c == QLatin1Char('.')) {
                int j = i;
                while (j < n && isDigit(s.at(j)))
                    ++j;
                if (at(j) == QLatin1Char('.')) {
                    ++j;
                    while (j < n && isDigit(s.at(j)))
                        ++j;
                }
                // The exponent is taken only when a digit follows it: "1e5" is one number, while
                // in "2E" the number ends after 2 and the E is left for the next token.
                if ((at(j) == QLatin1Char('e') || at(j) == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (at(k) == QLatin1Char('+') || at(k) == QLatin1Char('-'))
                        ++k;
                    const int digits = k;
                    while (k < n && isDigit(s.at(k)))
                        ++k;
                    if (k > digits)
                        j = k;
                }
                bool ok = false;
                t.number = s.midRef(i, j - i).toDouble(&ok);
                // A number beyond the range of a double, such as 1e999, is refused rather than
                // passed on as infinity.
                if (!ok || !std::isfinite(t.number))
                    return i;
                t.kind = Token::Number;
                return j;
            }
            // "$" belongs to a reference alone, and reference() has already turned this one down.
            if (c == QLatin1Char('$'))
                return i;
            end = nameEnd(i);
            const QString name = s.mid(i, end - i);
            // The parenthesis must touch the name and becomes part of the token, so argumentList()
            // starts after it. With a blank between, the text gives a Name and an Open token.
            if (at(end) == QLatin1Char('(')) {
                t.kind = Token::Function;
                t.text = name;
                return end + 1;
            }
            if (at(end) == QLatin1Char('[')) {
                const int close = brackets(end);
                if (close == end)
                    return i;
                t.kind = Token::Table;
                t.text = s.mid(i, close - i);
                return close;
            }
            // TRUE and FALSE followed by "(" left as Function tokens above; call() deals with
            // those. The length tells the two words apart.
            if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                t.kind = Token::Boolean;
                t.number = name.size() == 4 ? 1 : 0;
                return end;
            }
            t.kind = Token::Name;
            t.text = name;
            return end;
        }
        // Tried before the single characters, otherwise "<=" would come out as "<" and "=".
        static const char *const twoChar[] = {"<=", ">=", "<>"};
        for (const char *op : twoChar) {
            if (s.midRef(i, 2) == QLatin1String(op)) {
                t.kind = Token::Operator;
                t.text = QLatin1String(op);
                return i + 2;
            }
        }
        switch (c.unicode()) {
        case '+': case '-': case '*': case '/': case '^': case '&': case '=': case '<': case '>': case '%':
        case ':': case '@': case '~':
            t.kind = Token::Operator;
            t.text = QString(c);
            return i + 1;
        case '(':
            t.kind = Token::Open;
            return i + 1;
        case ')':
            t.kind = Token::Close;
            return i + 1;
        case ',':
            t.kind = Token::Comma;
            return i + 1;
        case ';':
            t.kind = Token::Semicolon;
            return i + 1;
        case '{':
            t.kind = Token::BraceOpen;
            return i + 1;
        case '}':
            t.kind = Token::BraceClose;
            return i + 1;
        default:
            return i;
        }
    }
};

// Drops leading blanks and a single "="; a second one stays and is lexed as an operator.
QString stripEquals(const QString &formula)
{
    int i = 0;
    while (i < formula.size() && isSpace(formula.at(i)))
        ++i;
    if (i < formula.size() && formula.at(i) == QLatin1Char('='))
        ++i;
    return formula.mid(i);
}

// The items and columns of a table reference's brackets: "[Col]", "[#Totals]", "[[#This Row],[A]:[B]]", "[@Col]",
// "[@[Col name]]", "[]".
bool tableSpec(const QString &brackets, TableSpec &spec)
{
    // Split the inside into its parts: bracketed groups, ":" and "," between them.
    QString inside = brackets.mid(1, brackets.size() - 2);
    // "'" makes the next character literal, so "a'#b" becomes "a#b". A lone "'" at the very end is
    // kept.
    const auto unescape = [](const QString &text) {
        QString out;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\'') && i + 1 < text.size())
                ++i;
            out += text.at(i);
        }
        return out;
    };
    // Flags are added to the spec, so several items combine, as in "[[#Headers],[#Data]]". Case
    // and outer blanks are ignored, and an unknown item gives false.
    const auto item = [&spec](const QString &text) {
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("#ALL"))
            spec.items |= TableAll;
        else if (t == QLatin1String("#DATA"))
            spec.items |= TableData;
        else if (t == QLatin1String("#HEADERS"))
            spec.items |= TableHeaders;
        else if (t == QLatin1String("#TOTALS"))
            spec.items |= TableTotals;
        else if (t == QLatin1String("#THIS ROW"))
            spec.items |= TableThisRow;
        else
            return false;
        return true;
    };
    // "@" is short for #This Row. "[@]" ends here with no column; "[@Col]" continues as a single
    // column and "[@[Col name]]" as a list of parts.
    if (inside.startsWith(QLatin1Char('@'))) {
        spec.items |= TableThisRow;
        inside = inside.mid(1).trimmed();
        if (inside.isEmpty())
            return true;
    }
    // Without inner brackets there is just one item or one column name. "[]" arrives here as well
    // and leaves firstColumn empty.
    if (!inside.contains(QLatin1Char('['))) {
        if (inside.trimmed().startsWith(QLatin1Char('#')))
            return item(inside);
        spec.firstColumn = unescape(inside);
        return true;
    }
    // A list of bracketed parts.
    QStringList columns;
    int i = 0;
    bool range = false;
    while (i < inside.size()) {
        const QChar c = inside.at(i);
        // Separators are skipped without regard to their place; the number of columns and the
        // range flag are checked after the loop.
        if (c == QLatin1Char(' ') || c == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            range = true;
            ++i;
            continue;
        }
        if (c != QLatin1Char('['))
            return false;
        int j = i + 1;
        QString part;
        while (j < inside.size() && inside.at(j) != QLatin1Char(']')) {
            // Skipping over "'" here keeps an escaped "]" from closing the part.
            if (inside.at(j) == QLatin1Char('\'') && j + 1 < inside.size())
                ++j;
            part += inside.at(j++);
        }
        if (j >= inside.size())
            return false;
        i = j + 1;
        if (part.startsWith(QLatin1Char('#'))) {
            if (!item(part))
                return false;
        } else {
            columns.append(part);
        }
    }
    // Two columns need the colon: "[[A]:[B]]" passes and "[[A],[B]]" does not. Items are not
    // counted, so they may stand before the range.
    if (columns.size() > 2 || (columns.size() == 2 && !range))
        return false;
    if (!columns.isEmpty()) {
        spec.firstColumn = columns.first();
        // An empty lastColumn marks a single column.
        spec.lastColumn = columns.size() == 2 ? columns.last() : QString();
    }
    return true;
}

// Recursive descent with one method per level of precedence, from expression(), the loosest, down
// to primary(). Each returns the index of its node in m_out.nodes, or -1 after a failure. Children
// are added before their parents, so their indexes are lower. After a failure m_out is half built
// and must be thrown away, as compile() does.
class Parser
{
public:
    Parser(const QVector<Token> &tokens, int row, int column, Compiled &out)
        : m_tokens(tokens), m_row(row), m_column(column), m_out(out)
    {
    }

    bool run()
    {
        m_out.root = expression(false);
        // The end must have been reached: in "1 2" the expression stops after 1, and the token
        // left over makes the formula invalid.
        return !m_failed && m_out.root >= 0 && peek().kind == Token::End;
    }

private:
    const QVector<Token> &m_tokens;
    int m_position = 0;
    const int m_row, m_column;
    Compiled &m_out;
    bool m_failed = false;
    // Shared by expression() and unary(), the two places where nesting can deepen the recursion.
    int m_depth = 0;

    // A formula cut short leaves the parser looking past its last token: it sees the end there, over and over.
    const Token &peek() const
    {
        static const Token end;
        return m_position < m_tokens.size() ? m_tokens.at(m_position) : end;
    }
    bool peekOperator(const char *op) const
    {
        return peek().kind == Token::Operator && peek().text == QLatin1String(op);
    }

    // Appending may move the vector's storage, so references to nodes must not be held across a
    // call; indexes stay valid.
    int add(Node node)
    {
        m_out.nodes.append(std::move(node));
        return m_out.nodes.size() - 1;
    }

    // The flag is not cleared again. The loops above test it, so a failure deep down unwinds
    // without reading much further.
    int fail()
    {
        m_failed = true;
        return -1;
    }

    // The right operand may be -1 when its parsing failed. The node is added all the same, which
    // does no harm because m_failed already condemns the tree.
    int binary(Op op, int left, int right)
    {
        Node node;
        node.kind = Node::Binary;
        node.op = op;
        node.children = {left, right};
        return add(std::move(node));
    }

    // The whole expression; `unions` inside parentheses, where "," joins references.
    int expression(bool unions)
    {
        if (++m_depth > 200) // nesting the suites refuse long before
            return fail();
        int left = comparison();
        // LibreOffice writes the union of references as "~" wherever it stands.
        while (!m_failed && ((unions && peek().kind == Token::Comma) || peekOperator("~"))) {
            ++m_position;
            left = binary(Op::Union, left, comparison());
        }
        --m_depth;
        return m_failed ? -1 : left;
    }

    int comparison()
    {
        // Chains group from the left, so 1<2<3 compares the result of 1<2 with 3.
        int left = concatenation();
        for (;;) {
            Op op = Op::None;
            if (peekOperator("="))
                op = Op::Equal;
            else if (peekOperator("<>"))
                op = Op::NotEqual;
            else if (peekOperator("<"))
                op = Op::Less;
            else if (peekOperator("<="))
                op = Op::LessEqual;
            else if (peekOperator(">"))
                op = Op::Greater;
            else if (peekOperator(">="))
                op = Op::GreaterEqual;
            if (op == Op::None || m_failed)
                return left;
            ++m_position;
            left = binary(op, left, concatenation());
        }
    }

    int concatenation()
    {
        // "&" is looser than "+", so "a"&1+2 joins "a" with 3.
        int left = additive();
        while (!m_failed && peekOperator("&")) {
            ++m_position;
            left = binary(Op::Concat, left, additive());
        }
        return left;
    }

    int additive()
    {
        // Looping instead of recursing on the right side gives left grouping: 5-2-1 is (5-2)-1 =
        // 2.
        int left = multiplicative();
        while (!m_failed && (peekOperator("+") || peekOperator("-"))) {
            const Op op = peek().text == QLatin1String("+") ? Op::Add : Op::Subtract;
            ++m_position;
            left = binary(op, left, multiplicative());
        }
        return left;
    }

    int multiplicative()
    {
        int left = power();
        while (!m_failed && (peekOperator("*") || peekOperator("/"))) {
            const Op op = peek().text == QLatin1String("*") ? Op::Multiply : Op::Divide;
            ++m_position;
            left = binary(op, left, power());
        }
        return left;
    }

    int power()
    {
        // Left grouping holds for powers too: 2^3^2 is (2^3)^2 = 64, not 512.
        int left = percent();
        while (!m_failed && peekOperator("^")) {
            ++m_position;
            left = binary(Op::Power, left, percent());
        }
        return left;
    }

    int percent()
    {
        // The sign is read first, so -5% is the percentage of -5. Repeated signs nest: 5%% gives
        // two Percent nodes.
        int operand = unary();
        while (!m_failed && peekOperator("%")) {
            ++m_position;
            Node node;
            node.kind = Node::Unary;
            node.op = Op::Percent;
            node.children = {operand};
            operand = add(std::move(node));
        }
        return operand;
    }

    // Negation binds tighter than "^" in the suites: -2^2 is 4.
    int unary()
    {
        if (peekOperator("-") || peekOperator("+") || peekOperator("@")) {
            const Op op = peek().text == QLatin1String("-") ? Op::Negate
                : peek().text == QLatin1String("+")         ? Op::Plus
                                                            : Op::Implicit;
            ++m_position;
            // A row of signs such as "----1" recurses here without passing through expression(),
            // so it has to be counted as well.
            if (++m_depth > 200)
                return fail();
            const int operand = unary();
            --m_depth;
            if (m_failed)
                return -1;
            Node node;
            node.kind = Node::Unary;
            node.op = op;
            node.children = {operand};
            return add(std::move(node));
        }
        return intersection();
    }

    // The kinds of token that can be the right side of an intersection after a space. Numbers and
    // operators are absent, so the blanks in "1 + 2" have no effect.
    static bool startsReference(const Token &t)
    {
        return t.kind == Token::Cell || t.kind == Token::Area || t.kind == Token::Name || t.kind == Token::Function
            || t.kind == Token::Table;
    }

    int intersection()
    {
        // The colon binds tighter than the space: "A1:B3 B2:C4" intersects two complete blocks.
        int left = range();
        while (!m_failed && peek().space && startsReference(peek()))
            left = binary(Op::Intersect, left, range());
        return left;
    }

    // A cell followed by "#" (A1#) stands for the block the formula there fills, as files write it: ANCHORARRAY(A1).
    int spilled(int operand)
    {
        if (m_failed || !peekOperator("#"))
            return operand;
        ++m_position;
        // The operand has to be a cell node; after a number or a name "#" makes the formula
        // invalid.
        if (m_out.nodes.at(operand).kind != Node::Cell)
            return fail();
        Node node;
        node.kind = Node::Call;
        node.name = QStringLiteral("ANCHORARRAY");
        node.function = findFunction(node.name);
        node.children = {operand};
        return add(std::move(node));
    }

    int range()
    {
        int left = spilled(primary());
        while (!m_failed && peekOperator(":")) {
            ++m_position;
            const int right = spilled(primary());
            if (m_failed)
                return -1;
            // Both references point into the node vector, so nothing may be appended while they
            // are in use. The call to binary() below comes after their last use.
            Node &a = m_out.nodes[left];
            const Node &b = m_out.nodes.at(right);
            // Two cells of one sheet make a block at once: "A1:B2", "Sheet1!A1:B2".
            if (a.kind == Node::Cell && b.kind == Node::Cell && (b.sheet < 0 || sameSheet(a.sheet, b.sheet))) {
                // Copied first, then written back into the left node, which becomes the block and
                // keeps its sheet; in "Sheet1!A1:B2" the second corner takes the sheet of the
                // first. The corners stay in the order written, as a part may be an offset or a
                // fixed number and the two do not compare.
                const RefPart r1 = a.row1, c1 = a.column1, r2 = b.row1, c2 = b.column1;
                a.kind = Node::Area;
                a.row1 = r1, a.column1 = c1, a.row2 = r2, a.column2 = c2;
                // The right cell was the last node added, so removing it shifts no index. In
                // "A1:B2:C3" the left side is an Area by the second round, and a Range node is
                // made instead.
                m_out.nodes.removeLast();
                continue;
            }
            left = binary(Op::Range, left, right);
        }
        return left;
    }

    // Case is ignored here, while sheetIndex() compares exactly. "Sheet1" and "sheet1" therefore
    // have separate entries in the list but still make one block.
    bool sameSheet(int a, int b) const
    {
        if (a < 0 || b < 0)
            return a == b;
        const SheetSpec &x = m_out.sheets.at(a), &y = m_out.sheets.at(b);
        return x.kind == y.kind && x.book == y.book && x.first.compare(y.first, Qt::CaseInsensitive) == 0
            && x.last.compare(y.last, Qt::CaseInsensitive) == 0;
    }

    // Gives -1 for a reference without a prefix. Equal prefixes share one entry, so the list grows
    // with the different prefixes and not with the references.
    int sheetIndex(const Token &t)
    {
        if (!t.hasSheet)
            return -1;
        for (int i = 0; i < m_out.sheets.size(); ++i) {
            const SheetSpec &x = m_out.sheets.at(i);
            if (x.kind == t.sheet.kind && x.book == t.sheet.book && x.first == t.sheet.first && x.last == t.sheet.last)
                return i;
        }
        m_out.sheets.append(t.sheet);
        return m_out.sheets.size() - 1;
    }

    // For a formula in D5, "B7" gives row offset 7-5 = 2 and column offset 2-4 = -2, while "$B$7"
    // keeps 7 and 2.
    RefPart part(int value, bool absolute, int origin) const
    {
        return absolute ? RefPart{value, true} : RefPart{value - origin, false};
    }

    int primary()
    {
        const Token &t = peek();
        ++m_position;
        // The literal cases below set no kind and rely on the one a new Node starts with.
        Node node;
        switch (t.kind) {
        case Token::Number:
            node.literal = Value::number(t.number);
            return add(std::move(node));
        case Token::String:
            node.literal = Value::text(t.text);
            return add(std::move(node));
        case Token::Boolean:
            node.literal = Value::boolean(t.number != 0);
            return add(std::move(node));
        case Token::Error:
            node.literal = Value::error(ErrorCode(int(t.number)));
            return add(std::move(node));
        case Token::Cell:
            node.kind = Node::Cell;
            node.sheet = sheetIndex(t);
            node.row1 = part(t.row1, t.rowAbs1, m_row);
            node.column1 = part(t.column1, t.columnAbs1, m_column);
            return add(std::move(node));
        case Token::Area:
            node.kind = Node::Area;
            node.sheet = sheetIndex(t);
            node.wholeColumns = t.wholeColumns;
            node.wholeRows = t.wholeRows;
            node.row1 = part(t.row1, t.rowAbs1, m_row);
            node.row2 = part(t.row2, t.rowAbs2, m_row);
            node.column1 = part(t.column1, t.columnAbs1, m_column);
            node.column2 = part(t.column2, t.columnAbs2, m_column);
            return add(std::move(node));
        case Token::Name:
            node.kind = Node::Name;
            node.sheet = sheetIndex(t);
            node.name = t.text;
            return add(std::move(node));
        case Token::Table: {
            TableSpec spec;
            // Splits "Table1[Col]" at the first bracket; for "[@Col]" the position is 0 and the
            // table name is empty.
            const int open = t.text.indexOf(QLatin1Char('['));
            spec.table = t.text.left(open);
            if (!tableSpec(t.text.mid(open), spec))
                return fail();
            node.kind = Node::Table;
            m_out.tables.append(spec);
            node.table = m_out.tables.size() - 1;
            return add(std::move(node));
        }
        case Token::Function:
            return call(t);
        case Token::Open: {
            // Parentheses leave no node behind; the inner index is passed up, and the shape of the
            // tree keeps the grouping.
            const int inner = expression(true);
            if (m_failed || peek().kind != Token::Close)
                return fail();
            ++m_position;
            return inner;
        }
        case Token::BraceOpen:
            return arrayConstant();
        default:
            return fail();
        }
    }

    // The arguments of a call up to its closing parenthesis (the opening one read); false when they do not parse.
    bool argumentList(QVector<int> &arguments)
    {
        // Tells F() with no arguments from F(,), which has two Missing ones: one is added before
        // the comma and one before the closing parenthesis. F(1,) gives 1 and a Missing.
        if (peek().kind == Token::Close) {
            ++m_position;
        } else {
            for (;;) {
                if (peek().kind == Token::Comma || peek().kind == Token::Close) {
                    Node missing;
                    missing.kind = Node::Missing;
                    arguments.append(add(std::move(missing)));
                } else {
                    arguments.append(expression(false));
                    if (m_failed)
                        return false;
                }
                if (peek().kind == Token::Comma) {
                    ++m_position;
                    continue;
                }
                if (peek().kind != Token::Close) {
                    fail();
                    return false;
                }
                ++m_position;
                break;
            }
        }
        return true;
    }

    int call(const Token &t)
    {
        Node node;
        node.kind = Node::Call;
        node.name = t.text;
        QVector<int> arguments;
        if (!argumentList(arguments))
            return -1;
        const QString upper = t.text.toUpper();
        // TRUE() and FALSE() as LibreOffice writes the logical constants.
        if (arguments.isEmpty() && (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
            && !findFunction(upper)) {
            node.kind = Node::Literal;
            node.literal = Value::boolean(upper == QLatin1String("TRUE"));
            return add(std::move(node));
        }
        // An unknown function does not fail the parse: the node keeps its name, and the flag on
        // the result records it. The count of arguments is checked for known functions only, and a
        // negative maxArguments means no upper limit.
        node.function = findFunction(t.text);
        if (node.function && (arguments.size() < node.function->minArguments
                              || (node.function->maxArguments >= 0 && arguments.size() > node.function->maxArguments)))
            return fail();
        if (!node.function)
            m_out.unknownFunction = true;
        node.children = arguments;
        const int written = add(std::move(node));
        // A LAMBDA called where it is written, "LAMBDA(x,x*2)(3)": a call without a name whose first child is the
        // LAMBDA, the values it is called with after it.
        const FunctionEntry *f = m_out.nodes.at(written).function;
        if (f && qstrcmp(f->name, "LAMBDA") == 0 && peek().kind == Token::Open) {
            ++m_position;
            QVector<int> values{written};
            if (!argumentList(values))
                return -1;
            Node invoked;
            invoked.kind = Node::Call;
            invoked.children = values;
            return add(std::move(invoked));
        }
        return written;
    }

    // Reads constants only, row by row: "{1,2;3,4}" gives the cells 1, 2, 3, 4 with rows = 2 and
    // columns = 2. "{}" fails, as a closing brace is not a constant.
    int arrayConstant()
    {
        QVector<Value> cells;
        int columns = -1, inRow = 0, rows = 0;
        for (;;) {
            bool negative = false;
            while (peekOperator("-") || peekOperator("+")) {
                // Each minus flips the sign, so "--1" is 1 again; a plus changes nothing.
                negative = negative != (peek().text == QLatin1String("-"));
                ++m_position;
            }
            const Token &t = peek();
            ++m_position;
            switch (t.kind) {
            case Token::Number:
                cells.append(Value::number(negative ? -t.number : t.number));
                break;
            case Token::String:
                cells.append(Value::text(t.text));
                break;
            case Token::Boolean:
                cells.append(Value::boolean(t.number != 0));
                break;
            case Token::Error:
                cells.append(Value::error(ErrorCode(int(t.number))));
                break;
            default:
                return fail();
            }
            // t still refers to the constant just read, although the position has moved on.
            if (negative && t.kind != Token::Number)
                return fail();
            ++inRow;
            const Token &sep = peek();
            ++m_position;
            if (sep.kind == Token::Comma)
                continue;
            if (sep.kind != Token::Semicolon && sep.kind != Token::BraceClose)
                return fail();
            // The first row sets the width, with -1 until then. "{1,2;3}" fails here because its
            // second row has one cell instead of two.
            if (columns >= 0 && inRow != columns)
                return fail();
            columns = inRow;
            inRow = 0;
            ++rows;
            if (sep.kind == Token::BraceClose)
                break;
        }
        Node node;
        node.literal = Value::array(rows, columns, std::move(cells));
        return add(std::move(node));
    }
};

// The cache key: the tokens' text with relative references written as offsets from the formula's cell.
QString cacheKey(const QString &source, const QVector<Token> &tokens, int row, int column)
{
    QString key;
    key.reserve(source.size() + 16);
    // "A1" in a formula in B1 and "A2" in one in B2 both give R0C-1, which is how a filled-down
    // formula finds the same entry. "$A$1" gives R$1C$1 from wherever it is used.
    const auto addPart = [&key](QChar tag, int value, bool absolute, int origin) {
        key += tag;
        if (absolute)
            key += QLatin1Char('$');
        key += QString::number(absolute ? value : value - origin);
    };
    for (const Token &t : tokens) {
        // A run of blanks counts as one. It cannot be dropped, since a space may be an
        // intersection.
        if (t.space)
            key += QLatin1Char(' ');
        if (t.kind == Token::Cell || t.kind == Token::Area) {
            key += QChar(0x1); // a mark no formula text holds
            // The sheet prefix goes in as written, case included. For a reference without one,
            // bodyStart is 0 and nothing is added.
            key += source.midRef(t.start, t.bodyStart > t.start ? t.bodyStart - t.start : 0);
            addPart(QLatin1Char('R'), t.row1, t.rowAbs1, row);
            addPart(QLatin1Char('C'), t.column1, t.columnAbs1, column);
            if (t.kind == Token::Area) {
                // The letters are needed where the numbers agree: "$A:$XFD" and "$1:$1048576" both
                // span rows 1 to 1048576 and columns 1 to 16384, but their trees carry different
                // flags.
                key += t.wholeColumns ? QLatin1Char('c') : t.wholeRows ? QLatin1Char('r') : QLatin1Char(':');
                addPart(QLatin1Char('R'), t.row2, t.rowAbs2, row);
                addPart(QLatin1Char('C'), t.column2, t.columnAbs2, column);
            }
            key += QChar(0x1);
        } else {
            key += source.midRef(t.start, t.length);
        }
    }
    return key;
}

// The entries are shared pointers to const trees, so a tree handed out stays alive for its holder
// after the cache is cleared, and several threads may read it.
class CompiledCache
{
public:
    std::shared_ptr<const Compiled> find(const QString &key)
    {
        QMutexLocker lock(&m_mutex);
        // A key that is not there gives a null pointer, which compile() takes as a miss.
        return m_entries.value(key);
    }

    void insert(const QString &key, const std::shared_ptr<const Compiled> &compiled)
    {
        QMutexLocker lock(&m_mutex);
        // Bounded: a workbook of many different formulas starts the cache afresh rather than growing it.
        if (m_entries.size() >= 50000)
            m_entries.clear();
        m_entries.insert(key, compiled);
    }

private:
    QMutex m_mutex;
    QHash<QString, std::shared_ptr<const Compiled>> m_entries;
};

// Made on first use; the language guarantees that this happens once even when threads arrive
// together.
CompiledCache &cache()
{
    static CompiledCache instance;
    return instance;
}

} // namespace

// row and column are the formula's own cell, counted from 1 like those in the tokens. Null is
// returned for blank or overlong text and for text that does not lex or parse.
std::shared_ptr<const Compiled> compile(const QString &formula, int row, int column)
{
    // Must be a named variable, as the lexer refers to it and cacheKey() reads from it again.
    const QString source = stripEquals(formula);
    // The suites' own limit on a formula's length; it also bounds how deep a tree is computed.
    if (source.size() > 8192)
        return nullptr;
    QVector<Token> tokens;
    tokens.reserve(16);
    // A single token is the End of an empty formula.
    if (!Lexer(source).run(tokens) || tokens.size() < 2)
        return nullptr;
    // The key is built from tokens, so lexing takes place on a hit as well; a hit saves the
    // parsing.
    const QString key = cacheKey(source, tokens, row, column);
    if (auto found = cache().find(key))
        return found;
    auto compiled = std::make_shared<Compiled>();
    // Failures are not cached, so a bad formula is parsed anew on each call. The cache is not
    // locked meanwhile: two threads may build the same tree, and the later insert replaces an
    // equal one.
    if (!Parser(tokens, row, column, *compiled).run())
        return nullptr;
    cache().insert(key, compiled);
    return compiled;
}

// Works on tokens without parsing, so references are found even in a formula whose grammar is
// wrong. Spans are appended to what the list already holds, and nothing is added when lexing
// fails.
bool findReferences(const QString &formula, QVector<ReferenceSpan> &references)
{
    QVector<Token> tokens;
    // The text is lexed as given, with a leading "=" read as an operator, so the positions apply
    // to the caller's own string.
    if (!Lexer(formula).run(tokens))
        return false;
    for (const Token &t : tokens) {
        // "A1:B2" consists of two Cell tokens and gives two spans, while "A:C" is one Area and
        // gives one.
        if (t.kind != Token::Cell && t.kind != Token::Area)
            continue;
        ReferenceSpan span;
        // The span leaves out the sheet prefix. For "Sheet1!A1" it starts at 7 and has the length
        // 0 + 9 - 7 = 2.
        span.start = t.hasSheet ? t.bodyStart : t.start;
        span.length = t.start + t.length - span.start;
        span.wholeColumns = t.wholeColumns;
        span.wholeRows = t.wholeRows;
        span.row1 = t.row1, span.column1 = t.column1, span.row2 = t.row2, span.column2 = t.column2;
        span.rowAbsolute1 = t.rowAbs1, span.columnAbsolute1 = t.columnAbs1;
        span.rowAbsolute2 = t.rowAbs2, span.columnAbsolute2 = t.columnAbs2;
        references.append(span);
    }
    return true;
}

} // namespace Formula

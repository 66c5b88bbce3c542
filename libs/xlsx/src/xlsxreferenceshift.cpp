// References in formula texts, found outside quoted text and moved: by an insertion or a deletion of whole lines,
// or by the offset of a shared formula's member from its anchor.
#include "xlsxshift_p.h"

#include "xlsxcellreference.h"
#include "xlsxformulatext.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Xlsx {

int LineShift::lastLine() const
{
    return rows ? MaxRows : MaxColumns;
}

bool LineShift::setBlocks(std::vector<std::pair<int, int>> firstAndCount)
{
    blocks.clear();
    first = count = 0;
    std::sort(firstAndCount.begin(), firstAndCount.end());
    for (const auto &[start, lines] : firstAndCount) {
        if (lines < 1 || start < 1 || start > lastLine())
            return false;
        const int end = int(qMin<qint64>(qint64(start) + lines - 1, lastLine()));
        if (!blocks.empty() && start <= blocks.back().last + 1) {
            blocks.back().last = qMax(blocks.back().last, end);
            continue;
        }
        blocks.push_back({start, end, 0});
    }
    for (Block &block : blocks) {
        block.before = count;
        count += block.last - block.first + 1;
    }
    if (blocks.empty())
        return false;
    first = blocks.front().first;
    return true;
}

const LineShift::Block *LineShift::blockAt(int number) const
{
    const auto after = std::upper_bound(blocks.cbegin(), blocks.cend(), number,
                                        [](int n, const Block &block) { return n < block.first; });
    return after == blocks.cbegin() ? nullptr : &*(after - 1);
}

int LineShift::line(int number) const
{
    if (!remove) {
        const int moved = number >= first ? number + count : number;
        return moved > lastLine() ? 0 : moved;
    }
    const Block *block = blockAt(number);
    if (!block)
        return number;
    return number > block->last ? number - block->before - (block->last - block->first + 1) : 0;
}

int LineShift::landing(int number) const
{
    if (const int moved = line(number))
        return moved;
    if (!remove)
        return lastLine();
    const Block *block = blockAt(number);
    return block ? block->first - block->before : number;
}

int LineShift::deletedUpTo(int number) const
{
    if (!remove)
        return 0;
    const Block *block = blockAt(number);
    return block ? block->before + qMin(number, block->last) - block->first + 1 : 0;
}

bool LineShift::span(int &firstLine, int &lastLine) const
{
    if (!remove) {
        if (firstLine >= first)
            firstLine += count;
        if (lastLine >= first)
            lastLine += count;
        if (firstLine > this->lastLine())
            return false;
        lastLine = qMin(lastLine, this->lastLine());
        return true;
    }
    // The first kept line at or after the span's start, the last kept line at or before its end.
    const int from = landing(firstLine);
    int to = line(lastLine);
    if (!to) {
        const Block *block = blockAt(lastLine);
        to = block->first - block->before - 1;
    }
    if (from > to)
        return false;
    firstLine = from;
    lastLine = to;
    return true;
}

namespace {

// One reference of a formula: an optional sheet prefix and a cell, a block, whole columns or whole rows.
struct Reference
{
    enum Kind { Cell, Area, Columns, Rows };
    Kind kind = Cell;
    QString prefix;  // as written, "!" included; empty when unqualified
    QString sheet;   // the sheet the prefix names, unquoted; empty for none or for several sheets
    bool qualified = false;
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    bool rowFixed1 = false, columnFixed1 = false, rowFixed2 = false, columnFixed2 = false;

    QString cellText(int row, int column, bool rowFixed, bool columnFixed) const
    {
        return (columnFixed ? QStringLiteral("$") : QString()) + CellReference::columnName(column)
            + (rowFixed ? QStringLiteral("$") : QString()) + QString::number(row);
    }

    QString text() const
    {
        const QString dollar = QStringLiteral("$");
        switch (kind) {
        case Cell:
            return prefix + cellText(row1, column1, rowFixed1, columnFixed1);
        case Area:
            return prefix + cellText(row1, column1, rowFixed1, columnFixed1) + QLatin1Char(':')
                + cellText(row2, column2, rowFixed2, columnFixed2);
        case Columns:
            return prefix + (columnFixed1 ? dollar : QString()) + CellReference::columnName(column1) + QLatin1Char(':')
                + (columnFixed2 ? dollar : QString()) + CellReference::columnName(column2);
        case Rows:
            return prefix + (rowFixed1 ? dollar : QString()) + QString::number(row1) + QLatin1Char(':')
                + (rowFixed2 ? dollar : QString()) + QString::number(row2);
        }
        return prefix;
    }

    QString refError() const { return prefix + QStringLiteral("#REF!"); }
};

// Character classes of references, as the formula grammar reads them.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The letter (any script) at `at`, one or two code units long (0 when none).
int letterAt(const QString &s, int at)
{
    if (at < 0 || at >= s.size())
        return 0;
    const QChar c = s.at(at);
    if (c.unicode() < 0x80)
        return isAsciiLetter(c) ? 1 : 0;
    if (c.isHighSurrogate() && at + 1 < s.size() && s.at(at + 1).isLowSurrogate())
        return QChar::isLetter(QChar::surrogateToUcs4(c, s.at(at + 1))) ? 2 : 0;
    return c.isLetter() ? 1 : 0;
}

// A word character of a name: letters of any script, digits, "_" and ".".
int nameCharAt(const QString &s, int at)
{
    if (at >= s.size())
        return 0;
    const QChar c = s.at(at);
    if (isDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.'))
        return 1;
    return letterAt(s, at);
}

// The end of a sheet name starting at `at` (a letter or "_" first), or -1.
int nameEnd(const QString &s, int at)
{
    if (at >= s.size())
        return -1;
    int step = s.at(at) == QLatin1Char('_') ? 1 : letterAt(s, at);
    if (!step)
        return -1;
    at += step;
    while ((step = nameCharAt(s, at)))
        at += step;
    return at;
}

// A reference may not start right after these (it would be the tail of a name or of another reference).
bool blocksStart(const QString &s, int at)
{
    if (at <= 0)
        return false;
    const QChar c = s.at(at - 1);
    if (isDigit(c) || isAsciiLetter(c) || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$')
        || c == QLatin1Char(']') || c == QLatin1Char('\''))
        return true;
    if (c.unicode() < 0x80)
        return false;
    if (c.isLowSurrogate() && at >= 2 && s.at(at - 2).isHighSurrogate())
        return QChar::isLetter(QChar::surrogateToUcs4(s.at(at - 2), c));
    return c.isLetter();
}

// A reference may not be followed by these (a function name, a longer name, a sheet prefix or more of a range).
bool blocksEnd(const QString &s, int at)
{
    if (at >= s.size())
        return false;
    const QChar c = s.at(at);
    if (isDigit(c) || isAsciiLetter(c) || c == QLatin1Char('_') || c == QLatin1Char('(') || c == QLatin1Char('!')
        || c == QLatin1Char(':') || c == QLatin1Char('$'))
        return true;
    return letterAt(s, at) > 0;
}

// "$" then 1-3 letters: the column's letters and the position after them, or -1.
int columnPart(const QString &s, int at, bool &fixed, int &column)
{
    fixed = at < s.size() && s.at(at) == QLatin1Char('$');
    if (fixed)
        ++at;
    const int start = at;
    while (at < s.size() && at - start < 4 && isAsciiLetter(s.at(at)))
        ++at;
    if (at == start || at - start > 3)
        return -1;
    const int number = CellReference::columnNumber(s.mid(start, at - start).toUpper());
    column = number >= 1 && number <= MaxColumns ? number : 0;
    return at;
}

// "$" then 1-7 digits: the row and the position after them, or -1.
int rowPart(const QString &s, int at, bool &fixed, int &row)
{
    fixed = at < s.size() && s.at(at) == QLatin1Char('$');
    if (fixed)
        ++at;
    const int start = at;
    qint64 number = 0;
    while (at < s.size() && at - start < 8 && isDigit(s.at(at)))
        number = number * 10 + s.at(at++).digitValue();
    if (at == start || at - start > 7)
        return -1;
    row = number >= 1 && number <= MaxRows ? int(number) : 0;
    return at;
}

// The reference proper (after any prefix) at `at`: its end, or -1. `valid` says its numbers are in the sheet.
int referenceBody(const QString &s, int at, Reference &ref, bool &valid)
{
    // A cell or a block of cells.
    int end = columnPart(s, at, ref.columnFixed1, ref.column1);
    if (end >= 0)
        end = rowPart(s, end, ref.rowFixed1, ref.row1);
    if (end >= 0) {
        if (end < s.size() && s.at(end) == QLatin1Char(':')) {
            Reference area = ref;
            int second = columnPart(s, end + 1, area.columnFixed2, area.column2);
            if (second >= 0)
                second = rowPart(s, second, area.rowFixed2, area.row2);
            if (second >= 0 && !blocksEnd(s, second)) {
                ref = area;
                ref.kind = Reference::Area;
                valid = ref.column1 && ref.row1 && ref.column2 && ref.row2;
                return second;
            }
        }
        if (!blocksEnd(s, end)) {
            ref.kind = Reference::Cell;
            valid = ref.column1 && ref.row1;
            return end;
        }
    }
    // Whole columns.
    end = columnPart(s, at, ref.columnFixed1, ref.column1);
    if (end >= 0 && end < s.size() && s.at(end) == QLatin1Char(':')) {
        end = columnPart(s, end + 1, ref.columnFixed2, ref.column2);
        if (end >= 0 && !blocksEnd(s, end)) {
            ref.kind = Reference::Columns;
            valid = ref.column1 && ref.column2;
            return end;
        }
    }
    // Whole rows.
    end = rowPart(s, at, ref.rowFixed1, ref.row1);
    if (end >= 0 && end < s.size() && s.at(end) == QLatin1Char(':')) {
        end = rowPart(s, end + 1, ref.rowFixed2, ref.row2);
        if (end >= 0 && !blocksEnd(s, end)) {
            ref.kind = Reference::Rows;
            valid = ref.row1 && ref.row2;
            return end;
        }
    }
    return -1;
}

// The sheet prefix at `at` ("'name'!", "name!", "first:last!"): its end after "!", or -1.
int prefixEnd(const QString &s, int at)
{
    if (at >= s.size())
        return -1;
    if (s.at(at) == QLatin1Char('\'')) {
        int i = at + 1;
        bool any = false;
        while (i < s.size()) {
            if (s.at(i) == QLatin1Char('\'')) {
                if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\'')) {
                    i += 2;
                    any = true;
                    continue;
                }
                break;
            }
            ++i;
            any = true;
        }
        if (!any || i >= s.size() || i + 1 >= s.size() || s.at(i + 1) != QLatin1Char('!'))
            return -1;
        return i + 2;
    }
    int end = nameEnd(s, at);
    if (end < 0)
        return -1;
    if (end < s.size() && s.at(end) == QLatin1Char('!'))
        return end + 1;
    if (end < s.size() && s.at(end) == QLatin1Char(':')) {
        const int second = nameEnd(s, end + 1);
        if (second >= 0 && second < s.size() && s.at(second) == QLatin1Char('!'))
            return second + 1;
    }
    return -1;
}

// Rewrites each reference outside quoted text by `move`, which gives the new text of a reference. A reference is
// found where a name or another reference does not continue; one whose numbers fall outside the sheet stays as
// written.
QString rewrite(const QString &formula, const std::function<QString(Reference &)> &move)
{
    QString result;
    int done = 0;
    const int size = formula.size();
    for (int at = 0; at < size;) {
        if (formula.at(at) == QLatin1Char('"')) {
            const int closing = formula.indexOf(QLatin1Char('"'), at + 1);
            if (closing < 0)
                break;
            at = closing + 1;
            continue;
        }
        if (blocksStart(formula, at)) {
            ++at;
            continue;
        }
        Reference ref;
        bool valid = false;
        int end = -1;
        const int prefix = prefixEnd(formula, at);
        if (prefix >= 0) {
            end = referenceBody(formula, prefix, ref, valid);
            if (end >= 0) {
                ref.prefix = formula.mid(at, prefix - at);
                ref.qualified = true;
                QString name = ref.prefix.left(ref.prefix.size() - 1);
                if (name.startsWith(QLatin1Char('\''))) {
                    name = name.mid(1, name.size() - 2);
                    name.replace(QStringLiteral("''"), QStringLiteral("'"));
                }
                // Several sheets ("Sheet1:Sheet3!A1") or another workbook ("[1]Sheet1!A1") name no sheet of this one.
                if (!name.contains(QLatin1Char(':')) && !name.startsWith(QLatin1Char('[')))
                    ref.sheet = name;
            }
        }
        if (end < 0) {
            ref = Reference();
            end = referenceBody(formula, at, ref, valid);
        }
        if (end < 0) {
            ++at;
            continue;
        }
        if (valid) {
            if (result.isNull())
                result.reserve(size + 8);
            result += formula.midRef(done, at - done);
            result += move(ref);
            done = end;
        }
        at = end;
    }
    if (result.isNull())
        return formula;
    result += formula.midRef(done);
    return result;
}

} // namespace

QString shiftFormulaReferences(const QString &formula, const QString &host, const LineShift &shift)
{
    const bool mayRefer = std::any_of(formula.cbegin(), formula.cend(),
                                      [](QChar c) { return c == QLatin1Char(':') || isDigit(c); });
    if (!mayRefer)
        return formula;
    // On another sheet, only a reference naming the shifted sheet moves (a name holding an apostrophe is written
    // with it doubled, so that one is always read through).
    if (host.compare(shift.sheet, Qt::CaseInsensitive) != 0 && !shift.sheet.contains(QLatin1Char('\''))
        && !formula.contains(shift.sheet, Qt::CaseInsensitive))
        return formula;
    return rewrite(formula, [&](Reference &ref) {
        const QString &sheet = ref.qualified ? ref.sheet : host;
        if (sheet.isEmpty() || sheet.compare(shift.sheet, Qt::CaseInsensitive) != 0)
            return ref.text();
        switch (ref.kind) {
        case Reference::Cell: {
            int &line = shift.rows ? ref.row1 : ref.column1;
            line = shift.line(line);
            return line ? ref.text() : ref.refError();
        }
        case Reference::Area:
            if (shift.rows ? !shift.span(ref.row1, ref.row2) : !shift.span(ref.column1, ref.column2))
                return ref.refError();
            return ref.text();
        case Reference::Columns:
            if (shift.rows)
                return ref.text();
            return shift.span(ref.column1, ref.column2) ? ref.text() : ref.refError();
        case Reference::Rows:
            if (!shift.rows)
                return ref.text();
            return shift.span(ref.row1, ref.row2) ? ref.text() : ref.refError();
        }
        return ref.text();
    });
}

QString translateFormula(const QString &formula, int rows, int columns)
{
    if (rows == 0 && columns == 0)
        return formula;
    return rewrite(formula, [rows, columns](Reference &ref) {
        const auto moveRow = [rows](int &row, bool fixed) {
            if (!fixed)
                row += rows;
            return row >= 1 && row <= MaxRows;
        };
        const auto moveColumn = [columns](int &column, bool fixed) {
            if (!fixed)
                column += columns;
            return column >= 1 && column <= MaxColumns;
        };
        bool ok = true;
        if (ref.kind != Reference::Columns) {
            ok = moveRow(ref.row1, ref.rowFixed1) && ok;
            if (ref.kind != Reference::Cell)
                ok = moveRow(ref.row2, ref.rowFixed2) && ok;
        }
        if (ref.kind != Reference::Rows) {
            ok = moveColumn(ref.column1, ref.columnFixed1) && ok;
            if (ref.kind != Reference::Cell)
                ok = moveColumn(ref.column2, ref.columnFixed2) && ok;
        }
        return ok ? ref.text() : ref.refError();
    });
}

QString formulaWithLinesMoved(const QString &formula, const LineMove &row, const LineMove &column, bool *apart)
{
    // Blocks longer than this (whole columns written as A1:A1048576) move by their ends alone.
    constexpr int WalkedLines = 65536;
    return rewrite(formula, [&](Reference &ref) {
        if (ref.qualified)
            return ref.text();
        bool ok = true;
        const auto moveOne = [&ok](int &line, bool fixed, const LineMove &to, int last) {
            line = to(line, fixed);
            ok = ok && line >= 1 && line <= last;
        };
        // A block takes the span of its lines' new places; when they land apart, the span covers more than they.
        const auto moveBlock = [&](int &first, int &second, bool fixedFirst, bool fixedSecond, const LineMove &to,
                                   int last) {
            const int low = qMin(first, second), high = qMax(first, second);
            int newLow = 0, newHigh = 0;
            const auto take = [&](int line, bool fixed) {
                const int moved = to(line, fixed);
                ok = ok && moved >= 1 && moved <= last;
                newLow = line == low ? moved : qMin(newLow, moved);
                newHigh = line == low ? moved : qMax(newHigh, moved);
            };
            const bool lowFixed = low == first ? fixedFirst : fixedSecond;
            const bool highFixed = high == second ? fixedSecond : fixedFirst;
            take(low, lowFixed);
            if (high - low > WalkedLines) {
                take(high, highFixed);
            } else {
                for (int line = low + 1; line <= high; ++line)
                    take(line, line == high ? highFixed : lowFixed && highFixed);
                if (apart && newHigh - newLow != high - low)
                    *apart = true;
            }
            first = newLow;
            second = newHigh;
        };
        if (ref.kind != Reference::Columns) {
            if (ref.kind == Reference::Cell)
                moveOne(ref.row1, ref.rowFixed1, row, MaxRows);
            else
                moveBlock(ref.row1, ref.row2, ref.rowFixed1, ref.rowFixed2, row, MaxRows);
        }
        if (ref.kind != Reference::Rows) {
            if (ref.kind == Reference::Cell)
                moveOne(ref.column1, ref.columnFixed1, column, MaxColumns);
            else
                moveBlock(ref.column1, ref.column2, ref.columnFixed1, ref.columnFixed2, column, MaxColumns);
        }
        return ok ? ref.text() : ref.refError();
    });
}

} // namespace Xlsx

/*
 * Cell references inside a formula's text are rewritten for a new position, and the text around
 * them is copied through unchanged. Shifting and transposing a formula each supply a Move, a
 * function from old to new coordinates. A shared rewriter applies it to the references the parser
 * finds, or to pattern matches when the text does not parse. Transposing a block works without a
 * Move, because there a reference changes by whether it points into the block, not by where the
 * formula stands.
 */
#include "formulaevaluator.h"

#include "parser.h"

#include <xlsxcellreference.h>
#include <xlsxworksheet.h>

#include <QRegularExpression>

#include <functional>

namespace Formula {

namespace {

using Move = std::function<QPair<int, int>(int, int, bool, bool)>;

// Rewrites every cell reference of a formula that reads as one, found by the parser's own reader: texts in quotes,
// sheet names, table references and names stay as they are. `move` takes (row, column, row absolute, column
// absolute) to (row, column); whole columns and rows move by the columns or rows only. A result off the sheet
// becomes #REF!. False when the text does not read as a formula.
bool rewriteParsed(const QString &formula, const Move &move, QString &result)
{
    QVector<ReferenceSpan> references;
    // The reader gets the text without its leading equals sign, so every span start must have this
    // 0 or 1 added back before it indexes `formula`.
    const int equals = formula.startsWith(QLatin1Char('=')) ? 1 : 0;
    if (!findReferences(formula.mid(equals), references))
        return false;
    result = formula.left(equals);
    int last = equals;
    const auto cell = [](int row, int column, bool rowAbsolute, bool columnAbsolute) {
        return (columnAbsolute ? QStringLiteral("$") : QString()) + Xlsx::CellReference::columnName(column)
            + (rowAbsolute ? QStringLiteral("$") : QString()) + QString::number(row);
    };
    for (const ReferenceSpan &r : references) {
        // Copies the text between the previous reference and this one, which relies on the spans
        // arriving in ascending order without overlap.
        result += formula.midRef(last, r.start + equals - last);
        last = r.start + equals + r.length;
        QString moved;
        bool off = false;
        if (r.wholeColumns || r.wholeRows) {
            // A line moves as a cell of it would, in its own direction only.
            QString parts[2];
            for (int i = 0; i < 2; ++i) {
                const int value = i == 0 ? (r.wholeColumns ? r.column1 : r.row1) : (r.wholeColumns ? r.column2 : r.row2);
                const bool absolute = i == 0 ? (r.wholeColumns ? r.columnAbsolute1 : r.rowAbsolute1)
                                             : (r.wholeColumns ? r.columnAbsolute2 : r.rowAbsolute2);
                // The missing coordinate is passed as 1 and marked absolute. This also keeps a
                // transposing Move from swapping rows with columns, since it swaps only when both
                // parts are relative. B:D moved two columns right becomes D:F.
                const QPair<int, int> to = r.wholeColumns ? move(1, value, true, absolute) : move(value, 1, absolute, true);
                const int at = r.wholeColumns ? to.second : to.first;
                // One end off the sheet is enough to turn the whole reference into a single #REF!.
                off = off || at < 1 || at > (r.wholeColumns ? Xlsx::MaxColumns : Xlsx::MaxRows);
                parts[i] = (absolute ? QStringLiteral("$") : QString())
                    + (r.wholeColumns ? Xlsx::CellReference::columnName(at) : QString::number(at));
            }
            moved = parts[0] + QLatin1Char(':') + parts[1];
        } else {
            // Only the first corner is read and one cell is written back, so each span reaching
            // this branch has to cover a single cell.
            const QPair<int, int> first = move(r.row1, r.column1, r.rowAbsolute1, r.columnAbsolute1);
            off = first.first < 1 || first.first > Xlsx::MaxRows || first.second < 1 || first.second > Xlsx::MaxColumns;
            moved = cell(first.first, first.second, r.rowAbsolute1, r.columnAbsolute1);
        }
        result += off ? QStringLiteral("#REF!") : moved;
    }
    result += formula.midRef(last);
    return true;
}

// For texts that are no formula: every cell reference outside quoted text moved by `move`.
QString rewriteReferences(const QString &formula, const Move &move)
{
    // The checks on both sides reject matches inside longer words and before an opening bracket,
    // so the LOG10 of LOG10(A1) stays while A1 is taken.
    static const QRegularExpression cellReference(
        QStringLiteral("(?<![\\w.$\\p{L}])(\\$?)([A-Za-z]{1,3})(\\$?)(\\d+)(?![\\w(\\p{L}])"));
    QString result;
    // Text in double quotes stays as it is.
    const QStringList parts = formula.split(QLatin1Char('"'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += QLatin1Char('"');
        // Splitting at quotes leaves the quoted text in the odd pieces. A doubled quote inside a
        // text only adds an empty even piece, so the alternation holds.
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
            // Zero means the letters name no column, so the match is copied as it stood.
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

QString rewrite(const QString &formula, const Move &move)
{
    QString result;
    if (rewriteParsed(formula, move, result))
        return result;
    return rewriteReferences(formula, move);
}

} // namespace

// Parts marked with $ stay fixed: two rows down and one column right, $A1 becomes $A3 and B$2
// becomes C$2.
QString shiftFormula(const QString &formula, int rows, int columns)
{
    // Returning early keeps the text exactly as typed, since rewriting would spell each reference
    // anew.
    if (rows == 0 && columns == 0)
        return formula;
    return rewrite(formula, [rows, columns](int row, int column, bool rowFixed, bool columnFixed) {
        return qMakePair(rowFixed ? row : row + rows, columnFixed ? column : column + columns);
    });
}

QString transposeFormula(const QString &formula, int fromRow, int fromColumn, int toRow, int toColumn)
{
    return rewrite(formula, [=](int row, int column, bool rowFixed, bool columnFixed) {
        // A fully relative reference has its row and column distances from the formula swapped:
        // going from C3 to F5, D3 (one column right) becomes F6 (one row down). With a $ on either
        // part nothing is swapped, and the relative part shifts as in a plain move, so $D3 becomes
        // $D5.
        if (!rowFixed && !columnFixed)
            return qMakePair(toRow + (column - fromColumn), toColumn + (row - fromRow));
        return qMakePair(rowFixed ? row : row + toRow - fromRow, columnFixed ? column : column + toColumn - fromColumn);
    });
}

// References into the block follow their cells to the transposed block whose first cell is at
// `top`, `left`. With A1:C2 transposed to E5, B1 becomes E6. Text that does not parse is returned
// unchanged, with no pattern matching tried.
QString transposeBlockFormula(const QString &formula, int firstRow, int firstColumn, int lastRow, int lastColumn,
                              int top, int left)
{
    QVector<ReferenceSpan> references;
    const int equals = formula.startsWith(QLatin1Char('=')) ? 1 : 0;
    if (!findReferences(formula.mid(equals), references))
        return formula;
    QString result = formula.left(equals);
    int last = equals;
    for (const ReferenceSpan &r : references) {
        const int start = r.start + equals;
        result += formula.midRef(last, start - last);
        last = start + r.length;
        // A reference right after an exclamation mark carries a sheet name and is left alone, even
        // if its coordinates fall within the block.
        const bool named = start > 0 && formula.at(start - 1) == QLatin1Char('!');
        const bool inside = r.row1 >= firstRow && r.row1 <= lastRow && r.column1 >= firstColumn
            && r.column1 <= lastColumn;
        if (named || r.wholeColumns || r.wholeRows || !inside) {
            result += formula.midRef(start, r.length);
            continue;
        }
        const int row = top + (r.column1 - firstColumn);
        const int column = left + (r.row1 - firstRow);
        // Only the upper limits need checking: `inside` makes both offsets zero or more, so the
        // result cannot fall before `top` or `left`.
        if (row > Xlsx::MaxRows || column > Xlsx::MaxColumns) {
            result += QStringLiteral("#REF!");
            continue;
        }
        result += (r.columnAbsolute1 ? QStringLiteral("$") : QString()) + Xlsx::CellReference::columnName(column)
            + (r.rowAbsolute1 ? QStringLiteral("$") : QString()) + QString::number(row);
    }
    // Adds what follows the last reference, or the whole text after the equals sign when there was
    // none.
    result += formula.midRef(last);
    return result;
}

} // namespace Formula

// References in formula texts, found outside quoted text and moved: by an insertion or a deletion of whole lines,
// or by the offset of a shared formula's member from its anchor.
#include "xlsxshift_p.h"

#include "xlsxcellreference.h"

#include <QRegularExpression>
#include <functional>

namespace Xlsx {

int LineShift::lastLine() const
{
    return rows ? MaxRows : MaxColumns;
}

int LineShift::line(int number) const
{
    if (!remove) {
        const int moved = number >= first ? number + count : number;
        return moved > lastLine() ? 0 : moved;
    }
    if (number < first)
        return number;
    return number > last() ? number - count : 0;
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
    if (firstLine >= first && lastLine <= last())
        return false;
    firstLine = firstLine < first ? firstLine : (firstLine > last() ? firstLine - count : first);
    lastLine = lastLine < first ? lastLine : (lastLine > last() ? lastLine - count : first - 1);
    return firstLine <= lastLine;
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

const QRegularExpression &referencePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?<![\\w.$\\p{L}\\]'])"
        "((?:'(?:[^']|'')+'|[A-Za-z_\\p{L}][\\w.\\p{L}]*(?::[A-Za-z_\\p{L}][\\w.\\p{L}]*)?)!)?"
        "(?:(\\$?)([A-Za-z]{1,3})(\\$?)(\\d{1,7})(?::(\\$?)([A-Za-z]{1,3})(\\$?)(\\d{1,7}))?"
        "|(\\$?)([A-Za-z]{1,3}):(\\$?)([A-Za-z]{1,3})"
        "|(\\$?)(\\d{1,7}):(\\$?)(\\d{1,7}))"
        "(?![\\w(\\p{L}!:$])"));
    return pattern;
}

bool parse(const QRegularExpressionMatch &m, Reference &ref)
{
    ref.prefix = m.captured(1);
    ref.qualified = !ref.prefix.isEmpty();
    if (ref.qualified) {
        QString name = ref.prefix.left(ref.prefix.size() - 1);
        if (name.startsWith(QLatin1Char('\''))) {
            name = name.mid(1, name.size() - 2);
            name.replace(QStringLiteral("''"), QStringLiteral("'"));
        }
        // Several sheets ("Sheet1:Sheet3!A1") or another workbook ("[1]Sheet1!A1") name no sheet of this one.
        if (!name.contains(QLatin1Char(':')) && !name.startsWith(QLatin1Char('[')))
            ref.sheet = name;
    }
    const auto column = [](const QString &letters) {
        const int number = CellReference::columnNumber(letters.toUpper());
        return number >= 1 && number <= MaxColumns ? number : 0;
    };
    const auto row = [](const QString &digits) {
        const int number = digits.toInt();
        return number >= 1 && number <= MaxRows ? number : 0;
    };
    if (!m.captured(3).isEmpty()) {
        ref.columnFixed1 = !m.captured(2).isEmpty();
        ref.column1 = column(m.captured(3));
        ref.rowFixed1 = !m.captured(4).isEmpty();
        ref.row1 = row(m.captured(5));
        if (m.captured(7).isEmpty()) {
            ref.kind = Reference::Cell;
            return ref.column1 && ref.row1;
        }
        ref.kind = Reference::Area;
        ref.columnFixed2 = !m.captured(6).isEmpty();
        ref.column2 = column(m.captured(7));
        ref.rowFixed2 = !m.captured(8).isEmpty();
        ref.row2 = row(m.captured(9));
        return ref.column1 && ref.row1 && ref.column2 && ref.row2;
    }
    if (!m.captured(11).isEmpty()) {
        ref.kind = Reference::Columns;
        ref.columnFixed1 = !m.captured(10).isEmpty();
        ref.column1 = column(m.captured(11));
        ref.columnFixed2 = !m.captured(12).isEmpty();
        ref.column2 = column(m.captured(13));
        return ref.column1 && ref.column2;
    }
    ref.kind = Reference::Rows;
    ref.rowFixed1 = !m.captured(14).isEmpty();
    ref.row1 = row(m.captured(15));
    ref.rowFixed2 = !m.captured(16).isEmpty();
    ref.row2 = row(m.captured(17));
    return ref.row1 && ref.row2;
}

// Rewrites each reference outside quoted text by `move`, which gives the new text of a reference.
QString rewrite(const QString &formula, const std::function<QString(Reference &)> &move)
{
    QString result;
    result.reserve(formula.size() + 8);
    const QStringList parts = formula.split(QLatin1Char('"'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += QLatin1Char('"');
        const QString &part = parts.at(i);
        if (i % 2 == 1) {
            result += part;
            continue;
        }
        int done = 0;
        auto it = referencePattern().globalMatch(part);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            Reference ref;
            if (!parse(m, ref))
                continue;
            result += part.midRef(done, m.capturedStart() - done);
            result += move(ref);
            done = m.capturedEnd();
        }
        result += part.midRef(done);
    }
    return result;
}

} // namespace

QString shiftFormulaReferences(const QString &formula, const QString &host, const LineShift &shift)
{
    static const QRegularExpression mayRefer(QStringLiteral("\\d|:"));
    if (!formula.contains(mayRefer))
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

} // namespace Xlsx

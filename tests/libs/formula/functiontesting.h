/*
 * Lets a test write a whole worksheet call as text and compare the result as text. The call
 * helpers split an expression into arguments, valueFrom turns each one into a value, the context
 * runs the function, and textOf writes the result back. SheetContext works over a table of cells
 * and adds the sheet features that the base context answers with fixed replies. WorksheetContext
 * takes its cells from a real sheet instead, and its areas must carry that sheet.
 */
#pragma once
// Calling worksheet functions from their family tables over the shared test context, with arguments and results
// written as short texts.
//   arguments: 5, -1.5, "text", TRUE, #N/A, {1,2;3,4} (an array), A1 or B2:C9 or A:C (references), (A1:B2,D1)
//              (a reference of several blocks), and an empty text for an argument left out;
//   results:   the same, "ref:B2:B4" for a reference, "blank" for a blank.
#include "fakecontext.h"

#include <xlsxcellrange.h>
#include <xlsxcellreference.h>
#include <xlsxworksheet.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace FunctionTesting {

using namespace Formula;

// The shared test context with hidden rows, cells holding subtotals and references written as text; cell reads are
// counted, so a test can tell that a function read only the cells the sheet holds.
class SheetContext : public FakeContext
{
public:
    QSet<int> hiddenRows;
    QSet<QPair<int, int>> subtotalCells;
    // Counts calls of cell(). The inherited forEachCell hands out table values directly and adds
    // nothing here, while the one in WorksheetContext goes through cell() and does count. Nothing
    // in this class resets it, so a test measuring one call must take the difference or set it to
    // 0 first.
    int cellReads = 0;

    SheetContext()
    {
        // The calling cell is J100 instead of the base's A1, so a test of anything relative to the
        // caller has to count from there.
        atRow = 100;
        atColumn = 10;
    }

    Value cell(const Xlsx::Worksheet *sheet, int row, int column) override
    {
        ++cellReads;
        return FakeContext::cell(sheet, row, column);
    }
    bool rowHidden(const Xlsx::Worksheet *, int row) override { return hiddenRows.contains(row); }
    bool holdsSubtotal(const Xlsx::Worksheet *, int row, int column) override
    {
        return subtotalCells.contains({row, column});
    }
    Value referenceFromText(const QString &text, bool a1) override
    {
        // Only A1 notation is read. A false a1 flag, or text that areaOf does not know, gives
        // #REF!.
        Area area;
        if (!a1 || !areaOf(text, area))
            return Value::error(ErrorCode::Ref);
        return Value::reference(area);
    }

    // "B2", "B2:C9", "A:C", "1:3" as an area.
    static bool areaOf(const QString &text, Area &area)
    {
        // The three patterns exclude each other, so their order does not matter. Letters must be
        // capitals and spaces are not skipped: "b2" or " B2" is no reference. When nothing
        // matches, area is left untouched.
        static const QRegularExpression columns(QStringLiteral("^([A-Z]{1,3}):([A-Z]{1,3})$"));
        static const QRegularExpression rows(QStringLiteral("^([0-9]+):([0-9]+)$"));
        static const QRegularExpression cells(QStringLiteral("^[A-Z]{1,3}[0-9]+(:[A-Z]{1,3}[0-9]+)?$"));
        if (const auto m = columns.match(text); m.hasMatch()) {
            area.firstRow = 1;
            // Whole columns run to the last row of the worksheet grid, and whole rows below run to
            // its last column, 16384.
            area.lastRow = 1048576;
            area.firstColumn = Xlsx::CellReference::columnNumber(m.captured(1));
            area.lastColumn = Xlsx::CellReference::columnNumber(m.captured(2));
            return true;
        }
        if (const auto m = rows.match(text); m.hasMatch()) {
            area.firstColumn = 1;
            area.lastColumn = 16384;
            area.firstRow = m.captured(1).toInt();
            area.lastRow = m.captured(2).toInt();
            return true;
        }
        if (!cells.match(text).hasMatch())
            return false;
        // A single cell is doubled, "B2" becoming "B2:B2", so both forms go through the same range
        // parser with two corners.
        const Xlsx::CellRange range(text.contains(QLatin1Char(':')) ? text : text + QLatin1Char(':') + text);
        area.firstRow = range.firstRow();
        area.firstColumn = range.firstColumn();
        area.lastRow = range.lastRow();
        area.lastColumn = range.lastColumn();
        return true;
    }
};

// A scalar written as above.
inline Value scalarFrom(const QString &text)
{
    if (text.isEmpty())
        return Value();
    // The outer quotes are cut off and each doubled quote inside becomes one, so "a""b" gives a"b.
    if (text.startsWith(QLatin1Char('"')))
        return Value::text(text.mid(1, text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\"")));
    if (text == QLatin1String("TRUE") || text == QLatin1String("FALSE"))
        return Value::boolean(text == QLatin1String("TRUE"));
    ErrorCode code;
    if (errorFromText(text, code))
        return Value::error(code);
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Text that no rule above can read becomes #NAME? rather than stopping the test, so a mistyped
    // argument usually shows up in the result.
    return ok ? Value::number(number) : Value::error(ErrorCode::Name);
}

// Splits at `separator` outside quotes, braces and parentheses.
inline QStringList splitOutside(const QString &text, QChar separator)
{
    QStringList parts;
    QString part;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote inside a text flips the flag twice and leaves it as it was, so escaped
        // quotes need no case of their own.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('{') || c == QLatin1Char('(')))
            ++depth;
        else if (!quoted && (c == QLatin1Char('}') || c == QLatin1Char(')')))
            --depth;
        // Quotes and brackets stay in the parts for valueFrom to recognise: {1,2},"a,b",3 splits
        // at commas into {1,2} and "a,b" and 3. Two separators in a row give an empty part, which
        // later reads as an argument left out.
        if (c == separator && !quoted && depth == 0) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// The first character decides between an array and a list of blocks. Anything else is tried as a
// reference before a scalar; quoted texts, numbers, TRUE and error names do not fit the reference
// patterns and so fall through to scalarFrom.
inline Value valueFrom(const QString &text)
{
    if (text.startsWith(QLatin1Char('{'))) {
        const QStringList rows = splitOutside(text.mid(1, text.size() - 2), QLatin1Char(';'));
        QVector<Value> cells;
        int columns = 0;
        for (const QString &row : rows) {
            const QStringList items = splitOutside(row, QLatin1Char(','));
            // The width is taken from the last row, so all rows must be equally long. {1,2;3,4}
            // gives the rows "1,2" and "3,4", two columns, and the cells 1, 2, 3, 4 in row order.
            columns = items.size();
            for (const QString &item : items)
                cells << scalarFrom(item);
        }
        return Value::array(rows.size(), columns, cells);
    }
    if (text.startsWith(QLatin1Char('('))) {
        QVector<Area> areas;
        // Each block must be in a form that areaOf reads, since its answer is not checked here.
        for (const QString &part : splitOutside(text.mid(1, text.size() - 2), QLatin1Char(','))) {
            Area area;
            SheetContext::areaOf(part, area);
            areas << area;
        }
        return Value::reference(areas);
    }
    Area area;
    if (SheetContext::areaOf(text, area))
        return Value::reference(area);
    return scalarFrom(text);
}

inline QString textOf(const Value &value)
{
    switch (value.kind()) {
    case Value::Blank:
        return QStringLiteral("blank");
    case Value::Number:
        // Fifteen digits hide the last bits of rounding, so 0.1 + 0.2 is written 0.3 and expected
        // results can be typed plainly.
        return QString::number(value.asNumber(), 'g', 15);
    case Value::Text:
        return QLatin1Char('"') + value.asText() + QLatin1Char('"');
    case Value::Boolean:
        return value.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Error:
        return errorText(value.asError());
    case Value::Array: {
        const ArrayData &data = value.asArray();
        QStringList rows;
        for (int r = 0; r < data.rows; ++r) {
            QStringList items;
            for (int c = 0; c < data.columns; ++c)
                items << textOf(data.at(r, c));
            rows << items.join(QLatin1Char(','));
        }
        return QLatin1Char('{') + rows.join(QLatin1Char(';')) + QLatin1Char('}');
    }
    case Value::Reference: {
        QStringList parts;
        for (const Area &a : value.areas()) {
            const QString first = Xlsx::CellReference(a.firstRow, a.firstColumn).toString();
            // A block of one cell is written with one corner, so B2:B2 comes out as ref:B2. Whole
            // columns are written with their rows: A:C becomes ref:A1:C1048576.
            parts << (a.isSingleCell() ? first : first + QLatin1Char(':') + Xlsx::CellReference(a.lastRow, a.lastColumn).toString());
        }
        return QStringLiteral("ref:") + parts.join(QLatin1Char(','));
    }
    }
    return QString();
}

// The cells of a real sheet, numbers and texts only: what the exact lookups' index of a sheet is made from.
class WorksheetContext : public SheetContext
{
public:
    // The sheet is borrowed, not owned, and must outlive the context.
    explicit WorksheetContext(const Xlsx::Worksheet *sheet) : m_sheet(sheet) {}

    Value cell(const Xlsx::Worksheet *sheet, int row, int column) override
    {
        ++cellReads;
        // Reads from the sheet passed in, not from m_sheet or the cells table, so the pointer must
        // not be null. Areas made by columns() carry it.
        const QVariant value = sheet->read(row, column);
        if (!value.isValid())
            return Value();
        return value.userType() == QMetaType::QString ? Value::text(value.toString()) : Value::number(value.toDouble());
    }
    void forEachCell(const Area &area, const std::function<bool(int, int, const Value &)> &visit) override
    {
        // Asks the sheet for its stored cells instead of walking the area, so a whole column costs
        // only as much as it holds.
        for (const Xlsx::CellReference &at : area.sheet->storedCells(Xlsx::CellRange(area.firstRow, area.firstColumn, area.lastRow, area.lastColumn))) {
            if (!visit(at.row(), at.column(), cell(area.sheet, at.row(), at.column())))
                return;
        }
    }
    Area clipToData(const Area &area) override
    {
        // The base version measures the cells table, which this context does not read from, so the
        // sheet's own extent is used. As there, the near edges stay and at least one cell remains.
        const Xlsx::CellRange used = m_sheet->dimension();
        Area clipped = area;
        clipped.lastRow = std::max(area.firstRow, std::min(area.lastRow, used.lastRow()));
        clipped.lastColumn = std::max(area.firstColumn, std::min(area.lastColumn, used.lastColumn()));
        return clipped;
    }

    // Columns of the sheet, whole.
    Value columns(int first, int last) const
    {
        Area area;
        area.sheet = m_sheet;
        area.firstRow = 1;
        area.lastRow = 1048576;
        area.firstColumn = first;
        area.lastColumn = last;
        return Value::reference(area);
    }
    // "VLOOKUP(key,A:B,2,FALSE)" over the sheet.
    QString vlookup(const Value &key)
    {
        // FALSE asks for an exact match, and 2 returns the value from column B of the row whose
        // column A equals the key.
        return textOf(call("VLOOKUP", {key, columns(1, 2), Value::number(2), Value::boolean(false)}));
    }

private:
    const Xlsx::Worksheet *m_sheet;
};

// Calls the function of that name with arguments written as above; the result as text.
inline QString call(SheetContext &context, const QString &name, const QStringList &arguments)
{
    Arguments values;
    for (const QString &argument : arguments)
        values << valueFrom(argument);
    // The temporary Latin-1 bytes live until the end of this statement, which covers the whole
    // call.
    return textOf(context.call(name.toLatin1().constData(), values));
}

} // namespace FunctionTesting

namespace FunctionTesting {

// Calls "NAME(argument,argument...)" written as above.
inline QString call(SheetContext &context, const QString &expression)
{
    // The first parenthesis ends the name, and the last character must be the closing one. For
    // "SUM(A1:B2,3)" open is 3 and the length is 12, so the 7 characters "A1:B2,3" are taken.
    const int open = expression.indexOf(QLatin1Char('('));
    const QString inside = expression.mid(open + 1, expression.size() - open - 2);
    // Splitting an empty text would give one empty part, that is one blank argument, so "PI()"
    // needs an empty list to call the function with none.
    return call(context, expression.left(open), inside.isEmpty() ? QStringList() : splitOutside(inside, QLatin1Char(',')));
}

} // namespace FunctionTesting

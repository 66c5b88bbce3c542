/*
 * Stands in for a workbook in tests: a table of cells takes the place of the sheet, and worksheet
 * functions run against it without a file or an evaluator. A test fills the cells, builds
 * arguments with the short helpers, and passes them to the context's call, which finds the
 * function by name, checks the argument count, reduces 'v' arguments to one value and runs it. The
 * function then reads cells back through the overridden methods. The result goes to COMPARE_VALUE,
 * which compares with a tolerance for numbers and prints both values when they differ.
 */
#pragma once
// A Context over a table of cells, for calling worksheet functions straight from their tables: a function's
// argument kinds are honoured as the evaluator honours them ('v' arguments reduced to one value first).
#include "functions.h"
#include "coerce.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>

// Qt Test needs these declarations before the types can be columns of a data table or be read with
// QFETCH.
Q_DECLARE_METATYPE(Formula::Value)
Q_DECLARE_METATYPE(Formula::Arguments)

class FakeContext : public Formula::Context
{
public:
    // Rows and columns count from 1. A position that is not in the table reads as blank through
    // cell(), and forEachCell passes over it.
    QHash<QPair<int, int>, Formula::Value> cells; // (row, column) of the one sheet, which is null
    bool array = false;
    bool in1904 = false; // the workbook counts dates from 1904
    int atRow = 1, atColumn = 1;

    const Xlsx::Worksheet *sheet() const override { return nullptr; }
    int row() const override { return atRow; }
    int column() const override { return atColumn; }
    bool arrayContext() const override { return array; }
    bool date1904() const override { return in1904; }
    Formula::Value cell(const Xlsx::Worksheet *, int row, int column) override { return cells.value({row, column}); }
    void forEachCell(const Formula::Area &area,
                     const std::function<bool(int, int, const Formula::Value &)> &visit) override
    {
        // Goes row by row, left to right, and stops as soon as visit returns false. Each position
        // of the area is looked up, stored or not, so a whole column costs 1048576 lookups unless
        // the area went through clipToData first.
        for (int r = area.firstRow; r <= area.lastRow; ++r) {
            for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
                const auto found = cells.constFind({r, c});
                if (found != cells.constEnd() && !visit(r, c, found.value()))
                    return;
            }
        }
    }
    Formula::Area clipToData(const Formula::Area &area) override
    {
        // The bounds start at 0 and grow to the furthest row and column in the table, which is a
        // hash and so has no order to rely on.
        int lastRow = 0, lastColumn = 0;
        for (auto i = cells.cbegin(); i != cells.cend(); ++i) {
            lastRow = std::max(lastRow, i.key().first);
            lastColumn = std::max(lastColumn, i.key().second);
        }
        Formula::Area clipped = area;
        // Only the far edges move, and never before the near ones, so the area keeps at least one
        // cell. Rows 5 to 1048576 over data ending in row 3 give max(5, min(1048576, 3)) = 5, a
        // single row.
        clipped.lastRow = std::max(area.firstRow, std::min(area.lastRow, lastRow));
        clipped.lastColumn = std::max(area.firstColumn, std::min(area.lastColumn, lastColumn));
        return clipped;
    }
    bool rowHidden(const Xlsx::Worksheet *, int) override { return false; }
    bool holdsSubtotal(const Xlsx::Worksheet *, int, int) override { return false; }
    Formula::Value referenceFromText(const QString &, bool) override { return Formula::Value::error(Formula::ErrorCode::Ref); }

    // Calls the function as the evaluator would, after checking its argument count.
    Formula::Value call(const char *name, const Formula::Arguments &given)
    {
        const Formula::FunctionEntry *spec = Formula::findFunction(QString::fromLatin1(name));
        if (!spec) {
            // qFail records the failure but does not leave this function, so an error value is
            // returned and the null entry is never used.
            QTest::qFail(qPrintable(QStringLiteral("no function %1").arg(QLatin1String(name))), __FILE__, __LINE__);
            return Formula::Value::error(Formula::ErrorCode::Name);
        }
        // A negative maxArguments means there is no upper limit.
        if (given.size() < spec->minArguments || (spec->maxArguments >= 0 && given.size() > spec->maxArguments)) {
            QTest::qFail("wrong argument count", __FILE__, __LINE__);
            return Formula::Value::error(Formula::ErrorCode::Value);
        }
        Formula::Arguments arguments = given;
        const int kinds = int(qstrlen(spec->argumentKinds));
        for (int i = 0; i < arguments.size(); ++i) {
            // The last kind letter serves all further arguments, and an entry without letters
            // treats each argument as 'v'. With two letters and four arguments, i = 3 gives min(3,
            // 1) = 1, the second letter.
            const char kind = kinds == 0 ? 'v' : spec->argumentKinds[std::min(i, kinds - 1)];
            if (kind == 'v')
                arguments[i] = Formula::scalarOf(*this, arguments.at(i));
        }
        return spec->call(*this, arguments);
    }
};

namespace values {

inline Formula::Value n(double x) { return Formula::Value::number(x); }
inline Formula::Value t(const char *text) { return Formula::Value::text(QString::fromUtf8(text)); }
inline Formula::Value b(bool flag) { return Formula::Value::boolean(flag); }
inline Formula::Value e(Formula::ErrorCode code) { return Formula::Value::error(code); }
inline Formula::Value blank() { return Formula::Value(); }
inline Formula::Value array(int rows, int columns, const QVector<Formula::Value> &cells)
{
    return Formula::Value::array(rows, columns, cells);
}
// "B2" or "A1:C3" on the context's sheet.
inline Formula::Area area(const char *a1)
{
    // Takes one capital letter per column, then digits. The text must match, because the captures
    // are used below without a check.
    static const QRegularExpression pattern(QStringLiteral("^([A-Z])(\\d+)(?::([A-Z])(\\d+))?$"));
    const QRegularExpressionMatch m = pattern.match(QLatin1String(a1));
    Formula::Area area;
    area.firstColumn = m.captured(1).at(0).unicode() - 'A' + 1;
    area.firstRow = m.captured(2).toInt();
    // Without a second corner the area ends where it starts: "B2" gives row 2, column 2 on both
    // sides. In "A1:C3" the letter C gives 'C' - 'A' + 1 = 3.
    area.lastColumn = m.captured(3).isEmpty() ? area.firstColumn : m.captured(3).at(0).unicode() - 'A' + 1;
    area.lastRow = m.captured(4).isEmpty() ? area.firstRow : m.captured(4).toInt();
    return area;
}
inline Formula::Value ref(const char *a1) { return Formula::Value::reference(area(a1)); }

inline QString describe(const Formula::Value &value)
{
    switch (value.kind()) {
    case Formula::Value::Blank:
        return QStringLiteral("blank");
    case Formula::Value::Number:
        // Seventeen digits tell any two different doubles apart, so a failure message shows a
        // difference that fewer digits would round away.
        return QString::number(value.asNumber(), 'g', 17);
    case Formula::Value::Text:
        return QLatin1Char('"') + value.asText() + QLatin1Char('"');
    case Formula::Value::Boolean:
        return value.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Formula::Value::Error:
        return Formula::errorText(value.asError());
    // Arrays call describe again for each cell, with commas between columns and semicolons between
    // rows, such as {1,2;3,4}.
    case Formula::Value::Array: {
        QStringList rows;
        for (int r = 0; r < value.asArray().rows; ++r) {
            QStringList row;
            for (int c = 0; c < value.asArray().columns; ++c)
                row << describe(value.asArray().at(r, c));
            rows << row.join(QLatin1Char(','));
        }
        return QLatin1Char('{') + rows.join(QLatin1Char(';')) + QLatin1Char('}');
    }
    case Formula::Value::Reference:
        break;
    }
    QStringList areas;
    for (const Formula::Area &a : value.areas())
        areas << QStringLiteral("R%1C%2:R%3C%4").arg(a.firstRow).arg(a.firstColumn).arg(a.lastRow).arg(a.lastColumn);
    return QStringLiteral("ref ") + areas.join(QLatin1Char(','));
}

// Equal values, numbers to 12 significant digits.
inline bool same(const Formula::Value &a, const Formula::Value &b)
{
    // The tolerance is relative: near 1000000 it is about 0.000001, and against an expected 0 it
    // shrinks with the other number, so only 0 passes. The plain == comes first because equal
    // infinities subtract to NaN, which would fail the second test.
    if (a.isNumber() && b.isNumber())
        return a.asNumber() == b.asNumber() || std::fabs(a.asNumber() - b.asNumber()) <= 1e-12 * std::max(std::fabs(a.asNumber()), std::fabs(b.asNumber()));
    if (a.isArray() && b.isArray()) {
        const Formula::ArrayData &x = a.asArray(), &y = b.asArray();
        // The shape has to agree before the flat cell lists are compared, since a 1 by 4 and a 2
        // by 2 array hold equally many cells.
        if (x.rows != y.rows || x.columns != y.columns)
            return false;
        for (int i = 0; i < x.cells.size(); ++i) {
            if (!same(x.cells.at(i), y.cells.at(i)))
                return false;
        }
        return true;
    }
    return a == b;
}

} // namespace values

// Each argument is evaluated once, and the loop makes the macro a single statement. QVERIFY2
// returns from the surrounding function on failure, so use it directly in a function returning
// void.
#define COMPARE_VALUE(actual, expected) \
    do { \
        const Formula::Value a_ = (actual), e_ = (expected); \
        QVERIFY2(values::same(a_, e_), qPrintable(values::describe(a_) + QStringLiteral(" instead of ") + values::describe(e_))); \
    } while (false)

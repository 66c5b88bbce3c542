#include "../coerce.h"

#include <algorithm>
#include <cmath>

namespace Formula {

namespace {

// Whether an argument is met element by element: an array always (a constant such as {1,2} as well), a block of
// cells in an array formula; elsewhere a block is reduced to one cell.
bool spreads(Context &context, const Value &argument)
{
    if (argument.isArray())
        return true;
    if (!argument.isReference() || !context.arrayContext())
        return false;
    return argument.areas().size() > 1 || !argument.areas().constFirst().isSingleCell();
}

// An argument of a function computed over arrays, element by element: a scalar stands for every element, an array
// or a block of cells gives the element at (row, column). A dimension of 1 repeats; beyond its size an argument has
// no element (#N/A), as the suites pair arrays of different sizes. Cells are read only when asked for, so a branch
// not taken costs nothing, and a block reaching past the sheet's data (B:B) counts only as far as the data goes
// when the size of the result is chosen.
class Elements
{
public:
    Elements(Context &context, const Value &argument)
        : m_context(context)
        , m_value(argument)
    {
        if (argument.isArray()) {
            m_rows = m_usedRows = argument.asArray().rows;
            m_columns = m_usedColumns = argument.asArray().columns;
        } else if (argument.isReference()) {
            if (argument.areas().size() != 1) {
                m_value = Value::error(ErrorCode::Value);
            } else {
                const Area &area = argument.areas().constFirst();
                m_rows = area.rows();
                m_columns = area.columns();
                const Area used = context.clipToData(area);
                m_usedRows = used.rows();
                m_usedColumns = used.columns();
            }
        }
    }

    int usedRows() const { return m_usedRows; }
    int usedColumns() const { return m_usedColumns; }

    Value at(int row, int column) const
    {
        if (m_value.isScalar())
            return m_value;
        if ((m_rows > 1 && row >= m_rows) || (m_columns > 1 && column >= m_columns))
            return Value::error(ErrorCode::NA);
        const int r = m_rows == 1 ? 0 : row, c = m_columns == 1 ? 0 : column;
        if (m_value.isArray())
            return m_value.asArray().at(r, c);
        const Area &area = m_value.areas().constFirst();
        return m_context.cell(area.sheet, area.firstRow + r, area.firstColumn + c);
    }

private:
    Context &m_context;
    Value m_value;
    int m_rows = 1, m_columns = 1;
    int m_usedRows = 1, m_usedColumns = 1;
};

// The function computed once per element of its arguments, its results gathered into an array as large as the
// largest argument (blocks as far as their data goes).
Value overElements(Context &context, const Arguments &arguments, Value (*scalarCall)(Context &, const Arguments &))
{
    QVector<Elements> elements;
    elements.reserve(arguments.size());
    int rows = 1, columns = 1;
    for (const Value &argument : arguments) {
        elements.append(Elements(context, argument));
        rows = std::max(rows, elements.constLast().usedRows());
        columns = std::max(columns, elements.constLast().usedColumns());
    }
    QVector<Value> cells;
    cells.reserve(rows * columns);
    Arguments scalars(arguments.size());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            for (int i = 0; i < elements.size(); ++i)
                scalars[i] = elements.at(i).at(row, column);
            cells.append(scalarCall(context, scalars));
        }
    }
    return Value::array(rows, columns, cells);
}

// A value a function hands back as it was given (IF, CHOOSE...): an argument left out ("=IF(A1,,2)") gives 0.
Value givenValue(const Value &argument)
{
    return argument.isBlank() ? Value::number(0) : argument;
}

// The arguments at the positions that choose (a condition, an index) spread when any of them does.
bool anySpreads(Context &context, const Arguments &arguments, int first, int step)
{
    for (int i = first; i < arguments.size(); i += step) {
        if (spreads(context, arguments.at(i)))
            return true;
    }
    return false;
}

bool conditionOf(Context &context, const Value &argument, bool &result, Value &error)
{
    return toBoolean(scalarOf(context, argument), result, error);
}

Value ifOf(Context &context, const Arguments &arguments)
{
    bool condition = false;
    Value error;
    if (!conditionOf(context, arguments.at(0), condition, error))
        return error;
    if (condition)
        return arguments.size() > 1 ? givenValue(arguments.at(1)) : Value::boolean(true);
    return arguments.size() > 2 ? givenValue(arguments.at(2)) : Value::boolean(false);
}

Value ifFunction(Context &context, const Arguments &arguments)
{
    return spreads(context, arguments.at(0)) ? overElements(context, arguments, ifOf) : ifOf(context, arguments);
}

Value ifsOf(Context &context, const Arguments &arguments)
{
    if (arguments.size() % 2 != 0)
        return Value::error(ErrorCode::Value);
    for (int i = 0; i < arguments.size(); i += 2) {
        bool condition = false;
        Value error;
        if (!conditionOf(context, arguments.at(i), condition, error))
            return error;
        if (condition)
            return givenValue(arguments.at(i + 1));
    }
    return Value::error(ErrorCode::NA);
}

Value ifsFunction(Context &context, const Arguments &arguments)
{
    return anySpreads(context, arguments, 0, 2) ? overElements(context, arguments, ifsOf) : ifsOf(context, arguments);
}

Value chooseOf(Context &context, const Arguments &arguments)
{
    double index = 0;
    Value error;
    if (!toNumber(scalarOf(context, arguments.at(0)), index, error, context.date1904()))
        return error;
    index = std::trunc(index);
    if (index < 1 || index >= arguments.size())
        return Value::error(ErrorCode::Value);
    return givenValue(arguments.at(int(index)));
}

Value chooseFunction(Context &context, const Arguments &arguments)
{
    return spreads(context, arguments.at(0)) ? overElements(context, arguments, chooseOf)
                                             : chooseOf(context, arguments);
}

// SWITCH(expression, value1, result1, ..., [default]): values compared as "=" compares them.
Value switchOf(Context &context, const Arguments &arguments)
{
    const Value expression = scalarOf(context, arguments.at(0));
    if (expression.isError())
        return expression;
    int i = 1;
    for (; i + 1 < arguments.size(); i += 2) {
        const Value candidate = scalarOf(context, arguments.at(i));
        if (candidate.isError())
            return candidate;
        if (compareValues(expression, candidate) == 0)
            return givenValue(arguments.at(i + 1));
    }
    return i < arguments.size() ? givenValue(arguments.at(i)) : Value::error(ErrorCode::NA);
}

Value switchFunction(Context &context, const Arguments &arguments)
{
    return spreads(context, arguments.at(0)) ? overElements(context, arguments, switchOf)
                                             : switchOf(context, arguments);
}

Value ifErrorFunction(Context &, const Arguments &arguments)
{
    return arguments.at(0).isError() ? arguments.at(1) : arguments.at(0);
}

Value ifNaFunction(Context &, const Arguments &arguments)
{
    const Value &value = arguments.at(0);
    return value.isError() && value.asError() == ErrorCode::NA ? arguments.at(1) : value;
}

enum class Combine { All, Any, Odd };

// AND, OR and XOR: logical values and numbers count wherever they are; a text given directly must read as TRUE or
// FALSE, texts in cells and arrays are passed over, as are empty cells; the first error met is the result. With
// nothing counted at all the result is #VALUE!.
Value combine(Context &context, const Arguments &arguments, Combine how)
{
    int seen = 0, trues = 0;
    Value error;
    for (const Value &argument : arguments) {
        forEachValue(context, argument, [&](const Value &value, bool fromReference) {
            if (value.isError()) {
                error = value;
                return false;
            }
            if (fromReference && (value.isText() || value.isBlank()))
                return true;
            bool flag = false;
            if (!toBoolean(value, flag, error))
                return false;
            ++seen;
            trues += flag ? 1 : 0;
            return true;
        });
        if (error.isError())
            return error;
    }
    if (seen == 0)
        return Value::error(ErrorCode::Value);
    switch (how) {
    case Combine::All:
        return Value::boolean(trues == seen);
    case Combine::Any:
        return Value::boolean(trues > 0);
    case Combine::Odd:
        break;
    }
    return Value::boolean(trues % 2 == 1);
}

Value andFunction(Context &context, const Arguments &arguments)
{
    return combine(context, arguments, Combine::All);
}

Value orFunction(Context &context, const Arguments &arguments)
{
    return combine(context, arguments, Combine::Any);
}

Value xorFunction(Context &context, const Arguments &arguments)
{
    return combine(context, arguments, Combine::Odd);
}

Value notFunction(Context &, const Arguments &arguments)
{
    bool flag = false;
    Value error;
    return toBoolean(arguments.at(0), flag, error) ? Value::boolean(!flag) : error;
}

Value trueFunction(Context &, const Arguments &)
{
    return Value::boolean(true);
}

Value falseFunction(Context &, const Arguments &)
{
    return Value::boolean(false);
}

// Stands in the table for the functions the evaluator computes from their arguments' forms.
Value boundByEvaluator(Context &, const Arguments &)
{
    return Value::error(ErrorCode::Calc);
}

} // namespace

QVector<FunctionEntry> logicFunctions()
{
    // IF, IFS, CHOOSE and SWITCH take their arguments whole, so that the one chosen comes back as given (a
    // reference stays a reference: =SUM(CHOOSE(2,A1:A2,B1:B2))), and go element by element themselves when what
    // chooses is an array.
    return {
        {"IF", 1, 3, "r", ifFunction},
        {"IFS", 2, 254, "r", ifsFunction},
        {"CHOOSE", 2, 255, "r", chooseFunction},
        {"SWITCH", 3, 254, "r", switchFunction},
        {"IFERROR", 2, 2, "v", ifErrorFunction},
        {"IFNA", 2, 2, "v", ifNaFunction},
        {"AND", 1, 255, "r", andFunction},
        {"OR", 1, 255, "r", orFunction},
        {"XOR", 1, 254, "r", xorFunction},
        {"NOT", 1, 1, "v", notFunction},
        {"TRUE", 0, 0, "v", trueFunction},
        {"FALSE", 0, 0, "v", falseFunction},
        // Names bound to values and LAMBDAs called per element or line: computed by the evaluator itself.
        {"LET", 3, 253, "r", boundByEvaluator, FunctionEntry::Binding},
        {"LAMBDA", 1, 254, "r", boundByEvaluator, FunctionEntry::Binding},
        {"MAP", 2, 254, "r", boundByEvaluator, FunctionEntry::Binding},
        {"REDUCE", 2, 3, "r", boundByEvaluator, FunctionEntry::Binding},
        {"SCAN", 2, 3, "r", boundByEvaluator, FunctionEntry::Binding},
        {"BYROW", 2, 2, "r", boundByEvaluator, FunctionEntry::Binding},
        {"BYCOL", 2, 2, "r", boundByEvaluator, FunctionEntry::Binding},
        {"MAKEARRAY", 3, 3, "r", boundByEvaluator, FunctionEntry::Binding},
        {"ISOMITTED", 1, 1, "r", boundByEvaluator, FunctionEntry::Binding},
    };
}

} // namespace Formula

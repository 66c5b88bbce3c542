#include "../coerce.h"

#include <xlsxcell.h>
#include <xlsxworksheet.h>

#include <cmath>

namespace Formula {

namespace {

bool isErrorCode(const Value &value, ErrorCode code)
{
    return value.isError() && value.asError() == code;
}

Value isBlankFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(arguments.at(0).isBlank());
}

Value isErrorFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(arguments.at(0).isError());
}

Value isErrFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(arguments.at(0).isError() && !isErrorCode(arguments.at(0), ErrorCode::NA));
}

Value isNaFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(isErrorCode(arguments.at(0), ErrorCode::NA));
}

Value isNumberFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(arguments.at(0).isNumber());
}

Value isTextFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(arguments.at(0).isText());
}

Value isLogicalFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(arguments.at(0).isBoolean());
}

Value isNonTextFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(!arguments.at(0).isText());
}

// ISEVEN and ISODD take numbers (a text that reads as one, a blank as 0) but not logical values.
Value parity(Context &context, const Value &value, bool odd)
{
    if (value.isBoolean())
        return Value::error(ErrorCode::Value);
    double number = 0;
    Value error;
    if (!toNumber(value, number, error, context.date1904()))
        return error;
    const bool isOdd = std::fmod(std::fabs(std::trunc(number)), 2.0) == 1.0;
    return Value::boolean(isOdd == odd);
}

Value isEvenFunction(Context &context, const Arguments &arguments)
{
    return parity(context, arguments.at(0), false);
}

Value isOddFunction(Context &context, const Arguments &arguments)
{
    return parity(context, arguments.at(0), true);
}

Value isRefFunction(Context &, const Arguments &arguments)
{
    return Value::boolean(arguments.at(0).isReference());
}

Value isFormulaFunction(Context &, const Arguments &arguments)
{
    const Value &argument = arguments.at(0);
    if (!argument.isReference())
        return argument.isError() ? argument : Value::error(ErrorCode::Value);
    const Area &area = argument.areas().constFirst();
    if (!area.sheet)
        return Value::error(ErrorCode::Ref);
    const Xlsx::Cell *cell = area.sheet->cellAt(area.firstRow, area.firstColumn);
    return Value::boolean(cell && cell->hasFormula());
}

Value naFunction(Context &, const Arguments &)
{
    return Value::error(ErrorCode::NA);
}

// TYPE: 1 number (and blank), 2 text, 4 logical value, 16 error, 64 array. A reference tells of its cell; a block
// of several cells is an array to it.
Value typeFunction(Context &context, const Arguments &arguments)
{
    Value value = arguments.at(0);
    if (value.isReference()) {
        if (value.areas().size() != 1 || !value.areas().constFirst().isSingleCell())
            return Value::number(64);
        value = scalarOf(context, value);
    }
    switch (value.kind()) {
    case Value::Blank:
    case Value::Number:
        return Value::number(1);
    case Value::Text:
        return Value::number(2);
    case Value::Boolean:
        return Value::number(4);
    case Value::Error:
        return Value::number(16);
    case Value::Array:
    case Value::Reference:
        break;
    }
    return Value::number(64);
}

// N: a number as it is, TRUE 1, anything else but an error 0.
Value nFunction(Context &, const Arguments &arguments)
{
    const Value &value = arguments.at(0);
    if (value.isError())
        return value;
    return Value::number(value.isNumber() || value.isBoolean() ? value.asNumber() : 0);
}

// WEBSERVICE: a workbook someone sent must not make requests when it is computed, so none is ever made: the
// result is the one the suites give for a request that failed.
Value webServiceFunction(Context &, const Arguments &arguments)
{
    const Value &url = arguments.at(0);
    return url.isError() ? url : Value::error(ErrorCode::Value);
}

// The CUBE functions read an OLAP connection of the workbook; there is none here, and the suites give #NAME? for
// a connection they cannot use.
Value cubeFunction(Context &, const Arguments &)
{
    return Value::error(ErrorCode::Name);
}

} // namespace

QVector<FunctionEntry> informationFunctions()
{
    return {
        {"ISBLANK", 1, 1, "v", isBlankFunction},
        {"ISERROR", 1, 1, "v", isErrorFunction},
        {"ISERR", 1, 1, "v", isErrFunction},
        {"ISNA", 1, 1, "v", isNaFunction},
        {"ISNUMBER", 1, 1, "v", isNumberFunction},
        {"ISTEXT", 1, 1, "v", isTextFunction},
        {"ISLOGICAL", 1, 1, "v", isLogicalFunction},
        {"ISNONTEXT", 1, 1, "v", isNonTextFunction},
        {"ISEVEN", 1, 1, "v", isEvenFunction},
        {"ISODD", 1, 1, "v", isOddFunction},
        {"ISREF", 1, 1, "r", isRefFunction},
        {"ISFORMULA", 1, 1, "r", isFormulaFunction},
        {"NA", 0, 0, "v", naFunction},
        {"TYPE", 1, 1, "r", typeFunction},
        {"N", 1, 1, "v", nFunction},
        {"WEBSERVICE", 1, 1, "v", webServiceFunction},
        {"CUBEKPIMEMBER", 3, 4, "r", cubeFunction},
        {"CUBEMEMBER", 2, 3, "r", cubeFunction},
        {"CUBEMEMBERPROPERTY", 3, 3, "r", cubeFunction},
        {"CUBERANKEDMEMBER", 3, 4, "r", cubeFunction},
        {"CUBESET", 2, 5, "r", cubeFunction},
        {"CUBESETCOUNT", 1, 1, "r", cubeFunction},
        {"CUBEVALUE", 1, 255, "r", cubeFunction},
    };
}

} // namespace Formula

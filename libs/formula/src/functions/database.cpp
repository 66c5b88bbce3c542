// The database functions DSUM, DAVERAGE, DCOUNT, DCOUNTA, DGET, DMAX, DMIN, DPRODUCT, DSTDEV, DSTDEVP, DVAR and
// DVARP: (database, field, criteria). The database's first row names its columns; the criteria range's first row
// names columns too, each row below is a set of conditions that must all hold, and a record counts when any row
// holds for it. A text condition without an operator matches the texts that begin with it, as the suites' database
// criteria do ("=text" for the whole text).
#include "cells.h"

#include <formulaevaluator.h>

namespace Formula {

namespace {

using namespace cells;

// A block cut to the data its sheet holds, so that a database of whole columns costs what the sheet holds.
bool clippedBlock(Context &context, const Value &value, Block &block, Value &error)
{
    if (!blockOf(value, block, error))
        return false;
    if (block.onSheet)
        block.area = context.clipToData(block.area);
    return true;
}

// The column (from 0) of the database a field names: a label (without regard to case) or a number from 1.
bool fieldColumn(Context &context, const Block &database, const Value &field, int &column, Value &error)
{
    if (field.isError()) {
        error = field;
        return false;
    }
    if (field.isText()) {
        for (int c = 0; c < database.columns(); ++c) {
            const Value label = database.at(context, 0, c);
            if (!label.isBlank() && toText(label).compare(field.asText().trimmed(), Qt::CaseInsensitive) == 0) {
                column = c;
                return true;
            }
        }
    } else {
        double number = 0;
        if (toNumber(field, number, error, context.date1904()) && number >= 1 && number < database.columns() + 1) {
            column = int(number) - 1;
            return true;
        }
    }
    error = Value::error(ErrorCode::Value);
    return false;
}

struct Condition
{
    int column;
    Criterion criterion;
};

// The criteria as rows of conditions on database columns; an empty criteria row holds for every record.
bool criteriaOf(Context &context, const Block &database, const Block &criteria, QVector<QVector<Condition>> &rows,
                Value &error)
{
    if (criteria.rows() < 2) {
        error = Value::error(ErrorCode::Value);
        return false;
    }
    QVector<int> columns;
    for (int c = 0; c < criteria.columns(); ++c) {
        const Value label = criteria.at(context, 0, c);
        int column = -1;
        Value ignored;
        if (!label.isBlank() && !fieldColumn(context, database, Value::text(toText(label)), column, ignored))
            column = -2; // a label the database does not have
        columns.append(column);
    }
    for (int r = 1; r < criteria.rows(); ++r) {
        QVector<Condition> conditions;
        for (int c = 0; c < criteria.columns(); ++c) {
            Value wanted = criteria.at(context, r, c);
            if (wanted.isBlank() || columns.at(c) == -1)
                continue;
            if (columns.at(c) == -2) {
                // A computed criterion (a formula under a label of its own) is judged record by record by the
                // suites, which this evaluator does not do: the stored result stands.
                noteUnknownResult();
                error = Value::error(ErrorCode::Value);
                return false;
            }
            if (wanted.isText()) {
                const QString text = wanted.asText();
                const bool hasOperator = text.startsWith(QLatin1Char('=')) || text.startsWith(QLatin1Char('<'))
                    || text.startsWith(QLatin1Char('>'));
                double number = 0;
                if (!hasOperator && !textToNumber(text, number, context.date1904()))
                    wanted = Value::text(text + QLatin1Char('*'));
            }
            conditions.append({columns.at(c), Criterion(wanted, context.date1904())});
        }
        rows.append(conditions);
    }
    return true;
}

// The values of the field in the records the criteria select, in order.
bool selectedValues(Context &context, const Arguments &args, bool fieldGiven, QVector<Value> &values, Value &error)
{
    Block database, criteria;
    if (!clippedBlock(context, args.at(0), database, error) || !clippedBlock(context, args.at(2), criteria, error))
        return false;
    int column = -1;
    if (fieldGiven && !fieldColumn(context, database, args.at(1), column, error))
        return false;
    QVector<QVector<Condition>> rows;
    if (!criteriaOf(context, database, criteria, rows, error))
        return false;
    for (int r = 1; r < database.rows(); ++r) {
        bool selected = false;
        for (const QVector<Condition> &conditions : qAsConst(rows)) {
            bool all = true;
            for (const Condition &condition : conditions) {
                if (!condition.criterion.matches(database.at(context, r, condition.column))) {
                    all = false;
                    break;
                }
            }
            if (all) {
                selected = true;
                break;
            }
        }
        if (selected)
            values.append(column >= 0 ? database.at(context, r, column) : Value::number(0));
    }
    return true;
}

QVector<double> numbersOf(const QVector<Value> &values)
{
    QVector<double> numbers;
    for (const Value &v : values)
        if (v.isNumber())
            numbers.append(v.asNumber());
    return numbers;
}

template<Statistic which>
Value overRecords(Context &context, const Arguments &args)
{
    QVector<Value> values;
    Value error;
    if (!selectedValues(context, args, true, values, error))
        return error;
    QVector<double> numbers = numbersOf(values);
    if (which == Statistic::Product && numbers.isEmpty())
        return Value::number(0);
    return statistic(which, numbers);
}

// DCOUNT counts the numbers of the field; without a field, the records selected.
Value dcount(Context &context, const Arguments &args)
{
    const bool fieldGiven = !args.at(1).isBlank();
    QVector<Value> values;
    Value error;
    if (!selectedValues(context, args, fieldGiven, values, error))
        return error;
    return Value::number(numbersOf(values).size());
}

Value dcounta(Context &context, const Arguments &args)
{
    const bool fieldGiven = !args.at(1).isBlank();
    QVector<Value> values;
    Value error;
    if (!selectedValues(context, args, fieldGiven, values, error))
        return error;
    int count = 0;
    for (const Value &v : qAsConst(values))
        count += !v.isBlank();
    return Value::number(fieldGiven ? count : values.size());
}

// DGET: the one value selected; #VALUE! when no record is, #NUM! when several are.
Value dget(Context &context, const Arguments &args)
{
    QVector<Value> values;
    Value error;
    if (!selectedValues(context, args, true, values, error))
        return error;
    if (values.isEmpty())
        return Value::error(ErrorCode::Value);
    if (values.size() > 1)
        return Value::error(ErrorCode::Num);
    return values.constFirst();
}

} // namespace

QVector<FunctionEntry> databaseFunctions()
{
    return {
        {"DSUM", 3, 3, "rvr", overRecords<Statistic::Sum>},
        {"DAVERAGE", 3, 3, "rvr", overRecords<Statistic::Average>},
        {"DCOUNT", 3, 3, "rvr", dcount},
        {"DCOUNTA", 3, 3, "rvr", dcounta},
        {"DGET", 3, 3, "rvr", dget},
        {"DMAX", 3, 3, "rvr", overRecords<Statistic::Max>},
        {"DMIN", 3, 3, "rvr", overRecords<Statistic::Min>},
        {"DPRODUCT", 3, 3, "rvr", overRecords<Statistic::Product>},
        {"DSTDEV", 3, 3, "rvr", overRecords<Statistic::StDevS>},
        {"DSTDEVP", 3, 3, "rvr", overRecords<Statistic::StDevP>},
        {"DVAR", 3, 3, "rvr", overRecords<Statistic::VarS>},
        {"DVARP", 3, 3, "rvr", overRecords<Statistic::VarP>},
    };
}

} // namespace Formula

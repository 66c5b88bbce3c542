#include "value.h"

#include <array>
#include <cmath>

namespace Formula {

namespace {

struct ErrorName
{
    ErrorCode code;
    const char *text;
};

const std::array<ErrorName, 10> errorNames = {{
    {ErrorCode::Null, "#NULL!"},
    {ErrorCode::Div0, "#DIV/0!"},
    {ErrorCode::Value, "#VALUE!"},
    {ErrorCode::Ref, "#REF!"},
    {ErrorCode::Name, "#NAME?"},
    {ErrorCode::Num, "#NUM!"},
    {ErrorCode::NA, "#N/A"},
    {ErrorCode::GettingData, "#GETTING_DATA"},
    {ErrorCode::Spill, "#SPILL!"},
    {ErrorCode::Calc, "#CALC!"},
}};

} // namespace

QString errorText(ErrorCode code)
{
    for (const ErrorName &name : errorNames) {
        if (name.code == code)
            return QString::fromLatin1(name.text);
    }
    return QStringLiteral("#VALUE!");
}

bool errorFromText(const QString &text, ErrorCode &code)
{
    if (text.size() < 4 || text.size() > 13 || text.at(0) != QLatin1Char('#'))
        return false;
    for (const ErrorName &name : errorNames) {
        if (text == QLatin1String(name.text)) {
            code = name.code;
            return true;
        }
    }
    return false;
}

const Value &ArrayData::at(int row, int column) const
{
    return cells.at(row * columns + column);
}

Value Value::number(double number)
{
    // An overflow or an undefined result is #NUM! in the suites: no cell ever holds nan or inf.
    if (!std::isfinite(number))
        return error(ErrorCode::Num);
    Value v;
    v.m_kind = Number;
    v.m_number = number;
    return v;
}

Value Value::text(const QString &text)
{
    Value v;
    v.m_kind = Text;
    v.m_text = text;
    return v;
}

Value Value::boolean(bool value)
{
    Value v;
    v.m_kind = Boolean;
    v.m_number = value ? 1 : 0;
    return v;
}

Value Value::error(ErrorCode code)
{
    Value v;
    v.m_kind = Error;
    v.m_error = code;
    return v;
}

Value Value::array(int rows, int columns, QVector<Value> cells)
{
    Q_ASSERT(rows * columns == cells.size());
    auto data = std::make_shared<ArrayData>();
    data->rows = rows;
    data->columns = columns;
    data->cells = std::move(cells);
    Value v;
    v.m_kind = Array;
    v.m_array = std::move(data);
    return v;
}

Value Value::reference(QVector<Area> areas)
{
    Value v;
    v.m_kind = Reference;
    v.m_areas = std::make_shared<const QVector<Area>>(std::move(areas));
    return v;
}

Value Value::reference(const Area &area)
{
    return reference(QVector<Area>{area});
}

const ArrayData &Value::asArray() const
{
    static const ArrayData empty;
    return m_array ? *m_array : empty;
}

const QVector<Area> &Value::areas() const
{
    static const QVector<Area> none;
    return m_areas ? *m_areas : none;
}

bool Value::operator==(const Value &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Blank:
        return true;
    case Number:
    case Boolean:
        return m_number == other.m_number;
    case Text:
        return m_text == other.m_text;
    case Error:
        return m_error == other.m_error;
    case Array: {
        const ArrayData &a = asArray(), &b = other.asArray();
        return a.rows == b.rows && a.columns == b.columns && a.cells == b.cells;
    }
    case Reference: {
        const QVector<Area> &a = areas(), &b = other.areas();
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].sheet != b[i].sheet || a[i].firstRow != b[i].firstRow || a[i].lastRow != b[i].lastRow
                || a[i].firstColumn != b[i].firstColumn || a[i].lastColumn != b[i].lastColumn)
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace Formula

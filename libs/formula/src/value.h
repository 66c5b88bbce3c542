#pragma once
// The values a formula computes with: blanks, numbers, texts, logical values, errors, arrays (a constant such as
// {1,2;3,4}, or the result of an array operation) and references (one or more blocks of cells, on one or several
// sheets). Values are small and cheap to copy: texts are implicitly shared, arrays and references shared.
#include <QString>
#include <QVector>

#include <memory>

namespace Xlsx {
class Worksheet;
}

namespace Formula {

enum class ErrorCode : quint8 { Null = 1, Div0, Value, Ref, Name, Num, NA, GettingData, Spill, Calc };

// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA", "#SPILL!", "#CALC!".
QString errorText(ErrorCode code);
// The error a text spells exactly (as above); false for any other text.
bool errorFromText(const QString &text, ErrorCode &code);

// A block of cells of one sheet, rows and columns from 1, first <= last.
struct Area
{
    const Xlsx::Worksheet *sheet = nullptr;
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;

    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
    bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

class Value;

// The cells of an array value, row by row.
struct ArrayData
{
    int rows = 0, columns = 0;
    QVector<Value> cells;

    const Value &at(int row, int column) const; // from 0
};

// `count` blank cells for an array. Long ones lie on large memory pages where the system offers them: the first
// touch of fresh memory is most of what a long array costs.
QVector<Value> blankCells(int count);

class Value
{
public:
    enum Kind : quint8 { Blank, Number, Text, Boolean, Error, Array, Reference };

    Value() : m_number(0) {} // blank: an empty cell, or an argument left out
    Value(const Value &other);
    Value(Value &&other) noexcept;
    Value &operator=(const Value &other);
    Value &operator=(Value &&other) noexcept;
    ~Value();

    static Value number(double number);
    static Value text(const QString &text);
    static Value boolean(bool value);
    static Value error(ErrorCode code);
    // An array of rows x columns scalars, row by row; `cells` must hold rows * columns values.
    static Value array(int rows, int columns, QVector<Value> cells);
    // A reference to one or more blocks (a union "(A1:B2,D4)" or a 3-D reference across sheets has several).
    static Value reference(QVector<Area> areas);
    static Value reference(const Area &area);

    Kind kind() const { return m_kind; }
    bool isBlank() const { return m_kind == Blank; }
    bool isNumber() const { return m_kind == Number; }
    bool isText() const { return m_kind == Text; }
    bool isBoolean() const { return m_kind == Boolean; }
    bool isError() const { return m_kind == Error; }
    bool isArray() const { return m_kind == Array; }
    bool isReference() const { return m_kind == Reference; }
    bool isScalar() const { return m_kind <= Error; }

    double asNumber() const { return m_kind == Number || m_kind == Boolean ? m_number : 0; } // 1 or 0 for Boolean
    const QString &asText() const; // Text; empty for the others
    bool asBoolean() const { return asNumber() != 0; } // Boolean
    ErrorCode asError() const { return m_error; } // Error
    const ArrayData &asArray() const; // Array
    // The array's cells to change in place, when no other value shares them (an operation's fresh result); null
    // for a shared array and for the other kinds.
    ArrayData *unsharedArray();
    const QVector<Area> &areas() const; // Reference

    // Same kind and the same value (texts compared exactly, arrays and references by their contents).
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

    struct Shared; // what an Array or a Reference holds, counted

private:
    void release();
    void takeFrom(Value &other);

    // 16 bytes: a whole column is an array of 200,000 values and every array operation makes another.
    Kind m_kind = Blank;
    ErrorCode m_error = ErrorCode::Value;
    union {
        double m_number; // Number, Boolean
        QString m_text; // Text
        Shared *m_shared; // Array, Reference
    };
};

} // namespace Formula

// Its members (a QString, a pointer) hold no pointer into themselves: arrays of values grow by moving bytes.
Q_DECLARE_TYPEINFO(Formula::Value, Q_MOVABLE_TYPE);

#pragma once
// A formula's compiled form: the text read once into a tree that is computed from then on. References are kept
// relative to the cell the formula stands in, so one tree serves every cell of a fill or a shared formula; the
// trees are cached by a key in which relative references are written as offsets ("=B2*C2" in row 2 and "=B3*C3"
// in row 3 share one tree).
#include "functions.h"

#include <memory>

namespace Formula {

// A row or column of a reference: an absolute one ($) is the number itself, a relative one an offset from the cell
// the formula stands in.
struct RefPart
{
    int value = 0;
    bool absolute = false;

    int at(int origin) const { return absolute ? value : origin + value; }
};

struct SheetSpec
{
    enum Kind : quint8 { Own, Named, ThreeD, External };
    Kind kind = Own;
    QString first, last; // sheet names as written, quotes taken away; for ThreeD the first and the last sheet
    int book = 0; // External: the link's number ([1] is 1)
};

enum class Op : quint8 {
    None,
    Range, // A1:B2 of computed references
    Intersect, // a space
    Union, // a comma inside parentheses
    Negate,
    Plus,
    Percent,
    Implicit, // "@"
    Power,
    Multiply,
    Divide,
    Add,
    Subtract,
    Concat,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
};

// The items a table reference names ([#All], [#Data], [#Headers], [#Totals], [#This Row]).
enum TableItem : unsigned { TableAll = 1, TableData = 2, TableHeaders = 4, TableTotals = 8, TableThisRow = 16 };

struct TableSpec
{
    QString table; // empty: the table the formula stands in ("[@Col]")
    unsigned items = 0; // none named: the data
    QString firstColumn, lastColumn; // empty: every column
};

struct Node
{
    enum Kind : quint8 { Literal, Missing, Cell, Area, Name, Table, Call, Unary, Binary };
    Kind kind = Literal;
    Op op = Op::None;
    bool wholeColumns = false, wholeRows = false; // Area
    int sheet = -1; // index into Compiled::sheets; -1 for the formula's own sheet
    int table = -1; // index into Compiled::tables
    RefPart row1, column1, row2, column2;
    Value literal; // Literal (numbers, texts, logical values, errors, array constants)
    QString name; // Name, Call (as written)
    const FunctionEntry *function = nullptr; // Call; null for a function the evaluator does not know
    QVector<int> children; // Call arguments, Unary and Binary operands
};

struct Compiled
{
    QVector<Node> nodes;
    QVector<SheetSpec> sheets;
    QVector<TableSpec> tables;
    int root = -1;
    bool unknownFunction = false; // calls a function the evaluator does not know
};

// The compiled form of a formula (with or without "=") standing at (row, column); null when it does not parse.
// Cached: asking again for the same formula, or for one that differs only by where its relative references point
// from where it stands, costs a look-up.
std::shared_ptr<const Compiled> compile(const QString &formula, int row, int column);

// A cell reference or block as it appears in a formula, found by the same reader the parser uses, for moving
// references: the text of each part and where it lies.
struct ReferenceSpan
{
    int start = 0, length = 0; // of the reference without its sheet prefix
    bool wholeColumns = false, wholeRows = false;
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0; // as written; row2/column2 0 for a single cell
    bool rowAbsolute1 = false, columnAbsolute1 = false, rowAbsolute2 = false, columnAbsolute2 = false;
};
// The references of a formula's text (texts in quotes, sheet names, table references and names passed over);
// false when the text does not read as formula tokens.
bool findReferences(const QString &formula, QVector<ReferenceSpan> &references);

} // namespace Formula

#pragma once
// The worksheet functions: one registry of names, argument counts, argument kinds and implementations. Each family
// (logic, information, lookup, aggregates, statistics, math, text, dates) lives in a file of its own under
// functions/ and hands its table to the registry; a function is added in one place, its family's table.
#include "value.h"

#include <functional>

namespace Formula {

// What a function may ask of the formula it is computed in and of the workbook around it.
class Context
{
public:
    virtual ~Context() = default;

    // Where the formula stands.
    virtual const Xlsx::Worksheet *sheet() const = 0;
    virtual int row() const = 0;
    virtual int column() const = 0;
    // Whether the formula is an array formula (entered over a block, or as a single-cell array formula): ROW(A1:A3)
    // and the like then give arrays.
    virtual bool arrayContext() const = 0;
    // The workbook counts dates from 1904 (serial 0 is 1904-01-01) instead of 1900.
    virtual bool date1904() const = 0;

    // The value of one cell, computed where it holds a formula: a scalar (Blank for an empty cell).
    virtual Value cell(const Xlsx::Worksheet *sheet, int row, int column) = 0;
    // Visits the cells of the area that hold a value or a formula, row by row, left to right, with their values;
    // empty cells are never visited, so a whole column costs what the sheet holds. Stops when visit gives false.
    virtual void forEachCell(const Area &area, const std::function<bool(int row, int column, const Value &value)> &visit) = 0;
    // The area cut to the last row and column of its sheet that hold a value or a formula (the first row and
    // column stay); an area wholly beyond them keeps its first cell (rows() and columns() 1).
    virtual Area clipToData(const Area &area) = 0;
    // A whole column or row (A:A, 1:1) as an array operation takes it: cut to the rows (columns) every whole line of
    // the formula keeps, so A:A and ROW(A:A) agree in length and cost what the data cost. Other areas as they are.
    virtual Area cutWholeLines(const Area &area) { return area; }
    // The numbers first, first + 1, ... (count of them) as a column (`down`) or a row: ROW(A:A) and COLUMN(1:1) in
    // an array operation. The evaluator keeps long ones, so formulas over one whole column share them.
    virtual Value lineNumbers(int first, int count, bool down);
    // For SUBTOTAL and AGGREGATE: whether the row is hidden, and whether the cell holds a SUBTOTAL or AGGREGATE
    // formula (which those functions pass over).
    virtual bool rowHidden(const Xlsx::Worksheet *sheet, int row) = 0;
    virtual bool holdsSubtotal(const Xlsx::Worksheet *sheet, int row, int column) = 0;
    // A reference written as text, as INDIRECT reads it ("B3", "Sheet2!A1:C4", "'My sheet'!A:A", a defined name;
    // R1C1 when !a1): #REF! when it names no cells.
    virtual Value referenceFromText(const QString &text, bool a1) = 0;
};

using Arguments = QVector<Value>;
using FunctionCall = Value (*)(Context &context, const Arguments &arguments);

struct FunctionEntry
{
    enum Flag : unsigned {
        Volatile = 1, // TODAY, NOW, RAND, RANDBETWEEN, OFFSET, INDIRECT: computed anew, the stored result kept
                      // while nothing the formula reads has changed
        ArrayArguments = 2, // its 'r' arguments are computed as an array formula computes them even in a plain
                            // formula, as SUMPRODUCT and LOOKUP take theirs: =SUMPRODUCT((A1:A9>2)*B1:B9)
        ReferencePerElement = 4, // with ArrayArguments: an array of references (OFFSET over an array of offsets) given
                                 // to its 'r' arguments is still taken one reference at a time, as AGGREGATE does
        Binding = 8, // LET, LAMBDA, the functions calling a LAMBDA, and ANCHORARRAY (A1#): the evaluator computes them
                     // from the forms of their arguments (names bound, a LAMBDA's body called per element, the
                     // block a formula fills); `call` is never used
    };
    const char *name; // upper case, without the _xlfn. prefix: "STDEV.S", "XLOOKUP"
    int minArguments;
    int maxArguments; // -1: any number (the suites take up to 255)
    // One letter per argument, the last one standing for all further ones:
    //  'v' a single value: a reference or array given is reduced before the call (by implicit intersection; in an
    //      array formula the function is called once per element and its results gathered into an array); a
    //      reference to one cell arrives as that cell's value;
    //  'r' taken whole: a reference stays a Reference value (the function reads its cells through the Context),
    //      an array an Array, a scalar a scalar; an argument left out ("=IF(A1,,2)") arrives Blank.
    const char *argumentKinds;
    FunctionCall call;
    unsigned flags = 0;
};

// The function of that name (upper or lower case; an "_xlfn." or "_xlws." prefix is passed over); null when the
// evaluator does not know it.
const FunctionEntry *findFunction(const QString &name);

// The tables of the families, one per file of functions/.
QVector<FunctionEntry> logicFunctions();
QVector<FunctionEntry> informationFunctions();
QVector<FunctionEntry> lookupFunctions();
QVector<FunctionEntry> aggregateFunctions();
QVector<FunctionEntry> statisticsFunctions();
QVector<FunctionEntry> mathFunctions();
QVector<FunctionEntry> textFunctions();
QVector<FunctionEntry> dateFunctions();
QVector<FunctionEntry> textExtraFunctions();
QVector<FunctionEntry> sheetInfoFunctions();
QVector<FunctionEntry> databaseFunctions();
QVector<FunctionEntry> financialFunctions();
QVector<FunctionEntry> distributionFunctions();
QVector<FunctionEntry> engineeringFunctions();
QVector<FunctionEntry> arrayFunctions();
QVector<FunctionEntry> mathExtraFunctions();
QVector<FunctionEntry> forecastFunctions();

// The families in the order the registry takes them, each with its name: what the evaluator knows, for a list.
struct FunctionFamily
{
    const char *name;
    QVector<FunctionEntry> (*table)();
};
QVector<FunctionFamily> functionFamilies();

} // namespace Formula

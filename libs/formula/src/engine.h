#pragma once
// The evaluator over a workbook: what it knows of each sheet (its formulas, the blocks that changed), the results
// it computed, and the computing of one formula as a Context the functions read cells through.
#include "parser.h"

#include <xlsxcellrange.h>
#include <xlsxchanges.h>
#include <xlsxformulasources.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Xlsx {
class Workbook;
}

namespace Formula {

struct CircularReference;

// How a formula cell's result is chosen: the stored result unless something it reads changed, or always computed.
enum Mode { KeepUnchanged = 0, ComputeAll = 1 };

using CellKey = quint64; // row << 16 | column

inline CellKey cellKey(int row, int column)
{
    return quint64(row) << 16 | quint64(column);
}

// Blocks of cells a result was computed from, or all results read: few and coarse (close blocks are joined, and
// past a bound each sheet's blocks become one), so a change is checked against them quickly.
struct ReadBlocks
{
    struct Block
    {
        int sheet;
        Xlsx::CellRange range;
    };
    QVector<Block> blocks;
    bool everything = false; // depends on any change

    void add(int sheet, const Xlsx::CellRange &range);
    void add(const ReadBlocks &other);
    bool intersects(int sheet, const Xlsx::CellRange &range) const;
};

struct FormulaEntry
{
    QString text; // the cell's own text, or its shared group's (standing at origin)
    int originRow = 0, originColumn = 0; // where the text stands
    bool array = false; // entered as an array formula over `block`
    Xlsx::CellRange block;
    std::shared_ptr<const Compiled> compiled;
    bool compileTried = false;
    bool shared = false; // of a shared group (its text stands at the group's first cell)
};

struct SheetIndex
{
    const Xlsx::Worksheet *sheet = nullptr;
    int index = 0; // in the workbook
    QHash<CellKey, FormulaEntry> formulas;
    QVector<QPair<Xlsx::CellRange, CellKey>> arrays; // array formula blocks and their anchors
    QVector<Xlsx::CellRange> changed;
    Xlsx::CellRange extent; // A1 to the last row and column holding something; invalid when nothing
};

struct CellResult
{
    Value value;
    bool unknown = false; // no result: a function or name the evaluator does not know, and nothing stored
    bool stale = false; // computed because something it reads changed
    bool uncomputable = false; // the evaluator could not compute it (the value is the stored one, if any)
    ReadBlocks reads; // what the result rests on
};

class WorkbookState
{
public:
    WorkbookState(const Xlsx::Workbook &workbook, quint64 changeCount);

    const Xlsx::Workbook &workbook;
    quint64 changeCount;
    bool anyChange = false; // some sheet has changed blocks, or sheets changed
    bool sheetsChanged = false;
    bool date1904 = false;

    SheetIndex *index(const Xlsx::Worksheet *sheet);
    SheetIndex *index(int sheetIndex); // null for a sheet that is no work sheet
    int sheetNamed(const QString &name) const; // -1 when none
    const FormulaEntry *formulaAt(SheetIndex *sheet, int row, int column);

    // The result of the formula cell (or of the array block it belongs to), computing first every formula it needs,
    // without recursion.
    const CellResult *resolve(Mode mode, SheetIndex *sheet, int row, int column);
    // A formula not in any cell, computed where it would stand.
    // `array`: computed as an array formula is, its whole array given (a dynamic array's spill).
    Value evaluate(Mode mode, SheetIndex *sheet, int row, int column, const Compiled &compiled, bool *unknown,
                   bool array = false);
    const CellResult *result(Mode mode, const SheetIndex *sheet, CellKey key) const;
    // Brings the state up to the workbook's change `count` by forgetting only what the changes since touch: the
    // formulas of the changed cells are indexed again, and the results that read them (directly or through other
    // formulas) are dropped. False when the state must be made anew (lines or sheets moved, shared or array
    // formulas changed, changes no longer known).
    bool catchUp(quint64 count);

    struct NameEntry
    {
        int sheetIndex = -1;
        QString formula;
        std::shared_ptr<const Compiled> compiled;
        bool compileTried = false;
    };
    NameEntry *findName(const QString &name, int sheetIndex); // the sheet's own, else the workbook's
    const QVector<Xlsx::TableInfo> &tables();
    const QVector<Xlsx::ExternalBook> &externals();

    QVector<CircularReference> circular;

    // The cells of a large block read whole (a whole column in an array operation, a criteria range), and the array
    // an array operand makes of it, kept until the workbook changes, so a column of formulas over A:A walks the
    // column once.
    struct AreaCells
    {
        struct Cell
        {
            int row, column;
            Value value;
        };
        std::vector<Cell> cells; // those holding something, row by row (blocks walked)
        Value array; // the block as an array (blocks taken as arrays)
        bool unknown = false; // a formula among them has no result
        bool stale = false; // a formula among them was computed because something it reads changed
    };
    // mode, sheet, first row, first column, last row, last column; line numbers: 2 (a column) or 3, -1, first, 0,
    // count, 0
    using AreaKey = std::array<int, 6>;
    const AreaCells *areaCells(const AreaKey &key, bool asArray) const;
    void keepAreaCells(const AreaKey &key, bool asArray, AreaCells cells);

private:
    struct Item
    {
        SheetIndex *sheet;
        int row, column;
    };
    static quint64 globalKey(const SheetIndex *sheet, int row, int column)
    {
        return quint64(sheet->index) << 40 | cellKey(row, column);
    }
    bool compute(Mode mode, const Item &item, std::vector<Item> &missing);
    // The formulas of circular loops given 0 for want of a stored result: one resting on a function or name the
    // evaluator does not know has no result at all, whatever the loop gives it, and is no longer named as circular.
    void settleUnknownInLoops(Mode mode, const std::vector<Item> &zeroed);
    void store(Mode mode, quint64 key, CellResult result);
    bool indexAgain(SheetIndex *sheet, const Xlsx::CellRange &block);
    void dropDependents(const QVector<Xlsx::CellChange> &changes);

    std::vector<std::unique_ptr<SheetIndex>> m_sheets;
    bool m_sheetsLoaded = false;
    QHash<QString, int> m_sheetNames; // upper case
    QHash<const Xlsx::Worksheet *, int> m_sheetPositions;
    SheetIndex *m_lastSheet = nullptr;
    QHash<quint64, CellResult> m_results[2];
    ReadBlocks m_allReads; // what every result kept reads, together
    QHash<QString, QVector<NameEntry>> m_names; // upper case
    bool m_namesLoaded = false;
    QVector<Xlsx::TableInfo> m_tables;
    bool m_tablesLoaded = false;
    QVector<Xlsx::ExternalBook> m_externals;
    bool m_externalsLoaded = false;
    std::map<AreaKey, AreaCells> m_areaCells[2]; // walked, as arrays
    size_t m_areaCellCount = 0;

    friend class Evaluation;
};

// The state of the workbook for its present contents, made anew when anything changed; locked while used.
class StateLock
{
public:
    explicit StateLock(const Xlsx::Workbook &workbook);
    ~StateLock();
    WorkbookState *operator->() const { return m_state.get(); }
    WorkbookState &operator*() const { return *m_state; }

private:
    std::shared_ptr<void> m_holder;
    std::shared_ptr<WorkbookState> m_state;
    std::unique_lock<std::mutex> m_lock;
};

// How many workbook states were made from scratch in this process: a change the state can catch up with makes none.
quint64 statesMade();

// The stored value of a cell as a Value.
Value storedValue(const QVariant &value);
QVariant toVariant(const Value &value);

} // namespace Formula

#pragma once
// The row and column locate rules, written once over a small reader of cells: normal mode reads a sheet open in a
// SheetDoc, call mode reads it through the office layer. Rows and columns are the sheet's, from 1.
#include "workers/RowTeam.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QString>
#include <QVariant>

struct RowTeamRange;

class LocateCellReader
{
public:
    // What a reader found in the searched lines of a block rule when it read them whole.
    enum class SearchedLines { Ready, BlankBegin, BlankEnd };

    virtual ~LocateCellReader() = default;

    // The used size of the sheet.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The text a cell shows; empty for a blank cell.
    virtual QString text(int row, int column) = 0;
    // The value of a cell; null or empty for a blank one.
    virtual QVariant value(int row, int column) = 0;
    // True when the numeric `value` read from the cell stands for a date or a time by the cell's format.
    virtual bool numberIsDate(int row, int column, const QVariant &value) = 0;

    // Called once before a block rule walks its lines: a reader may read the begin line and the end line (null when
    // the end is not searched or is the begin line) whole here, and stop the rule when one is blank throughout.
    virtual SearchedLines readSearchedLines(const Xlsx::CellRange &begin, const Xlsx::CellRange *end)
    {
        Q_UNUSED(begin)
        Q_UNUSED(end)
        return SearchedLines::Ready;
    }
    // A cell of a searched line, as the block rule compares it.
    virtual QString searchedText(int row, int column) { return text(row, column); }

    virtual void warn(const QString &message) = 0;
};

// The lines (rows or columns, by the rule's unit) the rule selects, as maximal runs. Positions and indexes beyond
// the sheet are cut or skipped with a warning.
QList<RowTeam> locateLines(LocateCellReader &reader, const RowTeamRange &range);

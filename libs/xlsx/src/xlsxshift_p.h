#pragma once
// Moving references when whole rows or whole columns of one sheet are inserted or deleted.
#include <QString>

#include <vector>

namespace Xlsx {

// One insertion or deletion of whole lines (rows or columns) of one sheet, and where it sends a line. A deletion
// may take several blocks of lines at once; every line is then moved once, by all of them.
struct LineShift
{
    // A block of deleted lines, and how many lines the blocks before it delete.
    struct Block
    {
        int first = 0;
        int last = 0;
        int before = 0;
    };

    bool rows = true;
    bool remove = false;
    int first = 0; // the first line inserted or deleted
    int count = 0; // the lines inserted or deleted (all blocks')
    QString sheet; // the sheet's name
    // What a deletion takes, in order, apart from each other (made by `setBlocks`).
    std::vector<Block> blocks;

    // The deleted blocks, given as first line and count in any order, overlapping or touching ones joined; the
    // count of each is cut at the sheet's end. False when one starts outside the sheet or is empty.
    bool setBlocks(std::vector<std::pair<int, int>> firstAndCount);
    int lastLine() const;
    int last() const { return first + count - 1; }
    // The line's new number; 0 when it is deleted or pushed past the sheet's end.
    int line(int line) const;
    // Where what lay on a deleted line goes: the new number of the first line after its block. A kept line's new
    // number; past the sheet's end, the last line.
    int landing(int line) const;
    // How many of the lines from 1 to `line` are deleted.
    int deletedUpTo(int line) const;
    // The span's new ends; false when nothing of it is left. An insertion inside a span widens it; a deletion
    // through it shrinks it.
    bool span(int &firstLine, int &lastLine) const;

private:
    // The last deleted block starting at or before `line`, or null.
    const Block *blockAt(int line) const;
};

// The formula (without "=") placed on sheet `host` with the references to the shifted sheet moved: unqualified
// references when `host` is that sheet, and references naming it. A reference to deleted cells becomes "#REF!".
QString shiftFormulaReferences(const QString &formula, const QString &host, const LineShift &shift);

// The formula with its relative references moved by rows and columns, as a formula shared from one cell to
// another moves; a reference moved off the sheet becomes "#REF!".
QString translateFormula(const QString &formula, int rows, int columns);

} // namespace Xlsx

#pragma once
// Moving references when whole rows or whole columns of one sheet are inserted or deleted.
#include <QString>

namespace Xlsx {

// One insertion or deletion of whole lines (rows or columns) of one sheet, and where it sends a line.
struct LineShift
{
    bool rows = true;
    bool remove = false;
    int first = 0; // the first line inserted or deleted
    int count = 0;
    QString sheet; // the sheet's name

    int lastLine() const;
    int last() const { return first + count - 1; }
    // The line's new number; 0 when it is deleted or pushed past the sheet's end.
    int line(int line) const;
    // The span's new ends; false when nothing of it is left. An insertion inside a span widens it; a deletion
    // through it shrinks it.
    bool span(int &firstLine, int &lastLine) const;
};

// The formula (without "=") placed on sheet `host` with the references to the shifted sheet moved: unqualified
// references when `host` is that sheet, and references naming it. A reference to deleted cells becomes "#REF!".
QString shiftFormulaReferences(const QString &formula, const QString &host, const LineShift &shift);

// The formula with its relative references moved by rows and columns, as a formula shared from one cell to
// another moves; a reference moved off the sheet becomes "#REF!".
QString translateFormula(const QString &formula, int rows, int columns);

} // namespace Xlsx

#pragma once
// A sheet written anew from a sheet of an input (turned, slimmed) keeps what the input sheet was: hidden or very
// hidden, and protected with the same password hash.
class SheetDoc;

namespace Xlsx {
class Workbook;
class Worksheet;
}

namespace SheetStates {

// Gives `made` the state of sheet `index` (from 0) of `source` and, for an xlsx source, its protection.
void keep(const SheetDoc &source, int index, Xlsx::Worksheet *made);

// Gives `made` the workbook protection (locked structure or windows, with its password) and the password to
// modify of `source`, an xlsx or xls workbook.
void keepWorkbook(const SheetDoc &source, Xlsx::Workbook &made);

} // namespace SheetStates

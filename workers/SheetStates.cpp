/*
 * Carries a source sheet's visibility and protection, and a source workbook's protection, over to
 * newly made ones. The source holds an xlsx document or an xls book, and the functions branch on
 * which is there. On the xls side xlsIndexOf first translates the sheet index; a negative result
 * means there is no state or protection to take.
 */
#include "workers/SheetStates.h"

#include <SheetDoc.h>
#include <sheetdoc_xls.h>
#include <xls.h>
#include <xlsxsheetprotection.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <memory>

namespace SheetStates {

namespace {

// The index among an xls workbook's worksheets of the source's sheet `index`, which counts its chart sheets too;
// -1 for none.
int xlsIndexOf(const SheetDoc &source, int index)
{
    if (!source.m_xlsBook || index < 0 || index >= source.m_xlsTabs.size())
        return -1;
    const int listed = source.m_xlsTabs.at(index);
    // A negative entry passes through as it is; callers test for below zero, not for -1.
    return listed < source.m_xlsBook->sheetCount() ? listed : -1;
}

Xlsx::AbstractSheet::SheetState stateOf(const SheetDoc &source, int index)
{
    if (source.m_xlsx) {
        const Xlsx::AbstractSheet *sheet = source.m_xlsx->workbook()->sheet(index);
        return sheet ? sheet->sheetState() : Xlsx::AbstractSheet::SS_Visible;
    }
    const int xlsIndex = xlsIndexOf(source, index);
    if (xlsIndex < 0)
        return Xlsx::AbstractSheet::SS_Visible;
    switch (source.m_xlsBook->sheets()[size_t(xlsIndex)].visibility) {
    case Xls::SheetVisibility::Hidden:
        return Xlsx::AbstractSheet::SS_Hidden;
    case Xls::SheetVisibility::VeryHidden:
        return Xlsx::AbstractSheet::SS_VeryHidden;
    default:
        return Xlsx::AbstractSheet::SS_Visible;
    }
}

} // namespace

void keep(const SheetDoc &source, int index, Xlsx::Worksheet *made)
{
    if (!made)
        return;
    made->setSheetState(stateOf(source, index));
    // The cast gives null for an xlsx chart sheet, which so gets its state but skips this copy.
    const auto *from = source.m_xlsx ? dynamic_cast<const Xlsx::Worksheet *>(source.m_xlsx->workbook()->sheet(index))
                                     : nullptr;
    if (from) {
        Xlsx::copySheetProtection(*from, *made);
        return;
    }
    // An xls sheet's protection is read from its records: the open sheet's, else the sheet read for it.
    const int xlsIndex = xlsIndexOf(source, index);
    if (xlsIndex < 0)
        return;
    // Uses the sheet already open when it is the wanted one; otherwise the sheet is read on its
    // own, and one that fails to parse leaves made without protection.
    if (source.m_xlsSheet && source.m_xlsSheetIndex == xlsIndex) {
        SheetDocXls::keepSheetProtection(*source.m_xlsSheet, *made);
    } else if (const std::unique_ptr<Xls::Worksheet> sheet = source.m_xlsBook->worksheet(xlsIndex);
               sheet && sheet->parse() == Xls::ParseResult::Ok) {
        SheetDocXls::keepSheetProtection(*sheet, *made);
    }
}

void keepWorkbook(const SheetDoc &source, Xlsx::Workbook &made)
{
    // A source with neither book leaves made as it was.
    if (source.m_xlsBook) {
        SheetDocXls::keepWorkbookProtection(*source.m_xlsBook, made);
    } else if (source.m_xlsx) {
        const Xlsx::Workbook *from = source.m_xlsx->workbook();
        made.setWorkbookProtection(from->workbookProtection());
        made.setFileSharing(from->fileSharing());
    }
}

} // namespace SheetStates

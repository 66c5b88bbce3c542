#include "workers/SheetStates.h"

#include <SheetDoc.h>
#include <sheetdoc_xls.h>
#include <xls.h>
#include <xlsxsheetprotection.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

namespace SheetStates {

namespace {

Xlsx::AbstractSheet::SheetState stateOf(const SheetDoc &source, int index)
{
    if (source.m_xlsx) {
        const Xlsx::AbstractSheet *sheet = source.m_xlsx->workbook()->sheet(index);
        return sheet ? sheet->sheetState() : Xlsx::AbstractSheet::SS_Visible;
    }
    if (!source.m_xlsBook || index < 0 || index >= source.m_xlsBook->sheetCount())
        return Xlsx::AbstractSheet::SS_Visible;
    switch (source.m_xlsBook->sheets()[size_t(index)].visibility) {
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
    const auto *from = source.m_xlsx ? dynamic_cast<const Xlsx::Worksheet *>(source.m_xlsx->workbook()->sheet(index))
                                     : nullptr;
    if (from)
        Xlsx::copySheetProtection(*from, *made);
}

void keepWorkbook(const SheetDoc &source, Xlsx::Workbook &made)
{
    if (source.m_xlsBook) {
        SheetDocXls::keepWorkbookProtection(*source.m_xlsBook, made);
    } else if (source.m_xlsx) {
        const Xlsx::Workbook *from = source.m_xlsx->workbook();
        made.setWorkbookProtection(from->workbookProtection());
        made.setFileSharing(from->fileSharing());
    }
}

} // namespace SheetStates

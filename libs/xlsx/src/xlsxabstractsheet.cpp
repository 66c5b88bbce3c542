/*
 * Base for the workbook's sheets: a thin face over a SheetData record, so name, type and state are
 * read from that record and the setters write straight into it.
 */
#include "xlsxabstractsheet.h"
#include "xlsxworkbook_p.h"

namespace Xlsx {

AbstractSheet::AbstractSheet(Workbook *workbook, SheetData *data) : m_data(data), m_workbook(workbook) {}

AbstractSheet::~AbstractSheet()
{
    // The sheet owns its record, so one SheetData must not be given to two sheets.
    delete m_data;
}

QString AbstractSheet::sheetName() const { return m_data->name; }
AbstractSheet::SheetType AbstractSheet::sheetType() const { return m_data->type; }
Workbook *AbstractSheet::workbook() const { return m_workbook; }
AbstractSheet::SheetState AbstractSheet::sheetState() const { return m_data->state; }
void AbstractSheet::setSheetState(SheetState state) { m_data->state = state; }
// A state other than these two constants would answer false here and in isHidden().
bool AbstractSheet::isVisible() const { return m_data->state == SS_Visible; }
bool AbstractSheet::isHidden() const { return m_data->state == SS_Hidden; }
void AbstractSheet::setVisible(bool visible) { m_data->state = visible ? SS_Visible : SS_Hidden; }
void AbstractSheet::setHidden(bool hidden) { m_data->state = hidden ? SS_Hidden : SS_Visible; }

} // namespace Xlsx

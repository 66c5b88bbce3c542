#pragma once
#include "xlsx_global.h"
#include <QString>

namespace Xlsx {

class Workbook;
class SheetData;

// A sheet of a workbook: its name, kind and visibility.
class XLSX_EXPORT AbstractSheet
{
public:
    enum SheetType { ST_WorkSheet, ST_ChartSheet, ST_DialogSheet, ST_MacroSheet };
    enum SheetState { SS_Visible, SS_Hidden, SS_VeryHidden };

    virtual ~AbstractSheet();
    AbstractSheet(const AbstractSheet &) = delete;
    AbstractSheet &operator=(const AbstractSheet &) = delete;

    QString sheetName() const;
    SheetType sheetType() const;
    Workbook *workbook() const;

    SheetState sheetState() const;
    void setSheetState(SheetState state);
    // A very hidden sheet is neither visible nor hidden.
    bool isVisible() const;
    bool isHidden() const;
    void setVisible(bool visible); // true: visible; false: hidden
    void setHidden(bool hidden); // true: hidden; false: visible

protected:
    AbstractSheet(Workbook *workbook, SheetData *data);
    SheetData *m_data;
    Workbook *m_workbook;
    friend class Workbook;
    friend class Document;
    friend struct SheetAccess;
};

} // namespace Xlsx

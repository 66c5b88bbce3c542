#pragma once
// The options of the batch printing tool: which sheets of each workbook print, whether only a page range of each
// sheet prints, and whether the printed pages are numbered on from sheet to sheet across the whole task. Every
// field travels, also those whose box is unticked.
#include "workers/SheetFilterInfo.h"

#include <QMetaType>

struct PrintExcelInfo
{
    SheetFilterInfo sheetFilter;
    bool pageRange = false;
    int pageBegin = 1;
    int pageEnd = 1;
    bool continuousPages = false;
    int firstNumber = 1;

    bool operator==(const PrintExcelInfo &other) const
    {
        return sheetFilter == other.sheetFilter && pageRange == other.pageRange && pageBegin == other.pageBegin
            && pageEnd == other.pageEnd && continuousPages == other.continuousPages
            && firstNumber == other.firstNumber;
    }
    bool operator!=(const PrintExcelInfo &other) const { return !(*this == other); }

    // Registers the record by its name, "PrintExcelInfo".
    static void registerMetaType();
};

Q_DECLARE_METATYPE(PrintExcelInfo)

inline void PrintExcelInfo::registerMetaType()
{
    qRegisterMetaType<PrintExcelInfo>("PrintExcelInfo");
}

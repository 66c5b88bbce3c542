/*
 * Holds the paper table with its lookup by code, the meta-type registration and the chart sheet
 * test shared by the print tools.
 */
#include "tools/print/PrintInfo.h"

#include <QAxObject>

namespace XlsxPrint {

const QVector<PaperInfo> &paperList()
{
    static const QVector<PaperInfo> papers{{QStringLiteral("A3"), 8, 29.7, 42.0},
                                           {QStringLiteral("A4"), 9, 21.0, 29.7},
                                           {QStringLiteral("A5"), 11, 14.8, 21.0}};
    return papers;
}

// The pointer leads into the static table, so it stays valid and must not be deleted.
const PaperInfo *paperByCode(int code)
{
    for (const PaperInfo &paper : paperList()) {
        if (paper.code == code)
            return &paper;
    }
    return nullptr;
}

void registerPrintTypes()
{
    qRegisterMetaType<PageInfo>("XlsxPrint::PageInfo");
    qRegisterMetaType<PageMoreInfo>("XlsxPrint::PageMoreInfo");
}

bool isChartSheet(QAxObject *sheet)
{
    constexpr int xlChart = -4109;
    // A null sheet counts as no chart sheet.
    return sheet && sheet->property("Type").toInt() == xlChart;
}

} // namespace XlsxPrint

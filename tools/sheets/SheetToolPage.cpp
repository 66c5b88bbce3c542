#include "tools/sheets/SheetToolPage.h"

namespace SheetToolPage {

void fixCallMode(ExcelBaseList *page)
{
    // The mode box's change handler sets isCom.
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    page->comboBoxMode->setEnabled(false);
    page->suffixList << QStringLiteral("xlsm") << QStringLiteral("xlsx") << QStringLiteral("xls");
}

} // namespace SheetToolPage

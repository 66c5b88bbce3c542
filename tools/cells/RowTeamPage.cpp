#include "tools/cells/RowTeamPage.h"

namespace RowTeamPage {

void startInCallMode(ExcelBaseList *page)
{
    // The mode box's change handler sets isCom.
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    page->suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
}

} // namespace RowTeamPage

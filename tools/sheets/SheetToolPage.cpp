/*
 * Holds the setup, start and refusal steps that the sheet tool pages share. The setup functions
 * select call mode through the page's mode box, whose change handler updates isCom, and
 * refusesXlsActiveSheet later relies on that flag.
 */
#include "tools/sheets/SheetToolPage.h"

#include "dialogs/Prompt.h"

namespace SheetToolPage {

void fixCallMode(ExcelBaseList *page)
{
    // The mode box's change handler sets isCom.
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    page->comboBoxMode->setEnabled(false);
    page->suffixList << QStringLiteral("xlsm") << QStringLiteral("xlsx") << QStringLiteral("xls");
}

void startInCallMode(ExcelBase *page)
{
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    page->suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
    page->aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式（推荐）：后台调用您电脑的办公软件批量作业，不会丢失工作表的任何信息。"),
          QStringLiteral("普通模式：不依赖办公软件，速度特快，但只适合简单表格。复杂表格的单元格样式、货币符号、超链接、"
                         "打印设置等会丢失，普通模式只能保证单元格的数值、文字准确。普通模式对xlsx文件支持比较好，xls格式支持比较差。")}});
}

bool cancelOrCheck(ExcelBaseList *page)
{
    // The button's caption is the running-task state here, so it must match this text exactly
    // while a task runs.
    if (page->pushButtonExport->text() == QStringLiteral("取消")) {
        emit page->signalToQuitWorker();
        return false;
    }
    return page->checkBeforeStart();
}

const QString xlsActiveSheetRefusal = QStringLiteral("Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，"
                                                     "建议您使用调用模式，或者先使用批量转换格式功能另存为xlsx格式");
const QString xlsActiveSheetNormalOnly = QStringLiteral("本功能使用普通模式，无法获取xls格式文件的活动工作表，"
                                                        "建议您先使用批量转换格式功能另存为xlsx格式");

bool refusesXlsActiveSheet(ExcelBase *page, SheetFilterType type, bool hasXlsFile, const QString &text)
{
    // Refuses only if all three hold: normal mode, the active sheet chosen and an xls file in the
    // list. Callers must return on true, as the user has already been told.
    if (page->isCom || type != SheetFilterType::ActiveSheet || !hasXlsFile)
        return false;
    Prompt::information(page, QStringLiteral("提示"), text);
    return true;
}

} // namespace SheetToolPage

#pragma once
// What the file-list pages of the sheet tools share: the page fixed to call mode over workbooks, the start
// button that cancels a running task or asks the sheet question, and the launch of the worker of the page's mode.
#include "Base/ExcelBaseList.h"
#include "dialogs/SheetFilterDialog.h"
#include "workers/Worker.h"

#include <QPushButton>

#include <QThread>

namespace SheetToolPage {

// Call mode, which the user cannot change, and the workbook suffixes "xlsm", "xlsx" and "xls".
void fixCallMode(ExcelBaseList *page);

// Call mode to start with (the user may switch), the suffixes "xlsx" and "xls", and the help entry on the two
// modes before the page kind's own.
void startInCallMode(ExcelBase *page);

// "取消" cancels the running task (false); otherwise the page's pre-start checks decide.
bool cancelOrCheck(ExcelBaseList *page);

// What the page says when it cannot find the active sheet of an xls workbook, in the two-mode tools and in the
// tools that work in normal mode only.
extern const QString xlsActiveSheetRefusal;
extern const QString xlsActiveSheetNormalOnly;

// Normal mode cannot find the active sheet of an xls workbook: with that choice and an xls input the page says so
// (`text`) and starts nothing (true).
bool refusesXlsActiveSheet(ExcelBase *page, SheetFilterType type, bool hasXlsFile,
                           const QString &text = xlsActiveSheetRefusal);
inline bool refusesXlsActiveSheet(ExcelBaseList *page, SheetFilterType type,
                                  const QString &text = xlsActiveSheetRefusal)
{
    return refusesXlsActiveSheet(page, type, page->hasXlsFile(), text);
}

// "取消" cancels the running task; otherwise the inputs are checked and the sheet dialog asks `question`, preset
// with `sheetFilter`; its accepted choice goes to the page's `accept` slot.
template <typename Page>
void startOrCancel(Page *page, const QString &question, const SheetFilterInfo &sheetFilter,
                   void (Page::*accept)(SheetFilterInfo))
{
    if (!cancelOrCheck(page))
        return;
    auto *dialog = new SheetFilterDialog(question, sheetFilter, page);
    QObject::connect(dialog, &SheetFilterDialog::signalOnDialogAccept, page, accept);
    dialog->exec();
    dialog->deleteLater();
}

// The page kind's task launch, with the call-mode slot first as the sheet tools list them.
template <typename ComWorker, typename XlsxWorker, typename Page, typename... Args, typename... Values>
void launch(Page *page, void (Page::*request)(Args...), void (ComWorker::*comSlot)(Args...),
            void (XlsxWorker::*xlsxSlot)(Args...), Values &&...values)
{
    page->launchTask(request, xlsxSlot, comSlot, std::forward<Values>(values)...);
}

} // namespace SheetToolPage

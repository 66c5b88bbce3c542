#pragma once
// What the pages of the CSV tools (merge, split, convert) share: the page fixed to normal mode over csv and txt
// files with its settings record, the start button that cancels a running task or opens the settings dialog
// preset with the page's record, the settings in the debug stream, and the folder question.
#include "Base/ExcelBaseList.h"
#include "dialogs/CsvSetDialog.h"

#include <QPushButton>

namespace CsvToolPage {

// Normal mode only (the overwrite box shown with `withCover`), the drop hint, the suffixes "csv" and "txt", and
// the record of the page's tool: the configured codec and separator on both sides.
void setUp(ExcelBaseList *page, CsvSet &set, int type, int splitRows, bool skipEmpty, bool withCover);

// "操作类别：转换CSV" and the other settings, one line each, to the debug stream.
void logSettings(const CsvSet &set);

// The export folder ("请选择一个空文件夹", from the Desktop); empty when cancelled.
QString askFolder(ExcelBase *page);

// "取消" cancels the running task; otherwise the inputs are checked and the settings dialog opens with `set`; its
// accepted record goes to the page's `accept` slot.
template <typename Page>
void startOrCancel(Page *page, const CsvSet &set, void (Page::*accept)(CsvSet))
{
    if (page->pushButtonExport->text() == QStringLiteral("取消")) {
        emit page->signalToQuitWorker();
        return;
    }
    if (!page->checkBeforeStart())
        return;
    auto *dialog = new CsvSetDialog(set, page);
    QObject::connect(dialog, &CsvSetDialog::signalOnDialogAccept, page, accept);
    dialog->exec();
    dialog->deleteLater();
}

} // namespace CsvToolPage

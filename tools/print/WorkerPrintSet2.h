#pragma once
// The worker of 批量页面设置2: on every sheet of every workbook (its copy in the export folder, or the workbook itself
// when overwriting) it leaves thinly filled bottom rows and empty right columns out of the print area on request,
// sets the print area to the rest of the used range, wraps text, fixes or fits row heights, sets column widths,
// turns the sheet to landscape when its columns and side margins are wider than the paper, and writes the chosen
// PageSetup properties; then it saves and closes the workbook.
#include "tools/print/WorkerPrint.h"

#include <QStringList>

namespace WorkbookBatch {
class LoopBase;
struct ComBook;
enum class Verdict;
} // namespace WorkbookBatch

class WorkerPrintSet2 : public WorkerPrint
{
    Q_OBJECT

public:
    explicit WorkerPrintSet2(QObject *parent = nullptr);

public slots:
    void slotToPrintSet2(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, XlsxPrint::PageInfo pageInfo, XlsxPrint::PageMoreInfo pageMoreInfo);

private:
    // One sheet; `pageInfo` is the task's copy, whose print area and orientation each sheet sets anew.
    // A failure ends the batch through `loop`.
    WorkbookBatch::Verdict setSheet(WorkbookBatch::LoopBase &loop, const QString &fileName, QAxObject *sheet,
                                    XlsxPrint::PageInfo &pageInfo, const XlsxPrint::PageMoreInfo &more);
    // Writes the PageSetup properties in order; the first refusal gives false with its text in `error`.
    bool writePageSetup(QAxObject *pageSetup, const XlsxPrint::PageInfo &pageInfo,
                        const XlsxPrint::PageMoreInfo &more, QString &error);
};

#include "tools/cells/RemoveEmpty.h"

#include "tools/cells/RemoveEmptyDialog.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QFileInfo>

#include <memory>

bool isBlankText(const QVariant &text);

RemoveEmpty::RemoveEmpty(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
    , rmInfo{true, true, false, false}
{
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    pushButtonAbout->hide();
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls") << QStringLiteral("xlsm");
}

RemoveEmpty::~RemoveEmpty() = default;

void RemoveEmpty::slotOnPushButtonExportClicked()
{
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new RemoveEmptyDialog(rmInfo, this);
    connect(dialog, &RemoveEmptyDialog::signalOnDialogAccept, this, &RemoveEmpty::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void RemoveEmpty::slotOnDialogAccept(SheetFilterInfo sheetFilter, RemoveEmptyInfo info)
{
    rmInfo = info;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchWorker(&RemoveEmpty::signalToRemoveEmpty, &WorkerRemoveEmptyCom::slotToRemoveEmpty, filePathList,
                 exportList, directory, isCover, sheetFilter, rmInfo);
}

WorkerRemoveEmptyCom::WorkerRemoveEmptyCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerRemoveEmptyCom::slotToRemoveEmpty(QStringList filePathListImport, QStringList filePathListExport,
                                             QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                             RemoveEmptyInfo rmInfo)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.openLineAfterOpen = false;
    loop.variation.activateFirstChosen = true;
    // The file as it was before the suite changed it, for each sheet's valid area.
    std::unique_ptr<SheetDoc> doc;
    QString suffix;
    loop.preCheck = [&](WorkbookBatch::ComBook &book) {
        suffix = QFileInfo(book.source).suffix().toLower();
        doc = std::make_unique<SheetDoc>(book.target, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        return WorkbookBatch::Verdict::Go;
    };
    loop.atEnd = [&] { doc.reset(); };
    const auto isEmpty = [](QAxObject *line) { return line && isBlankText(line->dynamicCall("Text")); };
    loop.workOnSheet = [&](WorkbookBatch::ComBook &, QAxObject *sheet, int number) {
        const QString name = sheet->dynamicCall("Name").toString();
        int rows = 0;
        int cols = 0;
        getUsedRange(sheet, rows, cols, false);
        if (rows < 1 || cols < 1) {
            emit workerWarning(QStringLiteral("跳过空白的工作表【%1】\n").arg(name));
            return WorkbookBatch::Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(name, QString::number(rows), QString::number(cols)));
        const QString nothingToDo = QStringLiteral("【%1】无需处理\n").arg(name);
        if (rows == 1 && cols == 1) {
            emit workerShowLog(nothingToDo);
            return WorkbookBatch::Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("开始检测底部空行和右侧空列"));
        int validRows = 0;
        int validCols = 0;
        if ((suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) && doc->openSheet(number - 1)) {
            validRows = doc->lastValidRow();
            validCols = doc->lastValidCol();
        }
        if (validRows == 0 || validCols == 0)
            getUsedRange(sheet, validRows, validCols, true);
        emit workerShowLog(
            QStringLiteral("【%1】有效区域：总行数：%2，总列数：%3").arg(name, QString::number(validRows), QString::number(validCols)));
        // A sheet without blank tail lines may still hold empty lines inside its data: the middle passes, when
        // asked, still run.
        if (rows == validRows && cols == validCols && !rmInfo.middleRows && !rmInfo.middleCols) {
            emit workerShowLog(nothingToDo);
            return WorkbookBatch::Verdict::Go;
        }
        const auto done = [&] {
            emit workerShowLog(QStringLiteral("完成：【%1】\n").arg(name));
            return WorkbookBatch::Verdict::Go;
        };
        if (!running)
            return done();
        if (rmInfo.bottomRows && rows > validRows) {
            emit workerShowLog(QStringLiteral("删除底部空行"));
            std::unique_ptr<QAxObject> tail(
                sheet->querySubObject("Rows(const QString&)", QStringLiteral("%1:%2").arg(validRows + 1).arg(rows)));
            if (tail)
                tail->dynamicCall("Delete()");
            rows = validRows;
            if (!running)
                return done();
        }
        if (rmInfo.rightCols && cols > validCols) {
            emit workerShowLog(QStringLiteral("删除右侧空列"));
            std::unique_ptr<QAxObject> tail(sheet->querySubObject(
                "Columns(const QString&)", columnToLetters(validCols + 1) + QLatin1Char(':') + columnToLetters(cols)));
            if (tail)
                tail->dynamicCall("Delete()");
            cols = validCols;
            if (!running)
                return done();
        }
        // Upwards and leftwards: the lines still to test keep their numbers.
        if (rmInfo.middleRows) {
            emit workerShowLog(QStringLiteral("检测并删除中间空行"));
            // A run of empty rows goes in one call: every deletion moves the formulas of the whole workbook.
            for (int r = rmInfo.bottomRows ? validRows : rows; r >= 1; --r) {
                if (!running)
                    return done();
                std::unique_ptr<QAxObject> line(sheet->querySubObject("Rows(int)", r));
                if (!isEmpty(line.get()))
                    continue;
                int top = r;
                for (; top > 1 && running; --top) {
                    std::unique_ptr<QAxObject> above(sheet->querySubObject("Rows(int)", top - 1));
                    if (!isEmpty(above.get()))
                        break;
                }
                std::unique_ptr<QAxObject> run(
                    top == r ? sheet->querySubObject("Rows(int)", r)
                             : sheet->querySubObject("Rows(const QString&)", QStringLiteral("%1:%2").arg(top).arg(r)));
                if (run)
                    run->dynamicCall("Delete()");
                r = top;
            }
        }
        if (rmInfo.middleCols) {
            emit workerShowLog(QStringLiteral("检测并删除中间空列"));
            for (int c = validCols; c >= 1; --c) {
                if (!running)
                    return done();
                std::unique_ptr<QAxObject> line(sheet->querySubObject("Columns(int)", c));
                if (!isEmpty(line.get()))
                    continue;
                int left = c;
                for (; left > 1 && running; --left) {
                    std::unique_ptr<QAxObject> before(sheet->querySubObject("Columns(int)", left - 1));
                    if (!isEmpty(before.get()))
                        break;
                }
                std::unique_ptr<QAxObject> run(
                    left == c ? sheet->querySubObject("Columns(int)", c)
                              : sheet->querySubObject("Columns(const QString&)",
                                                      columnToLetters(left) + QLatin1Char(':') + columnToLetters(c)));
                if (run)
                    run->dynamicCall("Delete()");
                c = left;
            }
        }
        return done();
    };
    loop.run();
}

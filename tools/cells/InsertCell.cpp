/*
 * Inserts a run of whole rows or columns at one fixed position in the chosen sheets of many
 * workbooks. The page keeps the last choices, shows them in a modal dialog, and on acceptance asks
 * for the export folder and launches the worker. The worker sets up a batch loop whose callback
 * handles one sheet: measure, check the limits, insert, then frame, fill and fit the new cells.
 * Insertion comes before the other changes because they address the cells it creates. A sheet that
 * cannot take the insertion is skipped with a warning and the batch goes on.
 */
#include "tools/cells/InsertCell.h"

#include "tools/cells/InsertCellDialog.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <QAxObject>
#include <QFileInfo>

#include <xlsxcellrange.h>

#include <memory>

InsertCell::InsertCell(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::fixCallMode(this);
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能通过后台调用办公软件批量作业。"),
                       QStringLiteral("2、注意在填写行号（列号）时，按绝对行号填写，如果有隐藏的行也占用行号。")}});
    ExcelBaseList::getAboutList();
}

InsertCell::~InsertCell() = default;

void InsertCell::slotOnPushButtonExportClicked()
{
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new InsertCellDialog(sheetFilter, insertType, insertPos, insertNumb, insertText, border, this);
    // Accepting emits before the dialog closes, so slotOnDialogAccept, with its folder choice and
    // launch, runs inside exec() while the dialog is still open.
    connect(dialog, &InsertCellDialog::signalOnDialogAccept, this, &InsertCell::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void InsertCell::slotOnDialogAccept(SheetFilterInfo filter, int type, int pos, int numb, QString text, bool withBorder)
{
    // The choices are stored before the folder is asked for, so giving up on the folder still
    // keeps them for the next time the dialog opens.
    sheetFilter = filter;
    insertType = type;
    insertPos = pos;
    insertNumb = numb;
    insertText = text;
    border = withBorder;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    // The values after the slot follow the signal's parameter order. Type, position and count are
    // all int, so a swap among them would compile unnoticed.
    launchWorker(&InsertCell::signalToInsertCell, &WorkerInsertCell::slotToInsertCell, filePathList, exportList,
                 directory, isCover, sheetFilter, insertType, insertPos, insertNumb, insertText, border);
}

WorkerInsertCell::WorkerInsertCell(QObject *parent)
    : WorkerCom(parent)
{
}

QString WorkerInsertCell::cellText(const QString &insertText, const QString &sourcePath, const QString &sheetName)
{
    // Names are recognised only when they are the whole text: "{文件名}" becomes the base name, while
    // "{文件名}1" is returned as typed. An empty text falls through to the last return and gives no
    // text, just as "空白" does.
    if (insertText == QStringLiteral("空白"))
        return QString();
    // completeBaseName cuts only the last suffix, so "sales.v2.xlsx" gives "sales.v2".
    if (insertText == QStringLiteral("文件名") || insertText == QStringLiteral("{文件名}")
        || insertText == QStringLiteral("｛文件名｝"))
        return QFileInfo(sourcePath).completeBaseName();
    if (insertText == QStringLiteral("工作表名") || insertText == QStringLiteral("{工作表名}")
        || insertText == QStringLiteral("｛工作表名｝"))
        return sheetName;
    return insertText;
}

void WorkerInsertCell::slotToInsertCell(QStringList filePathListImport, QStringList filePathListExport,
                                        QString directory, bool isCover, SheetFilterInfo sheetFilter, int insertType,
                                        int insertPos, int insertNumb, QString insertText, bool border)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    const bool rows = insertType == 1;
    // The last new line, counted inclusively: position 3 and count 2 give 3 + 2 - 1 = 4.
    const int last = insertPos + insertNumb - 1;
    const QString kind = rows ? QStringLiteral("行") : QStringLiteral("列");
    // Everything is captured by reference, including this slot's parameters, so the callback is
    // valid only during the run() call below.
    loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        const QString name = sheet->dynamicCall("Name").toString();
        int usedRows = 0;
        int usedCols = 0;
        getDataRange(sheet, usedRows, usedCols);
        if (usedRows < 1 || usedCols < 1) {
            loop.passBlankSheet(name);
            return WorkbookBatch::Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3")
            .arg(name, QString::number(usedRows), QString::number(usedCols)));
        // Shared exit for a sheet that cannot be changed. It answers Go, so one refusal costs a
        // single sheet and not the task.
        const auto refused = [&] {
            emit workerWarning(QStringLiteral("【%1】【%2】插入%3失败，跳过该工作表").arg(book.name, name, kind));
            return WorkbookBatch::Verdict::Go;
        };
        // New lines past the sheet's edge cannot be made: the sheet is left as it is.
        if (last > (rows ? Xlsx::MaxRows : Xlsx::MaxColumns))
            return refused();
        // The corner objects are owned here and released at the end of each sheet; otherwise they
        // would stay alive as children of the sheet object.
        const std::unique_ptr<QAxObject> topLeft(sheet->querySubObject("Cells(const int , const int )", 1, 1));
        const std::unique_ptr<QAxObject> bottomLeft(sheet->querySubObject("Cells(const int , const int )", usedRows, 1));
        const std::unique_ptr<QAxObject> topRight(sheet->querySubObject("Cells(const int , const int )", 1, usedCols));
        if (!topLeft || !bottomLeft || !topRight)
            return refused();
        QString block;
        QString lines;
        if (rows) {
            const QString left = columnToLetters(topLeft->property("Column").toInt());
            const QString right = columnToLetters(topRight->property("Column").toInt());
            // `lines` names the whole rows to insert, `block` only the part as wide as the used
            // data. Position 3, count 2 and 6 used columns give "3:4" and "A3:F4".
            lines = QStringLiteral("%1:%2").arg(insertPos).arg(last);
            block = QStringLiteral("%1%2:%3%4").arg(left).arg(insertPos).arg(right).arg(last);
        } else {
            const int top = topLeft->property("Row").toInt();
            const int bottom = bottomLeft->property("Row").toInt();
            const QString left = columnToLetters(insertPos);
            const QString right = columnToLetters(last);
            // The same for columns: position 3, count 2 and 10 used rows give "C:D" and "C1:D10".
            lines = left + QLatin1Char(':') + right;
            block = QStringLiteral("%1%2:%3%4").arg(left).arg(top).arg(right).arg(bottom);
        }
        const std::unique_ptr<QAxObject> range(sheet->querySubObject("Range(const QString &)", lines));
        // Borders and text go only where new cells were made: a refused insertion would have them over the data.
        if (!range || !range->dynamicCall("Insert(const int , const int )", rows ? -4121 : -4161, 1).toBool())
            return refused();
        std::unique_ptr<QAxObject> framed;
        if (border) {
            framed.reset(sheet->querySubObject("Range(const QString &)", block));
            if (framed)
                setBorders(framed.get());
        }
        // The text depends on the input file and the sheet, so it is worked out anew for each
        // sheet. Without a text the sheet is finished here, and the fitting below is skipped too.
        const QString text = cellText(insertText, book.source, name);
        if (text.isEmpty())
            return WorkbookBatch::Verdict::Go;
        // Rows fetch the block again for the text; columns write into the block they framed.
        const std::unique_ptr<QAxObject> cells(rows || !framed ? sheet->querySubObject("Range(const QString &)", block)
                                                               : framed.release());
        // One call puts the same text into the whole block.
        if (cells)
            setValue(cells.get(), text);
        // Fitting comes after the text is written, because AutoFit sizes a line by its present
        // contents.
        for (int line = insertPos; line <= last; ++line) {
            std::unique_ptr<QAxObject> fitted(rows ? sheet->querySubObject("Rows(int)", line)
                                                   : sheet->querySubObject("Columns(int)", line));
            if (fitted)
                fitted->dynamicCall("AutoFit");
        }
        return WorkbookBatch::Verdict::Go;
    };
    loop.run();
}

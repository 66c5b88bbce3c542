/*
 * Gathers everything a replace run needs and starts it. The start button checks the inputs and
 * opens the options dialog; the dialog's accept signal leads to slotOnDialogAccept, which reads
 * the before/after pairs, asks for the export folder and launches the task for one of the two
 * workers. Each of these steps can end the run, and nothing is launched until all have succeeded.
 * The box state fullCell matters twice: while the pairs are read and again in the worker.
 */
#include "tools/cells/ReplaceCell.h"

#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"
#include "tools/cells/ReplaceCellDialog.h"
#include "tools/cells/WorkerReplace.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/CellRangeText.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

ReplaceCell::ReplaceCell(const AppInfo &info, QWidget *parent)
    : ExcelBaseMult(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The request signal carries these list types; a queued connection looks them up by the
    // registered name, which must match the signature's spelling.
    qRegisterMetaType<QList<QVariantList>>("QList<QVariantList>");
    qRegisterMetaType<QList<Xlsx::CellRange>>("QList<Xlsx::CellRange>");
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    labelStepOne->setText(QStringLiteral("第一步：选择一个两列的表格（标题行：修改前、修改后）"));
    labelTemplate->setText(QStringLiteral("两列表格："));
    labelStepTwo->setText(QStringLiteral("第二步：拖入需要批量处理的表格"));
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");

    checkBoxFullCell = new QCheckBox(QStringLiteral("单元格匹配"), this);
    checkBoxFullCell->setToolTip(QStringLiteral("勾选就是整个单元格匹配替换，不勾选就是替换单元格部分内容"));
    checkBoxFullCell->setChecked(fullCell);
    insertStatusWidget(3, checkBoxFullCell);
    // Connected after setChecked, so setting the starting state does not run the handler. From
    // here on fullCell follows the box, and a run takes its value at launch.
    connect(checkBoxFullCell, &QCheckBox::stateChanged, this, [this](int state) {
        fullCell = state == Qt::Checked;
        qDebug().noquote() << checkBoxFullCell->text() << (fullCell ? "true" : "false");
    });

    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("普通模式：不依赖办公软件，速度特快，但表格的页面设置、超链接、复杂格式、货币符号等会丢失。"
                         "只适合格式简单的表格。普通模式对xlsx文件支持比较好，xls格式支持比较差。"),
          QStringLiteral("调用模式：后台调用您电脑的办公软件批量作业，速度较慢，但不会丢失任何信息。"
                         "如有打印设置的需求，只能用调用模式。")}});
    aboutList.append(
        {QStringLiteral("修改后的单元格日期时间格式不对？"),
         {QStringLiteral("普通模式：日期时间格式会统一按照yyyy-mm-dd设置，如有其他格式要求请使用调用模式"),
          QStringLiteral("调用模式：主要取决于原文件中对应单元格的格式。")}});
    aboutList.append({QStringLiteral("单元格匹配选项"),
                      {QStringLiteral("勾选：代表整个单元格完整匹配。"),
                       QStringLiteral("不勾选：代表模糊匹配，能修改单元格的部分文字。")}});
    ExcelBaseMult::getAboutList();
}

void ReplaceCell::slotOnPushButtonStartClicked()
{
    // The button's own caption tells the state: while it reads "取消", a click asks the worker to
    // quit and opens no dialog.
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("修改值"), QStringLiteral("待处理")))
        return;
    auto *dialog = new ReplaceCellDialog(sheetFilter, cellRangeList, this);
    connect(dialog, &ReplaceCellDialog::signalOnDialogAccept, this, &ReplaceCell::slotOnDialogAccept);
    // The accept signal is emitted before the dialog closes, so slotOnDialogAccept, with its
    // message boxes and the folder question, runs inside exec(). The dialog is released only
    // afterwards.
    dialog->exec();
    dialog->deleteLater();
}

void ReplaceCell::slotOnDialogAccept(SheetFilterInfo accepted, QList<Xlsx::CellRange> ranges)
{
    // Stored before any check, so the next dialog opens with these choices even when this run is
    // refused or cancelled below.
    sheetFilter = accepted;
    cellRangeList = ranges;
    qDebug().noquote() << "cellRangeList" << rangeListToString(cellRangeList);
    if (SheetToolPage::refusesXlsActiveSheet(this, sheetFilter.type, hasXlsFile()))
        return;

    QList<QVariantList> valueList;
    QStringList duplicateLines;
    // Read before the folder is asked: a table without usable pairs ends the run without that
    // question.
    if (!readValueList(valueList, duplicateLines))
        return;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchTask(&ReplaceCell::signalToReplaceCell, &WorkerReplaceXlsx::slotToReplaceCell,
               &WorkerReplaceCom::slotToReplaceCell, filePathList, exportList, directory, isCover, sheetFilter,
               cellRangeList, valueList, fullCell);
    // Starting the task clears the log: the duplicate notices stay in view above the task's own lines.
    for (const QString &line : qAsConst(duplicateLines))
        textBrowserLog->append(TaskCycle::escapedLine(TaskCycle::timedLines(line).join(QLatin1Char('\n'))));
}

bool ReplaceCell::readValueList(QList<QVariantList> &valueList, QStringList &duplicateLines)
{
    SheetDoc table(templatePath, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    connect(&table, &SheetDoc::signExcelError, this, &ExcelBase::slotToShowExcelError);
    // Chart sheets hold no table: the first work sheet is read.
    const int first = table.firstWorksheet();
    // This notice comes before the sheet is opened, so first may still be negative; qMax keeps
    // such an index out of the name lookup.
    if (table.sheetCount() > 1) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("【%1】该表格内有多个工作表，程序从第1个工作表【%2】读取修改值")
                                .arg(QFileInfo(templatePath).fileName(), table.sheetName(qMax(first, 0))));
    }
    if (!table.openFirstWorksheet()) {
        Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("打开工作表失败：\n") + templatePath);
        return false;
    }
    const QStringList heads = table.headList(1);
    // indexOf counts from 0 and answers -1 for a missing heading, while columns count from 1.
    // Adding 1 serves both: headings "编号", "修改前", "修改后" give columns 2 and 3, and a missing one
    // gives 0, which the test below catches.
    const int beforeColumn = heads.indexOf(QStringLiteral("修改前")) + 1;
    const int afterColumn = heads.indexOf(QStringLiteral("修改后")) + 1;
    if (beforeColumn < 1 || afterColumn < 1) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("工作表【%1】的标题行没有找到“修改前”，“修改后”，请检查第一步导入的表格")
                                .arg(table.sheetName(first)));
        return false;
    }
    // Row 1 holds the headings, so the pairs start at row 2.
    for (int row = 2; row <= table.m_rows; ++row) {
        const QVariant before = table.read(row, beforeColumn, Qt::DisplayRole);
        const QVariant after = table.read(row, afterColumn, Qt::DisplayRole);
        if (before == after)
            continue;
        // An empty text is contained in every text, so it cannot be searched for inside cells.
        // With whole-cell matching the pair is kept.
        if (!fullCell && before.toString().isEmpty())
            continue;
        // A repeated before value is reported, yet its pair is still appended in row order. Each
        // earlier equal pair gives one notice: the same value in rows 2, 3 and 4 gives one at row
        // 3 and two at row 4. The line is logged at once, for runs that end before launch, and
        // collected for the caller to show again.
        for (const QVariantList &pair : qAsConst(valueList)) {
            if (pair.first() == before) {
                const QString line = QStringLiteral("\n您导入了重复的修改值：%1\n").arg(variantToText(before));
                duplicateLines.append(line);
                textBrowserLog->append(TaskCycle::escapedLine(TaskCycle::timedLines(line).join(QLatin1Char('\n'))));
            }
        }
        valueList.append(QVariantList{before, after});
    }
    // Also reached when the table has rows but all of them were skipped above.
    if (valueList.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("没有读取到需要修改的值，请检查第一步导入的表格"));
        return false;
    }
    return true;
}

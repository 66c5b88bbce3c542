/*
 * Adapts the shared list window to Word files: it adds a merge box and a choice of extraction
 * method, then hands the file list and both settings to a worker. The handlers keep isUnion and
 * extrType in step with the widgets, and the export slot passes those members on, not the widget
 * states.
 */
#include "tools/extract/ExtrWordTable.h"

#include "Base/TaskCycle.h"

#include "tools/extract/WorkerExtrWordTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTextBrowser>

ExtrWordTable::ExtrWordTable(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    dropLabel->setText(QStringLiteral("框选Word文件，拖入窗口"));
    checkBoxCover->hide();
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    suffixList << QStringLiteral("docx") << QStringLiteral("doc");

    checkBoxUnion = new QCheckBox(QStringLiteral("合并表格"), this);
    checkBoxUnion->setChecked(true);
    checkBoxUnion->setToolTip(QStringLiteral("勾选：每个Word中的全部表格合并为一个工作表"));
    labelType = new QLabel(QStringLiteral("提取方式"), this);
    comboBoxType = new QComboBox(this);
    comboBoxType->setEditable(false);
    comboBoxType->setView(new QListView(comboBoxType));
    // The item data, not the text or index, becomes extrType, so these numbers must agree with
    // what the worker expects.
    comboBoxType->addItem(QStringLiteral("取单元格"), 1);
    comboBoxType->addItem(QStringLiteral("复制粘贴"), 2);
    comboBoxType->setCurrentIndex(0);
    // Into the button row, before the overwrite and mode boxes.
    for (QHBoxLayout *row : findChildren<QHBoxLayout *>()) {
        // The hidden cover box still sits in its layout and marks the place. Inserting three times
        // at the same index reverses the order: with at = 2, the merge box ends at 2, the label at
        // 3 and the method box at 4.
        const int at = row->indexOf(checkBoxCover);
        if (at < 0)
            continue;
        row->insertWidget(at, comboBoxType);
        row->insertWidget(at, labelType);
        row->insertWidget(at, checkBoxUnion);
        break;
    }
    // Connected after the initial selection, so the copy-and-paste notice is not logged while the
    // window is being built; extrType starts at 1 to match the first item.
    connect(comboBoxType, &QComboBox::currentTextChanged, this, [this] {
        extrType = comboBoxType->currentData().toInt();
        if (extrType == 2)
            textBrowserLog->append(TaskCycle::escapedLine(TaskCycle::timedLines(
                QStringLiteral("您选择了复制粘贴的提取方式，程序原理是后台复制Word中的表格，粘贴到新建的表格。\n"
                               "所以任务执行期间请不要使用办公软件，不要复制粘贴，否则会影响程序作业。")).join(QLatin1Char('\n'))));
    });
    connect(checkBoxUnion, &QCheckBox::stateChanged, this, [this] {
        isUnion = checkBoxUnion->isChecked();
        qDebug().noquote() << checkBoxUnion->text() << (isUnion ? "true" : "false");
    });

    aboutList << AboutInfo{QStringLiteral("提取的表格不连续？"),
                           {QStringLiteral("这是因为Word文件中表格不是连续的，可以使用合并工作表功能合并。")}};
    aboutList << AboutInfo{QStringLiteral("任务出错？打开文档失败？获取Word表格失败？"),
                           {QStringLiteral("本功能（文档相关功能）只支持调用Office Word, 不支持WPS。")}};
    ExcelBaseList::getAboutList();
}

void ExtrWordTable::slotOnPushButtonExportClicked()
{
    // The button's text tells the two states apart: while it reads 取消, a click asks the worker to
    // quit and starts nothing.
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    QString directory;
    QStringList exportPaths;
    // Runs after the start checks; a false result ends the slot before a worker is launched.
    if (!chooseExportFolder(directory, exportPaths))
        return;
    launchWorker(&ExtrWordTable::siganlToExtrWordTable, &WorkerExtrWordTable::slotToExtrWordTable, filePathList,
                 exportPaths, directory, isUnion, extrType);
}

/*
 * Gathers what a batch of workbooks needs on the window's side and hands it to a worker through
 * one signal. The start slot works in a fixed order: base checks, task rows, template analysis for
 * the layout of several rows per workbook, target folder, output paths, launch. The member items
 * steers it: 1 skips the analysis, any other value lets parseTemplate replace it with the group
 * count, by which checkExportFiles then divides the rows. scanTemplate runs on a thread of its own
 * and writes only to the TemplateScan it is given, which parseTemplate reads once that thread has
 * ended.
 */
#include "tools/files/CreateExcel.h"

#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"
#include "Base/UnreadableFiles.h"
#include "tools/files/WorkerCreateExcelCom.h"
#include "tools/files/WorkerCreateExcelXlsx.h"
#include "workers/TaskOutputs.h"
#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <xlsxworksheet.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <cmath>

using CreateExcelFill::KeyMap;

CreateExcel::CreateExcel(const AppInfo &info, QWidget *parent)
    : ExcelBaseLine(info, parent)
{
    // Closing the window deletes this object, even from inside a nested event loop; parseTemplate
    // therefore guards itself with a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 480);
    // Queued signals look their argument types up by name, so the same type is registered under
    // each spelling.
    qRegisterMetaType<QList<Xlsx::CellReference>>("QList<Xlsx::CellReference>");
    qRegisterMetaType<QList<Xlsx::CellReference>>("QList<Xlsx::CellReference> &");
    qRegisterMetaType<KeyMap>("QMap<QString,QList<Xlsx::CellReference> >");
    qRegisterMetaType<KeyMap>("QMap<QString,QList<Xlsx::CellReference> > &");
    // The name the request signal declares its key map by.
    qRegisterMetaType<KeyMap>("CreateExcelFill::KeyMap");

    pushButtonTemplate->setIcon(QIcon(QStringLiteral(":/images/button/xlsx.png")));
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");

    comboBoxGroup = new QComboBox(this);
    comboBoxGroup->setEditable(false);
    comboBoxGroup->setView(new QListView(comboBoxGroup));
    // The item data becomes items. The 2 only has to differ from 1: parseTemplate overwrites it
    // with the number of groups it counts.
    comboBoxGroup->addItem(QStringLiteral("一表一组"), 1);
    comboBoxGroup->addItem(QStringLiteral("一表多组"), 2);
    comboBoxGroup->setCurrentIndex(0);
    checkBoxRename = new QCheckBox(QStringLiteral("修改工作表名"), this);
    insertStatusWidget(3, comboBoxGroup);
    insertStatusWidget(3, checkBoxRename);

    comboBoxGroup->setToolTip(QStringLiteral(
        "例如：（参考本功能示例图）\n简历表、整页申请表：选一表一组，代表任务数据表的每一行创建一个文件\n"
        "学籍确认书（上联下联同一个学生），也是选一表一组\n\n"
        "工资条、固定资产登记卡：选一表多组，代表一个模板文件包含多行任务数据\n"
        "把一万行的数据明细表，拆分填写到100行模板表（批量创建100个文件），也是选一表多组"));
    checkBoxRename->setToolTip(QStringLiteral("勾选：模板创建新文件时，第一个Sheet名称更改为生成的文件名\n"
                                              "不勾选：新文件仍使用模板文件中的工作表名"));
    // Connected after the entries are in place, so building the page logs nothing and items keeps
    // its default 1, which matches the first entry.
    connect(comboBoxGroup, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        items = comboBoxGroup->itemData(index, Qt::UserRole).toInt();
        taskCycle->appendLog(comboBoxGroup->toolTip());
    });
    connect(checkBoxRename, &QCheckBox::clicked, this, [this] {
        isRename = checkBoxRename->isChecked();
        taskCycle->appendLog(checkBoxRename->toolTip());
    });

    aboutList.append({QStringLiteral("普通模式和调用模式有何区别？"),
                      {QStringLiteral("普通模式：不依赖办公软件，速度特快，但表格页面设置、单元格超链接、复杂样式等会丢失，"
                                      "只适合格式简单的表格。普通模式对xlsx文件支持比较好，xls格式支持比较差。"),
                       QStringLiteral("调用模式：后台调用您电脑的办公软件批量作业，速度较慢，但不会丢失工作表的任何信息。"
                                      "如有打印设置的需求，只能用调用模式。")}});
    aboutList.append({QStringLiteral("一表一组和一表多组怎么选？"),
                      {QStringLiteral("每生成一个文件使用任务信息表中一行数据时，选一表一组，比如报告单、申请表、两联的学籍卡。"),
                       QStringLiteral("每生成一个文件使用任务信息表中多行数据时，选一表多组，比如示例图里的工资条，固定资产登记卡。")}});
    aboutList.append({QStringLiteral("提示缺少文件名列？"),
                      {QStringLiteral("任务信息表的每一行数据都用来生成一个文件，所以每一行都要指定一个生成的文件名。"),
                       QStringLiteral("任务信息表如果是刚加的一列文件名，记得点一下保存文件，再重新导入。")}});
    aboutList.append({QStringLiteral("点执行后卡死，进度条完全不动？"),
                      {QStringLiteral("检查模板表和任务信息表是否有大量空行空列，可以用提取表格信息功能检查。")}});
    aboutList.append({QStringLiteral("有大括号变量没有替换成功？"),
                      {QStringLiteral("请检查模板表和任务信息表，一般是多空格或换行符导致没匹配成功。"),
                       QStringLiteral("早期版本只支持英文大括号，4.0之后的版本才支持中文大括号。")}});
    ExcelBaseLine::getAboutList();
}

void CreateExcel::slotOnPushButtonStartClicked()
{
    // The button's text is the state: while it reads 取消, a click emits the quit signal and
    // returns, so it cannot start a second task.
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("模板"), QStringLiteral("任务信息"), true, false, true))
        return;
    const QList<TaskVarInfo> taskVarInfoList = readTaskVarList(items);
    if (taskVarInfoList.isEmpty())
        return;
    // Has to come before checkExportFiles, which needs the group count in items to know how many
    // workbooks there will be.
    if (items != 1 && !parseTemplate())
        return;
    const QString directory = Prompt::existingFolder(this, QStringLiteral("选择文件夹"), desktopPath);
    if (directory.isEmpty())
        return;
    QStringList filePathListExport;
    if (!checkExportFiles(directory, taskVarInfoList, filePathListExport))
        return;
    // The arguments follow the parameter order of the signal. In the second call isRename and
    // items convert silently into each other, so swapping them would not be caught by their types.
    if (items == 1)
        launchTask(&CreateExcel::signalToCreateExcel, &WorkerCreateExcelXlsx::slotToCreateExcel,
                   &WorkerCreateExcelCom::slotToCreateExcel, templatePath, filePathListExport, directory,
                   taskVarInfoList, isRename);
    else
        launchTask(&CreateExcel::signalToCreateExcel2, &WorkerCreateExcelXlsx::slotToCreateExcel2,
                   &WorkerCreateExcelCom::slotToCreateExcel2, templatePath, filePathListExport, sheetIndex,
                   directory, keyMap, taskVarInfoList, isRename, items);
}

namespace {

// What reading the template for its placeholders found, away from the window's thread.
struct TemplateScan
{
    // Built on the scanning thread but kept here, because parseTemplate still asks confirmOpened
    // about it. It is destroyed on the window's thread, which requires the scanning thread to have
    // ended.
    std::unique_ptr<SheetDoc> document;
    QStringList errors;      // what the document reported
    bool sheetFailed = false; // a sheet did not open
    QStringList emptySheets;
    QString sheetName;       // the sheet holding the placeholders
    int sheetIndex = -1;
    KeyMap keyMap;
};

// The placeholders of the first sheet holding any, read from the cells stored up to the last value.
void scanTemplate(const QString &path, TemplateScan &scan)
{
    scan.document = std::make_unique<SheetDoc>(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
    SheetDoc &document = *scan.document;
    // Without a receiver object the lambda runs directly on the scanning thread, where no window
    // may be touched; the messages are collected and shown later by parseTemplate.
    QObject::connect(&document, &SheetDoc::signExcelError, [&scan](const QString &text) { scan.errors << text; });
    if (document.m_fileType == SheetDoc::NotOpen)
        return;
    const int count = document.sheetCount();
    for (int index = 0; index < count; ++index) {
        // One sheet that does not open ends the whole scan, even if a later sheet holds
        // placeholders; keyMap is still empty at this point.
        if (!document.openSheet(index)) {
            scan.sheetFailed = true;
            return;
        }
        const QString name = document.sheetName(index);
        const ValueArea area = valueArea(document);
        if (area.isEmpty()) {
            scan.emptySheets << name;
            continue;
        }
        QList<Xlsx::CellReference> cells;
        Xlsx::Worksheet *sheet = document.currentWorksheet();
        if (sheet) {
            cells = sheet->storedCells(Xlsx::CellRange(1, 1, area.rows, area.columns));
        } else {
            // Without an xlsx worksheet every position is listed, row by row, to keep the scan
            // order of KeyMap: an area of 2 rows and 2 columns gives (1,1), (1,2), (2,1), (2,2).
            for (int row = 1; row <= area.rows; ++row)
                for (int col = 1; col <= area.columns; ++col)
                    cells.append(Xlsx::CellReference(row, col));
        }
        const CreateExcelFill::FormulaCells formulas(document);
        for (const Xlsx::CellReference &cell : qAsConst(cells)) {
            // A formula showing a placeholder's text is no placeholder: it stays the template's formula.
            if (formulas.contains(cell.row(), cell.column()))
                continue;
            const QString text = document.readText(cell.row(), cell.column());
            if (text.isEmpty())
                continue;
            // A cell counts once, under all its placeholders joined: "{姓名}-{班级}" is filed under
            // "{姓名}{班级}" and under neither of the two alone.
            const QString key = CreateExcelFill::cellKey(text);
            if (!key.isEmpty())
                scan.keyMap[key].append(cell);
        }
        if (!scan.keyMap.isEmpty()) {
            scan.sheetIndex = index;
            scan.sheetName = name;
            return;
        }
    }
}

} // namespace

bool CreateExcel::parseTemplate()
{
    // Reset first, so that a scan that fails or finds nothing leaves no cells or sheet of an
    // earlier template behind.
    keyMap.clear();
    items = 0;
    sheetIndex = -1;
    // A large template takes a while to read: the window stays responsive meanwhile, its start button disabled.
    TemplateScan scan;
    {
        // The event loop below also delivers the window's own events, so the user can close and
        // delete this page while the scan runs.
        const QPointer<CreateExcel> self(this);
        pushButtonStart->setEnabled(false);
        QEventLoop waiting;
        // The path is copied into the lambda because this object may be gone before the thread
        // ends; scan is captured by reference and lives on this stack, so the function must not
        // return earlier than the thread.
        std::unique_ptr<QThread> thread(QThread::create([&scan, path = templatePath] { scanTemplate(path, scan); }));
        connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
        thread->start();
        waiting.exec();
        // finished is emitted shortly before the thread has really ended; waiting here makes it
        // valid to read scan and to destroy the QThread.
        thread->wait();
        // Checked before any member is touched, the start button included.
        if (!self)
            return false;
        pushButtonStart->setEnabled(true);
    }
    if (!UnreadableFiles::confirmOpened(this, scan.document.get(), templatePath))
        return false;
    for (const QString &error : qAsConst(scan.errors))
        slotToShowExcelError(error);
    if (scan.sheetFailed) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("打开工作表失败"));
        return false;
    }
    for (const QString &name : qAsConst(scan.emptySheets))
        taskCycle->appendLog(QStringLiteral("跳过空表：") + name);
    keyMap = scan.keyMap;
    if (!keyMap.isEmpty()) {
        sheetIndex = scan.sheetIndex;
        taskCycle->appendLog(QStringLiteral("在模板文件的工作表【%1】识别到含大括号的单元格").arg(scan.sheetName));
    }
    if (keyMap.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("在模板文件的工作表中没有识别到含大括号的单元格"));
        return false;
    }

    // Two passes: the first finds the largest number of cells under one key, the second compares
    // every key with it. With {姓名} in 5 cells and {部门} in 4, items becomes 5 and the second pass
    // stops at {部门}, reporting 4 against 5.
    QString longestKey;
    for (auto it = keyMap.cbegin(); it != keyMap.cend(); ++it) {
        if (it.value().size() > items) {
            items = it.value().size();
            longestKey = it.key();
        }
    }
    for (auto it = keyMap.cbegin(); it != keyMap.cend(); ++it) {
        if (it.value().size() != items) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("模板设计有误：")
                                    + QStringLiteral("\n一表多组模式下，模板表中每种含大括号的单元格个数应一致")
                                    + QStringLiteral("\n%1的出现次数[%2次]与%3出现次数[%4次]不同，请检查")
                                          .arg(it.key())
                                          .arg(it.value().size())
                                          .arg(longestKey)
                                          .arg(items));
            return false;
        }
    }
    taskCycle->appendLog(QStringLiteral("识别到分组个数：%1").arg(items));
    return true;
}

bool CreateExcel::checkExportFiles(const QString &directory, const QList<TaskVarInfo> &taskVarInfoList,
                                   QStringList &filePathListExport)
{
    const QFileInfo templateInfo(templatePath);
    const QString suffix = QLatin1Char('.') + templateInfo.suffix().toLower();
    // Rounded up, so the last workbook may have rows for only some of its groups: 10 rows at 4
    // groups give 3 workbooks, the last with 2 rows. The test for items below 1 keeps the division
    // from a zero divisor.
    const int count = items < 1 ? 0 : int(std::ceil(double(taskVarInfoList.size()) / items));
    // One object serves the whole loop, so it sees every path claimed for this task.
    TaskOutputs outputs(directory, {templatePath, taskPath});
    for (int k = 0; k < count; ++k) {
        // With items 1 there are as many workbooks as rows, so k is a valid row index. Otherwise a
        // template 工资.xlsx gives the stems 工资-1, 工资-2 and so on.
        const QString stem = items == 1 ? taskVarInfoList.at(k).fileName
                                        : templateInfo.completeBaseName() + QLatin1Char('-') + QString::number(k + 1);
        QString error;
        const QString path = outputs.claim({}, stem, suffix, &error);
        if (path.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"), error);
            return false;
        }
        // Appended in order of k, so a path's position in the list is also its workbook's number.
        filePathListExport.append(QDir::toNativeSeparators(path));
    }
    return true;
}

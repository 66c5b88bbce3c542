/*
 * Builds a page that pairs a template file with a task table and turns each filled table row into
 * an output name with its placeholder values. Paths come from the browse buttons, from drops or
 * from text in the fields; checkBeforeStart takes both from the fields again, and readTaskVarList
 * reads the table at the taskPath stored there. Warnings raised while reading wait in
 * taskTableWarnings until startWorker passes them to the task cycle. The cycle also tells
 * closeEvent whether a task is still running.
 */
#include "Base/ExcelBaseLine.h"

#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"
#include "Base/UnreadableFiles.h"
#include "SheetDoc.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"
#include "workers/Worker.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <initializer_list>

ExcelBaseLine::ExcelBaseLine(const AppInfo &info, QWidget *parent)
    : ExcelBase(info, parent)
{
    resize(600, 480);
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    qRegisterMetaType<QList<TaskVarInfo>>("QList<TaskVarInfo>");
    qRegisterMetaType<QList<TaskVarInfo>>("QList<TaskVarInfo> &");

    labelStepOne = new QLabel(QStringLiteral("第一步：选择模板文件"), this);
    labelTemplate = new QLabel(QStringLiteral("模板文件："), this);
    lineEditTemplate = createPathEdit();
    pushButtonTemplate = createBrowseButton();
    labelStepTwo = new QLabel(QStringLiteral("第二步：选择任务信息表"), this);
    labelTask = new QLabel(QStringLiteral("任务信息："), this);
    lineEditTask = createPathEdit();
    pushButtonTask = createBrowseButton();

    labelMessage = createStatusLabel(QStringLiteral("日志窗口"));
    progressBar = createProgressBar();
    horizontalSpacer = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Ignored);
    pushButtonAbout = createAboutButton();
    pushButtonStart = createStartButton(QStringLiteral("开始"));
    textBrowserLog = createLog();

    checkBoxCover->hide();
    // The base constructor hides this box. Showing it also lets the base getAboutList add the call
    // mode entries, which it leaves out while the box is hidden.
    comboBoxMode->show();

    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setContentsMargins(9, 9, 9, 9);
    column->addWidget(labelStepOne);
    column->addLayout(createRow({labelTemplate, lineEditTemplate, pushButtonTemplate}));
    column->addWidget(labelStepTwo);
    column->addLayout(createRow({labelTask, lineEditTask, pushButtonTask}));
    column->addLayout(createStatusRow(labelMessage, progressBar, horizontalSpacer,
                                      {checkBoxCover, comboBoxMode, pushButtonAbout, pushButtonStart}));
    column->addWidget(textBrowserLog);

    // Created after the widgets because it is handed pointers to them.
    taskCycle = new TaskCycle(this, pushButtonStart, QStringLiteral("开始"), {pushButtonTemplate, pushButtonTask},
                              labelMessage, progressBar, textBrowserLog);

    connect(pushButtonTemplate, &QPushButton::clicked, this, [this] { slotOnPushButtonTemplateClicked(); });
    connect(pushButtonTask, &QPushButton::clicked, this, [this] { slotOnPushButtonTaskClicked(); });
    connect(pushButtonAbout, &QPushButton::clicked, this, [this] { slotOnPushButtonAboutClicked(); });
    connect(pushButtonStart, &QPushButton::clicked, this, [this] { slotOnPushButtonStartClicked(); });
}

ExcelBaseLine::~ExcelBaseLine() = default;

// launchWorker calls this once the worker belongs to its thread and before the request signal is
// emitted, so the cycle is started before the worker is asked to do anything.
void ExcelBaseLine::startWorker(QObject *worker, QThread *thread)
{
    taskCycle->start(worker, thread);
    for (const QString &warning : qAsConst(taskTableWarnings))
        taskCycle->appendWarning(warning);
    // Emptied so that a later task started without reading a table does not repeat these warnings.
    taskTableWarnings.clear();
}

void ExcelBaseLine::toggleStartButton()
{
    taskCycle->toggleStartButton();
}

void ExcelBaseLine::slotOnPushButtonTemplateClicked()
{
    // Without suffixes the filter would be an empty "()", so the button does nothing.
    if (suffixList.isEmpty())
        return;
    templatePath = askFilePath(suffixFilter());
    lineEditTemplate->setText(templatePath);
}

void ExcelBaseLine::slotOnPushButtonTaskClicked()
{
    // The filter is fixed here because suffixList describes the template only.
    taskPath = askFilePath(QStringLiteral("Excel(*.xlsx *.xls)"));
    lineEditTask->setText(taskPath);
}

void ExcelBaseLine::getAboutList()
{
    ExcelBase::getAboutList();
}

void ExcelBaseLine::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only the first URL is used. One that names no local file, such as a web address, gives an
    // empty path and is ignored.
    const QString dropped = urls.first().toLocalFile();
    if (dropped.isEmpty())
        return;
    const QString path = FileBatch::resolveLink(dropped);
    if (path.isEmpty()) {
        // A dangling link has no canonical path: the box names the link itself.
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("快捷方式(%1)指向的文件不存在").arg(QFileInfo(dropped).absoluteFilePath()));
        return;
    }
    if (!QFileInfo::exists(path))
        return;

    const int y = qRound(event->posF().y());
    // A row reaches down to its lowest widget: the browse button stands taller than its path box.
    const auto bottomOf = [this](std::initializer_list<const QWidget *> row) {
        // Widget positions are mapped to the page because the drop position is in page
        // coordinates. With a field spanning 32 to 55 and a button spanning 30 to 58, the row's
        // bottom is 58.
        int bottom = 0;
        for (const QWidget *widget : row)
            bottom = qMax(bottom, widget->mapTo(this, QPoint(0, 0)).y() + widget->height());
        return bottom;
    };
    // The tests split the page into bands from top to bottom: with a bottom of 58, a drop at 58 or
    // anywhere above it sets the template, while 59 goes on to the task test. The label of step
    // two therefore belongs to the task band.
    if (y <= bottomOf({labelTemplate, lineEditTemplate, pushButtonTemplate})) {
        if (!acceptTemplate(path))
            return;
        // Told only after the suffix is accepted, so a refused drop does not also announce which
        // file was taken.
        FileBatch::tellFirstOnly(this, urls.size(), path);
        templatePath = path;
        lineEditTemplate->setText(path);
    } else if (y <= bottomOf({labelTask, lineEditTask, pushButtonTask})) {
        // Only folders are refused here. The suffix is not compared with suffixList, since a task
        // table need not be of the template's type.
        if (QFileInfo(path).isDir()) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("文件类型不支持：%1").arg(QFileInfo(path).fileName()));
            return;
        }
        FileBatch::tellFirstOnly(this, urls.size(), path);
        taskPath = path;
        lineEditTask->setText(path);
    } else {
        return;
    }
    // Taken: the source learns the copy happened.
    event->acceptProposedAction();
}

void ExcelBaseLine::closeEvent(QCloseEvent *event)
{
    // The cancel signal must go out before the close is handled, because the page has
    // WA_DeleteOnClose and is deleted once closed. The event is not refused, so the window does
    // not wait for the worker.
    if (taskCycle->isRunning())
        emit signalToQuitWorker();
    ExcelBase::closeEvent(event);
}

bool ExcelBaseLine::checkFileAccess(const QString &path, const QString &kind, bool writable)
{
    // A file that cannot be read (missing, moved) is said so, not taken for a read-only one.
    if (!writable || !Worker::checkRead(path))
        return confirmReadable(path);
    if (Worker::checkWrite(path))
        return true;
    Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("请右键点击%1文件属性，去除只读属性").arg(kind));
    return false;
}

bool ExcelBaseLine::checkBeforeStart(const QString &templateKind, const QString &taskKind, bool templateWritable,
                                     bool taskWritable, bool refuseSame)
{
    logModeChoice(false);
    // The fields are the final word: text typed or edited by hand replaces whatever a dialog or a
    // drop stored earlier.
    templatePath = lineEditTemplate->text();
    taskPath = lineEditTask->text();
    const auto refuse = [this](const QString &text) {
        Prompt::information(this, QStringLiteral("提示"), text);
        return false;
    };
    if (templatePath.isEmpty())
        return refuse(QStringLiteral("请选择%1文件").arg(templateKind));
    if (taskPath.isEmpty())
        return refuse(QStringLiteral("请选择%1文件").arg(taskKind));
    if (refuseSame && templatePath == taskPath)
        return refuse(QStringLiteral("%1文件与%2文件相同").arg(templateKind, taskKind));
    // Only the template is held to this rule; an xls task table passes in either mode.
    if (!isCom && QFileInfo(templatePath).suffix().toLower() == QLatin1String("xls"))
        return refuse(QStringLiteral("普通模式下只支持xlsx文件，请将模板表格另存为xlsx类型文件"));
    // The second file is not tested when the first fails, so the user gets one message at a time.
    return checkFileAccess(templatePath, templateKind, templateWritable)
           && checkFileAccess(taskPath, taskKind, taskWritable);
}

// Returns an empty list on every refusal, and also when no row below the titles holds a value, so
// a caller cannot tell the two apart by the result. Mode 1 additionally demands a file name column
// without repeated names. With `shownTexts` the values are the cells' displayed texts; otherwise
// they are the values read from the cells.
QList<TaskVarInfo> ExcelBaseLine::readTaskVarList(int mode, bool shownTexts)
{
    const auto refuse = [this](const QString &text) {
        Prompt::information(this, QStringLiteral("提示"), text);
        return QList<TaskVarInfo>();
    };
    // A task table in CSV form is always read as UTF-8 with commas, whatever the program's CSV settings.
    SheetDoc document(taskPath, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    connect(&document, &SheetDoc::signExcelError, this, &ExcelBase::slotToShowExcelError);
    // Drops warnings of an earlier read that was never followed by a start, so they are not logged
    // with this table's.
    taskTableWarnings.clear();
    connect(&document, &SheetDoc::signExcelWarning, this,
            [this](const QString &warning) { taskTableWarnings.append(warning); });
    if (!UnreadableFiles::confirmOpened(this, &document, taskPath))
        return {};

    const QString fileName = QFileInfo(taskPath).fileName();
    // Chart sheets hold no table: the first work sheet is read.
    const int first = document.firstWorksheet();
    if (document.sheetCount() > 1) {
        // qMax keeps a negative sheet index from reaching sheetName.
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("【%1】该表格内有多个工作表，程序从第1个工作表【%2】读取数据")
                                .arg(fileName, document.sheetName(qMax(first, 0))));
    }
    if (!document.openFirstWorksheet())
        return refuse(QStringLiteral("打开工作表失败，请检查任务信息表的第一个工作表"));

    const QString sheetName = document.sheetName(first);
    // The table reaches as far as its values: rows and columns that only carry a format (borders drawn far below
    // the data) are no tasks, however many there are.
    const ValueArea area = valueArea(document);
    const int rows = area.rows;
    const int cols = area.columns;
    // Row 1 holds the titles, so a table with tasks needs at least two rows.
    if (rows < 2 || cols < 1)
        return refuse(QStringLiteral("任务信息表内容为空，请检查文件中的第一个工作表\n%1\n%2").arg(fileName, sheetName));
    // Refused before the loops below, which visit every column of every row.
    if (cols > maxTaskColumns)
        return refuse(QStringLiteral("任务信息表大于%1列，一般是由于大量空白列导致，会造成程序卡死。"
                                     "请使用批量减肥功能处理，或新建一个任务表\n%2\n%3")
                          .arg(maxTaskColumns)
                          .arg(fileName, sheetName));

    QStringList titles;
    for (int col = 1; col <= cols; ++col)
        titles.append(document.readText(1, col));
    // indexOf counts from 0 and gives -1 when nothing matches, while sheet columns count from 1: a
    // title at index 2 is column 3, and no match becomes 0. The first matching column wins.
    const int nameColumn = titles.indexOf(QStringLiteral("文件名")) + 1; // 0: none

    // The row's output name, or the empty text when its name cell is empty.
    const auto rowName = [&document, nameColumn](int row) {
        // nameColumn must not be 0 here. Both callers ensure it: mode 1 has already refused a
        // table without the column, and the later loop calls this only when `col` equals
        // nameColumn.
        QString text = document.readText(row, nameColumn);
        removeBlank(text, false, true);
        return text.isEmpty() ? QString() : validName(text, 1);
    };

    if (mode == 1) {
        if (nameColumn == 0)
            return refuse(QStringLiteral("任务信息表缺少“文件名”列，批量创建时需要指定每一行生成的文件名，请新增一列“文件名”列"));
        QSet<QString> names;
        for (int row = 2; row <= rows; ++row) {
            const QString name = rowName(row);
            // Empty names are no duplicates of each other; such rows are named by their row number
            // later.
            if (name.isEmpty())
                continue;
            // Names are compared in lower case and after validName, so "Report" and "report"
            // clash, as do two cells that become the same name once adjusted.
            if (names.contains(name.toLower()))
                return refuse(QStringLiteral("任务信息表的(第%1行)文件名列存在重复值：\n").arg(row) + name);
            names.insert(name.toLower());
        }
    }

    // Placeholder keys per column; an empty key leaves the column out.
    QStringList keys;
    for (int col = 1; col <= cols; ++col) {
        QString title = titles.at(col - 1);
        // Full-width braces count as plain ones, and a missing brace is added below: "｛city｝",
        // "{city" and "city" all become "{city}".
        title.replace(QStringLiteral("｛"), QStringLiteral("{")).replace(QStringLiteral("｝"), QStringLiteral("}"));
        if (col == nameColumn || title.isEmpty()) {
            // The empty entry keeps the list aligned, so that column `col` is always found at
            // index col - 1.
            keys.append(QString());
            continue;
        }
        if (!title.startsWith(QLatin1Char('{')))
            title.prepend(QLatin1Char('{'));
        if (!title.endsWith(QLatin1Char('}')))
            title.append(QLatin1Char('}'));
        keys.append(title);
    }

    QList<TaskVarInfo> list;
    list.reserve(rows - 1);
    for (int row = 2; row <= rows; ++row) {
        // A row holding no value is no task (a blank line, a bordered row).
        bool holdsValue = false;
        // Stops at the first value found. The name column counts too, so a row holding only a file
        // name is still a task.
        for (int col = 1; col <= cols && !holdsValue; ++col)
            holdsValue = !document.readText(row, col).isEmpty();
        if (!holdsValue)
            continue;
        TaskVarInfo info;
        // The default is the row's number in the sheet, not a running count: if row 3 is blank,
        // unnamed rows 2 and 4 become "2" and "4".
        info.fileName = QString::number(row);
        for (int col = 1; col <= cols; ++col) {
            if (col == nameColumn) {
                const QString name = rowName(row);
                if (!name.isEmpty())
                    info.fileName = name;
                // The name column gives no placeholder value, whether its cell is filled or not.
                continue;
            }
            const QString &key = keys.at(col - 1);
            if (key.isEmpty())
                continue;
            if (shownTexts) {
                info.vars.insert(key, document.readShown(row, col));
                continue;
            }
            const QVariant value = document.read(row, col, Qt::DisplayRole);
            // An empty cell still gets an entry, as an empty text, so its key is present in every
            // task's values.
            info.vars.insert(key, value.isValid() ? value : QVariant(QString()));
        }
        list.append(info);
    }
    return list;
}

/*
 * Builds the window for a batch of files, wires its buttons, and leaves list handling to the
 * FileBatch helpers and the running of a task to one TaskCycle. Dropped and imported paths both go
 * through addFiles, which hands over filePathList, the list widget and the drop label together,
 * since the three have to show the same state. A derived tool's start slot is expected to call
 * checkBeforeStart and chooseExportFolder before it passes a worker to startWorker.
 */
#include "Base/ExcelBaseList.h"

#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

ExcelBaseList::ExcelBaseList(const AppInfo &info, QWidget *parent)
    : ExcelBase(info, parent)
{
    resize(800, 480);
    // The page deletes itself once it is closed, so it has to be created with new, and a pointer
    // to it is dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    listWidget = FileBatch::createListWidget(this);

    dropLabel = new QLabel(QStringLiteral("将表格文件或文件夹拖入窗口"), this);
    dropLabel->setObjectName(QStringLiteral("dropLabel"));
    dropLabel->setAlignment(Qt::AlignCenter);
    dropLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    labelMessage = createStatusLabel(QStringLiteral("日志窗口"));
    progressBar = createProgressBar();

    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);

    pushButtonImport = new QPushButton(QIcon(QStringLiteral(":/images/button/import.png")), QStringLiteral("导入"), this);
    pushButtonExport = createStartButton(QStringLiteral("执行"));
    pushButtonClear = new QPushButton(QIcon(QStringLiteral(":/images/button/clear.png")), QStringLiteral("清空"), this);
    pushButtonAbout = createAboutButton();
    textBrowserLog = createLog();

    checkBoxCover->show();
    comboBoxMode->show();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(dropLabel);
    column->addWidget(listWidget);
    column->addLayout(createStatusRow(labelMessage, progressBar, horizontalSpacer,
                                      {checkBoxCover, comboBoxMode, pushButtonAbout, pushButtonClear, pushButtonImport,
                                       pushButtonExport}));
    column->addWidget(textBrowserLog);

    // Built after the buttons, the status widgets and the log, because it takes their current
    // pointers; any earlier it would receive the nullptr defaults from the header.
    taskCycle = new TaskCycle(this, pushButtonExport, QStringLiteral("执行"), {pushButtonImport, pushButtonClear},
                              labelMessage, progressBar, textBrowserLog);

    connect(listWidget, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { slotOnListWidgetMenu(pos); });
    // The lambdas call virtual slots at click time, so an override in the derived tool is the one
    // that runs.
    connect(pushButtonImport, &QPushButton::clicked, this, [this] { slotOnPushButtonImportClicked(); });
    connect(pushButtonExport, &QPushButton::clicked, this, [this] { slotOnPushButtonExportClicked(); });
    connect(pushButtonClear, &QPushButton::clicked, this, [this] { slotOnPushButtonClearClicked(); });
    connect(pushButtonAbout, &QPushButton::clicked, this, [this] { slotOnPushButtonAboutClicked(); });
}

ExcelBaseList::~ExcelBaseList() = default;

void ExcelBaseList::startWorker(QObject *worker, QThread *thread)
{
    taskCycle->start(worker, thread);
}

void ExcelBaseList::toggleStartButton()
{
    taskCycle->toggleStartButton();
}

void ExcelBaseList::addFiles(const QStringList &paths)
{
    FileBatch::addFiles(this, paths, filePathList, listWidget, dropLabel, taskCycle);
}

void ExcelBaseList::dropEvent(QDropEvent *event)
{
    const QStringList paths = FileBatch::droppedPaths(event->mimeData()->urls(), false);
    if (!paths.isEmpty())
        addFiles(paths);
    // One drop can hold both usable files and empty folders, so this is not an else branch of the
    // test above. The note is withheld during a task, which keeps it out of that task's log.
    if (const QString note = emptyFoldersNote(event->mimeData()->urls()); !note.isEmpty() && !taskCycle->isRunning())
        taskCycle->appendRedLine(note);
}

void ExcelBaseList::closeEvent(QCloseEvent *event)
{
    if (taskCycle->isRunning())
        emit signalToQuitWorker();
    ExcelBase::closeEvent(event);
}

void ExcelBaseList::slotOnListWidgetMenu(const QPoint &pos)
{
    FileBatch::showItemMenu(pos, filePathList, listWidget);
}

void ExcelBaseList::slotOnPushButtonImportClicked()
{
    // Until the tool has filled suffixList there is no filter to offer, so the button does
    // nothing.
    if (suffixList.isEmpty())
        return;
    const QStringList paths = Prompt::openFileNames(this, QStringLiteral("选择文件"), desktopPath, suffixFilter());
    if (!paths.isEmpty())
        addFiles(paths);
}

void ExcelBaseList::slotOnPushButtonClearClicked()
{
    // An empty string tells confirmClear that nothing is listed; with three files the text reads
    // "列表中的 3 个文件".
    if (confirmClear(filePathList.isEmpty() ? QString() : QStringLiteral("列表中的 %1 个文件").arg(filePathList.size())))
        clearList();
}

void ExcelBaseList::clearList()
{
    labelMessage->setText(QStringLiteral("日志窗口"));
    progressBar->setValue(0);
    progressBar->hide();
    listWidget->clear();
    // Emptied together with the widget: paths left here would still be taken as the batch by
    // checkBeforeStart, although the user no longer sees them.
    filePathList.clear();
    dropLabel->show();
    listWidget->hide();
    textBrowserLog->clear();
    // Sent last, so a directly connected slot finds the page already empty.
    emit pageCleared();
}

void ExcelBaseList::getAboutList()
{
    // The name may hold "csv" anywhere, while checkBeforeStart wants it at the start: a class
    // "XlsToCsv" gets this help but not the permission to overwrite in ordinary mode.
    if (appInfo.className.contains(QLatin1String("csv"), Qt::CaseInsensitive)) {
        aboutList.append({QStringLiteral("怎么选择字符编码？"),
                          {QStringLiteral("CSV选项界面，鼠标停留在字符编码单选框位置，会有提示。"),
                           QStringLiteral("本程序处理CSV文件时不具备自动识别编码的功能，请确保同一批次处理的文件是相同的字符编码。"),
                           QStringLiteral("使用EditPlus或Notepad++等软件可查看文本文件字符编码")}});
        aboutList.append({QStringLiteral("CSV行数未识别到？比如1万行的CSV只识别到2行"),
                          {QStringLiteral("请检查CSV读取设置的分隔符，列分隔符设置错误会导致行数无法正确识别")}});
    }
    FileBatch::appendProgressHelp(this);
    ExcelBase::getAboutList();
}

bool ExcelBaseList::checkBeforeStart(bool distinctNames)
{
    logModeChoice(true);
    if (filePathList.isEmpty()) {
        Prompt::information(this, QStringLiteral("错误"), QStringLiteral("请先导入（拖入）待处理文件"));
        return false;
    }
    // Overwriting the inputs needs isCom, or a tool whose class name begins with "csv" in either
    // case; other tools are refused before a file is touched.
    if (!isCom && isCover && !appInfo.className.startsWith(QLatin1String("csv"), Qt::CaseInsensitive)) {
        Prompt::information(this, QStringLiteral("提示"), FileBatch::lossyCoverRefusal);
        return false;
    }
    return FileBatch::checkFiles(this, filePathList, distinctNames);
}

bool ExcelBaseList::chooseExportFolder(QString &directory, QStringList &exportPaths)
{
    return FileBatch::chooseExportFolder(this, filePathList, directory, exportPaths);
}

bool ExcelBaseList::hasXlsFile() const
{
    return FileBatch::hasXlsFile(filePathList);
}

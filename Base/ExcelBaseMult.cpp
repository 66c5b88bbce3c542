/*
 * Builds a window with a template row above a batch list and keeps the two inputs apart in
 * templatePath and filePathList. A drop is sent to one or the other by its height in the window,
 * while the buttons and the list menu act on their own part. Before a worker goes to startWorker,
 * the derived tool's start slot should run checkBeforeStart, which also refuses a template that is
 * in the batch, and then chooseExportFolder. Both the checks and the export read the stored paths,
 * not the text in the widgets.
 */
#include "Base/ExcelBaseMult.h"

#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

ExcelBaseMult::ExcelBaseMult(const AppInfo &info, QWidget *parent)
    : ExcelBase(info, parent)
{
    resize(720, 540);
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    labelStepOne = new QLabel(QStringLiteral("第一步：选择模板文件"), this);
    labelTemplate = new QLabel(QStringLiteral("模板文件："), this);
    lineEditTemplate = createPathEdit();
    pushButtonTemplate = createBrowseButton();
    labelStepTwo = new QLabel(QStringLiteral("第二步：选择批量处理文件"), this);
    horizontalSpacerStepTwo = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    pushButtonClear = new QPushButton(QIcon(QStringLiteral(":/images/button/clear.png")), QStringLiteral("清空"), this);

    listWidget = FileBatch::createListWidget(this);
    // The list and the drop label below get the same height, so swapping one for the other does
    // not move the rows underneath.
    listWidget->setFixedHeight(160);

    dropLabel = new QLabel(QStringLiteral("框选待处理的文件，拖入窗口"), this);
    dropLabel->setObjectName(QStringLiteral("dropLabel"));
    dropLabel->setAlignment(Qt::AlignCenter);
    dropLabel->setFixedHeight(160);

    labelMessage = createStatusLabel(QStringLiteral("日志窗口"));
    progressBar = createProgressBar();
    horizontalSpacer = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    pushButtonAbout = createAboutButton();
    pushButtonStart = createStartButton(QStringLiteral("开始"));

    textBrowserLog = createLog();

    checkBoxCover->show();
    comboBoxMode->show();

    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(labelStepOne);
    column->addLayout(createRow({labelTemplate, lineEditTemplate, pushButtonTemplate}));
    QHBoxLayout *stepTwoRow = createRow({labelStepTwo});
    // The expanding spacer goes in between the step label and the clear button, which pushes the
    // button to the right edge.
    stepTwoRow->addItem(horizontalSpacerStepTwo);
    stepTwoRow->addWidget(pushButtonClear);
    column->addLayout(stepTwoRow);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(dropLabel);
    listColumn->addWidget(listWidget);
    column->addLayout(listColumn);
    column->addLayout(createStatusRow(labelMessage, progressBar, horizontalSpacer,
                                      {checkBoxCover, comboBoxMode, pushButtonAbout, pushButtonStart}));
    column->addWidget(textBrowserLog);

    // Takes the widget pointers as they are now, so it has to come after the widgets are created.
    taskCycle = new TaskCycle(this, pushButtonStart, QStringLiteral("开始"), {pushButtonTemplate, pushButtonClear},
                              labelMessage, progressBar, textBrowserLog);

    connect(pushButtonTemplate, &QPushButton::clicked, this, [this] { slotOnPushButtonTemplateClicked(); });
    connect(pushButtonClear, &QPushButton::clicked, this, [this] { slotOnPushButtonClearClicked(); });
    connect(pushButtonAbout, &QPushButton::clicked, this, [this] { slotOnPushButtonAboutClicked(); });
    connect(pushButtonStart, &QPushButton::clicked, this, [this] { slotOnPushButtonStartClicked(); });
    connect(listWidget, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { slotOnListWidgetMenu(pos); });
}

ExcelBaseMult::~ExcelBaseMult() = default;

void ExcelBaseMult::startWorker(QObject *worker, QThread *thread)
{
    taskCycle->start(worker, thread);
}

void ExcelBaseMult::toggleStartButton()
{
    taskCycle->toggleStartButton();
}

void ExcelBaseMult::addFiles(const QStringList &paths)
{
    FileBatch::addFiles(this, paths, filePathList, listWidget, dropLabel, taskCycle);
}

void ExcelBaseMult::slotOnPushButtonTemplateClicked()
{
    if (suffixList.isEmpty())
        return;
    // The checks read templatePath and not the field, so the two are set together here and in
    // dropEvent.
    templatePath = askFilePath(suffixFilter());
    lineEditTemplate->setText(templatePath);
}

void ExcelBaseMult::slotOnPushButtonClearClicked()
{
    if (confirmClear(filePathList.isEmpty() ? QString() : QStringLiteral("列表中的 %1 个文件").arg(filePathList.size())))
        clearList();
}

void ExcelBaseMult::clearList()
{
    // The button sits on the batch's row: it empties the batch, the template row keeps its file.
    filePathList.clear();
    // Clearing only the widget or only filePathList would leave the page showing a batch that
    // differs from the one a start would use.
    listWidget->clear();
    listWidget->hide();
    dropLabel->show();
    labelMessage->setText(QStringLiteral("日志窗口"));
    progressBar->setValue(0);
    progressBar->hide();
    textBrowserLog->clear();
    emit pageCleared();
}

void ExcelBaseMult::slotOnListWidgetMenu(const QPoint &pos)
{
    FileBatch::showItemMenu(pos, filePathList, listWidget);
}

void ExcelBaseMult::getAboutList()
{
    FileBatch::appendProgressHelp(this);
    ExcelBase::getAboutList();
}

void ExcelBaseMult::dropEvent(QDropEvent *event)
{
    // The lower edge of the clear button, in page coordinates like the drop position, divides the
    // page. With the button's top at 80 and a height of 24 the edge is 104: a drop at 105 joins
    // the batch, one at 104 sets the template.
    const int y = qRound(event->posF().y());
    const int edge = pushButtonClear->mapTo(this, QPoint(0, 0)).y() + pushButtonClear->height();
    if (y > edge) {
        const QStringList paths = FileBatch::droppedPaths(event->mimeData()->urls(), false);
        if (!paths.isEmpty())
            addFiles(paths);
        // Files and empty folders can come in the same drop, so the note is tested on its own, and
        // it stays out of the log of a running task.
        if (const QString note = emptyFoldersNote(event->mimeData()->urls()); !note.isEmpty() && !taskCycle->isRunning())
            taskCycle->appendRedLine(note);
        return;
    }
    const QStringList paths = FileBatch::droppedPaths(event->mimeData()->urls(), true);
    if (paths.isEmpty())
        return;
    // A link is followed before the template is judged, so templatePath holds the target. An empty
    // result or a refusal returns early and leaves the former template in place.
    const QString path = FileBatch::resolveLink(paths.first());
    if (path.isEmpty() || !acceptTemplate(path))
        return;
    // Gets the number of dropped items, because just the first path is used here and the user may
    // have dropped several.
    FileBatch::tellFirstOnly(this, event->mimeData()->urls().size(), path);
    templatePath = path;
    lineEditTemplate->setText(path);
}

void ExcelBaseMult::closeEvent(QCloseEvent *event)
{
    if (taskCycle->isRunning())
        emit signalToQuitWorker();
    ExcelBase::closeEvent(event);
}

bool ExcelBaseMult::checkBeforeStart(const QString &templateKind, const QString &batchKind)
{
    logModeChoice(true);
    // The tests run from missing input to file access and stop at the first refusal, so the user
    // gets one message at a time.
    if (templatePath.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请选择%1文件").arg(templateKind));
        return false;
    }
    if (filePathList.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请拖入%1的文件到窗口中间").arg(batchKind));
        return false;
    }
    // Unlike the plain list page, this one makes no exception for csv tools.
    if (!isCom && isCover) {
        Prompt::information(this, QStringLiteral("提示"), FileBatch::lossyCoverRefusal);
        return false;
    }
    // Batch paths are canonical, so the template is compared in the same spelling.
    const QString canonicalTemplate = QFileInfo(templatePath).canonicalFilePath();
    // Both spellings are looked up: "D:/a/../b.xlsx" is found in the batch as "D:/b.xlsx".
    // canonicalFilePath returns an empty string when the file does not exist, hence the guard.
    if (filePathList.contains(templatePath) || (!canonicalTemplate.isEmpty() && filePathList.contains(canonicalTemplate))) {
        Prompt::information(this, QStringLiteral("错误"), QStringLiteral("%1文件和%2文件重复").arg(templateKind, batchKind));
        return false;
    }
    // The batch check below is given filePathList alone, so the template's access is tested
    // separately here.
    if (!confirmReadable(templatePath))
        return false;
    return FileBatch::checkFiles(this, filePathList);
}

bool ExcelBaseMult::chooseExportFolder(QString &directory, QStringList &exportPaths)
{
    return FileBatch::chooseExportFolder(this, filePathList, directory, exportPaths, {templatePath});
}

bool ExcelBaseMult::hasXlsFile() const
{
    return FileBatch::hasXlsFile(filePathList);
}

/*
 * Collects dropped folders and hands them with a removal mode to a worker in its own thread. A
 * drop is first sifted in dropEvent, then addFolders checks each folder against those already
 * listed and adds it to both the visible list and filePathList. The export button cancels a
 * running task, or asks for confirmation and starts one. The mode is kept in removeMode, set by
 * the combo box and read at the start.
 */
#include "tools/files/RemoveDir.h"

#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"
#include "tools/files/WorkerRemoveDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>

namespace {

const QString modesDescription = QStringLiteral(
    "模式一：只有在该文件夹是空文件夹时才删除\n\t用途：比如一次从拖入几百个文件夹，批量删除其中的空文件夹\n\n"
    "模式二：只有在该文件夹及子文件夹都是空文件夹时才删除\n\t用途：要删除的文件夹内可以有子文件夹，子文件夹也可以有子文件夹，但是不能有文件\n\n"
    "模式三：逐层判断，子文件夹为空时删除，有文件时不删除\n\t用途：当子文件夹的某个节点下存在文件，则跳过（不删除）该节点，每个节点都为空，则删除\n\n");

} // namespace

RemoveDir::RemoveDir(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    checkBoxCover->hide();
    comboBoxMode->hide();
    pushButtonImport->hide();
    suffixList.clear();
    dropLabel->setText(QStringLiteral("请拖入待删除的文件夹"));

    comboBoxRemoveMode = new QComboBox(this);
    comboBoxRemoveMode->setObjectName(QStringLiteral("comboBoxRemoveMode"));
    comboBoxRemoveMode->setEditable(false);
    comboBoxRemoveMode->setView(new QListView(comboBoxRemoveMode));
    comboBoxRemoveMode->addItems({QStringLiteral("模式一"), QStringLiteral("模式二"), QStringLiteral("模式三")});
    insertStatusWidget(3, comboBoxRemoveMode);
    // The worker counts modes from 1 and the combo box from 0, so the third entry, index 2, gives
    // mode 3.
    const auto modeChosen = [this](int index) {
        removeMode = index + 1;
        textBrowserLog->setPlainText(modesDescription);
    };
    connect(comboBoxRemoveMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, modeChosen);
    comboBoxRemoveMode->setCurrentIndex(0);
    // Adding the entries has already made index 0 current, so setCurrentIndex(0) emits nothing;
    // the direct call sets the mode and shows the text.
    modeChosen(0);

    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("如一次导入特别多的文件夹（或层级特别多）时，请使用64位Tabulon。"),
                       QStringLiteral("文件夹太多，程序运行时界面卡死是正常的，耐心等待提示处理完成即可。")}});
}

RemoveDir::~RemoveDir() = default;

void RemoveDir::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || taskCycle->refuseNewFiles())
        return;
    QStringList folders;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // Links and shortcuts are not followed: a dropped one is ignored like a file.
        if (info.isSymLink() || !info.isDir())
            continue;
        // Only the drive itself is left out; the other folders of the same drop are still taken.
        if (QDir(path).isRoot()) {
            Prompt::information(this, QStringLiteral("提示"), QStringLiteral("不能拖入整个磁盘分区"));
            continue;
        }
        folders.append(path);
    }
    addFolders(folders);
}

void RemoveDir::addFolders(const QStringList &dirPathList)
{
    QStringList already;
    const auto showList = [this] {
        if (filePathList.isEmpty())
            return;
        dropLabel->hide();
        listWidget->show();
    };
    for (const QString &path : dirPathList) {
        const QFileInfo info(path);
        if (!info.isDir())
            continue;
        bool listed = false;
        // The tooltip holds the full path, whereas the visible text is only the folder name, which
        // two folders may share.
        for (int i = 0; i < listWidget->count() && !listed; ++i)
            listed = listWidget->item(i)->toolTip() == path;
        if (listed) {
            already.append(info.fileName());
            continue;
        }
        // Climbs from the new folder towards the root: with D:/a listed, D:/a/b/c is tried as
        // D:/a/b, then D:/a, and refused there.
        QDir up(path);
        while (up.cdUp()) {
            if (filePathList.contains(up.canonicalPath())) {
                Prompt::information(this, QStringLiteral("提示"),
                                    QStringLiteral("【%1】与已导入的文件夹存在上下级关系，请下次单独导入该文件夹")
                                        .arg(info.fileName()));
                // Folders taken earlier in this drop stay listed, so the list has to be shown
                // before leaving.
                showList();
                return;
            }
            if (up.isRoot())
                break;
        }
        auto *item = new QListWidgetItem(iconProvider.icon(info), info.fileName());
        item->setToolTip(path);
        item->setSizeHint(QSize(120, 60));
        listWidget->addItem(item);
        filePathList.append(path);
    }
    if (!already.isEmpty())
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("以下文件已导入：\n") + already.join(QLatin1Char('\n')));
    dropLabel->hide();
    listWidget->show();
}

void RemoveDir::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (filePathList.isEmpty()) {
        Prompt::information(this, QStringLiteral("错误"), QStringLiteral("请先拖入待删除的文件夹"));
        return;
    }
    // No is the default button, so a hasty Enter deletes nothing.
    if (Prompt::question(this, QStringLiteral("提示"),
                         QStringLiteral("一旦执行删除无法撤回，请确保已理解三种删除模式的工作逻辑"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Neither object gets a parent: moveToThread refuses an object that has one.
    auto *worker = new WorkerRemoveDir;
    auto *thread = new QThread;
    worker->moveToThread(thread);
    connect(this, &RemoveDir::signalToCheckAndRemoveDir, worker, &WorkerRemoveDir::slotToCheckAndRemoveDir);
    startWorker(worker, thread);
    emit signalToCheckAndRemoveDir(filePathList, removeMode);
}

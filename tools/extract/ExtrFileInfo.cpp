/*
 * Lists files in a table, computing digests on a worker thread and reading names, sizes and times
 * on the page's thread. An import or a drop passes through newFiles, which expands folders and
 * leaves out entries already listed, to startExtrFileInfo, which numbers the listing and signals
 * the worker. The worker sends back a path and digest per file, and slotToAddRow appends the row.
 * Both sides share the worker's running flag and current number; a cancel raises the number, so
 * the old listing no longer matches it. The import button's text tells the page whether a listing
 * is going.
 */
#include "tools/extract/ExtrFileInfo.h"

#include "Base/FileBatch.h"
#include "Base/TablePage.h"
#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"
#include "workers/FileAccess.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>

WorkerExtrFileInfo::WorkerExtrFileInfo(QObject *parent) : Worker(parent) {}

QString WorkerExtrFileInfo::getFileMD5(QString filePath)
{
    if (!FileAccess::isReadable(filePath))
        return QString();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData reads the device to its end and reports a read error as false, so a digest of only
    // part of the file is never returned.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Runs on the worker's thread. An empty list skips the loop and goes straight to workerFinished,
// which is how the page gets to show its note when a drop added nothing.
void WorkerExtrFileInfo::slotToExtrFileInfo(QStringList filePathList, bool getMD5, int listing)
{
    // The flag alone would not do: the next listing sets running to true again, and a cancelled
    // one that had not yet looked would carry on. Its number stays outdated.
    const auto wanted = [&] { return running && current.load() == listing; };
    const int n = filePathList.size();
    for (int i = 1; i <= n && wanted(); ++i) {
        emit workerMessage(QStringLiteral("<%1/%2>").arg(i).arg(n));
        try {
            const QString &path = filePathList.at(i - 1);
            // The canonical path makes the digest of a link that of its target. For a dangling
            // link that path is empty, and so is the digest.
            const QString md5 = getMD5 ? getFileMD5(QFileInfo(path).canonicalFilePath()) : QString();
            // A digest of a large file takes a while: the listing may have been cancelled meanwhile.
            if (current.load() != listing)
                return;
            emit signalToAddRow(path, md5);
        } catch (...) {
            emit workerOnError(QStringLiteral("获取文件信息失败"));
            break;
        }
        // Rounded up, so the bar moves from the first file on and reaches 100 only at the last for
        // lists of up to 100 files: with three files it shows 34, 67 and 100.
        emit workerComplete(int(std::ceil(i * 100.0 / n)));
    }
    // A cancelled listing ends quietly: the page is already idle, or showing the next listing.
    if (current.load() == listing)
        emit workerFinished(QStringLiteral("完成"));
}

ExtrFileInfo::ExtrFileInfo(const AppInfo &info, QWidget *parent)
    : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    dropLabel->setText(QStringLiteral("框选文件夹或多个文件拖入窗口"));
    pushButtonExport->setText(QStringLiteral("导出"));
    // The export's end names the workbook written.
    setProperty(TablePage::namesExportedFile, true);

    checkBoxSubFolders = new QCheckBox(QStringLiteral("获取子文件夹"), this);
    checkBoxSubFolders->setObjectName(QStringLiteral("checkBoxSubFolders"));
    checkBoxSubFolders->setToolTip(QStringLiteral("勾选：逐层获取所有子文件夹中的文件"));
    checkBoxMD5 = new QCheckBox(QStringLiteral("获取文件MD5值"), this);
    checkBoxMD5->setObjectName(QStringLiteral("checkBoxMD5"));
    insertStatusWidget(3, checkBoxSubFolders);
    insertStatusWidget(3, checkBoxMD5);
    // Ties a check box to a member flag. The flags are read when a listing is prepared, and getMD5
    // travels by value with the signal, so a change during a listing counts from the next one.
    const auto follow = [](QCheckBox *box, bool &flag) {
        connect(box, &QCheckBox::stateChanged, box, [box, &flag](int state) {
            flag = state == Qt::Checked;
            qDebug().noquote() << box->text() << (flag ? "true" : "false");
        });
    };
    follow(checkBoxSubFolders, getSubFolders);
    follow(checkBoxMD5, getMD5);

    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、批量获取文件名称、大小、时间、MD5值等信息。"),
                       QStringLiteral("2、快捷方式将显示为斜体、灰色。"),
                       QStringLiteral("3、支持获取该文件夹下每层子文件夹内的文件信息。")}});
    aboutList.append({QStringLiteral("子文件夹勾选项"),
                      {QStringLiteral("1、如果需要获取多层文件夹的文件信息，需先勾选。"),
                       QStringLiteral("2、不勾选时，拖入的文件夹只获取其中第一层的文件。")}});

    // Created without a parent because moveToThread refuses an object that has one; the destructor
    // therefore deletes it by hand.
    worker = new WorkerExtrFileInfo;
    workerThread = new QThread;
    worker->moveToThread(workerThread);
    // The worker lives in another thread, so this connection and those back to the page are
    // queued: arguments are copied, and the page's slots run on its own thread, where touching
    // widgets is allowed.
    connect(this, &ExtrFileInfo::signalToExtrFileInfo, worker, &WorkerExtrFileInfo::slotToExtrFileInfo);
    connect(worker, &Worker::workerComplete, progressBar, &QProgressBar::setValue);
    connect(worker, &Worker::workerMessage, labelMessage, &QLabel::setText);
    connect(worker, &WorkerExtrFileInfo::signalToAddRow, this, &ExtrFileInfo::slotToAddRow);
    connect(worker, &Worker::workerOnError, this, [this](const QString &text) {
        worker->running = true;
        becomeIdle();
        TaskCycle::showEnd(labelMessage, progressBar, TaskCycle::End::Failed, text);
        Prompt::warning(this, QStringLiteral("提示"), text);
    });
    connect(worker, &Worker::workerFinished, this, [this](const QString &text) {
        tableView->viewport()->update();
        worker->running = true;
        becomeIdle();
        // What the drop did not add is said on the status line; a drop that added nothing says it in a box too.
        const QString shown = listingNote.isEmpty() ? text : text + QStringLiteral("，") + listingNote;
        TaskCycle::showEnd(labelMessage, progressBar, TaskCycle::End::Finished, shown);
        if (!listingNote.isEmpty() && listingAddedNothing)
            Prompt::information(this, QStringLiteral("提示"), listingNote);
    });
    connect(this, &ExcelBase::signalToQuitWorker, this, [this] {
        // The listing's number moves on: the old listing stops at its next file, whatever starts after it.
        ++worker->current;
        worker->stop();
        becomeIdle();
        TaskCycle::showEnd(labelMessage, progressBar, TaskCycle::End::Cancelled);
    });
    workerThread->start(QThread::InheritPriority);
}

ExtrFileInfo::~ExtrFileInfo()
{
    // A listing still going was stopped by the close; the thread ends once the listing has seen it.
    workerThread->quit();
    // Destroying a QThread that is still running aborts the program, so the wait has to come
    // before the delete. Once it returns, no slot of the worker can be running and the worker can
    // be deleted from this thread.
    workerThread->wait();
    delete workerThread;
    delete worker;
}

void ExtrFileInfo::becomeIdle()
{
    // This text is also the page's state: slotOnPushButtonImportClicked and dropEvent compare it
    // with "取消" to tell whether a listing is going, so a changed label must be changed there too.
    pushButtonImport->setText(QStringLiteral("导入"));
    pushButtonExport->setEnabled(true);
    pushButtonClear->setEnabled(true);
}

void ExtrFileInfo::slotOnPushButtonImportClicked()
{
    if (pushButtonImport->text() == QStringLiteral("取消")) {
        becomeIdle();
        emit signalToQuitWorker();
        return;
    }
    const QStringList chosen =
        Prompt::openFileNames(this, QStringLiteral("选择文件"), desktopPath, QStringLiteral("所有文件(*.*)"));
    if (chosen.isEmpty())
        return;
    startExtrFileInfo(newFiles(chosen));
}

void ExtrFileInfo::dropEvent(QDropEvent *event)
{
    // A drop during a listing is ignored: newFiles would overwrite the note of the listing under
    // way and compare against a table still being filled.
    if (pushButtonImport->text() == QStringLiteral("取消"))
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // A dropped link stands for its target; a dangling one is left out.
    startExtrFileInfo(newFiles(FileBatch::resolvedPaths(urls)));
}

// Must build the same path as slotToAddRow puts in column 4, since newFiles compares the two. A
// link /a/l to /b/t gives /a/l, so link and target count as two entries; a path that does not
// exist gives an empty string.
QString ExtrFileInfo::entryPath(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (info.isSymLink())
        return QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName();
    return info.exists() ? info.canonicalFilePath() : QString();
}

QStringList ExtrFileInfo::newFiles(const QStringList &paths)
{
    // getFileList only appends to emptyFolders, so the names from the previous drop have to go
    // first.
    emptyFolders.clear();
    QStringList files;
    getFileList(paths, files);
    QSet<QString> listed;
    // The set is rebuilt from the table each time, so a row that has gone from the table can be
    // added again. Column 4 shows native separators, which are turned back to match entryPath.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString shown = model->data(row, 4, Qt::EditRole).toString();
        if (!shown.isEmpty())
            listed.insert(QDir::fromNativeSeparators(shown));
    }
    QStringList fresh;
    int repeated = 0;
    for (const QString &file : qAsConst(files)) {
        const QString key = entryPath(file);
        // A path without a key has no full path in its row either, so it can only be compared with
        // the paths accepted in this call. For the others, listed also grows below: a file given
        // twice in one call is accepted once and counted once as repeated.
        if (key.isEmpty() ? fresh.contains(file) : listed.contains(key)) {
            ++repeated;
            continue;
        }
        if (!key.isEmpty())
            listed.insert(key);
        fresh.append(file);
    }
    QStringList notes;
    if (!emptyFolders.isEmpty())
        notes << (getSubFolders ? QStringLiteral("文件夹中没有文件：")
                                : QStringLiteral("文件夹中没有文件（子文件夹中的文件需勾选“获取子文件夹”）："))
                     + emptyFolders.join(QStringLiteral("、"));
    if (repeated > 0)
        notes << QStringLiteral("%1个文件已在列表中，未重复添加").arg(repeated);
    listingNote = notes.join(QStringLiteral("；"));
    // An empty result is still sent as a listing; its end is what shows the note, in a box as
    // well.
    listingAddedNothing = fresh.isEmpty();
    return fresh;
}

void ExtrFileInfo::getFileList(const QStringList &paths, QStringList &fileList) const
{
    getFileList(paths, fileList, false);
}

// nested is false for the paths the caller gave and true for what is found inside them: a link to
// a folder is followed when given directly, but kept as a plain entry when found during the walk.
void ExtrFileInfo::getFileList(const QStringList &paths, QStringList &fileList, bool nested) const
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Links inside a folder are never entered: the walk stays in the dropped tree and ends on loops.
        if (!info.isDir() || (nested && info.isSymLink())) {
            fileList.append(path);
            continue;
        }
        const QString folder = info.canonicalFilePath();
        // Without sub-folders a dropped folder stands for the files directly inside it.
        const QDir::Filters kinds = getSubFolders ? QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot : QDir::Files;
        QStringList names = QDir(folder).entryList(kinds, QDir::Unsorted);
        std::sort(names.begin(), names.end(), FileBatch::naturalLess);
        QStringList entries;
        for (const QString &name : qAsConst(names))
            entries << folder + QLatin1Char('/') + name;
        const int before = fileList.size();
        getFileList(entries, fileList, true);
        // Only folders given directly are noted, and only if their whole walk added nothing; an
        // empty folder deeper down passes silently.
        if (!nested && fileList.size() == before)
            emptyFolders.append(info.fileName());
    }
}

void ExtrFileInfo::startExtrFileInfo(const QStringList &filePathList)
{
    if (tableView->isHidden() || model->columnCount() == 0) {
        tableView->show();
        dropLabel->hide();
    }
    if (model->columnCount() == 0) {
        // The order is shared with the values in slotToAddRow, and newFiles reads the full path by
        // its index, 4; the widths below go by index too.
        const QStringList titles{QStringLiteral("文件名称"), QStringLiteral("基本名称"), QStringLiteral("扩展名"),
                                 QStringLiteral("文件夹"),   QStringLiteral("完整路径"), QStringLiteral("文件大小"),
                                 QStringLiteral("创建时间"), QStringLiteral("修改时间"), QStringLiteral("访问时间"),
                                 QStringLiteral("MD5值")};
        model->setColumnCount(titles.size());
        for (int column = 0; column < titles.size(); ++column)
            model->setHeaderData(column, Qt::Horizontal, titles.at(column), Qt::EditRole);
        tableView->setColumnWidth(2, 60);
        for (const int column : {6, 7, 8})
            tableView->setColumnWidth(column, 188);
        tableView->setColumnWidth(9, 300);
    }
    worker->running = true;
    progressBar->setValue(0);
    progressBar->show();
    // The raised number is both stored in the worker and sent along, so the two match until a
    // cancel or the next listing raises it again.
    emit signalToExtrFileInfo(filePathList, getMD5, ++worker->current);
    // Safe after the emit even for an empty list: the worker's answers are queued and reach the
    // page only after this method has returned, so becomeIdle cannot run before these lines.
    pushButtonImport->setText(QStringLiteral("取消"));
    pushButtonExport->setEnabled(false);
    pushButtonClear->setEnabled(false);
}

void ExtrFileInfo::slotToAddRow(QString filePath, QString md5)
{
    if (tableView->isHidden()) {
        tableView->show();
        dropLabel->hide();
    }
    const QFileInfo info(filePath);
    // exists() follows a link and is false for a dangling one, so isSymLink keeps its folder and
    // path in the row. A file that has vanished since gets a row with its names but no folder,
    // path or times.
    const bool exists = info.exists() || info.isSymLink();
    // The row stands for the entry itself: a link's folder and path are where the link lies.
    const QString folder = exists ? QFileInfo(info.absolutePath()).canonicalFilePath() : QString();
    const QString full = !exists ? QString()
                         : info.isSymLink() ? folder + QLatin1Char('/') + info.fileName()
                                            : info.canonicalFilePath();
    // The size is that of a link's target, and 0 if there is none. It is shown in KB rounded up: 1
    // byte gives 1 KB, 1024 give 1 and 1025 give 2.
    const qint64 bytes = info.exists() ? info.size() : 0;
    const QList<QVariant> values{info.fileName(),
                                 info.completeBaseName(),
                                 info.suffix(),
                                 QDir::toNativeSeparators(folder),
                                 QDir::toNativeSeparators(full),
                                 QStringLiteral("%1 KB").arg((bytes + 1023) / 1024),
                                 exists ? info.birthTime() : QDateTime(),
                                 exists ? info.lastModified() : QDateTime(),
                                 exists ? info.lastRead() : QDateTime(),
                                 md5};
    const int row = model->rowCount();
    model->insertRows(row, 1);
    for (int column = 0; column < values.size(); ++column)
        model->setData(row, column, values.at(column), Qt::EditRole);
    if (!info.isSymLink())
        return;
    // Starts from the font the model gives for the new row, so only the slant changes.
    QFont font = model->data(row, 0, Qt::FontRole).value<QFont>();
    font.setItalic(true);
    for (int column = 0; column < values.size(); ++column) {
        model->setData(row, column, font, Qt::FontRole);
        model->setData(row, column, QColor(Qt::gray), Qt::ForegroundRole);
    }
}

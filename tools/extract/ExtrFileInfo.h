#pragma once
// "提取文件信息": one table row per dropped or chosen file (folders expanded layer by layer on request) with its
// names, folder, path, size, times and, on request, its MD5 digest; links are drawn in grey italics. The page keeps
// one listing worker on a thread of its own for its whole life; the table leaves through "导出".
#include "Base/ExcelBaseView.h"
#include "workers/Worker.h"

#include <QStringList>

#include <atomic>

class QCheckBox;

class WorkerExtrFileInfo : public Worker
{
    Q_OBJECT

public:
    explicit WorkerExtrFileInfo(QObject *parent = nullptr);

    // The listing the page wants now: a listing of another number stops at its next file, without a word, so a
    // cancel followed at once by a new listing never lets the old one resume.
    std::atomic<int> current{0};

signals:
    void signalToAddRow(QString filePath, QString md5);

public slots:
    void slotToExtrFileInfo(QStringList filePathList, bool getMD5, int listing);
    // The file's MD5 as 32 lower-case hex digits, read in pieces; empty when it cannot be read.
    QString getFileMD5(QString filePath);
};

class ExtrFileInfo : public ExcelBaseView
{
    Q_OBJECT

public:
    ExtrFileInfo(const AppInfo &info, QWidget *parent = nullptr);
    ~ExtrFileInfo() override;

    // Appends the files among `paths` to `fileList`: a folder, with getSubFolders set, gives its entries in natural
    // name order (dot files left out), depth first; a link met inside a folder is its own entry and is not entered.
    // Without getSubFolders a dropped folder gives the files directly inside it.
    void getFileList(const QStringList &paths, QStringList &fileList) const;
    // The files of `paths` (as getFileList) not yet in the table, each once; what was left out, or a folder that gave
    // nothing, is said at the listing's end.
    QStringList newFiles(const QStringList &paths);
    // Shows the table (its ten columns set when it has none), turns "导入" into "取消" and sends the listing.
    void startExtrFileInfo(const QStringList &filePathList);

    bool getSubFolders = false;
    bool getMD5 = false;
    WorkerExtrFileInfo *worker = nullptr;
    QThread *workerThread = nullptr;
    QCheckBox *checkBoxMD5 = nullptr;
    QCheckBox *checkBoxSubFolders = nullptr;

signals:
    void signalToExtrFileInfo(QStringList filePathList, bool getMD5, int listing);

public slots:
    void slotOnPushButtonImportClicked() override;
    void slotToAddRow(QString filePath, QString md5);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    void getFileList(const QStringList &paths, QStringList &fileList, bool nested) const;
    // The path a row shows as its full path: where a link lies, the canonical path of anything else.
    static QString entryPath(const QString &filePath);

    // Said after "完成" when the listing ends: folders that gave no file, files already listed.
    QString listingNote;
    bool listingAddedNothing = false;
    // Dropped folders that held no file directly inside them (getSubFolders off), filled by getFileList.
    mutable QStringList emptyFolders;
    // Back to idle: no bar, "导入" again, "导出" and "清空" enabled.
    void becomeIdle();
};

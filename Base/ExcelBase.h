#pragma once
// The window base of every tool page: the tool's catalogue record, the working mode and overwrite choice, the
// accepted suffixes, the help entries and help dialog, the cancel signal of a running task and the error box of the
// spreadsheet library. Each page kind creates its own widgets and places the two choice widgets in its layout.
#include "Base/ToolInfo.h"
#include "widgets/ScreenScale.h"
#include "workers/TaskGuard.h"
#include "workers/Worker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QSpacerItem;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QUrl;

// One help entry: a question and its answer lines (a line beginning with "http" is shown as a link).
struct AboutInfo
{
    QString title;
    QStringList lines;
};

// The Desktop folder, where every file and folder dialog of the pages and tools starts.
extern const QString desktopPath;
// The style sheet of every status label: blue text on a transparent ground.
extern const QString linkStyle;

// Whether the program offers a page for the tool of this display name. The application tells (it knows its tool
// factory); until it has, no tool counts as offered, so help never points at a page the user cannot open.
bool toolOffered(const QString &toolName);
void setToolOffered(const std::function<bool(const QString &)> &answer);

class ExcelBase : public QWidget
{
    Q_OBJECT

public:
    ExcelBase(const AppInfo &info, QWidget *parent = nullptr);
    ~ExcelBase() override;

    // The help page: the header, the two pictures and every entry of aboutList, as HTML.
    QString aboutHtml() const;

    AppInfo appInfo;
    bool isCom = false;
    bool isCover = false;
    QFileIconProvider iconProvider;
    QCheckBox *checkBoxCover = nullptr;
    QComboBox *comboBoxMode = nullptr;
    QStringList suffixList;
    QList<AboutInfo> aboutList;

signals:
    void signalToQuitWorker();
    // The page let go of its files or tables after "清空" was confirmed: tools drop what they kept of them.
    void pageCleared();

public slots:
    void slotToShowExcelError(QString msg);
    virtual void slotOnPushButtonAboutClicked();
    virtual void getAboutList();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;

    // What the page kinds share. Public so the batch helpers (FileBatch) can use them for a page.
public:
    // The open-file filter built from suffixList: "(*.xlsx *.xls )".
    QString suffixFilter() const;
    // True when suffixList holds the file's suffix (ignoring case); with anyForStar, the entry "*" accepts any.
    bool acceptsSuffix(const QString &path, bool anyForStar) const;
    // Asks for one file ("选择文件", starting on the Desktop); empty when cancelled.
    QString askFilePath(const QString &filter);
    // True when suffixList accepts a dropped template; otherwise says so in a box ("文件类型不支持："), naming the
    // suffixes the row takes.
    bool acceptTemplate(const QString &path);
    // Worker::checkRead, telling the user in a box ("文件读取失败：") when the file cannot be read.
    bool confirmReadable(const QString &path);
    // The widgets every page kind with a task cycle shows, set up alike: the status label (blue on a transparent
    // ground), the hidden progress bar (0 to 100), the "说明" button, a start button and the log.
    QLabel *createStatusLabel(const QString &text);
    QProgressBar *createProgressBar();
    QPushButton *createAboutButton();
    QPushButton *createStartButton(const QString &text);
    // Keeps `button` at least as wide as the longest of `texts` needs (a start button's idle text, "取消" and
    // "正在取消…"), now and after its font or style changes, so that switching between them moves nothing beside it.
    static void keepWidthForTexts(QPushButton *button, const QStringList &texts);
    QTextBrowser *createLog();
    // A row of widgets 10 pixels apart.
    static QHBoxLayout *createRow(const QList<QWidget *> &widgets);
    // The status block: a line with the status label and the progress bar, and below it a line with a spacer and
    // then the given widgets to the right, 10 pixels apart.
    static QVBoxLayout *createStatusRow(QLabel *label, QProgressBar *bar, QSpacerItem *spacer,
                                        const QList<QWidget *> &widgets);
    // Puts a tool's own widget into the status block's controls (the line holding the overwrite box, the mode box
    // and the buttons) at `index`, counted over the block in reading order (status 0, bar 1, spacer 2, so 3 is the
    // first control); false, with nothing inserted, when the page has no such line.
    bool insertStatusWidget(int index, QWidget *widget);
    // Asks before "清空" discards `what` ("列表中的 3 个文件"); true when the user answers yes. Nothing is asked
    // (true) when `what` is empty: an empty page loses nothing.
    bool confirmClear(const QString &what);
    // The status of a page that has nothing to work on yet.
    static QString waitingStatus() { return QStringLiteral("请拖入文件"); }
    // The note for dropped folders that hold no file at their top level (a batch takes only those files), as a
    // log text naming them; empty when every dropped folder gave files.
    static QString emptyFoldersNote(const QList<QUrl> &urls);
    // The "浏览" button of a template or task row.
    QPushButton *createBrowseButton();
    // A path field of a template or task row: it takes drops through the page and says so in its tool-tip.
    QLineEdit *createPathEdit();
    // The tools that work in normal mode only: the mode box shows "普通模式" and cannot be changed; the overwrite
    // box is hidden unless the tool offers it.
    void fixNormalMode(bool withCover = false);
    // Debug lines naming the working mode (and, with withCover, the overwrite choice) at a task's pre-start check.
    void logModeChoice(bool withCover) const;

    // Starts a task: a worker of the current mode's class (CallWorker in call mode, NormalWorker otherwise) on a
    // thread of its own, reporting to this page through the page kind's startWorker, then the request signal
    // emitted with `args`. Only this task's worker receives the request; an exception escaping the worker's
    // slot ends the task with an error (runGuarded). Called from a page as
    //     launchTask(&Page::signalToX, &WorkerXXlsx::slotToX, &WorkerXCom::slotToX, args...);
    template <class Page, class NormalWorker, class CallWorker, class... Params, class... Args>
    void launchTask(void (Page::*request)(Params...), void (NormalWorker::*normalSlot)(Params...),
                    void (CallWorker::*callSlot)(Params...), Args &&...args)
    {
        if (isCom)
            launchWorker(request, callSlot, std::forward<Args>(args)...);
        else
            launchWorker(request, normalSlot, std::forward<Args>(args)...);
    }

    // The same for a tool with one worker class, whatever the mode.
    template <class Page, class TaskWorker, class... Params, class... Args>
    void launchWorker(void (Page::*request)(Params...), void (TaskWorker::*slot)(Params...), Args &&...args)
    {
        auto *page = static_cast<Page *>(this);
        QObject::disconnect(page, request, nullptr, nullptr);
        auto *worker = new TaskWorker;
        auto *thread = new QThread;
        QObject::connect(page, request, worker, [worker, slot](Params... values) {
            runGuarded(worker, [&] { (worker->*slot)(values...); });
        });
        worker->moveToThread(thread);
        page->startWorker(worker, thread);
        emit(page->*request)(std::forward<Args>(args)...);
    }
};

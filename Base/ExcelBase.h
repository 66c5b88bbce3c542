#pragma once
// The window base of every tool page: the tool's catalogue record, the working mode and overwrite choice, the
// accepted suffixes, the help entries and help dialog, the cancel signal of a running task and the error box of the
// spreadsheet library. Each page kind creates its own widgets and places the two choice widgets in its layout.
#include "app/AppInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QProgressBar;
class QPushButton;
class QTextBrowser;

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

// The screen scale: the smaller of the primary screen's logical horizontal and vertical DPI, each over 96.
double dpiScale();
// The same rule for given DPI values.
double dpiScale(double dpiX, double dpiY);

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
    // True when suffixList accepts a dropped template; otherwise says so in a box ("文件类型不支持：").
    bool acceptTemplate(const QString &path);
    // Worker::checkRead, telling the user in a box ("文件读取失败：") when the file cannot be read.
    bool confirmReadable(const QString &path);
    // The widgets every page kind with a task cycle shows, set up alike: the status label (blue on a transparent
    // ground), the hidden progress bar (0 to 100), the "说明" button, a start button and the log.
    QLabel *createStatusLabel(const QString &text);
    QProgressBar *createProgressBar();
    QPushButton *createAboutButton();
    QPushButton *createStartButton(const QString &text);
    QTextBrowser *createLog();
    // A row of widgets 10 pixels apart.
    static QHBoxLayout *createRow(const QList<QWidget *> &widgets);
    // The status row: status label, progress bar, spacer, then the given widgets, 10 pixels apart.
    static QHBoxLayout *createStatusRow(QLabel *label, QProgressBar *bar, QSpacerItem *spacer,
                                        const QList<QWidget *> &widgets);
    // The "浏览" button of a template or task row.
    QPushButton *createBrowseButton();
    // A path field of a template or task row: it takes drops through the page and says so in its tool-tip.
    QLineEdit *createPathEdit();
    // Debug lines naming the working mode (and, with withCover, the overwrite choice) at a task's pre-start check.
    void logModeChoice(bool withCover) const;
};

#include "Base/ExcelBase.h"

#include "Base/DirectType.h"
#include "dialogs/Prompt.h"
#include "widgets/ElidedLabel.h"
#include "workers/OperType.h"
#include "workers/RowTeam.h"
#include "workers/Worker.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

const QString desktopPath = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
const QString linkStyle = QStringLiteral("* { background:transparent; color: blue; border: none; }");

namespace {

// The addresses and pictures of the help page, all in one place. They are the project's own: no third-party
// links and no access codes.
const QString videoAddress = QStringLiteral("https://tabulon.example/videos");
const QString officeAddress = QStringLiteral("https://tabulon.example/download/office");
const QString wpsAddress = QStringLiteral("https://tabulon.example/download/wps");
// The pictures the help page may show, each with what its caption says; the header names only those shown.
struct HelpPicture
{
    const char *source;
    const char *alternative;
    const char *caption;
};
const HelpPicture helpPictures[] = {
    {":/WeiXinHao.jpg", "Tabulon 表格批量处理程序", "是本程序的标志，操作步骤及选项介绍见下文"},
    {":/Bilibili.jpg", "视频演示", "二维码，观看视频演示"},
};

const QString redBold = QStringLiteral("color:#E53333;font-size:14px;");

QString nbsp(int count)
{
    return QStringLiteral("&nbsp;").repeated(count);
}

// The header and the picture row of the help page. A picture the resources do not carry is left out rather than
// drawn as a broken image, and so is its caption: the header never points at a picture the page does not show.
QPair<QString, QString> pictureHtml()
{
    QList<const HelpPicture *> shown;
    for (const HelpPicture &picture : helpPictures) {
        if (QFile::exists(QString::fromUtf8(picture.source)))
            shown.append(&picture);
    }
    const QStringList places = shown.size() == 1 ? QStringList{QStringLiteral("下方")}
                                                 : QStringList{QStringLiteral("左侧"), QStringLiteral("右侧")};
    QString captions;
    QString pictures;
    for (int i = 0; i < shown.size() && i < places.size(); ++i) {
        captions += nbsp(i == 0 ? 4 : 12) + places.at(i) + QString::fromUtf8(shown.at(i)->caption);
        pictures += nbsp(i == 0 ? 4 : 8)
                    + QStringLiteral("<img src=\"%1\" alt=\"%2\" />")
                          .arg(QString::fromUtf8(shown.at(i)->source), QString::fromUtf8(shown.at(i)->alternative));
    }
    return {captions, pictures};
}

QList<AboutInfo> callModeEntries()
{
    return {
        {QStringLiteral("调用模式报错：提示未安装办公软件？打开工作簿失败？"),
         {QStringLiteral("出错原因：本程序的调用模式由程序内置的办公组件完成，不需要另外安装Office或WPS，"
                         "报错多半出在文件本身。"),
          QStringLiteral("1：用办公软件手动打开出错的工作簿，检查文件能否正常打开。"),
          QStringLiteral("2：检查表格是否设置了打开密码，加密的表格需要先取消密码。"),
          QStringLiteral("3：检查文件是否正被其他程序写入或占用。"),
          toolOffered(QStringLiteral("批量转换格式"))
              ? QStringLiteral("4：检查文件扩展名与实际格式是否一致，可先用批量转换格式功能另存一次。")
              : QStringLiteral("4：检查文件扩展名与实际格式是否一致，可先用办公软件另存一次。"),
          QStringLiteral("5：检查导出位置能否写入，磁盘空间是否足够。"),
          QStringLiteral("6：在主界面的“环境设置”中查看本机环境，选择按Excel或WPS的方式调用。"),
          QStringLiteral("7：仍不能解决时，可改用普通模式处理。")}},
        {QStringLiteral("Office 2007下载地址"), {officeAddress}},
        {QStringLiteral("WPS 官方下载地址"), {wpsAddress}},
    };
}

} // namespace

namespace {

std::function<bool(const QString &)> &toolOfferedAnswer()
{
    static std::function<bool(const QString &)> answer;
    return answer;
}

} // namespace

bool toolOffered(const QString &toolName)
{
    const std::function<bool(const QString &)> &answer = toolOfferedAnswer();
    return answer && answer(toolName);
}

void setToolOffered(const std::function<bool(const QString &)> &answer)
{
    toolOfferedAnswer() = answer;
}

ExcelBase::ExcelBase(const AppInfo &info, QWidget *parent)
    : QWidget(parent)
    , appInfo(info)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setWindowIcon(QIcon(QStringLiteral(":/images/excel.png")));
    setWindowTitle(appInfo.name);

    checkBoxCover = new QCheckBox(QStringLiteral("覆盖原文件"), this);
    checkBoxCover->setChecked(isCover);
    checkBoxCover->hide();
    connect(checkBoxCover, &QCheckBox::stateChanged, this, [this] { isCover = checkBoxCover->isChecked(); });

    comboBoxMode = new QComboBox(this);
    comboBoxMode->setEditable(false);
    comboBoxMode->setView(new QListView(comboBoxMode));
    comboBoxMode->addItem(QIcon(), QStringLiteral("调用模式"), true);
    comboBoxMode->addItem(QIcon(), QStringLiteral("普通模式"), false);
    comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    comboBoxMode->hide();
    const auto followMode = [this] { isCom = comboBoxMode->currentData(Qt::UserRole).toBool(); };
    connect(comboBoxMode, &QComboBox::currentTextChanged, this, followMode);
    connect(comboBoxMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, followMode);

    // Types that cross threads in queued signals; the reference spellings are names of their own so that signals
    // declared with reference parameters can be queued.
    qRegisterMetaType<QStringList>("QStringList");
    qRegisterMetaType<QStringList>("QStringList &");
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QVector<int>>("QVector<int> &");
    qRegisterMetaType<QList<int>>("QList<int>");
    qRegisterMetaType<QList<int>>("QList<int> &");
    qRegisterMetaType<QList<int> *>("QList<int> *");
    qRegisterMetaType<QList<QVariantList>>("QList<QVariantList>");
    qRegisterMetaType<QList<QVariantList>>("QList<QVariantList> &");
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
    qRegisterMetaType<QList<QStringList>>("QList<QStringList> &");
    qRegisterMetaType<DirectType>("DirectType");
    qRegisterMetaType<DirectType>("DirectType &");
    qRegisterMetaType<OperType>("OperType");
    qRegisterMetaType<OperType>("OperType &");
    qRegisterMetaType<RowTeam>("RowTeam");
    qRegisterMetaType<RowTeam>("RowTeam &");
    qRegisterMetaType<QList<RowTeam>>("QList<RowTeam>");
    qRegisterMetaType<QList<RowTeam>>("QList<RowTeam> &");
}

ExcelBase::~ExcelBase() = default;

void ExcelBase::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void ExcelBase::slotToShowExcelError(QString msg)
{
    Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("错误消息：\n") + msg, QMessageBox::Ok);
}

void ExcelBase::getAboutList()
{
    aboutList.append({QStringLiteral("B站演示视频地址"), {videoAddress}});
    const bool showCallMode = !comboBoxMode->isHidden() && (comboBoxMode->isEnabled() || isCom);
    if (showCallMode)
        aboutList.append(callModeEntries());
}

QString ExcelBase::aboutHtml() const
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body>");
    const QPair<QString, QString> pictures = pictureHtml();
    html += QStringLiteral("<p><span style=\"%1\"><b>%2</b></span></p>").arg(redBold, pictures.first);
    html += QStringLiteral("<p>%1</p>").arg(pictures.second);
    for (const AboutInfo &entry : aboutList) {
        html += QStringLiteral("<p><span style=\"%1\"><b>%2</b></span></p>").arg(redBold, entry.title.toHtmlEscaped());
        for (const QString &line : entry.lines) {
            const QString escaped = line.toHtmlEscaped();
            const QString body = line.startsWith(QLatin1String("http"))
                                     ? QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a>").arg(escaped)
                                     : escaped;
            html += QStringLiteral("<p><span style=\"font-size:14px;\">%1</span></p>").arg(body);
        }
    }
    html += QStringLiteral("</body></html>");
    return html;
}

void ExcelBase::slotOnPushButtonAboutClicked()
{
    auto *dialog = new QDialog(this, Qt::Dialog | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(windowTitle());
    dialog->resize(640, 480);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *browser = new QTextBrowser(dialog);
    browser->setObjectName(QStringLiteral("aboutBrowser"));
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setHtml(aboutHtml());
    connect(browser, &QTextBrowser::anchorClicked, dialog, [](const QUrl &url) { QDesktopServices::openUrl(url); });
    layout->addWidget(browser);
    dialog->exec();
    dialog->deleteLater();
}

QString ExcelBase::suffixFilter() const
{
    QString filter = QStringLiteral("(");
    for (const QString &suffix : suffixList)
        filter += QStringLiteral("*.%1 ").arg(suffix);
    return filter + QStringLiteral(")");
}

bool ExcelBase::acceptsSuffix(const QString &path, bool anyForStar) const
{
    if (anyForStar && suffixList.contains(QStringLiteral("*")))
        return true;
    return suffixList.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

void ExcelBase::fixNormalMode(bool withCover)
{
    comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    comboBoxMode->setEnabled(false);
    checkBoxCover->setVisible(withCover);
}

void ExcelBase::logModeChoice(bool withCover) const
{
    qDebug().noquote() << QStringLiteral("工作模式：") + (isCom ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
    if (withCover)
        qDebug().noquote() << QStringLiteral("覆盖模式：") + (isCover ? QStringLiteral("覆盖") : QStringLiteral("另存"));
}

QString ExcelBase::askFilePath(const QString &filter)
{
    return Prompt::openFileName(this, QStringLiteral("选择文件"), desktopPath, filter);
}

bool ExcelBase::acceptTemplate(const QString &path)
{
    if (acceptsSuffix(path, false))
        return true;
    // The box names what the row takes: a Word template row refusing a workbook would otherwise look broken.
    Prompt::information(this, QStringLiteral("提示"),
                        QStringLiteral("文件类型不支持：%1\n此处只接受：%2文件")
                            .arg(QFileInfo(path).fileName(), suffixList.join(QStringLiteral("、"))));
    return false;
}

QLineEdit *ExcelBase::createPathEdit()
{
    auto *edit = new QLineEdit(this);
    edit->setToolTip(QStringLiteral("支持拖拽文件"));
    // A line edit would take a dropped file as the text of its URL ("file:///..."); refusing drops hands them to
    // the page, which sets the row's local path by where the drop landed.
    edit->setAcceptDrops(false);
    return edit;
}

bool ExcelBase::confirmReadable(const QString &path)
{
    if (Worker::checkRead(path))
        return true;
    Prompt::information(this, QStringLiteral("错误"),
                        QStringLiteral("文件读取失败：\n%1\n请检查文件路径是否正确\n文件是否被其他程序占用").arg(path));
    return false;
}

QLabel *ExcelBase::createStatusLabel(const QString &text)
{
    auto *label = new ElidedLabel(text, this);
    label->setStyleSheet(linkStyle);
    return label;
}

bool ExcelBase::confirmClear(const QString &what)
{
    if (what.isEmpty())
        return true;
    return Prompt::question(this, QStringLiteral("提示"), QStringLiteral("清空后，%1将从本页移除，确定清空吗？").arg(what),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

QProgressBar *ExcelBase::createProgressBar()
{
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    // The percentage needs little room; what the row has left goes to the status beside it.
    bar->setFixedWidth(qRound(120 * dpiScale()));
    bar->hide();
    return bar;
}

QPushButton *ExcelBase::createAboutButton()
{
    return new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("说明"), this);
}

QPushButton *ExcelBase::createStartButton(const QString &text)
{
    return new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), text, this);
}

namespace {

// Follows a button's font: its least width holds the widest of its texts again after each change.
class WidestTextWidth : public QObject
{
public:
    WidestTextWidth(QPushButton *button, const QStringList &texts) : QObject(button), m_button(button), m_texts(texts)
    {
        button->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The button has its new font and style when these arrive.
        if (watched == m_button
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Polish))
            apply();
        return false;
    }

private:
    // The width the button asks for showing `text`, measured as it measures its own text (its cached hint may
    // still hold the font before the change).
    int widthFor(const QString &text) const
    {
        QStyleOptionButton option;
        option.initFrom(m_button);
        option.features = m_button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        if (m_button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (m_button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        option.text = text;
        option.icon = m_button->icon();
        option.iconSize = m_button->iconSize();
        int width = 0;
        int height = 0;
        if (!option.icon.isNull()) {
            width = option.iconSize.width() + 4;
            height = option.iconSize.height();
        }
        const QSize textSize = option.fontMetrics.size(Qt::TextShowMnemonic, text);
        width += textSize.width();
        height = qMax(height, textSize.height());
        return m_button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), m_button).width();
    }

    void apply()
    {
        int width = 0;
        for (const QString &text : qAsConst(m_texts))
            width = qMax(width, widthFor(text));
        if (m_button->minimumWidth() != width)
            m_button->setMinimumWidth(width);
    }

    QPushButton *m_button;
    QStringList m_texts;
};

} // namespace

void ExcelBase::keepWidthForTexts(QPushButton *button, const QStringList &texts)
{
    new WidestTextWidth(button, texts);
}

QTextBrowser *ExcelBase::createLog()
{
    auto *log = new QTextBrowser(this);
    log->setPlaceholderText(QStringLiteral("日志窗口"));
    log->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return log;
}

QString ExcelBase::emptyFoldersNote(const QList<QUrl> &urls)
{
    QStringList empty;
    for (const QUrl &url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (info.isDir() && QDir(info.filePath()).entryList(QDir::Files).isEmpty())
            empty << info.fileName();
    }
    if (empty.isEmpty())
        return QString();
    return QStringLiteral("以下文件夹中没有文件（子文件夹中的文件不导入）：\n") + empty.join(QLatin1Char('\n'));
}

QPushButton *ExcelBase::createBrowseButton()
{
    return new QPushButton(QIcon(QStringLiteral(":/images/button/xlsx.png")), QStringLiteral("浏览"), this);
}

QHBoxLayout *ExcelBase::createRow(const QList<QWidget *> &widgets)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    return row;
}

namespace {

QBoxLayout *rowHolding(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return nullptr;
    if (auto *box = qobject_cast<QBoxLayout *>(layout); box && box->indexOf(widget) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout *found = rowHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

} // namespace

bool ExcelBase::insertStatusWidget(int index, QWidget *widget)
{
    QBoxLayout *row = checkBoxCover ? rowHolding(layout(), checkBoxCover) : nullptr;
    if (!row)
        return false;
    // The index counts the status block in reading order: the status label and the bar on their line, then the
    // spacer that leads the controls' line.
    row->insertWidget(qBound(0, index - 2, row->count()), widget);
    return true;
}

QVBoxLayout *ExcelBase::createStatusRow(QLabel *label, QProgressBar *bar, QSpacerItem *spacer,
                                        const QList<QWidget *> &widgets)
{
    // The status gets a line of its own: a row shared with a page's options and buttons leaves it about 100 px
    // on a narrow window, too little to read a step. The label ignores its own text's width (so it never widens
    // the window) and takes what the bar leaves.
    QHBoxLayout *statusRow = createRow({label, bar});
    statusRow->setStretchFactor(label, 1);
    // The options and buttons keep to the right of the line below.
    spacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(statusRow->spacing());
    controls->addItem(spacer);
    for (QWidget *widget : widgets)
        controls->addWidget(widget);
    auto *block = new QVBoxLayout;
    block->setSpacing(4);
    block->addLayout(statusRow);
    block->addLayout(controls);
    return block;
}

/*
 * Builds the start page of one tool: its numbered descriptions, then example pictures or built-in
 * notes, and a button that opens the tool itself. The constructor does the setup in one pass and
 * must load the pictures before it decides what to show, since the number found settles both the
 * arrow buttons and whether the notes are needed. After that imageList stays as it is, and the
 * arrow handlers only move imageIndex and have showPicture draw that entry. The start button asks
 * createToolPage for the page and tells the user when there is none.
 */
#include "app/AppStartWidget.h"

#include "app/ToolFactory.h"
#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "ui_AppStartWidget.h"
#include "workers/AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

// The helpers here put their text into the markup unescaped. The notes depend on this for their
// "&nbsp;" entities, so a literal "<" or "&" would have to be escaped by the caller.
QString redHeading(const QString &text)
{
    return QStringLiteral("<p><span style=\" font-weight:700; color:#ff0000;\">%1</span></p>").arg(text);
}

QString blueHeading(const QString &text)
{
    return QStringLiteral("<p><span style=\" font-weight:700; color:#0000ff;\">%1</span></p>").arg(text);
}

QString blueLine(const QString &text)
{
    return QStringLiteral("<p><span style=\" color:#0000ff;\">&nbsp;&nbsp;&nbsp;&nbsp;%1</span></p>").arg(text);
}

// Each entry becomes a paragraph of its own. An empty entry leaves a paragraph holding just the
// indent, which the notes use as a blank line between sections.
QString blueLines(const QStringList &lines)
{
    QString html;
    for (const QString &line : lines)
        html += blueLine(line);
    return html;
}

// Comes on top of the four spaces blueLine already puts in front, so such a line stands eight
// spaces in.
const QString indent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");

// Notes for the tools that have no example pictures, by display name.
QString toolNotes(const QString &name)
{
    // Names are compared whole, so a tool renamed in the catalogue loses its notes unless the text
    // here is changed with it.
    if (name == QStringLiteral("列数据处理")) {
        return QStringLiteral("<html><head/><body>") + blueHeading(QStringLiteral("身份证号相关功能"))
               + blueLine(QStringLiteral("收录1985至2022民政部公布的全国行政区划代码，根据前六位数判断，不需联网"))
               + blueHeading(QStringLiteral("提取年龄")) + blueLine(QStringLiteral("计算实岁年龄"))
               + blueHeading(QStringLiteral("人民币金额大写"))
               + blueLine(QStringLiteral("本功能是将导入的数字金额转换成一列文字金额，日常建议使用WPS单元格格式，"
                                         "WPS没有修改数字本身"))
               + blueHeading(QStringLiteral("人民币金额小写"))
               + blueLine(QStringLiteral("支持标准大写金额转换为数字，还支持各种不规范金额统一转换为数字，"
                                         "例如“订单金额五十万1200元”，提取：501200"))
               + blueHeading(QStringLiteral("手机号归属地功能"))
               + blueLine(QStringLiteral("使用免费网络接口，每查询200条左右时会受限，程序会自动暂停一分钟继续查询"))
               + blueHeading(QStringLiteral("银行卡号校验提取功能"))
               + blueLine(QStringLiteral("使用内置规则识别＋免费网络接口，内置规则能识别大部分银行，"
                                         "其余每联网查询60条左右时会受限，需分多次查询"))
               + QStringLiteral("</body></html>");
    }
    if (name == QStringLiteral("表格对比")) {
        return blueLines({QStringLiteral("本功能仅用于格式、数据位置完全相同的表格对比"),
                          QStringLiteral("例如找出一个文件哪些地方被修改过")});
    }
    if (name == QStringLiteral("条件引用2")) {
        return blueLines({QStringLiteral("功能与条件引用1完全相同"),
                          QStringLiteral("区别一：不加载数据到窗口，所以支持更大的数据量"),
                          QStringLiteral("区别二：比对完成后调用办公软件回写数据，能完整保留原表格的样式")});
    }
    if (name == QStringLiteral("批量页面设置1")) {
        return blueLines({QStringLiteral("本功能适用于批量设置一批格式完全相同的表格文件"),
                          QStringLiteral("做好一个模板，同步给其他文件"), QStringLiteral("本功能不支持页眉页脚图片")});
    }
    if (name == QStringLiteral("表格批量减肥")) {
        return blueLines({QStringLiteral("当表格的某一行全部为空白时，将删除该行"),
                          QStringLiteral("当表格的某一列全部为空白时，将删除该列"), QString()})
               + blueHeading(QStringLiteral("普通模式（减肥最彻底）："))
               + blueLine(indent + QStringLiteral("将同时清除公式、样式、批注、条件格式、链接、图片对象、页面设置等信息，"
                                                  "只提取单元格数据"))
               + blueHeading(QStringLiteral("调用模式（保留样式）："))
               + blueLine(indent + QStringLiteral("保留单元格格式与工作表页面设置，清除公式、批注、图片（形状）对象等信息"));
    }
    if (name == QStringLiteral("批量删除空行")) {
        // The label of the other tool depends on toolHasPage: without a page it is announced as
        // coming soon, so the notes follow the tools really on offer.
        return blueHeading(QStringLiteral("本功能与批量减肥区别"))
               + blueLines({indent + QStringLiteral("批量删除空行(适合日常办公文件少量空行处理（几万行以内）)："),
                            indent + QStringLiteral("完全调用办公软件作业，只处理空行空列，不删除其他信息"),
                            indent + QStringLiteral("支持仅删除底部空白行，不删除中间空白行"),
                            indent + QStringLiteral("支持仅删除右侧空白列，不删除中间空白行"), QString(),
                            indent + (toolHasPage(QStringLiteral("表格批量减肥"))
                                          ? QStringLiteral("表格批量减肥：")
                                          : QStringLiteral("表格批量减肥（即将推出）：")),
                            indent + QStringLiteral("默认普通模式，提取有数据的行、列，生成新文件，减肥最彻底"),
                            indent + QStringLiteral("会删除表格中的图像、公式、格式、链接等所有单元格数据以外的信息")});
    }
    if (name == QStringLiteral("批量隐藏行列")) {
        return blueLines({QStringLiteral("支持筛选只处理文件中的哪些工作表"),
                          QStringLiteral("支持按行号，或按底部多少行设置隐藏"), QStringLiteral("按行号隐藏举例："),
                          QStringLiteral("填写：1-9&nbsp;&nbsp;&nbsp;&nbsp;代表批量隐藏第1-9行"),
                          QStringLiteral("填写：1,5,7&nbsp;&nbsp;代表批量隐藏第1行、第5行、第7行"),
                          QStringLiteral("填写：1,5-7&nbsp;&nbsp;代表批量隐藏第1行、第5、6、7行")});
    }
    if (name == QStringLiteral("批量字体颜色")) {
        return blueLines({QStringLiteral("支持筛选文件中的工作表"), QStringLiteral("支持筛选工作表中的单元格范围"),
                          QStringLiteral("1.设置字体名称"), QStringLiteral("2.设置是否粗体、斜体"),
                          QStringLiteral("3.设置文字大小"), QStringLiteral("4.设置文字颜色"),
                          QStringLiteral("5.设置单元格背景色")});
    }
    if (name == QStringLiteral("批量转换格式")) {
        return blueLines({QStringLiteral("导入支持：xlsx, xls, txt, csv, xlsm等表格软件支持的文件类型"),
                          QStringLiteral("转换支持：xlsx, xls, txt, csv"),
                          QStringLiteral("表格转csv时，自动将每个Sheet分开另存csv"),
                          QStringLiteral("csv转xlsx时，自动按文本格式读取长数字")});
    }
    if (name == QStringLiteral("批量清除公式"))
        return blueLine(QStringLiteral("批量清除表格中的公式，保留值和样式"));
    if (name == QStringLiteral("批量删除工作表")) {
        return blueLines({QStringLiteral("支持按工作表名称、关键词删除"), QStringLiteral("支持按工作表编号删除"),
                          QStringLiteral("支持按头、尾位置删除")});
    }
    if (name == QStringLiteral("批量隐藏工作表")) {
        return blueLines({QStringLiteral("支持按工作表名称、关键词隐藏"), QStringLiteral("支持按工作表编号隐藏"),
                          QStringLiteral("支持按头、尾位置隐藏")});
    }
    if (name == QStringLiteral("批量取消隐藏")) {
        return blueLines({QStringLiteral("支持按一键取消隐藏所有工作表"), QStringLiteral("支持按工作表名称、关键词取消隐藏"),
                          QStringLiteral("支持按工作表编号取消隐藏"), QStringLiteral("支持按头、尾位置取消隐藏")});
    }
    if (name == QStringLiteral("提取Word表格"))
        return blueLine(QStringLiteral("批量复制Word中的表格并粘贴到新Excel文件中，每个Word文件生成一个xlsx文件。"));
    if (name == QStringLiteral("隔行背景色")) {
        return blueLines({QStringLiteral("方法1：使用办公软件中的套用表格样式，然后任意单元格右键→表格→转换为区域。"),
                          QStringLiteral("方法2：使用本功能快速设置。")});
    }
    // An empty result makes the constructor hide the title and the picture label.
    return {};
}

} // namespace

AppStartWidget::AppStartWidget(const AppInfo &info, QWidget *parent)
    : QWidget(parent)
    , appInfo(info)
    , ui(new Ui::AppStartWidget)
{
    ui->setupUi(this);
    // An entry without id or name gets no content and no connections. `ui` already exists by now,
    // so the destructor works the same on this early return.
    if (appInfo.id == 0 || appInfo.name.isEmpty()) {
        close();
        return;
    }
    addDescriptions();

    QImage startImage(QStringLiteral(":/images/button/start.png"));
    startImage.setDevicePixelRatio(dpiScale());
    ui->pushButtonStart->setIcon(QIcon(QPixmap::fromImage(startImage)));
    connect(ui->pushButtonStart, &QPushButton::clicked, this, &AppStartWidget::slotOnPushButtonStartClicked);

    ui->scrollAreaWidget->layout()->setContentsMargins(0, 5, 5, 0);
    ui->scrollAreaWidget->layout()->setSpacing(0);
    for (QFrame *frame : {ui->leftFrame, ui->rightFrame}) {
        frame->layout()->setContentsMargins(0, 0, 0, 0);
        frame->layout()->setSpacing(0);
    }

    // Has to run before the branches below, which all go by the size of imageList.
    loadPictures();
    // With no picture or a single one there is nothing to step through, so the arrows go, their
    // frames with them, and the margins set above are taken back.
    if (imageList.size() < 2) {
        ui->pushButtonLeft->hide();
        ui->pushButtonRight->hide();
        ui->leftFrame->hide();
        ui->rightFrame->hide();
        ui->scrollAreaWidget->layout()->setContentsMargins(0, 0, 0, 0);
    } else {
        for (QPushButton *button : {ui->pushButtonLeft, ui->pushButtonRight}) {
            button->setFixedSize(32, 32);
            button->setIconSize(QSize(32, 32));
        }
        // Connected only with two or more pictures, so the handlers never meet an empty list.
        connect(ui->pushButtonLeft, &QPushButton::clicked, this, &AppStartWidget::showPreviousPicture);
        connect(ui->pushButtonRight, &QPushButton::clicked, this, &AppStartWidget::showNextPicture);
    }

    const QString notes = toolNotes(appInfo.name);
    // Pictures take precedence: the notes appear only when no picture could be loaded, even if the
    // tool has some.
    if (imageList.isEmpty() && !notes.isEmpty()) {
        const bool alternateRows = appInfo.name == QStringLiteral("隔行背景色");
        ui->labelTitle->setText(redHeading(alternateRows ? QStringLiteral("隔行背景色：") : QStringLiteral("说明：")));
        // Long notes (the data toolbox's) wrap within the page instead of running past its right edge.
        ui->labelImage->setWordWrap(true);
        ui->labelImage->setText(notes);
    } else if (imageList.isEmpty()) {
        // A heading with nothing under it reads as a page left unfinished.
        ui->labelTitle->hide();
        ui->labelImage->hide();
    } else {
        ui->labelTitle->hide();
        ui->labelImage->setAlignment(Qt::AlignCenter);
        imageIndex = 0;
        showPicture(imageIndex);
    }
}

AppStartWidget::~AppStartWidget()
{
    delete ui;
}

void AppStartWidget::addDescriptions()
{
    auto *grid = new QGridLayout(ui->groupBox);
    // Twelve lines a column: long lists (the data toolbox has 48) spread to the right.
    for (int line = 0; line < appInfo.descriptions.size(); ++line) {
        // The number is filled in first and the description last, so a "%1" inside a description
        // stays as written.
        auto *label = new QLabel(QStringLiteral("%1.%2").arg(line + 1).arg(appInfo.descriptions.at(line)),
                                 ui->groupBox);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(label, line % 12, line / 12, Qt::AlignLeft | Qt::AlignHCenter);
    }
}

QString AppStartWidget::picturesFolder(const QString &programFolder)
{
    // cleanPath drops a trailing slash, without which fileName() would be empty and the test below
    // would fail. "C:/app/lib/" becomes "C:/app/lib", its last part starts with "lib", and the
    // result is "C:/app/images". A folder with another name is kept and gets "/images" added.
    QString folder = QDir::cleanPath(programFolder);
    const QFileInfo info(folder);
    if (info.fileName().startsWith(QLatin1String("lib"), Qt::CaseInsensitive))
        folder = info.path();
    return folder + QLatin1String("/images");
}

QStringList AppStartWidget::picturePaths(const QString &folder, const QString &toolName)
{
    const QDir dir(folder);
    // A missing folder is no error: the page then falls back to the notes or to nothing.
    if (!dir.exists())
        return {};
    // Name filters match in any letter case unless QDir::CaseSensitive is given.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")},
                                                  QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList paths;
    // The listing is unsorted, so the pictures come in whatever order the file system gives them.
    for (const QFileInfo &file : files) {
        // The file name must begin with the tool's display name, letter case included. An empty
        // name would match every file, but the constructor has turned those away before this is
        // reached.
        if (file.fileName().startsWith(toolName, Qt::CaseSensitive))
            paths.append(file.canonicalFilePath());
    }
    return paths;
}

void AppStartWidget::loadPictures()
{
    const QString folder = picturesFolder(appRootPath());
    for (const QString &path : picturePaths(folder, appInfo.name)) {
        // A file that does not decode as an image is left out, so every index into imageList has
        // something to draw.
        const QImage image(path);
        if (!image.isNull())
            imageList.append(image);
    }
}

// `index` must lie within imageList, as at() does no wrapping; the callers see to that.
void AppStartWidget::showPicture(int index)
{
    const double scale = dpiScale();
    QPixmap pixmap = QPixmap::fromImage(imageList.at(index));
    pixmap.setDevicePixelRatio(scale);
    // width() and height() count device pixels whatever the ratio set above. At scale 1.5 a
    // picture of 800 by 600 is enlarged to 1200 by 900 pixels, which at that ratio cover 800 by
    // 600 logical ones.
    const QSize size(qRound(pixmap.width() * scale), qRound(pixmap.height() * scale));
    ui->labelImage->setPixmap(pixmap.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

void AppStartWidget::showPreviousPicture()
{
    // Wraps at the front: with three pictures, 0 goes to 2.
    imageIndex = imageIndex < 1 ? imageList.size() - 1 : imageIndex - 1;
    showPicture(imageIndex);
}

void AppStartWidget::showNextPicture()
{
    // Wraps at the end: with three pictures, 2 goes back to 0.
    imageIndex = imageIndex < imageList.size() - 1 ? imageIndex + 1 : 0;
    showPicture(imageIndex);
}

void AppStartWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scrolled content is sized by hand on each resize: as wide as the scroll area, and as
    // high as what the descriptions and the title leave, less 20. A page 600 high with 200 and 30
    // taken gives 350.
    ui->scrollAreaWidget->resize(ui->scrollArea->width(),
                                 height() - ui->groupBox->height() - ui->labelTitle->height() - 20);
}

void AppStartWidget::slotOnPushButtonStartClicked()
{
    // An id outside the catalogue's range is ignored without a message.
    if (appInfo.id < 1 || appInfo.id > 61)
        return;
    QWidget *page = createToolPage(appInfo);
    // Null means that the tool has no page: the user is told so by the tool's name, and this page
    // stays as it is.
    if (!page) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("【%1】功能暂未开放，当前版本还不能使用").arg(appInfo.name));
        return;
    }
    // window() is the top-level window holding this page; the new page is placed with regard to it
    // before it is shown.
    placeToolPage(page, window());
    page->show();
}

/*
 * Builds the main window and keeps its tabs in step with the tool tree. The constructor fills the
 * form, reads the configuration, builds tree and bottom bar and connects the signals. A click on a
 * tree row leads, by the number in a hidden column, to an entry of appInfoList and from there to a
 * start page in a tab, reused when already open. Tabs close through closeTab, and its callers
 * spare index 0, the welcome tab.
 */
#include "app/AppWindow.h"

#include "app/AppInfo.h"
#include "app/AppStartWidget.h"
#include "app/CheckDialog.h"
#include "app/InfoPages.h"
#include "app/ToolFactory.h"
#include "Base/ExcelBase.h"
#include "ui_AppWindow.h"
#include "workers/WorkerCom.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTabBar>
#include <QtMath>

namespace {

QPixmap scaledToHeight(const QString &resource, int height)
{
    return QPixmap(resource).scaledToHeight(height, Qt::SmoothTransformation);
}

} // namespace

QString appWindowTitle(const QString &version, int wordSize)
{
    const int lastDot = version.lastIndexOf(QLatin1Char('.'));
    // Without a dot, or with only a leading one, nothing sensible can be cut off: keep the first character.
    const QString shortVersion = lastDot > 0 ? version.left(lastDot) : version.left(1);
    return QStringLiteral("Tabulon V%1 %2位").arg(shortVersion).arg(wordSize);
}

QString toolIconName(const QString &className)
{
    QString name = className.startsWith(QLatin1String("SplitSheet")) ? QStringLiteral("SplitSheet") : className;
    // Each digit is tried once, from 0 to 9, against the end of the name: "PrintSet2" passes 0 and
    // 1 unchanged, then loses its 2.
    for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9'); digit = QChar(digit.unicode() + 1)) {
        if (name.endsWith(digit))
            name.chop(1);
    }
    return name;
}

QList<int> splitterShares(double logicalDpi)
{
    // At 96 dpi the tree gets 10000 against 40000, a fifth of the width; at 144 dpi it gets 15000
    // against 40000. QSplitter fits the sizes to the width it has, so the ratio is what counts.
    return {static_cast<int>(qCeil(logicalDpi / 96.0 * 10000.0)), 40000};
}

AppWindow::AppWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::AppWindow)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/Tabulon.png")));
    setWindowTitle(appWindowTitle(QCoreApplication::applicationVersion(), QSysInfo::WordSize));

    // A configuration that cannot be read or written leaves the defaults; the window opens all the same.
    WorkerCom::readConfig();
    // The help of the pages names other tools only as far as this program offers them.
    setToolOffered(toolHasPage);

    initToolTree();

    QTabBar *tabBar = ui->tabWidget->tabBar();
    // The welcome tab never closes, so it shows no close button.
    for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        // The style decides on which side the close button sits, so both are tried. Setting a null
        // button only detaches the old one, which is then deleted separately.
        if (QWidget *button = tabBar->tabButton(0, side)) {
            tabBar->setTabButton(0, side, nullptr);
            button->deleteLater();
        }
    }
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar, &QTabBar::customContextMenuRequested, this, &AppWindow::slotToShowMenuOnTabBar);
    connect(ui->treeWidget, &QTreeWidget::itemClicked, this, &AppWindow::slotToShowAppStartWidget);
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &AppWindow::slotToCloseTabBar);

    ui->labelWeiXinHao->setPixmap(scaledToHeight(QStringLiteral(":/WeiXinHao.jpg"), 150));
    ui->labelUse->setText(QStringLiteral("1.查看各个功能图文介绍\n2.获取最新功能通知\n3.分享常用函数"));

    initBottomBar();

    QScreen *screen = this->screen();
    ui->splitter->setSizes(splitterShares(screen ? screen->logicalDotsPerInch() : 96.0));
    ui->splitter->setChildrenCollapsible(false);
    resize(960, 620);
}

AppWindow::~AppWindow()
{
    // Frees only the form object; the widgets it points to are children of the window and go with
    // it.
    delete ui;
}

void AppWindow::initToolTree()
{
    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    tree->setColumnCount(2);
    tree->setColumnHidden(1, true); // the tool number, as text
    tree->setIndentation(12);
    tree->setIconSize(QSize(16, 16));

    // Group names are gathered in order of first appearance, so the order of appInfoList fixes the
    // order of the groups.
    QStringList groups;
    for (const AppInfo &info : appInfoList) {
        if (!groups.contains(info.group))
            groups.append(info.group);
    }
    for (const QString &group : groups) {
        // The 0 in the hidden column marks a group row. slotToShowAppStartWidget tells groups from
        // tools by it, so a tool needs a nonzero id.
        auto *groupItem = new QTreeWidgetItem(tree, {group, QStringLiteral("0")});
        // Expanded as it is made: the tree lays its items out once, when it is first shown (expandAll would lay
        // them out at once, and again at the show).
        groupItem->setExpanded(true);
        for (const AppInfo &info : appInfoList) {
            if (info.group != group)
                continue;
            auto *toolItem = new QTreeWidgetItem(groupItem, {info.name, QString::number(info.id)});
            QString icon = QStringLiteral(":/images/app/%1.png").arg(toolIconName(info.className));
            if (!QFile::exists(icon))
                icon = QStringLiteral(":/images/app/item.png");
            toolItem->setIcon(0, QIcon(scaledToHeight(icon, 16)));
        }
    }
}

void AppWindow::slotToShowAppStartWidget(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item)
        return;
    const int id = item->text(1).toInt();
    if (id == 0) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    currentId = id;
    AppInfo info;
    for (const AppInfo &candidate : appInfoList) {
        if (candidate.id == id) {
            info = candidate;
            break;
        }
    }
    // Tabs are recognised by their title, so two tools of the same name would share one page.
    for (int i = 1; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->tabText(i) == info.name) {
            ui->tabWidget->setCurrentIndex(i);
            return;
        }
    }
    auto *page = new AppStartWidget(info, this);
    ui->tabWidget->setCurrentIndex(ui->tabWidget->addTab(page, info.name));
}

void AppWindow::slotToShowMenuOnTabBar(QPoint pos)
{
    const int index = ui->tabWidget->tabBar()->tabAt(pos);
    if (index < 0 || index >= ui->tabWidget->count())
        return;

    auto *menu = new QMenu(this);
    QAction *closeOne = menu->addAction(QStringLiteral("关闭"));
    QAction *closeOthers = menu->addAction(QStringLiteral("关闭其他"));
    QAction *closeAll = menu->addAction(QStringLiteral("关闭全部"));
    for (QAction *action : {closeOne, closeOthers, closeAll})
        action->setShortcut(QKeySequence());

    // The welcome tab (index 0) is never closed.
    connect(closeOne, &QAction::triggered, this, [this, index] {
        if (index > 0)
            closeTab(index);
    });
    connect(closeOthers, &QAction::triggered, this, [this, index] {
        // The right side goes first, since closing there leaves index valid; the left then goes
        // from high to low, so the remaining numbers hold. With five tabs and index 2, tabs 3 and
        // 4 close, then tab 1.
        while (ui->tabWidget->count() > index + 1)
            closeTab(index + 1);
        for (int i = index - 1; i >= 1; --i)
            closeTab(i);
    });
    connect(closeAll, &QAction::triggered, this, [this] {
        while (ui->tabWidget->count() > 1)
            closeTab(1);
    });
    // exec blocks until the menu closes, and the chosen action's handler runs within it, so the
    // menu is disposed of only afterwards.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

void AppWindow::slotToCloseTabBar(int index)
{
    if (index < 1)
        return;
    closeTab(index);
}

void AppWindow::closeTab(int index)
{
    // The tool pages opened from a start page are windows of their own and stay open.
    QWidget *page = ui->tabWidget->widget(index);
    // removeTab takes the page out without deleting it, so the pointer is fetched before and
    // deleted after. Callers must pass an index of 1 or more.
    ui->tabWidget->removeTab(index);
    delete page;
}

void AppWindow::initBottomBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar->setStyleSheet(linkStyle);

    // Adds the button to the row at once, so the order of the calls below is the order on screen.
    // The buttons belong to bar; the members only point to them.
    const auto makeButton = [bar, layout](const QIcon &icon, const QString &text, const QString &objectName) {
        auto *button = new QPushButton(icon, text, bar);
        button->setObjectName(objectName);
        button->setStyleSheet(linkStyle);
        layout->addWidget(button);
        return button;
    };
    downloadButton = makeButton(QIcon(QStringLiteral(":/images/button/download.png")), QStringLiteral("下载地址"),
                                QStringLiteral("downloadButton"));
    checkButton = makeButton(QIcon(QStringLiteral(":/images/button/check.png")), QStringLiteral("环境设置"),
                             QStringLiteral("checkButton"));
    helpButton = makeButton(style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("常见问题"),
                            QStringLiteral("helpButton"));
    aboutButton = makeButton(style()->standardIcon(QStyle::SP_TitleBarMenuButton), QStringLiteral("关于"),
                             QStringLiteral("aboutButton"));

    connect(downloadButton, &QPushButton::clicked, this, [this] { showInfoPage(InfoPage::download(), this); });
    connect(checkButton, &QPushButton::clicked, this, &AppWindow::slotOnCheckButtonClicked);
    connect(helpButton, &QPushButton::clicked, this, [this] { showInfoPage(InfoPage::help(), this); });
    connect(aboutButton, &QPushButton::clicked, this, [this] { showInfoPage(InfoPage::license(), this); });

    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding));
    bar->setLayout(layout);
    ui->statusBar->addWidget(bar, 100);
}

void AppWindow::slotOnCheckButtonClicked()
{
    // A new dialog each time picks up the current settings. Closing merely hides it, so without
    // deleteLater each opening would leave one more hidden child behind.
    auto *dialog = new CheckDialog(this);
    dialog->exec();
    dialog->deleteLater();
}

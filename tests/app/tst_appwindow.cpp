// The main window driven as a user would: the tool tree, the start-page tabs, the tab menu and the bottom bar.
#include "app/AppInfo.h"
#include "app/AppStartWidget.h"
#include "app/AppWindow.h"
#include "workers/AppFolders.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// Drives a real window through synthetic mouse and context-menu events and reads the outcome from
// the tab titles, the current index and the tree items. Static helpers find the tree and the tabs
// by object name and turn a visible text into a click at the right place. Menus and dialogs may
// hold up the call that opens them, so the code that answers them is queued on a zero timer
// beforehand. Each test builds its own window, while the program folder and the application
// version are set once for all of them.
class TestAppWindow : public QObject
{
    Q_OBJECT

private:
    // The windows put config/config.ini below this folder, so the tests touch no real
    // configuration.
    QTemporaryDir programFolder;

    static QTreeWidget *tree(AppWindow &window) { return window.findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }
    static QTabWidget *tabs(AppWindow &window) { return window.findChild<QTabWidget *>(QStringLiteral("tabWidget")); }

    static QStringList tabTitles(AppWindow &window)
    {
        QStringList titles;
        for (int i = 0; i < tabs(window)->count(); ++i)
            titles << tabs(window)->tabText(i);
        return titles;
    }

    // The recursive flag reaches the tools below the group rows. Only column 0, the visible name,
    // is searched; the first match wins, and null means no row has that text.
    static QTreeWidgetItem *findRow(AppWindow &window, const QString &text)
    {
        const auto found = tree(window)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Item views take mouse events on their viewport, and visualItemRect() is in viewport
    // coordinates. The row is scrolled into view first, as otherwise its centre could lie outside
    // the visible area and the click would miss.
    static void clickRow(AppWindow &window, const QString &text)
    {
        QTreeWidgetItem *item = findRow(window, text);
        QVERIFY2(item, qPrintable(text));
        tree(window)->scrollToItem(item);
        QTest::mouseClick(tree(window)->viewport(), Qt::LeftButton, {}, tree(window)->visualItemRect(item).center());
    }

    // Each tool not yet open adds its tab at the end, so the order of `names` becomes the tab
    // order after the welcome tab.
    static void openTools(AppWindow &window, const QStringList &names)
    {
        for (const QString &name : names)
            clickRow(window, name);
    }

    // Right-clicks the tab bar at `pos` and picks `action` from the menu; false when no menu came up.
    static bool pickFromTabMenu(AppWindow &window, const QPoint &pos, const QString &action)
    {
        bool menuShown = false;
        // Queued before the event is sent: if the menu runs its own loop, sendEvent() does not
        // return until the menu closes, and only a timer can act meanwhile.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuShown = true;
            for (QAction *candidate : menu->actions()) {
                if (candidate->text() == action) {
                    // Clicks where the entry is drawn, so the choice passes through the menu's own
                    // mouse handling.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(candidate).center());
                    return;
                }
            }
            // Without the wanted entry the menu is closed, so that it can't keep the test waiting.
            // The function still returns true, because a menu did come up.
            menu->close();
        });
        QTabBar *bar = tabs(window)->tabBar();
        // The event carries the position twice: relative to the bar, and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, bar->mapToGlobal(pos));
        QApplication::sendEvent(bar, &event);
        // Lets the timer fire if no menu loop has run it. The lambda refers to local variables and
        // must not be left pending after the return.
        QCoreApplication::processEvents();
        return menuShown;
    }

    // `tab` is a position counted from the welcome tab at 0; the click goes to the middle of that
    // tab.
    static bool pickFromTabMenu(AppWindow &window, int tab, const QString &action)
    {
        return pickFromTabMenu(window, tabs(window)->tabBar()->tabRect(tab).center(), action);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(programFolder.isValid());
        setAppRootPath(programFolder.path());
        // Set before any window is constructed, because the window title is checked against this
        // version.
        QCoreApplication::setApplicationVersion(QStringLiteral("4.4.0.0"));
    }

    void builtAsDescribed()
    {
        const QString config = programFolder.filePath(QStringLiteral("config/config.ini"));
        // Removed first, so that finding the file after construction shows that the constructor
        // wrote it.
        QFile::remove(config);
        AppWindow window;
        QVERIFY2(QFile::exists(config), "the configuration file is created when missing");
        QCOMPARE(window.windowTitle(), appWindowTitle(QStringLiteral("4.4.0.0"), QSysInfo::WordSize));
        QCOMPARE(tabTitles(window), QStringList{QStringLiteral("欢迎")});

        QTreeWidget *toolTree = tree(window);
        // The hidden column carries the tool's id as text, and "0" for a group row.
        QVERIFY(toolTree->isColumnHidden(1));
        QCOMPARE(toolTree->topLevelItemCount(), 11);
        int tools = 0;
        for (int g = 0; g < toolTree->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = toolTree->topLevelItem(g);
            QCOMPARE(group->text(1), QStringLiteral("0"));
            QVERIFY(group->isExpanded());
            for (int t = 0; t < group->childCount(); ++t) {
                // The counter runs on across the groups, so the tree read from top to bottom must
                // match the catalogue entry by entry. This also requires the records of one group
                // to stand together in the list.
                const AppInfo &info = appInfoList.at(tools++);
                QCOMPARE(group->child(t)->text(0), info.name);
                QCOMPARE(group->child(t)->text(1), QString::number(info.id));
                QCOMPARE(group->text(0), info.group);
                QVERIFY(!group->child(t)->icon(0).isNull());
            }
        }
        QCOMPARE(tools, 61);
    }

    // The same row is clicked twice, folding the group and unfolding it again, and the welcome tab
    // must still be the only one.
    void groupRowOnlyFoldsAndUnfolds()
    {
        AppWindow window;
        window.show();
        QTreeWidgetItem *group = findRow(window, QStringLiteral("表格拆分"));
        QVERIFY(group && group->isExpanded());
        clickRow(window, QStringLiteral("表格拆分"));
        QVERIFY(!group->isExpanded());
        clickRow(window, QStringLiteral("表格拆分"));
        QVERIFY(group->isExpanded());
        QCOMPARE(tabs(window)->count(), 1);
    }

    void oneStartPagePerTool()
    {
        AppWindow window;
        window.show();
        openTools(window, {QStringLiteral("合并工作簿"), QStringLiteral("按行数拆分")});
        QCOMPARE(tabTitles(window), (QStringList{"欢迎", "合并工作簿", "按行数拆分"}));
        QCOMPARE(tabs(window)->currentIndex(), 2);
        QVERIFY(qobject_cast<AppStartWidget *>(tabs(window)->widget(1)));

        // The tool is already open, so the click must bring its tab forward: still three tabs,
        // with the current index going from 2 back to 1.
        clickRow(window, QStringLiteral("合并工作簿"));
        QCOMPARE(tabs(window)->count(), 3);
        QCOMPARE(tabs(window)->currentIndex(), 1);

        clickRow(window, QStringLiteral("隔行背景色"));
        QCOMPARE(tabTitles(window).last(), QStringLiteral("隔行背景色"));
        QCOMPARE(tabs(window)->currentIndex(), 3);
    }

    void closeButtons()
    {
        AppWindow window;
        window.show();
        openTools(window, {QStringLiteral("合并工作簿"), QStringLiteral("数据透视")});
        QTabBar *bar = tabs(window)->tabBar();

        // The welcome tab never closes and offers no close button; a close request for it changes nothing.
        QVERIFY(!bar->tabButton(0, QTabBar::RightSide) && !bar->tabButton(0, QTabBar::LeftSide));
        // With no button to click on the welcome tab, the signal is emitted directly to reach the
        // handler.
        emit tabs(window)->tabCloseRequested(0);
        QCOMPARE(tabs(window)->count(), 3);

        // Closing a start page's tab deletes the page at once.
        QPointer<QWidget> page = tabs(window)->widget(1);
        QTest::mouseClick(bar->tabButton(1, QTabBar::RightSide), Qt::LeftButton);
        // QPointer turns null when the page is destroyed. It is read straight after the click,
        // with no event processing in between that could carry out a deferred deletion.
        QVERIFY(page.isNull());
        QCOMPARE(tabTitles(window), (QStringList{"欢迎", "数据透视"}));
    }

    // Position 0 is the welcome tab, so `openCount` 4 gives positions 0 to 4. Closing the others
    // from position 2 leaves {0, 2}, since the welcome tab survives every action.
    void tabMenu_data()
    {
        QTest::addColumn<int>("openCount");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("remaining"); // tab positions left over, counted before the action

        QTest::newRow("close one") << 4 << 2 << "关闭" << QList<int>{0, 1, 3, 4};
        QTest::newRow("close on welcome") << 2 << 0 << "关闭" << QList<int>{0, 1, 2};
        QTest::newRow("close others, third of five") << 4 << 2 << "关闭其他" << QList<int>{0, 2};
        QTest::newRow("close others, last") << 4 << 4 << "关闭其他" << QList<int>{0, 4};
        QTest::newRow("close others on welcome") << 4 << 0 << "关闭其他" << QList<int>{0};
        QTest::newRow("close all") << 4 << 3 << "关闭全部" << QList<int>{0};
        QTest::newRow("close all on welcome") << 2 << 0 << "关闭全部" << QList<int>{0};
    }

    void tabMenu()
    {
        QFETCH(int, openCount);
        QFETCH(int, clicked);
        QFETCH(QString, action);
        QFETCH(QList<int>, remaining);

        AppWindow window;
        window.show();
        QStringList names;
        // Takes every seventh tool, indices 0, 7, 14 and 21 for four tabs, which gives distinct
        // names. The highest index must stay inside the catalogue of 61.
        for (int i = 0; i < openCount; ++i)
            names << appInfoList.at(i * 7).name;
        openTools(window, names);
        const QStringList before = tabTitles(window);
        QCOMPARE(before.size(), openCount + 1);

        // The tab opened last is the current one. Rows that click another tab thus check that the
        // menu acts on the tab under the mouse.
        QVERIFY(pickFromTabMenu(window, clicked, action));
        // The positions are translated through the titles taken before the action, as the
        // remaining tabs move up once others close.
        QStringList expected;
        for (int position : remaining)
            expected << before.at(position);
        QCOMPARE(tabTitles(window), expected);
    }

    void noMenuOutsideTheTabs()
    {
        AppWindow window;
        window.show();
        openTools(window, {QStringLiteral("合并工作簿")});
        QTabBar *bar = tabs(window)->tabBar();
        // Twenty pixels past the right edge of the last tab, at the same height; tabAt() returns a
        // negative index there.
        const QPoint beyondLastTab(bar->tabRect(1).right() + 20, bar->tabRect(1).center().y());
        QVERIFY(bar->tabAt(beyondLastTab) < 0);
        QVERIFY(!pickFromTabMenu(window, beyondLastTab, QStringLiteral("关闭全部")));
        QCOMPARE(tabs(window)->count(), 2);
    }

    // The dialog's title need not repeat the button's text, as the "关于" row shows. An invalid
    // QSize leaves the size unchecked.
    void bottomBarOpensInformationPages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("download") << "下载地址" << "下载地址" << QSize(640, 420);
        QTest::newRow("questions") << "常见问题" << "常见问题" << QSize(640, 480);
        QTest::newRow("about") << "关于" << "使用开源库声明" << QSize(640, 480);
        QTest::newRow("environment check") << "环境设置" << "环境检查" << QSize(); // its layout sets the size
    }

    void bottomBarOpensInformationPages()
    {
        QFETCH(QString, button);
        AppWindow window;
        window.show();
        QPushButton *target = nullptr;
        for (QPushButton *candidate : window.statusBar()->findChildren<QPushButton *>()) {
            if (candidate->text() == button)
                target = candidate;
        }
        QVERIFY(target);

        QString shownTitle;
        QSize shownSize;
        // Queued before the click for a dialog that blocks until it is closed; reject() lets the
        // click return. If no dialog appears, `shownTitle` stays empty and the title comparison
        // fails.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shownTitle = dialog->windowTitle();
                shownSize = dialog->size();
                dialog->reject();
            }
        });
        QTest::mouseClick(target, Qt::LeftButton);
        QTEST(shownTitle, "title");
        QFETCH(QSize, size);
        if (size.isValid())
            QCOMPARE(shownSize, size);
    }
};

QTEST_MAIN(TestAppWindow)
#include "tst_appwindow.moc"

#pragma once
// The main window: the tool tree on the left, the welcome tab and the tools' start pages on the right, and the
// bottom bar with the information pages and the environment check.
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>

class QPushButton;
class QTreeWidgetItem;

namespace Ui {
class AppWindow;
}

class AppWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit AppWindow(QWidget *parent = nullptr);
    ~AppWindow() override;

public slots:
    void slotToShowAppStartWidget(QTreeWidgetItem *item, int column);
    void slotToShowMenuOnTabBar(QPoint pos);
    void slotToCloseTabBar(int index);

private slots:
    void slotOnCheckButtonClicked();

private:
    void closeTab(int index);
    void initToolTree();
    void initBottomBar();

    Ui::AppWindow *ui = nullptr;
    int currentId = 0;
    QPushButton *downloadButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *checkButton = nullptr;
    QPushButton *aboutButton = nullptr;
};

// "Tabulon V4.4.0 64位": the version without its last part, and the bitness of this build (32 or 64).
QString appWindowTitle(const QString &version, int wordSize);

// The icon a tool shows in the tree, by its class name: the split-sheet tools share one, and tools that differ only
// by a trailing digit share one ("PrintSet1" and "PrintSet2" show "PrintSet").
QString toolIconName(const QString &className);

// Splitter proportions of tree and tabs: the tree grows with the screen's logical dots per inch.
QList<int> splitterShares(double logicalDpi);

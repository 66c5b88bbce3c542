// The look of the shared pages on a real X server (a virtual one, Xvfb) with the program's own style sheet: the
// main window, a sheet-table page with three workbooks, the naming dialog, the range dialog in its batch form, the
// environment check and a file dialog. Each view is photographed from the screen; the pictures stay under the
// build folder (tests/app/screenshots) for a person to look at, and the checks assert what a picture can show:
// header colours, visible choice indicators, whole tab titles, whole hint lines, windows inside the screen.
#include "app/AppInfo.h"
#include "app/AppWindow.h"
#include "app/CheckDialog.h"
#include "app/Startup.h"
#include "app/ToolFactory.h"
#include "Base/ExcelBaseSheet.h"
#include "dialogs/Prompt.h"
#include "dialogs/NameSetDialog.h"
#include "dialogs/SheetRangeDialog.h"
#include "workers/AppFolders.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The virtual X server this test runs its windows on: started before the application object exists.
struct VirtualScreen
{
    pid_t pid = -1;
    QByteArray display;

    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]);
            const QByteArray program = QFile::encodeName(xvfb);
            execl(program.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x800x24", "-nolisten",
                  "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return false;
        }
        // Xvfb writes the display number and a line break once it accepts clients.
        QElapsedTimer waited;
        waited.start();
        while (!display.contains('\n') && waited.elapsed() < 15000) {
            pollfd readable{fds[0], POLLIN, 0};
            if (poll(&readable, 1, 500) <= 0)
                continue;
            char buffer[32];
            const ssize_t count = read(fds[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            display.append(buffer, int(count));
        }
        close(fds[0]);
        display = display.trimmed();
        return !display.isEmpty();
    }

    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

VirtualScreen virtualScreen;
bool onScreen = false;

const QString screenshotDir = QStringLiteral(TABULON_SCREENSHOT_DIR);

// Lets the window system draw, then takes what the screen shows.
QImage photograph(const QString &name)
{
    QElapsedTimer settle;
    settle.start();
    QImage previous;
    QImage image;
    while (settle.elapsed() < 5000) {
        QTest::qWait(200);
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (!previous.isNull() && image == previous)
            break;
        previous = image;
    }
    QDir().mkpath(screenshotDir);
    image.save(screenshotDir + QLatin1Char('/') + name);
    return image;
}

// A widget as it paints itself, in its own pixels. The checks look at these rather than at the screen picture:
// without a window manager the server may place a window a little apart from where Qt believes it is.
QImage windowPicture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A widget's area in the pixels of its window's picture (the screen is not scaled on Xvfb).
QRect inWindow(const QWidget *widget, const QRect &local)
{
    return QRect(widget->mapTo(widget->window(), local.topLeft()), local.size());
}

int brightness(QRgb colour)
{
    return (qRed(colour) * 299 + qGreen(colour) * 587 + qBlue(colour) * 114) / 1000;
}

int meanBrightness(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    if (inside.isEmpty())
        return -1;
    qint64 sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += brightness(image.pixel(x, y));
    }
    return int(sum / (qint64(inside.width()) * inside.height()));
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The share of the indicator's pixels that stand out from the colour most common in a ring just around it.
double indicatorContrast(const QImage &image, const QRect &indicator)
{
    QHash<QRgb, int> ring;
    const QRect outer = indicator.adjusted(-3, -3, 3, 3) & image.rect();
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!indicator.contains(x, y))
                ++ring[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = ring.cbegin(); it != ring.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int differing = 0;
    const QRect inside = indicator & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (distance(image.pixel(x, y), background) > 90)
                ++differing;
        }
    }
    return inside.isEmpty() ? 0.0 : double(differing) / (inside.width() * inside.height());
}

// Every radio button and check box shown in `window` draws its indicator visibly, checked or not; the view must
// show at least one unchecked choice.
void verifyIndicatorsVisible(QWidget *window)
{
    int checked = 0;
    int unchecked = 0;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const bool radio = qobject_cast<QRadioButton *>(button);
        if ((!radio && !qobject_cast<QCheckBox *>(button)) || !button->isVisible())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
        const double contrast = indicatorContrast(windowPicture(button), indicator);
        QVERIFY2(contrast > 0.08, qPrintable(QStringLiteral("%1 \"%2\" (%3) shows no indicator: %4")
                                                 .arg(QLatin1String(radio ? "radio button" : "check box"),
                                                      button->text(),
                                                      QLatin1String(button->isChecked() ? "checked" : "unchecked"))
                                                 .arg(contrast)));
        ++(button->isChecked() ? checked : unchecked);
    }
    QVERIFY2(unchecked > 0, "the view shows no unchecked choice to look at");
}

// Top-level windows lie wholly inside the screen's available area, frame included.
void verifyInsideScreen(const QWidget *window)
{
    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 leaves the screen %6x%7")
                            .arg(window->windowTitle())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
}

// Every tab of the bar has room for its title in bold, the way a selected tab draws it. A tab bar sizes each tab
// for its title in the bar's own font, plus the padding (10 pixels a side) and the close button: the bold title
// must fit in that.
void verifyTabTitlesFit(QTabBar *bar)
{
    QFont bold = bar->font();
    bold.setBold(true);
    for (int i = 0; i < bar->count(); ++i) {
        const QString title = bar->tabText(i);
        const int measured = bar->fontMetrics().horizontalAdvance(title);
        const int needed = QFontMetrics(bold).horizontalAdvance(title);
        int besides = 20;
        for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget *button = bar->tabButton(i, side))
                besides += button->width();
        }
        QVERIFY2(measured >= needed && bar->tabRect(i).width() >= needed + besides,
                 qPrintable(QStringLiteral("tab \"%1\" (%2 pixels wide) is measured for a title of %3 pixels; "
                                           "in bold it takes %4")
                                .arg(title)
                                .arg(bar->tabRect(i).width())
                                .arg(measured)
                                .arg(needed)));
    }
}

void dropFiles(QWidget *page, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    const QPoint pos(20, 20);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
}

AppInfo toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    return AppInfo();
}

} // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir work;

private slots:
    void initTestCase()
    {
        if (!onScreen)
            QSKIP("Xvfb is not installed (Debian package xvfb)");
        QVERIFY(work.isValid());
        setAppRootPath(work.path());
    }

    // The real program starts on the screen and draws its window; it makes its configuration on the way.
    void programStarts()
    {
        const QString program = work.filePath(QStringLiteral("program/Tabulon"));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("program"))));
        QVERIFY(QFile::copy(QStringLiteral(TABULON_PROGRAM), program));
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(TABULON_PROGRAM)));
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(program, QStringList());
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
        QElapsedTimer waited;
        waited.start();
        QImage image;
        int lit = 0;
        while (waited.elapsed() < 30000 && app.state() == QProcess::Running) {
            QTest::qWait(300);
            image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            lit = 0;
            for (int y = 0; y < image.height(); y += 4) {
                for (int x = 0; x < image.width(); x += 4)
                    lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
            }
            if (lit > image.width() * image.height() / 16 / 4)
                break;
        }
        photograph(QStringLiteral("program.png"));
        const bool running = app.state() == QProcess::Running;
        app.terminate();
        if (!app.waitForFinished(5000))
            app.kill();
        QVERIFY2(running, "the program ended before its window was drawn");
        QVERIFY2(lit > image.width() * image.height() / 16 / 4, "the program drew too little of the screen");
        QVERIFY(QFile::exists(work.filePath(QStringLiteral("program/config/config.ini"))));
    }

    void mainWindow()
    {
        AppWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        // Two start pages, the second one chosen: its title is drawn bold.
        for (const QString &name : {QStringLiteral("合并工作簿"), QStringLiteral("提取Word表格")}) {
            const QList<QTreeWidgetItem *> rows = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY2(!rows.isEmpty(), qPrintable(name));
            emit tree->itemClicked(rows.first(), 0);
        }
        QCOMPARE(tabs->count(), 3);
        photograph(QStringLiteral("main-window.png"));

        verifyTabTitlesFit(tabs->tabBar());
        // The welcome tab never closes, so it offers no close button; start pages do.
        QVERIFY(!tabs->tabBar()->tabButton(0, QTabBar::RightSide) && !tabs->tabBar()->tabButton(0, QTabBar::LeftSide));
        QVERIFY(tabs->tabBar()->tabButton(1, QTabBar::RightSide) || tabs->tabBar()->tabButton(1, QTabBar::LeftSide));
        verifyInsideScreen(&window);
    }

    void sheetTablePage()
    {
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
for name, sheets in (('一月.xlsx', 2), ('二月.xlsx', 1), ('三月.xlsx', 3)):
    wb = openpyxl.Workbook()
    for s in range(sheets):
        ws = wb.active if s == 0 else wb.create_sheet()
        ws.title = '分表%d' % (s + 1)
        for r in range(1, 6 + s):
            ws.append(['%s-%d-%d' % (name[:2], r, c) for c in range(1, 5)])
    wb.save(sys.argv[1] + '/' + name)
)"),
                       {work.path()});
        Q_UNUSED(made);

        AppWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QWidget> page = createToolPage(toolRecord(1));
        QVERIFY(page);
        placeToolPage(page, &window);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        auto *sheetPage = qobject_cast<ExcelBaseSheet *>(page.data());
        QVERIFY(sheetPage);
        dropFiles(sheetPage, {work.filePath(QStringLiteral("一月.xlsx")), work.filePath(QStringLiteral("二月.xlsx")),
                              work.filePath(QStringLiteral("三月.xlsx"))});
        QTRY_VERIFY_WITH_TIMEOUT(!sheetPage->isListInUse(), 30000);
        QTableWidget *table = sheetPage->m_tableWidget;
        QCOMPARE(table->rowCount(), 6);
        photograph(QStringLiteral("sheet-table.png"));

        verifyInsideScreen(page);
        // The row header looks like the column header: never a black bar.
        const QImage image = windowPicture(page);
        QHeaderView *rowHeader = table->verticalHeader();
        QHeaderView *columnHeader = table->horizontalHeader();
        QVERIFY(rowHeader->isVisible());
        const int last = table->rowCount() - 1;
        const QRect rows(0, 0, rowHeader->width(), rowHeader->sectionViewportPosition(last) + rowHeader->sectionSize(last));
        const QRect columns(0, 0, columnHeader->length(), columnHeader->height());
        const int rowShade = meanBrightness(image, inWindow(rowHeader->viewport(), rows));
        const int columnShade = meanBrightness(image, inWindow(columnHeader->viewport(), columns));
        QVERIFY2(rowShade > 120 && qAbs(rowShade - columnShade) < 40,
                 qPrintable(QStringLiteral("row header %1, column header %2").arg(rowShade).arg(columnShade)));
        delete page;
    }

    void namingDialog()
    {
        NameSetDialog dialog({NameType::FileName, NameType::SheetName, NameType::FileSheetName});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        photograph(QStringLiteral("naming-dialog.png"));
        verifyIndicatorsVisible(&dialog);
        verifyInsideScreen(&dialog);
    }

    void rangeDialogInBatch()
    {
        SheetInfo sheet;
        sheet.name = QStringLiteral("分表1");
        sheet.rowCount = sheet.lastRow = 120;
        sheet.colCount = sheet.lastCol = 8;
        SheetRangeDialog dialog(work.filePath(QStringLiteral("一月.xlsx")), sheet, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *batch = dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxMult"));
        verifyIndicatorsVisible(&dialog); // "批量设置" unchecked
        batch->click();
        QVERIFY(batch->isChecked());
        photograph(QStringLiteral("range-dialog-batch.png"));

        // Both hint lines are shown whole, inside the dialog.
        auto *hint = dialog.findChild<QLabel *>(QStringLiteral("stateLabel"));
        QCOMPARE(hint->text().count(QLatin1Char('\n')), 1);
        const QRect needed = hint->fontMetrics().boundingRect(hint->contentsRect(), int(hint->alignment()), hint->text());
        QVERIFY2(needed.height() <= hint->contentsRect().height(),
                 qPrintable(QStringLiteral("hint needs %1 pixels, has %2").arg(needed.height()).arg(hint->contentsRect().height())));
        QVERIFY(dialog.rect().contains(hint->geometry()));
        QStyleOptionButton option;
        option.initFrom(batch);
        QVERIFY(indicatorContrast(windowPicture(batch),
                                  batch->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, batch)) > 0.08);
        verifyInsideScreen(&dialog);
    }

    void environmentCheck()
    {
        CheckDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        photograph(QStringLiteral("environment-check.png"));
        verifyIndicatorsVisible(&dialog);
        verifyInsideScreen(&dialog);
    }

    // The import dialog of a user without a Desktop folder: it opens in the nearest folder that exists, with an
    // empty name field and the file names readable in full.
    void fileDialog()
    {
        const QString folder = work.filePath(QStringLiteral("导入"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList names{QStringLiteral("2024年第一季度各分公司销售汇总.xlsx"), QStringLiteral("分公司2.xlsx"),
                                QStringLiteral("分公司10.xlsx"), QStringLiteral("员工花名册（最新版）.csv")};
        for (const QString &name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<QFileDialog> dialog(Prompt::createFileDialog(
            nullptr, Prompt::Kind::OpenFiles, QStringLiteral("选择文件"), folder + QStringLiteral("/Desktop"),
            QStringLiteral("表格文件(*.xlsx *.xls *.csv)")));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QTreeView *>(QStringLiteral("treeView"))->model()->rowCount(
                                     dialog->findChild<QTreeView *>(QStringLiteral("treeView"))->rootIndex())
                                     == names.size(),
                                 10000);
        photograph(QStringLiteral("file-dialog.png"));

        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder).canonicalPath());
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QString());
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view->isVisible());
        // Every column shows its texts whole: names, sizes, kinds and dates.
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            for (int column = 0; column < view->header()->count(); ++column) {
                if (view->isColumnHidden(column))
                    continue;
                const QModelIndex index = view->model()->index(row, column, view->rootIndex());
                const QString text = index.data().toString();
                const int needed = view->fontMetrics().horizontalAdvance(text) + (column == 0 ? view->iconSize().width() + 8 : 4);
                QVERIFY2(view->columnWidth(column) >= needed,
                         qPrintable(QStringLiteral("\"%1\" needs %2 pixels, its column has %3")
                                        .arg(text)
                                        .arg(needed)
                                        .arg(view->columnWidth(column))));
            }
        }
        verifyInsideScreen(dialog.get());
    }
};

int main(int argc, char *argv[])
{
    onScreen = virtualScreen.start();
    if (onScreen) {
        qputenv("DISPLAY", QByteArray(":") + virtualScreen.display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    prepareApplication();
    int status = 0;
    {
        QApplication app(argc, argv);
        installQtTranslations(&app);
        app.setStyleSheet(readStyleSheet());
        TestScreenshot test;
        status = QTest::qExec(&test, argc, argv);
    }
    virtualScreen.stop();
    return status;
}

#include "tst_screenshot.moc"

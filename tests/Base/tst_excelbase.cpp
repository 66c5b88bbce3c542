// The page base: the two choice widgets, the help entries and the help page, the error box, the screen scale and
// the value types that travel in queued signals.
#include "Base/DirectType.h"
#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "workers/OperType.h"
#include "workers/RowTeam.h"

#include <QApplication>
#include <QDialog>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// The name set here is the text two tests expect back, as the page's window title and as the help
// dialog's title, so changing the default breaks both. The id, class name and group are not
// compared in these tests.
AppInfo toolInfo(const QString &name = QStringLiteral("合并工作簿"))
{
    AppInfo info;
    info.id = 1;
    info.className = QStringLiteral("UnionBook");
    info.name = name;
    info.group = QStringLiteral("合并");
    return info;
}

// Keeps the order of the entries, so a test can compare the number, the first title and the rest
// of the list separately.
QStringList titlesOf(const QList<AboutInfo> &entries)
{
    QStringList titles;
    for (const AboutInfo &entry : entries)
        titles.append(entry.title);
    return titles;
}

// Receives a queued RowTeam list and direction in its own thread, the way tool workers receive their options.
class OptionReceiver : public QObject
{
    Q_OBJECT
public:
    // The starting values (empty list, Top, Equal) all differ from what
    // registeredTypesCrossThreads sends, so finding the sent values here proves that the slot ran
    // with them.
    QList<RowTeam> runs;
    DirectType direct = DirectType::Top;
    OperType logic = OperType::Equal;
public slots:
    void receive(QList<RowTeam> &value, DirectType &where, OperType &how)
    {
        // In a queued call the references point to copies that Qt holds only for the length of the
        // call, so the values are stored in members. The list is stored first, which means a
        // reader that sees it cannot assume the other two have been set yet.
        runs = value;
        direct = where;
        logic = how;
    }
};

class OptionSender : public QObject
{
    Q_OBJECT
signals:
    void send(QList<RowTeam> &value, DirectType &where, OperType &how);
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. Tests that need a page build their own, so flags and help entries do not
// carry over from one to the next.
class TestExcelBase : public QObject
{
    Q_OBJECT

private slots:
    void newPageState()
    {
        ExcelBase page(toolInfo());
        QCOMPARE(page.windowTitle(), QStringLiteral("合并工作簿"));
        QVERIFY(page.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(page.acceptDrops());
        QVERIFY(!page.isCom);
        QVERIFY(!page.isCover);
        // Normal mode is index 1 and call mode index 0, so a new page does not stand on the first
        // entry of the box.
        QCOMPARE(page.comboBoxMode->currentText(), QStringLiteral("普通模式"));
        QCOMPARE(page.comboBoxMode->count(), 2);
        QCOMPARE(page.comboBoxMode->itemText(0), QStringLiteral("调用模式"));
        QCOMPARE(page.checkBoxCover->text(), QStringLiteral("覆盖原文件"));
        // The page is not shown in this test, so isVisible() would be false in any case;
        // isHidden() tells whether the widget itself was hidden.
        QVERIFY(page.comboBoxMode->isHidden());
        QVERIFY(page.checkBoxCover->isHidden());
    }

    void choiceWidgetsDriveTheFlags()
    {
        ExcelBase page(toolInfo());
        // A new page stands on normal mode, so this is a real change of the selection; choosing
        // the current entry again would emit no change signal. Index 1 below leads back to normal
        // mode.
        page.comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
        QVERIFY(page.isCom);
        page.comboBoxMode->setCurrentIndex(1);
        QVERIFY(!page.isCom);
        page.checkBoxCover->setChecked(true);
        QVERIFY(page.isCover);
        page.checkBoxCover->setChecked(false);
        QVERIFY(!page.isCover);
    }

    void dpiScaleTakesTheSmallerAxis_data()
    {
        QTest::addColumn<double>("dpiX");
        QTest::addColumn<double>("dpiY");
        QTest::addColumn<double>("scale");
        QTest::newRow("96") << 96.0 << 96.0 << 1.0;
        QTest::newRow("144") << 144.0 << 144.0 << 1.5;
        // The scale is the smaller dpi divided by 96: here min(120, 144) / 96 = 1.25, and in the
        // next row min(192, 96) / 96 = 1.0.
        QTest::newRow("x smaller") << 120.0 << 144.0 << 1.25;
        QTest::newRow("y smaller") << 192.0 << 96.0 << 1.0;
    }
    void dpiScaleTakesTheSmallerAxis()
    {
        QFETCH(double, dpiX);
        QFETCH(double, dpiY);
        QFETCH(double, scale);
        QCOMPARE(dpiScale(dpiX, dpiY), scale);
        // Without arguments the result depends on the screen the test runs on, so only its sign
        // can be checked.
        QVERIFY(dpiScale() > 0.0);
    }

    void programWideValues()
    {
        QCOMPARE(linkStyle, QStringLiteral("* { background:transparent; color: blue; border: none; }"));
        QCOMPARE(desktopPath, qEnvironmentVariable("HOME") + QStringLiteral("/Desktop"));
    }

    // Which base help entries appear, by the state of the mode box.
    void baseHelpEntries_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("entries");
        // The three call mode entries need a box that is shown and either enabled or locked to
        // call mode. Here the box is on call mode but hidden, so only the video entry remains.
        QTest::newRow("hidden box") << false << true << QStringLiteral("调用模式") << 1;
        QTest::newRow("shown, enabled") << true << true << QStringLiteral("普通模式") << 4;
        QTest::newRow("locked to normal") << true << false << QStringLiteral("普通模式") << 1;
        QTest::newRow("locked to call") << true << false << QStringLiteral("调用模式") << 4;
    }
    void baseHelpEntries()
    {
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        QFETCH(QString, mode);
        QFETCH(int, entries);
        ExcelBase page(toolInfo());
        page.comboBoxMode->setCurrentText(mode);
        page.comboBoxMode->setVisible(shown);
        page.comboBoxMode->setEnabled(enabled);
        page.getAboutList();
        const QStringList titles = titlesOf(page.aboutList);
        // A failed QCOMPARE leaves the test function, so the first() and at() calls that follow
        // are not reached with a list of the wrong size.
        QCOMPARE(titles.size(), entries);
        QCOMPARE(titles.first(), QStringLiteral("B站演示视频地址"));
        if (entries == 4) {
            QCOMPARE(titles.mid(1), QStringList({QStringLiteral("调用模式报错：提示未安装办公软件？打开工作簿失败？"),
                                                 QStringLiteral("Office 2007下载地址"),
                                                 QStringLiteral("WPS 官方下载地址")}));
            const QStringList lines = page.aboutList.at(1).lines;
            // One line for the cause plus seven numbered steps, so step n sits at index n and the
            // loop can use its counter both as index and as expected prefix.
            QCOMPARE(lines.size(), 8);
            QVERIFY(lines.first().startsWith(QStringLiteral("出错原因：")));
            for (int number = 1; number <= 7; ++number)
                QVERIFY(lines.at(number).startsWith(QStringLiteral("%1：").arg(number)));
        }
        for (const AboutInfo &entry : page.aboutList) {
            for (const QString &line : entry.lines) {
                // Only lines starting with "http" are checked, the same ones the help page turns
                // into links; an explanatory text may contain these words.
                if (line.startsWith(QLatin1String("http")))
                    QVERIFY2(!line.contains(QLatin1String("pwd")) && !line.contains(QLatin1String("password")),
                             qPrintable(line));
            }
        }
    }

    // Only a line that begins with "http" becomes a link; texts are never markup.
    void helpPageLinks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("link");
        QTest::newRow("address") << QStringLiteral("https://tabulon.example/a?b=1") << true;
        QTest::newRow("http later") << QStringLiteral("see https://tabulon.example") << false;
        QTest::newRow("capital") << QStringLiteral("Http://tabulon.example") << false;
        QTest::newRow("markup") << QStringLiteral("<b>粗体</b>") << false;
    }
    void helpPageLinks()
    {
        QFETCH(QString, line);
        QFETCH(bool, link);
        ExcelBase page(toolInfo());
        page.aboutList.append({QStringLiteral("问题 <i>一</i>"), {line}});
        QTextBrowser browser;
        // The browser parses the page as a user would see it: a tag left unescaped would be taken
        // as formatting and be missing from the plain text, so finding "<b>粗体</b>" there proves
        // the escaping.
        browser.setHtml(page.aboutHtml());
        QVERIFY(browser.toPlainText().contains(QStringLiteral("问题 <i>一</i>")));
        QVERIFY(browser.toPlainText().contains(line));
        const QString anchor = QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a>").arg(line.toHtmlEscaped());
        // Compared with the flag rather than just verified, so the rows that must not give a link
        // are checked as well.
        QCOMPARE(page.aboutHtml().contains(anchor), link);
    }

    void helpDialogShowsTheEntries()
    {
        auto *page = new ExcelBase(toolInfo());
        page->aboutList.append({QStringLiteral("第一问"), {QStringLiteral("答案")}});
        QString title;
        QString text;
        // Must be queued before the slot is called, because the call blocks in the dialog's event
        // loop, where this timer fires. The texts are copied out first, then closing the dialog
        // lets the slot return.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            text = dialog->findChild<QTextBrowser *>()->toPlainText();
            dialog->close();
        });
        page->slotOnPushButtonAboutClicked();
        QCOMPARE(title, QStringLiteral("合并工作簿"));
        // The header names only the picture the page shows, and says what it is: the program's logo, no code
        // to scan.
        QVERIFY(text.contains(QStringLiteral("下方是本程序的标志，操作步骤及选项介绍见下文")));
        QVERIFY(!text.contains(QStringLiteral("二维码")));
        QVERIFY(!text.contains(QStringLiteral("左侧")) && !text.contains(QStringLiteral("右侧")));
        QVERIFY(text.indexOf(QStringLiteral("第一问")) < text.indexOf(QStringLiteral("答案")));
        // Only the dialog was closed, not the page, so WA_DeleteOnClose has not freed it.
        delete page;
    }

    void emptyHelpListShowsOnlyTheHeader()
    {
        // getAboutList() is not called, so the list is still empty and the two non-empty lines
        // counted below come from the header alone.
        ExcelBase page(toolInfo());
        QTextBrowser browser;
        browser.setHtml(page.aboutHtml());
        QCOMPARE(browser.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    }

    void excelErrorBox()
    {
        Prompt::Script script;
        ExcelBase page(toolInfo());
        page.slotToShowExcelError(QStringLiteral("打不开 <a.xlsx>"));
        QCOMPARE(script.requests().size(), 1);
        const Prompt::Request request = script.requests().first();
        QCOMPARE(request.kind, Prompt::Kind::Warning);
        QCOMPARE(request.title, QStringLiteral("提示"));
        // The slot puts its own heading line before the message, and the angle brackets must reach
        // the box unchanged.
        QCOMPARE(request.text, QStringLiteral("错误消息：\n打不开 <a.xlsx>"));
    }

    // Signals declared with reference parameters queue across threads once the page base has registered the names.
    void registeredTypesCrossThreads()
    {
        ExcelBase page(toolInfo());
        for (const char *name : {"QStringList &", "QList<int> *", "QList<QVariantList> &", "DirectType",
                                 "DirectType &", "OperType &", "RowTeam &", "QList<RowTeam> &"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

        QThread thread;
        OptionReceiver receiver;
        receiver.moveToThread(&thread);
        OptionSender sender;
        connect(&sender, &OptionSender::send, &receiver, &OptionReceiver::receive, Qt::QueuedConnection);
        thread.start();
        QList<RowTeam> runs{RowTeam(2, 5)};
        DirectType where = DirectType::Right;
        OperType how = OperType::Contains;
        // The arguments are copied when the signal is emitted; Qt finds their types by the
        // registered names, and without them the call would not be queued.
        emit sender.send(runs, where, how);
        QTRY_COMPARE(receiver.runs, runs);
        thread.quit();
        // The list may be seen before the slot has stored the other two values, so they are read
        // only after the thread has ended. A QThread must also not be destroyed while it runs.
        thread.wait();
        QCOMPARE(receiver.direct, DirectType::Right);
        QCOMPARE(receiver.logic, OperType::Contains);
        // Fixes the numeric values, so inserting or reordering enumerators shows up here.
        QCOMPARE(int(DirectType::Top), 1);
        QCOMPARE(int(DirectType::Right), 4);
    }
};

// Creates the QApplication that the widgets in these tests need. The moc include after it is
// required because the classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestExcelBase)
#include "tst_excelbase.moc"

// The information pages: fixed-size dialogs over an HTML resource whose links go to the desktop's handler.
#include "app/InfoPages.h"

#include <QDesktopServices>
#include <QDialog>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

// Builds the pages with createInfoDialog and checks title, size, window buttons and text, then
// what happens with a missing resource and with a clicked link. For the link, file addresses are
// routed through QDesktopServices to a UrlCatcher, findFirstLink supplies a point inside a link,
// and a mouse click there must reach the catcher while the page stays as it was. Registering
// InfoPage as a metatype is what lets whole pages travel as a test data column, so it has to
// precede the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(InfoPage)

// Stands in for the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Has to be a slot with this signature, because QDesktopServices invokes it by its name.
    void openUrl(const QUrl &url) { opened.append(url); }
};

namespace {

// The first link of the document and where it stands in the browser's viewport.
bool findFirstLink(QTextBrowser *browser, QString *href, QPoint *where)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Links of one or two characters are passed over, so the click point taken from the
            // middle has link text on both sides.
            if (fragment.charFormat().isAnchor() && fragment.length() > 2) {
                QTextCursor cursor(browser->document());
                // Takes the middle of the link: a fragment at position 10 with length 8 puts the
                // cursor at 14.
                cursor.setPosition(fragment.position() + fragment.length() / 2);
                *href = fragment.charFormat().anchorHref();
                *where = browser->cursorRect(cursor).center();
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestInfoPages : public QObject
{
    Q_OBJECT

private slots:
    void pages_data()
    {
        QTest::addColumn<InfoPage>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("mustSay");
        QTest::newRow("download") << InfoPage::download() << "下载地址" << QSize(640, 420) << "./tabulon.sh run";
        QTest::newRow("questions") << InfoPage::help() << "常见问题" << QSize(640, 480)
                                   << "界面布局异常，主界面字体小到无法看清";
        QTest::newRow("licences") << InfoPage::license() << "使用开源库声明" << QSize(640, 480)
                                  << "GNU LESSER GENERAL PUBLIC LICENSE";
    }

    void pages()
    {
        QFETCH(InfoPage, page);
        // Owns the dialog created below and deletes it at the end of the slot, so no explicit
        // delete is needed.
        QWidget parent;
        QDialog *dialog = createInfoDialog(page, &parent);
        QCOMPARE(dialog->parentWidget(), &parent);
        QTEST(dialog->windowTitle(), "title");
        QFETCH(QSize, size);
        // Equal minimum and maximum sizes are what make the dialog impossible to resize.
        QCOMPARE(dialog->minimumSize(), size);
        QCOMPARE(dialog->maximumSize(), size);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        auto *browser = dialog->findChild<QTextBrowser *>();
        QVERIFY(browser);
        QFETCH(QString, mustSay);
        QVERIFY2(browser->toPlainText().contains(mustSay), qPrintable(mustSay));
    }

    void unreadableResourceGivesEmptyPage()
    {
        QWidget parent;
        QDialog *dialog = createInfoDialog({QStringLiteral("x"), QSize(300, 200), QStringLiteral(":/html/none.html")},
                                           &parent);
        QVERIFY(dialog->findChild<QTextBrowser *>()->toPlainText().isEmpty());
    }

    void linkGoesToDesktopAndPageStays()
    {
        UrlCatcher catcher;
        // Registered per scheme: just file links reach the catcher, so the first link of this page
        // must be one.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
        QWidget parent;
        QDialog *dialog = createInfoDialog(InfoPage::license(), &parent);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *browser = dialog->findChild<QTextBrowser *>();
        QString href;
        QPoint where;
        QVERIFY(findFirstLink(browser, &href, &where));
        // Markup and scroll position are recorded before the click, so the comparisons afterwards
        // would reveal any navigation or jump.
        const QString before = browser->toHtml();
        const int scroll = browser->verticalScrollBar()->value();

        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, where);

        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(href)});
        // Following a link inside the browser would set its source; an empty one shows that the
        // click was only passed on.
        QVERIFY(browser->source().isEmpty());
        QCOMPARE(browser->toHtml(), before);
        QCOMPARE(browser->verticalScrollBar()->value(), scroll);
        // The catcher is a local object, so its registration is withdrawn before it goes out of
        // scope.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
};


QTEST_MAIN(TestInfoPages)
#include "tst_infopages.moc"

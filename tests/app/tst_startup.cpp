// Start-up: the style sheet's colours and images, and Qt's Chinese translations.
#include "app/Startup.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

// Checks the start-up helpers directly, with no window shown. Colour substitution is driven by a
// table of input and expected text, while the real style sheet is read from the compiled-in
// resources and its pictures are loaded one by one. The translation check compares the same lookup
// before and after installing, so it needs an application that has no Chinese translator yet.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void coloursReplaced_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("expected");
        // A name counts only up to its closing brace: {gradual-color-1} must not be taken for
        // {gradual-color} with "-1" left over. The plain name gives a gradient running from the
        // "-1" value, #EDEDED, to the "-2" value, #D7D7D7.
        QTest::newRow("similar names keep their own values")
            << "a{x:{gradual-color-1};y:{gradual-color};z:{gradual-color-2}}"
            << "a{x:#EDEDED;y:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EDEDED, stop:1.0 #D7D7D7);z:#D7D7D7}";
        QTest::newRow("every occurrence") << "{border-color}{font-color}{border-color} {border-color}"
                                          << "#888888black#888888 #888888";
        QTest::newRow("splitter directions")
            << "{Splitter-Color-Hor}|{Splitter-Color-Ver}"
            << "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #D7D7D7, stop:0.5 #C4C4C4, stop:1.0 #D7D7D7)|"
               "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #D7D7D7, stop:0.5 #C4C4C4, stop:1.0 #D7D7D7)";
        // Names in the wrong case are not placeholders, so the text comes back unchanged, braces
        // included.
        QTest::newRow("case-sensitive") << "{Border-Color}{splitter-color-hor}" << "{Border-Color}{splitter-color-hor}";
        QTest::newRow("no placeholders") << "QLabel { color: red; }" << "QLabel { color: red; }";
        QTest::newRow("all the rest")
            << "{background-color} {hover-color} {press-color} {space-color} {bright-color} {button-color}"
            << "white #F2F2F2 #00A289 #DEDEDE "
               "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #00ADF3, stop:1.0 #00E37C) "
               "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EBEBEB, stop:1.0 #CFCFCF)";
    }

    void coloursReplaced()
    {
        QFETCH(QString, style);
        QTEST(applyStyleColours(style), "expected");
    }

    void styleSheetResourceIsComplete()
    {
        const QString style = readStyleSheet();
        // An empty text would pass the placeholder check below, so the size is tested first.
        QVERIFY(style.size() > 5000);
        // Every placeholder the sheet holds has a colour.
        QVERIFY2(!style.contains(QRegularExpression(QStringLiteral("\\{[A-Za-z-]+\\}"))), "placeholder left");
        // Every picture it names is a resource, except the one state that deliberately has none.
        const QRegularExpression url(QStringLiteral("url\\((:/[^)]+)\\)"));
        int pictures = 0;
        for (auto match = url.globalMatch(style); match.hasNext();) {
            const QString path = match.next().captured(1);
            if (path == QLatin1String(":/images/checkbox_indeterminate_pressed.png"))
                continue;
            // QImage is null both when the resource is absent and when its data cannot be decoded.
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            ++pictures;
        }
        // Without this count, a pattern that matched nothing would let the loop pass without
        // testing a picture.
        QVERIFY(pictures > 20);
        // Qt accepts it: a parse error would leave widgets unstyled with only a warning.
        QWidget widget;
        widget.setStyleSheet(style);
        widget.ensurePolished();
    }

    void missingStyleSheetGivesEmptyText()
    {
        // QString's comparison treats null and empty as equal, so either result passes.
        QCOMPARE(readStyleSheet(QStringLiteral(":/no/such.qss")), QString());
    }

    void chineseTranslationsInstalled()
    {
        QVERIFY(QFile::exists(QStringLiteral(":/translations/qt_zh_CN.qm")));
        QVERIFY(QFile::exists(QStringLiteral(":/translations/qtbase_zh_CN.qm")));
        // With no translator, translate() returns its source text; this shows that the Chinese
        // result below comes from the install call.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        installQtTranslations(QCoreApplication::instance());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

// The CSV settings box: what a form reads back after the user or the program picks a codec and a separator.
#include "widgets/CsvGroupBox.h"

#include <QRadioButton>
#include <QtTest>

namespace {

// Drives the CSV settings box both ways, by mouse clicks on its radio buttons and by
// setCodecAndSeparator, and compares what codecName and separator then return. Buttons are found
// by their visible text, so the labels in the data rows must match the widget's exactly. The
// data-driven tests first move the box to a known state other than its defaults, which makes a
// choice that was ignored show up as a wrong value.
QRadioButton *buttonWithText(QWidget &box, const QString &text)
{
    for (QRadioButton *button : box.findChildren<QRadioButton *>()) {
        if (button->text() == text)
            return button;
    }
    // Callers use the result without a check, so a label that no button carries breaks the test at
    // that point.
    return nullptr;
}

} // namespace

class TestCsvGroupBox : public QObject
{
    Q_OBJECT

private slots:
    void newBoxGivesDefaults()
    {
        CsvGroupBox box;
        QCOMPARE(box.codecName(), QStringLiteral("GBK"));
        QCOMPARE(box.separator(), QStringLiteral(","));
        QCOMPARE(buttonWithText(box, QStringLiteral("UTF-16LE"))->toolTip(),
                 QStringLiteral("UTF-16 国际标准字符集，小端字节序"));
        // The label names the separator in words, while the tooltip shows the character itself.
        QCOMPARE(buttonWithText(box, QStringLiteral("竖线"))->toolTip(), QStringLiteral("|"));
    }

    void userClicks_data()
    {
        // The button columns hold labels to click and the other two hold the values expected back;
        // they differ for separators, where "制表符" must yield a real tab character.
        QTest::addColumn<QString>("codecButton");
        QTest::addColumn<QString>("separatorButton");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("separator");
        QTest::newRow("utf-8 tab") << "UTF-8" << "制表符" << "UTF-8" << "\t";
        QTest::newRow("big5 semicolon") << "Big5" << "分号" << "Big5" << ";";
        QTest::newRow("utf-16be space") << "UTF-16BE" << "空格" << "UTF-16BE" << " ";
        QTest::newRow("gbk bar") << "GBK" << "竖线" << "GBK" << "|";
    }

    void userClicks()
    {
        QFETCH(QString, codecButton);
        QFETCH(QString, separatorButton);
        QFETCH(QString, codec);
        QFETCH(QString, separator);
        CsvGroupBox box;
        box.show();
        // Starting from UTF-8 and ";" matters for the "gbk bar" row: GBK is also the default, so
        // without this step the row would pass even if the click on GBK did nothing. The rows that
        // pick UTF-8 or ";" again show that clicking a chosen button leaves it chosen.
        QTest::mouseClick(buttonWithText(box, QStringLiteral("UTF-8")), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(box, QStringLiteral("分号")), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(box, codecButton), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(box, separatorButton), Qt::LeftButton);
        // Both values are read after the last click, so choosing a separator must not disturb the
        // codec chosen before it.
        QCOMPARE(box.codecName(), codec);
        QCOMPARE(box.separator(), separator);
    }

    void setCodecAndSeparator_data()
    {
        QTest::addColumn<QString>("codecIn");
        QTest::addColumn<QString>("separatorIn");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("separator");
        // The box starts from UTF-16BE and ";" so that "unchanged" is visible.
        QTest::newRow("utf-8 in lower case") << "utf-8" << "," << "UTF-8" << ",";
        QTest::newRow("utf-16le in lower case") << "utf-16le" << ";" << "UTF-16LE" << ";";
        QTest::newRow("big5 in lower case does not match") << "big5" << ";" << "UTF-16BE" << ";";
        QTest::newRow("Big5 exactly") << "Big5" << ";" << "Big5" << ";";
        QTest::newRow("tab character") << "GBK" << "\t" << "GBK" << "\t";
        // Codec and separator are matched independently: here GBK is taken while the unmatched
        // "TAB" leaves ";" in place. The next row is the reverse, keeping UTF-16BE but taking "|".
        QTest::newRow("the word TAB does not match") << "GBK" << "TAB" << "GBK" << ";";
        QTest::newRow("unknown codec") << "latin1" << "|" << "UTF-16BE" << "|";
    }

    void setCodecAndSeparator()
    {
        QFETCH(QString, codecIn);
        QFETCH(QString, separatorIn);
        QFETCH(QString, codec);
        QFETCH(QString, separator);
        CsvGroupBox box;
        box.setCodecAndSeparator(QStringLiteral("UTF-16BE"), QStringLiteral(";"));
        // An argument that matches no button must leave the choice made by the first call, rather
        // than clear it or return to the default.
        box.setCodecAndSeparator(codecIn, separatorIn);
        QCOMPARE(box.codecName(), codec);
        QCOMPARE(box.separator(), separator);
    }
};

QTEST_MAIN(TestCsvGroupBox)
#include "tst_csvgroupbox.moc"

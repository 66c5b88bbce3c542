// The date delegate of the table views: the texts of dates and times, and the standard look of everything else.
#include "widgets/DateTimeDelegate.h"

#include <GridStore.h>

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Tests the delegate at two levels: the text that displayText gives for a value, and the pixels
// that paint puts on an off-screen image. A null text means that the delegate has nothing special
// to show, and such cells must look exactly as QItemDelegate paints them. Because paintCell fixes
// the font, palette, state and size, two images can be compared as a whole, either between
// delegates or between two cells of one delegate.
QImage paintCell(const QAbstractItemDelegate &delegate, const QModelIndex &index, const QSize &size = QSize(120, 30))
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; the white fill gives the tests a known ground to
    // compare against.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // The cell covers the whole image, so pixel coordinates in the tests are also coordinates
    // within the cell.
    option.rect = image.rect();
    option.font = QFont();
    option.palette = QPalette();
    // Enabled but neither selected nor focused, so no highlight or focus frame covers the cell's
    // own background.
    option.state = QStyle::State_Enabled;
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

} // namespace

class TestDateTimeDelegate : public QObject
{
    Q_OBJECT

private slots:
    void displayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const QDate day(2024, 3, 9);
        QTest::newRow("midnight shows the date") << QVariant(QDateTime(day, QTime(0, 0))) << "2024-03-09";
        // Seconds are rounded near their end, not cut: 12:30:05.950 becomes 12:30:06, while .899
        // in the next row stays at 05.
        QTest::newRow("late milliseconds round up")
            << QVariant(QDateTime(day, QTime(12, 30, 5, 950))) << "2024-03-09 12:30:06";
        QTest::newRow("early milliseconds stay") << QVariant(QDateTime(day, QTime(12, 30, 5, 899)))
                                                 << "2024-03-09 12:30:05";
        // Rounding carries into the next day, from 23:59:59.950 on the 9th to 00:00:00 on the
        // 10th. The time stays visible because the stored value was not midnight, unlike the first
        // row, whose time is exactly 00:00 and is left out.
        QTest::newRow("rounding past midnight keeps the time")
            << QVariant(QDateTime(day, QTime(23, 59, 59, 950))) << "2024-03-10 00:00:00";
        // A date-time on 1900-01-01 counts as a bare time, so its date is not shown.
        QTest::newRow("time-only date-time") << QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 15))) << "08:15:00";
        QTest::newRow("time") << QVariant(QTime(7, 5, 3)) << "07:05:03";
        QTest::newRow("date") << QVariant(day) << "2024-03-09";
        // Long whole numbers are written out digit by digit, with no exponent or grouping. The two
        // "standard" rows at the end mark the limits: 12345 is too short for this, and
        // 13912345678.5 has a fraction.
        QTest::newRow("phone number stored as a number") << QVariant(13912345678.0) << "13912345678";
        QTest::newRow("negative whole number") << QVariant(-123456789012.0) << "-123456789012";
        QTest::newRow("true as the sheet writes it") << QVariant(true) << "TRUE";
        QTest::newRow("false as the sheet writes it") << QVariant(false) << "FALSE";
        QTest::newRow("short number: standard") << QVariant(12345.0) << QString();
        QTest::newRow("fraction: standard") << QVariant(13912345678.5) << QString();
    }

    void displayText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // QCOMPARE treats a null and an empty QString as equal, so the "standard" rows only show
        // that there is no text; otherValuesPaintAsStandard checks for null itself.
        QCOMPARE(DateTimeDelegate::displayText(value), text);
    }

    void otherValuesPaintAsStandard_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("number") << QVariant(12.5);
        QTest::newRow("text") << QVariant(QStringLiteral("文字"));
        QTest::newRow("empty") << QVariant();
    }

    void otherValuesPaintAsStandard()
    {
        QFETCH(QVariant, value);
        GridStore model;
        model.setColumnCount(1);
        model.setRowCount(1);
        model.setData(0, 0, value);
        // Null is what separates "paint as standard" from a value whose text is merely empty, so
        // it is checked before the images are compared.
        QVERIFY(DateTimeDelegate::displayText(value).isNull());
        const DateTimeDelegate delegate;
        const QItemDelegate standard;
        QCOMPARE(paintCell(delegate, model.index(0, 0)), paintCell(standard, model.index(0, 0)));
    }

    void dateCellsKeepTheirGround()
    {
        GridStore model;
        model.setColumnCount(2);
        model.setRowCount(1);
        model.setData(0, 0, QDate(2024, 3, 9));
        model.setData(0, 1, QDate(2024, 3, 9));
        model.setData(0, 1, QBrush(Qt::yellow), Qt::BackgroundRole);
        const DateTimeDelegate delegate;

        // A cell without a background keeps the white ground; one with a background is filled with it.
        const QImage plain = paintCell(delegate, model.index(0, 0));
        // A pixel next to the corner lies clear of the text, so it shows the ground alone.
        QCOMPARE(plain.pixelColor(1, 1), QColor(Qt::white));
        const QImage yellow = paintCell(delegate, model.index(0, 1));
        QCOMPARE(yellow.pixelColor(1, 1), QColor(Qt::yellow));
        // Some text is drawn in the middle.
        bool inked = false;
        // The scan runs along the middle line of the 30-pixel-high cell, from x = 30 to 89, and
        // stops at the first pixel that is not white. It proves that something was drawn without
        // depending on the font.
        for (int x = 30; x < 90 && !inked; ++x)
            inked = plain.pixelColor(x, 15) != QColor(Qt::white);
        QVERIFY(inked);
    }

    // A date cell is drawn where the same text of another cell of its row would be: with the cell's alignment
    // (bottom in a sheet's row), within the cell.
    void dateCellsAlignLikeTheirRow_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QSize>("size");
        // At 60 pixels the cell is much taller than a line of text, so a wrong vertical alignment
        // moves the text visibly and the images differ.
        QTest::newRow("bottom, left") << int(Qt::AlignBottom | Qt::AlignLeft) << QSize(200, 60);
        QTest::newRow("centred") << int(Qt::AlignCenter) << QSize(200, 60);
    }

    void dateCellsAlignLikeTheirRow()
    {
        QFETCH(int, alignment);
        QFETCH(QSize, size);
        GridStore model;
        model.setColumnCount(2);
        model.setRowCount(1);
        model.setData(0, 0, QDateTime(QDate(2023, 8, 8), QTime(14, 30)));
        // This is the very text that the date-time in column 0 must be shown as, stored as a plain
        // string. With equal text and alignment, any difference between the images comes from how
        // dates are drawn.
        model.setData(0, 1, QStringLiteral("2023-08-08 14:30:00"));
        for (int column = 0; column < 2; ++column)
            model.setData(0, column, alignment, Qt::TextAlignmentRole);
        const DateTimeDelegate delegate;
        QCOMPARE(paintCell(delegate, model.index(0, 0), size), paintCell(delegate, model.index(0, 1), size));
        // Equal hints also keep a column fitted to its contents equally wide for dates and for
        // their texts.
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)).width(),
                 delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 1)).width());
    }
};

QTEST_MAIN(TestDateTimeDelegate)
#include "tst_datetimedelegate.moc"

// The page-setup record's defaults and copies, and the paper table.
#include "tools/print/PrintInfo.h"

#include <QtTest>

// Pins the default values of the page setup records and the small paper table looked up by code.
// The two tests are independent and need no office program, since they work on plain records and
// lookup functions. Several fields are variants, so the type they hold is checked along with the
// value.
class PrintInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndCopies()
    {
        const XlsxPrint::PageInfo info;
        // Code 9 is the one that papers() resolves to A4.
        QCOMPARE(info.paperSize, 9);
        QCOMPARE(info.orientation, 1);
        QCOMPARE(info.fitToPagesWide.userType(), int(QMetaType::Int));
        QCOMPARE(info.fitToPagesWide.toInt(), 1);
        // The type is checked too, because a variant holding false would also convert to 0.
        QCOMPARE(info.fitToPagesTall.userType(), int(QMetaType::Int));
        QCOMPARE(info.fitToPagesTall.toInt(), 0);
        // An invalid variant means no zoom is set, which differs from a zoom of 0.
        QVERIFY(!info.zoom.isValid());
        QCOMPARE(info.printQuality, QVariant(600));
        // Doubles are compared with a relative tolerance here, so the product, about 54.14, need
        // not match to the last bit.
        QCOMPARE(info.topMargin, 1.91 * 28.346455);
        QCOMPARE(info.bottomMargin, 1.91 * 28.346455);
        QCOMPARE(info.leftMargin, 1.78 * 28.346455);
        QCOMPARE(info.rightMargin, 1.78 * 28.346455);
        QCOMPARE(info.headerMargin, 0.76 * 28.346455);
        QCOMPARE(info.footerMargin, 0.76 * 28.346455);
        QVERIFY(info.scaleWithDocHeaderFooter && info.alignMarginsHeaderFooter);
        QVERIFY(!info.centerHorizontally && !info.centerVertically && !info.printGridlines && !info.printHeadings);
        QVERIFY(info.leftHeader.isEmpty() && info.rightFooter.isEmpty() && info.printArea.isEmpty());

        XlsxPrint::PageInfo changed;
        // Assigning a bool replaces the default integer 0 and changes the held type to Bool; the
        // copy must keep that type rather than fall back to a number.
        changed.fitToPagesTall = false;
        const XlsxPrint::PageInfo copy = changed;
        QCOMPARE(copy.fitToPagesTall.userType(), int(QMetaType::Bool));
        QCOMPARE(copy.fitToPagesTall.toBool(), false);
        QVERIFY(!copy.zoom.isValid());

        // Registration comes before the lookups by name, which find only registered types.
        XlsxPrint::registerPrintTypes();
        QVERIFY(QMetaType::type("XlsxPrint::PageInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("XlsxPrint::PageMoreInfo") != QMetaType::UnknownType);

        // The options beyond PageSetup: only the orientation is decided by default.
        const XlsxPrint::PageMoreInfo more;
        QVERIFY(more.autoOrientation);
        QVERIFY(!more.autoRowHeight && !more.wrapText && !more.setLeftHeader && !more.setRightFooter
                && !more.setTitleRows && !more.setTitleColumns);
        QCOMPARE(more.rowHeight + more.bottomLimit + more.rightLimit, 0);
        QVERIFY(more.columnWidths.isEmpty());
    }

    void papers()
    {
        QCOMPARE(XlsxPrint::paperList().size(), 3);
        const XlsxPrint::PaperInfo *a4 = XlsxPrint::paperByCode(9);
        // Stops the test on a null result before the pointer is dereferenced.
        QVERIFY(a4);
        QCOMPARE(a4->name, QStringLiteral("A4"));
        QCOMPARE(a4->widthCm, 21.0);
        QCOMPARE(a4->heightCm, 29.7);
        QCOMPARE(XlsxPrint::paperByCode(8)->name, QStringLiteral("A3"));
        QCOMPARE(XlsxPrint::paperByCode(11)->name, QStringLiteral("A5"));
        // A code outside the table yields null, so callers have to check the pointer before using
        // it.
        QVERIFY(!XlsxPrint::paperByCode(1));
    }
};

QTEST_MAIN(PrintInfoTest)
#include "tst_printinfo.moc"

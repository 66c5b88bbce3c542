// The engine's known functions against the results the suites document for them.
#include <QAxObject>
#include <officetestseam.h>

#include <QtTest>

class TestOfficeFormulas : public QObject
{
    Q_OBJECT

private slots:
    void init() { Office::TestSeam::reset(); }

    void knownFunctions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QVariant>("value");
        const auto text = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };
        // TRIM removes spaces only: line breaks, tabs and no-break spaces stay.
        QTest::newRow("TRIM spaces") << "=TRIM(\"  a   b  \")" << text("a b");
        QTest::newRow("TRIM keeps tabs") << "=TRIM(B1)" << text("a\tb c\nd");
        // Lengths count UTF-16 code units: a character beyond the BMP counts two.
        QTest::newRow("LEN emoji") << "=LEN(\"a😀\")" << QVariant(3.0);
        QTest::newRow("LEFT") << "=LEFT(\"abc\",2)" << text("ab");
        QTest::newRow("LEFT longer than text") << "=LEFT(\"abc\",10)" << text("abc");
        QTest::newRow("LEFT negative") << "=LEFT(\"abc\",-1)" << text("#VALUE!");
        QTest::newRow("RIGHT negative") << "=RIGHT(\"abc\",-1)" << text("#VALUE!");
        QTest::newRow("RIGHT emoji") << "=RIGHT(\"a😀\",2)" << text("😀");
        QTest::newRow("MID") << "=MID(\"abcdef\",2,3)" << text("bcd");
        QTest::newRow("MID past the end") << "=MID(\"abc\",5,2)" << text("");
        QTest::newRow("MID huge count") << "=MID(\"abc\",2,1E+300)" << text("bc");
        QTest::newRow("MID start 0") << "=MID(\"abc\",0,1)" << text("#VALUE!");
        // ROUND halves away from zero, on the number as written.
        QTest::newRow("ROUND 2.675") << "=ROUND(2.675,2)" << QVariant(2.68);
        QTest::newRow("ROUND -2.675") << "=ROUND(-2.675,2)" << QVariant(-2.68);
        QTest::newRow("ROUND -2.5") << "=ROUND(-2.5,0)" << QVariant(-3.0);
        QTest::newRow("ROUND 0.5") << "=ROUND(0.5,0)" << QVariant(1.0);
        QTest::newRow("ROUND 1.005") << "=ROUND(1.005,2)" << QVariant(1.01);
        QTest::newRow("ROUND to tens") << "=ROUND(25,-1)" << QVariant(30.0);
        QTest::newRow("ROUND to hundreds") << "=ROUND(1234.5678,-2)" << QVariant(1200.0);
        QTest::newRow("ROUND small to zero") << "=ROUND(-0.4,0)" << QVariant(0.0);
        QTest::newRow("ROUNDUP away from zero") << "=ROUNDUP(-3.14159,1)" << QVariant(-3.2);
        QTest::newRow("ROUNDUP exact") << "=ROUNDUP(0.1+0.2,1)" << QVariant(0.3);
        QTest::newRow("ROUNDUP tiny") << "=ROUNDUP(0.001,1)" << QVariant(0.1);
        QTest::newRow("ROUNDDOWN toward zero") << "=ROUNDDOWN(-3.14159,1)" << QVariant(-3.1);
        // INT rounds down, MOD takes the divisor's sign.
        QTest::newRow("INT negative") << "=INT(-2.5)" << QVariant(-3.0);
        QTest::newRow("INT small negative") << "=INT(-0.1)" << QVariant(-1.0);
        QTest::newRow("INT positive") << "=INT(2.9)" << QVariant(2.0);
        QTest::newRow("MOD negative dividend") << "=MOD(-3,2)" << QVariant(1.0);
        QTest::newRow("MOD negative divisor") << "=MOD(3,-2)" << QVariant(-1.0);
        QTest::newRow("MOD both negative") << "=MOD(-3,-2)" << QVariant(-1.0);
        QTest::newRow("MOD by zero") << "=MOD(3,0)" << text("#DIV/0!");
        // Text compares ignoring case; kinds order as numbers < texts < logical values.
        QTest::newRow("text equal ignoring case") << "=\"ABC\"=\"abc\"" << QVariant(true);
        QTest::newRow("text order ignoring case") << "=\"a\"<\"B\"" << QVariant(true);
        QTest::newRow("TRUE is not 1") << "=TRUE=1" << QVariant(false);
        QTest::newRow("logical after text") << "=FALSE>\"zzz\"" << QVariant(true);
        QTest::newRow("text after number") << "=\"1\">2" << QVariant(true);
        QTest::newRow("blank equals empty text") << "=C9=\"\"" << QVariant(true);
        QTest::newRow("blank equals zero") << "=C9=0" << QVariant(true);
        QTest::newRow("blank equals FALSE") << "=C9=FALSE" << QVariant(true);
    }

    void knownFunctions()
    {
        QFETCH(QString, formula);
        QFETCH(QVariant, value);
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet->querySubObject("Range(const QString &)", "B1")->setProperty("Value", QString::fromUtf8(" a\tb   c\nd ")));
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", "A1");
        QVERIFY(cell->setProperty("Formula", formula));
        const QVariant got = cell->property("Value");
        if (value.userType() == QMetaType::Double) {
            QCOMPARE(got.userType(), int(QMetaType::Double));
            QCOMPARE(got.toDouble(), value.toDouble());
            return;
        }
        QCOMPARE(got, value);
    }
};

QTEST_GUILESS_MAIN(TestOfficeFormulas)
#include "tst_officeformulas.moc"

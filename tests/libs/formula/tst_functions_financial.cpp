// The securities of an odd first or last period, through the evaluator: the suites' documented examples, the
// identities that tie them to PRICE and YIELD where the odd period happens to be a regular one (every basis), and
// each yield undoing its price.
#include <formulaevaluator.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QtTest>

#include <cmath>

class FunctionsFinancialTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        document = std::make_unique<Xlsx::Document>();
        document->addSheet(QStringLiteral("Data"));
    }
    void values_data();
    void values();
    void agree_data();
    void agree();

private:
    QVariant evaluate(const QString &formula)
    {
        bool unknown = false;
        const QVariant value = Formula::evaluateFormula(formula, document->currentWorksheet(), 20, 5, 0, &unknown);
        if (unknown)
            return QStringLiteral("unknown");
        return value;
    }
    std::unique_ptr<Xlsx::Document> document;
};

void FunctionsFinancialTest::values_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("expected");
    const auto row = [](const char *formula, const QVariant &expected) {
        QTest::newRow(formula) << QString::fromLatin1(formula) << expected;
    };
    // The suites' documented examples.
    row("=ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,2,1)",
        113.597717474079);
    row("=ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0575,84.5,100,2,0)",
        0.0772455415972989);
    row("=ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2007,10,15),0.0375,0.0405,100,2,0)", 99.8782860147213);
    row("=ODDLYIELD(DATE(2008,4,20),DATE(2008,6,15),DATE(2007,12,24),0.0375,99.875,100,2,0)", 0.0451922356291692);
    // Dates out of order, an unknown frequency or basis, a negative rate or yield, no price: #NUM!; a date that is
    // no date: #VALUE!.
    const QVariant num = QStringLiteral("#NUM!");
    row("=ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,12,15),DATE(2009,3,1),0.0785,0.0625,100,2,1)", num);
    row("=ODDFPRICE(DATE(2009,3,1),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,2,1)", num);
    row("=ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,3,1)", num);
    row("=ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,-0.01,100,2,1)", num);
    row("=ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0575,0,100,2,0)", num);
    row("=ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2008,2,7),0.0375,0.0405,100,2,0)", num);
    row("=ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2007,10,15),-0.0375,0.0405,100,2,0)", num);
    row("=ODDLYIELD(DATE(2008,4,20),DATE(2008,6,15),DATE(2007,12,24),0.0375,99.875,100,2,5)", num);
    row("=ODDLYIELD(DATE(2008,4,20),DATE(2008,6,15),\"x\",0.0375,99.875,100,2,0)", QStringLiteral("#VALUE!"));
}

void FunctionsFinancialTest::values()
{
    QFETCH(QString, formula);
    QFETCH(QVariant, expected);
    const QVariant value = evaluate(formula);
    if (expected.type() == QVariant::Double) {
        QVERIFY2(value.type() == QVariant::Double, qPrintable(value.toString()));
        QVERIFY2(std::abs(value.toDouble() - expected.toDouble()) <= 1e-9 * std::abs(expected.toDouble()),
                 qPrintable(QString::number(value.toDouble(), 'g', 17)));
    } else {
        QCOMPARE(value, expected);
    }
}

// Pairs of formulas that must agree: an odd first period that is a whole regular one, and an odd last period of one
// regular period, price as PRICE does where the basis counts a period as its normal length (in bases 2 and 3 the
// odd period's actual days are counted over a normal length of 360 or 365 days a year, so they differ); each yield
// gives back the price it came from, in every basis.
void FunctionsFinancialTest::agree_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("same");
    for (int basis = 0; basis <= 4; ++basis) {
        const auto row = [basis](const char *name, const QString &formula, const QString &same) {
            QTest::newRow(qPrintable(QStringLiteral("%1 basis %2").arg(QLatin1String(name)).arg(basis)))
                << formula.arg(basis) << same.arg(basis);
        };
        if (basis != 2 && basis != 3) {
            row("regular first period",
                QStringLiteral("=ODDFPRICE(DATE(2011,2,3),DATE(2016,7,15),DATE(2011,1,15),DATE(2011,7,15),0.05,0.06,100,2,%1)"),
                QStringLiteral("=PRICE(DATE(2011,2,3),DATE(2016,7,15),0.05,0.06,100,2,%1)"));
            row("regular quarterly first period",
                QStringLiteral("=ODDFPRICE(DATE(2011,2,3),DATE(2013,4,30),DATE(2011,1,31),DATE(2011,4,30),0.07,0.04,105,4,%1)"),
                QStringLiteral("=PRICE(DATE(2011,2,3),DATE(2013,4,30),0.07,0.04,105,4,%1)"));
            row("regular last period",
                QStringLiteral("=ODDLPRICE(DATE(2011,2,3),DATE(2011,7,15),DATE(2011,1,15),0.05,0.06,100,2,%1)"),
                QStringLiteral("=PRICE(DATE(2011,2,3),DATE(2011,7,15),0.05,0.06,100,2,%1)"));
        }
        row("long first period yield",
            QStringLiteral("=ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,1,15),DATE(2009,3,1),0.0785,"
                           "ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,1,15),DATE(2009,3,1),0.0785,0.0625,100,"
                           "2,%1),100,2,%1)"),
            QStringLiteral("=0.0625+0*%1"));
        row("long last period yield",
            QStringLiteral("=ODDLYIELD(DATE(2008,2,7),DATE(2009,6,15),DATE(2007,10,15),0.0375,"
                           "ODDLPRICE(DATE(2008,2,7),DATE(2009,6,15),DATE(2007,10,15),0.0375,0.0405,100,4,%1),100,4,%1)"),
            QStringLiteral("=0.0405+0*%1"));
    }
}

void FunctionsFinancialTest::agree()
{
    QFETCH(QString, formula);
    QFETCH(QString, same);
    const QVariant value = evaluate(formula), expected = evaluate(same);
    QVERIFY2(value.type() == QVariant::Double && expected.type() == QVariant::Double,
             qPrintable(value.toString() + QLatin1String(" / ") + expected.toString()));
    QVERIFY2(std::abs(value.toDouble() - expected.toDouble()) <= 1e-9 * std::abs(expected.toDouble()),
             qPrintable(QStringLiteral("%1 != %2").arg(value.toDouble(), 0, 'g', 17).arg(expected.toDouble(), 0, 'g', 17)));
}

QTEST_APPLESS_MAIN(FunctionsFinancialTest)
#include "tst_functions_financial.moc"

// The entries of the submenu "人民币金额" of the data toolbox and the conversions behind them: numbers to capital
// amounts and Chinese amounts to numbers, driven from the header menu of a page showing a workbook written by
// openpyxl.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/MoneyConvert.h"

#include "DataToolFixtures.h"

#include <QLabel>

using namespace DataToolTest;

namespace {

// Rows of the column "金额" of money.xlsx.
enum Row {
    // Each name is the zero-based model row of the value at the same place in the script's list,
    // so both must change together. RowCount, 17 here, is compared with the loaded model's row
    // count.
    Text1234, Commas, Wu, DateCell, Number1234, Minus5, MinusText, Empty, Capital, Number10, Yen, Yuan, Abc, Nan,
    Noisy435, Noisy08, Tiny, RowCount
};

} // namespace

// Qt Test runs initTestCase first, since the later slots open the workbook it writes, and runs a
// test once for each row of the slot named after it with "_data".
class DataToolBoxMoneyTest : public PageCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The loop over min_row=2, max_col=1 makes just the first column's data cells bold, the
        // empty one included, so bold type in a result column shows that the source font was
        // copied.
        static const char *script = R"(
import sys, datetime, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['金额', '旁'])
for v in ['1234.5', '1,234.5', '伍', datetime.date(2021, 3, 4), 1234.5, -5, '-5', None,
          '壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元', 10, '¥1,234.50', '1,234.50元', 'abc', 'nan', 4.35 * 100,
          0.1 * 8, 0.00001]:
    ws.append([v, 'x'])
for row in ws.iter_rows(min_row=2, max_col=1):
    row[0].font = Font(name='Arial', bold=True)
wb.save(sys.argv[1] + '/money.xlsx')
)";
        TABULON_PYTHON(result, QString::fromUtf8(script), {dir.path()});
    }

    void capitalAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("capital");
        QTest::newRow("100") << "100" << "壹佰元整";
        QTest::newRow("10") << "10" << "壹拾元整";
        // Zeros between digits are read once as 零, and trailing zeros are silent: 1010 has one 零
        // for its hundreds and none for its ones.
        QTest::newRow("1010") << "1010" << "壹仟零壹拾元整";
        QTest::newRow("10000") << "10000" << "壹万元整";
        QTest::newRow("100000005") << "100000005" << "壹亿零伍元整";
        // The ten-thousands group is 0001, so one 零 stands between 亿 and 壹万, and the four closing
        // zeros add nothing.
        QTest::newRow("100010000") << "100010000" << "壹亿零壹万元整";
        QTest::newRow("10^12") << "1000000000000" << "壹万亿元整";
        QTest::newRow("1005.5") << "1005.5" << "壹仟零伍元伍角";
        QTest::newRow("5.1") << "5.1" << "伍元壹角";
        // Decimals after the second are dropped, not rounded: 12.345 ends in 肆分, where rounding to
        // 12.35 would give 伍分.
        QTest::newRow("12.345 cut") << "12.345" << "壹拾贰元叁角肆分";
        QTest::newRow("5.103") << "5.103" << "伍元壹角";
        QTest::newRow("5.001") << "5.001" << "伍元整";
        // Below one yuan the 元 part is left out, but an amount cut down to nothing, such as 0.001,
        // still gives 零元整.
        QTest::newRow("0.05") << "0.05" << "伍分";
        QTest::newRow("0.001") << "0.001" << "零元整";
        QTest::newRow("0") << "0" << "零元整";
        QTest::newRow("000") << "000" << "零元整";
        QTest::newRow("0.00") << "0.00" << "零元整";
        QTest::newRow("spaces") << " 1 000 " << "壹仟元整";
        QTest::newRow("exponent") << "1.5e+06" << "壹佰伍拾万元整";
        QTest::newRow("16 digits") << "1234567890123456" << "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌亿玖仟零壹拾贰万叁仟肆佰伍拾陆元整";
        // The limit is 16 integer digits; one more gives this message in place of an amount, with
        // or without decimals.
        QTest::newRow("17 digits") << "12345678901234567" << "超出计算范围";
        QTest::newRow("17 digits.5") << "12345678901234567.5" << "超出计算范围";
    }

    void capitalAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, capital);
        QCOMPARE(toChineseMoney(amount), capital);
    }

    void numericTexts()
    {
        // A lone "+" counts as numeric, so a true result does not promise that the text converts
        // to a number. A minus sign or a thousands comma makes it false.
        for (const char *text : {"12.5", "1e+5", "+"})
            QVERIFY2(isNumeric(QString::fromUtf8(text)), text);
        for (const char *text : {"-5", "1,234.5", "1..5", ""})
            QVERIFY2(!isNumeric(QString::fromUtf8(text)), text);
    }

    void chineseAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("capital") << "壹仟零伍元伍角" << 1005.5;
        QTest::newRow("一万二千") << "一万二千" << 12000.0;
        QTest::newRow("三百万") << "三百万" << 3000000.0;
        QTest::newRow("一百二十三万") << "一百二十三万" << 1230000.0;
        QTest::newRow("壹万亿") << "壹万亿" << 1e12;
        QTest::newRow("zero fen") << "壹佰零伍元零伍分" << 105.05;
        QTest::newRow("prefix") << "人民币100元整" << 100.0;
        QTest::newRow("digits and units") << "100元5角" << 100.5;
        QTest::newRow("1.5万") << "1.5万" << 15000.0;
        QTest::newRow("5千") << "5千" << 5000.0;
        // Reading stops at 点, so the 九 after it does not become 0.9.
        QTest::newRow("点 ends") << "一千二百三十四万五千六百七十八点九" << 12345678.0;
        // 十 with no digit before it counts as one ten: 10 + 5 = 15.
        QTest::newRow("十五") << "十五" << 15.0;
        QTest::newRow("first number") << "共3件，单价100元" << 3.0;
        QTest::newRow("prefix and separators") << "人民币：1,000元" << 1000.0;
        QTest::newRow("prefix, separators, decimals") << "人民币：1,234,567.50元" << 1234567.5;
        // One digit follows this comma, not a group of three as in 1,000, so the number ends at 3
        // and does not become 35.
        QTest::newRow("comma between amounts") << "3,5件" << 3.0;
    }

    void chineseAmounts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE compares doubles with a small relative tolerance, so sums such as 105 + 0.05
        // need not match to the last bit.
        QCOMPARE(chineseToNumber(text), value);
    }

    // Both entries on one openpyxl column, chosen from the header menu.
    void operations()
    {
        QVERIFY(open(QStringLiteral("money.xlsx")));
        QCOMPARE(page->model->rowCount(), int(RowCount));
        // The font checks on the results mean something only if the source cell was loaded as
        // bold.
        const QFont bold = fontOf(page->model, 0, 0);
        QVERIFY(bold.bold());

        // The result goes into a new column just right of the source, which moves "旁" from index 1
        // to 2.
        QVERIFY(choose(page, 0, QStringLiteral("人民币金额"), QStringLiteral("人民币金额小写")));
        QCOMPARE(headerOf(page->model, 1), QStringLiteral("小写金额"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("处理完成"));
        QVERIFY(!page->isRunning);
        QCOMPARE(valueOf(page->model, Text1234, 1), QVariant(1234.5));
        QCOMPARE(valueOf(page->model, Commas, 1), QVariant(1234.5));
        // A single numeral without a unit gives no number here, though the capital entry below
        // turns the same cell into 伍元整.
        QVERIFY(!valueOf(page->model, Wu, 1).isValid() || valueOf(page->model, Wu, 1).toString().isEmpty());
        QVERIFY(valueOf(page->model, DateCell, 1).toString().isEmpty());
        // The date gives no amount, yet its result cell still takes the source font.
        QVERIFY(fontOf(page->model, DateCell, 1).bold());
        QCOMPARE(valueOf(page->model, Number1234, 1).toDouble(), 1234.5);
        QCOMPARE(valueOf(page->model, Capital, 1).toDouble(), 12345678.0);
        QCOMPARE(valueOf(page->model, Yen, 1), QVariant(1234.5));
        QCOMPARE(valueOf(page->model, Yuan, 1), QVariant(1234.5));
        // Words that hold no amount give nothing, never a zero.
        for (int row : {int(Abc), int(Nan)})
            QVERIFY2(!valueOf(page->model, row, 1).isValid(), qPrintable(valueOf(page->model, row, 1).toString()));
        QVERIFY(fontOf(page->model, Text1234, 1).bold());
        QCOMPARE(headerOf(page->model, 2), QStringLiteral("旁"));

        // Cleared so that the check after the second entry cannot pass on the message left by the
        // first.
        page->labelMessage->clear();
        QVERIFY(choose(page, 0, QStringLiteral("人民币金额"), QStringLiteral("人民币金额大写")));
        // The second result is also inserted next to column 0, which pushes the first one to index
        // 2.
        QCOMPARE(headerOf(page->model, 1), QStringLiteral("大写金额"));
        QCOMPARE(headerOf(page->model, 2), QStringLiteral("小写金额"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("处理完成"));
        QCOMPARE(valueOf(page->model, Number1234, 1), QVariant(QStringLiteral("壹仟贰佰叁拾肆元伍角")));
        QCOMPARE(valueOf(page->model, Text1234, 1), QVariant(QStringLiteral("壹仟贰佰叁拾肆元伍角")));
        QCOMPARE(valueOf(page->model, Commas, 1), QVariant(QStringLiteral("壹仟贰佰叁拾肆元伍角")));
        QCOMPARE(valueOf(page->model, Capital, 1), QVariant(QStringLiteral("壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元整")));
        QCOMPARE(valueOf(page->model, Number10, 1), QVariant(QStringLiteral("壹拾元整")));
        QCOMPARE(valueOf(page->model, Wu, 1), QVariant(QStringLiteral("伍元整")));
        QCOMPARE(valueOf(page->model, Yen, 1), QVariant(QStringLiteral("壹仟贰佰叁拾肆元伍角")));
        QCOMPARE(valueOf(page->model, Yuan, 1), QVariant(QStringLiteral("壹仟贰佰叁拾肆元伍角")));
        // Numbers as the cell shows them: 4.35*100 is 435, 0.1*8 is 0.8, 0.00001 is less than a fen.
        QCOMPARE(valueOf(page->model, Noisy435, 1), QVariant(QStringLiteral("肆佰叁拾伍元整")));
        QCOMPARE(valueOf(page->model, Noisy08, 1), QVariant(QStringLiteral("捌角")));
        QCOMPARE(valueOf(page->model, Tiny, 1), QVariant(QStringLiteral("零元整")));
        QVERIFY(fontOf(page->model, Number1234, 1).bold());
        // Where the capital entry writes nothing it leaves the font alone too, though these source
        // cells are bold.
        for (int row : {int(Minus5), int(MinusText), int(Empty), int(Abc), int(Nan)}) {
            QVERIFY2(valueOf(page->model, row, 1).toString().isEmpty(), qPrintable(QString::number(row)));
            QVERIFY(!fontOf(page->model, row, 1).bold());
        }
        delete page;
    }
};

QTEST_MAIN(DataToolBoxMoneyTest)
#include "tst_datatoolboxmoney.moc"

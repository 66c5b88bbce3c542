// The letter case, rounding and extraction entries of the data toolbox and the exports of distinct and repeated
// values, driven from the header menu of a page showing a workbook written by openpyxl; prompts answered through
// the prompt script, exported workbooks read back by openpyxl and checked by the package checker.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/TextConvert.h"
#include "tools/datatools/ValueExport.h"

#include "DataToolFixtures.h"
#include "tests/support/awkwardbook.h"
#include "workers/FileAccess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

using namespace DataToolTest;
using namespace TablePageTest;

namespace {

// Rows of the column "值" of text.xlsx.
enum Row {
    // Zero-based model rows in the order of the script's list for text.xlsx; a value added there
    // needs a name at the same place here. The last row holds a plain 7 in the file and becomes
    // unsigned only when extractions() replaces it.
    Phone010, MinusDouble, A125b, Price, Version, Abc12, OneTwoThree, MinusA, AB3, V1, Total, Pieces, No5, None_,
    LongDigits, TwoMobiles, Twelve139, TenChars, MobileAndLong, DigitBefore, Abc, Code, Empty, DateCell, Number42,
    Unsigned, RowCount
};

// A fingerprint for telling whether a file's bytes changed. A file that cannot be opened gives an
// empty array.
QByteArray digest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray();
}

// The sheets of a workbook as openpyxl reads them: {"sheets": [names], "rows": [[values of the first sheet]]}.
QJsonObject readBack(const QString &path)
{
    // The Python type names are sent along because 1 and 1.0 look the same once Qt has parsed the
    // JSON. Only the first sheet's cells are read, but the names of all sheets.
    static const char *script = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[c if not isinstance(c, float) or not c.is_integer() else c for c in row] for row in ws.iter_rows(values_only=True)]
types = [[type(c).__name__ for c in row] for row in ws.iter_rows(values_only=True)]
print(json.dumps({'sheets': wb.sheetnames, 'rows': rows, 'types': types}, ensure_ascii=False))
)";
    // If the script prints no valid JSON, the parse yields an empty object and the comparisons
    // against expected sheets and rows fail.
    const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(script), {path});
    return QJsonDocument::fromJson(result.output.toUtf8()).object();
}

} // namespace

// Tests that open a page hand it to a unique_ptr, so it is deleted even when a failed check
// returns early. A Prompt::Script is given its answer before the entry that asks is chosen, since
// the prompt comes up during that call.
class DataToolBoxTextTest : public PageCase
{
    Q_OBJECT

    // The page's status text after choosing the entry, and whether the page was busy while it wrote.
    bool busyWhileWriting = false;
    // Kept so that the next watchBusy() can drop the connection to the previous page's model.
    QMetaObject::Connection watch;

    // Samples isRunning at each dataChanged signal, that is, while cells are being written;
    // looking after the entry has finished would be too late. Once seen as true the flag stays
    // true until the next call resets it.
    void watchBusy()
    {
        busyWhileWriting = false;
        QObject::disconnect(watch);
        watch = connect(page->model, &QAbstractItemModel::dataChanged, this,
                        [this] { busyWhileWriting = busyWhileWriting || page->isRunning; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Three workbooks. The four columns of 工资表.xlsx serve the exports in turn: mixed numbers
        // and texts, repeated values, values that occur once, and an empty column. In text.xlsx,
        // '1' * 25 is a digit run too long for a 64-bit integer.
        static const char *script = R"(
import sys, datetime, openpyxl
d = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['值', '旁'])
for v in ['电话：010-1234', -12.5, 'A12.5b', '价格-12.5元，折扣0.8', '版本v2.0.1', 'abc12def3.', '1.2.3', '-a', 'a.b3',
          'v.1', '合计：-12.5元', '共3件', 'No.5', '无', '1' * 25, '电话13912345678，备用15800001111', '139123456789',
          '1234567890', '手机13812345678编号2139123456780', 'x1 213912345678', 'abc', '编码：AB-12_c3', None,
          datetime.datetime(2021, 11, 30, 8, 0), 42, 7]:
    ws.append([v, 'x'])
wb.save(d + '/text.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['数', '旁'])
for v in [-1.25, 2.5, -2.5, 2.345, 1.005, '12.5元', '12.5', None, 1.5, 'hello WORLD']:
    ws.append([v, 'x'])
wb.save(d + '/numbers.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '工资'
ws.append(['姓名', '值', '单', '空'])
for row in [[1, 1, 'p', None], ['a', '1', 'q', None], [1, '10', None, None], ['A', '9', None, None],
            [None, '10', None, None], ['a', '9', None, None], [None, 'A', None, None], [None, 'a', None, None],
            [None, 'A', None, None], [None, 'a', None, None], [None, 'x', None, None], [None, 'x', None, None],
            [None, 'x', None, None]]:
    ws.append(row)
wb.save(d + '/工资表.xlsx')
)";
        TABULON_PYTHON(result, QString::fromUtf8(script), {dir.path()});
    }

    // Qt Test calls this after every test function and data row, failed ones too, so the refusing
    // trash set in exportTargets() cannot leak into a later test.
    void cleanup() { FileAccess::setOverrides({}); }

    void titleCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("words") << "hello WORLD" << "Hello World";
        QTest::newRow("lower first") << "aBC dEF" << "Abc Def";
        // A letter is capitalised unless an ASCII letter stands right before it. The digit
        // therefore starts a new word, and so does the Chinese character in the next row.
        QTest::newRow("digits") << "x1y" << "X1Y";
        QTest::newRow("chinese") << "中a" << "中A";
        QTest::newRow("mc") << "mcDONALD" << "Mcdonald";
        // The full-width letter is left as it is and does not count as a letter before b, which
        // becomes a capital.
        QTest::newRow("full-width") << "ａb" << "ａB";
    }

    void titleCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(toTitleCase(text), title);
    }

    void letterCase()
    {
        QVERIFY(open("numbers.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        QVERIFY(choose(page, 0, "大小写", "转换为大写"));
        // The case entries rewrite the column in place, so no result column appears.
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(page->labelMessage->text(), QStringLiteral("转换为大写完成"));
        // The number 1.5 is now the text "1.5": the entry stores text even where there is no
        // letter to change.
        QCOMPARE(valueOf(model, 8, 0), QVariant("1.5"));
        // An empty cell stays without a value and does not turn into an empty string.
        QVERIFY(!valueOf(model, 7, 0).isValid());
        QCOMPARE(valueOf(model, 9, 0), QVariant("HELLO WORLD"));
        // Works on the text left by the previous entry: "HELLO WORLD" becomes "Hello World", so
        // letters after the first are lowered too.
        QVERIFY(choose(page, 0, "大小写", "首字母大写"));
        QCOMPARE(valueOf(model, 9, 0), QVariant("Hello World"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("首字母大写完成"));
        QVERIFY(choose(page, 0, "大小写", "转换为小写"));
        QCOMPARE(valueOf(model, 9, 0), QVariant("hello world"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("转换为小写完成"));
    }

    void roundings_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("result");
        // Up means towards positive infinity, not away from zero: -1.25 gives -1.2, and rounding
        // down gives -1.3.
        QTest::newRow("up -1.25") << "向上舍入" << 1 << 0 << -1.2;
        QTest::newRow("down -1.25") << "向下舍入" << 1 << 0 << -1.3;
        QTest::newRow("half -1.25") << "四舍五入" << 1 << 0 << -1.3;
        QTest::newRow("half 2.5") << "四舍五入" << 0 << 1 << 3.0;
        // A half goes away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
        QTest::newRow("half -2.5") << "四舍五入" << 0 << 2 << -3.0;
        QTest::newRow("half 2.345") << "四舍五入" << 2 << 3 << 2.35;
        // The double nearest to 1.005 lies slightly below it, so this is not a true half and
        // rounds to 1.00, not 1.01.
        QTest::newRow("half 1.005") << "四舍五入" << 2 << 4 << 1.0;
        // A text that is a plain number is rounded like one and gives a double.
        QTest::newRow("half text 12.5") << "四舍五入" << 0 << 6 << 13.0;
    }

    void roundings()
    {
        QFETCH(QString, label);
        QFETCH(int, digits);
        QFETCH(int, row);
        QFETCH(double, result);
        QVERIFY(open("numbers.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        // An unusual alignment is set on the source first, so finding it on the result later shows
        // that it was copied.
        model->setData(model->index(row, 0), int(Qt::AlignRight | Qt::AlignTop), Qt::TextAlignmentRole);
        Prompt::Script script;
        script.answerText(QString::number(digits));
        QVERIFY(choose(page, 0, "尾数处理", label));
        // Exactly one prompt is shown. The checks that follow fix its wording, its default of 0
        // and the range 0 to 13.
        QCOMPARE(script.requests().size(), 1);
        const Prompt::Request request = script.requests().first();
        QCOMPARE(request.kind, Prompt::Kind::IntInput);
        QCOMPARE(request.title, QStringLiteral("位数设置"));
        QCOMPARE(request.text, QStringLiteral("请输入保留到小数位数"));
        QCOMPARE(request.intValue, 0);
        QCOMPARE(request.intMinimum, 0);
        QCOMPARE(request.intMaximum, 13);
        QCOMPARE(request.intStep, 1);
        // The chosen number of digits becomes part of the header, for example 四舍五入2位.
        QCOMPARE(headerOf(model, 1), label + QString::number(digits) + QStringLiteral("位"));
        QCOMPARE(page->labelMessage->text(), label + QStringLiteral("处理完成"));
        // The result must be a real double, also when the source was the text "12.5".
        QCOMPARE(valueOf(model, row, 1).userType(), int(QMetaType::Double));
        QCOMPARE(valueOf(model, row, 1).toDouble(), result);
        QCOMPARE(fontOf(model, row, 1), fontOf(model, row, 0));
        QCOMPARE(alignmentOf(model, row, 1), int(Qt::AlignRight | Qt::AlignTop));
        // «12.5元», an empty cell and a text get nothing.
        for (int r : {5, 7, 9})
            QVERIFY(!valueOf(model, r, 1).isValid());
    }

    void roundingCancelled()
    {
        QVERIFY(open("numbers.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        // A marker text: after a cancelled prompt both the status and the number of columns must
        // be as before.
        page->labelMessage->setText(QStringLiteral("之前"));
        Prompt::Script script;
        script.cancelText();
        QVERIFY(choose(page, 0, "尾数处理", "四舍五入"));
        QCOMPARE(page->model->columnCount(), 2);
        QCOMPARE(page->labelMessage->text(), QStringLiteral("之前"));
        // Out of range is held at the range's end, as the dialog's spin box does.
        script.answerText(QStringLiteral("20"));
        QVERIFY(choose(page, 0, "尾数处理", "四舍五入"));
        QCOMPARE(headerOf(page->model, 1), QStringLiteral("四舍五入13位"));
    }

    void extractions_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariantMap>("expected"); // row number -> value; an invalid value for nothing written
        QTest::addColumn<QList<int>>("withFont");  // rows whose result takes the source font
        const QVariant nothing;
        // QVariantMap has string keys, so row numbers are stored as text and turned back with
        // toInt() in extractions().
        const auto rows = [](std::initializer_list<std::pair<int, QVariant>> list) {
            QVariantMap map;
            for (const auto &entry : list)
                map.insert(QString::number(entry.first), entry.second);
            return map;
        };
        // -12.5 loses its sign and point and becomes the text "125", while the unsigned 7 is
        // copied with its type. The date and the empty cell get nothing.
        QTest::newRow("digits") << "提取本列[0-9]数字" << "提取[0-9]数字" << "提取[0-9]数字完成"
                                << rows({{Phone010, "0101234"}, {MinusDouble, "125"}, {Unsigned, qulonglong(7)},
                                         {Empty, nothing}, {DateCell, nothing}})
                                << QList<int>{Phone010, MinusDouble};
        // What remains of -12.5 is the text "-.". The unsigned 7 has nothing but digits and gets
        // no value at all, not an empty text.
        QTest::newRow("no digits") << "去除本列[0-9]数字" << "去除[0-9]数字" << "去除[0-9]数字完成"
                                   << rows({{A125b, "A.b"}, {Unsigned, nothing}, {MinusDouble, "-."}, {Empty, nothing}})
                                   << QList<int>{A125b};
        // Several numbers are joined with ";", and each takes at most one point: 2.0.1 gives
        // "2.0;1". A lone minus counts as a match, so "-a" gives "-". A text without numbers gives
        // an empty string, whereas a date gives no value but still takes the font.
        QTest::newRow("decimals") << "提取本列小数" << "提取小数" << "提取小数完成"
                                  << rows({{Price, "-12.5;0.8"}, {Version, "2.0;1"}, {Abc12, "12;3"},
                                           {OneTwoThree, "1.2;3"}, {MinusA, "-"}, {Abc, ""}, {MinusDouble, -12.5},
                                           {DateCell, nothing}, {Empty, nothing}})
                                  << QList<int>{Price, Abc, MinusDouble, DateCell};
        // "1.2.3" disappears whole, its second point included, while "v.1" keeps the point that
        // follows a letter. A numeric cell leaves nothing behind but still passes on its font.
        QTest::newRow("no decimals") << "去除本列小数" << "去除小数" << "去除小数完成"
                                     << rows({{Price, "价格元，折扣"}, {OneTwoThree, ""}, {AB3, "a.b"}, {V1, "v."},
                                              {MinusDouble, nothing}, {DateCell, nothing}})
                                     << QList<int>{Price, OneTwoThree, MinusDouble, DateCell};
        QTest::newRow("letters") << "提取本列字母" << "提取字母" << "提取字母完成"
                                 << rows({{Code, "ABc"}, {Number42, nothing}, {DateCell, nothing}, {Empty, nothing}})
                                 << QList<int>{Code};
        // Numbers and dates are copied with their types, not turned into text, although the date's
        // text form would contain a T.
        QTest::newRow("no letters") << "去除本列字母" << "去除字母" << "去除字母完成"
                                    << rows({{Code, "编码：-12_3"}, {Number42, 42.0},
                                             {DateCell, QDateTime(QDate(2021, 11, 30), QTime(8, 0))}})
                                    << QList<int>{Code};
        // The full-width comma is not counted as Chinese: it is missing here and is left over when
        // Chinese is removed in the next row.
        QTest::newRow("chinese") << "提取本列中文" << "提取中文" << "提取中文完成"
                                 << rows({{Abc, ""}, {Price, "价格元折扣"}, {Number42, nothing}}) << QList<int>{Abc};
        QTest::newRow("no chinese") << "去除本列中文" << "去除中文" << "去除中文完成"
                                    << rows({{Price, "-12.5，0.8"}, {Number42, 42.0}}) << QList<int>{Price};
        // A whole number arrives unsigned, as 3 does; 25 ones exceed the 64-bit range and become a
        // double. A point before the digits counts even with a letter between them, so "a.b3"
        // gives 0.3. Without any number the cell stays without a value but takes the font.
        QTest::newRow("first number") << "提取本列首个有效数" << "首个有效数" << "提取完成"
                                      << rows({{Total, -12.5}, {Pieces, qulonglong(3)}, {AB3, 0.3}, {No5, 0.5},
                                               {None_, nothing}, {LongDigits, 1.1111111111111111e24},
                                               {Number42, 42.0}, {DateCell, nothing}})
                                      << QList<int>{Total, Pieces, None_};
        // Eleven digits count only when no further digit touches them: the 12-digit run and
        // "213912345678" give an empty string. The ten-character text gets no value at all, a
        // different outcome from the empty string.
        QTest::newRow("mobiles") << "提取本列手机号" << "提取手机号" << "提取手机号完成"
                                 << rows({{TwoMobiles, "13912345678;15800001111"}, {Twelve139, ""},
                                          {TenChars, nothing}, {MobileAndLong, "13812345678"}, {DigitBefore, ""},
                                          {DateCell, ""}, {Empty, nothing}})
                                 << QList<int>{TwoMobiles, Twelve139, DateCell};
        // The date goes through its ISO form with milliseconds: 2021-11-30T08:00:00.000 without
        // its separators is 20211130T080000000.
        QTest::newRow("letters and digits") << "提取本列字母数字" << "提取字母数字" << "提取字母数字完成"
                                            << rows({{Code, "AB12c3"}, {MinusDouble, "125"}, {DateCell, "20211130T080000000"}})
                                            << QList<int>{Code, MinusDouble};
    }

    void extractions()
    {
        QFETCH(QString, label);
        QFETCH(QString, header);
        QFETCH(QString, status);
        QFETCH(QVariantMap, expected);
        QFETCH(QList<int>, withFont);
        QVERIFY(open("text.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        // Numbers read from the workbook arrive as doubles, as the expected 42.0 shows, so the
        // unsigned case has to be put into the model by hand.
        model->setData(model->index(Unsigned, 0), qulonglong(7), Qt::EditRole);
        QCOMPARE(model->rowCount(), int(RowCount));
        // Started after the edit above, so only writes made by the chosen entry are sampled.
        watchBusy();
        Prompt::Script script;
        QVERIFY(choose(page, 0, "提取本列", label));
        QCOMPARE(headerOf(model, 1), header);
        QCOMPARE(headerOf(model, 2), QStringLiteral("旁"));
        QCOMPARE(page->labelMessage->text(), status);
        // Of the entries tested here, only the one for letters and digits has the page marked busy
        // while it writes.
        QCOMPARE(busyWhileWriting, label == QStringLiteral("提取本列字母数字"));
        QVERIFY(!page->isRunning);
        QVERIFY(script.requests().isEmpty());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            const int row = it.key().toInt();
            const QVariant value = valueOf(model, row, 1);
            // An invalid expected value means that nothing may have been written; an empty string
            // would fail here.
            if (!it.value().isValid()) {
                QVERIFY2(!value.isValid(), qPrintable(QStringLiteral("row %1: %2").arg(row).arg(value.toString())));
                continue;
            }
            // Types are compared first because a QVariant comparison may convert, for instance
            // between number types, and so hide a wrong one.
            QCOMPARE(value.userType(), it.value().userType());
            if (value.userType() == QMetaType::Double)
                QVERIFY2(qFuzzyCompare(value.toDouble(), it.value().toDouble()), qPrintable(it.key()));
            else
                QCOMPARE(value, it.value());
        }
        // The font: the rows named take the source's; a copied number does not.
        for (int row : withFont)
            QCOMPARE(fontOf(model, row, 1), fontOf(model, row, 0));
        if (label == QStringLiteral("去除本列字母"))
            QVERIFY(fontOf(model, Number42, 1) != fontOf(model, Number42, 0));
        if (label == QStringLiteral("提取本列手机号")) {
            // 132 is Qt::AlignCenter, 4 for horizontal plus 128 for vertical. It is set even where
            // no mobile number was found.
            QCOMPARE(alignmentOf(model, Twelve139, 1), 132);
            QCOMPARE(alignmentOf(model, TwoMobiles, 1), 132);
        }
        if (label == QStringLiteral("提取本列首个有效数"))
            QVERIFY(!valueOf(model, None_, 1).isValid());
    }

    // 1, a, 1, A, (empty), a: the distinct values 1, a, A in first order, the number still a number.
    void distinctValues()
    {
        QVERIFY(open("工资表.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        Prompt::Script script;
        const QString target = path("唯一.xlsx");
        script.answerPath(target);
        QVERIFY(choose(page, 0, "提取本列", "提取本列唯一值"));
        QCOMPARE(messages(script), QStringList{"提示|导出成功：" + target});
        // The save dialog is the first request; the message box about the result comes after it.
        const Prompt::Request dialog = script.requests().first();
        QCOMPARE(dialog.kind, Prompt::Kind::SaveFile);
        QCOMPARE(dialog.title, QStringLiteral("导出表格"));
        QCOMPARE(dialog.filter, QStringLiteral("Microsoft Excel 2007(*.xlsx)"));
        // The suggested name joins the workbook's name, the column title in brackets and the kind
        // of export.
        QCOMPARE(dialog.directory, desktopPath + QStringLiteral("/工资表【姓名】唯一值.xlsx"));
        const QJsonObject book = readBack(target);
        QCOMPARE(book.value("sheets").toArray(), QJsonArray{"提取唯一值"});
        QCOMPARE(book.value("rows").toArray(), (QJsonArray{QJsonArray{"姓名"}, QJsonArray{1}, QJsonArray{"a"},
                                                           QJsonArray{"A"}}));
        // Tells an integer from a float, which the comparison of the parsed JSON rows cannot do.
        QCOMPARE(book.value("types").toArray().at(1).toArray().at(0).toString(), QStringLiteral("int"));
        TABULON_VERIFY_LINT(target);
        // The values go to a file only, so the table keeps its four columns.
        QCOMPARE(page->model->columnCount(), 4);

        // A title with "/" stays in the desktop folder.
        script.clearRequests();
        page->model->setHeaderData(0, Qt::Horizontal, QStringLiteral("a/b"), Qt::EditRole);
        // An empty path stands for a cancelled dialog; the suggested name can still be read from
        // the recorded request.
        script.answerPath(QString());
        QVERIFY(choose(page, 0, "提取本列", "提取本列唯一值"));
        const QString suggested = script.requests().first().directory;
        QVERIFY(suggested.startsWith(desktopPath + QLatin1Char('/')));
        // A slash left in the name would turn part of the title into a folder.
        QVERIFY2(!suggested.mid(desktopPath.size() + 1).contains(QLatin1Char('/')), qPrintable(suggested));
        QVERIFY(suggested.endsWith(QStringLiteral("】唯一值.xlsx")));
        // Cancelled: nothing written, nothing said.
        QCOMPARE(messages(script), QStringList());
    }

    // Repeated values: the number 1 and the text 1 together, texts in code-unit order, counts with the first.
    void repeatedValues()
    {
        QVERIFY(open("工资表.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        Prompt::Script script;
        const QString target = path("重复.xlsx");
        script.answerPath(target);
        QVERIFY(choose(page, 1, "提取本列", "提取本列重复值"));
        QCOMPARE(messages(script), QStringList{"提示|导出成功：" + target});
        QCOMPARE(script.requests().first().directory, desktopPath + QStringLiteral("/工资表【值】重复值.xlsx"));
        const QJsonObject book = readBack(target);
        QCOMPARE(book.value("sheets").toArray(), QJsonArray{"提取重复值"});
        // Code-unit order puts "10" before "9" and "A" before "a". The values are written as texts
        // and the counts as numbers; the number 1 and the text "1" make one entry with count 2,
        // although the export of distinct values keeps such a pair apart.
        QCOMPARE(book.value("rows").toArray(),
                 (QJsonArray{QJsonArray{"值", "次数"}, QJsonArray{"1", 2}, QJsonArray{"10", 2}, QJsonArray{"9", 2},
                             QJsonArray{"A", 2}, QJsonArray{"a", 2}, QJsonArray{"x", 3}}));
        TABULON_VERIFY_LINT(target);

        // No repetition: the box and no dialog; an empty column: nothing at all, for either entry.
        script.clearRequests();
        // Column 2 holds p and q once each, so a message appears and no file name is asked for.
        QVERIFY(choose(page, 2, "提取本列", "提取本列重复值"));
        QCOMPARE(messages(script), QStringList{"提示|本列没有发现重复值"});
        QCOMPARE(script.requests().size(), 1);
        script.clearRequests();
        QVERIFY(choose(page, 3, "提取本列", "提取本列重复值"));
        QVERIFY(choose(page, 3, "提取本列", "提取本列唯一值"));
        QVERIFY(script.requests().isEmpty());
    }

    // The awkward workbook loaded, its note column put in upper case and the table exported: text IDs, 1904 dates
    // as the same days, "¥#,##0" amounts, booleans and errors arrive as they were, formulas without a stored result
    // as the values they give, and the hidden row and column stay hidden.
    void exportKeepsWhatUsersHad()
    {
        const QString input = path("awkward.xlsx");
        QVERIFY(AwkwardBook::write(input));
        // The expectation is read from the input workbook with the same helper that later reads
        // the export, so changes to that workbook carry over by themselves.
        QStringList expected = AwkwardBook::tableLines(AwkwardBook::content(input), {{1, 1}, {2, 2}, {3, 3}, {4, 4}})
            + QStringList{QStringLiteral("hidden rows [3]"), QStringLiteral("hidden columns ['H']")};
        // The upper-case entry also changes the letters inside "_x000a_", so the expected note has
        // to follow.
        expected.replaceInStrings(QStringLiteral("丙_x000a_"), QStringLiteral("丙_X000A_"));
        // The workbook holds two sheets: the table sheet is chosen.
        onNextModal([](QWidget *modal) {
            // This handler is set up before open() because the modal dialog appears during that
            // call. It ticks the box in column 0 of the row whose name is 数据, then accepts.
            auto *table = modal->findChild<QTableWidget *>();
            for (int row = 0; table && row < table->rowCount(); ++row) {
                if (table->item(row, 1)->text() == QStringLiteral("数据"))
                    table->item(row, 0)->setCheckState(Qt::Checked);
            }
            QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
        });
        QVERIFY(open("awkward.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        QVERIFY(choose(page, 7, "大小写", "转换为大写"));
        Prompt::Script script;
        const QString target = path("out.xlsx");
        script.answerPath(target);
        // This export starts from the page's own button, not from the header menu.
        page->pushButtonExport->click();
        QCOMPARE(messages(script), QStringList{"提示|导出成功：" + target});
        TABULON_VERIFY_LINT(target);
        const QStringList exported = AwkwardBook::content(target, true).mid(2);
        // Matches lines for cells in columns A to E and H with a one-digit row. Comparing these
        // first narrows down a difference before the full lists are compared.
        const QRegularExpression kept(QStringLiteral("^[A-EH]\\d "));
        AWKWARD_COMPARE(exported.filter(kept), expected.filter(kept));
        QCOMPARE(exported, expected);
    }

    // The loaded workbook is never the target; a file that cannot go to the trash stays; a failed save says so.
    void exportTargets()
    {
        QVERIFY(open("工资表.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        Prompt::Script script;
        // Taken before the export, to show afterwards that the loaded file's bytes are the same.
        const QByteArray before = digest(path("工资表.xlsx"));
        script.answerPath(path("工资表.xlsx"));
        // The box names the file written in place of the loaded one.
        QVERIFY(choose(page, 0, "提取本列", "提取本列唯一值"));
        // "-1" is added before the extension, and the message gives this name, not the one the
        // user chose.
        QCOMPARE(messages(script), QStringList{"提示|导出成功：" + path("工资表-1.xlsx")});
        QCOMPARE(digest(path("工资表.xlsx")), before);
        QCOMPARE(readBack(path("工资表-1.xlsx")).value("sheets").toArray(), QJsonArray{"提取唯一值"});

        script.clearRequests();
        const QString other = PageTest::makeFile(path("other.xlsx"), "old");
        FileAccess::Overrides refuse;
        // Makes moving to the trash fail, so the existing file cannot be cleared away for the new
        // one.
        refuse.moveToTrash = [](const QString &) { return false; };
        FileAccess::setOverrides(refuse);
        script.answerPath(other);
        QVERIFY(choose(page, 0, "提取本列", "提取本列唯一值"));
        QCOMPARE(messages(script), QStringList{"提示|导出失败：导出位置存在同名文件且无法删除：\n" + other});
        QFile kept(other);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        // Removed here and not left to cleanup(), because the exports further down need the normal
        // file access again.
        FileAccess::setOverrides({});

        script.clearRequests();
        // The folder does not exist, so the failure arises when the file is written, after the
        // dialog has been answered.
        const QString nowhere = path("missing/folder/x.xlsx");
        script.answerPath(nowhere);
        QVERIFY(choose(page, 0, "提取本列", "提取本列唯一值"));
        const QStringList said = messages(script);
        QVERIFY(said.contains("提示|写入文件失败\n如果该文件已打开，请先关闭文件\n" + nowhere));
        QVERIFY(!said.contains(QStringLiteral("提示|导出成功")));

        // A name the export cannot write is refused once, before any file exists.
        for (const char *entry : {"提取本列唯一值", "提取本列重复值"}) {
            script.clearRequests();
            const QString csv = path(QStringLiteral("values-%1.csv").arg(QLatin1String(entry).size()));
            script.answerPath(csv);
            // Column 1 has repeated values; without them the second entry would stop with its own
            // message before asking for a path.
            QVERIFY(choose(page, 1, "提取本列", entry));
            QCOMPARE(messages(script), QStringList{"提示|导出失败：只能导出为xlsx文件：\n" + csv});
            QVERIFY(!QFile::exists(csv));
        }
    }

    // Distinct values are gathered in linear time, values of different kinds kept apart.
    void distinctBuckets()
    {
        DataTools::DistinctValues values;
        for (const QVariant &value : QVariantList{1.0, QStringLiteral("a"), 1.0, QStringLiteral("A"),
                                                  QStringLiteral("a"), QStringLiteral("1"), 2.5, QStringLiteral("2.5")})
            values.add(value);
        // A text is never a number, whichever comes first.
        values.add(QStringLiteral("00123"));
        // "00123" and 123.0 have the same numeric value but stay two entries, as do a date and its
        // text form below.
        values.add(123.0);
        values.add(QDate(2024, 1, 1));
        values.add(QStringLiteral("2024-01-01"));
        const QList<QVariant> expected{1.0, QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("1"), 2.5,
                                       QStringLiteral("2.5"), QStringLiteral("00123"), 123.0, QDate(2024, 1, 1),
                                       QStringLiteral("2024-01-01")};
        // Values come back in the order in which they were first added, with later repeats
        // dropped.
        QCOMPARE(values.values(), expected);
        DataTools::DistinctValues many;
        // Each of the 100000 values is added three times. Searching a plain list on every add
        // would take about 15 billion comparisons, so a quadratic version would show as a very
        // slow test.
        for (int i = 0; i < 300000; ++i)
            many.add(double(i % 100000));
        QCOMPARE(many.values().size(), 100000);
    }
};

QTEST_MAIN(DataToolBoxTextTest)
#include "tst_datatoolboxtext.moc"

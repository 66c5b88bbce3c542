// The data toolbox page as a user drives it, offscreen: a workbook of ID numbers dropped on the page, the header
// menu opened on its column, an entry chosen; the new columns' values, alignment and font, the status texts and
// boxes. Also the ID check itself, the division table (fixture files through its seam, and the shipped ones) and
// the frame of worker requests: writes on the GUI thread, the page resting while a request runs, a close mid-way.
#include "tools/datatools/DataConvert.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DivisionTable.h"
#include "tools/datatools/WorkerDataTool.h"

#include "DataToolFixtures.h"
#include "app/ToolFactory.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

using namespace DataToolTest;
using namespace TablePageTest;

namespace {

// The check digit follows from the first 17 digits. Here the weighted sum used by withCheck() is
// 174, 174 % 11 is 9, and position 9 of "10X98765432" is 3, the last digit of this number.
const QString validA = QStringLiteral("110101199003071233");
// The sum is 171 and 171 % 11 is 6, which picks the final 6. The 17th digit is 2, an even number,
// so the gender tests expect 女 for it.
const QString validB = QStringLiteral("110101197006150026");
// validA in the 15-digit form: a two-digit year and no check character. The tests expect "位数错误" or
// no result for it, not a conversion to 18 digits.
const QString fifteen = QStringLiteral("110101900307123");
// validA with its last digit raised from 3 to 4, so nothing but the check character is wrong.
const QString wrongCheck = QStringLiteral("110101199003071234");
// The check character is right (sum 145, 145 % 11 is 2, which picks X) but the date 1990-02-30
// does not exist. It keeps the number check and the date reading apart: the first must accept it,
// the second must not.
const QString february30 = QStringLiteral("11010119900231001X");

// Six fields a line: code, province, city, county, area code, postcode. An empty field still needs
// its comma, because a line with another number of fields stops the loading, as malformedLine()
// shows. Lines end in CRLF except the last, as in the shipped file. oneDivisionTable() counts
// these seven lines, so a line added here changes the number there.
const char *divisionInfoFixture = "110000,北京市,,,010,100000\r\n"
                                  "110101,北京市,,东城区,010,100010\r\n"
                                  "130000,河北省,,,,\r\n"
                                  "130100,河北省,石家庄市,,0311,050000\r\n"
                                  "130102,河北省,石家庄市,长安区,0311,050000\r\n"
                                  "130703,河北省,张家口市,桥西区,0313,075000\r\n"
                                  "810000,香港特别行政区,,,00852,999077";
// An old code, then the code that took its place. Both successors are listed in the fixture above,
// and neither old code is, so a result for 110103 or 132503 can only come through this table.
const char *divisionRelationFixture = "110103,110101\r\n132503,130703";





// The submenus of the header menu, in menu order, with every entry's label and tool tip.
struct ExpectedEntry
{
    QString label;
    // Empty when the entry has no tip of its own; pageAndMenu() then expects the label, which is
    // what QAction::toolTip() falls back to.
    QString tip;
};
struct ExpectedMenu
{
    QString title;
    QList<ExpectedEntry> entries;
};

// The order of submenus and of entries counts, since pageAndMenu() compares entries by position
// and then the list of titles. A submenu of the real menu whose title is not listed here is passed
// over there.
QList<ExpectedMenu> expectedSubmenus()
{
    return {
        {"身份证号",
         {{"删除多余字符", "一键删除身份证号列中多余的空格、换行符、缩进符、单引号、双引号\n并自动将大小写字母O替换为数字零"},
          {"校验准确性", "采用身份证号码验证规则，一键找出验证不通过的身份证号"},
          {"提取出生日期", "提取身份证号中间8位出生日期"},
          {"提取出生年月", "提取身份证号中间8位出生日期中的年、月"},
          {"计算延迟退休月数", "根据身份证号中的出生年月，计算延迟退休月数"},
          {"计算延迟退休年龄", "根据身份证号中的出生年月，计算延迟退休年龄"},
          {"计算延迟退休年月", "根据身份证号中的出生年月，计算延迟退休年月"},
          {"提取年龄", "计算实岁年龄"},
          {"提取性别", "根据身份证号倒数第2位可判断性别"},
          {"提取省市县", "本程序内置行政区划库，根据身份证号前6位判断户籍地省市县"},
          {"提取邮编", "本程序内置行政区划库，根据身份证号前6位判断户籍地邮编"},
          {"提取区号", "本程序内置行政区划库，根据身份证号前6位判断户籍地电话区号"},
          {"中间变星号", "将中间8位替换为星号"}}},
        {"日期时间格式",
         {{"出生日期提取年龄", "计算实岁年龄"},
          {"出生日期提取年月", "提取出生日期中的年月"},
          {"出生日期计算延迟退休月数", "根据出生日期中的年月，计算延迟退休月数"},
          {"出生日期计算延迟退休年龄", "根据出生日期中的年月，计算延迟退休年龄"},
          {"出生日期计算延迟退休年月", "根据出生日期中的年月，计算延迟退休年月"},
          {"文本转日期", "将各种格式不规范的文本类型日期时间单元格\n统一处理为可以按年月日筛选的日期或时间"},
          {"日期转文本", "将日期时间类型的单元格转换为文本类型\n格式统一为：yyyy-MM-dd"},
          {"日期时间转文本", "将日期时间类型的单元格转换为文本类型\n格式统一为：yyyy-MM-dd hh:mm:ss"},
          {"数字转文本", "将本列数值类型的单元格转换为文本类型单元格"},
          {"文本转数字", "将本列文本类型的单元格转换为数值类型单元格"}}},
        {"尾数处理", {{"四舍五入", ""}, {"向上舍入", ""}, {"向下舍入", ""}}},
        {"提取本列",
         {{"提取本列唯一值", ""},
          {"提取本列重复值", ""},
          {"提取本列[0-9]数字", ""},
          {"去除本列[0-9]数字", ""},
          {"提取本列小数", "如果识别到多个小数，用分号拼接"},
          {"去除本列小数", ""},
          {"提取本列字母", ""},
          {"去除本列字母", ""},
          {"提取本列中文", ""},
          {"去除本列中文", ""},
          {"提取本列首个有效数", ""},
          {"提取本列手机号", "提取本列单元格中的手机号\n如果11位手机号前后仍有数字，跳过\n如果识别到多个手机号，用分号拼接"},
          {"提取本列字母数字", "提取26个英文字母和0-9数字\n通常用于提取单元格中的项目编码"}}},
        {"大小写", {{"转换为大写", ""}, {"转换为小写", ""}, {"首字母大写", ""}}},
        {"人民币金额",
         {{"人民币金额小写", "人民币大写金额转数字\n支持从一段文字中识别出第一个“数”"},
          {"人民币金额大写", "从数字单元格转换人民大写币金额，不支持负数"}}},
        {"汉字转拼音码", {{"简拼", "每个汉字取拼音码首字母"}, {"全拼", "每个汉字取拼音码，中间加空格"}}},
        {"手机号",
         {{"查归属地", "本功能使用互联网免费网络接口批量查询\n一次查询200条左右会自动暂停（免费接口限制）"},
          {"中间变星号", "保留手机号前3位和后4位，中间替换为8个星号"}}},
        {"银行卡号",
         {{"校验有效性", "本功能使用内置算法校验+互联网免费网络接口查询\n免费接口限制一次仅能查询60条左右\n不适合大量查询"},
          {"提取银行名称", "本功能使用内置规则库+互联网免费网络接口查询\n免费接口限制一次仅能查询60条左右\n不适合大量查询"}}},
    };
}

// Holds a request's worker before the given row until released or stopped.
struct RowHold
{
    // These fields are atomic because the test reads and sets them on the GUI thread while the
    // hook uses them on the worker's thread.
    std::atomic<int> row{-1};
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    std::atomic<Worker *> worker{nullptr}; // the task held

    // Make the hold before the request is started, or the worker may pass the row first. It must
    // also outlive the request, because the hook keeps a pointer to this object.
    explicit RowHold(int heldRow)
    {
        // The row is set before the hook is installed, so a worker never compares against the
        // initial -1.
        row = heldRow;
        WorkerDataTool::beforeRow = [this](Worker *worker, int r) {
            if (r != row)
                return;
            // The worker is stored before `reached` is set, so a test that has seen `reached` can
            // load a valid pointer from it.
            this->worker = worker;
            reached = true;
            // Sleeping in short steps blocks only the worker's thread, and the GUI thread goes on
            // handling events. There are two ways out: the test sets `released`, or the worker's
            // `running` goes false, which is how closing the page gets past a hold that is never
            // released.
            while (!released && worker->running)
                QThread::msleep(2);
        };
    }
    // The hook is static and shared by all workers, so it is taken away here; otherwise the next
    // request would call into a destroyed object.
    ~RowHold() { WorkerDataTool::beforeRow = nullptr; }
};

} // namespace

// Each page test opens its own page from workbooks that initTestCase() writes once into the shared
// folder. `page` is not cleared when a test deletes its page, so a test must open or make one
// before using it. Qt Test runs the private slots in the order they are declared, which matters
// for the division table: its source paths are set first, and oneDivisionTable() comes before the
// tests that look places up.
class DataToolBoxTest : public PageCase
{
    Q_OBJECT

    // Runs a worker request from the menu and waits for its end box.
    bool runRequest(Prompt::Script &script, int column, const QString &label)
    {
        // Only entries of the ID number submenu can be run this way, since its title is fixed
        // here.
        if (!choose(page, column, QStringLiteral("身份证号"), label))
            return false;
        // The page is already marked as running when choose() returns, as requestFrame() checks,
        // so this wait cannot end before the request has begun. It turns the event loop, which the
        // request needs to report back and finish. After 20 seconds without an end the helper
        // returns false.
        const bool ended = QTest::qWaitFor([this] { return !page->isRunning; }, 20000);
        return ended && messages(script).contains(QStringLiteral("提示|完成"));
    }

private slots:
    // Qt Test calls this once before the other slots, and if a check fails here, the tests are not
    // run.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QFile info(path("DivisionInfo.txt"));
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write(divisionInfoFixture);
        info.close();
        QFile relation(path("DivisionRelation.txt"));
        QVERIFY(relation.open(QIODevice::WriteOnly));
        relation.write(divisionRelationFixture);
        relation.close();
        // This has to come before the first DivisionTable::instance() of the run, so that the
        // shared table is built from the fixture files and not from the shipped ones.
        DivisionTable::setSourcePaths(path("DivisionInfo.txt"), path("DivisionRelation.txt"));

        // The numbers are passed as JSON strings. As JSON numbers, 18 digits would go through a
        // double, which cannot hold them all exactly, and a final X could not be written at all.
        QVERIFY(writeBook(path("menu.xlsx"), {"身份证号", "备注"},
                          QJsonArray{QJsonArray{validA, "a"}, QJsonArray{validB, "b"}, QJsonArray{fifteen, "c"}}));
        // The row order is relied on by number in resultColumns(): 0 and 1 valid, 2 with 15
        // digits, 3 an empty cell, 4 with a wrong check character, 5 with an impossible date.
        QVERIFY(writeBook(path("ids.xlsx"), {"身份证号", "备注"},
                          QJsonArray{QJsonArray{validA, "a"}, QJsonArray{validB, "b"}, QJsonArray{fifteen, "c"},
                                     QJsonArray{QJsonValue::Null, "d"}, QJsonArray{wrongCheck, "e"},
                                     QJsonArray{february30, "f"}}));
        // Row 0 has a leading quote, two letters O and a trailing space; row 1 a full-width x; row
        // 2 is empty; row 3 mixes a line break, full-width letters O in both cases, a double quote
        // and a small x.
        QVERIFY(writeBook(path("dirty.xlsx"), {"身份证号"},
                          QJsonArray{QJsonArray{"'11O1O1199003071233 "}, QJsonArray{"11010119900307109ｘ"},
                                     QJsonArray{QJsonValue::Null}, QJsonArray{"1101\n01ｏＯ\"x"}}));
        // The numbers differ in their area code, and withCheck() gives the 18-digit ones a right
        // check character, so their results depend on the code alone. 130199 is neither listed nor
        // replaced in the fixtures and has to be answered by its city, 130100; 999999 has no match
        // of any kind.
        QVERIFY(writeBook(path("places.xlsx"), {"身份证号"},
                          QJsonArray{QJsonArray{withCheck("11010119900307123")},
                                     QJsonArray{withCheck("11010319900307123")},
                                     QJsonArray{withCheck("13250319900307123")},
                                     QJsonArray{withCheck("13019919900307123")},
                                     QJsonArray{withCheck("13000019900307123")}, QJsonArray{fifteen},
                                     QJsonArray{QJsonValue::Null}, QJsonArray{withCheck("99999919900307123")}}));
        QJsonArray many;
        // Ten fixed digits and the row number padded to seven give 17 digits, so row 299 starts as
        // 11010119900000299. The birth dates are not real ones, which the address lookup does not
        // mind: every row belongs to 110101. With 300 rows, a worker held at row 100 or 150 has
        // many rows before and after it.
        for (int i = 0; i < 300; ++i)
            many.append(QJsonArray{withCheck(QStringLiteral("1101011990%1").arg(i, 7, 10, QLatin1Char('0')))});
        QVERIFY(writeBook(path("many.xlsx"), {"身份证号"}, many));
    }

    // Two threads that ask for the division table at the same moment get the one table (asked first here).
    void oneDivisionTable()
    {
        // Both threads spin until this is set, so that their calls to instance() fall as close
        // together as possible.
        std::atomic<bool> go{false};
        DivisionTable *first = nullptr;
        DivisionTable *second = nullptr;
        std::thread a([&] { while (!go) {} first = DivisionTable::instance(); });
        std::thread b([&] { while (!go) {} second = DivisionTable::instance(); });
        go = true;
        a.join();
        b.join();
        QVERIFY(first);
        QCOMPARE(first, second);
        // Seven and two are the line counts of the two fixtures, so this also shows that the
        // shared table was read from the paths set in initTestCase().
        QCOMPARE(first->divisionInfo.size(), 7);
        QCOMPARE(first->divisionRelation.size(), 2);
    }

    void checkCharacter_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("result");
        // An empty cell is not an error: the result is an empty text, which the test requires not
        // to be null.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("17 characters") << "11010119900307123" << "位数错误";
        QTest::newRow("15 digits") << fifteen << "位数错误";
        QTest::newRow("right") << validA << "校验正确";
        QTest::newRow("wrong") << wrongCheck << "校验错误";
        // For 11010119900307109 the sum is 178 and 178 % 11 is 2, which picks X. Both cases of the
        // letter have to be accepted.
        QTest::newRow("lower x") << "11010119900307109x" << "校验正确";
        QTest::newRow("upper X") << "11010119900307109X" << "校验正确";
        QTest::newRow("letter inside") << "11010119900307A237" << "校验错误";
        // The length is 18, and by value these digits are those of validA: QChar::digitValue()
        // reads １２ as 1 and 2. A check based on digitValue() alone would therefore accept the
        // number, yet only ASCII digits may pass.
        QTest::newRow("full-width digit") << "11010119900307１２33" << "校验错误";
        QTest::newRow("19 characters") << validA + "1" << "位数错误";
    }

    void checkCharacter()
    {
        QFETCH(QString, id);
        QFETCH(QString, result);
        QCOMPARE(checkIdCard(id), result);
        // Needed beside the comparison above, because QCOMPARE takes a null QString and an empty
        // one as equal.
        QVERIFY(!checkIdCard(id).isNull());
    }

    void genderAndBirthDate()
    {
        // The 17th digit decides: 1 is odd and gives 男, 2 in the next line is even and gives 女.
        QCOMPARE(getIdCardGender("110101197006150018"), QStringLiteral("男"));
        QCOMPARE(getIdCardGender("110101197006150026"), QStringLiteral("女"));
        QVERIFY(getIdCardGender(fifteen).isNull());
        QCOMPARE(getIdCardBirthDate(validA), QDate(1990, 3, 7));
        QVERIFY(!getIdCardBirthDate(february30).isValid());
        // Every date field as Qt's reader of "yyyyMMdd" takes it: years at the ends, months and days out of range,
        // leap days, and texts that are not eight digits.
        QStringList births;
        // Nine years, 14 months and 33 days make 4158 texts, with month 0 and 13 and day 0 and 32
        // just outside the range. 1900 is no leap year while 1600, 2000 and 2024 are, and QDate
        // has no year 0.
        for (const char *year : {"0000", "0001", "1600", "1900", "1990", "2000", "2023", "2024", "9999"}) {
            for (int month = 0; month <= 13; ++month) {
                for (int day = 0; day <= 32; ++day)
                    births << QString::asprintf("%s%02d%02d", year, month, day);
            }
        }
        // Signs, a blank and a full-width digit keep the length at eight; the last texts are
        // shorter than that.
        births << "1990+307" << "1990 307" << "19900３07" << "1990031" << "-9900307" << "199003" << "";
        for (const QString &birth : births) {
            // The eight characters are cut from the whole number, so a short text borrows from the
            // 1233 behind it: "1990031" is read as 19900311 and must give 11 March 1990 although
            // the number has 17 characters. The empty text leaves just "1233", which is no date.
            // Qt's own reading is the expected value, so the two have to agree on valid and
            // invalid input alike.
            const QString id = QStringLiteral("110101") + birth + QStringLiteral("1233");
            QCOMPARE(getIdCardBirthDate(id), QDate::fromString(id.mid(6, 8), QStringLiteral("yyyyMMdd")));
        }
    }

    // The page as the catalogue opens it, and its header menu with every label and tool tip.
    void pageAndMenu()
    {
        // Made through the factory, so this also checks that the tool record leads to this page
        // class. The other tests construct the page directly.
        std::unique_ptr<QWidget> made(createToolPage(PageTest::toolRecord(20)));
        auto *built = qobject_cast<DataToolBox *>(made.get());
        QVERIFY(built);
        QCOMPARE(built->windowTitle(), QStringLiteral("列数据处理"));
        QCOMPARE(built->pushButtonExport->text(), QStringLiteral("导出"));
        QVERIFY(built->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(built->aboutList.size() > 1);
        QCOMPARE(built->aboutList.first().title, QStringLiteral("功能说明"));
        QCOMPARE(built->aboutList.first().lines,
                 (QStringList{"1、有时遇到日期时间、百分比等特殊格式，导入导出时数据显示不一致，仅仅只是显示格式问题，并非数据不准确。",
                              "2、删除指定行（本列文字等于）时，不输入任何内容，代表删除本列单元格为空的行。",
                              "3、除手机号归属地和银行卡号相关功能外，其他功能都不需要联网。",
                              "4、手机号归属地和银行卡号功能使用了免费网络接口查询，无法保证一直可用，且查询条数限制较多。",
                              "5、列数据处理包含功能很多，通常和Tabulon其他功能配合使用。"}));
        QCOMPARE(built->aboutList.at(1).title, QStringLiteral("表格行数不多，但导入特别卡顿？"));
        made.reset();

        // An empty table opens no menu.
        page = new DataToolBox(PageTest::toolRecord(20));
        page->resize(1200, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QVERIFY(!openHeaderMenu(page, 0));
        QVERIFY(load(page, path("menu.xlsx")));

        QMenu *menu = openHeaderMenu(page, 1);
        QVERIFY(menu);
        // The whole top level is compared in order, separators included as "-", so an entry that
        // moves to another group fails here even if its submenu is unchanged.
        QCOMPARE(menuTexts(menu),
                 (QStringList{"身份证号", "日期时间格式", "尾数处理", "-", "标记指定行", "清除颜色", "导出指定行",
                              "删除指定行", "删除重复行", "-", "提取本列", "删除字符", "-", "大小写", "人民币金额",
                              "汉字转拼音码", "-", "手机号", "银行卡号", "-", "删除该列", "删除空行", "删除空列"}));
        QList<ExpectedMenu> expected = expectedSubmenus();
        QStringList titles;
        QList<int> counts;
        for (QAction *action : menu->actions()) {
            if (!action->menu())
                continue;
            const QString title = action->menu()->title();
            // Looks the submenu up by title, which also means that an expected submenu missing
            // from the menu is not noticed in this loop. The comparison of the collected titles
            // afterwards catches that.
            for (const ExpectedMenu &submenu : expected) {
                if (submenu.title != title)
                    continue;
                titles.append(title);
                counts.append(action->menu()->actions().size());
                QVERIFY(action->menu()->toolTipsVisible());
                // Checked before the entries are read by index, so that at(i) stays within the
                // list.
                QCOMPARE(action->menu()->actions().size(), submenu.entries.size());
                for (int i = 0; i < submenu.entries.size(); ++i) {
                    QAction *entry = action->menu()->actions().at(i);
                    QCOMPARE(entry->text(), submenu.entries.at(i).label);
                    // An entry without a tool tip shows its label.
                    QCOMPARE(entry->toolTip(), submenu.entries.at(i).tip.isEmpty() ? submenu.entries.at(i).label
                                                                                    : submenu.entries.at(i).tip);
                    QVERIFY(entry->isEnabled() && entry->isVisible());
                }
            }
        }
        QCOMPARE(titles, (QStringList{"身份证号", "日期时间格式", "尾数处理", "提取本列", "大小写", "人民币金额",
                                      "汉字转拼音码", "手机号", "银行卡号"}));
        QCOMPARE(counts, (QList<int>{13, 10, 3, 13, 3, 2, 2, 2, 2}));
        menu->close();

        // Right of the last column: no menu; while busy: no menu.
        QHeaderView *header = page->tableView->horizontalHeader();
        // The number of menus is compared rather than expected to be zero, since the menu closed
        // above can still be a child of the header.
        const int menusBefore = header->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size();
        page->slotOnHeadViewMenu(QPoint(header->length() + 50, 5));
        QCOMPARE(header->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size(), menusBefore);
        // The flag is set by hand, without a request, to test the refusal alone. It is put back
        // before the page is deleted.
        page->isRunning = true;
        QVERIFY(!openHeaderMenu(page, 0));
        page->isRunning = false;
        delete page;
    }

    void resultColumns_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("status");
        QTest::newRow("check") << "校验准确性" << "身份证号校验" << "校验完成";
        QTest::newRow("birth date") << "提取出生日期" << "出生日期" << "提取出生日期完成";
        QTest::newRow("birth month") << "提取出生年月" << "出生年月" << "提取出生年月完成";
        QTest::newRow("gender") << "提取性别" << "性别" << "提取性别完成";
        // The new column's header has * where the menu entry has 星; both texts are expected just
        // so.
        QTest::newRow("mask") << "中间变星号" << "中间变*号" << "转换完成";
    }

    // The five result-column operations on [valid, valid (woman), 15 digits, empty, wrong check, 30 February].
    void resultColumns()
    {
        QFETCH(QString, label);
        QFETCH(QString, header);
        QFETCH(QString, status);
        QVERIFY(open("ids.xlsx"));
        // Takes over the page, so that it is deleted even when a failed check leaves the test
        // early.
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        const QFont source = fontOf(model, 0, 0);
        QVERIFY(choose(page, 0, "身份证号", label));
        // The result column goes in directly right of the source, so 备注 moves from column 1 to
        // column 2.
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(headerOf(model, 1), header);
        QCOMPARE(headerOf(model, 2), QStringLiteral("备注"));
        QCOMPARE(page->labelMessage->text(), status);
        // These operations finish within the menu call: the checks follow without a wait, unlike
        // the division lookups, which run in a worker.
        QVERIFY(!page->isRunning);
        const int defaultAlignment = int(Qt::AlignLeft | Qt::AlignVCenter);
        const QFont newCellFont = QFont(QStringLiteral("Arial"));

        if (label == "校验准确性") {
            QCOMPARE(valueOf(model, 0, 1), QVariant("校验正确"));
            QCOMPARE(valueOf(model, 2, 1), QVariant("位数错误"));
            // Only the number check writes an empty text for an empty cell. The other four
            // operations leave such a cell without a value, which is why they are tested with
            // isValid().
            QCOMPARE(valueOf(model, 3, 1), QVariant(""));
            QCOMPARE(valueOf(model, 4, 1), QVariant("校验错误"));
            // The impossible date passes, because the check looks at the digits and their check
            // character and not at the calendar.
            QCOMPARE(valueOf(model, 5, 1), QVariant("校验正确"));
            for (int r : {0, 2, 3, 4})
                QCOMPARE(fontOf(model, r, 1), fontOf(model, r, 0));
        } else if (label == "提取出生日期") {
            QCOMPARE(valueOf(model, 0, 1), QVariant(QDate(1990, 3, 7)));
            // 132 is Qt::AlignCenter, that is AlignHCenter (4) plus AlignVCenter (128). Results
            // are centred, while an error text keeps the default, left and vertically centred.
            QCOMPARE(alignmentOf(model, 0, 1), 132);
            QCOMPARE(fontOf(model, 0, 1), source);
            QCOMPARE(valueOf(model, 2, 1), QVariant("位数错误"));
            QCOMPARE(alignmentOf(model, 2, 1), defaultAlignment);
            QCOMPARE(fontOf(model, 2, 1).family(), newCellFont.family());
            QVERIFY(!valueOf(model, 3, 1).isValid());
            // A cell for 30 February does hold a value, of type QDate, but the date in it is
            // invalid. The year-and-month operation differs: it leaves that cell without any
            // value.
            QCOMPARE(valueOf(model, 5, 1).userType(), int(QMetaType::QDate));
            QVERIFY(!valueOf(model, 5, 1).toDate().isValid());
        } else if (label == "提取出生年月") {
            QCOMPARE(valueOf(model, 0, 1), QVariant("1990年3月"));
            QCOMPARE(valueOf(model, 1, 1), QVariant("1970年6月"));
            QCOMPARE(alignmentOf(model, 0, 1), 132);
            QCOMPARE(valueOf(model, 2, 1), QVariant("位数错误"));
            QVERIFY(!valueOf(model, 3, 1).isValid());
            QVERIFY(!valueOf(model, 5, 1).isValid());
            QCOMPARE(alignmentOf(model, 5, 1), defaultAlignment);
        } else if (label == "提取性别") {
            QCOMPARE(valueOf(model, 0, 1), QVariant("男"));
            QCOMPARE(valueOf(model, 1, 1), QVariant("女"));
            QCOMPARE(alignmentOf(model, 1, 1), 132);
            QCOMPARE(fontOf(model, 1, 1), source);
            QCOMPARE(valueOf(model, 2, 1), QVariant("位数错误"));
            QVERIFY(!valueOf(model, 3, 1).isValid());
            // Gender is given only for a number whose check character is right; otherwise the
            // check's own message is written. 30 February in the next line still gets a gender,
            // from its 17th digit, 1.
            QCOMPARE(valueOf(model, 4, 1), QVariant("校验错误"));
            QCOMPARE(valueOf(model, 5, 1), QVariant("男"));
        } else {
            // The first six and last four characters stay and the eight of the birth date become
            // stars. Numbers that fail the check, for length or for the character, get no value
            // instead of an error text.
            QCOMPARE(valueOf(model, 0, 1), QVariant("110101********1233"));
            QCOMPARE(alignmentOf(model, 0, 1), 132);
            QCOMPARE(fontOf(model, 0, 1), source);
            QVERIFY(!valueOf(model, 2, 1).isValid());
            QVERIFY(!valueOf(model, 3, 1).isValid());
            QVERIFY(!valueOf(model, 4, 1).isValid());
            QCOMPARE(valueOf(model, 5, 1), QVariant("110101********001X"));
        }
        // The source column is as it was.
        QCOMPARE(valueOf(model, 0, 0), QVariant(validA));
    }

    void cleaning()
    {
        QVERIFY(open("dirty.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        QVERIFY(choose(page, 0, "身份证号", "删除多余字符"));
        // Cleaning rewrites the source column itself and adds none.
        QCOMPARE(model->columnCount(), 1);
        QCOMPARE(valueOf(model, 0, 0), QVariant("110101199003071233"));
        QCOMPARE(valueOf(model, 1, 0), QVariant("11010119900307109X"));
        // "1101", the line break, "01", two full-width letters O, a double quote and x become
        // 1101, 01, 00 and X. Cleaning does not care that nine characters are no full number.
        QCOMPARE(valueOf(model, 3, 0), QVariant("11010100X"));
        // Every cell must be text afterwards, including the one that was empty.
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(valueOf(model, r, 0).userType(), int(QMetaType::QString));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("处理完成"));
        // Cleaned numbers now pass the check.
        QVERIFY(choose(page, 0, "身份证号", "校验准确性"));
        // The fourth row is left out, as its nine characters are not a full number.
        QCOMPARE(columnTexts(model, 1).mid(0, 3), (QStringList{"校验正确", "校验正确", ""}));

        // "清空" asks before it throws that work away; "否" keeps the table.
        Prompt::Script script;
        // The answer is queued before the click, because the box is asked and answered while
        // click() runs.
        script.answerButton(QMessageBox::No);
        page->pushButtonClear->click();
        QCOMPARE(PageTest::promptTexts(script),
                 QStringList{"提示|清空后，本表格已做的列数据处理都将丢失，确定清空吗？"});
        QCOMPARE(model->columnCount(), 2);
        script.clearRequests();
        script.answerButton(QMessageBox::Yes);
        page->pushButtonClear->click();
        QCOMPARE(model->columnCount(), 0);
        // An empty page is emptied without a question; a loaded table without work gets the page's own question.
        script.clearRequests();
        page->pushButtonClear->click();
        QVERIFY(script.requests().isEmpty());
        QVERIFY(open("dirty.xlsx"));
        // open() has already pointed `page` at the new page, so this deletes the old one and
        // `model` with it. From here on the table is reached through page->model.
        owner.reset(page);
        script.clearRequests();
        script.answerButton(QMessageBox::Yes);
        page->pushButtonClear->click();
        QCOMPARE(PageTest::promptTexts(script), QStringList{"提示|清空后，已加载的表格将从本页移除，确定清空吗？"});
        QCOMPARE(page->model->columnCount(), 0);
    }

    void divisions_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("texts");
        // 110101, 110103 (relation), 132503 (relation to a listed code), 1301 + "00", 130000, 15 digits, empty,
        // a code nowhere.
        QTest::newRow("address") << "提取省市县" << "省市县"
                                 << QStringList{"北京市东城区", "北京市东城区", "河北省张家口市桥西区", "河北省石家庄市",
                                                "河北省", "位数错误", "", ""};
        // The province 130000 is listed without area code and postcode, so it has an address but
        // is blank in this row and the next. 132503 takes all its values from its successor
        // 130703.
        QTest::newRow("area code") << "提取区号" << "区号"
                                   << QStringList{"010", "010", "0313", "0311", "", "位数错误", "", ""};
        QTest::newRow("postcode") << "提取邮编" << "邮编"
                                  << QStringList{"100010", "100010", "075000", "050000", "", "位数错误", "", ""};
    }

    void divisions()
    {
        QFETCH(QString, label);
        QFETCH(QString, header);
        QFETCH(QStringList, texts);
        QVERIFY(open("places.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        const QFont source = fontOf(model, 0, 0);
        // Rows of other fonts among rows of one font: each result takes its own row's font.
        QFont italic = source;
        italic.setItalic(true);
        QFont bold = source;
        bold.setBold(true);
        model->setData(1, 0, italic, Qt::FontRole);
        model->setData(3, 0, bold, Qt::FontRole);
        model->setData(4, 0, bold, Qt::FontRole);
        Prompt::Script script;
        QVERIFY(runRequest(script, 0, label));
        QCOMPARE(headerOf(model, 1), header);
        QCOMPARE(columnTexts(model, 1), texts);
        QCOMPARE(fontOf(model, 0, 1), source);
        QCOMPARE(fontOf(model, 1, 1), italic);
        QCOMPARE(fontOf(model, 2, 1), source);
        QCOMPARE(fontOf(model, 3, 1), bold);
        // Only the address has text for row 4. The area code and postcode of 130000 are empty, so
        // no cell is written there whose font could be compared.
        if (header == QStringLiteral("省市县"))
            QCOMPARE(fontOf(model, 4, 1), bold);
        // The empty cell got an empty text; a found row with an empty field and a code nowhere got nothing.
        QCOMPARE(valueOf(model, 6, 1), QVariant(""));
        QVERIFY(!valueOf(model, 7, 1).isValid());
        // runRequest() only looks for the end box among the messages; this requires it to be the
        // only one.
        QCOMPARE(messages(script), QStringList{"提示|完成"});
        QCOMPARE(page->progressBar->value(), 100);
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成"));
        QVERIFY(page->pushButtonImport->isEnabled() && page->pushButtonExport->isEnabled());
    }

    // The worker slot on its own: progress per row, the end notice, an empty model, another infoType.
    void workerSlot()
    {
        GridStore model;
        fillModel(&model, {"身份证号", "结果"}, {{validA, QVariant()}, {fifteen, QVariant()}, {validB, QVariant()}});
        WorkerDataTool worker;
        QSignalSpy progress(&worker, &Worker::workerComplete);
        QSignalSpy finished(&worker, &Worker::workerFinished);
        // Called directly, the slot runs to its end on this thread, so the signals and results can
        // be checked at once. The source is column 0 and the results go to column 1.
        worker.slotToIdCardInfo(&model, QStringLiteral("address"), 0);
        QCOMPARE(progress.size(), 3);
        // The percentage is rounded down: 1 of 3 rows is 33, 2 of 3 is 66, and the last row
        // reaches 100.
        QCOMPARE(progress.at(0).at(0).toInt(), 33);
        QCOMPARE(progress.at(1).at(0).toInt(), 66);
        QCOMPARE(progress.at(2).at(0).toInt(), 100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("提取完成"));
        QCOMPARE(columnTexts(&model, 1), (QStringList{"北京市东城区", "位数错误", "北京市东城区"}));

        WorkerDataTool other;
        fillModel(&model, {"身份证号", "结果"}, {{validA, QVariant()}});
        // The kind of information is matched with its case, so "Address" finds nothing and the
        // cell stays without a value.
        other.slotToIdCardInfo(&model, QStringLiteral("Address"), 0);
        QVERIFY(!valueOf(&model, 0, 1).isValid());

        GridStore empty;
        WorkerDataTool idle;
        QSignalSpy idleProgress(&idle, &Worker::workerComplete);
        QSignalSpy idleFinished(&idle, &Worker::workerFinished);
        idle.slotToIdCardInfo(&empty, QStringLiteral("address"), 0);
        QCOMPARE(idleProgress.size(), 0);
        // The end notice comes even when there are no rows, though no progress is reported before
        // it.
        QCOMPARE(idleFinished.size(), 1);
    }

    // A malformed line ends the loading there: codes above it are found, those below are not.
    void malformedLine()
    {
        QFile info(path("broken.txt"));
        QVERIFY(info.open(QIODevice::WriteOnly));
        // The second line has five fields instead of six. The third is well formed, but loading
        // has stopped by then, so 130000 is not found.
        info.write("110000,北京市,,,010,100000\r\n110101,北京市,东城区,010,100010\r\n130000,河北省,,,,");
        info.close();
        // A table of its own, which leaves the shared one alone. none.txt is never written: a
        // relation file that cannot be opened gives an empty relation and not a failure.
        DivisionTable table(path("broken.txt"), path("none.txt"));
        QCOMPARE(table.divisionInfo.size(), 1);
        QCOMPARE(table.getInfo("110000", "address"), QStringLiteral("北京市"));
        QVERIFY(table.getInfo("130000", "address").isNull());
        QVERIFY(table.divisionRelation.isEmpty());
        QVERIFY(table.getInfo("110000", "other").isNull());
        QCOMPARE(table.getInfo("110000", "tell"), QStringLiteral("010"));
    }

    // Codes are looked up by their bytes, whatever they hold: short ASCII codes, long ones, other characters,
    // directly and through a successor.
    void codesOfAnyText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("found");
        QTest::newRow("ascii") << "110000" << "100000" << true;
        // A full-width digit takes three bytes in UTF-8, so this code of six characters is 18
        // bytes long and does not fit a lookup made for six ASCII digits.
        QTest::newRow("full-width digits") << "１２００００" << "300000" << true;
        QTest::newRow("long") << "1234567890123456789" << "2" << true;
        QTest::newRow("successor of full-width") << "１３００００" << "300000" << true;
        QTest::newRow("ascii successor of long") << "99" << "2" << true;
        QTest::newRow("six-digit successor") << "110105" << "100000" << true;
        // 110106 has a successor, 999999, that is not listed, so the result is null, the same as
        // for a code without successor.
        QTest::newRow("six-digit successor not listed") << "110106" << "" << false;
        QTest::newRow("six digits not listed") << "110107" << "" << false;
        // The first four characters followed by "00" would make the listed 110000, yet getInfo()
        // must not find it.
        QTest::newRow("six digits, one not a digit") << "11000a" << "" << false;
        QTest::newRow("prefix") << "11000" << "" << false;
        // By value these digits equal the listed 110000, but their bytes differ, and no form is
        // turned into the other.
        QTest::newRow("full-width of a listed code") << "１１００００" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void codesOfAnyText()
    {
        QFETCH(QString, code);
        QFETCH(QString, zip);
        QFETCH(bool, found);
        QFile info(path("codes.txt"));
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write("110000,北京市,,,010,100000\r\n１２００００,天津市,,,022,300000\r\n1234567890123456789,长码,,,1,2");
        info.close();
        QFile relation(path("successors.txt"));
        QVERIFY(relation.open(QIODevice::WriteOnly));
        relation.write("１３００００,１２００００\r\n99,1234567890123456789\r\n110105,110000\r\n110106,999999");
        relation.close();
        DivisionTable table(path("codes.txt"), path("successors.txt"));
        // Null means not found, and it needs its own check: the comparison of texts in the next
        // line takes null and empty as equal.
        QCOMPARE(table.getInfo(code, "zip").isNull(), !found);
        QCOMPARE(table.getInfo(code, "zip"), zip);
        // The same through a view into a longer text.
        const QString longer = code + QStringLiteral("0123");
        // The view is not followed by an end mark but by more digits, so the lookup has to go by
        // its length. For "11000" the longer text is "110000123", and one character too many would
        // find 110000.
        QCOMPARE(table.getInfo(QStringView(longer).left(code.size()), "zip"), table.getInfo(code, "zip"));
    }

    // The division files that ship with the program.
    void shippedResources()
    {
        QFile infoFile(QStringLiteral(":/data/DivisionInfo.txt"));
        QVERIFY(infoFile.open(QIODevice::ReadOnly));
        const QByteArray infoBytes = infoFile.readAll();
        QFile relationFile(QStringLiteral(":/data/DivisionRelation.txt"));
        QVERIFY(relationFile.open(QIODevice::ReadOnly));
        const QByteArray relationBytes = relationFile.readAll();
        // With no line break at the end, split('\n') gives no empty last item, and the sizes below
        // are the true line counts.
        QVERIFY(!infoBytes.endsWith('\n') && !relationBytes.endsWith('\n'));
        QVERIFY(!infoBytes.startsWith("\xEF\xBB\xBF"));
        const QList<QByteArray> infoLines = infoBytes.split('\n');
        const QList<QByteArray> relationLines = relationBytes.split('\n');
        QCOMPARE(infoLines.size(), 3213);
        QCOMPARE(relationLines.size(), 3249);
        QSet<QByteArray> codes;
        QByteArray previous;
        for (int i = 0; i < infoLines.size(); ++i) {
            QByteArray line = infoLines.at(i);
            // Every line but the last ends in CRLF. The '\r' is cut off before the fields are
            // split, or it would stay on the postcode.
            QVERIFY2(i == infoLines.size() - 1 ? !line.endsWith('\r') : line.endsWith('\r'), line.constData());
            if (line.endsWith('\r'))
                line.chop(1);
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 6);
            const QByteArray code = fields.at(0);
            QVERIFY2(code.size() == 6 && QString::fromLatin1(code).toInt() > 0, line.constData());
            // Strictly rising codes also rule out duplicates. `previous` starts empty, which sorts
            // before any code, so the first line passes.
            QVERIFY2(code > previous, line.constData());
            previous = code;
            codes.insert(code);
        }
        QByteArray previousOld;
        for (int i = 0; i < relationLines.size(); ++i) {
            QByteArray line = relationLines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 2);
            QVERIFY2(fields.at(0).size() == 6 && fields.at(1).size() == 6, line.constData());
            // Strictly rising again, so an old code has exactly one successor.
            QVERIFY2(fields.at(0) > previousOld, line.constData());
            previousOld = fields.at(0);
            // Each successor is itself a listed code, so one step through the relation is enough
            // to reach an entry.
            QVERIFY2(codes.contains(fields.at(1)), line.constData());
        }
        // These lines are looked for with their '\r', which the last line of the file does not
        // have; that one is compared on its own below.
        for (const char *line : {"110000,北京市,,,010,100000", "110101,北京市,,东城区,010,100010", "130000,河北省,,,,",
                                 "130100,河北省,石家庄市,,0311,050000", "810000,香港特别行政区,,,00852,999077"})
            QVERIFY2(infoLines.contains(QByteArray(line) + '\r'), line);
        QCOMPARE(infoLines.last(), QByteArray("820000,澳门特别行政区,,,00853,999078"));
        QVERIFY(relationLines.contains(QByteArray("110103,110101\r")));

        // Read as the lookups read them.
        DivisionTable table(QStringLiteral(":/data/DivisionInfo.txt"), QStringLiteral(":/data/DivisionRelation.txt"));
        // The same numbers as the lines counted above: no line was refused, since a malformed one
        // would have ended the loading early.
        QCOMPARE(table.divisionInfo.size(), 3213);
        QCOMPARE(table.divisionRelation.size(), 3249);
        QCOMPARE(table.getInfo("110101", "address"), QStringLiteral("北京市东城区"));
        QCOMPARE(table.getInfo("110103", "zip"), QStringLiteral("100010"));
        QCOMPARE(table.getInfo("130100", "tell"), QStringLiteral("0311"));
        QCOMPARE(table.getInfo("130000", "zip"), QStringLiteral(""));
        QCOMPARE(table.getInfo("810000", "tell"), QStringLiteral("00852"));
        QCOMPARE(table.getInfo("820000", "zip"), QStringLiteral("999078"));
    }

    // A request writes only on the GUI thread, and the page rests meanwhile: no import, drop, clear or export.
    void requestFrame()
    {
        QVERIFY(open("many.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        std::atomic<int> offThread{0};
        // The rows of the result column that were announced as changed.
        QVector<bool> announced(300, false);
        // The direct connection makes the handler run on the thread that changed the model, so
        // currentThread() tells who wrote. A queued delivery would run on the GUI thread every
        // time and hide a write from the worker. For the same reason the counter is atomic.
        connect(model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
            for (int r = from.row(); r <= to.row(); ++r) {
                if (from.column() <= 1 && to.column() >= 1 && r < announced.size())
                    announced[r] = true;
            }
            if (QThread::currentThread() != qApp->thread())
                ++offThread;
        }, Qt::DirectConnection);

        Prompt::Script script;
        {
            RowHold hold(150);
            QVERIFY(choose(page, 0, "身份证号", "提取省市县"));
            QVERIFY(page->isRunning);
            QTRY_VERIFY(hold.reached);
            // Taken while the worker is held, so the object surely still exists. The QPointer
            // turns null when it is deleted, which is checked at the end of this block.
            const QPointer<QObject> task(hold.worker.load());
            QVERIFY(task);
            QVERIFY(!page->pushButtonImport->isEnabled());
            QVERIFY(!page->pushButtonExport->isEnabled());
            QVERIFY(!page->pushButtonClear->isEnabled());
            QVERIFY(!openHeaderMenu(page, 0));
            // Calling the slots directly goes past the disabled buttons, so the slots have to
            // refuse by themselves. The drop has no button at all. No box may appear, and the
            // table must keep its 300 rows and its two columns, source and result.
            page->slotOnPushButtonImportClicked();
            page->slotOnPushButtonExportClicked();
            page->slotOnPushButtonClearClicked();
            PageTest::drop(page, {path("menu.xlsx")});
            QCOMPARE(script.requests().size(), 0);
            QCOMPARE(model->rowCount(), 300);
            QCOMPARE(model->columnCount(), 2);
            // The rows before the held one are applied at the progress steps already.
            QTRY_VERIFY(!valueOf(model, 140, 1).toString().isEmpty());
            QVERIFY(!valueOf(model, 299, 1).isValid());
            // The block ends only after the worker is gone, so the hook is taken away when nothing
            // can be inside it any more.
            hold.released = true;
            QTRY_VERIFY(!page->isRunning);
            QTRY_VERIFY(task.isNull()); // gone with its thread, with all it held
        }
        QCOMPARE(offThread.load(), 0);
        // Each row of the result column must be announced through dataChanged, since views repaint
        // changed cells on that signal.
        QVERIFY(!announced.contains(false));
        QCOMPARE(valueOf(model, 299, 1), QVariant("北京市东城区"));
        QCOMPARE(messages(script), QStringList{"提示|完成"});
        QVERIFY(page->pushButtonImport->isEnabled());

        // The same request again: the newer column stands right of the source.
        model->setHeaderData(1, Qt::Horizontal, QStringLiteral("旧"), Qt::EditRole);
        QVERIFY(runRequest(script, 0, "提取省市县"));
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(headerOf(model, 1), QStringLiteral("省市县"));
        QCOMPARE(headerOf(model, 2), QStringLiteral("旧"));
        QCOMPARE(valueOf(model, 299, 1), QVariant("北京市东城区"));
    }

    // Closing the page while a request is held at a row ends the request: no crash, no write after the close.
    void closeMidRequest()
    {
        QVERIFY(open("many.xlsx"));
        // No unique_ptr here: the page deletes itself when it is closed, and an owner would delete
        // it a second time.
        QPointer<DataToolBox> guard(page);
        GridStore *model = page->model;
        Prompt::Script script;
        // This hold is never released, so the worker gets past it only because closing the page
        // stops it. It is destroyed at the end of the test, when the page is gone.
        RowHold hold(100);
        QVERIFY(choose(page, 0, "身份证号", "提取省市县"));
        QTRY_VERIFY(hold.reached);
        QPointer<GridStore> modelGuard(model);
        int later = 0;
        // The deletion after a close is deferred to the event loop, so `model` can still be read
        // in the lines that follow, up to the next wait.
        QVERIFY(page->close());
        // Stopped before the held row: nothing written from it on.
        QVERIFY(!valueOf(model, 100, 1).isValid());
        QVERIFY(!valueOf(model, 299, 1).isValid());
        // Connected after the close, so it counts only writes that arrive between the close and
        // the deletion of the model, such as results still queued from the worker.
        connect(model, &QAbstractItemModel::dataChanged, this, [&] { ++later; });
        QTRY_VERIFY(guard.isNull());
        // The model goes with the page, so `model` must not be used from here on.
        QVERIFY(modelGuard.isNull());
        QCOMPARE(later, 0);
        // A request that was stopped must not announce itself as complete.
        QVERIFY(!messages(script).contains(QStringLiteral("提示|完成")));
    }
};

QTEST_MAIN(DataToolBoxTest)
#include "tst_datatoolbox.moc"

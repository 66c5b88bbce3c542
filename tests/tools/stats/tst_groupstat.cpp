// The group statistics as a user drives them, offscreen: a workbook dropped on the page, group columns and
// statistics chosen in the header menu, the settings dialog answered, the result column and its merged cells read
// from the model and the view, and the export read back by openpyxl; the statistics themselves over small tables
// of cases; the page while a large statistic runs.
#include "tools/stats/GroupStat.h"
#include "tools/stats/GroupStatDialog.h"
#include "tools/stats/WorkerGroupStat.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/Base/TableRunTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace TablePageTest;

using PageTest::toolRecord;

namespace {

const char *fixtureScript = R"(
import sys, openpyxl
d = sys.argv[1]
def book(name, rows):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
    for row in rows:
        ws.append(row)
    wb.save(d + '/' + name)
book('staff.xlsx', [['部门', '地区', '姓名', '工资'], ['销售', '东', '张三', 6000], ['行政', '西', '王五', 5000],
                    ['销售', '东', '李四', 7000], ['行政', '西', '赵六', None], ['销售', '西', '钱七', 8000]])
book('keys.xlsx', [['键', '值'], ['A', 1], ['A', 2], ['B', 4], ['A', 8]])
book('one.xlsx', [['键', '值'], ['A', 1]])
# Cells as users have them: dates under a Chinese format, booleans, ¥ amounts, blanks; "nan" and "inf" texts and
# sums past the largest number.
import datetime
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['键', '日期', '真假', '金额', '数'])
ws.append(['A', datetime.datetime(2024, 1, 1), True, 1234.5, 'nan'])
ws.append(['A', datetime.datetime(2024, 2, 3), False, 8, 1])
ws.append(['B', None, None, None, 1e308])
ws.append(['B', None, None, None, 1e308])
ws.append(['C', None, True, None, 'inf'])
for r in range(2, 7):
    ws.cell(r, 2).number_format = 'yyyy"年"m"月"d"日"'
    ws.cell(r, 4).number_format = '"¥"#,##0.00'
wb.save(d + '/shown.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
ws.append(['组', '值', '备注'])
for i in range(300000):
    ws.append(['g%d' % (i % 1000), i % 97, 'x'])
wb.save(d + '/large.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('明细')
ws.append(['组', '值'])
for i in range(30010):
    ws.append(['g%05d' % (i // 7), i % 89])
wb.save(d + '/rows30010.xlsx')
)";

QVector<QVariant> values(const QVariantList &list)
{
    return QVector<QVariant>(list.begin(), list.end());
}

// Answers the next modal window while it lives; a window that never opens leaves nothing behind.
class ModalAnswer
{
public:
    explicit ModalAnswer(const std::function<void(QWidget *)> &act)
    {
        QPointer<QWidget> before = QApplication::activeModalWidget();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, act, before] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == before)
                return;
            m_timer.stop();
            opened = true;
            act(modal);
        });
        m_timer.start(5);
    }

    bool opened = false;

private:
    QTimer m_timer;
};

QString shown(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("none");
    if (value.userType() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 10);
    return value.toString();
}

} // namespace

class GroupStatTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        page = new GroupStat(toolRecord(25));
        page->resize(1024, 600);
    }
    void cleanup()
    {
        WorkerGroupStat::testHook = nullptr;
        delete page;
    }

    // The statistics over one group's values.
    void statistics_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("cells");
        QTest::addColumn<int>("options"); // 1 emptyAsZero, 2 textAsZero, 4 countEmpty, 8 unique
        QTest::addColumn<QString>("joinText");
        QTest::addColumn<QString>("result");
        const QVariantList salary{5000, QString(), QStringLiteral("待定")};
        const int average = int(StatType::Average);
        QTest::newRow("average") << average << salary << 0 << ";" << "5000";
        QTest::newRow("average, blanks as 0") << average << salary << 1 << ";" << "2500";
        QTest::newRow("average, texts as 0") << average << salary << 2 << ";" << "2500";
        QTest::newRow("average, both") << average << salary << 3 << ";" << "1666.666667";
        QTest::newRow("count") << int(StatType::CountIf) << salary << 0 << ";" << "2";
        QTest::newRow("count with blanks") << int(StatType::CountIf) << salary << 4 << ";" << "3";
        QTest::newRow("sample variance") << int(StatType::Var) << QVariantList{1, 3} << 0 << ";" << "2";
        QTest::newRow("population variance") << int(StatType::VarP) << QVariantList{1, 3} << 0 << ";" << "1";
        QTest::newRow("variance of one") << int(StatType::Var) << QVariantList{7} << 0 << ";" << "0";
        QTest::newRow("population variance of one") << int(StatType::VarP) << QVariantList{7} << 0 << ";" << "0";
        QTest::newRow("sample deviation") << int(StatType::Stdev) << QVariantList{1, 3} << 0 << ";" << "1.414213562";
        QTest::newRow("range below tolerance") << int(StatType::MaxMin) << QVariantList{3, 3.0000005} << 0 << ";"
                                               << "0";
        QTest::newRow("range") << int(StatType::MaxMin) << QVariantList{3, "8"} << 0 << ";" << "5";
        QTest::newRow("median even") << int(StatType::Median) << QVariantList{1, 2, 3, 4} << 0 << ";" << "2.5";
        QTest::newRow("median whole") << int(StatType::Median) << QVariantList{1, 3} << 0 << ";" << "2";
        QTest::newRow("mode none") << int(StatType::Mode) << QVariantList{1, 2, 3} << 0 << ";" << "none";
        QTest::newRow("mode single") << int(StatType::Mode) << QVariantList{1, 2, 2} << 0 << ";" << "2";
        QTest::newRow("join") << int(StatType::TextJoin) << QVariantList{"a", "A", "", "b"} << 0 << ";"
                              << "a;A;b";
        QTest::newRow("join unique") << int(StatType::TextJoin) << QVariantList{"a", "A", "b"} << 8 << ";" << "a;b";
        QTest::newRow("join empty separator") << int(StatType::TextJoin) << QVariantList{"a", "A", "b"} << 0 << ""
                                              << "aAb";
        // Texts spelling a non-number stay texts, booleans are not numbers, dates join as the sheet shows them.
        const QVariantList odd{QStringLiteral("nan"), QStringLiteral("inf"), true, 4, QStringLiteral("-Inf")};
        QTest::newRow("nan and inf texts, sum") << int(StatType::SumIf) << odd << 0 << ";" << "4";
        QTest::newRow("nan and inf texts, maximum") << int(StatType::Max) << odd << 0 << ";" << "4";
        QTest::newRow("nan and inf texts, median") << int(StatType::Median) << odd << 0 << ";" << "4";
        QTest::newRow("nan and inf texts, average") << average << odd << 0 << ";" << "4";
        QTest::newRow("nan and inf texts, count") << int(StatType::CountIf) << odd << 0 << ";" << "5";
        QTest::newRow("booleans only, sum") << int(StatType::SumIf) << QVariantList{true, true} << 0 << ";"
                                            << "none";
        QTest::newRow("mode at 15 digits")
            << int(StatType::Mode) << QVariantList{1234567.25, 2345678.5, 1234567.25, 2345678.5} << 0 << ";"
            << "1234567.25,2345678.5";
        QTest::newRow("join dates and numbers")
            << int(StatType::TextJoin)
            << QVariantList{QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDate(2024, 5, 2), 0.5, QStringLiteral("x")}
            << 0 << ";" << "2024-01-01;2024-05-02;0.5;x";
        const QVariantList texts{"x", "y"};
        QTest::newRow("texts, count") << int(StatType::CountIf) << texts << 0 << ";" << "2";
        QTest::newRow("texts, sum") << int(StatType::SumIf) << texts << 0 << ";" << "none";
        QTest::newRow("texts, maximum") << int(StatType::Max) << texts << 0 << ";" << "none";
        QTest::newRow("texts, median") << int(StatType::Median) << texts << 0 << ";" << "none";
        QTest::newRow("texts, average") << average << texts << 0 << ";" << "none";
        QTest::newRow("texts, average as 0") << average << texts << 2 << ";" << "0";
        QTest::newRow("texts, variance as 0") << int(StatType::VarP) << texts << 2 << ";" << "0";
    }

    void statistics()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, cells);
        QFETCH(int, options);
        QFETCH(QString, joinText);
        QFETCH(QString, result);
        GroupStatInfo info;
        info.emptyAsZero = options & 1;
        info.textAsZero = options & 2;
        info.countEmpty = options & 4;
        info.unique = options & 8;
        info.joinText = joinText;
        const QVariant value = WorkerGroupStat::compute(StatType(type), values(cells), info);
        QCOMPARE(shown(value), result);
        if (StatType(type) == StatType::Median && result == QLatin1String("2"))
            QCOMPARE(value.userType(), qMetaTypeId<quint64>());
        if (StatType(type) == StatType::Median && result == QLatin1String("2.5"))
            QCOMPARE(value.userType(), int(QMetaType::Double));
    }

    void modesAndRanks()
    {
        const QVariant modes = WorkerGroupStat::compute(StatType::Mode, values({1, 2, 2, 3, 3}), GroupStatInfo());
        const QStringList parts = modes.toString().split(',');
        QCOMPARE(QSet<QString>(parts.begin(), parts.end()), (QSet<QString>{"2", "3"}));
        QCOMPARE(WorkerGroupStat::ranks(values({20, 20, 10, 5})), values({1, 1, 3, 4}));
        QCOMPARE(WorkerGroupStat::ranks(values({1, 1.0000005, 2})), values({2, 2, 1}));
        QCOMPARE(WorkerGroupStat::ranks(values({3, "x", 1})), values({1, QVariant(), 2}));
    }

    // Equal keys form one group wherever they stand; keys compare exactly.
    void grouping()
    {
        // The rows' keys, each of the same width, laid out in one run as the page hands them over.
        const auto groups = [](const QVector<QVariantList> &keys) {
            QVector<QVariant> run;
            for (const QVariantList &key : keys) {
                if (key.size() != keys.first().size())
                    return QVector<QVector<int>>{{-1}};
                for (const QVariant &value : key)
                    run.append(value);
            }
            return WorkerGroupStat::groupRows(run, keys.first().size(), {});
        };
        QCOMPARE(groups({{"A"}, {"A"}, {"B"}, {"A"}}), (QVector<QVector<int>>{{0, 1, 3}, {2}}));
        QCOMPARE(groups({{1}, {1.000001}, {1.0}}), (QVector<QVector<int>>{{0, 2}, {1}}));
        QCOMPARE(groups({{"a", 1}, {"a", 2}, {"a", 1}}), (QVector<QVector<int>>{{0, 2}, {1}}));
        // Runs of adjacent rows, as a sorted table has them: a run joins the group of its first row; values that are
        // alike but not the same (a zero and a negative zero, two not-a-numbers) still go by the comparison, and a
        // number never meets its text.
        const double nan = std::nan("");
        QCOMPARE(groups({{"A", 2.5}, {"A", 2.5}, {"B", 2.5}, {"B", 2.5}, {"A", 2.5}, {"A", 2.5}}),
                 (QVector<QVector<int>>{{0, 1, 4, 5}, {2, 3}}));
        QCOMPARE(groups({{0.0}, {-0.0}, {-0.0}, {7}, {"7"}, {nan}, {nan}}),
                 (QVector<QVector<int>>{{0, 1, 2}, {3}, {4}, {5}, {6}}));
        // An ID stored as a number and one stored as text with its zeros stay apart in either order; numbers of
        // any width meet.
        QCOMPARE(groups({{123}, {"00123"}, {"123"}, {123.0}, {qlonglong(123)}}),
                 (QVector<QVector<int>>{{0, 3, 4}, {1}, {2}}));
        QCOMPARE(groups({{"00123"}, {123}, {"00123"}}), (QVector<QVector<int>>{{0, 2}, {1}}));
        // Keys of three values: a row differing in its last value only is a group of its own.
        QCOMPARE(groups({{"x", 1, "p"}, {"x", 1, "q"}, {"x", 1, "p"}}), (QVector<QVector<int>>{{0, 2}, {1}}));
    }

    void pageAsBuilt()
    {
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(25)));
        QVERIFY(qobject_cast<GroupStat *>(made.get()));
        QStringList buttons;
        for (QPushButton *button : {page->pushButtonSet, page->pushButtonAbout, page->pushButtonClear,
                                    page->pushButtonImport, page->pushButtonExport})
            buttons.append(button->text());
        QCOMPARE(buttons, (QStringList{"设置", "说明", "清空", "导入", "导出"}));
        QHBoxLayout *row = nullptr;
        for (QHBoxLayout *layout : page->findChildren<QHBoxLayout *>()) {
            if (layout->indexOf(page->pushButtonSet) >= 0)
                row = layout;
        }
        QVERIFY(row);
        QVERIFY(row->indexOf(page->pushButtonSet) < row->indexOf(page->pushButtonAbout));
        QCOMPARE(page->aboutList.value(0).title, QStringLiteral("功能说明"));
    }

    // Group columns, the result column, the label and the merged result cells, then the export.
    void statisticFromTheMenu()
    {
        load("staff.xlsx");
        QVERIFY(menuOn(0, "设为分组列"));
        QVERIFY(menuOn(2, "设为分组列"));
        QCOMPARE(page->groupCols, (QList<int>{0, 2}));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("分组列：部门、姓名"));
        QVERIFY(menuOn(2, "重置分组列"));
        QVERIFY(page->groupCols.isEmpty());

        // Group by 部门 and 地区; the average of 工资 (column 3) asks through the dialog first.
        QVERIFY(menuOn(0, "设为分组列"));
        QVERIFY(menuOn(1, "设为分组列"));
        Prompt::Script script;
        {
            ModalAnswer answer([](QWidget *dialog) { dialog->findChild<QPushButton *>("pushButtonAccept")->click(); });
            QVERIFY(menuOn(3, "分组平均值"));
            QTRY_COMPARE_WITH_TIMEOUT(messages(script), QStringList{"提示|完成"}, 30000);
            QVERIFY(answer.opened);
        }
        QCOMPARE(page->model->headText(4), QStringLiteral("【工资】分组平均值"));
        QCOMPARE(page->groupCols, (QList<int>{0, 1}));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("分组列：部门、地区"));
        QVERIFY(page->info.sorted);
        // Sorted by 部门 then 地区: 行政 西 (王五, 赵六), 销售 东 (张三, 李四), 销售 西 (钱七).
        QStringList rows;
        for (int r = 0; r < page->model->rowCount(); ++r)
            rows.append(page->model->data(r, 2).toString() + "=" + shown(page->model->data(r, 4)));
        QCOMPARE(rows, (QStringList{"王五=5000", "赵六=5000", "张三=6500", "李四=6500", "钱七=8000"}));
        QCOMPARE(page->tableView->rowSpan(0, 4), 2);
        QCOMPARE(page->tableView->rowSpan(2, 4), 2);
        QCOMPARE(page->tableView->rowSpan(4, 4), 1);
        QCOMPARE(page->model->data(0, 4, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

        // The second statistic runs at once; a rank leaves cells unmerged. A statistic left of a group column
        // shifts its number.
        script.clearRequests();
        {
            ModalAnswer answer([](QWidget *dialog) { dialog->close(); });
            QVERIFY(menuOn(3, "分组排名"));
            QTRY_COMPARE_WITH_TIMEOUT(messages(script), QStringList{"提示|完成"}, 30000);
            QVERIFY(!answer.opened);
        }
        QCOMPARE(page->tableView->rowSpan(2, 4), 1);
        QCOMPARE(shown(page->model->data(2, 4)), QStringLiteral("2"));
        QCOMPARE(shown(page->model->data(3, 4)), QStringLiteral("1"));
        {
            ModalAnswer answer([](QWidget *dialog) { dialog->close(); });
            QVERIFY(menuOn(2, "设为分组列"));
            QVERIFY(menuOn(0, "分组计数"));
            QVERIFY(answer.opened);
        }
        QCOMPARE(page->groupCols, (QList<int>{0, 2, 3}));
        QCOMPARE(page->model->headText(1), QStringLiteral("【部门】分组计数"));

        // The export writes the merged result cells.
        const QString path = output.filePath(QStringLiteral("groups.xlsx"));
        script.answerPath(path);
        page->pushButtonExport->click();
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(path) && !page->isTransferring(),
                                  qPrintable(PageTest::joined(PageTest::promptTexts(script))), 30000);
        TABULON_VERIFY_LINT(path);
        TABULON_PYTHON(result, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print([c.value for c in ws[1]])
print(sorted(str(r) for r in ws.merged_cells.ranges))
print(ws['G2'].value, ws['G4'].value)
)"),
                       {path});
        const QStringList lines = result.output.trimmed().split('\n');
        QCOMPARE(lines.value(1), QStringLiteral("['G2:G3', 'G4:G5']"));
        QCOMPARE(lines.value(2), QStringLiteral("5000 6500"));
    }

    // An export of more rows than the ones the page writes cell by cell keeps the merged result cells it shows, laid
    // out as a smaller export lays them out: a group's result in its first row, the cells its merge covers empty
    // (read in read-only mode, which reads the cells as written, not as the merges show them). The page keeps the
    // result in every row of its table.
    void largeExportKeepsMerges()
    {
        load("rows30010.xlsx");
        QCOMPARE(page->model->rowCount(), 30010);
        QVERIFY(menuOn(0, "设为分组列"));
        Prompt::Script script;
        {
            ModalAnswer answer([](QWidget *dialog) { dialog->findChild<QPushButton *>("pushButtonAccept")->click(); });
            QVERIFY(menuOn(1, "分组求和"));
            QTRY_COMPARE_WITH_TIMEOUT(messages(script), QStringList{"提示|完成"}, 60000);
            QVERIFY(answer.opened);
        }
        QCOMPARE(page->tableView->rowSpan(0, 2), 7);
        QCOMPARE(page->tableView->rowSpan(30002, 2), 7);
        QCOMPARE(page->tableView->rowSpan(30009, 2), 1);

        const QString path = output.filePath(QStringLiteral("groups30010.xlsx"));
        script.answerPath(path);
        page->pushButtonExport->click();
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(path) && !page->isTransferring(),
                                  qPrintable(PageTest::joined(PageTest::promptTexts(script))), 60000);
        QCOMPARE(messages(script).last(), QStringLiteral("提示|导出成功：") + QDir::toNativeSeparators(path));
        TABULON_VERIFY_LINT(path);
        TABULON_PYTHON(result, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
merged = sorted((r.min_row, r.max_row) for r in ws.merged_cells.ranges if r.min_col == r.max_col == 3)
expected = [(2 + 7 * g, 8 + 7 * g) for g in range(30010 // 7)]
assert merged == expected, (len(merged), merged[:3])
assert all(r.min_col == r.max_col == 3 for r in ws.merged_cells.ranges)
rows = [tuple(r) + (None,) * (3 - len(r)) for r in
        openpyxl.load_workbook(sys.argv[1], read_only=True).active.iter_rows(min_row=2, values_only=True)]
assert len(rows) == 30010
for g in range(30010 // 7 + 1):
    values = [i % 89 for i in range(7 * g, min(7 * g + 7, 30010))]
    block = rows[7 * g:7 * g + 7]
    assert [r[1] for r in block] == values, g
    assert block[0][2] == sum(values) and all(r[2] is None for r in block[1:]), (g, [r[2] for r in block])
print(ws.title, len(merged), [c.value for c in ws[1]])
)"),
                       {path});
        QCOMPARE(result.output.trimmed(), QStringLiteral("明细 4287 ['组', '值', '【值】分组求和']"));
        int sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += i % 89;
        for (int row = 0; row < 7; ++row)
            QCOMPARE(page->model->data(row, 2).toInt(), sum);
        QCOMPARE(page->tableView->rowSpan(0, 2), 7);
    }

    // Refusals, the column delete and a cancelled dialog.
    void refusalsAndDelete()
    {
        Prompt::Script script;
        load("one.xlsx");
        page->slotOnHeadViewMenu(QPoint(page->tableView->horizontalHeader()->sectionViewportPosition(0) + 3, 5));
        QCOMPARE(messages(script), QStringList{"提示|请先拖入表格文件到窗口加载数据"});

        load("keys.xlsx");
        script.clearRequests();
        QVERIFY(menuOn(1, "分组求和"));
        QCOMPARE(messages(script), QStringList{"提示|请在界面上方标题栏位置右键设置分组的列"});
        QCOMPARE(page->model->columnCount(), 2);

        QVERIFY(menuOn(1, "设为分组列"));
        script.clearRequests();
        script.answerButton(QMessageBox::Ok);
        QVERIFY(menuOn(0, "删除该列"));
        QCOMPARE(TablePageTest::messages(script).value(0), QStringLiteral("提示|确定删除第1列吗？"));
        QCOMPARE(page->groupCols, QList<int>{0});
        QCOMPARE(page->labelMessage->text(), QStringLiteral("分组列：值"));

        // Closing the dialog leaves an empty titled column.
        {
            ModalAnswer answer([](QWidget *dialog) { dialog->close(); });
            QVERIFY(menuOn(0, "分组计数"));
        }
        QCOMPARE(page->model->headText(1), QStringLiteral("【值】分组计数"));
        QVERIFY(!page->model->data(0, 1).isValid());

        // "导入", cancelled, empties the group columns.
        script.answerPath(QString());
        page->pushButtonImport->click();
        QVERIFY(page->groupCols.isEmpty());
    }

    // Keys A, A, B, A with "sorted": one group for A (rows 0, 1 and 3), spans per run.
    void groupsWherever()
    {
        load("keys.xlsx");
        QVERIFY(menuOn(0, "设为分组列"));
        Prompt::Script script;
        ModalAnswer answer([](QWidget *dialog) {
            dialog->findChild<QRadioButton *>("radioButton1")->click();
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        QVERIFY(menuOn(1, "分组求和"));
        QTRY_COMPARE_WITH_TIMEOUT(messages(script), QStringList{"提示|完成"}, 30000);
        QStringList sums;
        for (int r = 0; r < 4; ++r)
            sums.append(shown(page->model->data(r, 2)));
        QCOMPARE(sums, (QStringList{"11", "11", "4", "11"}));
        QCOMPARE(page->tableView->rowSpan(0, 2), 2);
        QCOMPARE(page->tableView->rowSpan(3, 2), 1);
    }

    // A join takes the texts the cells show; blanks add nothing (a group of blanks gets nothing). A sum takes
    // numbers only ("nan" and "inf" are texts) and one past the largest number is the error #NUM!. Results sit as
    // the other tables show values: texts to the left, numbers to the right, centred between a merge's lines.
    void joinsAndSumsOfCellsAsShown_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("side"); // of the first result
        QTest::newRow("dates") << 1 << "文本拼接"
                               << QStringList{"2024年1月1日;2024年2月3日", "2024年1月1日;2024年2月3日", "none", "none",
                                              "none"}
                               << int(Qt::AlignLeft);
        QTest::newRow("booleans") << 2 << "文本拼接" << QStringList{"TRUE;FALSE", "TRUE;FALSE", "none", "none", "TRUE"}
                                  << int(Qt::AlignLeft);
        QTest::newRow("amounts") << 3 << "文本拼接" << QStringList{"¥1,234.50;¥8.00", "¥1,234.50;¥8.00", "none", "none",
                                                                  "none"}
                                 << int(Qt::AlignLeft);
        QTest::newRow("sums") << 4 << "分组求和" << QStringList{"1", "1", "#NUM!", "#NUM!", "none"} << int(Qt::AlignRight);
    }
    void joinsAndSumsOfCellsAsShown()
    {
        QFETCH(int, column);
        QFETCH(QString, entry);
        QFETCH(QStringList, expected);
        QFETCH(int, side);
        load("shown.xlsx");
        QVERIFY(menuOn(0, "设为分组列"));
        Prompt::Script script;
        {
            ModalAnswer answer([](QWidget *dialog) { dialog->findChild<QPushButton *>("pushButtonAccept")->click(); });
            QVERIFY(menuOn(column, entry));
            QTRY_COMPARE_WITH_TIMEOUT(messages(script), QStringList{"提示|完成"}, 30000);
        }
        QStringList results;
        for (int r = 0; r < page->model->rowCount(); ++r)
            results.append(shown(page->model->data(r, column + 1)));
        QCOMPARE(results, expected);
        QCOMPARE(page->model->data(0, column + 1, Qt::TextAlignmentRole).toInt(), side | int(Qt::AlignVCenter));
        if (entry == QStringLiteral("分组求和"))
            QVERIFY(page->model->data(2, column + 1, GridStore::ErrorValueRole).toBool());
    }

    void dialog()
    {
        GroupStatInfo info;
        info.countEmpty = true;
        auto *dialog = new GroupStatDialog(info);
        auto *table = dialog->findChild<QTableWidget *>("tableWidget");
        QCOMPARE(table->item(2, 2)->text(), QStringLiteral("2"));
        QVERIFY(dialog->findChild<QCheckBox *>("checkBoxCountEmpty")->isChecked());
        dialog->findChild<QCheckBox *>("checkBoxCountEmpty")->setChecked(false);
        dialog->findChild<QCheckBox *>("checkBoxCountEmpty")->setChecked(true);
        QCOMPARE(table->item(2, 2)->text(), QStringLiteral("3"));
        dialog->findChild<QCheckBox *>("checkBoxEmpty")->setChecked(true);
        dialog->findChild<QCheckBox *>("checkBoxString")->setChecked(true);
        QCOMPARE(table->item(3, 4)->text(), QStringLiteral("1666.67"));
        dialog->findChild<QCheckBox *>("checkBoxEmpty")->setChecked(false);
        dialog->findChild<QCheckBox *>("checkBoxString")->setChecked(false);
        QCOMPARE(table->item(3, 4)->text(), QStringLiteral("5000.00"));
        const auto spans = [table] {
            int count = 0;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    count += table->rowSpan(r, c) > 1 ? 1 : 0;
            return count;
        };
        // Two merged blocks (rows 1-2 and 3-5) in each of the two result columns: ten covered cells.
        QCOMPARE(spans(), 10);
        dialog->findChild<QCheckBox *>("checkBoxSpan")->setChecked(false);
        QCOMPARE(spans(), 0);
        dialog->findChild<QCheckBox *>("checkBoxSpan")->setChecked(true);
        QCOMPARE(spans(), 10);
        dialog->findChild<QLineEdit *>("lineEditJoinText")->clear();
        QSignalSpy accepted(dialog, &GroupStatDialog::signalOnDialogAccept);
        dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted.first().at(0).value<GroupStatInfo>().joinText, QString());
        delete dialog;

        // Closed without "提交": the page keeps its record.
        load("keys.xlsx");
        ModalAnswer answer([](QWidget *modal) {
            modal->findChild<QCheckBox *>("checkBoxIsUnique")->setChecked(true);
            modal->close();
        });
        page->pushButtonSet->click();
        QVERIFY(!page->info.unique);
    }

    // A statistic of 300,000 rows: the model stays consistent, and the page refuses changes while it runs.
    void largeTable()
    {
        load("large.xlsx");
        QCOMPARE(page->model->rowCount(), 300000);
        QAbstractItemModelTester tester(page->model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(menuOn(0, "设为分组列"));
        page->info.sorted = true;
        Prompt::Script script;
        QVERIFY(menuOn(1, "分组求和"));
        QVERIFY(page->isRunning);
        page->pushButtonClear->click();
        page->pushButtonImport->click();
        PageTest::drop(page, {fixture("keys.xlsx")});
        QTRY_VERIFY_WITH_TIMEOUT(messages(script).contains("提示|完成"), 60000);
        QCOMPARE(page->model->rowCount(), 300000);
        QVERIFY(messages(script).contains("提示|请等待当前任务完成"));
        double expected = 0;
        for (int i = 0; i < 300000; i += 1000)
            expected += i % 97;
        QCOMPARE(page->model->data(0, 2).toDouble(), expected);

        // Closing during a run waits for it.
        QVERIFY(menuOn(1, "分组计数"));
        page->close();
    }

    // The sort by the group columns runs off the window's thread: 取消 ends it with the rows in their order and no
    // statistic started.
    void sortKeepsWindowAliveAndCancels()
    {
        QList<QVariantList> rows;
        for (int r = 0; r < 100000; ++r)
            rows.append({QStringLiteral("k%1").arg((r * 7919) % 20000), r});
        fillModel(page->model, {"键", "值"}, rows);
        page->dropLabel->hide();
        page->tableView->show();
        QVERIFY(menuOn(0, "设为分组列"));
        page->info.sorted = false;
        Prompt::Script script;
        ModalAnswer answer([](QWidget *dialog) { dialog->findChild<QPushButton *>("pushButtonAccept")->click(); });
        TableRunTest::keepsWindowAliveAndCancels([this] { QVERIFY(menuOn(1, "分组求和")); },
                                                 [this] { return page->isSorting(); }, page->pushButtonExport);
        QVERIFY(answer.opened);
        QVERIFY(!page->isRunning);
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("导出"));
        QCOMPARE(messages(script), QStringList());
        QCOMPARE(page->model->data(1, 0).toString(), QStringLiteral("k7919"));
        QCOMPARE(page->model->data(1, 1).toInt(), 1);
    }

    // A worker that throws ends the statistic with its text; the menu opens again.
    void workerThrows()
    {
        load("keys.xlsx");
        QVERIFY(menuOn(0, "设为分组列"));
        page->info.sorted = true;
        WorkerGroupStat::testHook = [] { throw std::runtime_error("boom"); };
        Prompt::Script script;
        QVERIFY(menuOn(1, "分组求和"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning, 30000);
        QVERIFY(messages(script).value(0).startsWith(QStringLiteral("提示|任务异常结束：")));
        WorkerGroupStat::testHook = nullptr;
        QVERIFY(menuOn(1, "分组求和"));
        QTRY_VERIFY_WITH_TIMEOUT(messages(script).contains("提示|完成"), 30000);
    }

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    void load(const QString &name)
    {
        PageTest::drop(page, {fixture(name)});
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring() && page->model->rowCount() > 0, 120000);
    }
    // Opens the header menu on `column` and triggers the entry `text` (also in the submenu).
    bool menuOn(int column, const QString &text)
    {
        QHeaderView *header = page->tableView->horizontalHeader();
        const QList<QMenu *> before = header->findChildren<QMenu *>();
        page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(column) + 3, 5));
        QMenu *menu = openMenu(header);
        if (!menu || before.contains(menu))
            return false;
        QPointer<QMenu> guard(menu);
        QAction *action = findAction(menu, text);
        if (action)
            action->trigger();
        delete guard.data();
        return action != nullptr;
    }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    GroupStat *page = nullptr;
};

QTEST_MAIN(GroupStatTest)
#include "tst_groupstat.moc"

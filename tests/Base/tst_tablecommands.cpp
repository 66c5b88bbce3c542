// The table commands of the header menu on small tables: finding rows by text, number and range, marking,
// removing and exporting them, duplicate rows, characters, columns, empty lines and colours.
#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "Base/RowsByCondition.h"
#include "Base/TableCleanup.h"
#include "PageTestSupport.h"
#include "TablePageTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QBrush>
#include <QMessageBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using namespace TablePageTest;


namespace {

// Writes runs as compact text, so that a test can state the rows it expects in one string: a run
// from 1 to 3 gives "1-3", two single rows 0 and 3 give "0,3", and no runs give an empty string.
// Because rows 1, 2 and 3 as separate runs would read "1,2,3", the text also shows whether
// neighbouring rows were merged.
QString runsText(const QList<RowTeam> &runs)
{
    QStringList parts;
    for (const RowTeam &run : runs)
        parts.append(run.first == run.last ? QString::number(run.first)
                                           : QStringLiteral("%1-%2").arg(run.first).arg(run.last));
    return parts.join(QLatin1Char(','));
}

} // namespace

// Drives the header menu commands on a real model. A test fills the model, queues its answers in a
// Prompt::Script, triggers the menu action and then checks the table and the messages the script
// recorded. The answers have to be queued before trigger(), because the command asks its questions
// while that call runs.
class TableCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees a
    // table changed by an earlier one.
    void init()
    {
        page = new ExcelBase(AppInfo());
        model = new GridStore(page);
    }
    // Only the page is deleted here; the model was created with the page as its parent and goes
    // with it.
    void cleanup() { delete page; }

    void findRows_data();
    void findRows();
    void rangeInput_data();
    void rangeInput();
    void removeTakesOneCallPerRun();
    void markPaintsWholeRows();
    void exportWritesHeaderAndMatchingRows();
    void exportWithoutMatchWritesHeaderOnly();
    void duplicates_data();
    void duplicates();
    void duplicateQuestionShowsItsOwnButtons();
    void duplicatesByTypedColumns_data();
    void duplicatesByTypedColumns();
    void removeCharacters_data();
    void removeCharacters();
    void removeColumnAsksFirst();
    void emptyRowsAndColumns();
    void clearColors();

private:
    ExcelBase *page = nullptr;
    GridStore *model = nullptr;
};

// Each entry of "cells" becomes one row of a one-column table, so the positions in that list are
// the row numbers expected in "runs".
void TableCommandsTest::findRows_data()
{
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<OperType>("logic");
    QTest::addColumn<QString>("runs");

    // A null string and an invalid variant both count as empty, while a single space is text, so
    // rows 0 and 1 match and row 3 does not.
    QTest::newRow("equal empty matches blank cells")
        << QVariantList{QString(), QVariant(), QStringLiteral("a"), QStringLiteral(" ")} << "text" << ""
        << OperType::Equal << "0-1";
    QTest::newRow("not equal empty takes the others")
        << QVariantList{QString(), QVariant(), QStringLiteral("a"), QStringLiteral(" ")} << "text" << ""
        << OperType::NotEqual << "2-3";
    // Neither case nor surrounding blanks are ignored: "ABC" and " abc" both differ from "abc".
    QTest::newRow("case-sensitive whole text")
        << QVariantList{QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral(" abc")} << "text" << "abc"
        << OperType::Equal << "0";
    QTest::newRow("starts with, untrimmed")
        << QVariantList{QStringLiteral(" abc"), QStringLiteral("abcd")} << "text" << "abc" << OperType::StartsWith
        << "1";
    // A numeric cell is compared by its text: 12.5 reads "12.5", which contains "12".
    QTest::newRow("number as text") << QVariantList{12.5, QStringLiteral("x12")} << "text" << "12"
                                    << OperType::Contains << "0-1";
    // 3.0000005 is off by 0.0000005 and counts as 3, but 3.000002 is off by 0.000002 and does not.
    // Rows 0 and 3 are not neighbours, so they form two runs.
    QTest::newRow("equal within a millionth")
        << QVariantList{3.0000005, 3.000002, QStringLiteral("x"), 3} << "number" << "3" << OperType::Equal << "0,3";
    // 2.9999995 is as close to 3 as the value that Equal accepts in the row above, yet it is left
    // out here: only 3 and 4 match.
    QTest::newRow("greater-or-equal without tolerance")
        << QVariantList{2.9999995, 3, 4} << "number" << "3" << OperType::GreaterEqual << "1-2";
    // Being no number is not the same as being another number: the text and the blank cell stay
    // out even for NotEqual, and only 4 is found.
    QTest::newRow("text never matches a number condition")
        << QVariantList{QStringLiteral("text"), 4, QVariant()} << "number" << "5" << OperType::NotEqual << "1";
    // 5.0000001 lies above 5 by less than the tolerance and so is not greater; 5.1 is.
    QTest::newRow("greater needs more than the tolerance")
        << QVariantList{5.0000001, 5.1} << "number" << "5" << OperType::Greater << "1";
    // The bounds 1 and 10 belong to the range, so rows 1 to 3 with 1, 5 and 10 match. The operator
    // in this row is only a filler, since findRows() does not pass it on for ranges.
    QTest::newRow("range includes both ends")
        << QVariantList{0, 1, 5, 10, 11, QStringLiteral("a")} << "range" << "1,10" << OperType::RangeContains
        << "1-3";
}

void TableCommandsTest::findRows()
{
    QFETCH(QVariantList, cells);
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(OperType, logic);
    QFETCH(QString, runs);

    QList<QVariantList> rows;
    for (const QVariant &cell : cells)
        rows.append({cell});
    fillModel(model, {QStringLiteral("A")}, rows);
    QList<RowTeam> found;
    // Any kind other than "text" and "number" takes the range branch, which splits the input at
    // its ASCII comma: "1,10" becomes the bounds 1 and 10.
    if (kind == QLatin1String("text"))
        found = findRowsByText(model, 0, input, logic);
    else if (kind == QLatin1String("number"))
        found = findRowsByNumber(model, 0, input.toDouble(), logic);
    else
        found = findRowsInRange(model, 0, input.section(QLatin1Char(','), 0, 0).toDouble(),
                                input.section(QLatin1Char(','), 1, 1).toDouble());
    QCOMPARE(runsText(found), runs);
}

// "left" holds the texts of the column after the command and "said" the messages shown; an empty
// "said" means that the command ended silently.
void TableCommandsTest::rangeInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("said");

    const QStringList all{"0", "1", "5", "10", "11"};
    // The bounds may be typed larger first and with a Chinese comma: "10，1" removes 1, 5 and 10,
    // which leaves 2 of the 5 rows.
    QTest::newRow("full-width comma, any order")
        << QStringLiteral("10，1") << QStringList{"0", "11"}
        << QStringList{QStringLiteral("提示|总行数5行\n删除3行\n剩余2行")};
    QTest::newRow("three numbers do nothing") << QStringLiteral("1,2,3") << all << QStringList();
    QTest::newRow("a trailing comma does nothing") << QStringLiteral("1,") << all << QStringList();
    // The null string stands for the cancelled question here, unlike the empty but non-null answer
    // in markPaintsWholeRows().
    QTest::newRow("cancelled") << QString() << all << QStringList();
    // A well-formed range that hits nothing is reported, whereas malformed input in the rows above
    // gets no message.
    QTest::newRow("nothing in range") << QStringLiteral("20,30") << all
                                      << QStringList{QStringLiteral("提示|没有匹配到")};
}

void TableCommandsTest::rangeInput()
{
    QFETCH(QString, input);
    QFETCH(QStringList, left);
    QFETCH(QStringList, said);

    fillModel(model, {QStringLiteral("N")}, {{0}, {1}, {5}, {10}, {11}});
    Prompt::Script script;
    QMenu *menu = createRemoveRowMenu(page, 0, model, page);
    QCOMPARE(menu->title(), QStringLiteral("删除指定行"));
    // QMenu::actions() counts separators as well as entries, so adding either to this menu changes
    // the number.
    QCOMPARE(menu->actions().size(), 13);
    answerInput(script, input);
    findAction(menu, QStringLiteral("本列数值范围(包含)"))->trigger();
    // Exactly one question is expected for every data row: malformed input ends the command and is
    // not asked for again.
    QCOMPARE(inputLabels(script), QStringList{QStringLiteral("请输入两个数：用逗号隔开")});
    QCOMPARE(columnTexts(model, 0), left);
    QCOMPARE(messages(script), said);
}

void TableCommandsTest::removeTakesOneCallPerRun()
{
    QList<QVariantList> rows;
    // Rows 2 to 4 and row 7 hold "x", which makes two runs with four rows in all.
    for (int i = 0; i < 10; ++i)
        rows.append({(i >= 2 && i <= 4) || i == 7 ? QStringLiteral("x") : QStringLiteral("y")});
    fillModel(model, {QStringLiteral("A")}, rows);
    // The spy is set up after the table is filled, so it counts only the removals of the command:
    // one signal for each run, not one for each row.
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    Prompt::Script script;
    removeRowTeams(model, findRowsByText(model, 0, QStringLiteral("x"), OperType::Equal), page);
    QCOMPARE(removals.count(), 2);
    QCOMPARE(model->rowCount(), 6);
    // The runs carry row numbers from before the removal. Once rows 2 to 4 are gone, the old row 7
    // is row 4, so a removal that ignored this shift would leave an "x" behind.
    QVERIFY(!columnTexts(model, 0).contains(QStringLiteral("x")));
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|总行数10行\n删除4行\n剩余6行")});
}

void TableCommandsTest::markPaintsWholeRows()
{
    fillModel(model, {QStringLiteral("A"), QStringLiteral("B")},
              {{QStringLiteral("apple"), 1}, {QStringLiteral("pear"), 2}, {QStringLiteral("grape"), 3}});
    Prompt::Script script;
    QMenu *menu = createMarkRowMenu(page, 0, model, page);
    // "ap" occurs in "apple" and "grape" but not in "pear", so rows 0 and 2 are marked.
    answerInput(script, QStringLiteral("ap"));
    findAction(menu, QStringLiteral("本列文字包含"))->trigger();
    QCOMPARE(inputLabels(script), QStringList{QStringLiteral("请输入：")});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            // The unmarked row keeps no fill.
            const QBrush brush = model->data(model->index(row, column), Qt::BackgroundRole).value<QBrush>();
            // Both columns are checked although only column 0 was searched, since the mark covers
            // the whole row. The comparison demands no fill in row 1 and some fill in the other
            // two.
            QCOMPARE(brush.style() == Qt::NoBrush, row == 1);
            if (row != 1)
                QCOMPARE(brush.color(), QColor(Qt::red));
        }
    }
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|匹配到2行，已标记红色背景色")});

    // An empty input for a condition that needs one does nothing at all.
    answerInput(script, QString(""));
    findAction(menu, QStringLiteral("本列文字包含"))->trigger();
    // The script keeps collecting over both triggers: the second question was asked, making two
    // labels, but the message count stays at the one from the first run.
    QCOMPARE(inputLabels(script).size(), 2);
    QCOMPARE(messages(script).size(), 1);
}

void TableCommandsTest::exportWritesHeaderAndMatchingRows()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.xlsx"));
    // Column 0 selects the first and third rows. Their dates differ in kind, one at midnight and
    // one with a time of day, so that the number format chosen for each can be checked.
    fillModel(model, {QStringLiteral("名称"), QStringLiteral("日期"), QStringLiteral("数量")},
              {{QStringLiteral("a"), QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 1},
               {QStringLiteral("b"), QDateTime(QDate(1900, 1, 1), QTime(8, 30)), 2},
               {QStringLiteral("a"), QDateTime(QDate(2024, 5, 2), QTime(9, 15)), 3}});
    QFont bigFont(QStringLiteral("Arial"), 14);
    // The styled cell is in model row 2 but lands in C3 of the sheet: the header takes sheet row
    // 1, the first match row 2, and the skipped "b" row leaves no gap.
    model->setData(model->index(2, 2), bigFont, Qt::FontRole);
    model->setData(model->index(2, 2), QColor(Qt::blue), Qt::ForegroundRole);
    model->setData(model->index(2, 2), QColor(Qt::yellow), Qt::BackgroundRole);
    model->setData(model->index(2, 2), uint(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    QTableView view;
    view.setModel(model);
    // The column widths of the view carry over to the sheet: 50, 125 and 85 pixels are expected as
    // 8, 13 and 9 in the workbook's own unit.
    view.setColumnWidth(0, 50);
    view.setColumnWidth(1, 125);
    view.setColumnWidth(2, 85);

    Prompt::Script script;
    answerInput(script, QStringLiteral("a")); // asked first, before the file name
    script.answerPath(path);
    QMenu *menu = createExportRowMenu(page, 0, model, &view, page);
    findAction(menu, QStringLiteral("本列文字等于"))->trigger();

    QCOMPARE(script.requests().first().kind, Prompt::Kind::TextInput);
    QCOMPARE(script.requests().at(1).kind, Prompt::Kind::SaveFile);
    // The suggested file name contains the number of matches, so the search has to be finished
    // before the save dialog opens.
    QCOMPARE(QFileInfo(script.requests().at(1).directory).fileName(), QStringLiteral("数据导出2行.xlsx"));
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|匹配到2行，已导出")});
    QCOMPARE(model->rowCount(), 3); // an export never changes the table
    TABULON_VERIFY_LINT(path);
    // The workbook is read back with openpyxl, independently of the code that wrote it. The script
    // prints three table rows and four lines about styles and sizes, in the order of the expected
    // list below.
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for row in ws.iter_rows(min_row=1, max_row=ws.max_row):\n"
                                  "    print('|'.join(str(c.value) for c in row))\n"
                                  "h = ws['A1']\n"
                                  "print(h.font.b, h.font.sz)\n"
                                  "print(ws['B2'].number_format, ws['B3'].number_format)\n"
                                  "c = ws['C3']\n"
                                  "print(c.font.sz, c.font.color.rgb, c.fill.fgColor.rgb, c.alignment.horizontal)\n"
                                  "print(ws.column_dimensions['A'].width, ws.column_dimensions['B'].width,"
                                  " ws.column_dimensions['C'].width, ws.row_dimensions[2].height)\n"),
                   {path});
    // Only the seven printed lines are compared; splitting at line feeds leaves an empty piece
    // after the last one. The midnight date gets a format without time, the other one a format
    // with it.
    QCOMPARE(result.output.split(QLatin1Char('\n')).mid(0, 7),
             (QStringList{QStringLiteral("名称|日期|数量"), QStringLiteral("a|2024-05-01 00:00:00|1"),
                          QStringLiteral("a|2024-05-02 09:15:00|3"), QStringLiteral("True 11.0"),
                          QStringLiteral("yyyy-MM-dd yyyy-MM-dd hh:mm:ss"),
                          QStringLiteral("14.0 FF0000FF FFFFFF00 right"), QStringLiteral("8.0 13.0 9.0 18.0")}));
}

void TableCommandsTest::exportWithoutMatchWritesHeaderOnly()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("none.xlsx"));
    fillModel(model, {QStringLiteral("A")}, {{1}, {2}});
    QTableView view;
    view.setModel(model);
    Prompt::Script script;
    // No cell is greater than 9. The file is still asked for and written, although the message
    // says that nothing matched.
    answerInput(script, QStringLiteral("9"));
    script.answerPath(path);
    QMenu *menu = createExportRowMenu(page, 0, model, &view, page);
    findAction(menu, QStringLiteral("本列数值大于"))->trigger();
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|没有匹配到")});
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(ws.max_row, ws['A1'].value)\n"),
                   {path});
    // One used row with "A" in it: the header was written and no data row followed.
    QCOMPARE(result.output.trimmed(), QStringLiteral("1 A"));
}

void TableCommandsTest::duplicates_data()
{
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("said");

    const QVariantList xyxxz{"x", "y", "x", "x", "z"};
    // YesToAll keeps the first of the equal rows: of the "x" in rows 0, 2 and 3, the last two go.
    QTest::newRow("keep one") << xyxxz << "判断本列" << int(QMessageBox::YesToAll) << QStringList{"x", "y", "z"}
                              << "总行数5行\n删除2行\n剩余3行";
    // NoToAll keeps none of the equal rows, so all three "x" go, including the first.
    QTest::newRow("remove all") << xyxxz << "判断本列" << int(QMessageBox::NoToAll) << QStringList{"y", "z"}
                                << "总行数5行\n删除3行\n剩余2行";
    // Cells are compared by their text, so the number 1 and the string "1" are duplicates.
    QTest::newRow("number and its text are equal")
        << QVariantList{1, QStringLiteral("1"), 2} << "判断本列" << int(QMessageBox::YesToAll)
        << QStringList{"1", "2"} << "总行数3行\n删除1行\n剩余2行";
    // With column B the rows are x/0, y/1, x/2, x/2 and z/2. Only the fourth repeats an earlier
    // row, so one row goes and two "x" remain.
    QTest::newRow("whole row") << xyxxz << "判断整行" << int(QMessageBox::YesToAll) << QStringList{"x", "y", "x", "z"}
                               << "总行数5行\n删除1行\n剩余4行";
    // The question comes before the search: the test expects it as the first request here too,
    // where nothing is duplicated.
    QTest::newRow("no duplicates") << QVariantList{"a", "b"} << "判断本列" << int(QMessageBox::YesToAll)
                                   << QStringList{"a", "b"} << "没有发现重复行";
    QTest::newRow("closed box does nothing") << xyxxz << "判断本列" << int(QMessageBox::Cancel)
                                             << QStringList{"x", "y", "x", "x", "z"} << "";
}

void TableCommandsTest::duplicates()
{
    QFETCH(QVariantList, cells);
    QFETCH(QString, entry);
    QFETCH(int, button);
    QFETCH(QStringList, left);
    QFETCH(QString, said);

    // Column B tells the rows apart for the whole-row case: only the last two x rows are equal throughout.
    QList<QVariantList> rows;
    for (int i = 0; i < cells.size(); ++i)
        rows.append({cells.at(i), i >= 2 ? 2 : i});
    fillModel(model, {QStringLiteral("A"), QStringLiteral("B")}, rows);
    Prompt::Script script;
    script.answerButton(QMessageBox::StandardButton(button));
    QMenu *menu = createRemoveDuplicateMenu(page, 0, model, page);
    QCOMPARE(menuTexts(menu), (QStringList{"判断本列", "判断多列", "判断整行"}));
    findAction(menu, entry)->trigger();

    const Prompt::Request question = script.requests().first();
    QCOMPARE(question.kind, Prompt::Kind::Choice);
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.title + question.text, QStringLiteral("选项如果第1行和第2行重复，您希望删除几行？"));
    QCOMPARE(question.buttons, QMessageBox::YesToAll | QMessageBox::NoToAll);
    // The column entry presets no button, while the whole-row entry presets YesToAll, which keeps
    // one row.
    QCOMPARE(question.defaultButton, entry == QStringLiteral("判断本列") ? QMessageBox::NoButton : QMessageBox::YesToAll);
    QCOMPARE(columnTexts(model, 0), left);
    // The question itself is the first recorded message and is dropped here. An empty "said"
    // demands that no further box appeared, not a box without text.
    const QStringList said2 = messages(script).mid(1);
    QCOMPARE(said2, said.isEmpty() ? QStringList() : QStringList{QStringLiteral("提示|") + said});
}

void TableCommandsTest::duplicateQuestionShowsItsOwnButtons()
{
    // "都删除" stands for NoToAll, "保留一行" for YesToAll: pressing the first removes every copy.
    fillModel(model, {QStringLiteral("A")}, {{"x"}, {"y"}, {"x"}});
    Prompt::Script script;
    script.answerButton(QMessageBox::NoToAll);
    findAction(createRemoveDuplicateMenu(page, 0, model, page), QStringLiteral("判断本列"))->trigger();
    const Prompt::ButtonTexts shown = script.requests().first().buttonTexts;
    // The texts are checked together with their position and button, since a swapped pair would
    // make the user delete rows that were meant to stay.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0), qMakePair(QMessageBox::YesToAll, QStringLiteral("保留一行")));
    QCOMPARE(shown.at(1), qMakePair(QMessageBox::NoToAll, QStringLiteral("都删除")));
    QCOMPARE(columnTexts(model, 0), QStringList{"y"});
    QCOMPARE(messages(script).last(), QStringLiteral("提示|总行数3行\n删除2行\n剩余1行"));
}

void TableCommandsTest::duplicatesByTypedColumns_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("left");

    // Rows 0 and 2 agree in columns 1 and 3 and differ in column 2.
    const QStringList kept{"a", "b"};
    QTest::newRow("full-width comma") << QStringLiteral("1，3") << kept;
    // The colon separates columns and does not span them: as a range from 1 to 3 it would include
    // column 2, where all rows differ, and nothing would be removed.
    QTest::newRow("colon") << QStringLiteral("1:3") << kept;
    QTest::newRow("full-width colon and spaces") << QStringLiteral(" 1 ：3") << kept;
    // Columns are counted from 1, so 0 names none and the input is refused, leaving all three
    // rows.
    QTest::newRow("zero") << QStringLiteral("0") << QStringList{"a", "b", "a"};
    QTest::newRow("negative") << QStringLiteral("-2") << QStringList{"a", "b", "a"};
    // One empty part refuses the whole input; it is not skipped to leave 1 and 3.
    QTest::newRow("empty part") << QStringLiteral("1,,3") << QStringList{"a", "b", "a"};
    // Column 9 does not exist and reads as empty in every row, so column 1 alone decides and the
    // second "a" goes.
    QTest::newRow("beyond the columns reads empty") << QStringLiteral("1,9") << kept;
}

void TableCommandsTest::duplicatesByTypedColumns()
{
    QFETCH(QString, input);
    QFETCH(QStringList, left);

    fillModel(model, {"A", "B", "C"}, {{"a", "1", "k"}, {"b", "2", "k"}, {"a", "3", "k"}});
    Prompt::Script script;
    answerInput(script, input);
    // The answers are queued in the order of the questions, column numbers first. For a refused
    // input this second answer stays unused.
    script.answerButton(QMessageBox::YesToAll);
    QMenu *menu = createRemoveDuplicateMenu(page, 1, model, page);
    findAction(menu, QStringLiteral("判断多列"))->trigger();
    const Prompt::Request asked = script.requests().first();
    QCOMPARE(asked.kind, Prompt::Kind::TextInput);
    QCOMPARE(asked.title, QStringLiteral("提示"));
    QCOMPARE(asked.text, QStringLiteral("请输入列编号：（以逗号隔开）"));
    QCOMPARE(asked.initialText, QStringLiteral("2")); // the clicked column, counted from 1
    QCOMPARE(columnTexts(model, 0), left);
    QCOMPARE(messages(script).isEmpty(), left.size() == 3); // a refused input asks nothing more
}

// A null "input" marks the entries that work without asking; the others get the text as their
// typed answer.
void TableCommandsTest::removeCharacters_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("result");

    const QChar nbsp(0xA0);
    // The two kinds of blank are stripped one after the other, each once: first the space, then
    // the no-break space. The space behind them is not reached again and stays in front of "x".
    QTest::newRow("leading blanks: spaces, then no-break spaces")
        << "删除本列开头空格" << QString() << QVariant(QStringLiteral(" ") + nbsp + QStringLiteral(" x"))
        << QStringLiteral(" x");
    // The same order from the end: the two spaces go, then the no-break space, and the space next
    // to "x" remains.
    QTest::newRow("trailing blanks") << "删除本列结尾空格" << QString()
                                     << QVariant(QStringLiteral("x ") + nbsp + QStringLiteral("  ")) << QStringLiteral("x ");
    // Tabs and no-break spaces count as blanks here, but the line feed at the end is kept.
    QTest::newRow("all blanks, line feeds stay") << "删除本列所有空格" << QString()
                                                 << QVariant(QStringLiteral(" a\tb") + nbsp + QStringLiteral("c\n"))
                                                 << QStringLiteral("abc\n");
    // The typed text is taken off as often as it stands at the start: "ababz" becomes "abz" and
    // then "z".
    QTest::newRow("typed start, repeated") << "删除本列开头指定字符" << "ab" << QVariant("ababz") << "z";
    QTest::newRow("typed start, case-sensitive") << "删除本列开头指定字符" << "AB" << QVariant("ababz") << "ababz";
    QTest::newRow("typed end") << "删除本列结尾指定字符" << "-" << QVariant("a--") << "a";
    QTest::newRow("typed anywhere") << "删除本列所有指定字符" << "，" << QVariant("a，b，c") << "abc";
    // The cell has no quote to remove, yet the number 12 is written back as the string "12".
    QTest::newRow("single quotes; numbers become text") << "删除本列所有单引号" << QString() << QVariant(12)
                                                        << "12";
    // Only the line feed is removed, so a Windows line end leaves its carriage return: "a\r\nb\n"
    // becomes "a\rb".
    QTest::newRow("line feeds, carriage returns stay") << "删除本列所有换行符" << QString()
                                                       << QVariant("a\r\nb\n") << "a\rb";
}

void TableCommandsTest::removeCharacters()
{
    QFETCH(QString, entry);
    QFETCH(QString, input);
    QFETCH(QVariant, cell);
    QFETCH(QString, result);

    fillModel(model, {"A", "B"}, {{cell, 5}});
    Prompt::Script script;
    QMenu *menu = createRemoveCharMenu(page, 0, model, page);
    QCOMPARE(menu->actions().size(), 8);
    if (!input.isNull())
        answerInput(script, input);
    findAction(menu, entry)->trigger();
    QCOMPARE(inputLabels(script), input.isNull() ? QStringList()
                                                 : QStringList{QStringLiteral("请输入字符或词语（符号区分中英文，字母区分大小写）")});
    const QVariant after = model->data(model->index(0, 0));
    // The type is checked apart from the text, because a cell still holding the number 12 would
    // also read "12".
    QCOMPARE(after.userType(), int(QMetaType::QString));
    QCOMPARE(after.toString(), result);
    QCOMPARE(model->data(model->index(0, 1)), QVariant(5)); // other columns untouched
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|处理完成")});
}

void TableCommandsTest::removeColumnAsksFirst()
{
    fillModel(model, {"A", "B", "C", "D"}, {{1, 2, 3, 4}});
    QMenu menu;
    // The action takes the column index counted from 0, while its question counts from 1: index 2
    // is asked about as column 3.
    QAction *action = addRemoveColumnAction(&menu, 2, model, page);
    QCOMPARE(action->text(), QStringLiteral("删除该列"));
    Prompt::Script script;
    script.answerButton(QMessageBox::Cancel);
    action->trigger();
    QCOMPARE(model->columnCount(), 4);
    script.answerButton(QMessageBox::Ok);
    action->trigger();
    QCOMPARE(model->headList(), (QStringList{"A", "B", "D"}));
    // The value 4 has moved from column 3 to column 2, so the cells were shifted along with the
    // headers.
    QCOMPARE(model->data(model->index(0, 2)), QVariant(4));
    // The two triggers give two questions and nothing else: a removed column is not reported
    // afterwards.
    QCOMPARE(messages(script), (QStringList{"提示|确定删除第3列吗？", "提示|确定删除第3列吗？"}));
}

void TableCommandsTest::emptyRowsAndColumns()
{
    // Rows 0 and 2 hold nothing but empty strings and invalid values and count as empty. Row 3 has
    // a space in column A, which keeps both that row and that column.
    fillModel(model, {"A", "B", "C"},
              {{"", QVariant(), ""}, {"x", "", ""}, {QVariant(), "", ""}, {" ", "", ""}});
    QMenu menu;
    QAction *rows = addRemoveEmptyRowAction(&menu, model, page);
    QAction *columns = addRemoveEmptyColumnAction(&menu, model, page);
    Prompt::Script script;
    script.answerButton(QMessageBox::Ok);
    rows->trigger();
    QCOMPARE(columnTexts(model, 0), (QStringList{"x", " "})); // a single space is text
    script.answerButton(QMessageBox::Ok);
    columns->trigger();
    QCOMPARE(model->headList(), QStringList{"A"});
    script.answerButton(QMessageBox::Ok);
    columns->trigger();
    script.answerButton(QMessageBox::Cancel);
    rows->trigger();
    // Seven messages come from four triggers: the first three each add a question and a result,
    // the cancelled last one only its question.
    QCOMPARE(messages(script),
             (QStringList{"提示|确定删除所有空行吗？", "提示|总计4行\n删除2行\n剩余2行", "提示|确定删除所有空列吗？",
                          "提示|总计3列\n删除2列\n剩余1列", "提示|确定删除所有空列吗？", "提示|没有发现空列",
                          "提示|确定删除所有空行吗？"}));

    // Without rows every column is empty; without columns every row is.
    fillModel(model, {"A", "B"}, {});
    script.answerButton(QMessageBox::Ok);
    columns->trigger();
    QCOMPARE(model->columnCount(), 0);
}

void TableCommandsTest::clearColors()
{
    fillModel(model, {"A", "B"}, {{1, 2}, {3, 4}, {5, 6}});
    model->setData(model->index(1, 1), QColor(Qt::red), Qt::BackgroundRole);
    model->setData(model->index(0, 0), QColor(Qt::green), Qt::ForegroundRole);
    // Red cells of other looks side by side: each keeps its own font and number format.
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    model->setData(model->index(0, 1), QColor(Qt::red), Qt::BackgroundRole);
    model->setData(model->index(0, 1), bold, Qt::FontRole);
    model->setData(model->index(1, 0), QColor(Qt::red), Qt::BackgroundRole);
    model->setData(model->index(1, 0), QStringLiteral("0.00"), GridStore::NumberFormatRole);
    // This cell is red with no other formatting, next to one that has a number format of its own;
    // cell (2, 1) stays untouched as a plain neighbour.
    model->setData(model->index(2, 0), QColor(Qt::red), Qt::BackgroundRole);
    QMenu menu;
    Prompt::Script script;
    addClearColorAction(&menu, model, page)->trigger();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QModelIndex index = model->index(row, column);
            // Cleared cells have no fill, which is not a white one.
            QCOMPARE(model->data(index, Qt::BackgroundRole).value<QBrush>().style(), Qt::NoBrush);
            // A default QBrush also reports black, so this holds whether the text colour was
            // removed or set to black.
            QCOMPARE(model->data(index, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
            // Only the cell that was bold before may be bold now: clearing the colours must
            // neither drop its font nor spread it to its red neighbours.
            QCOMPARE(model->data(index, Qt::FontRole).value<QFont>().bold(), row == 0 && column == 1);
            QCOMPARE(model->data(index, GridStore::NumberFormatRole).toString(),
                     row == 1 && column == 0 ? QStringLiteral("0.00") : QString());
        }
    }
    // Unlike the removing commands, clearing the colours neither asks first nor reports at the
    // end.
    QVERIFY(script.requests().isEmpty());
}

// Supplies main() and the application object that the menus and table views need.
QTEST_MAIN(TableCommandsTest)
#include "tst_tablecommands.moc"

// The Tabulon side of the extraction benchmark (run.sh times it in fresh processes against openpyxl scripts):
//
//   bench_extract generate-rows FOLDER [WORKBOOKS [ROWS]]    inputs of ROWS x 10 with formats and a few merges
//   bench_extract generate-cells FOLDER [WORKBOOKS]          inputs of one 200 x 20 form-like sheet
//   bench_extract rows OUTPUT ROWS INPUT...                  批量提取行列: rows 2..ROWS of every sheet with their
//                                                            source cells, into OUTPUT
//   bench_extract cells OUTPUT INPUT...                      提取表格内容: three keyword rules and two position
//                                                            rules, into OUTPUT
// Each task runs as the user waits for it: the page lists the dropped inputs, takes the dialogs' choices, is given
// OUTPUT as the file to write and runs its worker until it says the task is done.
#include "tools/extract/ExtrCell.h"
#include "tools/extract/ExtrPos.h"

#include "../common/benchdata.h"
#include "../common/pagetask.h"

#include <xlsxcellrange.h>
#include <xlsxdocument.h>

#include <QApplication>
#include <QDate>
#include <QDir>

#include <cstdio>

namespace {

// A report sheet: a bold header on a fill, then names, text codes, numbers in "0.00" and "#,##0", dates, red
// negative amounts, a thin frame on every data cell, a taller row every 250 rows and a merged remark pair every
// 500 rows.
bool generateRows(const QString &path, int rows, int seed)
{
    constexpr int Columns = 10;
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("明细")))
        return false;
    Xlsx::Format head;
    head.setFontBold(true);
    head.setPatternBackgroundColor(QColor(0xDD, 0xEB, 0xF7));
    head.setBorderStyle(Xlsx::Format::BorderThin);
    for (int col = 1; col <= Columns; ++col)
        document.write(1, col, QStringLiteral("列%1").arg(col), head);
    Xlsx::Format text;
    text.setBorderStyle(Xlsx::Format::BorderThin);
    Xlsx::Format money = text;
    money.setNumberFormat(QStringLiteral("0.00"));
    Xlsx::Format red = money;
    red.setFontColor(Qt::red);
    Xlsx::Format count = text;
    count.setNumberFormat(QStringLiteral("#,##0"));
    Xlsx::Format date = text;
    date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                               QStringLiteral("Zhang Wei"), QStringLiteral("赵六")};
    const QDate day(2024, 1, 1);
    for (int row = 2; row <= rows; ++row) {
        const int k = row * 7 + seed * 13;
        bool ok = document.write(row, 1, names.at(k % names.size()), text)
            && document.write(row, 2, QStringLiteral("%1").arg(k % 100000, 6, 10, QLatin1Char('0')), text)
            && document.write(row, 3, (k % 4001) / 4.0, money)
            && document.write(row, 4, k % 9973, count)
            && document.write(row, 5, (k % 7 ? 1 : -1) * (k % 3001) / 4.0, k % 7 ? money : red)
            && document.write(row, 6, QDateTime(day.addDays(k % 365), QTime(0, 0)), date)
            && document.write(row, 7, k % 3 ? QStringLiteral("已结算") : QStringLiteral("待复核"), text)
            && document.write(row, 8, (k % 211) / 8.0, money);
        // Columns 9 and 10: a remark, merged over both columns every 500 rows.
        if (row % 500 == 0) {
            ok = ok && document.write(row, 9, QStringLiteral("阶段小结%1").arg(row / 500), head)
                && document.mergeCells(Xlsx::CellRange(row, 9, row, 10));
        } else {
            ok = ok && document.write(row, 9, QStringLiteral("备注%1").arg(k % 50), text)
                && document.write(row, 10, k % 11, text);
        }
        if (!ok)
            return false;
        if (row % 250 == 0)
            document.setRowHeight(row, 24);
    }
    document.setColumnWidth(1, 12);
    document.setColumnWidth(6, 14);
    return document.saveAs(path);
}

// A form-like sheet of 200 x 20: filler texts and numbers, and three "姓名" cells with a name to their right, two
// "电话" cells with a number below, and cells containing "编号" with a code to their right; A1 holds a title and
// B3 a date.
bool generateCells(const QString &path, int seed)
{
    constexpr int Rows = 200;
    constexpr int Columns = 20;
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("登记表")))
        return false;
    Xlsx::Format bold;
    bold.setFontBold(true);
    Xlsx::Format money;
    money.setNumberFormat(QStringLiteral("0.00"));
    Xlsx::Format date;
    date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    for (int row = 1; row <= Rows; ++row) {
        for (int col = 1; col <= Columns; ++col) {
            const int k = row * 31 + col * 17 + seed;
            const bool ok = col % 2 ? document.write(row, col, QStringLiteral("内容%1").arg(k % 997))
                                    : document.write(row, col, (k % 4001) / 4.0, money);
            if (!ok)
                return false;
        }
    }
    document.write(1, 1, QStringLiteral("员工登记表 第%1号").arg(seed), bold);
    document.write(3, 2, QDateTime(QDate(2024, 1, 1).addDays(seed % 365), QTime(0, 0)), date);
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                               QStringLiteral("赵六")};
    const int nameRows[] = {10, 80, 150};
    for (int i = 0; i < 3; ++i) {
        const int row = nameRows[i];
        const int col = 3 + (seed + i) % 10;
        document.write(row, col, i == 1 ? QStringLiteral("姓 名") : QStringLiteral("姓名"), bold);
        document.write(row, col + 1, names.at((seed + i) % names.size()));
    }
    const int phoneRows[] = {20, 120};
    for (int i = 0; i < 2; ++i) {
        const int row = phoneRows[i];
        const int col = 5 + (seed + i) % 8;
        document.write(row, col, QStringLiteral("电话"), bold);
        document.write(row + 1, col, QStringLiteral("138%1").arg(seed * 100 + i, 8, 10, QLatin1Char('0')));
    }
    const int codeRows[] = {40, 60, 90, 170};
    for (int i = 0; i < 4; ++i) {
        const int row = codeRows[i];
        const int col = 2 + (seed + i * 3) % 15;
        document.write(row, col, i % 2 ? QStringLiteral("员工编号：") : QStringLiteral("部门编号"), bold);
        document.write(row, col + 1, 1000 + seed * 4 + i);
    }
    document.setColumnWidth(1, 20);
    return document.saveAs(path);
}

int extractRows(const QString &output, int rows, const QStringList &inputs)
{
    auto page = PageTask::create<ExtrCell>(55);
    if (!page)
        return 1;
    // What the sheet and range dialog hands over: every sheet, rows 2..ROWS, with the source cells.
    SheetFilterInfo filter;
    filter.type = SheetFilterType::AllSheets;
    RowTeamRange range = page->set;
    range.posType = 1;
    range.positions = {RowTeam(2, rows)};
    range.showSource = true;
    return PageTask::run(page.get(), inputs, output, [&] { page->slotOnDialogAccept(filter, range); });
}

ExtrPosInfo keywordRule(DirectType direction, OperType logic, const QString &keyword)
{
    ExtrPosInfo rule;
    rule.direction = direction;
    rule.distance = 1;
    rule.logic = logic;
    rule.keyword = keyword;
    return rule;
}

ExtrPosInfo positionRule(int row, int col)
{
    ExtrPosInfo rule;
    rule.row = row;
    rule.col = col;
    return rule;
}

int extractCells(const QString &output, const QStringList &inputs)
{
    auto page = PageTask::create<ExtrPos>(54);
    if (!page)
        return 1;
    // What the rules dialog hands over: position rules first, then the keyword rules; its options as it opens.
    const QList<ExtrPosInfo> rules = {positionRule(1, 1), positionRule(3, 2),
                                      keywordRule(DirectType::Left, OperType::Equal, QStringLiteral("姓名")),
                                      keywordRule(DirectType::Top, OperType::Equal, QStringLiteral("电话")),
                                      keywordRule(DirectType::Left, OperType::Contains, QStringLiteral("编号"))};
    page->sheetFilter.type = SheetFilterType::AllSheets;
    return PageTask::run(page.get(), inputs, output,
                         [&] { page->slotOnDialogAccept(rules, true, true, false, true, true); });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString job = args.value(0);
    if (args.size() >= 2 && job == QLatin1String("generate-rows")) {
        const int rows = args.value(3, QStringLiteral("5000")).toInt();
        return BenchData::writeInputs(args.at(1), args.value(2, QStringLiteral("50")).toInt(), QStringLiteral("输入%1.xlsx"),
                                      3, [rows](const QString &path, int seed) { return generateRows(path, rows, seed); });
    }
    if (args.size() >= 2 && job == QLatin1String("generate-cells"))
        return BenchData::writeInputs(args.at(1), args.value(2, QStringLiteral("500")).toInt(),
                                      QStringLiteral("输入%1.xlsx"), 3, generateCells);
    if (args.size() >= 4 && job == QLatin1String("rows"))
        return extractRows(args.at(1), args.at(2).toInt(), args.mid(3));
    if (args.size() >= 3 && job == QLatin1String("cells"))
        return extractCells(args.at(1), args.mid(2));
    std::fprintf(stderr, "usage: bench_extract generate-rows FOLDER [WORKBOOKS [ROWS]] | generate-cells FOLDER "
                         "[WORKBOOKS] | rows OUTPUT ROWS INPUT... | cells OUTPUT INPUT...\n");
    return 2;
}

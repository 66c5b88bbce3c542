// The Tabulon side of the totals benchmark (run.sh times it in fresh processes against an openpyxl script):
//
//   bench_totals generate FOLDER [WORKBOOKS [ROWS]]   writes the inputs, each with its own values
//   bench_totals totals FOLDER INPUT...                the whole task as the user waits for it: the page lists the
//                                                     dropped inputs, then in normal mode appends a total row
//                                                     over columns C to G of each active sheet into FOLDER
#include "tools/stats/AppendSum.h"

#include "../common/benchdata.h"
#include "../common/pagetask.h"

#include <xlsxcellrange.h>
#include <xlsxdocument.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// One input: a merged bold title, a header row, then from row 3 a name, a text code, six numbers (three of them in
// "0.00"), a date and a remark; numbers are multiples of 1/4, so every sum is exact.
bool generate(const QString &path, int rows, int seed)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("明细")))
        return false;
    Xlsx::Format title;
    title.setFontBold(true);
    title.setFontSize(14);
    title.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    document.write(1, 1, QStringLiteral("销售明细%1").arg(seed), title);
    document.mergeCells(Xlsx::CellRange(1, 1, 1, Columns), title);
    Xlsx::Format head;
    head.setFontBold(true);
    head.setPatternBackgroundColor(QColor(0xDD, 0xEB, 0xF7));
    const QStringList heads = {QStringLiteral("姓名"), QStringLiteral("编号"), QStringLiteral("数量"),
                               QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("折扣"),
                               QStringLiteral("税额"), QStringLiteral("运费"), QStringLiteral("日期"),
                               QStringLiteral("备注")};
    for (int col = 1; col <= Columns; ++col)
        document.write(2, col, heads.at(col - 1), head);
    Xlsx::Format money;
    money.setNumberFormat(QStringLiteral("0.00"));
    Xlsx::Format date;
    date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                               QStringLiteral("Zhang Wei"), QStringLiteral("赵六")};
    const QDate day(2024, 1, 1);
    for (int row = 3; row <= rows; ++row) {
        const int k = row * 7 + seed * 13;
        bool ok = document.write(row, 1, names.at(k % names.size()))
            && document.write(row, 2, QStringLiteral("%1").arg(k % 100000, 6, 10, QLatin1Char('0')));
        for (int col = 3; col <= 8 && ok; ++col) {
            const double value = (k * col) % 4001 / 4.0;
            ok = col % 2 ? document.write(row, col, value, money) : document.write(row, col, value);
        }
        ok = ok && document.write(row, 9, QDateTime(day.addDays(k % 365), QTime(0, 0)), date)
            && document.write(row, 10, k % 3 ? QStringLiteral("已结算") : QStringLiteral("待复核"));
        if (!ok)
            return false;
    }
    document.setColumnWidth(1, 12);
    document.setColumnWidth(2, 10);
    return document.saveAs(path);
}

int totals(const QString &folder, const QStringList &inputs)
{
    auto page = PageTask::create<AppendSum>(40);
    if (!page)
        return 1;
    page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    // What the settings dialog hands over for a total row over C..G from row 3, its other choices left as they open.
    AppendSumInfo info;
    info.appendType = 1;
    info.firstRow = 3;
    for (int col = 3; col <= 7; ++col) {
        StatInfo stat;
        stat.col = col;
        stat.type = StatType::Sum;
        info.columnStats.append(stat);
    }
    return PageTask::run(page.get(), inputs, folder, [&] { page->slotOnDialogAccept(info); });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.at(0) == QLatin1String("generate")) {
        const int rows = qMax(4, args.value(3, QStringLiteral("5000")).toInt());
        return BenchData::writeInputs(args.at(1), args.value(2, QStringLiteral("50")).toInt(), QStringLiteral("输入%1.xlsx"),
                                      2, [rows](const QString &path, int seed) { return generate(path, rows, seed); });
    }
    if (args.size() >= 3 && args.at(0) == QLatin1String("totals"))
        return totals(args.at(1), args.mid(2));
    std::fprintf(stderr, "usage: bench_totals generate FOLDER [WORKBOOKS [ROWS]] | totals FOLDER INPUT...\n");
    return 2;
}

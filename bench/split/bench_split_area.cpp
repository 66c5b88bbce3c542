// The split at start and end markers as fresh processes, for run_area.sh:
//   bench_split_area make FILE [ROWS [AREAS]]   writes one sheet "明细" of ROWS rows x 10 columns (default 100,000)
//                                                holding AREAS marked areas (default 1,000), see below
//   bench_split_area split FILE FOLDER           lists FILE as the page does when it is dropped, then runs the
//                                                normal-mode worker in export mode 1 with the rules below, writing
//                                                a workbook per area into FOLDER; exits 0 when the task finished
//   bench_split_area call FILE FOLDER            the same through the call-mode worker and the built-in office
//                                                engine (Excel flavour), values only
//
// Each area is a small table: a head row whose column A reads "编号", data rows (an id, a name, numbers in "0.00",
// "#,##0" and "0.0%", dates in "yyyy-mm-dd", Chinese texts), then a total row whose column B is blank. The rules
// are those of a user splitting such a sheet: start where column A equals "编号", end where column B stops being
// filled, so each area is its head row and data rows.
#include "tools/split/WorkerSplitSheetAreaCom.h"
#include "tools/split/WorkerSplitSheetAreaXlsx.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int Columns = 10;

bool make(const QString &path, int rows, int areas)
{
    const int per = rows / areas;
    if (per < 3)
        return false;
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("明细")))
        return false;
    Xlsx::Format head;
    head.setFontBold(true);
    Xlsx::Format money, count, share, day;
    money.setNumberFormat(QStringLiteral("0.00"));
    count.setNumberFormat(QStringLiteral("#,##0"));
    share.setNumberFormat(QStringLiteral("0.0%"));
    day.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    const QStringList heads{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("金额"), QStringLiteral("日期"),
                            QStringLiteral("数量"), QStringLiteral("城市"), QStringLiteral("占比"), QStringLiteral("单价"),
                            QStringLiteral("到期日"), QStringLiteral("备注")};
    const QStringList names{QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"), QStringLiteral("刘洋"),
                            QStringLiteral("陈静"), QStringLiteral("杨磊"), QStringLiteral("赵敏")};
    const QStringList cities{QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("广州"), QStringLiteral("深圳"),
                             QStringLiteral("成都"), QStringLiteral("杭州"), QStringLiteral("武汉"), QStringLiteral("西安"),
                             QStringLiteral("南京"), QStringLiteral("重庆"), QStringLiteral("天津")};
    const QDate first(2023, 1, 1);
    bool ok = true;
    for (int a = 0; a < areas && ok; ++a) {
        const int top = a * per + 1;
        for (int c = 1; c <= Columns; ++c)
            ok = ok && document.write(top, c, heads.at(c - 1), head);
        double total = 0;
        for (int r = top + 1; r < top + per - 1 && ok; ++r) {
            const double amount = (r % 9973) * 1.25 + a / 8.0;
            total += amount;
            ok = document.write(r, 1, QStringLiteral("NO-%1").arg(r, 6, 10, QLatin1Char('0')))
                && document.write(r, 2, names.at(r % names.size()) + QString::number(r % 211))
                && document.write(r, 3, amount, money)
                && document.write(r, 4, QDateTime(first.addDays((r * 7 + a) % 1400), QTime(0, 0)), day)
                && document.write(r, 5, (r * 37 + a) % 100000, count)
                && document.write(r, 6, cities.at((r + a) % cities.size()) + QStringLiteral("市第%1区").arg(r % 17 + 1))
                && document.write(r, 7, (r % 1000) / 1000.0, share)
                && document.write(r, 8, (r % 777) / 3.0, money)
                && document.write(r, 9, QDateTime(first.addDays((r + 3 * a) % 2000 + 30), QTime(0, 0)), day)
                && document.write(r, 10, QStringLiteral("第%1组第%2条记录").arg(a + 1).arg(r - top));
        }
        const int bottom = top + per - 1;
        ok = ok && document.write(bottom, 1, QStringLiteral("合计")) && document.write(bottom, 3, total, money);
    }
    return ok && document.saveAs(path);
}

int split(const QString &path, const QString &folder, bool call)
{
    // What the page holds once the workbook is dropped: its sheets listed with their used ranges.
    WorkBookInfo book(path);
    if (book.sheets.isEmpty()) {
        std::fprintf(stderr, "the workbook lists no sheet: %s\n", qPrintable(book.readError));
        return 1;
    }
    const QList<WorkBookInfo *> list{&book};
    BeginEndInfo set;
    set.beginIndex = 1;
    set.beginLogic = OperType::Equal;
    set.beginKeyword = QStringLiteral("编号");
    set.endIndex = 2;
    set.endLogic = OperType::NotEqual;
    set.exportMode = 1;
    bool finished = false;
    const auto watch = [&finished](Worker &worker) {
        QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
        QObject::connect(&worker, &Worker::workerOnError,
                         [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    };
    if (call) {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        WorkerSplitSheetAreaCom worker;
        watch(worker);
        worker.slotToSplitSheetArea(&list, folder, set, false);
    } else {
        WorkerSplitSheetAreaXlsx worker;
        watch(worker);
        worker.slotToSplitSheetArea(&list, folder, set);
    }
    return finished ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray job = argc > 2 ? QByteArray(argv[1]) : QByteArray();
    if (job == "make") {
        const int rows = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 100000;
        const int areas = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 1000;
        if (rows < 1 || areas < 1 || !make(QString::fromLocal8Bit(argv[2]), rows, areas)) {
            std::fprintf(stderr, "could not write the input\n");
            return 1;
        }
        return 0;
    }
    if ((job == "split" || job == "call") && argc > 3)
        return split(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), job == "call");
    std::fprintf(stderr, "usage: bench_split_area make FILE [ROWS [AREAS]] | split|call FILE FOLDER\n");
    return 2;
}

// The Tabulon side of the format conversion benchmark (run.sh times it in fresh processes against openpyxl
// scripts):
//
//   bench_saveas generate-csv FOLDER [FILES [ROWS]]    UTF-8 csv files of ROWS x 10
//   bench_saveas generate-xlsx FOLDER [FILES [ROWS]]   workbooks of one ROWS x 10 sheet
//   bench_saveas convert FOLDER FORMAT INPUT...        the whole task as the user waits for it: the page lists the
//                                                      dropped inputs, takes the dialog's choices (the target
//                                                      FORMAT by its display text, csv read as UTF-8 with commas),
//                                                      is given FOLDER and runs its worker to the end
#include "tools/files/SaveAs.h"
#include "workers/WorkerCom.h"

#include "../common/benchdata.h"
#include "../common/pagetask.h"

#include <xlsxdocument.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <ProcessHeap.h>

namespace {

constexpr int Columns = 10;

const QStringList &words()
{
    static const QStringList list = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"),
                                     QStringLiteral("备注信息"), QStringLiteral("上海市浦东新区"),
                                     QStringLiteral("OK"), QStringLiteral("待复核")};
    return list;
}

// The fields of one row: an 18-digit ID, a name, a text, an integer, a number with two decimals, a date text, a
// code with leading zeros, a text with a comma or a quote now and then, an amount, a status.
QStringList fields(int row, int seed)
{
    const qint64 k = qint64(row) * 7919 + seed * 104729;
    QString remark = words().at((row + seed) % words().size());
    if (row % 50 == 0)
        remark += QStringLiteral("，含逗号, 和\"引号\"");
    return {QStringLiteral("11010119%1").arg(k % 10000000000LL, 10, 10, QLatin1Char('0')),
            QStringLiteral("员工%1").arg(row),
            words().at((row * 3 + seed) % words().size()),
            QString::number(k % 100000),
            QString::number((k % 400001) / 4.0, 'f', 2),
            QDate(2024, 1, 1).addDays(k % 700).toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("%1").arg(k % 1000, 5, 10, QLatin1Char('0')),
            remark,
            QString::number((k % 80001) / 8.0),
            row % 3 ? QStringLiteral("已完成") : QStringLiteral("进行中")};
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool generateCsv(const QString &path, int rows, int seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << QStringLiteral("身份证号,姓名,地区,数量,单价,日期,编码,备注,金额,状态\n");
    for (int row = 2; row <= rows; ++row) {
        QStringList line = fields(row, seed);
        for (QString &field : line)
            field = csvField(field);
        out << line.join(QLatin1Char(',')) << '\n';
    }
    out.flush();
    return file.error() == QFileDevice::NoError;
}

// The same rows as typed cells: texts, whole numbers, decimals and dates in the built-in date format (which the
// suites show as yyyy/m/d in a Chinese locale). The engine writes a number's general text and a date as yyyy/M/d
// whatever the cell's own number format, so the inputs keep to the formats it shows as the suites do.
bool generateXlsx(const QString &path, int rows, int seed)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    Xlsx::Format head;
    head.setFontBold(true);
    const QStringList heads = QStringLiteral("身份证号,姓名,地区,数量,单价,日期,编码,备注,金额,状态").split(QLatin1Char(','));
    for (int col = 1; col <= Columns; ++col)
        document.write(1, col, heads.at(col - 1), head);
    Xlsx::Format date;
    date.setNumberFormatIndex(14);
    for (int row = 2; row <= rows; ++row) {
        const QStringList line = fields(row, seed);
        bool ok = true;
        for (int col = 1; col <= Columns && ok; ++col) {
            const QString &text = line.at(col - 1);
            switch (col) {
            case 4: ok = document.write(row, col, text.toInt()); break;
            case 6: ok = document.write(row, col, QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0)), date); break;
            case 5:
            case 9: ok = document.write(row, col, text.toDouble()); break;
            default: ok = document.write(row, col, text); break;
            }
        }
        if (!ok)
            return false;
    }
    document.setColumnWidth(1, 22);
    return document.saveAs(path);
}

int convert(const QString &folder, const QString &format, const QStringList &inputs)
{
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    auto page = PageTask::create<SaveAs>(13);
    if (!page)
        return 1;
    // What the conversion dialog hands over.
    SaveAsInfo info;
    info.csvCodec = QStringLiteral("UTF-8");
    info.csvSeparator = QLatin1Char(',');
    info.typeText = format;
    for (const SaveAsFormats::Format &row : SaveAsFormats::table) {
        if (format == QString::fromUtf8(row.text))
            info.suffix = QString::fromLatin1(row.suffix);
    }
    if (info.suffix.isEmpty()) {
        std::fprintf(stderr, "unknown format %s\n", qPrintable(format));
        return 2;
    }
    return PageTask::run(page.get(), inputs, folder, [&] { page->slotOnDialogAccept(info); });
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString job = args.value(0);
    if (args.size() >= 2 && (job == QLatin1String("generate-csv") || job == QLatin1String("generate-xlsx"))) {
        const int rows = qMax(2, args.value(3, QStringLiteral("50000")).toInt());
        const bool csv = job == QLatin1String("generate-csv");
        return BenchData::writeInputs(args.at(1), args.value(2, QStringLiteral("20")).toInt(),
                                      csv ? QStringLiteral("数据%1.csv") : QStringLiteral("数据%1.xlsx"), 2,
                                      [rows, csv](const QString &path, int seed) {
                                          return csv ? generateCsv(path, rows, seed) : generateXlsx(path, rows, seed);
                                      });
    }
    if (args.size() >= 4 && job == QLatin1String("convert"))
        return convert(args.at(1), args.at(2), args.mid(3));
    std::fprintf(stderr, "usage: bench_saveas generate-csv|generate-xlsx FOLDER [FILES [ROWS]] | convert FOLDER FORMAT "
                         "INPUT...\n");
    return 2;
}

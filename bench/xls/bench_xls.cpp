// Our side of the xls reading benchmark, one fresh process a run (bench/xls/run.sh starts it): opens argv[1] through
// SheetDoc, reads every cell's value and number format as a tool does, and prints the seconds that took (opening,
// reading, closing), the cells read and a digest of every value and format, made after the timing as read_xlrd.py
// makes it. Usage: bench_xls FILE.xls [--no-digest]   (--no-digest: the timed read alone, digest printed as "-")
#include "SheetDoc.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One cell as the digest takes it: position, value (numbers by their bits) and number format.
QByteArray canonical(int sheet, int row, int col, const QVariant &value, const QString &format)
{
    QByteArray text;
    switch (value.userType()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        text = "n:" + QByteArray::number(bits, 16).rightJustified(16, '0');
        break;
    }
    case QMetaType::QDateTime:
        text = "d:" + value.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toUtf8();
        break;
    case QMetaType::Bool:
        text = value.toBool() ? "b:1" : "b:0";
        break;
    default:
        text = "s:" + value.toString().toUtf8();
        break;
    }
    return QByteArray::number(sheet) + '\t' + QByteArray::number(row) + '\t' + QByteArray::number(col) + '\t' + text
           + '\t' + format.toUtf8() + '\n';
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--no-digest") != 0)) {
        std::fprintf(stderr, "usage: bench_xls FILE.xls [--no-digest]\n");
        return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    const double start = now();
    long long cells = 0;
    qsizetype consumed = 0;
    {
        SheetDoc document(path);
        const int sheets = document.sheetCount();
        if (document.m_fileType != SheetDoc::XlsType || sheets < 1) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        for (int s = 0; s < sheets; ++s) {
            if (!document.openSheet(s))
                return 1;
            for (int row = 1; row <= document.m_rows; ++row) {
                for (int col = 1; col <= document.m_cols; ++col) {
                    const QVariant value = document.read(row, col);
                    if (!value.isValid())
                        continue;
                    consumed += document.getCellFormat(row, col).numberFormat().size();
                    ++cells;
                }
            }
        }
    }
    const double seconds = now() - start;

    if (argc == 3) {
        std::printf("%.3f %lld -\n", seconds, cells + (consumed < 0));
        return 0;
    }
    QCryptographicHash digest(QCryptographicHash::Sha1);
    SheetDoc document(path);
    for (int s = 0; s < document.sheetCount(); ++s) {
        document.openSheet(s);
        for (int row = 1; row <= document.m_rows; ++row) {
            for (int col = 1; col <= document.m_cols; ++col) {
                const QVariant value = document.read(row, col);
                if (value.isValid())
                    digest.addData(canonical(s, row, col, value, document.getCellFormat(row, col).numberFormat()));
            }
        }
    }
    std::printf("%.3f %lld %s\n", seconds, cells + (consumed < 0), digest.result().toHex().constData());
    return 0;
}

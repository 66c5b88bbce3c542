// Our side of the xls reading benchmark, one fresh process a run (bench/xls/run.sh starts it): opens argv[1] through
// SheetDoc, reads every cell's value and number format as a tool does, and prints the seconds that took (opening,
// reading, closing), the cells read and a digest of every value and format, made after the timing as read_xlrd.py
// makes it. Usage: bench_xls FILE.xls [--values] [--no-digest]   (--no-digest: the timed read alone, digest printed
// as "-"; --values: values only, as read_xlrd_values.py reads them: no number formats, and only cells whose value
// is not an empty text count)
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
QByteArray canonical(int sheet, int row, int col, const QVariant &value, const QString *format)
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
    const QByteArray cell = QByteArray::number(sheet) + '\t' + QByteArray::number(row) + '\t'
                            + QByteArray::number(col) + '\t' + text;
    return format ? cell + '\t' + format->toUtf8() + '\n' : cell + '\n';
}

} // namespace

int main(int argc, char **argv)
{
    bool valuesOnly = false, noDigest = false;
    for (int a = 2; a < argc; ++a) {
        if (std::strcmp(argv[a], "--values") == 0)
            valuesOnly = true;
        else if (std::strcmp(argv[a], "--no-digest") == 0)
            noDigest = true;
        else
            argc = 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xls FILE.xls [--values] [--no-digest]\n");
        return 1;
    }
    // Values only: an empty text is no value (xlrd gives it as it gives an empty cell).
    const auto counts = [valuesOnly](const QVariant &value) {
        return value.isValid()
               && !(valuesOnly && value.userType() == QMetaType::QString
                    && static_cast<const QString *>(value.constData())->isEmpty());
    };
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
                    if (!counts(value))
                        continue;
                    if (!valuesOnly)
                        consumed += document.getCellFormat(row, col).numberFormat().size();
                    ++cells;
                }
            }
        }
    }
    const double seconds = now() - start;

    if (noDigest) {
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
                if (!counts(value))
                    continue;
                const QString format = valuesOnly ? QString() : document.getCellFormat(row, col).numberFormat();
                digest.addData(canonical(s, row, col, value, valuesOnly ? nullptr : &format));
            }
        }
    }
    std::printf("%.3f %lld %s\n", seconds, cells + (consumed < 0), digest.result().toHex().constData());
    return 0;
}

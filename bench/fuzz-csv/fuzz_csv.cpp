// Feeds bytes to the CSV reader as a file. The first byte chooses the settings: the separator (bits 0-2), the text
// delimiter (bits 3-4), the codec (bits 5-7); the second byte chooses the write side of the copy and the split
// (separator, codec, empty rows left out, title rows, rows a part). The rest is the file. Every read path runs over
// it: the whole read into a table, the read into a list, the streamed read, the streaming copy and the splitter.
// On ASCII input under UTF-8 the byte parser and the text parser must find the same rows; a difference aborts.
#include "csvcopy.h"
#include "csvreader.h"
#include "csvsplit.h"
#include "csvvariantdata.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

volatile size_t sink;

class Counter : public Csv::RowProcessor
{
public:
    bool processRow(const QStringList &fields) override
    {
        total += size_t(fields.size());
        for (const QString &field : fields)
            total += size_t(field.size());
        return true;
    }
    size_t total = 0;
};

QTextCodec *codecAt(int index)
{
    static const char *const names[] = {"UTF-8", "GBK", "UTF-16LE", "UTF-16BE", "Big5", "UTF-8", "GBK", "ISO-8859-1"};
    return QTextCodec::codecForName(names[index & 7]);
}

QString separatorAt(int index)
{
    static const char *const separators[] = {",", "\t", ";", " ", "|", "||", ",", ";"};
    return QString::fromLatin1(separators[index & 7]);
}

QString delimiterAt(int index)
{
    static const char *const delimiters[] = {"\"", "\"", "'", ""};
    return QString::fromLatin1(delimiters[index & 3]);
}

bool isAscii(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (data[i] >= 0x80 || data[i] == 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_csv";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    if (size < 2 || size > 1 << 20)
        return 0;
    const int settings = data[0];
    const int writing = data[1];
    const uint8_t *text = data + 2;
    const size_t length = size - 2;
    const QString input = dir.filePath(QStringLiteral("input.csv"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(text), qint64(length));
    }
    const QString separator = separatorAt(settings);
    const QString delimiter = delimiterAt(settings >> 3);
    QTextCodec *codec = codecAt(settings >> 5);

    size_t total = 0;
    Csv::VariantData table;
    if (Csv::Reader::readToData(input, table, separator, delimiter, codec)) {
        for (int r = 0; r < table.rowCount(); ++r)
            total += size_t(table.columnCount(r)) + size_t(table.isEmptyRow(r));
        total += size_t(table.removeEmptyRows());
    }
    const QList<QStringList> rows = Csv::Reader::readToList(input, separator, delimiter, codec);
    total += size_t(rows.size());
    Counter counter;
    Csv::Reader::readToProcessor(input, counter, separator, delimiter, codec);
    total += counter.total;

    // The byte parser (UTF-8) against the text parser (Latin-1 takes the same path as any codec the byte parser
    // does not know, and reads ASCII alike).
    if (isAscii(text, length) && codec->mibEnum() == 106) {
        const QList<QStringList> byText =
            Csv::Reader::readToList(input, separator, delimiter, QTextCodec::codecForName("ISO-8859-1"));
        if (byText != rows) {
            std::fprintf(stderr, "the byte parser and the text parser disagree: %d rows against %d\n",
                         int(rows.size()), int(byText.size()));
            std::abort();
        }
    }

    Csv::CopySettings copy;
    copy.readSeparator = separator;
    copy.textDelimiter = delimiter;
    copy.readCodec = codec;
    copy.writeSeparator = separatorAt(writing);
    copy.writeCodec = codecAt(writing >> 3);
    copy.skipEmptyRows = writing & 0x40;
    copy.skipRows = (writing >> 7) & 1;
    copy.blockBytes = 16 + (writing & 0x3f); // small blocks, so rows cross them
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Csv::CopyReport report;
    Csv::Copier::copy(input, buffer, copy, &report);
    total += size_t(buffer.size()) + size_t(report.rows);

    Csv::Splitter splitter(copy, writing & 3, 1 + ((writing >> 2) & 7));
    if (splitter.open(input) == Csv::Splitter::Ready) {
        for (int k = 0; k < splitter.parts() && k < 16; ++k)
            total += Csv::Copier::Copied == splitter.writePart(k, dir.filePath(QStringLiteral("part.csv")));
        total += Csv::Copier::Copied == splitter.writeAll(dir.filePath(QStringLiteral("all.csv")));
    }
    sink = total;
    return 0;
}

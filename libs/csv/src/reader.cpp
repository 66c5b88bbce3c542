#include "csvreader.h"

#include "byteparser.h"
#include "fastcodec.h"
#include "rowpacker.h"
#include "source.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDecoder>

#include <cstring>
#include <memory>
#include <string>

namespace Csv {

RowProcessor::~RowProcessor() = default;

namespace {

constexpr qint64 ChunkBytes = 1 << 20;

// Picks the codec named by a byte-order mark at the start of the file and tells how many bytes the mark takes.
QTextCodec *codecFromByteOrderMark(const QByteArray &head, int *markLength)
{
    const auto startsWith = [&head](std::initializer_list<unsigned char> bytes) {
        if (head.size() < int(bytes.size()))
            return false;
        int i = 0;
        for (unsigned char b : bytes) {
            if (static_cast<unsigned char>(head.at(i++)) != b)
                return false;
        }
        return true;
    };
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        *markLength = 3;
        return QTextCodec::codecForName("UTF-8");
    }
    if (startsWith({0xFF, 0xFE})) {
        *markLength = 2;
        return QTextCodec::codecForName("UTF-16LE");
    }
    if (startsWith({0xFE, 0xFF})) {
        *markLength = 2;
        return QTextCodec::codecForName("UTF-16BE");
    }
    *markLength = 0;
    return nullptr;
}

bool isUtf8(const QTextCodec *codec) { return codec->mibEnum() == 106; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut at the end.
bool validUtf8(const char *text, qint64 length, bool *hasNonAscii)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const auto *end = p + length;
    *hasNonAscii = false;
    while (p < end) {
        if (end - p >= 8) { // runs of ASCII go eight bytes at a time
            quint64 word;
            memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        *hasNonAscii = true;
        int extra;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= extra || p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

// Whether the codec decodes the bytes without a replacement character; stops at the first chunk that has one.
bool decodesCleanly(QTextCodec *codec, const char *bytes, qint64 length)
{
    constexpr qint64 Step = 1 << 16;
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder(QTextCodec::IgnoreHeader));
    for (qint64 at = 0; at < length; at += Step) {
        const QString text = decoder->toUnicode(bytes + at, int(qMin(Step, length - at)));
        if (decoder->hasFailure() || text.contains(QChar(QChar::ReplacementCharacter)))
            return false;
    }
    return true;
}

// The codec to read with instead of the configured one, or null to keep it: a file that is not clean in the
// configured codec but is valid UTF-8 is read as UTF-8; under UTF-8, a file that is clean GBK is read as GBK.
QTextCodec *betterCodec(QTextCodec *configured, const char *bytes, qint64 length)
{
    bool nonAscii = false;
    const bool utf8 = validUtf8(bytes, length, &nonAscii);
    if (isUtf8(configured)) {
        if (utf8)
            return nullptr;
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        return gbk && decodesCleanly(gbk, bytes, length) ? gbk : nullptr;
    }
    if (!utf8 || !nonAscii || decodesCleanly(configured, bytes, length))
        return nullptr;
    return QTextCodec::codecForName("UTF-8");
}

// Hands a finished row to the processor and starts the next.
bool handOver(RowProcessor &processor, QStringList &fields)
{
    const bool go = processor.processRow(fields);
    const int width = fields.size();
    fields = QStringList();
    fields.reserve(width); // rows tend to be as wide as the one before
    return go;
}

// A state machine over decoded text; text arrives in chunks, so every state survives a chunk boundary.
class Parser
{
public:
    Parser(const QString &separator, const QString &delimiter, RowProcessor &processor)
        : m_separator(separator), m_delimiter(delimiter), m_processor(processor)
    {
    }

    // `last` is set for the final piece of text: nothing is held back then.
    bool feed(const QString &text, bool last = false);
    bool finish();

private:
    enum State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterCarriageReturn };

    static bool matchesAt(const QString &text, int i, const QString &token)
    {
        return token.size() == 1 || text.midRef(i, token.size()) == token;
    }
    void endField()
    {
        m_fields.append(m_field);
        m_field.clear();
    }
    bool endRow() { return handOver(m_processor, m_fields); }

    const QString m_separator;
    const QString m_delimiter;
    RowProcessor &m_processor;
    State m_state = FieldStart;
    bool m_rowStarted = false; // the current line has content (so a line end emits a row)
    QString m_field;
    QStringList m_fields;
    QString m_pending; // the start of a separator or delimiter cut by the chunk boundary
};

bool Parser::feed(const QString &chunk, bool last)
{
    const QString text = m_pending + chunk;
    m_pending.clear();
    const int size = text.size();
    // A multi-character separator or delimiter may be cut by the chunk boundary: hold the last few characters
    // back until the next chunk arrives.
    const int guard = last ? 0 : qMax(m_separator.size(), m_delimiter.size()) - 1;
    const QChar sep0 = m_separator.at(0);
    const bool hasDelimiter = !m_delimiter.isEmpty();
    const QChar del0 = hasDelimiter ? m_delimiter.at(0) : QChar();
    int i = 0;
    while (i < size) {
        if (guard > 0 && i >= size - guard) {
            m_pending = text.mid(i);
            return true;
        }
        const QChar c = text.at(i);
        switch (m_state) {
        case AfterCarriageReturn:
            m_state = FieldStart;
            if (c == QLatin1Char('\n')) {
                ++i;
                continue;
            }
            Q_FALLTHROUGH();
        case FieldStart:
            if (hasDelimiter && c == del0 && matchesAt(text, i, m_delimiter)) {
                m_state = Quoted;
                m_rowStarted = true;
                i += m_delimiter.size();
                continue;
            }
            Q_FALLTHROUGH();
        case Unquoted: {
            // Copy a run of ordinary characters at once: the common case.
            int j = i;
            while (j < size) {
                const QChar d = text.at(j);
                if (d == QLatin1Char('\n') || d == QLatin1Char('\r') || (d == sep0 && matchesAt(text, j, m_separator)))
                    break;
                if (guard > 0 && j >= size - guard)
                    break;
                ++j;
            }
            if (j > i) {
                if (m_field.isEmpty())
                    m_field = text.mid(i, j - i); // one allocation for the common whole field
                else
                    m_field.append(text.midRef(i, j - i));
                m_rowStarted = true;
                m_state = Unquoted;
                i = j;
                continue;
            }
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                if (m_rowStarted || !m_fields.isEmpty())
                    endField();
                if (!endRow())
                    return false;
                m_rowStarted = false;
                m_state = c == QLatin1Char('\r') ? AfterCarriageReturn : FieldStart;
                ++i;
            } else { // separator
                endField();
                m_rowStarted = true;
                m_state = FieldStart;
                i += m_separator.size();
            }
            continue;
        }
        case Quoted: {
            const int j = text.indexOf(del0, i);
            if (j < 0) {
                m_field.append(text.midRef(i));
                i = size;
                continue;
            }
            if (!matchesAt(text, j, m_delimiter)) {
                if (!last && j + m_delimiter.size() > size) { // delimiter cut by the chunk boundary
                    m_field.append(text.midRef(i, j - i));
                    m_pending = text.mid(j);
                    return true;
                }
                m_field.append(text.midRef(i, j + 1 - i));
                i = j + 1;
                continue;
            }
            m_field.append(text.midRef(i, j - i));
            i = j + m_delimiter.size();
            m_state = QuoteInQuoted;
            continue;
        }
        case QuoteInQuoted:
            if (c == del0 && matchesAt(text, i, m_delimiter)) { // doubled delimiter: one literal delimiter
                m_field.append(m_delimiter);
                i += m_delimiter.size();
                m_state = Quoted;
            } else {
                // Whatever follows the closing delimiter up to the separator belongs to the field.
                m_state = Unquoted;
            }
            continue;
        }
    }
    return true;
}

bool Parser::finish()
{
    if (!m_pending.isEmpty() && !feed(QString(), true))
        return false;
    if (m_state == Quoted || m_state == QuoteInQuoted || m_rowStarted || !m_fields.isEmpty()) {
        endField();
        return endRow();
    }
    return true;
}

// Decodes the bytes of a field with a fast codec into `out`, which has room for `size` characters; the characters
// written, or -1 when the codec has to decide.
int decodeFast(Internal::FastCodec codec, const char *bytes, int size, char16_t *out)
{
    return codec == Internal::FastCodec::Utf8 ? Internal::decodeUtf8(bytes, size, out)
                                              : Internal::decodeGbk(bytes, size, out);
}

// Packs the rows straight into a VariantData: no string per field.
class DataSink
{
public:
    DataSink(Internal::FastCodec codec, VariantData &data) : m_codec(codec), m_packer(data) {}

    // Sizes the list of rows once, from the line ends in the first megabyte.
    void expect(const char *bytes, qint64 length)
    {
        const qint64 sample = qMin<qint64>(length, 1 << 20);
        qint64 lines = 1;
        for (const char *p = bytes, *end = bytes + sample; (p = static_cast<const char *>(memchr(p, '\n', size_t(end - p))));
             ++p)
            ++lines;
        m_packer.expect(int(qMin<qint64>(lines * (length / qMax<qint64>(sample, 1) + 1), 1 << 26)));
    }

    void field(const char *bytes, int size)
    {
        if (!Internal::decodeField(m_codec, bytes, size, m_packer))
            m_unclean = true;
        m_packer.endField();
    }
    // Some field was not clean in the codec (bad bytes, or characters the fast way leaves to the codec).
    bool unclean() const { return m_unclean; }
    int fields() const { return m_packer.fields(); }
    bool endRow()
    {
        m_packer.endRow();
        return true;
    }
    void dropRow() { m_packer.dropRow(); }

private:
    const Internal::FastCodec m_codec;
    Internal::RowPacker m_packer;
    bool m_unclean = false;
};

// Hands each row to a RowProcessor as a list of strings.
class ProcessorSink
{
public:
    ProcessorSink(Internal::FastCodec codec, RowProcessor &processor) : m_codec(codec), m_processor(processor) {}

    void field(const char *bytes, int size)
    {
        QString text;
        if (size > 0) {
            text = QString(size, Qt::Uninitialized);
            const int written = decodeFast(m_codec, bytes, size, reinterpret_cast<char16_t *>(text.data()));
            if (written >= 0)
                text.truncate(written);
            else
                text = Internal::decodeWithCodec(m_codec, bytes, size);
        }
        m_fields.append(text);
    }
    int fields() const { return m_fields.size(); }
    bool endRow() { return handOver(m_processor, m_fields); }
    void dropRow() { m_fields.clear(); }

private:
    const Internal::FastCodec m_codec;
    RowProcessor &m_processor;
    QStringList m_fields;
};

class DataCollector : public RowProcessor
{
public:
    explicit DataCollector(VariantData &data) : m_data(data) {}
    bool processRow(const QStringList &fields) override
    {
        m_data.addRow(fields);
        return true;
    }

private:
    VariantData &m_data;
};

class ListCollector : public RowProcessor
{
public:
    bool processRow(const QStringList &fields) override
    {
        rows.append(fields);
        return true;
    }
    QList<QStringList> rows;
};

} // namespace

bool Internal::openSource(const QString &filePath, QTextCodec *codec, Source &source, bool deferUtf8Check)
{
    if (codec == nullptr)
        return false;
    // A folder, a pipe or a device is no csv file (a pipe would block the read for ever).
    if (!QFileInfo(filePath).isFile())
        return false;
    QFile &file = source.file;
    file.setFileName(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const char *bytes = nullptr;
    if (size > 0) {
        bytes = reinterpret_cast<const char *>(file.map(0, size));
        if (bytes == nullptr) {
            source.whole = file.readAll();
            if (file.error() != QFileDevice::NoError || source.whole.size() != size)
                return false;
            bytes = source.whole.constData();
        }
    }
    const qint64 length = bytes ? size : 0;

    int markLength = 0;
    ReadReport found;
    if (QTextCodec *marked = codecFromByteOrderMark(QByteArray::fromRawData(bytes, int(qMin<qint64>(length, 4))),
                                                    &markLength)) {
        codec = marked;
        found.byteOrderMark = true;
    } else if (deferUtf8Check && isUtf8(codec)) {
        source.unchecked = true;
    } else if (QTextCodec *better = betterCodec(codec, bytes, length)) {
        codec = better;
        found.fellBack = true;
    }
    found.codecName = codec->name();
    source.bytes = bytes;
    source.length = length;
    source.markLength = markLength;
    source.codec = codec;
    source.report = found;
    return true;
}

bool Internal::chooseCodec(Source &source)
{
    source.unchecked = false;
    QTextCodec *better = betterCodec(source.codec, source.bytes, source.length);
    if (!better)
        return false;
    source.codec = better;
    source.report.codecName = better->name();
    source.report.fellBack = true;
    return true;
}

namespace {

// Reads the file's rows into `data` when it is given (then `processor` is not used), else to `processor`.
bool readRows(const QString &filePath, RowProcessor *processor, VariantData *data, const QString &separator,
              const QString &textDelimiter, QTextCodec *codec, ReadReport *report)
{
    if (separator.isEmpty())
        return false;
    Internal::Source source;
    // Read into data, a file under UTF-8 is decoded at once and checked only when some field was not clean: the
    // rows are read again if it turns out to be in another codec. Rows handed to a processor cannot be taken back.
    const bool byteRows = Internal::ByteParser::suits(Internal::fastCodecOf(codec), separator, textDelimiter);
    if (!Internal::openSource(filePath, codec, source, data && byteRows))
        return false;
    const char *bytes = source.bytes;
    const qint64 length = source.length;
    const int markLength = source.markLength;
    if (source.unchecked) {
        Internal::ByteParser parser(separator.toLatin1(), textDelimiter.toLatin1());
        bool clean = true;
        {
            DataSink sink(Internal::FastCodec::Utf8, *data);
            sink.expect(bytes + markLength, length - markLength);
            if (!parser.parse(bytes + markLength, bytes + length, sink))
                return false;
            clean = !sink.unclean();
        }
        if (clean || !Internal::chooseCodec(source)) {
            if (report)
                *report = source.report;
            return true;
        }
        data->clear();
    }
    if (report)
        *report = source.report;
    codec = source.codec;

    const Internal::FastCodec fast = Internal::fastCodecOf(codec);
    if (Internal::ByteParser::suits(fast, separator, textDelimiter)) {
        Internal::ByteParser parser(separator.toLatin1(), textDelimiter.toLatin1());
        if (data) {
            DataSink sink(fast, *data);
            sink.expect(bytes + markLength, length - markLength);
            return parser.parse(bytes + markLength, bytes + length, sink);
        }
        ProcessorSink sink(fast, *processor);
        return parser.parse(bytes + markLength, bytes + length, sink);
    }
    std::unique_ptr<DataCollector> collector(data ? new DataCollector(*data) : nullptr);
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder(QTextCodec::IgnoreHeader));
    Parser parser(separator, textDelimiter, collector ? *collector : *processor);
    for (qint64 at = markLength; at < length; at += ChunkBytes) {
        if (!parser.feed(decoder->toUnicode(bytes + at, int(qMin<qint64>(ChunkBytes, length - at)))))
            return false;
    }
    return parser.finish();
}

} // namespace

bool Reader::readToProcessor(const QString &filePath, RowProcessor &processor, const QString &separator,
                             const QString &textDelimiter, QTextCodec *codec, ReadReport *report)
{
    return readRows(filePath, &processor, nullptr, separator, textDelimiter, codec, report);
}

bool Reader::readToData(const QString &filePath, VariantData &data, const QString &separator,
                        const QString &textDelimiter, QTextCodec *codec, ReadReport *report)
{
    VariantData read; // the rows join `data` only when the whole file was read
    if (!readRows(filePath, nullptr, &read, separator, textDelimiter, codec, report))
        return false;
    data.append(std::move(read));
    return true;
}

QList<QStringList> Reader::readToList(const QString &filePath, const QString &separator,
                                      const QString &textDelimiter, QTextCodec *codec, ReadReport *report)
{
    ListCollector collector;
    if (!readToProcessor(filePath, collector, separator, textDelimiter, codec, report))
        return {};
    return collector.rows;
}

} // namespace Csv

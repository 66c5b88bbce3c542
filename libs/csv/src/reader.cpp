#include "csvreader.h"

#include "byteparser.h"
#include "fastcodec.h"
#include "rowpacker.h"
#include "source.h"
#include "csvtestseam.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDecoder>

#include <cstring>
#include <functional>
#include <memory>
#include <cstdlib>
#include <utility>
#include <string>

#include <sys/mman.h>
#include <sys/stat.h>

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

// The bytes of a source from its start: those read at the open, or else the file's, read anew a block at a time.
// A block ends where a UTF-8 sequence begins; the rest of a sequence it cuts comes at the front of the next.
class ByteWalk
{
public:
    explicit ByteWalk(Internal::Source &source) : m_source(source) {}

    // The next bytes; false at the end, or when the file cannot be read (failed()).
    bool next(const char *&bytes, qint64 &length)
    {
        if (m_source.bytes || m_source.length == 0) {
            bytes = m_source.bytes;
            length = m_source.length;
            return !std::exchange(m_done, true) && length > 0;
        }
        if (!m_block) {
            m_block.reset(new char[size_t(ChunkBytes)]);
            if (!m_source.file.seek(0))
                return fail();
        } else {
            memmove(m_block.get(), m_block.get() + m_cut, size_t(m_filled - m_cut));
            m_filled -= m_cut;
        }
        while (m_filled < ChunkBytes && !m_atEnd) {
            const qint64 got = m_source.file.read(m_block.get() + m_filled, ChunkBytes - m_filled);
            if (got < 0)
                return fail();
            m_atEnd = got == 0;
            m_filled += got;
        }
        m_cut = m_atEnd ? m_filled : sequenceStart(m_block.get(), m_filled);
        bytes = m_block.get();
        length = m_cut;
        return length > 0;
    }
    bool failed() const { return m_failed; }

private:
    bool fail()
    {
        m_failed = true;
        return false;
    }
    // Where the last UTF-8 sequence of the bytes begins; `length` when it is whole for sure (ASCII last).
    static qint64 sequenceStart(const char *bytes, qint64 length)
    {
        const qint64 lowest = qMax<qint64>(0, length - 4);
        qint64 at = length - 1;
        while (at >= lowest && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80)
            --at;
        return at < lowest || static_cast<unsigned char>(bytes[at]) < 0x80 || at == 0 ? length : at;
    }

    Internal::Source &m_source;
    std::unique_ptr<char[]> m_block;
    qint64 m_filled = 0;
    qint64 m_cut = 0;
    bool m_atEnd = false;
    bool m_done = false;
    bool m_failed = false;
};

// Whether the source's bytes are strict UTF-8, and whether any of them is not ASCII; stops at the first fault.
bool validUtf8(Internal::Source &source, bool *hasNonAscii, bool *readFailed)
{
    ByteWalk walk(source);
    const char *bytes = nullptr;
    qint64 length = 0;
    *hasNonAscii = false;
    while (walk.next(bytes, length)) {
        bool nonAscii = false;
        const bool valid = validUtf8(bytes, length, &nonAscii);
        *hasNonAscii = *hasNonAscii || nonAscii;
        if (!valid)
            return false;
    }
    *readFailed = walk.failed();
    return true;
}

// Whether the codec decodes the source's bytes without a replacement character; stops at the first chunk that has
// one.
bool decodesCleanly(QTextCodec *codec, Internal::Source &source, bool *readFailed)
{
    constexpr qint64 Step = 1 << 16;
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder(QTextCodec::IgnoreHeader));
    ByteWalk walk(source);
    const char *bytes = nullptr;
    qint64 length = 0;
    while (walk.next(bytes, length)) {
        for (qint64 at = 0; at < length; at += Step) {
            const QString text = decoder->toUnicode(bytes + at, int(qMin(Step, length - at)));
            if (decoder->hasFailure() || text.contains(QChar(QChar::ReplacementCharacter)))
                return false;
        }
    }
    *readFailed = walk.failed();
    return true;
}

// The codec to read with instead of the configured one, or null to keep it: a file that is not clean in the
// configured codec but is valid UTF-8 is read as UTF-8; under UTF-8, a file that is clean GBK is read as GBK.
// `readFailed` tells that the file could not be read through.
QTextCodec *betterCodec(QTextCodec *configured, Internal::Source &source, bool *readFailed)
{
    bool nonAscii = false;
    *readFailed = false;
    const bool utf8 = validUtf8(source, &nonAscii, readFailed);
    if (*readFailed)
        return nullptr;
    if (isUtf8(configured)) {
        if (utf8)
            return nullptr;
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        return gbk && decodesCleanly(gbk, source, readFailed) && !*readFailed ? gbk : nullptr;
    }
    if (!utf8 || !nonAscii || decodesCleanly(configured, source, readFailed))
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
        if (sample <= 0) // an empty file has no bytes at all (a null pointer)
            return;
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

namespace {

std::function<void(const QString &)> &readHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void TestSeam::setBeforeRead(std::function<void(const QString &)> hook) { readHook() = std::move(hook); }

void Internal::beforeRead(const QString &path)
{
    if (readHook())
        readHook()(path);
}

Internal::FileStamp Internal::stampOf(const QFile &file)
{
    struct stat status;
    FileStamp stamp;
    if (file.handle() >= 0 && ::fstat(file.handle(), &status) == 0) {
        stamp.size = qint64(status.st_size);
        stamp.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    }
    return stamp;
}

void Internal::Source::Free::operator()(char *bytes) const { std::free(bytes); }

namespace {

// Room for a whole file, in huge pages where the system has them: a read into it then takes one page fault per
// 2 MB instead of one per 4 KB. Null when there is no room.
char *wholeFileBuffer(qint64 size)
{
    constexpr size_t HugePage = size_t(2) << 20;
    if (size_t(size) < HugePage)
        return static_cast<char *>(std::malloc(size_t(size)));
    const size_t bytes = (size_t(size) + HugePage - 1) / HugePage * HugePage;
    void *memory = std::aligned_alloc(HugePage, bytes);
#ifdef MADV_HUGEPAGE
    if (memory)
        madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<char *>(memory);
}

} // namespace

bool Internal::openSource(const QString &filePath, QTextCodec *codec, Source &source, bool deferUtf8Check,
                          bool readWhole)
{
    if (codec == nullptr)
        return false;
    // A folder, a pipe or a device is no csv file (a pipe would block the read for ever).
    if (!QFileInfo(filePath).isFile())
        return false;
    QFile &file = source.file;
    file.setFileName(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // The bytes as they were when the read began and ended alike: a file another program rewrites or cuts short
    // meanwhile is not read as if whole.
    source.stamp = Internal::stampOf(file);
    const qint64 size = source.stamp.size;
    if (size < 0)
        return false;
    Internal::beforeRead(filePath);
    source.whole.reset();
    source.bytes = nullptr;
    source.length = size;
    char head[4] = {};
    qint64 headLength = 0;
    if (readWhole && size > 0) {
        source.whole.reset(wholeFileBuffer(size));
        if (!source.whole)
            return false;
        for (qint64 got = 0; got < size;) {
            const qint64 read = file.read(source.whole.get() + got, size - got);
            if (read <= 0)
                return false;
            got += read;
        }
        if (Internal::stampOf(file) != source.stamp)
            return false;
        source.bytes = source.whole.get();
        headLength = qMin<qint64>(size, 4);
        memcpy(head, source.bytes, size_t(headLength));
    } else if (size > 0) {
        headLength = file.read(head, qMin<qint64>(size, 4));
        if (headLength < 0)
            return false;
    }

    int markLength = 0;
    ReadReport found;
    bool readFailed = false;
    if (QTextCodec *marked = codecFromByteOrderMark(QByteArray::fromRawData(head, int(headLength)), &markLength)) {
        codec = marked;
        found.byteOrderMark = true;
    } else if (deferUtf8Check && isUtf8(codec)) {
        source.unchecked = true;
    } else if (QTextCodec *better = betterCodec(codec, source, &readFailed)) {
        codec = better;
        found.fellBack = true;
    }
    if (readFailed)
        return false;
    found.codecName = codec->name();
    source.markLength = markLength;
    source.codec = codec;
    source.report = found;
    return true;
}

bool Internal::chooseCodec(Source &source)
{
    source.unchecked = false;
    bool readFailed = false;
    QTextCodec *better = betterCodec(source.codec, source, &readFailed);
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

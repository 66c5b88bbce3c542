#include "csvcopy.h"
#include "csvsplit.h"

#include "byteparser.h"
#include "fastcodec.h"
#include "output.h"
#include "source.h"

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace Csv {

namespace {

// What happens to each row read: counted, left out when it is empty (if asked) or among the leading rows to leave
// out, else written.
class RowFilter
{
public:
    RowFilter(const CopySettings &settings, CopyReport &report) : m_settings(settings), m_report(report) {}

    // Whether the row goes out.
    bool take(bool empty)
    {
        ++m_report.rows;
        if (empty && m_settings.skipEmptyRows) {
            ++m_report.emptyRows;
            return false;
        }
        if (m_skipped < m_settings.skipRows) {
            ++m_skipped;
            return false;
        }
        ++m_report.written;
        return true;
    }

    // Whether the next row is left out whatever it holds.
    bool skipsNext() const { return m_skipped < m_settings.skipRows; }

private:
    const CopySettings &m_settings;
    CopyReport &m_report;
    qint64 m_skipped = 0;
};

// The fields of the row being read, decoded into one reused buffer.
class RowBuffer
{
public:
    char16_t *room(size_t chars)
    {
        if (m_size + chars > m_text.size())
            m_text.resize(std::max(2 * m_text.size(), m_size + chars + 1024));
        return m_text.data() + m_size;
    }
    void wrote(size_t chars) { m_size += chars; }
    void append(const QChar *text, size_t chars)
    {
        if (chars == 0) // an empty field may come without any text at all (a null pointer)
            return;
        memcpy(room(chars), text, chars * sizeof(char16_t));
        m_size += chars;
    }
    void endField() { m_ends.push_back(m_size); }
    int count() const { return int(m_ends.size()); }
    // A row is empty when it has no field or only empty fields.
    bool empty() const { return m_size == 0; }
    void clear()
    {
        m_ends.clear();
        m_size = 0;
        m_next = 0;
    }
    // The fields in order, once (the writer's view of a row).
    QStringView next()
    {
        const size_t start = m_next ? m_ends[m_next - 1] : 0;
        const size_t end = m_ends[m_next++];
        return QStringView(m_text.data() + start, qsizetype(end - start));
    }

private:
    std::vector<char16_t> m_text;
    size_t m_size = 0;
    std::vector<size_t> m_ends;
    size_t m_next = 0;
};

// The byte parser's sink: decodes each field once and hands each finished row to the writer.
class CopySink
{
public:
    CopySink(Internal::FastCodec codec, Internal::Output &output, RowFilter &filter)
        : m_codec(codec), m_output(output), m_filter(filter)
    {
    }

    void field(const char *bytes, int size)
    {
        Internal::decodeField(m_codec, bytes, size, m_row);
        m_row.endField();
    }
    int fields() const { return m_row.count(); }
    bool endRow()
    {
        const bool go = !m_filter.take(m_row.empty()) || m_output.writeFields(m_row);
        m_row.clear();
        if (!go)
            m_failed = true;
        return go;
    }
    void dropRow() { m_row.clear(); }
    bool failed() const { return m_failed; }

private:
    const Internal::FastCodec m_codec;
    Internal::Output &m_output;
    RowFilter &m_filter;
    RowBuffer m_row;
    bool m_failed = false;
};

// The byte parser's sink when the output takes the fields' bytes: each field goes to the output as it is cut out,
// and a row that is left out in the end (or cut by the end of a block) is taken back.
class BytesSink
{
public:
    BytesSink(Internal::FastCodec codec, Internal::Output &output, RowFilter &filter, const QByteArray &separator,
              const QByteArray &delimiter)
        : m_codec(codec), m_output(output), m_filter(filter), m_separator(separator.at(0)),
          m_rows(output.takesRows() && separator.size() == 1 && delimiter == "\"")
    {
    }

    // Whole rows straight to the output while it can take them.
    const char *rows(const char *p, const char *end)
    {
        if (!m_rows)
            return p;
        bool ok = true;
        const char *next = m_output.copyRows(
            m_codec, m_separator, p, end, [this](bool empty) { return m_filter.take(empty); }, &ok);
        m_failed = m_failed || !ok;
        return next;
    }

    void field(const char *bytes, int size)
    {
        if (m_fields++ == 0) {
            m_writing = !m_filter.skipsNext();
            m_output.beginRow();
        }
        m_empty = m_empty && size == 0;
        if (m_writing && !m_failed)
            m_failed = !m_output.putBytes(m_codec, bytes, size, m_fields > 1);
    }
    int fields() const { return m_fields; }
    bool endRow()
    {
        if (m_fields == 0)
            m_output.beginRow();
        if (m_filter.take(m_empty) && !m_failed)
            m_failed = !m_output.endBytesRow(m_fields == 1 && m_empty);
        else
            m_output.cancelRow();
        reset();
        return !m_failed;
    }
    void dropRow()
    {
        if (m_fields)
            m_output.cancelRow();
        reset();
    }
    bool failed() const { return m_failed; }

private:
    void reset()
    {
        m_fields = 0;
        m_empty = true;
    }

    const Internal::FastCodec m_codec;
    Internal::Output &m_output;
    RowFilter &m_filter;
    const char m_separator;
    const bool m_rows; // whole rows go to the output at once where they can
    int m_fields = 0;
    bool m_empty = true;
    bool m_writing = false;
    bool m_failed = false;
};

// The same for the rows the reader's text parser gives (codecs and separators the byte parser cannot take).
class CopyProcessor : public RowProcessor
{
public:
    CopyProcessor(Internal::Output &output, RowFilter &filter) : m_output(output), m_filter(filter) {}

    bool processRow(const QStringList &fields) override
    {
        bool empty = true;
        for (const QString &field : fields)
            empty = empty && field.isEmpty();
        if (!m_filter.take(empty))
            return true;
        struct
        {
            const QStringList &list;
            int at = 0;
            int count() const { return list.size(); }
            QStringView next() { return list.at(at++); }
        } row{fields};
        failed = !m_output.writeFields(row);
        return !failed;
    }
    bool failed = false;

private:
    Internal::Output &m_output;
    RowFilter &m_filter;
};

// Reads the bytes [from, to) of an open file a block at a time (a block grows for a row longer than it), handing
// each block to `take(bytes, end, last)`, which returns where the bytes it left for the next block begin.
template <class Take>
bool readBlocks(QFile &file, qint64 from, qint64 to, int blockBytes, Take &&take)
{
    if (from >= to)
        return true;
    if (!file.seek(from))
        return false;
    size_t capacity = size_t(qMax(16, blockBytes));
    std::unique_ptr<char[]> block(new char[capacity]);
    size_t filled = 0;
    qint64 left = to - from;
    for (;;) {
        while (filled < capacity && left > 0) {
            const qint64 got = file.read(block.get() + filled, qMin<qint64>(qint64(capacity - filled), left));
            if (got <= 0)
                return false; // the file is shorter than it was
            filled += size_t(got);
            left -= got;
        }
        const bool last = left == 0;
        const char *rest = take(block.get(), block.get() + filled, last);
        if (!rest)
            return false;
        if (last)
            return true;
        const size_t used = size_t(rest - block.get());
        if (used == 0) { // one row longer than the block
            std::unique_ptr<char[]> larger(new char[2 * capacity]);
            memcpy(larger.get(), block.get(), filled);
            block = std::move(larger);
            capacity *= 2;
        } else {
            memmove(block.get(), rest, filled - used);
            filled -= used;
        }
    }
}

// The rows of the file's bytes to the sink, read again from the start of the file a block at a time.
template <class Sink>
Copier::Result parseBlocks(Internal::Source &source, Internal::ByteParser &parser, Sink &sink, int blockBytes)
{
    if (source.length == 0)
        return Copier::Copied;

    // The rows are read a block at a time, and the file must still be as it was at the open.
    Internal::beforeRead(source.file.fileName());
    bool parsed = true;
    const bool read = readBlocks(source.file, source.markLength, source.length, blockBytes,
                                 [&](const char *bytes, const char *end, bool last) -> const char * {
                                     const char *rest = nullptr;
                                     parsed = parser.parse(bytes, end, sink, last, &rest);
                                     return !parsed ? nullptr : last ? end : rest;
                                 });
    if (!parsed)
        return sink.failed() ? Copier::WriteFailed : Copier::ReadFailed;
    if (!read)
        return Copier::ReadFailed;
    return Internal::stampOf(source.file) == source.stamp ? Copier::Copied : Copier::ReadFailed;
}

// The rows of an opened file to `output`.
Copier::Result copyRows(Internal::Source &source, const QString &filePath, Internal::Output &output,
                        const CopySettings &settings, CopyReport &report)
{
    RowFilter filter(settings, report);
    const Internal::FastCodec fast = Internal::fastCodecOf(source.codec);
    if (!Internal::ByteParser::suits(fast, settings.readSeparator, settings.textDelimiter)) {
        source.file.close();
        CopyProcessor processor(output, filter);
        if (Reader::readToProcessor(filePath, processor, settings.readSeparator, settings.textDelimiter,
                                    settings.readCodec, &report.read))
            return Copier::Copied;
        return processor.failed ? Copier::WriteFailed : Copier::ReadFailed;
    }
    const QByteArray separator = settings.readSeparator.toLatin1();
    const QByteArray delimiter = settings.textDelimiter.toLatin1();
    Internal::ByteParser parser(separator, delimiter);
    if (output.takesBytes()) {
        BytesSink sink(fast, output, filter, separator, delimiter);
        return parseBlocks(source, parser, sink, settings.blockBytes);
    }
    CopySink sink(fast, output, filter);
    return parseBlocks(source, parser, sink, settings.blockBytes);
}

// The checks of the write side that need no file.
bool writable(const CopySettings &settings, QString *error)
{
    QString reason;
    if (settings.writeSeparator.isEmpty())
        reason = QStringLiteral("分隔符为空");
    else if (settings.writeCodec == nullptr)
        reason = QStringLiteral("未知的编码");
    if (error)
        *error = reason;
    return reason.isEmpty();
}

Copier::Result copySource(Internal::Source &source, const QString &from, QIODevice &to, const CopySettings &settings,
                          CopyReport &report, QString *error)
{
    report.read = source.report;
    Internal::Output output(to, settings.writeCodec, settings.writeSeparator, QString(), settings.lineEnd, error);
    const Copier::Result result = copyRows(source, from, output, settings, report);
    if (result != Copier::Copied)
        return result;
    return output.flush() ? Copier::Copied : Copier::WriteFailed;
}

} // namespace

Copier::Result Copier::copy(const QString &from, QIODevice &to, const CopySettings &settings, CopyReport *report,
                            QString *error)
{
    CopyReport local;
    CopyReport &found = report ? *report : local;
    found = CopyReport();
    if (error)
        error->clear();
    Internal::Source source;
    if (settings.readSeparator.isEmpty() || !Internal::openSource(from, settings.readCodec, source, false, false))
        return ReadFailed;
    if (!writable(settings, error))
        return WriteFailed;
    return copySource(source, from, to, settings, found, error);
}

Copier::Result Copier::copy(const QString &from, const QString &to, Writer::WriteMode mode,
                            const CopySettings &settings, CopyReport *report, QString *error,
                            const std::function<bool(const CopyReport &)> &keep)
{
    CopyReport local;
    CopyReport &found = report ? *report : local;
    found = CopyReport();
    QString reason;
    const auto fail = [&](Result result, const QString &why) {
        if (error)
            *error = reason.isEmpty() ? why : reason;
        return result;
    };
    if (error)
        error->clear();
    Internal::Source source;
    if (settings.readSeparator.isEmpty() || !Internal::openSource(from, settings.readCodec, source, false, false))
        return ReadFailed;
    if (to.isEmpty())
        return fail(WriteFailed, QStringLiteral("没有文件路径"));
    if (!writable(settings, &reason))
        return fail(WriteFailed, reason);

    if (mode == Writer::REWRITE) {
        QSaveFile file(to);
        if (!file.open(QIODevice::WriteOnly))
            return fail(WriteFailed, file.errorString());
        const Result result = copySource(source, from, file, settings, found, &reason);
        if (result != Copied) {
            file.cancelWriting();
            return fail(result, file.errorString());
        }
        if (keep && !keep(found)) {
            file.cancelWriting();
            return Declined;
        }
        return Internal::commitSave(file) ? Copied : fail(WriteFailed, file.errorString());
    }

    QFile file(to);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(WriteFailed, file.errorString());
    const qint64 oldSize = file.size();
    Result result = copySource(source, from, file, settings, found, &reason);
    if (result == Copied && !file.flush())
        result = WriteFailed;
    if (result == Copied && keep && !keep(found))
        result = Declined;
    if (result == Copied)
        return Copied;
    const QString why = file.errorString();
    // Leave the file as it was before the append.
    if (existed)
        file.resize(oldSize);
    file.close();
    if (!existed)
        file.remove();
    return result == Declined ? Declined : fail(result, why);
}

namespace {

// The first pass of a split, for the common form (a one-byte separator, the quote as the text delimiter): the rows
// found straight over the bytes as the byte parser finds them, `row(start, empty)` for each in order, nothing
// decoded. Outside quotes only quotes and line ends are looked at (a quote opens a quoted field only at a field's
// start: the row's start or right behind a separator, a byte no multi-byte character holds); whether a row is
// empty is only worked out when `empties` is set. Unless `atEnd`, the bytes are a block of a longer file: a row
// whose end the block does not show for certain (no line end yet, a quote still open, a carriage return that a line
// feed may follow) is not taken, and where it begins is returned so that the next block starts with it; else
// `end` is returned.
template <class Row>
const char *scanRows(const char *p, const char *const end, const char separator, const bool empties,
                     const bool atEnd, Row &&row)
{
    // The first quote or line end at or after q, or `end`.
    const auto nextMark = [end](const char *q) {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        while (end - q >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
            const int hits = _mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(chunk, quote), _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
            if (hits)
                return q + __builtin_ctz(unsigned(hits));
            q += 16;
        }
#endif
        while (q < end && *q != '"' && *q != '\n' && *q != '\r')
            ++q;
        return q;
    };
    // Past the closing quote of the quoted field opened at q (doubled quotes are text), or `end` when it stays open
    // (or when the block ends on a quote that a second one may follow).
    const auto pastQuoted = [end, atEnd](const char *q) {
        for (++q;;) {
            const char *at = static_cast<const char *>(memchr(q, '"', size_t(end - q)));
            if (!at)
                return end;
            if (at + 1 == end && !atEnd)
                return end;
            if (at + 1 < end && at[1] == '"') {
                q = at + 2;
                continue;
            }
            return at + 1;
        }
    };
    const auto endsField = [separator](char c) { return c == '\n' || c == '\r' || c == separator; };
    while (p < end) {
        const char *const start = p;
        // The row's end first: past its line end, or `end`.
        bool ended = false;
        for (;;) {
            p = nextMark(p);
            if (p == end) // the last row, without a line end
                break;
            if (*p == '"') {
                p = p == start || p[-1] == separator ? pastQuoted(p) : p + 1;
                continue;
            }
            if (*p == '\r' && p + 1 == end && !atEnd)
                break; // a line feed may follow in the next block
            p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
            ended = true;
            break;
        }
        if (!ended && !atEnd)
            return start;
        bool empty = false;
        if (empties) {
            // Past the empty fields (nothing, or "") at the row's start, up to its first text or its end.
            const char *const rowEnd = p;
            for (const char *q = start;;) {
                if (q == rowEnd || *q == '\n' || *q == '\r') {
                    empty = true;
                    break;
                }
                if (*q == separator) {
                    ++q;
                } else if (*q == '"' && rowEnd - q == 1) {
                    ++q;
                } else if (*q == '"' && q[1] == '"' && (rowEnd - q == 2 || endsField(q[2]))) {
                    q += 2;
                } else {
                    break;
                }
            }
        }
        row(start, empty);
    }
    return end;
}

} // namespace

// The splitter reads the file twice, a block at a time, and never holds it: once to find where each part begins
// (offsets into the file), then once for each part, from those offsets. The file must stay as it was at the open.
struct Splitter::State
{
    CopySettings settings;
    qint64 titleRows = 0;
    qint64 partRows = 1;
    Internal::Source source;
    CopyReport report;
    qint64 kept = 0;
    std::vector<qint64> starts; // the offset where each part's first row begins

    qint64 begin() const { return source.markLength; }
    qint64 end() const { return source.length; }

    // The rows of the byte ranges of the file, in order, written into a new file at `path`.
    Copier::Result write(const QString &path, std::initializer_list<std::pair<qint64, qint64>> ranges,
                         QString *error)
    {
        QString reason;
        const auto fail = [&](Copier::Result result, const QString &why) {
            if (error)
                *error = reason.isEmpty() ? why : reason;
            return result;
        };
        if (error)
            error->clear();
        if (!writable(settings, &reason))
            return fail(Copier::WriteFailed, reason);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return fail(Copier::WriteFailed, file.errorString());
        bool ok = true;
        bool readFailed = false;
        {
            Internal::Output output(file, settings.writeCodec, settings.writeSeparator, QString(), settings.lineEnd,
                                    &reason);
            CopySettings filtering = settings;
            filtering.skipRows = 0;
            CopyReport counted;
            RowFilter filter(filtering, counted);
            const QByteArray separator = settings.readSeparator.toLatin1();
            const QByteArray delimiter = settings.textDelimiter.toLatin1();
            Internal::ByteParser parser(separator, delimiter);
            const Internal::FastCodec fast = Internal::fastCodecOf(source.codec);
            const auto copy = [&](auto &sink) {
                Internal::beforeRead(source.file.fileName());
                for (const auto &range : ranges) {
                    if (!ok)
                        break;
                    bool parsed = true; // false: the sink refused a row (the write failed)
                    ok = readBlocks(source.file, range.first, range.second, settings.blockBytes,
                                          [&](const char *p, const char *end, bool last) -> const char * {
                                              const char *rest = end;
                                              parsed = parser.parse(p, end, sink, last, &rest);
                                              return parsed ? rest : nullptr;
                                          });
                    readFailed = !ok && parsed;
                }
                if (ok && Internal::stampOf(source.file) != source.stamp) {
                    ok = false;
                    readFailed = true;
                }
            };
            if (output.takesBytes()) {
                BytesSink sink(fast, output, filter, separator, delimiter);
                copy(sink);
            } else {
                CopySink sink(fast, output, filter);
                copy(sink);
            }
            ok = ok && output.flush();
        }
        if (ok) {
            file.close();
            if (file.error() == QFileDevice::NoError)
                return Copier::Copied;
        }
        const QString why = readFailed ? QStringLiteral("读取失败：文件在读取时被改动") : file.errorString();
        file.close();
        file.remove();
        return fail(readFailed ? Copier::ReadFailed : Copier::WriteFailed, why);
    }
};

Splitter::Splitter(const CopySettings &settings, qint64 titleRows, qint64 partRows) : d(new State)
{
    d->settings = settings;
    d->titleRows = qMax<qint64>(0, titleRows);
    d->partRows = qMax<qint64>(1, partRows);
}

Splitter::~Splitter() = default;

Splitter::Opened Splitter::open(const QString &path)
{
    d->report = CopyReport();
    d->starts.clear();
    d->kept = 0;
    Internal::Source &source = d->source;
    if (source.file.isOpen())
        source.file.close();
    source.whole.reset();
    if (d->settings.readSeparator.isEmpty() || !Internal::openSource(path, d->settings.readCodec, source, false, false))
        return Unreadable;
    d->report.read = source.report;
    if (!Internal::ByteParser::suits(Internal::fastCodecOf(source.codec), d->settings.readSeparator,
                                     d->settings.textDelimiter))
        return NotStreamed;
    if (d->settings.readSeparator.size() != 1 || d->settings.textDelimiter != QLatin1String("\""))
        return NotStreamed;
    const bool skipEmpty = d->settings.skipEmptyRows;
    const char separator = char(d->settings.readSeparator.at(0).unicode());
    const qint64 titles = d->titleRows;
    const qint64 size = d->partRows;
    qint64 kept = 0;
    CopyReport &report = d->report;
    std::vector<qint64> &starts = d->starts;
    qint64 base = d->begin(); // the file offset of the block's first byte
    Internal::beforeRead(path);
    const bool read = readBlocks(source.file, d->begin(), d->end(), d->settings.blockBytes,
                                 [&](const char *p, const char *end, bool last) {
                                     const char *const first = p;
                                     const char *rest = scanRows(p, end, separator, skipEmpty, last,
                                                                 [&](const char *start, bool empty) {
                                                                     ++report.rows;
                                                                     if (empty) {
                                                                         ++report.emptyRows;
                                                                         return;
                                                                     }
                                                                     if (kept >= titles && (kept - titles) % size == 0)
                                                                         starts.push_back(base + (start - first));
                                                                     ++kept;
                                                                 });
                                     base += rest - first;
                                     return rest;
                                 });
    if (!read || Internal::stampOf(source.file) != source.stamp) {
        d->report = CopyReport();
        d->starts.clear();
        return Unreadable;
    }
    d->kept = kept;
    return Ready;
}

const CopyReport &Splitter::report() const { return d->report; }

qint64 Splitter::rows() const { return d->kept; }

int Splitter::parts() const { return int(d->starts.size()); }

Copier::Result Splitter::writePart(int k, const QString &path, QString *error)
{
    if (k < 0 || k >= parts()) {
        if (error)
            *error = QStringLiteral("没有这一部分");
        return Copier::WriteFailed;
    }
    const qint64 first = d->starts[size_t(k)];
    const qint64 last = size_t(k) + 1 < d->starts.size() ? d->starts[size_t(k) + 1] : d->end();
    return d->write(path, {{d->begin(), d->starts.front()}, {first, last}}, error);
}

Copier::Result Splitter::writeAll(const QString &path, QString *error)
{
    return d->write(path, {{d->begin(), d->end()}}, error);
}

} // namespace Csv

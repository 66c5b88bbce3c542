#include "csvreader.h"

#include <QFile>
#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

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
    bool endRow()
    {
        const bool go = m_processor.processRow(m_fields);
        const int width = m_fields.size();
        m_fields = QStringList();
        m_fields.reserve(width); // rows tend to be as wide as the one before
        return go;
    }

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

class DataCollector : public RowProcessor
{
public:
    bool processRow(const QStringList &fields) override
    {
        data.addRow(fields);
        return true;
    }
    VariantData data;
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

bool Reader::readToProcessor(const QString &filePath, RowProcessor &processor, const QString &separator,
                             const QString &textDelimiter, QTextCodec *codec)
{
    if (separator.isEmpty() || codec == nullptr)
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QByteArray chunk = file.read(ChunkBytes);
    int markLength = 0;
    if (QTextCodec *marked = codecFromByteOrderMark(chunk, &markLength))
        codec = marked;
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder(QTextCodec::IgnoreHeader));
    Parser parser(separator, textDelimiter, processor);
    int offset = markLength;
    while (!chunk.isEmpty()) {
        const QString text = decoder->toUnicode(chunk.constData() + offset, chunk.size() - offset);
        if (!parser.feed(text))
            return false;
        offset = 0;
        chunk = file.read(ChunkBytes);
    }
    if (file.error() != QFileDevice::NoError)
        return false;
    return parser.finish();
}

bool Reader::readToData(const QString &filePath, VariantData &data, const QString &separator,
                        const QString &textDelimiter, QTextCodec *codec)
{
    DataCollector collector;
    if (!readToProcessor(filePath, collector, separator, textDelimiter, codec))
        return false;
    data.append(std::move(collector.data));
    return true;
}

QList<QStringList> Reader::readToList(const QString &filePath, const QString &separator,
                                      const QString &textDelimiter, QTextCodec *codec)
{
    ListCollector collector;
    if (!readToProcessor(filePath, collector, separator, textDelimiter, codec))
        return {};
    return collector.rows;
}

} // namespace Csv

#include "csvwriter.h"

#include "fastcodec.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextEncoder>

#include <memory>

namespace Csv {

namespace {

constexpr int FlushChars = 1 << 19;

class Output
{
public:
    Output(QIODevice &device, QTextCodec *codec, const QString &separator, const QString &delimiter, QString *error)
        : m_device(device), m_codec(codec), m_encoder(codec->makeEncoder(QTextCodec::IgnoreHeader)),
          m_fast(Internal::fastCodecOf(codec)), m_separator(separator), m_delimiter(delimiter), m_error(error)
    {
        m_text.reserve(FlushChars + 4096);
    }

    bool writeRow(const QStringList &fields)
    {
        // A lone empty field written bare would read back as a row without fields.
        if (fields.size() == 1 && fields.first().isEmpty() && m_delimiter.isEmpty())
            m_text.append(QLatin1String("\"\""));
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0)
                m_text.append(m_separator);
            appendField(fields.at(i));
        }
        m_text.append(QLatin1String("\r\n"));
        return m_text.size() < FlushChars || flush();
    }

    // Header and footer lines are written as they are given.
    bool writeLine(const QString &line)
    {
        m_text.append(line);
        m_text.append(QLatin1String("\r\n"));
        return m_text.size() < FlushChars || flush();
    }

    bool flush()
    {
        if (m_fast != Internal::FastCodec::None) {
            m_bytes.clear();
            int failedAt = 0;
            if (!(m_fast == Internal::FastCodec::Utf8 ? Internal::encodeUtf8(m_text.constData(), m_text.size(), m_bytes, &failedAt)
                                                      : Internal::encodeGbk(m_text.constData(), m_text.size(), m_bytes, &failedAt))) {
                reportUnencodable();
                return false;
            }
        } else {
            m_bytes = m_encoder->fromUnicode(m_text);
            if (m_encoder->hasFailure()) {
                reportUnencodable();
                return false;
            }
        }
        const QByteArray &bytes = m_bytes;
        m_text.clear();
        if (m_device.write(bytes) == bytes.size())
            return true;
        setError(m_device.errorString());
        return false;
    }

    void setError(const QString &reason)
    {
        if (m_error)
            *m_error = reason;
    }

private:
    // Names the first character of the pending text that the codec has no bytes for.
    void reportUnencodable()
    {
        for (int i = 0; i < m_text.size(); ++i) {
            const int width = m_text.at(i).isHighSurrogate() && i + 1 < m_text.size() ? 2 : 1;
            const QString character = m_text.mid(i, width);
            if (!m_codec->canEncode(character)) {
                const uint code = width == 2 ? QChar::surrogateToUcs4(m_text.at(i), m_text.at(i + 1))
                                             : m_text.at(i).unicode();
                setError(QStringLiteral("字符“%1”（U+%2）无法用 %3 编码保存")
                             .arg(character, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                                  QString::fromLatin1(m_codec->name())));
                return;
            }
            i += width - 1;
        }
        setError(QStringLiteral("文本无法用 %1 编码保存").arg(QString::fromLatin1(m_codec->name())));
    }

    bool needsQuotes(const QString &field) const
    {
        const QChar first = m_separator.at(0);
        for (const QChar c : field) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return true;
            if (c == first && m_separator.size() == 1)
                return true;
        }
        // With a separator of several characters the reader takes its first occurrence: written bare, the field
        // followed by the separator must show that occurrence right behind the field ("a|" before "||" does not).
        return m_separator.size() > 1 && (field + m_separator).indexOf(m_separator) != field.size();
    }

    void appendQuoted(const QString &field, const QString &quote)
    {
        m_text.append(quote);
        int from = 0;
        for (int at = field.indexOf(quote); at >= 0; at = field.indexOf(quote, from)) {
            m_text.append(field.midRef(from, at - from));
            m_text.append(quote); // a quote inside the field is written twice
            m_text.append(quote);
            from = at + quote.size();
        }
        m_text.append(field.midRef(from));
        m_text.append(quote);
    }

    void appendField(const QString &field)
    {
        if (!m_delimiter.isEmpty())
            appendQuoted(field, m_delimiter);
        else if (needsQuotes(field))
            appendQuoted(field, QStringLiteral("\""));
        else
            m_text.append(field);
    }

    QIODevice &m_device;
    QTextCodec *m_codec;
    std::unique_ptr<QTextEncoder> m_encoder;
    const Internal::FastCodec m_fast;
    const QString m_separator;
    const QString m_delimiter;
    QString *m_error;
    QString m_text;
    QByteArray m_bytes;
};

// The byte-order mark of a Unicode codec (UTF-8, UTF-16, UTF-32, GB18030); other codecs have none.
QByteArray byteOrderMarkOf(QTextCodec *codec)
{
    switch (codec->mibEnum()) {
    case 106: case 1013: case 1014: case 1015: case 1017: case 1018: case 1019: case 114: {
        std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
        const QByteArray mark = encoder->fromUnicode(QString(QChar(QChar::ByteOrderMark)));
        return encoder->hasFailure() ? QByteArray() : mark;
    }
    default:
        return {};
    }
}

bool writeAll(QIODevice &device, const VariantData &data, const QString &separator, const QString &textDelimiter,
              const QStringList &header, const QStringList &footer, QTextCodec *codec, bool byteOrderMark,
              QString *error)
{
    Output output(device, codec, separator, textDelimiter, error);
    if (byteOrderMark) {
        const QByteArray mark = byteOrderMarkOf(codec);
        if (device.write(mark) != mark.size()) {
            output.setError(device.errorString());
            return false;
        }
    }
    for (const QString &line : header) {
        if (!output.writeLine(line))
            return false;
    }
    const int rows = data.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (!output.writeRow(data.rowValues(row)))
            return false;
    }
    for (const QString &line : footer) {
        if (!output.writeLine(line))
            return false;
    }
    return output.flush();
}

} // namespace

bool Writer::write(const QString &filePath, const VariantData &data, const QString &separator,
                   const QString &textDelimiter, WriteMode mode, const QStringList &header,
                   const QStringList &footer, QTextCodec *codec, bool byteOrderMark, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error && error->isEmpty())
            *error = reason;
        return false;
    };
    if (error)
        error->clear();
    if (filePath.isEmpty())
        return fail(QStringLiteral("没有文件路径"));
    if (separator.isEmpty())
        return fail(QStringLiteral("分隔符为空"));
    if (codec == nullptr)
        return fail(QStringLiteral("未知的编码"));

    if (mode == REWRITE) {
        QSaveFile file(filePath);
        if (!file.open(QIODevice::WriteOnly))
            return fail(file.errorString());
        if (!writeAll(file, data, separator, textDelimiter, header, footer, codec, byteOrderMark, error)) {
            file.cancelWriting();
            return fail(file.errorString());
        }
        return file.commit() || fail(file.errorString());
    }

    QFile file(filePath);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(file.errorString());
    const qint64 oldSize = file.size();
    // A mark belongs at the start of a file only.
    if (writeAll(file, data, separator, textDelimiter, header, footer, codec, byteOrderMark && oldSize == 0, error)
        && file.flush())
        return true;
    const QString reason = file.errorString();
    // Leave the file as it was before the append.
    if (existed)
        file.resize(oldSize);
    file.close();
    if (!existed)
        file.remove();
    return fail(reason);
}

} // namespace Csv

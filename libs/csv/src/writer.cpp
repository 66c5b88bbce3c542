#include "csvwriter.h"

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
    Output(QIODevice &device, QTextCodec *codec, const QString &separator, const QString &delimiter)
        : m_device(device), m_encoder(codec->makeEncoder(QTextCodec::IgnoreHeader)), m_separator(separator),
          m_delimiter(delimiter)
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
        const QByteArray bytes = m_encoder->fromUnicode(m_text);
        m_text.clear();
        return m_device.write(bytes) == bytes.size();
    }

private:
    bool needsQuotes(const QString &field) const
    {
        const QChar first = m_separator.at(0);
        for (const QChar c : field) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return true;
            if (c == first && (m_separator.size() == 1 || field.contains(m_separator)))
                return true;
        }
        return false;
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
    std::unique_ptr<QTextEncoder> m_encoder;
    const QString m_separator;
    const QString m_delimiter;
    QString m_text;
};

bool writeAll(QIODevice &device, const VariantData &data, const QString &separator, const QString &textDelimiter,
              const QStringList &header, const QStringList &footer, QTextCodec *codec)
{
    Output output(device, codec, separator, textDelimiter);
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
                   const QStringList &footer, QTextCodec *codec)
{
    if (filePath.isEmpty() || separator.isEmpty() || codec == nullptr)
        return false;

    if (mode == REWRITE) {
        QSaveFile file(filePath);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (!writeAll(file, data, separator, textDelimiter, header, footer, codec)) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    }

    QFile file(filePath);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const qint64 oldSize = file.size();
    if (writeAll(file, data, separator, textDelimiter, header, footer, codec) && file.flush())
        return true;
    // Leave the file as it was before the append.
    if (existed)
        file.resize(oldSize);
    file.close();
    if (!existed)
        file.remove();
    return false;
}

} // namespace Csv

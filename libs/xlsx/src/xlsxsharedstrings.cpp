#include "xlsxsharedstrings_p.h"
#include <QBuffer>

namespace Xlsx {

SharedStrings::Entry SharedStrings::readItem(QXmlStreamReader &reader)
{
    Entry entry;
    // Children in order: a plain <t> keeps its text (written again on demand), anything else its XML.
    QVector<QPair<QString, QByteArray>> parts;
    bool plain = true;
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("t")) {
            const QString t = reader.readElementText();
            entry.text += Xml::decodeEscapes(t);
            parts.append({t, QByteArray()});
        } else if (name == QLatin1String("r")) {
            plain = false;
            const QByteArray run = Xml::captureElement(reader);
            // The run's text counts; its properties do not.
            QXmlStreamReader runReader(run);
            while (!runReader.atEnd()) {
                runReader.readNext();
                if (runReader.isStartElement() && runReader.name() == QLatin1String("t"))
                    entry.text += Xml::decodeEscapes(runReader.readElementText());
            }
            parts.append({QString(), run});
        } else {
            plain = false; // phonetic runs and properties: kept, not shown
            parts.append({QString(), Xml::captureElement(reader)});
        }
    }
    if (plain && parts.size() <= 1)
        return entry;
    QBuffer buffer(&entry.rich);
    buffer.open(QIODevice::WriteOnly);
    for (const auto &part : parts) {
        if (!part.second.isEmpty()) {
            buffer.write(part.second);
            continue;
        }
        QXmlStreamWriter w(&buffer);
        w.writeStartElement(QStringLiteral("t"));
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(part.first);
        w.writeEndElement();
    }
    return entry;
}

bool SharedStrings::read(QIODevice *device, qint64 sizeBound)
{
    // The fewest bytes an entry takes (<si/>), for bounding what the declared count may reserve.
    constexpr qint64 minEntryBytes = 5;
    QXmlStreamReader reader(device);
    while (!reader.atEnd()) {
        reader.readNext();
        if (Xml::refuseDtd(reader))
            break;
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("si")) {
            m_entries.append(readItem(reader));
        } else if (reader.name() == QLatin1String("sst") && m_entries.isEmpty()) {
            const QXmlStreamAttributes a = reader.attributes();
            const qint64 declared = (a.hasAttribute(QLatin1String("uniqueCount")) ? a.value(QLatin1String("uniqueCount"))
                                                                                   : a.value(QLatin1String("count")))
                                        .toLongLong();
            const qint64 wanted = qMin(declared, sizeBound / minEntryBytes);
            if (wanted > 0)
                m_entries.reserve(int(wanted));
        }
    }
    return !reader.hasError();
}

int SharedStrings::add(const QString &text)
{
    if (!m_indexed) {
        m_plainIndex.reserve(m_entries.size());
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_entries.at(i).rich.isEmpty() && !m_plainIndex.contains(m_entries.at(i).text))
                m_plainIndex.insert(m_entries.at(i).text, i);
        m_indexed = true;
    }
    const auto it = m_plainIndex.constFind(text);
    if (it != m_plainIndex.constEnd())
        return it.value();
    m_entries.append(Entry{text, QByteArray()});
    m_plainIndex.insert(text, m_entries.size() - 1);
    return m_entries.size() - 1;
}

void SharedStrings::write(XmlOut &out) const
{
    out.start(QStringLiteral("sst"));
    out.attribute(QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    out.attribute(QStringLiteral("uniqueCount"), QString::number(m_entries.size()));
    for (const Entry &e : m_entries) {
        out.start(QStringLiteral("si"));
        if (!e.rich.isEmpty()) {
            out.raw(e.rich);
        } else {
            out.start(QStringLiteral("t"));
            if (!e.text.isEmpty() && (e.text.front().isSpace() || e.text.back().isSpace()))
                out.attribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            out.text(Xml::encodeEscapes(e.text));
            out.end();
        }
        out.end();
    }
    out.end();
}

} // namespace Xlsx

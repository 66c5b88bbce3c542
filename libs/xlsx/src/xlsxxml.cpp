#include "xlsxxml_p.h"
#include <QBuffer>
#include <QLocale>

namespace Xlsx {

namespace Xml {

AttributeList attributesOf(const QXmlStreamReader &reader, bool withNamespaces)
{
    AttributeList list;
    if (withNamespaces) {
        for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations()) {
            const QString name = ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + ns.prefix().toString();
            list.append({name, ns.namespaceUri().toString()});
        }
    }
    for (const QXmlStreamAttribute &a : reader.attributes())
        list.append({a.qualifiedName().toString(), a.value().toString()});
    return list;
}

QByteArray captureElement(QXmlStreamReader &reader)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    int depth = 0;
    do {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const auto &a : attributesOf(reader))
                writer.writeAttribute(a.first, a.second);
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
        if (depth == 0)
            break;
        reader.readNext();
    } while (!reader.atEnd() && !reader.hasError());
    return bytes;
}

QString attribute(const AttributeList &attributes, const QString &name, const QString &fallback)
{
    for (const auto &a : attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

void setAttribute(AttributeList &attributes, const QString &name, const QString &value)
{
    for (auto &a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

void removeAttribute(AttributeList &attributes, const QString &name)
{
    for (int i = attributes.size() - 1; i >= 0; --i)
        if (attributes.at(i).first == name)
            attributes.remove(i);
}

bool refuseDtd(QXmlStreamReader &reader)
{
    if (reader.tokenType() == QXmlStreamReader::DTD || reader.tokenType() == QXmlStreamReader::EntityReference) {
        reader.raiseError(QStringLiteral("document type declarations are not allowed"));
        return true;
    }
    return false;
}

namespace {
int hexValue(QChar ch)
{
    const ushort u = ch.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A character XML 1.0 cannot carry.
bool needsEscape(ushort u)
{
    return (u < 0x20 && u != 0x09 && u != 0x0A) || u == 0xFFFE || u == 0xFFFF; // a bare CR would read back as LF
}

bool isEscapeAt(const QString &text, int i)
{
    if (i + 7 > text.size() || text.at(i) != QLatin1Char('_') || text.at(i + 1) != QLatin1Char('x')
        || text.at(i + 6) != QLatin1Char('_'))
        return false;
    for (int k = 2; k < 6; ++k)
        if (hexValue(text.at(i + k)) < 0)
            return false;
    return true;
}
} // namespace

QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) {
            int code = 0;
            for (int k = 2; k < 6; ++k)
                code = code * 16 + hexValue(text.at(i + k));
            out += QChar(ushort(code));
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString encodeEscapes(const QString &text)
{
    bool plain = true;
    for (int i = 0; i < text.size() && plain; ++i)
        plain = !needsEscape(text.at(i).unicode()) && !isEscapeAt(text, i);
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (needsEscape(u))
            out += QStringLiteral("_x%1_").arg(u, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("_X"), QLatin1String("_x"));
        else if (isEscapeAt(text, i))
            out += QLatin1String("_x005F_"); // keep a literal "_xHHHH_" literal
        else
            out += text.at(i);
    }
    return out;
}

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace Xml

XmlOut::XmlOut(QIODevice *device) : m_device(device), m_writer(device)
{
    m_writer.setCodec("UTF-8");
    m_writer.writeStartDocument(QStringLiteral("1.0"), true);
}

void XmlOut::attributes(const AttributeList &list)
{
    for (const auto &a : list)
        m_writer.writeAttribute(a.first, a.second);
}

void XmlOut::raw(const QByteArray &fragment)
{
    if (fragment.isEmpty())
        return;
    m_writer.writeCharacters(QString()); // closes a pending start tag before the fragment
    m_device->write(fragment);
}

} // namespace Xlsx

/*
 * Provides the XML groundwork for reading and writing parts: attribute lists that keep order and
 * prefixes, capture of elements as standalone bytes, text escapes and number formatting. Elements
 * captured from a reader become UTF-8 fragments that XmlOut::raw can later put back unchanged.
 * XmlOut pairs a stream writer with its device, and both write to the same place, so a pending
 * start tag has to be closed before bytes go to the device directly. The escape functions are a
 * pair: what encodeEscapes writes, decodeEscapes turns back.
 */
#include "xlsxxml_p.h"
#include <QBuffer>
#include <QLocale>
#include <cmath>

namespace Xlsx {

namespace Xml {

// The reader reports namespace declarations apart from ordinary attributes. Here they are turned
// into xmlns entries at the front of the list, so writing the list out restores them.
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

// Sets the default namespace to the main one whatever the root declared, so elements generated
// without a prefix belong to it.
AttributeList rootAttributesOf(const QXmlStreamReader &reader)
{
    AttributeList list = attributesOf(reader);
    setAttribute(list, QStringLiteral("xmlns"), mainNamespace());
    return list;
}

QString mainNamespace()
{
    return QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
}

// Copies the element the reader stands on and stops on its end tag without reading past it. The
// reader must be on a start element. On a read error the bytes so far are returned and the error
// stays in the reader.
QByteArray captureElement(QXmlStreamReader &reader, const AttributeList &inScope)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    int depth = 0;
    // The namespaces the fragment uses without declaring them, declared on its first element so that it reads
    // alone and written anywhere (unless `inScope` declares them the same).
    QVector<QStringList> declared; // prefixes declared by each open element ("" for the default namespace)
    QMap<QString, QString> needed;
    int firstTagEnd = -1;
    // Notes a prefix that the fragment uses but no open element within it declares. The xml prefix
    // is built in, and an attribute without a prefix has no namespace, so neither needs a
    // declaration.
    auto use = [&](const QStringRef &prefixRef, const QStringRef &uri, bool element) {
        const QString prefix = prefixRef.toString();
        if (prefix == QLatin1String("xml") || (!element && prefix.isEmpty()) || needed.contains(prefix))
            return;
        for (const QStringList &level : declared)
            if (level.contains(prefix))
                return;
        const QString name = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
        // The fallback for a prefix is a line break, which matches no real namespace, so an
        // undeclared prefix is always noted. For the default namespace it is empty, so an element
        // in no namespace needs nothing.
        const QString scoped = attribute(inScope, name, prefix.isEmpty() ? QString() : QStringLiteral("\n"));
        if (scoped != uri)
            needed.insert(prefix, uri.toString());
    };
    do {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement: {
            writer.writeStartElement(reader.qualifiedName().toString());
            QStringList own;
            for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations())
                own.append(ns.prefix().toString());
            declared.append(own);
            use(reader.prefix(), reader.namespaceUri(), true);
            for (const QXmlStreamAttribute &a : reader.attributes())
                use(a.prefix(), a.namespaceUri(), false);
            for (const auto &a : attributesOf(reader))
                writer.writeAttribute(a.first, a.second);
            // The writer has not closed the tag yet, so this offset lies right after the last
            // attribute, where more can be inserted.
            if (depth == 0)
                firstTagEnd = bytes.size();
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            declared.removeLast();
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
    // The missing declarations are known only once the whole element has been read, so they are
    // inserted into the first tag afterwards.
    if (!needed.isEmpty() && firstTagEnd > 0) {
        QString declarations;
        for (auto it = needed.constBegin(); it != needed.constEnd(); ++it)
            declarations += (it.key().isEmpty() ? QStringLiteral(" xmlns=\"") : QStringLiteral(" xmlns:") + it.key()
                                 + QStringLiteral("=\""))
                + it.value().toHtmlEscaped() + QLatin1Char('"');
        bytes.insert(firstTagEnd, declarations.toUtf8());
    }
    return bytes;
}

// Leaves out namespace declarations, and returns an empty list if no start element can be read.
AttributeList firstElementAttributes(const QByteArray &fragment)
{
    QXmlStreamReader reader(fragment);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return attributesOf(reader, false);
    }
    return {};
}

// The first match wins. An attribute that is present but empty returns its empty value, not the
// fallback.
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
    // Going backwards keeps the indexes still to be visited valid after a removal, so duplicates
    // are removed too.
    for (int i = attributes.size() - 1; i >= 0; --i)
        if (attributes.at(i).first == name)
            attributes.remove(i);
}

// Meant to be called for each token read. The raised error also ends loops that test hasError().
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

// Matches seven characters: an underscore, a lowercase x, four hex digits and an underscore. The
// length check comes first so that the accesses after it stay in range.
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
            // Together with the loop's own step this passes all seven characters: _x000D_ becomes
            // one carriage return. In _x005F_x000D_ the first escape gives an underscore and the
            // rest is copied, leaving a literal _x000D_.
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString encodeEscapes(const QString &text)
{
    // Most of the work is avoided for text with nothing to escape, which is returned as it is.
    bool plain = true;
    for (int i = 0; i < text.size() && plain; ++i)
        plain = !needsEscape(text.at(i).unicode()) && !isEscapeAt(text, i);
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        // toUpper() also raises the x, which readers expect in lower case, so it is put back: 0x1F
        // becomes _x001F_.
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
    // Whole numbers in plain digits, so that readers take them for integers ("10000000", not "1e+07").
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // The fewest digits that read back as the same double, so 0.1 stays 0.1.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace Xml

// The XML declaration is written at once, so the device must already be open for writing.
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

// The bytes go out without escaping or checking, so the fragment must be well-formed UTF-8. An
// empty one leaves a pending start tag open.
void XmlOut::raw(const QByteArray &fragment)
{
    if (fragment.isEmpty())
        return;
    m_writer.writeCharacters(QString()); // closes a pending start tag before the fragment
    m_device->write(fragment);
}

} // namespace Xlsx

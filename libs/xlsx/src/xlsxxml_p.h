#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QPair>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Xlsx {

// Attributes as written: qualified name and value.
using AttributeList = QVector<QPair<QString, QString>>;

namespace Xml {
// Attributes of the reader's current start element (namespace declarations first), for writing them back.
AttributeList attributesOf(const QXmlStreamReader &reader, bool withNamespaces = true);
// The SpreadsheetML namespace, which our parts write as their default namespace.
QString mainNamespace();
// Attributes of a part's root element to write it back: its namespace declarations and attributes, with the main
// namespace as the default one, since we write our own elements without a prefix.
AttributeList rootAttributesOf(const QXmlStreamReader &reader);
// Serialises the reader's current element, with everything inside it, and leaves the reader on its end. Namespaces
// it uses but declares higher up are declared on its first element, unless `inScope` (the attributes of the element
// it will be written under) declares them the same: the fragment reads alone and keeps its meaning.
QByteArray captureElement(QXmlStreamReader &reader,
                          const AttributeList &inScope = {{QStringLiteral("xmlns"),
                                                           QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main")}});
// The attributes (without namespace declarations) of the first element of a captured fragment; empty when it
// holds none.
AttributeList firstElementAttributes(const QByteArray &fragment);
// Value of one attribute in a list; `fallback` when missing.
QString attribute(const AttributeList &attributes, const QString &name, const QString &fallback = QString());
void setAttribute(AttributeList &attributes, const QString &name, const QString &value);
void removeAttribute(AttributeList &attributes, const QString &name);
// A reader that refuses DTDs (which packages never hold) so entity expansion cannot blow up.
bool refuseDtd(QXmlStreamReader &reader);
// Strings in SpreadsheetML escape characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString &text);
QString encodeEscapes(const QString &text);
// Shortest text that reads back as the same double; whole numbers below 1e15 without exponent.
QString number(double value);
} // namespace Xml

// A QXmlStreamWriter over a device that can also pass through kept XML fragments verbatim.
class XmlOut
{
public:
    explicit XmlOut(QIODevice *device);
    QXmlStreamWriter &w() { return m_writer; }
    void start(const QString &name) { m_writer.writeStartElement(name); }
    void end() { m_writer.writeEndElement(); }
    void attribute(const QString &name, const QString &value) { m_writer.writeAttribute(name, value); }
    void attributes(const AttributeList &list);
    void text(const QString &text) { m_writer.writeCharacters(text); }
    void element(const QString &name, const QString &text) { m_writer.writeTextElement(name, text); }
    void raw(const QByteArray &fragment);
    void finish() { m_writer.writeEndDocument(); }
    // Marks the part as unwritable (a text it had to hold is no XML), as the stream writer marks itself.
    void fail() { m_failed = true; }
    bool hasError() const { return m_failed || m_writer.hasError(); }

private:
    QIODevice *m_device;
    QXmlStreamWriter m_writer;
    bool m_failed = false;
};

} // namespace Xlsx

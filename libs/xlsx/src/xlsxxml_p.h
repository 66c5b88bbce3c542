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
// Serialises the reader's current element, with everything inside it, and leaves the reader on its end.
QByteArray captureElement(QXmlStreamReader &reader);
// Value of one attribute in a list; `fallback` when missing.
QString attribute(const AttributeList &attributes, const QString &name, const QString &fallback = QString());
void setAttribute(AttributeList &attributes, const QString &name, const QString &value);
void removeAttribute(AttributeList &attributes, const QString &name);
// A reader that refuses DTDs (which packages never hold) so entity expansion cannot blow up.
bool refuseDtd(QXmlStreamReader &reader);
// Strings in SpreadsheetML escape characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString &text);
QString encodeEscapes(const QString &text);
// Shortest text that reads back as the same double.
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
    bool hasError() const { return m_writer.hasError(); }

private:
    QIODevice *m_device;
    QXmlStreamWriter m_writer;
};

} // namespace Xlsx

/*
 * Reads a spreadsheet's shared string table, adds strings to it and writes it back. read() loads
 * the whole part and tries scan(), a quick pass over the plainest form; when that refuses, the
 * entries are cleared and readGeneral() parses the same bytes with QXmlStreamReader, one
 * readItem() per string. All of them fill m_entries, where a string's position is its index. add()
 * finds or appends a plain string through a hash index over those entries, built once on its first
 * call and not refreshed by read(), so reading comes before adding. write() emits the entries in
 * table order.
 */
#include "xlsxsharedstrings_p.h"
#include "xlsxxmlbytes_p.h"
#include <QBuffer>
#include <algorithm>
#include <cstring>

namespace Xlsx {

// Collects visible text and the children's form side by side, and fills `rich` only when a single
// plain <t> could not reproduce the item. An item without children gives an empty entry. Each
// branch consumes its child to the end tag, which readNextStartElement() relies on to reach the
// next sibling.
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
            // The text goes in before its escapes are decoded, so that writing it back yields the
            // same escapes; only entry.text holds the decoded form.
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
    // Two plain <t> children leave `plain` true but make two parts, so they too are kept as XML
    // rather than merged into one.
    if (plain && parts.size() <= 1)
        return entry;
    QBuffer buffer(&entry.rich);
    buffer.open(QIODevice::WriteOnly);
    for (const auto &part : parts) {
        // Captured XML goes out untouched; a part without any is a plain <t>, rebuilt below from
        // its text.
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

namespace {

// The fewest bytes an entry takes (<si/>), for bounding what the declared count may reserve.
constexpr qint64 minEntryBytes = 5;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// UTF-8 any reader takes as it stands: well-formed sequences only, no surrogates, no U+FFFE or U+FFFF, and no
// control character besides tab and line ends.
bool plainUtf8(const char *from, const char *to)
{
    const auto *p = reinterpret_cast<const unsigned char *>(from);
    const auto *e = reinterpret_cast<const unsigned char *>(to);
    while (p < e) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++p;
            continue;
        }
        int more = 0;
        uint code = 0, least = 0;
        // The lead byte gives the sequence length, its payload bits and the least code that needs
        // that length. For E2 82 AC: more = 2, code starts at 0x2, becomes 0x82, then 0x20AC,
        // which is above 0x800 and accepted.
        if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is refused before p[k] could read past it.
        if (e - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        // Codes below `least` are overlong forms: C0 80 decodes to 0, under 0x80, and is refused.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return false;
        p += more + 1;
    }
    return true;
}

// The value of attribute `name` in the start tag [from, to); empty when it has none.
QByteArray tagAttribute(const char *from, const char *to, const char *name)
{
    const QByteArray tag = QByteArray::fromRawData(from, int(to - from));
    // The leading space makes the name match whole, not as the tail of a longer attribute name.
    const QByteArray key = QByteArray(" ") + name + "=";
    for (int at = tag.indexOf(key); at >= 0; at = tag.indexOf(key, at + 1)) {
        const int open = at + key.size();
        if (open >= tag.size() || (tag.at(open) != '"' && tag.at(open) != '\''))
            continue;
        const int close = tag.indexOf(tag.at(open), open + 1);
        if (close > open)
            return tag.mid(open + 1, close - open - 1);
    }
    return QByteArray();
}

} // namespace

// Takes the smaller of the declared count and what the size allows, so a huge count cannot claim
// huge memory: 1000000 declared in 1000 bytes reserves 200. A count that is missing, not a number
// or negative reserves nothing, and the vector simply grows.
void SharedStrings::reserveDeclared(qint64 declared, qint64 sizeBound)
{
    const qint64 wanted = qMin(declared, sizeBound / minEntryBytes);
    if (wanted > 0)
        m_entries.reserve(size_t(wanted));
}

bool SharedStrings::read(QIODevice *device, qint64 sizeBound)
{
    // The part is taken whole and scanned for the plain form nearly every file has (<si><t>text</t></si>); any
    // other form, or anything the scan is unsure of, goes through the general reader from the start.
    QByteArray part;
    constexpr int pieceSize = 1 << 20;
    // A hint only, capped at 64 MiB; the loop reads on past it if need be. The extra piece leaves
    // room for the last resize, made before the read that returns 0.
    if (sizeBound > 0)
        part.reserve(int(qMin<qint64>(sizeBound, 64 * qint64(pieceSize)) + pieceSize));
    for (;;) {
        const int had = part.size();
        part.resize(had + pieceSize);
        const qint64 n = device->read(part.data() + had, pieceSize);
        // Trims the piece to what arrived, since read() may return fewer bytes than asked.
        part.resize(had + int(qMax<qint64>(n, 0)));
        if (n < 0)
            return false;
        if (n == 0)
            break;
    }
    if (scan(part, sizeBound))
        return true;
    // scan() may have appended entries before it gave up; left in place they would appear twice
    // and shift every index.
    m_entries.clear();
    QBuffer buffer(&part);
    buffer.open(QIODevice::ReadOnly);
    return readGeneral(&buffer, sizeBound);
}

// Walks the bytes with `p`, accepting only an exact pattern. False means "not this form", not
// "broken": comments, CDATA, prefixed names, runs and truncated input all end there, and read()
// then starts over with the general reader.
bool SharedStrings::scan(const QByteArray &part, qint64 sizeBound)
{
    const char *p = part.constData();
    const char *const e = p + part.size();
    if (!plainUtf8(p, e))
        return false;
    auto startsWith = [&](const char *text, size_t n) { return size_t(e - p) >= n && std::memcmp(p, text, n) == 0; };
    auto find = [&](char c) { return p < e ? static_cast<const char *>(std::memchr(p, c, size_t(e - p))) : nullptr; };
    auto skipSpace = [&] {
        while (p < e && isSpace(*p))
            ++p;
    };
    if (startsWith("\xEF\xBB\xBF", 3))
        p += 3;
    if (startsWith("<?xml", 5)) {
        const char *close = find('>');
        if (!close || close[-1] != '?')
            return false;
        const QByteArray encoding = tagAttribute(p, close, "encoding").toLower();
        if (!encoding.isEmpty() && encoding != "utf-8")
            return false;
        p = close + 1;
    }
    skipSpace();
    // The character after the name must end it, or a longer name beginning with "sst" would pass;
    // the length test comes first so that p[4] exists.
    if (!startsWith("<sst", 4) || e - p < 5 || (!isSpace(p[4]) && p[4] != '>' && p[4] != '/'))
        return false;
    const char *tagEnd = find('>');
    if (!tagEnd || std::find(p + 1, tagEnd, '<') != tagEnd)
        return false;
    QByteArray declared = tagAttribute(p, tagEnd, "uniqueCount");
    if (declared.isEmpty())
        declared = tagAttribute(p, tagEnd, "count");
    reserveDeclared(declared.toLongLong(), sizeBound);
    // A self-closed <sst/> has no end tag to look for, so the loop is skipped.
    const bool empty = tagEnd[-1] == '/';
    p = tagEnd + 1;
    QByteArray text;
    text.reserve(256);
    while (!empty) {
        skipSpace();
        if (startsWith("</sst>", 6)) {
            p += 6;
            break;
        }
        if (startsWith("<si/>", 5)) {
            p += 5;
            // An empty item still takes a place, because cells refer to strings by index.
            m_entries.emplace_back();
            continue;
        }
        if (!startsWith("<si>", 4))
            return false;
        p += 4;
        skipSpace();
        Entry entry;
        if (startsWith("<t/>", 4)) {
            p += 4;
        } else if (startsWith("<t>", 3) || startsWith("<t xml:space=\"preserve\">", 24)) {
            p += p[2] == '>' ? 3 : 24;
            const char *lt = find('<');
            // The first "<" after the text must open </t>; a comment, CDATA section or child
            // element there is left to the general reader.
            if (!lt || size_t(e - lt) < 4 || std::memcmp(lt, "</t>", 4) != 0)
                return false;
            // Resizing to 0 keeps the reserved buffer for the next string.
            text.resize(0);
            if (!decodeXmlText(p, lt, &text) || QByteArray::fromRawData(p, int(lt - p)).contains("]]>"))
                return false;
            entry.text = Xml::decodeEscapes(QString::fromUtf8(text));
            p = lt + 4;
            skipSpace();
        } else if (!startsWith("</si>", 5)) {
            return false;
        }
        if (!startsWith("</si>", 5))
            return false;
        p += 5;
        m_entries.push_back(std::move(entry));
    }
    skipSpace();
    // Anything but white space after the root sends the part to the general reader.
    return p == e;
}

// Takes every <si> wherever it stands and reserves at the root, while no entry is there yet. On a
// parse error it returns false with the entries read so far still in the table.
bool SharedStrings::readGeneral(QIODevice *device, qint64 sizeBound)
{
    QXmlStreamReader reader(device);
    while (!reader.atEnd()) {
        reader.readNext();
        if (Xml::refuseDtd(reader))
            break;
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("si")) {
            m_entries.push_back(readItem(reader));
        } else if (reader.name() == QLatin1String("sst") && m_entries.empty()) {
            const QXmlStreamAttributes a = reader.attributes();
            reserveDeclared((a.hasAttribute(QLatin1String("uniqueCount")) ? a.value(QLatin1String("uniqueCount"))
                                                                           : a.value(QLatin1String("count")))
                                .toLongLong(),
                            sizeBound);
        }
    }
    return !reader.hasError();
}

// Sizes the table to a power of two, so that `& mask` can stand for the remainder, with at least
// 2n + 2 slots: 10 entries need 22 and get 32. Free slots therefore remain, and they are what ends
// each probe.
void SharedStrings::buildIndex()
{
    m_hasIndex = true;
    size_t count = 16;
    while (count < 2 * m_entries.size() + 2)
        count *= 2;
    m_slots.assign(count, Slot());
    const size_t mask = count - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Rich entries stay out, so add() cannot hand back a formatted string for a plain text.
        if (!m_entries[i].rich.isEmpty())
            continue;
        const QString &text = m_entries[i].text;
        const uint hash = qHash(text);
        size_t at = hash & mask;
        bool seen = false; // an equal string earlier in the table keeps the index
        for (; m_slots[at].entry; at = (at + 1) & mask)
            if (m_slots[at].hash == hash && m_entries[m_slots[at].entry - 1].text == text) {
                seen = true;
                break;
            }
        if (!seen) {
            m_slots[at] = Slot{hash, quint32(i + 1)};
            ++m_indexed;
        }
    }
}

// Doubles the table and places each slot anew, as the wider mask changes where a hash starts. The
// stored hash spares hashing the text again, and indexed texts are distinct, so no comparison is
// needed.
void SharedStrings::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.entry)
            continue;
        size_t at = slot.hash & mask;
        while (m_slots[at].entry)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

int SharedStrings::add(const QString &text)
{
    if (!m_hasIndex)
        buildIndex();
    // Tested before the probe, since growing moves the slots and would make `at` stale. With 16
    // slots the eighth text still fits (2 * 8 = 16); the ninth grows the table to 32.
    if (2 * (m_indexed + 1) > m_slots.size())
        grow();
    const uint hash = qHash(text);
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    // Ends at an equal text or at the free slot where the new one belongs. Comparing hashes first
    // avoids most string comparisons.
    for (; m_slots[at].entry; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.hash == hash && m_entries[slot.entry - 1].text == text)
            return int(slot.entry - 1);
    }
    m_entries.push_back(Entry{text, QByteArray()});
    // The size after the push is the new index + 1, the form a slot stores, leaving 0 to mean
    // free.
    m_slots[at] = Slot{hash, quint32(m_entries.size())};
    ++m_indexed;
    return int(m_entries.size() - 1);
}

// Writes every entry, duplicates included, since dropping one would shift the indexes after it.
void SharedStrings::write(XmlOut &out) const
{
    out.start(QStringLiteral("sst"));
    out.attribute(QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    out.attribute(QStringLiteral("uniqueCount"), QString::number(m_entries.size()));
    // The entries as bytes, escaped as the stream writer escapes them, handed over a piece at a time.
    constexpr int flushAt = 1 << 20;
    XmlBytes bytes;
    bytes.bytes.reserve(flushAt + 4096);
    for (const Entry &e : m_entries) {
        bytes.append("<si>");
        if (!e.rich.isEmpty()) {
            bytes.bytes.append(e.rich);
        } else {
            // Without xml:space="preserve", readers may drop white space at the ends. The
            // emptiness test must come first, as front() and back() need a character.
            bytes.append(!e.text.isEmpty() && (e.text.front().isSpace() || e.text.back().isSpace())
                             ? "<t xml:space=\"preserve\">"
                             : "<t>");
            bytes.escaped(Xml::encodeEscapes(e.text));
            bytes.append("</t>");
        }
        bytes.append("</si>");
        if (bytes.bytes.size() >= flushAt) {
            out.raw(bytes.bytes);
            bytes.bytes.resize(0);
        }
    }
    out.raw(bytes.bytes);
    // The failure flag gathers over all entries and is passed on once, after the last piece.
    if (bytes.failed)
        out.fail();
    out.end();
}

} // namespace Xlsx

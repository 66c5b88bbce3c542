#pragma once
#include "xlsxxml_p.h"
#include <QVector>
#include <vector>

namespace Xlsx {

// The workbook's string table. Rich and phonetic strings keep their runs as written; readers get plain text.
class SharedStrings
{
public:
    struct Entry {
        QString text;
        QByteArray rich; // the <si> children as written, when they are more than one plain <t>
    };
    // Reads an <sst> part; room for the entries it declares is taken once, within what `sizeBound` bytes could hold.
    bool read(QIODevice *device, qint64 sizeBound);
    void write(XmlOut &out) const;
    int size() const { return int(m_entries.size()); }
    const Entry &at(int index) const { return m_entries.at(size_t(index)); }
    QString text(int index) const { return index >= 0 && index < size() ? m_entries[size_t(index)].text : QString(); }
    int add(const QString &text); // an equal plain string is reused
    // Parses the children of an <si> or <is> element; the reader stands on its start.
    static Entry readItem(QXmlStreamReader &reader);

private:
    // The plain entries by text, open addressing: a slot holds an entry's hash and its index + 1 (0: free).
    struct Slot {
        uint hash = 0;
        quint32 entry = 0;
    };
    bool readGeneral(QIODevice *device, qint64 sizeBound);
    bool scan(const QByteArray &part, qint64 sizeBound);
    void reserveDeclared(qint64 declared, qint64 sizeBound);
    void buildIndex();
    void grow();

    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots; // built on the first add(); a power of two, at most half full
    size_t m_indexed = 0; // plain entries in m_slots
    bool m_hasIndex = false;
};

} // namespace Xlsx

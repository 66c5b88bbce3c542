#pragma once
#include "xlsxxml_p.h"
#include <QHash>
#include <QVector>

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
    int size() const { return m_entries.size(); }
    const Entry &at(int index) const { return m_entries.at(index); }
    QString text(int index) const { return index >= 0 && index < m_entries.size() ? m_entries.at(index).text : QString(); }
    int add(const QString &text); // an equal plain string is reused
    // Parses the children of an <si> or <is> element; the reader stands on its start.
    static Entry readItem(QXmlStreamReader &reader);

private:
    QVector<Entry> m_entries;
    QHash<QString, int> m_plainIndex; // built on the first add()
    bool m_indexed = false;
};

} // namespace Xlsx

#pragma once
// Builds rows of a VariantData field by field in one reused buffer and packs each finished row into the data's
// blocks with a single copy.
#include "csvvariantdata.h"

#include <algorithm>
#include <cstring>

namespace Csv {
namespace Internal {

class RowPacker
{
public:
    explicit RowPacker(VariantData &data) : m_data(data) {}

    // Room for `chars` more characters of the current field; `wrote` then says how many were written.
    char16_t *room(size_t chars)
    {
        if (m_size + chars > m_capacity) {
            const size_t capacity = std::max(2 * m_capacity, m_size + chars + 1024);
            std::unique_ptr<char16_t[]> text(new char16_t[capacity]);
            if (m_size)
                memcpy(text.get(), m_text.get(), m_size * sizeof(char16_t));
            m_text = std::move(text);
            m_capacity = capacity;
        }
        return m_text.get() + m_size;
    }
    void wrote(size_t chars) { m_size += chars; }
    void append(const QChar *text, size_t chars)
    {
        if (chars == 0) // an empty field may come without any text at all (a null pointer)
            return;
        memcpy(room(chars), text, chars * sizeof(char16_t));
        m_size += chars;
    }
    // Room in the list of rows for `rows` more.
    void expect(int rows) { m_data.m_rows.reserve(m_data.m_rows.size() + rows); }
    void endField() { m_ends.push_back(quint32(m_size)); }
    int fields() const { return int(m_ends.size()); }
    void endRow() { m_data.m_rows.append(packRow()); }
    // Forgets the fields of the row begun.
    void dropRow()
    {
        m_ends.clear();
        m_size = 0;
    }
    // The row built so far, packed into the data's blocks but not yet in its list of rows.
    VariantData::Row packRow()
    {
        if (m_ends.empty()) {
            m_size = 0;
            return VariantData::Row();
        }
        const VariantData::Row row = m_data.place(fields(), m_size);
        char16_t *to = m_data.at(row);
        memcpy(to, m_ends.data(), m_ends.size() * sizeof(quint32));
        if (m_size)
            memcpy(to + 2 * m_ends.size(), m_text.get(), m_size * sizeof(char16_t));
        m_ends.clear();
        m_size = 0;
        return row;
    }

private:
    VariantData &m_data;
    std::unique_ptr<char16_t[]> m_text;
    size_t m_capacity = 0;
    size_t m_size = 0;
    std::vector<quint32> m_ends;
};

// The fields of one row of a VariantData, in order, without copies.
class RowFields
{
public:
    RowFields(const VariantData &data, int row)
    {
        const VariantData::Row &r = data.m_rows.at(row);
        m_count = int(r.fields);
        if (m_count) {
            m_ends = data.at(r);
            m_text = m_ends + 2 * m_count;
        }
    }
    int count() const { return m_count; }
    // The row's text, its fields one after the other, and where field `i` ends in it.
    const char16_t *text() const { return m_text; }
    quint32 endOf(int i) const
    {
        quint32 end;
        memcpy(&end, m_ends + 2 * i, sizeof end);
        return end;
    }
    // The next field; call no more than count() times.
    QStringView next()
    {
        quint32 end;
        memcpy(&end, m_ends + 2 * m_next++, sizeof end);
        const QStringView field(m_text + m_start, qsizetype(end - m_start));
        m_start = end;
        return field;
    }

private:
    const char16_t *m_ends = nullptr;
    const char16_t *m_text = nullptr;
    int m_count = 0;
    int m_next = 0;
    quint32 m_start = 0;
};

} // namespace Internal
} // namespace Csv

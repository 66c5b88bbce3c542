#pragma once
// The rows of one CSV file. Fields are kept as texts (a CSV field has no other type); values given as QVariant are
// stored by their text form.
//
// The texts are packed: a row is its fields' end offsets followed by their characters, laid one after the other in
// large blocks, so a file of millions of fields costs a few big allocations instead of one per field. Reading a
// value makes a QString of it; `field` gives a view without a copy. Copies of a VariantData share the blocks (they
// are never changed once written; new and replaced rows go to a block of the copy's own).
#include "csv_global.h"

#include <QList>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVector>

#include <cstring>
#include <memory>
#include <vector>

namespace Csv {

namespace Internal {
class RowPacker;
class RowFields;
// Where a row of a VariantData lies: `fields` end offsets (32 bits each, as two characters) at `offset` in block
// `block`, then the fields' characters.
struct PackedRow
{
    quint32 block = 0;
    quint32 offset = 0;
    quint32 fields = 0;
};
} // namespace Internal

class CSV_EXPORT VariantData
{
public:
    void clear();
    int rowCount() const;
    bool isEmpty() const;
    // A row is empty when it has no field or only empty fields (a blank line, or ",,," from a spreadsheet).
    bool isEmptyRow(int row) const;

    void addEmptyRow();
    void addRow(const QStringList &values);
    void addRow(const QList<QVariant> &values);
    void insertRow(int row, const QStringList &values);
    void replaceRow(int row, const QStringList &values);
    void replaceRow(int row, const QList<QVariant> &values);
    void removeRow(int row);
    // Removes `count` rows from `first` (clipped to the rows there are) in one move; the texts stay where they are.
    void removeRows(int first, int count);
    // Removes every empty row in one pass, keeping the others in order; returns how many went.
    int removeEmptyRows();

    // Out-of-range rows give an empty list; out-of-range fields an invalid QVariant.
    QStringList rowValues(int row) const;
    QList<QVariant> rowVariants(int row) const;
    QVariant value(int row, int column) const;
    int columnCount(int row) const;
    // The text of one field without a copy, valid until this data changes; empty out of range.
    QStringView field(int row, int column) const
    {
        if (row < 0 || row >= m_rows.size())
            return {};
        const Row &r = m_rows.at(row);
        if (column < 0 || quint32(column) >= r.fields)
            return {};
        const quint32 start = column ? endOf(r, column - 1) : 0;
        return QStringView(at(r) + 2 * r.fields + start, qsizetype(endOf(r, column) - start));
    }

    // Moves the rows of `other` behind these.
    void append(VariantData &&other);

private:
    friend class Internal::RowPacker;
    friend class Internal::RowFields;

    struct Block
    {
        explicit Block(size_t chars);
        ~Block();
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;
        char16_t *text;
        size_t capacity;
        size_t used = 0;
    };
    using Row = Internal::PackedRow;

    // Room for a row of `fields` fields and `chars` characters in a block this data may write; returns the row
    // with the place of its ends and text.
    Row place(int fields, size_t chars);
    char16_t *at(const Row &row) const { return m_blocks[row.block]->text + row.offset; }
    quint32 endOf(const Row &row, int field) const
    {
        quint32 end;
        memcpy(&end, at(row) + 2 * field, sizeof end);
        return end;
    }
    Row pack(const QStringList &values);

    std::vector<std::shared_ptr<Block>> m_blocks;
    QVector<Row> m_rows;
};

} // namespace Csv

Q_DECLARE_TYPEINFO(Csv::Internal::PackedRow, Q_PRIMITIVE_TYPE);

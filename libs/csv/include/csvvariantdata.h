#pragma once
// The rows of one CSV file. Fields are kept as texts (a CSV field has no other type); values given as QVariant are
// stored by their text form.
#include "csv_global.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Csv {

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

    // Out-of-range rows give an empty list; out-of-range fields an invalid QVariant.
    QStringList rowValues(int row) const;
    QList<QVariant> rowVariants(int row) const;
    QVariant value(int row, int column) const;
    int columnCount(int row) const;

    // Moves the rows of `other` behind these.
    void append(VariantData &&other);

private:
    QVector<QStringList> m_rows;
};

} // namespace Csv

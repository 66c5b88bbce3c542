// Sheet contents the benchmarks generate: rows of texts, numbers in "0.00" and dates, as office workbooks hold them.
#pragma once

#include "xlsxdocument.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace BenchData {

// Rows firstRow..lastRow, columns 1..columns of the current sheet: a column whose number divides by 3 holds texts
// from `words`, the next one numbers in "0.00", the one after dates. False when a cell cannot be written.
inline bool writeTypedRows(Xlsx::Document &document, int firstRow, int lastRow, int columns, const QStringList &words)
{
    Xlsx::Format number;
    number.setNumberFormat(QStringLiteral("0.00"));
    Xlsx::Format date;
    date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    const QDate day(2024, 1, 31);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 1; col <= columns; ++col) {
            bool written = false;
            switch (col % 3) {
            case 0:
                written = document.write(row, col, words.at((row + col) % words.size()));
                break;
            case 1:
                written = document.write(row, col, row * 1.5 + col, number);
                break;
            default:
                written = document.write(row, col, QDateTime(day.addDays(row % 1000), QTime(0, 0)), date);
                break;
            }
            if (!written)
                return false;
        }
    }
    return true;
}

} // namespace BenchData

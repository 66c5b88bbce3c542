// Sheet contents the benchmarks generate: rows of texts, numbers in "0.00" and dates, as office workbooks hold them.
#pragma once

#include "xlsxdocument.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace BenchData {

// Rows firstRow..lastRow, columns 1..columns of the current sheet: a column whose number divides by 3 holds texts
// from `words`, the next one numbers in "0.00", the one after dates. Another `seed` gives other values (other
// numbers, texts and dates in the same shape), for inputs that differ from each other; its numbers are sums of
// 1/1024ths, exact in binary and within the 16 digits python3-openpyxl writes. False when a cell cannot be written.
inline bool writeTypedRows(Xlsx::Document &document, int firstRow, int lastRow, int columns, const QStringList &words,
                           int seed = 0)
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
                written = document.write(row, col, words.at((row + col + seed) % words.size()));
                break;
            case 1:
                written = document.write(row, col, row * 1.5 + col + (seed ? (seed * 37 + row * 7919 % 1000) / 1024.0 : 0), number);
                break;
            default:
                written = document.write(row, col, QDateTime(day.addDays((row + seed * 13) % 1000), QTime(0, 0)), date);
                break;
            }
            if (!written)
                return false;
        }
    }
    return true;
}

// Writes `count` inputs into `folder` (made when missing) through `write(path, seed)`, seeds 1..count, the paths
// `pattern` with the seed in `width` digits (e.g. "输入%1.xlsx"). The exit code: 0, or 1 after a line on stderr.
inline int writeInputs(const QString &folder, int count, const QString &pattern, int width,
                       const std::function<bool(const QString &, int)> &write)
{
    if (count < 1 || !QDir().mkpath(folder))
        return 1;
    for (int i = 1; i <= count; ++i) {
        if (!write(QDir(folder).filePath(pattern.arg(i, width, 10, QLatin1Char('0'))), i)) {
            std::fprintf(stderr, "could not write input %d\n", i);
            return 1;
        }
    }
    return 0;
}

} // namespace BenchData

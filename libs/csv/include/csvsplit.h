#pragma once
// Cutting a CSV file into parts as a stream: the file is read through once to count its rows and note where each
// part begins, then each part is copied from those bytes with the streaming copy's rules (codec, separator, quotes
// where needed, empty rows left out when asked), the title rows written again at its top. No table of the file is
// built, so memory stays small whatever the file's size.
#include "csv_global.h"
#include "csvcopy.h"

#include <QString>

#include <memory>

namespace Csv {

class CSV_EXPORT Splitter
{
public:
    // Each part holds the `titleRows` leading rows and then up to `partRows` of the rows after them (rows counted
    // once the empty ones are left out, when the settings ask for that).
    Splitter(const CopySettings &settings, qint64 titleRows, qint64 partRows);
    ~Splitter();
    Splitter(const Splitter &) = delete;
    Splitter &operator=(const Splitter &) = delete;

    enum Opened { Ready, Unreadable, NotStreamed };
    // Opens the file and reads it through once. Unreadable as the reader has it; NotStreamed when the file's codec
    // or the separator needs the reader's text parser, the separator is longer than one character or the text
    // delimiter is not the quote (the caller then reads the rows into memory).
    Opened open(const QString &path);
    // The rows found (rows, emptyRows, the read report); `written` stays 0.
    const CopyReport &report() const;
    // The rows kept: all of them, or those that are not empty.
    qint64 rows() const;
    // The parts of the rows after the title rows; 0 when no row follows them.
    int parts() const;
    // Writes part `k` (from 0) straight into `path` (no temporary file, no waiting for the disk): the title rows,
    // then the part's rows. A failed write removes the file and says why in `error`.
    Copier::Result writePart(int k, const QString &path, QString *error = nullptr);
    // Writes every row kept into `path` in the same way.
    Copier::Result writeAll(const QString &path, QString *error = nullptr);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace Csv

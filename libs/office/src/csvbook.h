#pragma once
// Workbooks read from csv files: one sheet named after the file, written back as csv by Save().
#include <QString>
#include <QStringList>

#include <memory>

namespace Xlsx {
class Document;
class AbstractSheet;
}

namespace Office {

struct Book;

// Reads the csv file at `path` with the configured codec and separator (a byte-order mark names the codec; text
// not clean in the configured codec but valid UTF-8 is read as UTF-8) into a one-sheet workbook; the codec used,
// the mark and the separator are kept with `book` for Save(). A field becomes a number only when the number shows
// as the same text; every other field stays text. Null when the file does not read.
std::unique_ptr<Xlsx::Document> readCsvBook(const QString &path, Book &book);

// Writes the active sheet of `book` as csv to `path` (through a temporary file renamed over it) in the codec and
// with the separator it was read with, each cell as it shows.
bool writeCsvBook(const Book &book, const QString &path);

// Writes `sheet` (null: the active sheet) of `book` as text to `path` in the codec named, with the separator and
// line end given, each cell as it shows; false with the reason in `error`: a chart sheet, or a character the codec
// cannot hold, named with its cell. A codec without the yen sign but with its full-width form (GBK) takes that,
// as the suites write it, and `notes` says so once.
bool writeTextSheet(const Book &book, const QString &path, const QByteArray &codec, const QString &separator,
                    bool byteOrderMark, const QString &lineEnd, QString *error,
                    const Xlsx::AbstractSheet *sheet = nullptr, QStringList *notes = nullptr);

} // namespace Office

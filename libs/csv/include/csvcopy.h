#pragma once
// Copying the rows of a CSV file into another CSV form as a stream: the file is read a block at a time with the
// reader's rules (the codec chosen as the reader chooses it, the byte-order mark, quoted fields over several lines)
// and each row is written with the writer's rules (codec, separator, quotes only where needed, line ends) as soon as
// it is read, so no table of the file is built and memory stays small whatever the file's size. Empty rows and a
// number of leading rows can be left out on the way.
#include "csv_global.h"
#include "csvreader.h"
#include "csvwriter.h"

#include <QIODevice>
#include <QString>
#include <QTextCodec>

#include <functional>

namespace Csv {

struct CopySettings
{
    QString readSeparator = QStringLiteral(",");
    QString textDelimiter = QStringLiteral("\"");
    QTextCodec *readCodec = QTextCodec::codecForName("UTF-8");
    QString writeSeparator = QStringLiteral(",");
    QTextCodec *writeCodec = QTextCodec::codecForName("UTF-8");
    QString lineEnd = QStringLiteral("\r\n");
    bool skipEmptyRows = false; // rows without fields or with only empty fields are left out
    qint64 skipRows = 0;        // then this many leading rows (of those not left out as empty) are left out
    int blockBytes = 1 << 17;   // the bytes read at a time; a longer row makes the block grow
};

struct CopyReport
{
    ReadReport read;
    qint64 rows = 0;      // the rows of the file
    qint64 emptyRows = 0; // the empty rows left out
    qint64 written = 0;   // the rows written
};

class CSV_EXPORT Copier
{
public:
    enum Result { Copied, ReadFailed, WriteFailed, Declined };

    // Writes the rows to an open device. ReadFailed when the file cannot be read (as Reader), WriteFailed with the
    // reason in `error` when the device refuses the bytes or the write codec cannot encode a text (never written
    // as "?"); the device then holds a part of the rows.
    static Result copy(const QString &from, QIODevice &to, const CopySettings &settings, CopyReport *report = nullptr,
                       QString *error = nullptr);

    // Writes the rows to a file as Writer::write does in `mode`: REWRITE through a temporary file renamed over the
    // target, APPEND to the end of the file, cut back to its old end on failure. `keep`, when given, is asked with
    // the report once every row is read and written; when it says no the file is left as it was (Declined).
    static Result copy(const QString &from, const QString &to, Writer::WriteMode mode, const CopySettings &settings,
                       CopyReport *report = nullptr, QString *error = nullptr,
                       const std::function<bool(const CopyReport &)> &keep = {});
};

} // namespace Csv

#pragma once
// Reading CSV text: a separator of one or more characters, an optional text delimiter (normally the double quote),
// and a text codec. A byte-order mark at the start of the file overrides the codec. Without a mark the configured
// codec is kept when the file decodes cleanly in it; otherwise a file that is valid UTF-8 is read as UTF-8, and under
// a UTF-8 setting a file that decodes cleanly as GBK is read as GBK. Only regular files (or links to them) are read.
// Quoted fields may span lines,
// a doubled delimiter inside a quoted field is one delimiter character, fields are not trimmed, an empty line is a
// row without fields and a trailing separator adds an empty field. The file is read as a stream, so large files
// can be processed row by row with a RowProcessor.
#include "csv_global.h"
#include "csvvariantdata.h"

#include <QString>
#include <QStringList>

#include <QTextCodec>

namespace Csv {

class CSV_EXPORT RowProcessor
{
public:
    virtual ~RowProcessor();
    // Called once per row in file order; return false to stop reading (the read then counts as failed).
    virtual bool processRow(const QStringList &fields) = 0;
};

// What a read found out about the file's encoding.
struct ReadReport
{
    QByteArray codecName;       // the codec the text was decoded with
    bool byteOrderMark = false; // the file starts with a byte-order mark (which named the codec)
    bool fellBack = false;      // the configured codec was set aside because the text is not clean in it
};

class CSV_EXPORT Reader
{
public:
    // Reads the whole file and appends its rows to `data`. Returns false, leaving `data` untouched, when the file
    // cannot be read, the separator is empty or the codec is null.
    static bool readToData(const QString &filePath, VariantData &data, const QString &separator = QStringLiteral(","),
                           const QString &textDelimiter = QStringLiteral("\""), QTextCodec *codec = QTextCodec::codecForName("UTF-8"),
                           ReadReport *report = nullptr);
    static QList<QStringList> readToList(const QString &filePath, const QString &separator = QStringLiteral(","),
                                         const QString &textDelimiter = QStringLiteral("\""),
                                         QTextCodec *codec = QTextCodec::codecForName("UTF-8"),
                                         ReadReport *report = nullptr);
    // Streams the rows of the file to `processor`.
    static bool readToProcessor(const QString &filePath, RowProcessor &processor,
                                const QString &separator = QStringLiteral(","),
                                const QString &textDelimiter = QStringLiteral("\""), QTextCodec *codec = QTextCodec::codecForName("UTF-8"),
                                ReadReport *report = nullptr);
};

} // namespace Csv
